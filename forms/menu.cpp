/*
 * Builds a window's menus as items that each keep their own caption, marks and state and copy them
 * to a QAction. MenuTree owns the items and finds them by key, while parents and arrays hold plain
 * pointers to them. Setters go through sync, which also undoes Qt's own toggling on a click.
 */
#include "forms/menu.h"

#include "platform/errors.h"
#include "platform/prompts.h"

#include <QMenuBar>

namespace forms {

MenuItem::MenuItem(const QString& name, int index, MenuItem* parent, QWidget* owner, bool hasSubmenu)
    : name_(name), index_(index), parent_(parent) {
    QObject* actionParent = parent && parent->menu() ? static_cast<QObject*>(parent->menu()) : owner;
    if (hasSubmenu) {
        // A submenu is owned twice, by menu_ and as a Qt child of the parent's menu. It must be
        // destroyed before that parent, or the parent would delete it first and menu_ would delete
        // it again.
        menu_ = std::make_unique<QMenu>(parent && parent->menu() ? static_cast<QWidget*>(parent->menu()) : owner);
        menu_->setObjectName(key());
        action_ = menu_->menuAction();
    } else {
        action_ = new QAction(actionParent);
        QObject::connect(action_, &QAction::triggered, action_, [this] {
            sync();  // a click never changes the check mark by itself
            if (Click) guard([&] { Click(); });
        });
    }
    action_->setObjectName(key());
}

namespace {

QString itemKey(const QString& name, int index) {
    return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

}  // namespace

QString MenuItem::key() const { return itemKey(name_, index_); }

// Copies the kept state to the action, so the members and not the QAction are the truth.
void MenuItem::sync() {
    if (isSeparator()) {
        action_->setSeparator(true);
    } else {
        action_->setText(caption_);
    }
    if (!menu_) {
        // An unchecked item is not checkable, so a click cannot mark it. Qt does unmark a checked
        // one before triggered is sent, and this puts the mark back before Click runs.
        action_->setCheckable(checked_);
        action_->setChecked(checked_);
    }
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
}

void MenuItem::setCaption(const QString& c) {
    caption_ = c;
    sync();
}
void MenuItem::setChecked(bool c) {
    checked_ = c;
    sync();
}
void MenuItem::setEnabled(bool e) {
    enabled_ = e;
    sync();
}
void MenuItem::setVisible(bool v) {
    visible_ = v;
    sync();
}
void MenuItem::setShortcut(const QString& s) {
    shortcut_ = s;
    action_->setShortcut(QKeySequence(s));
    action_->setShortcutContext(Qt::WindowShortcut);
}

void MenuItem::addChild(MenuItem* c) {
    // Needs menu_, so the parent must have been made with a submenu.
    children_.push_back(c);
    menu_->addAction(c->action());
}

// Submenus belong to their parent menu too, so the newest items go first.
MenuTree::~MenuTree() {
    while (!items_.empty()) items_.pop_back();
}

MenuItem* MenuTree::add(MenuItem* parent, const QString& name, const QString& caption, const QString& shortcut,
                        int index, bool submenu) {
    auto item = std::make_unique<MenuItem>(name, index, parent, owner_, submenu);
    MenuItem* raw = item.get();
    items_.push_back(std::move(item));
    raw->setCaption(caption);
    if (!shortcut.isEmpty()) raw->setShortcut(shortcut);
    if (parent)
        parent->addChild(raw);
    else
        top_.push_back(raw);
    byKey_[raw->key()] = raw;
    const auto [upper, first] = upper_.try_emplace(raw->Name(), raw->Index());
    // Keeps the highest index whatever the order of adding: 0, 3, 1 leaves 3.
    if (!first) upper->second = std::max(upper->second, raw->Index());
    return raw;
}

MenuItem* MenuTree::addMenu(MenuItem* parent, const QString& name, const QString& caption, int index) {
    return add(parent, name, caption, QString(), index, true);
}

MenuItem* MenuTree::addItem(MenuItem* parent, const QString& name, const QString& caption, const QString& shortcut,
                            int index) {
    return add(parent, name, caption, shortcut, index, false);
}

MenuItem* MenuTree::find(const QString& name, int index) const {
    auto it = byKey_.find(itemKey(name, index));
    return it == byKey_.end() ? nullptr : it->second;
}

MenuItem& MenuTree::operator()(const QString& name, int index) const {
    MenuItem* m = find(name, index);
    if (!m) platform::raise(340, QStringLiteral("Menu item '%1' doesn't exist").arg(name));
    return *m;
}

void MenuItemArray::add(MenuItem* item) {
    const auto at = std::size_t(std::max(0, item->Index()));
    // Index 3 added to an empty array makes four slots, the first three null, and UBound 3. An
    // item without an index (-1) goes to slot 0.
    if (items_.size() <= at) items_.resize(at + 1, nullptr);
    items_[at] = item;
}

MenuItem& MenuItemArray::operator()(int index) const {
    if (index < 0 || index > UBound() || !items_[std::size_t(index)])
        platform::raise(340, QStringLiteral("Menu item '%1' doesn't exist").arg(name_));
    return *items_[std::size_t(index)];
}

std::vector<MenuItem*> MenuTree::all() const {
    std::vector<MenuItem*> v;
    for (auto& i : items_) v.push_back(i.get());
    return v;
}

void MenuTree::attach(QMenuBar* bar) {
    // Takes the top-level menus there are now; add does not put later ones on the bar.
    for (MenuItem* t : top_) bar->addAction(t->action());
}

void MenuItem::popup(const QPoint& globalPos) {
    if (menu()) platform::prompts().popupMenu(*menu(), globalPos);
}

int MenuTree::UBound(const QString& name) const {
    const auto it = upper_.find(name);
    // An unknown name and a lone item outside an array both give -1, so a loop from 0 to UBound
    // does nothing.
    return it == upper_.end() ? -1 : std::max(-1, it->second);
}

}  // namespace forms
