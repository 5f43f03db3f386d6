#include "card/texts.h"

#include "app/mainwindow.h"

void TextFields::SetSym(int) {}
void TextFields::FitText(forms::TextBox&, int) {}
void TextFields::SetNames(bool) {}
void TextFields::SetTextBox(forms::TextBox&, int) {}
void TextFields::PositionTextCursor(forms::TextBox&, double, double) {}
void TextFields::AText_Click(int index) { w.Traceit(QStringLiteral("AText_Click %1").arg(index)); }
void TextFields::AText_MouseDown(int, const forms::MouseArgs&) {}
void TextFields::AText_MouseMove(int, const forms::MouseArgs&) {}
void TextFields::AText_MouseUp(int, const forms::MouseArgs&) {}
void TextFields::xText_GotFocus(forms::TextBox&) {}
void TextFields::xText_KeyPress(forms::TextBox&, int&) {}
void TextFields::xText_KeyUp(forms::TextBox&, int&, int&) {}
void TextFields::xText_LostFocus(forms::TextBox&) {}
void TextFields::xText_MouseDown(forms::TextBox&, const forms::MouseArgs&) {}
void TextFields::commitOpenEdit() {}
void TextFields::MMyID_Click() {}
void TextFields::MPartnerID_Click() {}
