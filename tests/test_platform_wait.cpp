// The message-pumping pause: events run during it, nested pauses end the outer one, always bounded.
#include "platform/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using platform::Wait;

// Notes whether a generous time has passed; stops with the test, so nothing fires later.
struct Guard {
    explicit Guard(int ms) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { fired = true; });
        timer.start(ms);
    }
    QTimer timer;
    bool fired = false;
};

// A pause lasts at least its time and ends well before a generous bound (the machine may be busy,
// so the upper bound is loose; it catches a pause that waits for something else than its timer).
constexpr qint64 kGenerousMs = 5000;

TEST(Wait, LastsItsTimeAndNoLonger) {
    QElapsedTimer clock;
    clock.start();
    Wait(100);
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 99);  // the millisecond clock may round the last one away
    EXPECT_LT(took, 100 + kGenerousMs);
}

TEST(Wait, ProcessesEventsWhilePausing) {
    bool ran = false;
    QTimer::singleShot(10, [&] { ran = true; });
    Wait(100);
    EXPECT_TRUE(ran);
}

TEST(Wait, NestedPauseEndsTheOuterOne) {
    bool innerDone = false;
    QTimer::singleShot(0, [&] {
        Wait(50);
        innerDone = true;
    });
    // The outer pause is long; it must end with the inner one, long before the guard fires.
    Guard guard(30000);
    Wait(60000);
    EXPECT_TRUE(innerDone);
    EXPECT_FALSE(guard.fired);
}

TEST(Wait, ZeroReturnsAfterOnePass) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    Wait(0);
    EXPECT_TRUE(ran);
    // A negative pause is one of 0: it processes what is pending and returns at once.
    bool ranAgain = false;
    QTimer::singleShot(0, [&] { ranAgain = true; });
    QElapsedTimer clock;
    clock.start();
    Wait(-5);
    EXPECT_TRUE(ranAgain);
    EXPECT_LT(clock.elapsed(), kGenerousMs);
}

TEST(Wait, ZeroInsideAPauseEndsIt) {
    QTimer::singleShot(0, [] { Wait(0); });
    Guard guard(30000);
    Wait(60000);
    EXPECT_FALSE(guard.fired);
}

TEST(Wait, PausesInSequenceEachTakeTheirTime) {
    // The timer fired by the first pause must not end the next ones early.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) Wait(40);
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 3 * 40 - 1);
    EXPECT_LT(took, 3 * 40 + kGenerousMs);
}

// A pause that starts after the application was told to quit still ends.
TEST(WaitAfterQuit, EndsOnTime) {
    bool ran = false;
    qint64 took = -1;
    QTimer::singleShot(0, [&] {
        QCoreApplication::exit(0);
        QElapsedTimer clock;
        clock.start();
        platform::Wait(50);
        took = clock.elapsed();
        ran = true;
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    ASSERT_TRUE(ran);
    // Neither cut short by the quit nor kept waiting by it.
    EXPECT_GE(took, 49);
    EXPECT_LT(took, 50 + kGenerousMs);
}
