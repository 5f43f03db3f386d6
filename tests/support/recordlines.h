#pragma once
// Card and layout files reshaped for the readers' tests and benchmarks.
#include <QByteArray>
#include <QList>

// The same file with every run of consecutive data lines (neither blank nor comment) joined into one
// line by commas, so that the records of each kind stand on one line. CR LF lines in, CR LF out.
inline QByteArray recordsOnOneLine(const QByteArray& bytes) {
    QByteArray out;
    bool inRun = false;
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        const bool data = !text.trimmed().isEmpty() && !text.startsWith('\'');
        if (data && inRun) {
            out.chop(2);
            out += ',';
        }
        out += text + "\r\n";
        inRun = data;
    }
    out.chop(2);  // the piece after the last line end
    return out;
}
