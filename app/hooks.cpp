/*
 * Passes mouse wheel turns on to the card view, and shows a description for the menu item under
 * the highlight. The wheel part is an event filter on the main window. For the descriptions, a
 * fixed table is loaded into the Lmenus list; hovering over a menu then finds the highlighted
 * item, looks up its caption in that list and shows the text in PopHelp. InitMenuDescriptions must
 * have run before a description can be found. Each part is switched on and off by itself and has
 * its own flag.
 */
#include "app/hooks.h"

#include "app/mainwindow.h"
#include "card/view.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Button and modifier flags of a wheel message.
long wheelKeys(const QWheelEvent& e) {
    // The bits are those of the Windows wheel message, and they add up: Ctrl with the left button
    // held gives 0x8 + 0x1 = 0x9.
    long k = 0;
    if (e.buttons() & Qt::LeftButton) k |= 0x1;
    if (e.buttons() & Qt::RightButton) k |= 0x2;
    if (e.modifiers() & Qt::ShiftModifier) k |= 0x4;
    if (e.modifiers() & Qt::ControlModifier) k |= 0x8;
    if (e.buttons() & Qt::MiddleButton) k |= 0x10;
    if (e.buttons() & Qt::BackButton) k |= 0x20;
    if (e.buttons() & Qt::ForwardButton) k |= 0x40;
    return k;
}

// Has to be a single character that occurs in no key: the lookup rejects a longer one and cuts the
// key at its first occurrence.
const QString kSeparator = QStringLiteral("~");

}  // namespace

void Hooks::HookScrollWheel() {
    if (wheel_) return;
    // Wheel events that no control took climb to the main window; each arrives there once.
    w.installEventFilter(this);
    wheel_ = true;
}

// May also be called when nothing is hooked; removing an absent filter does nothing.
void Hooks::UnhookScrollWheel() {
    w.removeEventFilter(this);
    wheel_ = false;
}

bool Hooks::eventFilter(QObject* watched, QEvent* event) {
    if (wheel_ && watched == &w && event->type() == QEvent::Wheel) {
        auto* e = static_cast<QWheelEvent*>(event);
        // Usually 120 for one notch, positive when the wheel turns away from the user.
        const long rotation = e->angleDelta().y();
        if (rotation != 0) {  // a sideways scroll is no wheel message
            const QPoint at = e->globalPosition().toPoint();
            // Stored and counted before the view is called, so the record stands even if the view
            // fails. The position is in screen coordinates.
            lastWheel_ = {wheelKeys(*e), rotation, at.x(), at.y()};
            ++wheelCalls_;
            forms::guard([&] { w.view->MouseWheel(lastWheel_.keys, lastWheel_.rotation, lastWheel_.x, lastWheel_.y); });
        }
    }
    return QObject::eventFilter(watched, event);  // the message always goes on
}

// The search takes the first key that fits, so where one key begins with another, the longer must
// stand first.
QStringList Hooks::menuDescriptions() {
    const std::pair<const char*, const char*> rows[] = {
        {"Boldface",
         "Use boldface in all text areas. You will not be able to use 'Regular' face for individual fields. This "
         "option will apply to all cards from now on, until you turn it off."},
        {"Left-Justify",
         "Left-justify all text areas. You still will be able to center individual fields. This option only affects "
         "the current card at this moment. To re-center everything, turn this off."},
        {"Fill-in Checkmarks", "Use solid squares instead of checkmarks. The checkmarks usually are more noticeable."},
        {"Use alternate",
         "If regular printing doesn't work, select this option, then use 'Printer Setup' to select your printer, and "
         "try printing again."},
        {"Show the Design",
         "Normally never needed, this gives you access to the Design menu, which lets you change the positions of "
         "fields and add new ones."},
        {"Export Image",
         "Creates an Image file (a picture) of your filled-in card, which you can email to someone else. GIF files "
         "are the smallest, BMP's are much larger."},
        {"Copy to Clipboard",
         "Places an Image of your filled-in card on the Clipboard, allowing you to Paste that Image into any program "
         "(such as WORD) that supports images."},
        // Keyed by the caption the item really has, so that its description shows.
        {"My Name",
         "You can enter your name and/or Dunvar number once, and that information will appear on all cards from now "
         "on."},
        {"Partner's ",
         "You can enter the name and/or Dunvar number of the partner who will share this card with you, and that "
         "information will be used with the 'Print Partner's Card' option (for this card)."},
        {"Color Management",
         "Normally, the 'pen' color used to complete a card follows Dunvar standards: black=normal; red=alertable; "
         "blue=no trump. This lets you select ONE (non-standard) 'pen' color instead of those."},
    };
    // The separator travels as the first item, so that the list explains its own format; the
    // others are key, separator, text.
    QStringList items{kSeparator};
    for (const auto& [key, text] : rows) items << QString::fromUtf8(key) + kSeparator + QString::fromUtf8(text);
    return items;
}

