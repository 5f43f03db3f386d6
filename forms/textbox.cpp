/*
 * Turns Qt's line-edit events into calls of the box's handlers, giving keys as virtual-key and
 * character codes and mouse positions in twips. A key press goes through KeyDown, the code page
 * check and KeyPress in that order, and each can stop it before QLineEdit edits the text. For
 * focus changes and mouse releases QLineEdit acts first, so the handler sees the state after the
 * event.
 */
#include "forms/textbox.h"

#include "forms/keys.h"
#include "forms/picturebox.h"
#include "forms/geometry.h"
#include "platform/input.h"
#include "platform/textfile.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace forms {

TextBox::TextBox(QWidget* parent, const QString& name) : Windowed(parent) {
    setObjectName(name);
    setFrame(false);
    // textChanged also fires when code changes the text, so Change runs after setText too, not
    // only after typing.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (Change) guard([&] { Change(); });
    });
}

void TextBox::setText(const QString& t) { QLineEdit::setText(t); }

// With a selection the cursor may stand at either end of it, so the start is taken from the
// selection itself.
int TextBox::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
void TextBox::setSelStart(int s) { setCursorPosition(std::clamp(s, 0, int(text().size()))); }
int TextBox::SelLength() const { return hasSelectedText() ? int(selectedText().size()) : 0; }
// The selection begins at the cursor, so setSelStart has to come first: start 2 and length 3
// select characters 2 to 4 and leave the cursor at 5.
void TextBox::setSelLength(int n) {
    const int start = cursorPosition();
    if (n > 0) setSelection(start, n);
}

void TextBox::SetFocus() { setFocus(Qt::OtherFocusReason); }

void TextBox::setFont(const Font& f) {
    font_ = f;
    applyFont();
}

void TextBox::applyFont() { QLineEdit::setFont(toQFont(font_, twipsPerPixel())); }

void TextBox::setForeColor(long c) {
    foreColor_ = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, toQColor(c));
    setPalette(pal);
}

void TextBox::setAlignment(int a) {
    alignment_ = a;
    QLineEdit::setAlignment(a == 2 ? Qt::AlignHCenter | Qt::AlignVCenter
                                   : a == 1 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

bool TextBox::event(QEvent* e) {
    // QWidget's event() would use Tab to move the focus, so without standard keys it is handed to
    // keyPressEvent here, where the handlers get it.
    if (QKeyEvent* k = standardKeys_ ? nullptr : tabKey(e)) {
        keyPressEvent(k);
        return true;
    }
    return QLineEdit::event(e);
}

bool TextBox::refuses(const QString& typed) {
    // Keys that carry no text pass, so the check never blocks them.
    if (!CodePageOnly || typed.isEmpty() || platform::fitsCp1252(typed)) return false;
    if (Refused) guard([&] { Refused(); });
    return true;
}

void TextBox::keyPressEvent(QKeyEvent* e) {
    int code = platform::virtualKeyFromQt(e->key(), e->modifiers());
    int shift = shiftState(e->modifiers());
    // A key without a code of its own (a letter such as "é") is consumed only when a handler
    // zeroes a code it was given.
    if (KeyDown && code != 0) {
        guard([&] { KeyDown(code, shift); });
        if (code == 0) return;
    }
    if (refuses(e->text())) return;
    int ascii = keyAscii(e);
    if (ascii != 0 && KeyPress) {
        const int before = ascii;
        guard([&] { KeyPress(ascii); });
        if (ascii == 0) return;
        // A changed code types its own character in place of the key's: 97 turned into 65 inserts
        // "A", and QLineEdit never sees the key.
        if (ascii != before) {
            const QByteArray b(1, char(ascii));
            insert(platform::fromCp1252(b));
            return;
        }
    }
    // Control characters that the handlers did not use type nothing.
    if (ascii > 0 && ascii < 32 && ascii != 8 && !standardKeys_) return;
    // Backspace (8) gets this far because QLineEdit does the deleting.
    QLineEdit::keyPressEvent(e);
}

void TextBox::keyReleaseEvent(QKeyEvent* e) {
    int code = platform::virtualKeyFromQt(e->key(), e->modifiers());
    int shift = shiftState(e->modifiers());
    if (KeyUp) guard([&] { KeyUp(code, shift); });
    if (code != 0) QLineEdit::keyReleaseEvent(e);
}

void TextBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::RightButton) QLineEdit::mousePressEvent(e);
    if (MouseDown) {
        // Qt gives pixels within the widget: x = 10 at 15 twips per pixel is passed on as 150.
        MouseArgs a{mouseButton(e->button()), shiftState(e->modifiers()), e->position().x() * twipsPerPixel(),
                    e->position().y() * twipsPerPixel()};
        guard([&] { MouseDown(a); });
    }
}

void TextBox::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    if (MouseUp) {
        MouseArgs a{mouseButton(e->button()), shiftState(e->modifiers()), e->position().x() * twipsPerPixel(),
                    e->position().y() * twipsPerPixel()};
        guard([&] { MouseUp(a); });
    }
}

void TextBox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (GotFocus) guard([&] { GotFocus(); });
}

void TextBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A popup menu of our own takes the focus for a moment; that is not leaving the box.
    if (e->reason() == Qt::PopupFocusReason) return;
    if (LostFocus) guard([&] { LostFocus(); });
}

// Text composed by the desktop's input method arrives here instead of as a key.
void TextBox::inputMethodEvent(QInputMethodEvent* e) {
    if (refuses(e->commitString())) {
        // Only the committed text is dropped; the preedit string and its attributes still reach
        // QLineEdit, so its display of the composition stays current.
        QInputMethodEvent kept(e->preeditString(), e->attributes());
        QLineEdit::inputMethodEvent(&kept);
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

// The program shows its own text popup on the right button.
void TextBox::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

}  // namespace forms
