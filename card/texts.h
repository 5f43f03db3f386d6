#pragma once
// Text fields: display forms with suit symbols, fitting, the names line, the in-place editor with
// its two edit boxes (CText centred, LText left-justified) and the one-level undo snapshot in UText,
// the text popup, and the players' names dialogs.
#include "card/namesline.h"
#include "forms/events.h"

#include <QString>
#include <unordered_map>
#include <vector>

class MainWindow;
namespace forms { class TextBox; class Label; }

class TextFields {
public:
    explicit TextFields(MainWindow& w) : w(w) {}

    // Wires the edit boxes, the suit-symbol labels and the text popup's items, and sets the
    // suit-symbol template's design-time properties. Called once the menus exist.
    void wireEvents();

    // Text forms, fitting, the names line.
    void SetSym(int index);
    void FitText(forms::TextBox& box, int index);
    void SetNames(bool force);

    // The editor.
    void SetTextBox(forms::TextBox& box, int index);
    void PositionTextCursor(forms::TextBox& box, double x, double y);
    void AText_Click(int index);
    void AText_MouseDown(int index, const forms::MouseArgs& a);
    void AText_MouseMove(int index, const forms::MouseArgs& a);
    void AText_MouseUp(int index, const forms::MouseArgs& a);
    void xText_GotFocus(forms::TextBox& box);
    void xText_KeyPress(forms::TextBox& box, int& keyAscii);
    void xText_KeyUp(forms::TextBox& box, int& keyCode, int& shift);
    void xText_LostFocus(forms::TextBox& box);
    void xText_MouseDown(forms::TextBox& box, const forms::MouseArgs& a);
    // Commits an open edit in whichever box is visible (the two boxes' lost-focus handlers).
    void commitOpenEdit();

    // The edit boxes' own events; each traces and hands its box to the shared handler above.
    void CText_GotFocus();
    void CText_KeyPress(int& keyAscii);
    void CText_KeyUp(int& keyCode, int& shift);
    void CText_LostFocus();
    void CText_MouseDown(const forms::MouseArgs& a);
    void LText_GotFocus();
    void Ltext_KeyPress(int& keyAscii);
    void Ltext_KeyUp(int& keyCode, int& shift);
    void Ltext_LostFocus();
    void Ltext_MouseDown(const forms::MouseArgs& a);

    // Suit symbols belong to the field whose number their Tag holds.
    void SText_Click(int index);
    void SText_MouseDown(int index, const forms::MouseArgs& a);
    void SText_MouseMove(int index, const forms::MouseArgs& a);
    void SText_MouseUp(int index, const forms::MouseArgs& a);

    // The text popup.
    void mpopUndo_Click();
    void mpopBold_Click();
    void mpopItalic_Click();
    void mpopLeft_Click();
    void mpopHilite_Click();
    void mpopCopy_Click();
    void mpopPaste_Click();

    // Options > My Name, Partner's Name.
    void MMyID_Click();
    void MPartnerID_Click();

private:
    // Which key is moving the edit along the tab sequence while a commit runs.
    enum class MoveKey { None, Tab, Enter };

    forms::Label& field(int index) const;
    forms::TextBox& visibleBox() const;  // LText when it is visible, else CText
    void boxKeyDown(forms::TextBox& box, int& keyCode, int& shift);
    void boxKeyPress(forms::TextBox& box, int& keyAscii);
    void boxLostFocus(forms::TextBox& box);
    void boxMouseDown(forms::TextBox& box, const forms::MouseArgs& a);
    void boxRightClick(forms::TextBox& box, const forms::MouseArgs& a);
    // Gives the keyboard to the card picture, which ends the edit: the box's lost-focus commit runs
    // (directly, when the window toolkit delivers no focus event, as in a window that is not active).
    void focusCard(forms::TextBox& box);
    // Hides a box without letting the focus change that follows commit the field a second time.
    void hideBox(forms::TextBox& box);
    void moveAlongTabs(forms::TextBox& box);
    void openTabTarget(forms::TextBox& box, int target);
    int sizeCode(int index) const;
    void hideSymbols(int index);  // the field's suit symbols, which stay loaded
    void popupKey(const QString& name, int code);
    card::NameEntry askNames(const QString& firstLine, const QString& title, const QString& name,
                             const QString& number);

    MainWindow& w;
    // For each field, the symbols SetSym has laid over it since they were last hidden: hiding a
    // field's symbols looks at those alone, not at every symbol of the card.
    std::unordered_map<int, std::vector<int>> laidSymbols_;
    int muted_ = 0;            // box focus events are ignored while the editor moves the focus itself
    int lostFocusSeen_ = 0;    // counts the boxes' lost-focus events
    MoveKey moveKey_ = MoveKey::None;
    bool moveBack_ = false;    // Shift was down with the moving key
    int lastShift_ = 0;        // shift state of the last key pressed in a box
    unsigned pressSerial_ = 0; // every Tab or Enter press in a box
    unsigned movedPress_ = 0;  // the press that last moved along the tab sequence
};
