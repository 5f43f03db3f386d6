#pragma once
// A private CUPS server for printing tests: its own cupsd with every folder under a fresh short
// folder in /tmp (the socket path must fit a Unix socket address), three file queues, stopped by
// its process id when the object goes. It runs in a process group of its own, so that only the
// fixture pauses and resumes it, and it ends with the test process.
//
//   CupsServer cups;                      // starts cupsd, sets CUPS_SERVER, makes the queues
//   VEK_REQUIRE_CUPS(cups);               // a failure when CUPS is not installed, or when the server
//                                         // or its queues cannot be made
//   ... print to CupsServer::TraysQueue (the default printer) ...
//   ASSERT_TRUE(cups.waitForCompletedJobs(1));
//   const auto jobs = cups.completedJobs();          // id, queue, title, options, document
//   jobs[0].option("InputSlot") == "2Tray";
//   CupsServer::pjlTray(cups.output(CupsServer::TraysQueue)) == "Tray2";
//   CupsServer::pdfPart(cups.output(...))            // the PDF that reached the device
//
// Queues: TraysQueue has seven trays (InputSlot MultiTray/Bypass Tray, 1Tray/Tray 1 .. 4Tray/Tray 4,
// 5Tray/Large Capacity Tray, Auto/Auto Select) and Letter paper, and writes a PJL header
// ("@PJL SET TRAY = Tray2") before the PDF; PlainQueue has no trays and Letter paper; NarrowQueue
// has no trays and A5 paper (printable width under 8 inches). A QPrinter(HighResolution) on any of
// them has 1200 dpi (the best the queues offer). Note that a QPrinter pointed at a queue keeps its
// own paper (A4 here); the queue's default paper is QPrinterInfo::defaultPageSize().
// A file queue's output file holds its last job only; every job's submitted document stays in
// the spool (documentPath of the job).
//
// Order: construct the server BEFORE the first QPrinterInfo/QPrinter/libcups call of the test
// process that should see its queues, and before the main window is made (the window picks its
// default printer at start-up). The server points libcups at itself (cupsSetServer) as well as
// setting CUPS_SERVER, so later calls of Qt and of the program go to it; Qt does not cache the
// printer list, so a queue added or removed later is seen by the next QPrinterInfo call. On
// destruction CUPS_SERVER and libcups's server are restored.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vektest {

class CupsServer {
public:
    static constexpr const char* TraysQueue = "vektrays";
    static constexpr const char* PlainQueue = "vekplain";
    static constexpr const char* NarrowQueue = "veknarrow";

    // Starts the server; with standardQueues the three queues above are made and TraysQueue is the default.
    explicit CupsServer(bool standardQueues = true);
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }  // why the server is not usable
    bool installed() const { return installed_; }  // cupsd and the printer descriptions are on this machine
    QString root() const { return root_; }
    QString socketPath() const;

    // A file queue writing to outputPath(name); options are lpadmin -o values such as "PageSize=A5".
    bool addQueue(const QString& name, const QString& ppd, const QStringList& options = {});
    bool removeQueue(const QString& name);
    bool setDefault(const QString& name);
    bool refuseJobs(const QString& name);  // the queue rejects every new job
    // The server stopped (it still takes connections but answers nothing) and going on again.
    bool pause();
    bool resume();
    // The server killed outright (SIGKILL), as a crash ends it.
    bool kill();
    QString outputPath(const QString& queue) const;
    QByteArray output(const QString& queue) const;

    struct Job {
        int id = 0;
        QString queue;
        QString title;
        int state = 0;                      // IPP job-state: 9 completed, 8 aborted, 7 cancelled
        QMap<QString, QString> attributes;  // every job attribute, multiple values joined by ","
        QString documentPath;               // the submitted document kept in the spool
        QString option(const QString& name) const { return attributes.value(name); }
        QByteArray document() const;
    };
    // Jobs the server has finished (completed, aborted or cancelled), oldest first; all jobs when !finishedOnly.
    QList<Job> jobs(bool finishedOnly = true) const;
    QList<Job> completedJobs() const { return jobs(true); }
    // Waits until at least count jobs are finished; false on timeout.
    bool waitForCompletedJobs(int count, int timeoutMs = 30000) const;

    // Parts of a tray queue's output: the PJL text before the PDF, the tray it names, the PDF itself.
    static QByteArray pjlHeader(const QByteArray& out);
    static QString pjlTray(const QByteArray& out);
    static QByteArray pdfPart(const QByteArray& out);

    // Runs a CUPS command-line tool against this server; false (and error text) on failure.
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;

private:
    bool start();
    bool waitForAccepting(const QString& name) const;
    void stop();

    QString root_;
    QString error_;
    qint64 pid_ = 0;
    QByteArray savedServerEnv_;
    bool hadServerEnv_ = false;
    bool installed_ = false;
};

// Resumes a stopped server after a minute, so that a call that waits for it ends; whether it had to
// is what a test looks at (a call bounded to seconds never needs it).
class ServerRescue {
public:
    explicit ServerRescue(CupsServer& cups);
    ~ServerRescue();
    ServerRescue(const ServerRescue&) = delete;
    ServerRescue& operator=(const ServerRescue&) = delete;
    // Ends the watch; true when the server had to be resumed.
    bool stop();
    // Runs what while a rescue watches the server; true when the server had to be resumed.
    static bool around(CupsServer& cups, const std::function<void()>& what);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace vektest

// The test set-up installs CUPS, so a machine without it fails these tests rather than passing
// them unprinted; a server that does not come up is a fault too.
#define VEK_REQUIRE_CUPS(server)                                                                    \
    if ((server).ok()) {                                                                            \
    } else if (!(server).installed())                                                               \
        GTEST_FAIL() << "CUPS is needed for this test (bash .ci/setup installs it): "               \
                     << (server).error().toStdString();                                            \
    else                                                                                            \
        GTEST_FAIL() << "the private CUPS server could not be made: " << (server).error().toStdString()
