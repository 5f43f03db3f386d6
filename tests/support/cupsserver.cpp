/*
 * Runs a private cupsd under a temporary folder, so that tests can print to real queues and read
 * back what came out. The constructor starts the server and, when asked, makes the standard queues
 * with lpadmin; a queue made here prints into a file under out/, which output() reads. pid_ ties
 * the methods together: it goes back to zero once the process has been reaped, and the signals
 * depend on it. CUPS_SERVER and the server setting of libcups belong to the whole test process, so
 * they point at the private socket until stop() puts them back. ServerRescue is a watchdog thread
 * that resumes a paused server when a test hangs on it.
 */
#include "support/cupsserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace vektest {

namespace {

const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kTraysPpd = "/usr/share/ppd/cupsfilters/Ricoh-PDF_Printer-PDF.ppd";
const char* const kPlainPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// The file is closed, and so flushed, when f goes out of scope, so start() has the configuration
// on disk before it forks cupsd.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A file that cannot be opened reads as empty, so a log or print output that does not exist yet
// needs no check in the callers.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The access policy block of the packaged default configuration, with the user the server runs as
// among its administrators: the tests make and change queues as that user, who is not in the
// system group unless it is root.
QByteArray defaultPolicy() {
    const QByteArray conf = readFile(QStringLiteral("/usr/share/cups/cupsd.conf.default"));
    const int from = conf.indexOf("<Policy default>");
    const int to = conf.indexOf("</Policy>", from);
    // With no policy block found, the configuration is written without one.
    if (from < 0 || to < 0) return QByteArray();
    // 9 is the length of "</Policy>", so the closing tag is kept.
    QByteArray policy = conf.mid(from, to - from + 9) + '\n';
    // For a user named tester, "@SYSTEM" becomes "@SYSTEM tester" wherever it stands in the block.
    // The effective user counts, since cupsd inherits it.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        policy.replace("@SYSTEM", "@SYSTEM " + QByteArray(pw->pw_name));
    return policy;
}

// waitpid gives 0 while the child exists, even when it is stopped by pause(). Once the child has
// ended, this call reaps it, so the caller must then forget the pid: the system may give it to
// another process.
bool processAlive(qint64 pid) {
    int status = 0;
    return pid > 0 && waitpid(pid_t(pid), &status, WNOHANG) == 0;
}

}  // namespace

CupsServer::CupsServer(bool standardQueues) {
    // Read before start(), which overwrites the variable. The flag tells stop() whether to set the
    // old value again or to remove the variable, which an empty saved value alone would not show.
    hadServerEnv_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    savedServerEnv_ = qgetenv("CUPS_SERVER");
    if (!start()) return;
    // The first queue that fails ends the chain below and leaves its reason in error_; the default
    // is set once all three queues exist.
    if (!standardQueues) return;
    // Paper sizes named outright: cupsd otherwise sets the system's default paper on a new queue.
    if (addQueue(QString::fromLatin1(TraysQueue), QString::fromLatin1(kTraysPpd), {QStringLiteral("PageSize=Letter")}) &&
        addQueue(QString::fromLatin1(PlainQueue), QString::fromLatin1(kPlainPpd), {QStringLiteral("PageSize=Letter")}) &&
        addQueue(QString::fromLatin1(NarrowQueue), QString::fromLatin1(kPlainPpd), {QStringLiteral("PageSize=A5")}))
        setDefault(QString::fromLatin1(TraysQueue));
}

CupsServer::~CupsServer() { stop(); }

// Must stay the same path as the Listen line written by start().
QString CupsServer::socketPath() const { return root_ + QStringLiteral("/run/cups.sock"); }

