#pragma once
// The mouse wheel and the menu descriptions, watched beside the window's own event handling:
// wheel events that reach the main window go to the card's wheel handler, and the highlighted
// item of the menu bar's menus shows its description in PopHelp.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

class MainWindow;
class QAction;
class QMenu;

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

    // Shows the description of the highlighted menu-bar item, or hides the box.
    void ShowMenuDescription();
    QString LookupMenuDescription(const QString& caption) const;

    // The description list's items: the separator "~", then key "~" description.
    static QStringList menuDescriptions();
    // The description for a caption: the first item whose key begins the caption; "" when none.
    static QString lookupDescription(const QStringList& items, const QString& caption);

    // What the wheel hook last passed on, for the diagnostics of the hook.
    struct WheelCall {
        long keys = 0, rotation = 0, x = 0, y = 0;
    };
    int wheelCalls() const { return wheelCalls_; }
    WheelCall lastWheel() const { return lastWheel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindHighlightedItem(QMenu& menu);
    static bool MenuHasHighlight(const QMenu& menu);
    QString captionOf(const QAction& action) const;
    MainWindow& w;
    bool wheel_ = false;
    bool tooltips_ = false;
    int wheelCalls_ = 0;
    WheelCall lastWheel_;
    QList<QMetaObject::Connection> menuWatch_;
};
