#pragma once
// Ticking marks with the mouse, dragging the card, keyboard focus on marks.
#include "forms/events.h"

#include <QCursor>
#include <QString>

class MainWindow;
namespace forms { class Label; }

class Marks {
public:
    explicit Marks(MainWindow& w) : w(w) {}

    // The card picture's mouse: ticking, the card drag, the pointer bookkeeping.
    void P1_MouseDown(const forms::MouseArgs& a);
    void P1_MouseMove(const forms::MouseArgs& a);
    void P1_MouseUp(const forms::MouseArgs& a);
    void P1_Click();

    // A visible (ticked, or any in design mode) mark's own events.
    void AMark_Click(int index);
    void AMark_MouseDown(int index, const forms::MouseArgs& a);
    void AMark_MouseMove(int index, const forms::MouseArgs& a);
    void AMark_MouseUp(int index, const forms::MouseArgs& a);

    // Keyboard focus: park the pointer on a mark, flash an item, scroll an item into view.
    void TabToMark(int tabId);
    void FlashFocus(int tabId);
    void CheckOnScreen(int tabId);

    // The first mark whose rectangle holds (DragX, DragY) with the click margins; 0 when none.
    int hitTestMarks() const;
    // The text field whose printed line, just below its label, holds the point (twips on the card);
    // 0 when none.
    int hitTestTextLines(double x, double y) const;
    // Design mode's coordinates read-out of a field: "n: (l,t) - (r,b)  [w*h]" in twips.
    static QString CoordText(int number, const forms::Label& field);
    // Numbers in traces and read-outs: the shortest general decimal form, no blanks.
    static QString num(double v);
    // The card's drag pointer: a hand with its hot spot at (16, 14).
    static QCursor dragPointer();

private:
    // A click that ticks or unticks a mark: the mark takes the keyboard focus, the pointer is to
    // follow it, the step is traced (under the clicked control's procedure) and the card is modified.
    void clickMark(int index, bool ticked, const QString& procedure, bool traced);
    // The main window's outer rectangle and client size, in twips, as the focus arithmetic uses them.
    struct WindowTwips {
        double left, top, width, height, scaleWidth, scaleHeight;
    };
    WindowTwips windowTwips() const;
    MainWindow& w;
};
