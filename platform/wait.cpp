#include "platform/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The shared timer. Every pause arms it; when it fires, every pause then running is woken and
// ends, also those further out whose own time is not yet up.
struct SharedTimer {
    QTimer* timer = nullptr;
    quint64 firings = 0;               // lets each pause see that a signal came after its own start
    std::vector<QEventLoop*> running;  // the pauses in progress, innermost last

    void fire() {
        ++firings;
        for (QEventLoop* loop : running)
            loop->quit();
    }
};

SharedTimer& shared() {
    static SharedTimer s;
    if (!s.timer) {
        s.timer = new QTimer(QCoreApplication::instance());
        s.timer->setSingleShot(true);
        s.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(s.timer, &QTimer::timeout, [] { shared().fire(); });
        // The application owns the timer; forget it when the application goes.
        QObject::connect(s.timer, &QObject::destroyed, [] { s.timer = nullptr; });
    }
    return s;
}

}  // namespace

void Wait(int milliseconds) {
    if (!QCoreApplication::instance()) {
        // No events to process: just pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, milliseconds)));
        return;
    }
    SharedTimer& s = shared();
    if (milliseconds <= 0) {
        // Arming with no delay signals at once, so pauses further out end as well.
        s.timer->stop();
        s.fire();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    const quint64 firedBefore = s.firings;
    s.timer->start(milliseconds);

    QEventLoop loop;
    s.running.push_back(&loop);
    // exec() may also return when the application asks every loop to quit; keep pausing until the
    // timer (re-armed by whoever paused last) has fired.
    while (s.timer && s.firings == firedBefore) {
        // After the application has been told to quit, exec() returns at once without
        // processing anything; process events directly so the pause still ends on time.
        if (loop.exec(QEventLoop::AllEvents) < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    s.running.erase(std::find(s.running.begin(), s.running.end(), &loop));
}

}  // namespace platform
