#pragma once
// The character code a key press delivers to KeyPress handlers: control characters for
// Ctrl+letter (Ctrl+B is 2), Enter 13, Esc 27, Backspace 8, Tab 9; otherwise the typed
// character in the Windows-1252 code page, or 0 when the key types nothing.
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace forms {
int keyAscii(const QKeyEvent* e);

// Holds back the keys typed into a window while the keyboard focus moves on inside it (a move
// that pauses with events flowing), and hands them, in order, to whatever has the focus once
// the move is done.
class KeyHold : public QObject {
public:
    explicit KeyHold(QWidget* window);
    ~KeyHold() override;
    KeyHold(const KeyHold&) = delete;
    KeyHold& operator=(const KeyHold&) = delete;
    // Stops holding and delivers what was held.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> window_;
    std::vector<std::unique_ptr<QKeyEvent>> held_;
    bool holding_ = true;
};
}
