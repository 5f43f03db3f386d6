/*
 * Translates Qt key codes and modifiers into Windows-style ones and answers whether a key is down
 * and where the pointer is. An event filter on the application records presses and releases in
 * trackedDown, which keyDown consults after any override set by setKeyDown. A fake pointer can
 * likewise stand in for the real cursor. This state is shared by the whole process, and real key
 * tracking starts only once installKeyTracker has run with an application object in place.
 */
#include "platform/input.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>

#include <map>
#include <set>

namespace platform {

namespace {

// Keys whose code does not follow from the Qt code by arithmetic. Shifted punctuation maps to
// the key that produces it on a US keyboard, so press and release of one key agree.
const std::map<int, int>& keyTable() {
    // Several Qt codes share one value on purpose. If Shift is let go before the 1 key, the press
    // may arrive as Key_Exclam and the release as Key_1; both map to '1', so the key does not stay
    // recorded as down.
    static const std::map<int, int> table = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_AltGr, VK_MENU},
        {Qt::Key_Pause, 19}, {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
        {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Print, 44}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
        {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Minus, VK_OEM_MINUS},
        {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
        {Qt::Key_Comma, 188}, {Qt::Key_Less, 188}, {Qt::Key_Period, 190}, {Qt::Key_Greater, 190},
        {Qt::Key_Slash, 191}, {Qt::Key_Question, 191}, {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192},
        {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
        {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},
        {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'}, {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'},
    };
    return table;
}

// Number-pad codes, used when the event carries Qt::KeypadModifier.
int keypadKey(int qtKey) {
    // Keypad digits have their own range: Key_5 gives 96 + 5 = 101, while the 5 of the main row
    // stays 53.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period: return 110;
    case Qt::Key_Slash: return 111;
    // Zero tells virtualKeyFromQt to go on with the general mapping, which is how the keypad's
    // Enter still becomes VK_RETURN.
    default: return 0;
    }
}

bool fakePointerOn = false;
QPoint fakePosition;
std::set<int> trackedDown;
// An entry holding false is not the same as no entry: it forces the key to read as up, whereas a
// missing entry leaves the answer to trackedDown.
std::map<int, bool> overrides;

// Keeps trackedDown in step with the application's key events.
class KeyTracker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // An event reaches the filter once per widget it propagates to; tracking is idempotent.
            track(*static_cast<QKeyEvent*>(e));
            break;
        case QEvent::ApplicationDeactivate:
            trackedDown.clear();  // releases happen elsewhere while another program has the keyboard
            break;
        default:
            break;
        }
        // The base class returns false, so the filter only observes and events still reach their
        // receivers.
        return QObject::eventFilter(watched, e);
    }

private:
    static void track(const QKeyEvent& k) {
        // Some platforms deliver auto-repeat as release and press pairs; following them would make
        // a held key appear to be released again and again.
        if (k.isAutoRepeat())
            return;
        const int vk = virtualKeyFromQt(k.key(), k.modifiers());
        // Unmapped keys all translate to 0, so storing it would merge unrelated keys into one
        // entry.
        if (vk == 0)
            return;
        if (k.type() == QEvent::KeyPress)
            trackedDown.insert(vk);
        else
            trackedDown.erase(vk);
    }
};

}  // namespace

int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    // The keypad test has to come first, because keypad digits carry the same Qt codes as the main
    // row and would otherwise be caught by the range check below.
    if (modifiers.testFlag(Qt::KeypadModifier))
        if (const int vk = keypadKey(qtKey))
            return vk;
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;  // Qt uses the ASCII codes of digits and capital letters, as Windows does
    // Relies on both sets of function-key codes being consecutive: F5 becomes VK_F1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    const auto& table = keyTable();
    const auto it = table.find(qtKey);
    return it == table.end() ? 0 : it->second;
}

// Combines the masks bitwise, so Ctrl+Shift gives vbCtrlMask | vbShiftMask. Other modifiers, such
// as Meta or the keypad flag, are dropped.
int shiftStateFromQt(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ShiftModifier) ? vbShiftMask : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? vbCtrlMask : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? vbAltMask : 0);
}

QPoint cursorPos() { return fakePointerOn ? fakePosition : QCursor::pos(); }

void setCursorPos(QPoint pos) {
    if (fakePointerOn)
        fakePosition = pos;
    else
        QCursor::setPos(pos);
}

void setFakePointer(bool on) {
    fakePointerOn = on;
    // Switching in either direction puts the fake position back to (0, 0), so no position carries
    // over from an earlier use.
    fakePosition = QPoint();
}

bool fakePointer() { return fakePointerOn; }

void installKeyTracker() {
    static KeyTracker* tracker = nullptr;
    // Repeated calls install nothing more. A call made before the application object exists leaves
    // tracker null, so a later call can still succeed.
    if (tracker || !QCoreApplication::instance())
        return;
    tracker = new KeyTracker;
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

bool keyDown(int virtualKey) {
    // An override hides the tracked state without changing it. Tracking continues underneath, so
    // after clearKeyOverrides the answer again follows the real key events.
    const auto it = overrides.find(virtualKey);
    if (it != overrides.end())
        return it->second;
    return trackedDown.count(virtualKey) > 0;
}

void setKeyDown(int virtualKey, bool down) { overrides[virtualKey] = down; }

void clearKeyOverrides() { overrides.clear(); }

}  // namespace platform
