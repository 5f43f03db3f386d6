#pragma once
// The mouse wheel and the menu descriptions, watched beside the window's own event handling.
#include <QObject>

class MainWindow;

class Hooks : public QObject {
    Q_OBJECT
public:
    explicit Hooks(MainWindow& w) : w(w) {}
    void HookScrollWheel();
    void UnhookScrollWheel();
    void InitMenuDescriptions();
    void HookMenuTooltips();
    void UnhookMenuTooltips();
    bool wheelHooked() const { return wheel_; }
    bool tooltipsHooked() const { return tooltips_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& w;
    bool wheel_ = false;
    bool tooltips_ = false;
};
