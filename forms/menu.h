#pragma once
// Menus with the program's item names and properties: Caption ("&" marks the access key,
// "-" is a separator), Checked, Enabled, Visible. Check marks are set by the handlers only,
// never toggled by a click, as the program's radio groups expect.
#include "forms/events.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QMenuBar;

namespace forms {

class MenuItem {
public:
    MenuItem(const QString& name, int index, MenuItem* parent, QWidget* owner, bool hasSubmenu);
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const QString& Name() const { return name_; }
    int Index() const { return index_; }  // -1 outside an item array
    QString key() const;                  // "Name" or "Name(Index)"
    MenuItem* parent() const { return parent_; }
    const std::vector<MenuItem*>& items() const { return children_; }

    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    bool Checked() const { return checked_; }
    void setChecked(bool c);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    QString Shortcut() const { return shortcut_; }
    void setShortcut(const QString& s);
    bool isSeparator() const { return caption_ == QLatin1String("-"); }

    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_.get(); }
    void addChild(MenuItem* c);
    // Shows this menu as a popup at the pointer, through the prompts seam (nothing for a plain item).
    void popup(const QPoint& globalPos);

    Handler Click;

private:
    void sync();
    QString name_;
    int index_;
    MenuItem* parent_;
    std::vector<MenuItem*> children_;
    QString caption_, shortcut_;
    bool checked_ = false, enabled_ = true, visible_ = true;
    std::unique_ptr<QMenu> menu_;
    QAction* action_ = nullptr;
};

// The items of one item array (such as the colour-scheme items) by index; an index the array
// lacks raises run-time error 340, as a look-up by name and index does.
class MenuItemArray {
public:
    explicit MenuItemArray(QString name) : name_(std::move(name)) {}
    void add(MenuItem* item);  // at the item's own index
    MenuItem& operator()(int index) const;
    int UBound() const { return int(items_.size()) - 1; }  // the highest index; -1 when empty

private:
    QString name_;
    std::vector<MenuItem*> items_;  // by index; null where the array has no item
};

// All menu items of a window, found by name.
class MenuTree {
public:
    explicit MenuTree(QWidget* owner) : owner_(owner) {}
    ~MenuTree();
    // A top-level menu (a menu-bar entry) or, with parent, a submenu.
    MenuItem* addMenu(MenuItem* parent, const QString& name, const QString& caption, int index = -1);
    MenuItem* addItem(MenuItem* parent, const QString& name, const QString& caption, const QString& shortcut = QString(),
                      int index = -1);
    MenuItem* find(const QString& name, int index = -1) const;
    MenuItem& operator()(const QString& name, int index = -1) const;
    const std::vector<MenuItem*>& topLevel() const { return top_; }
    std::vector<MenuItem*> all() const;
    void attach(QMenuBar* bar);
    // Every item array's indexes, e.g. the colour-scheme items.
    int UBound(const QString& name) const;

private:
    MenuItem* add(MenuItem* parent, const QString& name, const QString& caption, const QString& shortcut, int index,
                  bool submenu);
    QWidget* owner_;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::vector<MenuItem*> top_;
    std::map<QString, MenuItem*> byKey_;
    std::map<QString, int> upper_;  // the highest index of each name
};

}  // namespace forms
