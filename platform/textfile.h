#pragma once
// Sequential text files as the card, settings and layout files use them: Windows-1252 text,
// CR LF written, LF or CR LF read; fields read and written the way the forms runtime's
// Input #, Line Input #, Write # and Print # statements do.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace platform {

QString fromCp1252(const QByteArray& bytes);
QByteArray toCp1252(const QString& text);  // characters outside the code page become '?'
bool fitsCp1252(const QString& text);      // every character has a place in the code page

// Reads a whole file (or a byte buffer) and hands it out line by line or field by field.
// Read errors raise platform::RuntimeError (62 "Input past end of file", 13 "Type mismatch", ...).
class TextReader {
public:
    TextReader() = default;
    static TextReader fromBytes(const QByteArray& bytes);
    // Reads a regular file by name (relative names resolve in the current directory); raises
    // platform::FileError (53 when missing, 75 when a link, pipe, device or folder stands there).
    static TextReader openFile(const QString& path);

    bool atEnd() const;            // EOF(): no more characters
    QString lineInput();           // Line Input #: the rest of the current line, without its line end
    QString peekLine() const;      // the rest of the current line, without consuming it
    // The rest of the current line as a view into the reader's text (valid while the reader is).
    // Records may stand many to a line, and a reader looks at the line before each of them: the
    // line's end is found once for every look along it, so the cost follows the file's size.
    QStringView restOfLine() const;
    // The text after the first `marker` at or after the read position on the current line, up to
    // the line's end, blanks trimmed (as trimBlanks); nullopt when the rest of the line does not
    // hold the marker. Kept until the read position passes the marker, for the same reason.
    std::optional<QString> blankTrimmedAfter(const QString& marker) const;
    QString inputString();         // Input # into a string: quoted text, or bare text up to a comma / line end, trimmed
    double inputNumber();          // Input # into a number: raises 13 when the field is not a number
    long inputLong();              // inputNumber() rounded to an integer, raises 6 when out of 32-bit range
    int lineNumber() const;        // 1-based number of the line the next read starts on

private:
    QString text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    void skipFieldEnd();
    qsizetype lineEnd() const;

    // The first line end at or after lineFrom_ is at lineEnd_ (the text's size when none follows).
    mutable qsizetype lineFrom_ = -1;
    mutable qsizetype lineEnd_ = -1;
    // The first marker_ at or after markerFrom_ and before the line's end is at markerAt_ (-1:
    // none up to markerLineEnd_), and markerText_ is what blankTrimmedAfter makes of it.
    mutable QString marker_;
    mutable qsizetype markerFrom_ = -1;
    mutable qsizetype markerAt_ = -1;
    mutable qsizetype markerLineEnd_ = -1;
    mutable std::optional<QString> markerText_;
};

// Trims blanks (character 32) at both ends; a tab is ordinary text.
QStringView trimBlanks(QStringView s);

// Collects lines and writes them in one go through a temporary file renamed over the target,
// so that a failed write leaves the previous file intact.
class TextWriter {
public:
    void print(const QString& line = QString());           // Print #: the text and CR LF
    void printNoNewline(const QString& text);              // Print # with a trailing ";"
    // Write #: fields separated by commas, strings quoted, numbers bare, then CR LF.
    void writeFields(const QStringList& alreadyFormatted);
    static QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
    static QString number(double v);                        // Write #'s shortest decimal form
    QByteArray bytes() const { return bytes_; }
    // Writes to path through platform::writeOwnFile; on failure returns false and fills *error with
    // what is wrong ("could not be written: the disk is full"); the old file is kept.
    bool commit(const QString& path, QString* error = nullptr) const;

private:
    QByteArray bytes_;
};

// Print-statement form of a number: a blank or a minus sign, the shortest decimal form, one blank.
QString printForm(double v);

}  // namespace platform
