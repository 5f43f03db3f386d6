#pragma once
// A single-line text box with the properties and events the program's handlers use.
// Geometry in twips; KeyDown/KeyUp carry virtual-key codes, KeyPress character codes, and a
// handler that sets the code to 0 consumes the key.
#include "forms/color.h"
#include "forms/events.h"
#include "forms/font.h"
#include "forms/geometry.h"

#include <QLineEdit>

namespace forms {

class TextBox : public Windowed<QLineEdit, 1> {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr, const QString& name = QString());

    QString Text() const { return text(); }
    void setText(const QString& t);
    int SelStart() const;
    void setSelStart(int s);
    int SelLength() const;
    void setSelLength(int n);

    void setHeightTwips(double h) { Move(Left(), Top(), Width(), h); }
    bool Visible() const { return !isHidden(); }
    void SetFocus();

    Font& font() { return font_; }
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    void applyFont();  // after changing font() in place
    long ForeColor() const { return foreColor_; }
    void setForeColor(long c);
    int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void setAlignment(int a);

    // An ordinary name field: Tab moves the focus on and the clipboard keys (Ctrl+C, Ctrl+V,
    // Ctrl+X) edit the text as in any line edit. Without it those keys reach only the handlers.
    void setStandardKeys(bool on) { standardKeys_ = on; }

    KeyHandler KeyDown, KeyUp;
    KeyPressHandler KeyPress;
    MouseHandler MouseDown, MouseUp;
    Handler GotFocus, LostFocus, Change;

    // A box whose text is saved in Windows-1252 takes only what that code page holds; a character
    // beyond it is not typed and Refused is raised instead.
    bool CodePageOnly = false;
    Handler Refused;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    bool refuses(const QString& typed);
    Font font_;
    long foreColor_ = 0;
    int alignment_ = 0;
    int selLength_ = 0;
    bool standardKeys_ = false;
};

}  // namespace forms
