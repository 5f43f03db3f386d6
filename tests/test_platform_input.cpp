// Key codes, shift state, the key tracker and the fake pointer.
#include "platform/input.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

TEST(VirtualKeys, MappingTable) {
    struct Row { int qt; Qt::KeyboardModifiers mods; int vk; };
    // The modifiers matter where one Qt key stands for two physical ones: plus is 107 with the
    // keypad modifier and 187 without, and 5 on the keypad is 101, outside the 48 to 57 of the
    // main digits. An exclamation mark maps back to the key of the digit 1, and a key without a
    // code gives 0.
    const Row rows[] = {
        {Qt::Key_Tab, {}, 9},          {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_Return, {}, 13},      {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, {}, 27},      {Qt::Key_Space, {}, 32},
        {Qt::Key_PageUp, {}, 33},      {Qt::Key_PageDown, {}, 34},
        {Qt::Key_End, {}, 35},         {Qt::Key_Home, {}, 36},
        {Qt::Key_Left, {}, 37},        {Qt::Key_Up, {}, 38},
        {Qt::Key_Right, {}, 39},       {Qt::Key_Down, {}, 40},
        {Qt::Key_Delete, {}, 46},      {Qt::Key_Backspace, {}, 8},
        {Qt::Key_0, {}, 48},           {Qt::Key_9, {}, 57},
        {Qt::Key_A, {}, 65},           {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_F1, {}, 112},         {Qt::Key_F12, {}, 123},
        {Qt::Key_Plus, Qt::KeypadModifier, 107}, {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Plus, Qt::ShiftModifier, 187},  {Qt::Key_Equal, {}, 187},
        {Qt::Key_Minus, {}, 189},      {Qt::Key_Shift, Qt::ShiftModifier, 16},
        {Qt::Key_Control, Qt::ControlModifier, 17}, {Qt::Key_Alt, Qt::AltModifier, 18},
        {Qt::Key_5, Qt::KeypadModifier, 101},    {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_unknown, {}, 0},      {Qt::Key_Eacute, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.qt);
        EXPECT_EQ(virtualKeyFromQt(r.qt, r.mods), r.vk);
    }
    // Left out, the modifiers count as none, so plus means the main key and not the keypad's 107.
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Plus), 187);
}

TEST(VirtualKeys, ShiftState) {
    EXPECT_EQ(shiftStateFromQt(Qt::NoModifier), 0);
    EXPECT_EQ(shiftStateFromQt(Qt::ShiftModifier), 1);
    EXPECT_EQ(shiftStateFromQt(Qt::ControlModifier), 2);
    EXPECT_EQ(shiftStateFromQt(Qt::AltModifier), 4);
    // The values are bits and add up: 1 + 2 + 4 = 7. The keypad modifier contributes nothing.
    EXPECT_EQ(shiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier), 7);
}

TEST(KeyState, TrackerFollowsPressAndRelease) {
    // The tracker learns from events as they pass, so it must be in place before the first key is
    // sent.
    installKeyTracker();
    installKeyTracker();  // a second call changes nothing
    QLineEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    EXPECT_FALSE(keyDown(VK_SHIFT));
    QTest::keyPress(&edit, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyPress(&edit, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(keyDown(VK_SHIFT));
    EXPECT_TRUE(keyDown('A'));
    // The letter goes up while Shift is still held, so each key has to be tracked by itself and
    // not through the other's release.
    QTest::keyRelease(&edit, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(&edit, Qt::Key_Shift);
    EXPECT_FALSE(keyDown(VK_SHIFT));
    EXPECT_FALSE(keyDown('A'));
}

TEST(KeyState, OverrideWins) {
    // No key event is sent here; the state comes from the override alone.
    setKeyDown(VK_CONTROL, true);
    EXPECT_TRUE(keyDown(VK_CONTROL));
    setKeyDown(VK_CONTROL, false);
    EXPECT_FALSE(keyDown(VK_CONTROL));
    // Overrides outlive the test unless they are cleared, and would then hide real key events from
    // later tests.
    clearKeyOverrides();
    EXPECT_FALSE(keyDown(VK_CONTROL));
}

TEST(Pointer, FakePointerKeepsItsPosition) {
    setFakePointer(true);
    EXPECT_TRUE(fakePointer());
    // Before any move the fake pointer stands at the origin.
    EXPECT_EQ(cursorPos(), QPoint(0, 0));
    setCursorPos(QPoint(120, 45));
    EXPECT_EQ(cursorPos(), QPoint(120, 45));
    // Switched off again, because the setting belongs to the whole process and not to this test.
    setFakePointer(false);
    EXPECT_FALSE(fakePointer());
}
