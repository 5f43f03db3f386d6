#pragma once
// Text fields: display forms with suit symbols, fitting, the names line and the in-place editor.
#include "forms/events.h"

class MainWindow;
namespace forms { class TextBox; }

class TextFields {
public:
    explicit TextFields(MainWindow& w) : w(w) {}
    void SetSym(int index);
    void FitText(forms::TextBox& box, int index);
    void SetNames(bool force);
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
    // Commits an open edit in either box (the two boxes' lost-focus handlers).
    void commitOpenEdit();
    void MMyID_Click();
    void MPartnerID_Click();

private:
    MainWindow& w;
};
