#include "card/marks.h"

#include "app/mainwindow.h"

void Marks::P1_MouseDown(const forms::MouseArgs&) {}
void Marks::P1_MouseMove(const forms::MouseArgs&) {}
void Marks::P1_MouseUp(const forms::MouseArgs&) {}
void Marks::AMark_Click(int index) { w.Traceit(QStringLiteral("AMark_Click %1").arg(index)); }
void Marks::AMark_MouseDown(int, const forms::MouseArgs&) {}
void Marks::AMark_MouseMove(int, const forms::MouseArgs&) {}
void Marks::AMark_MouseUp(int, const forms::MouseArgs&) {}
void Marks::TabToMark(int) {}
void Marks::FlashFocus(int) {}
void Marks::CheckOnScreen(int) {}
