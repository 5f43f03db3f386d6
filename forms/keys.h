#pragma once
// The character code a key press delivers to KeyPress handlers: control characters for
// Ctrl+letter (Ctrl+B is 2), Enter 13, Esc 27, Backspace 8, Tab 9; otherwise the typed
// character in the Windows-1252 code page, or 0 when the key types nothing.
class QKeyEvent;

namespace forms {
int keyAscii(const QKeyEvent* e);
}
