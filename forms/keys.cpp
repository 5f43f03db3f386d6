/*
 * Turns key events into character codes, and lets the keys of one window wait while its focus
 * moves. From construction a KeyHold filters the whole application and queues copies of that
 * window's key presses and releases; release() ends the hold and sends them on. Keys still queued
 * when the object is destroyed are dropped.
 */
#include "forms/keys.h"

#include "platform/textfile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace forms {

int keyAscii(const QKeyEvent* e) {
    const int k = e->key();
    const auto mods = e->modifiers();
    // Ctrl together with Alt is left out, because AltGr can arrive that way and types a character.
    // Ctrl+C gives 'C' - 'A' + 1 = 3.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
        return k - Qt::Key_A + 1;
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 9;
        default: break;
    }
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 32) return 0;
    const QByteArray b = platform::toCp1252(t.left(1));
    // The cast through uchar keeps codes above 127 positive: "é" is 0xE9 and gives 233, also where
    // char is signed.
    return b.isEmpty() ? 0 : int(uchar(b.at(0)));
}

KeyHold::KeyHold(QWidget* window) : window_(window) {
    if (qApp) qApp->installEventFilter(this);
}

KeyHold::~KeyHold() {
    if (qApp) qApp->removeEventFilter(this);
}

bool KeyHold::eventFilter(QObject* watched, QEvent* e) {
    if (!holding_ || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !window_ || widget->window() != window_) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    // The sender owns the event and may end it after this delivery, so a copy is queued.
    held_.push_back(std::make_unique<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->nativeScanCode(),
                                                k->nativeVirtualKey(), k->nativeModifiers(), k->text(),
                                                k->isAutoRepeat(), k->count()));
    return true;
}

void KeyHold::release() {
    if (!holding_) return;
    // Holding ends before the first key is sent, or the filter would queue it again.
    holding_ = false;
    if (qApp) qApp->removeEventFilter(this);
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    keys.swap(held_);
    for (auto& k : keys) {
        // Each key goes where the focus is when it is delivered: a held Tab may move it again.
        QWidget* target = QApplication::focusWidget();
        if (!target || !window_ || target->window() != window_) target = window_;
        // The window is gone, so the remaining keys are dropped.
        if (!target) return;
        QCoreApplication::sendEvent(target, k.get());
    }
}

}  // namespace forms
