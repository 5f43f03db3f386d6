#pragma once
// Mouse and key event arguments as the program's handlers take them: buttons 1 left, 2 right,
// 4 middle; shift bits 1 Shift, 2 Ctrl, 4 Alt; positions in twips relative to the control.
#include <functional>

namespace forms {

struct MouseArgs {
    int Button = 0;
    int Shift = 0;
    double X = 0;
    double Y = 0;
};

using MouseHandler = std::function<void(const MouseArgs&)>;
using IndexedMouseHandler = std::function<void(int index, const MouseArgs&)>;
using KeyHandler = std::function<void(int& keyCode, int& shift)>;
using KeyPressHandler = std::function<void(int& keyAscii)>;
using Handler = std::function<void()>;

// Thrown when the program ends from inside a procedure (a start-up or layout failure): it
// unwinds to the event that started the work, where the forms layer drops it.
struct ProgramEnd {
    int code = 0;
};

// Runs an event handler; a program end inside it stops here instead of crossing the event loop.
template <class F>
void guard(F&& f) {
    try {
        f();
    } catch (const ProgramEnd&) {
    }
}
using IndexedHandler = std::function<void(int index)>;

}  // namespace forms
