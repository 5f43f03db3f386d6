#pragma once
// A test program started again as a child process runs one named function instead of its tests, so
// that a test can run the program in a process of its own, stop it dead with SIGKILL at a point it
// chooses (as a crash or a power cut would) and look at what the program left behind.
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/prctl.h>
#include <unistd.h>

namespace childprocess {

using Main = std::function<int(const QStringList& args)>;

inline std::map<QString, Main>& registry() {
    static std::map<QString, Main> children;
    return children;
}

// Registers a child under a name; use at namespace scope: static const bool x = childprocess::add(...).
inline bool add(const QString& name, Main main) {
    registry()[name] = std::move(main);
    return true;
}

inline const QString kFlag = QStringLiteral("--vek-child=");

// Runs the child the command line asks for and returns its exit code; -1 when none is asked for.
inline int runIfAsked() {
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (!args[i].startsWith(kFlag)) continue;
        // The child never outlives the test that started it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const auto it = registry().find(args[i].mid(kFlag.size()));
        if (it == registry().end()) return 127;
        return it->second(args.mid(i + 1));
    }
    return -1;
}

// Tells the parent that the child stands at a point, then waits there to be killed; a child that
// is not killed within a minute ends by itself.
[[noreturn]] inline void standAt(const QString& point) {
    std::printf("at %s\n", point.toUtf8().constData());
    std::fflush(stdout);
    ::sleep(60);
    ::_exit(3);
}

// A child of this test program, started with the given arguments.
class Child {
public:
    // The child has this program's environment, with the given variables added.
    Child(const QString& name, const QStringList& args, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), QStringList{kFlag + name} + args);
    }
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Reads the child's lines until one begins with "at " or "done", or the child ends; returns
    // that line without its line end (empty when the child ended or timed out without one).
    QString waitForPoint(int timeoutMs = 90000) {
        for (;;) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.startsWith(QLatin1String("at ")) || line.startsWith(QLatin1String("done"))) return line;
            }
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(timeoutMs)) {
                while (process_.canReadLine()) {
                    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                    if (line.startsWith(QLatin1String("at ")) || line.startsWith(QLatin1String("done"))) return line;
                }
                return QString();
            }
        }
    }
    // SIGKILL: the program gets no chance to put anything right. True when it died of it.
    bool kill() {
        if (process_.state() == QProcess::NotRunning) return false;
        ::kill(pid_t(process_.processId()), SIGKILL);
        return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::CrashExit;
    }
    // Waits for a child that runs to its end; its exit code, or -1 when it did not end normally.
    int finish(int timeoutMs = 90000) {
        if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit) return -1;
        return process_.exitCode();
    }

private:
    QProcess process_;
};

}  // namespace childprocess
