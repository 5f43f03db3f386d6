#pragma once
// Ticking marks with the mouse, dragging the card, keyboard focus on marks.
#include "forms/events.h"

class MainWindow;

class Marks {
public:
    explicit Marks(MainWindow& w) : w(w) {}
    void P1_MouseDown(const forms::MouseArgs& a);
    void P1_MouseMove(const forms::MouseArgs& a);
    void P1_MouseUp(const forms::MouseArgs& a);
    void AMark_Click(int index);
    void AMark_MouseDown(int index, const forms::MouseArgs& a);
    void AMark_MouseMove(int index, const forms::MouseArgs& a);
    void AMark_MouseUp(int index, const forms::MouseArgs& a);
    void TabToMark(int tabId);
    void FlashFocus(int tabId);
    void CheckOnScreen(int tabId);

private:
    MainWindow& w;
};