// Finds the first item whose key begins the caption, respecting case. For "Partner's Name" the key
// "Partner's " has length 10, the first ten characters agree, and the text from 11 on is returned.
// No match gives an empty string. An empty key would match every caption.
QString Hooks::lookupDescription(const QStringList& items, const QString& caption) {
    if (items.isEmpty() || items.first().size() != 1) return QString();
    const QString sep = items.first();
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QString& item = items.at(i);
        const qsizetype p = item.indexOf(sep);  // counting from 0: the key's length
        if (p < 0) continue;
        // A caption shorter than the key never matches it.
        if (caption.size() >= p && caption.left(p) == item.left(p)) return item.mid(p + 1);
    }
    return QString();
}

void Hooks::InitMenuDescriptions() {
    forms::ListBox& list = *w.ui->Lmenus;
    list.Clear();
    for (const QString& item : menuDescriptions()) list.AddItem(item);
}

// Reads the list box and not the table, so before InitMenuDescriptions the result is empty.
QString Hooks::LookupMenuDescription(const QString& caption) const {
    const forms::ListBox& list = *w.ui->Lmenus;
    QStringList items;
    for (int i = 0; i < list.ListCount(); ++i) items << list.List(i);
    return lookupDescription(items, caption);
}

void Hooks::HookMenuTooltips() {
    if (tooltips_) return;
    auto show = [this] { ShowMenuDescription(); };
    // A menu that closes leaves the highlight as it settles afterwards.
    auto later = [this] { QTimer::singleShot(0, this, [this] { ShowMenuDescription(); }); };
    menuWatch_ << connect(w.menuBar(), &QMenuBar::hovered, this, show);
    // Covers the menus that exist now; one added later is watched only after unhooking and hooking
    // again.
    for (forms::MenuItem* item : w.menu.all()) {
        QMenu* m = item->menu();
        if (!m) continue;
        menuWatch_ << connect(m, &QMenu::hovered, this, show);
        menuWatch_ << connect(m, &QMenu::aboutToHide, this, later);
    }
    tooltips_ = true;
}

void Hooks::UnhookMenuTooltips() {
    // The connections are kept for this, so that other listeners on the same menus stay connected.
    for (const QMetaObject::Connection& c : menuWatch_) disconnect(c);
    menuWatch_.clear();
    tooltips_ = false;
}

void Hooks::ShowMenuDescription() {
    // Still needed after unhooking, since a timer started by a closing menu may yet fire.
    if (!tooltips_) return;
    forms::NoteBox& box = *w.ui->PopHelp;
    // Cleared and hidden first, so that an item without a description does not leave the previous
    // one on show.
    box.setText(QString());
    box.hide();
    QMenuBar* bar = w.menuBar();
    if (!bar) return;
    // Only the menu bar's menus are described: an open popup leaves the bar without a highlight.
    QAction* top = bar->activeAction();
    if (top && top->menu()) FindHighlightedItem(*top->menu());
}

// Both tests are needed: a menu that is not on the screen does not count, even if it still has an
// active action.
bool Hooks::MenuHasHighlight(const QMenu& menu) { return menu.isVisible() && menu.activeAction() != nullptr; }

// Follows the highlight down through the open submenus to the innermost one.
void Hooks::FindHighlightedItem(QMenu& menu) {
    QAction* a = menu.activeAction();
    if (!a) return;
    if (a->menu() && MenuHasHighlight(*a->menu())) {
        FindHighlightedItem(*a->menu());
        return;
    }
    // This is the item the user is on; a submenu with nothing highlighted yet is described itself.
    forms::NoteBox& box = *w.ui->PopHelp;
    const QString text = LookupMenuDescription(captionOf(*a));
    box.setText(text);
    if (text.isEmpty()) return;
    box.show();
    box.raise();
}

QString Hooks::captionOf(const QAction& action) const {
    // The caption as the menu holds it: access-key marks kept, the shortcut after a tab.
    for (forms::MenuItem* item : w.menu.all()) {
        if (item->action() != &action) continue;
        QString caption = item->Caption();
        // The shortcut is added only if the caption has no tab yet, so it never appears twice.
        // Keys match from the front, so this ending does not disturb the lookup.
        if (!item->Shortcut().isEmpty() && !caption.contains(QLatin1Char('\t')))
            caption += QLatin1Char('\t') + item->Shortcut();
        return caption;
    }
    // Reached for an action that belongs to none of the menu's items.
    return action.text();
}
