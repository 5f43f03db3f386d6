#pragma once
// The trace log "Trace.txt" and the small diagnostics it prints.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class MainWindow;
namespace forms { class PictureBox; }

class TraceLog {
public:
    explicit TraceLog(MainWindow& w) : w(w) {}

    void Traceit(const QString& message);
    QString MemoryLoad();
    QString WinVer();
    long GetMemoryUsage(long& peak);
    void TestBlankPage(const QString& label, forms::PictureBox& box);

    // The buffer, newest first (index 0), at most 100 lines.
    const std::deque<QString>& buffer() const { return buffer_; }
    static QString stamp(double secondsSinceMidnight, const QString& message);
    static bool isErrorMessage(const QString& message);

    // Sees every message as it is traced; tests use it to stop the program at a point they choose.
    std::function<void(const QString& message)> onLine;

private:
    void dumpBlock();
    void writeTraceAll(const QString& line);
    QStringList header() const;
    MainWindow& w;
    std::deque<QString> buffer_;
    bool HeaderDone = false;
    bool DimsDone = false;
    bool TraceFileOpen = false;
    int reporting_ = 0;  // a failure while reporting a failure is dropped
};
