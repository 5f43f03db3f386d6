/*
 * Puts the program's handlers around Qt's list events, each run through guard and with mouse
 * positions in twips. For keys the handlers come first and may swallow the key; for the mouse Qt
 * acts first, so the handlers find the new current row.
 */
#include "forms/listbox.h"

#include "forms/keys.h"
#include "forms/picturebox.h"
#include "forms/geometry.h"
#include "platform/input.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace forms {

ListBox::ListBox(QWidget* parent, const QString& name) : Windowed(parent) {
    setObjectName(name);
    connect(this, &QListWidget::itemClicked, this, [this] {
        if (Click) guard([&] { Click(); });
    });
}

void ListBox::AddItem(const QString& text, int index) {
    if (index < 0 || index >= count())
        addItem(text);
    else
        insertItem(index, text);
}

// takeItem hands ownership to the caller, hence the delete; a row out of range gives null, which
// delete ignores.
void ListBox::RemoveItem(int index) { delete takeItem(index); }

QString ListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void ListBox::setFontSpec(const Font& f) { setFont(toQFont(f, twipsPerPixel())); }

void ListBox::keyPressEvent(QKeyEvent* e) {
    int code = platform::virtualKeyFromQt(e->key(), e->modifiers());
    int shift = shiftState(e->modifiers());
    if (KeyDown) {
        guard([&] { KeyDown(code, shift); });
        // A code of 0 after the handler ends the key here, before KeyPress and before the list's
        // own navigation.
        if (code == 0) return;
    }
    int ascii = keyAscii(e);
    if (ascii && KeyPress) {
        guard([&] { KeyPress(ascii); });
        if (ascii == 0) return;
    }
    QListWidget::keyPressEvent(e);
}

void ListBox::mousePressEvent(QMouseEvent* e) {
    QListWidget::mousePressEvent(e);
    if (MouseDown)
        guard([&] { MouseDown({mouseButton(e->button()), shiftState(e->modifiers()), e->position().x() * twipsPerPixel(),
                   e->position().y() * twipsPerPixel()}); });
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (DblClick) guard([&] { DblClick(); });
}

}  // namespace forms