// Goes from checks to folders, configuration, fork and then polling until the server answers. A
// false return leaves the reason in error_; whatever was already made by then is cleared away by
// stop().
bool CupsServer::start() {
    if (!QFileInfo(QString::fromLatin1(kCupsd)).isExecutable()) {
        error_ = QStringLiteral("%1 is not installed (package cups)").arg(QString::fromLatin1(kCupsd));
        return false;
    }
    for (const char* ppd : {kTraysPpd, kPlainPpd}) {
        if (!QFileInfo::exists(QString::fromLatin1(ppd))) {
            error_ = QStringLiteral("%1 is missing (package cups-filters)").arg(QString::fromLatin1(ppd));
            return false;
        }
    }
    for (const char* tool : {"lpadmin", "lpstat"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            error_ = QStringLiteral("%1 is not installed (package cups-client)").arg(QString::fromLatin1(tool));
            return false;
        }
    }
    // Set before anything is started, so a missing package can be told from an installed server
    // that fails to start.
    installed_ = true;
    // A short folder: the socket path must fit the 108 bytes of a Unix socket address.
    QByteArray tmpl("/tmp/vekcupsXXXXXX");
    // mkdtemp fills in the X's inside tmpl itself. The folder's name has 18 bytes and
    // "/run/cups.sock" adds 14, so the socket path takes 32.
    if (!mkdtemp(tmpl.data())) {
        error_ = QStringLiteral("cannot make a folder in /tmp");
        return false;
    }
    root_ = QString::fromLocal8Bit(tmpl);
    const QDir dir(root_);
    for (const char* sub : {"etc", "etc/ppd", "etc/ssl", "spool", "spool/tmp", "cache", "state", "state/certs", "log",
                            "out", "run"})
        dir.mkpath(QString::fromLatin1(sub));
    // Filters and backends run as the user lp (as the server's own user when it is not root): the
    // folders must be readable and the output folder writable.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    // mkdtemp makes the folder for its owner alone, which would shut out a filter running as
    // another user.
    QFile::setPermissions(root_, open);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::setPermissions(dir.filePath(sub), open);
    // Anyone may create files here, but the sticky bit keeps users from removing each other's. It
    // has to come after the loop, which has just given this folder the narrower permissions.
    chmod(QFile::encodeName(dir.filePath(QStringLiteral("out"))).constData(), 01777);

    const QByteArray r = QFile::encodeName(root_);
    // FileDevice Yes is what lets addQueue() use file: addresses as devices.
    const QByteArray files = "SystemGroup root lpadmin\nServerRoot " + r + "/etc\nRequestRoot " + r +
                             "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r +
                             "/state\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                             "/log/access_log\nPageLog " + r + "/log/page_log\nFileDevice Yes\n";
    // Listening on just the socket keeps this server clear of the port of a system-wide cupsd. The
    // Preserve lines keep finished jobs and their documents, which jobs() and Job::document() read
    // later.
    const QByteArray conf = "LogLevel warn\nListen " + r +
                            "/run/cups.sock\nBrowsing No\nWebInterface No\nDefaultAuthType Basic\n"
                            "PreserveJobHistory Yes\nPreserveJobFiles Yes\nMaxJobs 0\n"
                            "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                            "<Location /admin>\n  Order allow,deny\n  Allow localhost\n</Location>\n" +
                            defaultPolicy();
    if (!writeFile(root_ + "/etc/cups-files.conf", files) || !writeFile(root_ + "/etc/cupsd.conf", conf)) {
        error_ = QStringLiteral("cannot write the configuration under %1").arg(root_);
        return false;
    }

    // These arrays are named because argv points into them until execve. Everything is built
    // before the fork, so that the child has only system calls to make: another thread may have
    // held the allocator's lock at the fork.
    const QByteArray confPath = r + "/etc/cupsd.conf";
    const QByteArray filesPath = r + "/etc/cups-files.conf";
    const QByteArray logPath = r + "/log/cupsd.out";
    // -f keeps cupsd in the foreground, so the forked process stays the server itself and pid_ is
    // the right target for signals and waitpid.
    char* argv[] = {const_cast<char*>(kCupsd), const_cast<char*>("-f"), const_cast<char*>("-c"),
                    const_cast<char*>(confPath.constData()), const_cast<char*>("-s"),
                    const_cast<char*>(filesPath.constData()), nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error_ = QStringLiteral("cannot start cupsd: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (pid == 0) {
        // A process group of its own: when the test's group is orphaned (the shell that started
        // the run exits), the kernel sends SIGHUP and SIGCONT to every process in it, which would
        // resume a paused server and make it reload its queues. Out of that group it no longer
        // ends with it either, so it is killed when the test process ends, paused or not.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent id reveals that.
        if (getppid() != parent) _exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Anything cupsd prints before its own log is open lands in cupsd.out, which the error for
        // an early end quotes.
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
        // environ is the child's copy from the fork, so it does not hold the private CUPS_SERVER
        // value that the parent sets afterwards.
        execve(kCupsd, argv, environ);
        _exit(127);
    }
    pid_ = pid;

    const QByteArray socket = QFile::encodeName(socketPath());
    // The variable reaches the command line tools started by run(); the call after it covers
    // libcups inside this process.
    qputenv("CUPS_SERVER", socket);
    cupsSetServer(socket.constData());  // libcups keeps the server it first read

    QElapsedTimer clock;
    clock.start();
    QString out;
    while (clock.elapsed() < 15000) {
        if (!processAlive(pid_)) {
            // processAlive() has reaped the child, so stop() must not signal this number any more.
            pid_ = 0;
            error_ = QStringLiteral("cupsd ended at once: %1 %2")
                         .arg(QString::fromLocal8Bit(readFile(root_ + "/log/cupsd.out")).trimmed(),
                              QString::fromLocal8Bit(readFile(root_ + "/log/error_log")).trimmed());
            return false;
        }
        // The socket file is looked for first, to spare starting lpstat before the server listens.
        // A server that is down is reported as "is not running", which does not contain "is
        // running".
        if (QFileInfo::exists(socketPath()) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) &&
            out.contains(QStringLiteral("is running")))
            return true;
        QThread::msleep(50);
    }
    // pid_ stays set here, so stop() still ends the server that was too slow.
    error_ = QStringLiteral("cupsd did not answer within 15 s: %1")
                 .arg(QString::fromLocal8Bit(readFile(root_ + "/log/error_log")).trimmed());
    return false;
}

