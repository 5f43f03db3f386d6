// The message-pumping pause: events run during it, nested pauses end the outer one, always bounded.
#include "platform/wait.h"

#include <QCoreApplication>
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
    Wait(-5);  // treated as 0
}

TEST(Wait, ZeroInsideAPauseEndsIt) {
    QTimer::singleShot(0, [] { Wait(0); });
    Guard guard(30000);
    Wait(60000);
    EXPECT_FALSE(guard.fired);
}

TEST(Wait, PausesInSequence) {
    for (int i = 0; i < 3; ++i)
        Wait(20);
    SUCCEED();
}

// A pause that starts after the application was told to quit still ends.
TEST(WaitAfterQuit, EndsOnTime) {
    QTimer::singleShot(0, [] {
        QCoreApplication::exit(0);
        platform::Wait(50);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    SUCCEED();
}
