#pragma once
// The hourglass over the main window for as long as a command lasts, whatever way it ends. Only the
// main window shows it: the dialogs and message boxes that wait for the user keep their own pointer.
#include <QCursor>
#include <QWidget>

class BusyPointer {
public:
    explicit BusyPointer(QWidget& window)
        : window_(window), hadOwn_(window.testAttribute(Qt::WA_SetCursor)), before_(window.cursor()) {
        window_.setCursor(Qt::WaitCursor);
    }
    ~BusyPointer() { done(); }
    // Back to the pointer the window had before.
    void done() {
        if (!busy_) return;
        busy_ = false;
        if (hadOwn_)
            window_.setCursor(before_);
        else
            window_.unsetCursor();
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    QWidget& window_;
    bool hadOwn_;
    QCursor before_;
    bool busy_ = true;
};