// Standard output and error are merged, so that a tool's complaint can go into error_. True needs
// a normal exit with code 0.
bool CupsServer::run(const QString& program, const QStringList& args, QString* output) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A tool talking to a paused server could wait for long, so it is killed after 20 seconds. A
    // program that cannot be started takes this branch too.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        if (output) *output = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    const QString text = QString::fromLocal8Bit(p.readAll());
    if (output) *output = text;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// "not accepting requests" contains "accepting requests" as well, hence the second test on the
// text.
bool CupsServer::waitForAccepting(const QString& name) const {
    QElapsedTimer clock;
    clock.start();
    QString out;
    while (clock.elapsed() < 10000) {
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-a"), name}, &out) &&
            out.contains(QStringLiteral("accepting requests")) && !out.contains(QStringLiteral("not accepting")))
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool CupsServer::addQueue(const QString& name, const QString& ppd, const QStringList& options) {
    if (pid_ == 0) return false;
    QStringList args{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file://") + outputPath(name), QStringLiteral("-P"), ppd};
    for (const QString& o : options) args << QStringLiteral("-o") << o;
    QString out;
    if (!run(QStringLiteral("lpadmin"), args, &out)) {
        error_ = QStringLiteral("lpadmin could not make the queue %1: %2").arg(name, out.trimmed());
        return false;
    }
    if (!waitForAccepting(name)) {
        error_ = QStringLiteral("the queue %1 does not accept jobs").arg(name);
        return false;
    }
    return true;
}

bool CupsServer::removeQueue(const QString& name) {
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

bool CupsServer::setDefault(const QString& name) {
    QString out;
    if (run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, &out)) return true;
    error_ = QStringLiteral("lpadmin could not make %1 the default: %2").arg(name, out.trimmed());
    return false;
}

// The queue stays in place and turns new jobs away.
bool CupsServer::refuseJobs(const QString& name) {
    return run(QStringLiteral("cupsreject"), {name});
}

QString CupsServer::outputPath(const QString& queue) const { return root_ + QStringLiteral("/out/") + queue + ".out"; }

QByteArray CupsServer::output(const QString& queue) const { return readFile(outputPath(queue)); }

QByteArray CupsServer::Job::document() const { return readFile(documentPath); }

// Asks over IPP in two steps: the list of jobs first, then each job's full attributes. A failed
// connection gives an empty list, just as a server without jobs does.
QList<CupsServer::Job> CupsServer::jobs(bool finishedOnly) const {
    QList<Job> list;
    if (pid_ == 0) return list;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000,
                                nullptr);
    if (!http) return list;
    cups_job_t* found = nullptr;
    // The 0 asks for the jobs of all users, not just those of the caller.
    const int n = cupsGetJobs2(http, &found, nullptr, 0, finishedOnly ? CUPS_WHICHJOBS_COMPLETED : CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i) {
        Job job;
        job.id = found[i].id;
        job.queue = QString::fromUtf8(found[i].dest);
        job.title = QString::fromUtf8(found[i].title);
        job.state = found[i].state;
        // The name under which cupsd spools a job's first document: job 7 gives d00007-001.
        job.documentPath = root_ + QStringLiteral("/spool/d%1-001").arg(job.id, 5, 10, QLatin1Char('0'));
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job.id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
        // cupsDoRequest frees the request, so only the response is deleted here. Without a
        // response the job is still listed, with no attributes.
        if (ipp_t* response = cupsDoRequest(http, request, "/")) {
            for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
                // Attributes outside the job group, and the nameless separators between groups,
                // are passed over.
                if (ippGetGroupTag(a) != IPP_TAG_JOB || !ippGetName(a)) continue;
                char value[2048];
                // Turns a value of whatever type into text; one longer than 2047 bytes is cut.
                ippAttributeString(a, value, sizeof value);
                job.attributes.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
            }
            ippDelete(response);
        }
        list.append(job);
    }
    cupsFreeJobs(n, found);
    httpClose(http);
    std::sort(list.begin(), list.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return list;
}

// Asks at least once, even with a timeout of 0. Cancelled and aborted jobs count as completed too,
// and so do those from before the call.
bool CupsServer::waitForCompletedJobs(int count, int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    do {
        if (jobs(true).size() >= count) return true;
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

// Together with pdfPart() this splits the output at the PDF marker. Without a marker everything is
// header and the PDF part is empty.
QByteArray CupsServer::pjlHeader(const QByteArray& out) {
    const int pdf = out.indexOf("%PDF-");
    return pdf < 0 ? out : out.left(pdf);
}

QString CupsServer::pjlTray(const QByteArray& out) {
    // Searching the header alone keeps bytes inside the PDF from being taken for a tray command.
    // "@PJL SET TRAY = Tray2" followed by a line end gives "Tray2"; no such command gives a null
    // string.
    const QByteArray header = pjlHeader(out);
    const QByteArray key = "@PJL SET TRAY = ";
    const int at = header.indexOf(key);
    if (at < 0) return QString();
    const int from = at + key.size();
    int to = from;
    while (to < header.size() && header[to] != '\n' && header[to] != '\r') ++to;
    return QString::fromLatin1(header.mid(from, to - from)).trimmed();
}

QByteArray CupsServer::pdfPart(const QByteArray& out) {
    const int pdf = out.indexOf("%PDF-");
    return pdf < 0 ? QByteArray() : out.mid(pdf);
}

// A stopped server keeps its pid and its socket, so clients can be left waiting until resume().
bool CupsServer::pause() { return pid_ > 0 && ::kill(pid_t(pid_), SIGSTOP) == 0; }
bool CupsServer::resume() { return pid_ > 0 && ::kill(pid_t(pid_), SIGCONT) == 0; }

// Ends the server without a chance to tidy up, even while it is paused, and reaps it. The folder
// and the environment stay as they are until stop().
bool CupsServer::kill() {
    if (pid_ <= 0 || ::kill(pid_t(pid_), SIGKILL) != 0) return false;
    int status = 0;
    waitpid(pid_t(pid_), &status, 0);
    pid_ = 0;
    return true;
}

// The thread starts inside the initialiser and uses m_, cv_, done_ and fired_ at once, so these
// must be constructed before thread_. The server object must outlive the rescue.
ServerRescue::ServerRescue(CupsServer& cups)
    : thread_([this, &cups] {
          std::unique_lock<std::mutex> lock(m_);
          // The predicate covers both a spurious wakeup and a stop() that comes before the wait
          // begins; wait_for gives false just when 60 seconds pass with done_ still unset.
          if (!cv_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
              fired_ = true;
              cups.resume();
          }
      }) {}

ServerRescue::~ServerRescue() { stop(); }

bool ServerRescue::stop() {
    {
        // Setting done_ under the lock keeps the notification from falling between the thread's
        // check and its sleep.
        const std::lock_guard<std::mutex> lock(m_);
        done_ = true;
    }
    cv_.notify_all();
    // After the join fired_ can be read without the lock. A second call, as from the destructor,
    // finds nothing to join and returns the same answer.
    if (thread_.joinable()) thread_.join();
    return fired_;
}

// True means that the server had to be resumed because the work took longer than 60 seconds. If
// the work throws, the destructor still ends the thread.
bool ServerRescue::around(CupsServer& cups, const std::function<void()>& what) {
    ServerRescue rescue(cups);
    what();
    return rescue.stop();
}

// Also runs after a start() that failed or after kill(); the signals are then skipped if pid_ is
// zero, but the environment and the folder are still dealt with.
void CupsServer::stop() {
    if (pid_ > 0) {
        ::kill(pid_t(pid_), SIGCONT);  // a stopped server takes its end only once it goes on
        ::kill(pid_t(pid_), SIGTERM);
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        // Each round also reaps the server if it has ended. After 5 seconds SIGKILL follows, and
        // the blocking wait then leaves no zombie.
        while (waitpid(pid_t(pid_), &status, WNOHANG) == 0) {
            if (clock.elapsed() > 5000) {
                ::kill(pid_t(pid_), SIGKILL);
                waitpid(pid_t(pid_), &status, 0);
                break;
            }
            QThread::msleep(20);
        }
        pid_ = 0;
    }
    if (hadServerEnv_)
        qputenv("CUPS_SERVER", savedServerEnv_);
    else
        qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);  // back to what the environment says
    // Comes last, when the server can no longer write into the folder. A non-empty VEK_KEEP_CUPS
    // leaves logs, spool and output for a look after the run.
    if (!root_.isEmpty() && qEnvironmentVariableIsEmpty("VEK_KEEP_CUPS")) QDir(root_).removeRecursively();
}

}  // namespace vektest
