#pragma once
// Pointer and key state as the program asks for it (cursor position in screen pixels, "is this
// virtual key down"), with Qt's key codes translated to the Windows virtual-key numbers the
// program's handlers compare against. Tests can fake both: pointer moves do not work everywhere
// (Wayland, offscreen), and key state must be settable without a keyboard.
#include <QPoint>
#include <Qt>

namespace platform {

// Virtual-key numbers the program uses.
enum VirtualKey {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27,
    VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38,
    VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_ADD = 107, VK_SUBTRACT = 109, VK_F1 = 112,
    VK_OEM_PLUS = 187, VK_OEM_MINUS = 189,
};

// Shift-state bits of key and mouse events.
enum ShiftBits { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Windows virtual-key code for a Qt key; 0 when there is none. With Qt::KeypadModifier the
// number-pad keys get their own codes (add 107, subtract 109, digits 96-105), as on Windows.
int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int shiftStateFromQt(Qt::KeyboardModifiers modifiers);

// The pointer in screen pixels: QCursor, or a position kept here while the fake pointer is on.
QPoint cursorPos();
void setCursorPos(QPoint pos);
void setFakePointer(bool on);  // on: cursorPos/setCursorPos use the stored position (starting at 0,0)
bool fakePointer();

// Key state, tracked from the application's key events once installKeyTracker() has run.
void installKeyTracker();  // idempotent; needs the application object
bool keyDown(int virtualKey);
void setKeyDown(int virtualKey, bool down);  // a test's override; wins over the tracked state
void clearKeyOverrides();

}  // namespace platform
