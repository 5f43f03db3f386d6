#include "forms/keys.h"

#include "platform/textfile.h"

#include <QKeyEvent>

namespace forms {

int keyAscii(const QKeyEvent* e) {
    const int k = e->key();
    const auto mods = e->modifiers();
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
    return b.isEmpty() ? 0 : int(uchar(b.at(0)));
}

}  // namespace forms
