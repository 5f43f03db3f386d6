#include "app/hooks.h"

#include "app/mainwindow.h"
#include "card/view.h"

#include <QWheelEvent>

void Hooks::HookScrollWheel() {
    if (wheel_) return;
    w.installEventFilter(this);
    w.ui->P1->installEventFilter(this);
    wheel_ = true;
}

void Hooks::UnhookScrollWheel() {
    w.removeEventFilter(this);
    w.ui->P1->removeEventFilter(this);
    wheel_ = false;
}

void Hooks::InitMenuDescriptions() { w.ui->Lmenus->Clear(); }
void Hooks::HookMenuTooltips() { tooltips_ = true; }
void Hooks::UnhookMenuTooltips() { tooltips_ = false; }

bool Hooks::eventFilter(QObject* watched, QEvent* event) {
    if (wheel_ && event->type() == QEvent::Wheel) {
        auto* e = static_cast<QWheelEvent*>(event);
        const QPoint at = e->globalPosition().toPoint();
        forms::guard([&] { w.view->MouseWheel(0, e->angleDelta().y(), at.x(), at.y()); });
    }
    return QObject::eventFilter(watched, event);  // the message always goes on
}
