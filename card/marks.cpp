/*
 * Turns mouse input on the card picture and its mark labels into ticked marks, card drags, text
 * field clicks and design edits, and brings the card and the pointer to a field chosen by tab id.
 * A press on the card leaves its outcome in the shared FocusState: MarkHit lasts until the
 * release, LineHit until the click, and DragX/DragY and LastButton tell the next move or click
 * what to act on. Tab ids from MarkTabBase on mean marks, with the index added to the base, and
 * smaller positive ids mean text fields. Label and card positions are in twips, while the pointer
 * is placed in screen pixels.
 */
#include "card/marks.h"

#include "app/mainwindow.h"
#include "app/tracetext.h"
#include "card/texts.h"
#include "card/view.h"
#include "design/designer.h"
#include "files/cardfiles.h"
#include "forms/twips.h"
#include "platform/input.h"
#include "platform/wait.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <cmath>

namespace {


}  // namespace

QString Marks::num(double v) { return traceNumber(v); }

// Gives both corners and then the size: mark 7 at 100,200, 300 wide and 50 high, reads "7:
// (100,200) - (400,250)  [300*50]", with the numbers written as num writes them.
QString Marks::CoordText(int number, const forms::Label& f) {
    return QStringLiteral("%1: (%2,%3) - (%4,%5)  [%6*%7]")
        .arg(number)
        .arg(num(f.Left()), num(f.Top()), num(f.Left() + f.Width()), num(f.Top() + f.Height()), num(f.Width()),
             num(f.Height()));
}

// The picture is loaded at the first call and kept. If the resource cannot be loaded, Qt's open
// hand stands in, so the caller gets a usable cursor either way. The hot spot is 16,14 in the
// picture.
QCursor Marks::dragPointer() {
    static const QPixmap hand(QStringLiteral(":/hand.png"));
    if (hand.isNull()) return QCursor(Qt::OpenHandCursor);
    return QCursor(hand, 16, 14);
}

// Tests DragX/DragY, not a point passed in, so callers must have those up to date. Visibility is
// not asked: an unticked mark is a hidden label and must still be found to be ticked. The first
// match in index order wins, and 0 means none. At 15 twips per pixel the margin is 75, so a mark
// at left 1000 and 300 wide is hit for x above 1000 and below 1225.
int Marks::hitTestMarks() const {
    const double m = 5.0 * w.scale.TwipsPerPixel;
    const double x = w.focus.DragX, y = w.focus.DragY;
    forms::LabelArray& marks = *w.ui->AMark;
    for (int i : marks.indexes()) {
        if (i < 1) continue;  // the hidden template is never a field
        const forms::Label& k = marks(i);
        // No margin on the left edge; five pixels inside the other three.
        if (k.Left() < x && x + m < k.Left() + k.Width() && y - m > k.Top() && y + m < k.Top() + k.Height()) return i;
    }
    return 0;
}

// A text field's label ends just above the line its text sits on, and the line is where a user
// aims. The line lies at a distance that the layout fixes while the label's height follows the text
// size, so the field's area reaches half its label's height and two pixels more below the label:
// at every zoom level and text size that takes in the line (and the rounding of the smallest views).
// Worked on the pixels the labels take the mouse on, so that no label's own pixel goes to another.
int Marks::hitTestTextLines(double x, double y) const {
    const forms::PictureBox& card = *w.ui->P1;
    const QPoint p(forms::toPx(x), forms::toPx(y));
    forms::LabelArray& texts = *w.ui->AText;
    int best = 0, bestTop = 0;
    for (int i : texts.indexes()) {
        if (i < 1) continue;
        const forms::Label& t = texts(i);
        // A hidden or disabled field takes no press, so it must not claim the line below it
        // either.
        if (!t.Visible() || !t.Enabled()) continue;
        const QRect r = card.labelRect(t);
        // With a label from pixel 100 and 20 high, end is 100 + 30 + 2 = 132, so pixel rows 100 to
        // 131 belong to the field. QRect's right() is the last column inside, hence the strict
        // comparison there and the >= at the end.
        const double end = r.top() + r.height() * 1.5 + 2;
        if (p.x() < r.left() || p.x() > r.right() || p.y() < r.top() || p.y() >= end) continue;
        // Under two fields, the lower one (the nearer above the point) takes it.
        if (best == 0 || r.top() > bestTop) {
            best = i;
            // Kept together with best: the next overlapping field wins only with a larger top, so
            // of two with the same top the first one stays.
            bestTop = r.top();
        }
    }
    return best;
}

void Marks::P1_MouseDown(const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("P1_MouseDown"), [&] {
        w.Traceit(QStringLiteral("P1_MouseDown") + mouseTrace(a));
        // Cleared at each press, since a release that no click follows leaves it set.
        w.focus.LineHit = 0;
        // In design mode the fields are not hit-tested here: the left button takes hold of the
        // card at the press point, and the right one adds a field that P1_MouseMove then drags and
        // P1_MouseUp finishes.
        if (w.designMode()) {
            if (a.Button == 1) {
                w.ui->P1->setCursor(dragPointer());
                w.focus.DragX = a.X;
                w.focus.DragY = a.Y;
            } else if (a.Button == 2) {
                w.designer->addField(a.X, a.Y);
            }
            return;
        }
        FocusState& f = w.focus;
        // The hover point, not this press: the press is tested where the pointer was last seen.
        const int mark = a.Button == 1 ? hitTestMarks() : 0;
        // A mark under the hover point comes first, as it does without the line.
        const int line = mark ? 0 : hitTestTextLines(a.X, a.Y);
        if (line > 0 && (a.Button == 1 || a.Button == 2)) {
            // Remembered so that moves do not drag the card and the release and click go to the
            // same field, even if the pointer has left its area by then.
            f.LineHit = line;
            const forms::Label& t = (*w.ui->AText)(line);
            // The field expects positions relative to its own label, so the label's corner is
            // taken off. On a line below the label the resulting Y is greater than the label's
            // height.
            w.texts->AText_MouseDown(line, forms::MouseArgs{a.Button, a.Shift, a.X - t.Left(), a.Y - t.Top()});
            return;
        }
        if (a.Button != 1) return;
        if (mark) {
            // From here on the point is the press itself, as P1_Click tests the marks again at
            // DragX/DragY. LastButton is set too, because P1_Click ignores a click unless it is 1
            // and there may be no move in between to set it.
            f.DragX = a.X;
            f.DragY = a.Y;
            f.LastButton = 1;
            f.MarkHit = true;
            const forms::Label& k = (*w.ui->AMark)(mark);
            w.Traceit(QStringLiteral("  P1_MouseDown Amark(%1) at %2, %3, %4, %5")
                          .arg(mark)
                          .arg(num(k.Left()), num(k.Top()), num(k.Width()), num(k.Height())));
        }
        if (!f.MarkHit) w.ui->P1->setCursor(dragPointer());
    });
}

void Marks::P1_MouseMove(const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("P1_MouseMove"), [&] {
        if (a.Button == 2 && w.designMode()) w.designer->dragNewest(a.X, a.Y);
        FocusState& f = w.focus;
        // Without a left drag of the card the point just follows the pointer. This is the hover
        // point that the next press tests, and after a press on a mark it lets P1_Click see
        // whether the pointer has slid off it.
        if (a.Button != 1 || f.MarkHit || f.LineHit) {
            f.DragX = a.X;
            f.DragY = a.Y;
        } else if (f.LastButton == a.Button) {
            // The grabbed point of the card stays under the pointer; the card may go anywhere.
            forms::PictureBox& card = *w.ui->P1;
            card.setCursor(dragPointer());
            // DragX/DragY stay fixed during the drag, because the event's position is relative to
            // the card, which moves along. Grabbed at 300 with the pointer now at 450, a card at
            // left 1000 goes to 1150, and the pointer is over 300 again.
            card.Move(card.Left() + a.X - f.DragX, card.Top() + a.Y - f.DragY);
        }
        // The first move of a left drag only arms it.
        f.LastButton = a.Button;
    });
}

void Marks::P1_MouseUp(const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("P1_MouseUp"), [&] {
        w.Traceit(QStringLiteral("P1_MouseUp") + mouseTrace(a));
        w.ui->P1->unsetCursor();
        w.focus.MarkHit = false;
        // LineHit is not cleared here: P1_Click still needs it to pass the click on to the field.
        if (const int line = w.focus.LineHit) {
            const forms::Label& t = (*w.ui->AText)(line);
            w.texts->AText_MouseUp(line, forms::MouseArgs{a.Button, a.Shift, a.X - t.Left(), a.Y - t.Top()});
        }
        if (a.Button == 2 && w.designMode()) w.designer->finishNewest();
    });
}

void Marks::P1_Click() {
    trapped(w, QStringLiteral("P1_Click"), [&] {
        FocusState& f = w.focus;
        w.Traceit(QStringLiteral("P1_Click %1, %2").arg(num(f.DragX), num(f.DragY)));
        if (const int line = f.LineHit) {
            // The click on a field's printed line is the field's click.
            f.LineHit = 0;
            w.texts->AText_Click(line);
            return;
        }
        // While the help box is shown, a click on the card just closes it and ticks nothing.
        if (!w.ui->THelp->isHidden()) {
            w.ui->THelp->hide();
            return;
        }
        if (f.LastButton != 1 || w.designMode()) return;
        const int i = hitTestMarks();
        if (i == 0) return;
        // Through the card a mark is always set, even one already showing; taking it off again is
        // left to AMark_Click, which toggles.
        clickMark(i, true, QStringLiteral("P1_Click"), true);
        (*w.ui->AMark)(i).ZOrder(0);
    });
}

// A mark's label being visible is what makes it ticked. The current pointer position becomes the
// cursor target and the mark becomes the focused item, so the state ends up like that after
// TabToMark, without the pointer being moved.
void Marks::clickMark(int index, bool ticked, const QString& procedure, bool traced) {
    FocusState& f = w.focus;
    forms::Label& k = (*w.ui->AMark)(index);
    k.setVisible(ticked);
    f.CursorPos = platform::cursorPos();
    f.MouseFollow = true;
    f.CursorTargetX = f.CursorPos.x();
    f.CursorTargetY = f.CursorPos.y();
    f.FocusId = MarkTabBase + index;
    if (traced)
        w.Traceit(QStringLiteral("  %1 AMark(%2)%3, %4, %5, %6; Cursor: %7, %8, %9")
                      .arg(procedure)
                      .arg(index)
                      .arg(num(k.Left()), num(k.Top()), num(k.Width()), num(k.Height()))
                      .arg(f.CursorTargetX)
                      .arg(f.CursorTargetY)
                      .arg(f.FocusId));
    w.files->SetMod();
}

void Marks::AMark_Click(int index) {
    trapped(w, QStringLiteral("AMark_Click"), [&] {
        w.Traceit(QStringLiteral("Amark_Click (%1)").arg(index));
        forms::Label& k = (*w.ui->AMark)(index);
        // LastButton comes from AMark_MouseDown, which runs before the click. In design mode, or
        // after another button, the mark is left as it is and its coordinates go into the menu
        // caption.
        if (!w.designMode() && w.focus.LastButton == 1) {
            clickMark(index, !k.Visible(), QStringLiteral("AMark_Click"), w.flags.TraceAll);
        } else {
            w.menus.MCoord->setCaption(CoordText(index, k));
        }
    });
}

void Marks::AMark_MouseDown(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("AMark_MouseDown"), [&] {
        w.Traceit(QStringLiteral("Amark_MouseDown ix=%1").arg(index) + mouseTrace(a));
        FocusState& f = w.focus;
        f.LastButton = a.Button;
        if (!w.designMode()) return;
        forms::Label& k = (*w.ui->AMark)(index);
        if (!w.menus.MSetTabs->Checked()) {
            w.designer->grabField(index, false, k, a);
        } else {
            // Tab-sequence recording: the previous item leads to this mark.
            w.designer->recordTab(index + MarkTabBase);
        }
        // In design mode the button is forgotten again, so a left-button move reaching the card
        // next would arm a drag and not yet move the card.
        f.LastButton = 0;
    });
}

void Marks::AMark_MouseMove(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("AMark_MouseMove"), [&] {
        if (!w.designMode()) return;
        w.setCursor(Qt::ArrowCursor);
        if (a.Button != 1 || w.menus.MSetTabs->Checked()) return;
        // The layout counts as changed only when dragField returns true, not at every move.
        if (w.designer->dragField(index, (*w.ui->AMark)(index), a, false)) w.layout.LayoutChanged = true;
    });
}

void Marks::AMark_MouseUp(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("AMark_MouseUp"), [&] {
        w.Traceit(QStringLiteral("Amark_MouseUp ix=%1").arg(index) + mouseTrace(a));
        if (!w.designMode()) return;
        FocusState& f = w.focus;
        // Reached in design mode only; otherwise DragX/DragY must survive, as hitTestMarks reads
        // them.
        f.DragX = f.DragY = f.DragLeft = f.DragTop = 0;
    });
}

// Gives the window's outer frame and the form's inner size, both turned from pixels into twips.
// Callers take the whole difference between outer and inner size as the form's offset within the
// window and add it to the window's corner.
Marks::WindowTwips Marks::windowTwips() const {
    const double tpp = w.scale.TwipsPerPixel;
    const QRect outer = w.frameGeometry();
    return {outer.x() * tpp, outer.y() * tpp, outer.width() * tpp, outer.height() * tpp, w.form->width() * tpp,
            w.form->height() * tpp};
}

void Marks::TabToMark(int tabId) {
    trapped(w, QStringLiteral("TabToMark"), [&] {
        const int i = tabId - MarkTabBase;
        {
            const forms::Label& k = (*w.ui->AMark)(i);
            w.Traceit(QStringLiteral("TabToMark (%1) at %2, %3, %4, %5")
                          .arg(tabId)
                          .arg(num(k.Left()), num(k.Top()), num(k.Width()), num(k.Height())));
        }
        CheckOnScreen(tabId);  // scroll first, so that the pointer goes where the mark now is
        const forms::Label& k = (*w.ui->AMark)(i);
        const WindowTwips win = windowTwips();
        const forms::PictureBox& card = *w.ui->P1;
        const int tpp = w.scale.TwipsPerPixel;
        // The pointer aims a third of the way into the mark. With the window at 1500, 12300 wide
        // outside and 12060 inside, the card at 0 and a mark at 3000 that is 300 wide, the sum is
        // 240 + 1500 + 0 + 3000 + 100 = 4840 twips, which at 15 per pixel is pixel 323.
        const int x = int(roundEven(
            (win.width - win.scaleWidth + win.left + card.Left() + k.Left() + k.Width() / 3) / tpp));
        const int y = int(roundEven(
            (win.height - win.scaleHeight + win.top + card.Top() + k.Top() + k.Height() / 3) / tpp));
        FocusState& f = w.focus;
        // The target and focus id are stored before the pointer is moved, so whatever runs on that
        // move already finds the new values.
        f.MouseFollow = true;
        f.CursorTargetX = x;
        f.CursorTargetY = y;
        f.FocusId = tabId;
        w.Traceit(QStringLiteral("  TabToMark (%1) Cursor at %2, %3").arg(tabId).arg(x).arg(y));
        platform::setCursorPos(QPoint(x, y));
        FlashFocus(tabId);
        w.ui->P1->setFocus(Qt::OtherFocusReason);
    });
}

// A text field is coloured for a moment and the pointer put at its top left corner; a mark blinks.
// An id below 1 is traced and nothing more.
void Marks::FlashFocus(int tabId) {
    trapped(w, QStringLiteral("FlashFocus"), [&] {
        w.Traceit(QStringLiteral("FlashFocus %1").arg(tabId));
        if (tabId >= 1 && tabId < MarkTabBase) {
            CheckOnScreen(tabId);
            {
                forms::Label& t = (*w.ui->AText)(tabId);
                t.setBackStyle(1);
                t.setBackColor(forms::RGB(255, 255, 160));
            }
            // Lets the colour be painted before the wait starts; otherwise the flash might not be
            // seen.
            MainWindow::DoEvents();
            platform::Wait(100);
            // Looked up again: a handler that ran during the wait may have rebuilt the fields.
            forms::Label& t = (*w.ui->AText)(tabId);
            t.setBackColor(forms::vbWhite);
            t.setBackStyle(0);
            const WindowTwips win = windowTwips();
            const forms::PictureBox& card = *w.ui->P1;
            const int tpp = w.scale.TwipsPerPixel;
            const int x = int(roundEven((win.width - win.scaleWidth + win.left + card.Left() + t.Left()) / tpp));
            const int y = int(roundEven((win.height - win.scaleHeight + win.top + card.Top() + t.Top()) / tpp));
            platform::setCursorPos(QPoint(x, y));
            // Unlike TabToMark, which turns following on for a mark, a text field turns it off.
            w.focus.MouseFollow = false;
        } else if (tabId >= MarkTabBase) {
            // Outside design mode a mark's visibility is its tick, so it must not be toggled for
            // show.
            if (!w.designMode()) return;
            const int i = tabId - MarkTabBase;
            // Two toggles, so the mark ends as visible or hidden as it began. The label is fetched
            // anew in each pass because of the wait between them.
            for (int pass = 0; pass < 2; ++pass) {
                forms::Label& k = (*w.ui->AMark)(i);
                k.setVisible(!k.Visible());
                platform::Wait(100);
            }
        }
    });
}

// Picks one point of the field, compares it with the part of the window that lies on the screen,
// and moves the card by as much as the point is outside, plus a margin. A field whose point is
// already inside leaves the card where it is.
void Marks::CheckOnScreen(int tabId) {
    trapped(w, QStringLiteral("CheckOnScreen"), [&] {
        w.Traceit(QStringLiteral("CheckOnScreen %1").arg(tabId));
        double barLeft = 0, barTop = 0, barWidth = 0, barHeight = 0;
        w.view->GetTaskBarSize(barLeft, barTop, barWidth, barHeight);
        const WindowTwips win = windowTwips();
        forms::PictureBox& card = *w.ui->P1;
        const double frameX = win.width - win.scaleWidth + win.left + card.Left();
        const double frameY = win.height - win.scaleHeight + win.top + card.Top();
        double x, y, mx, my;
        if (tabId < MarkTabBase) {
            const forms::Label& t = (*w.ui->AText)(tabId);
            // A text field is judged by its left edge at half height, where its text begins, so a
            // long field may still run out on the right.
            x = frameX + t.Left();
            y = frameY + t.Top() + t.Height() / 2;
            mx = t.Width() / 4;
            my = t.Height();
        } else {
            const forms::Label& k = (*w.ui->AMark)(tabId - MarkTabBase);
            x = frameX + k.Left() + k.Width() / 3;
            y = frameY + k.Top() + k.Height() / 3;
            mx = k.Width() * 2;
            my = k.Height();
        }
        x = roundEven(x);
        y = roundEven(y);
        const double tpp = w.scale.TwipsPerPixel;
        const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
        const double screenW = screen ? screen->geometry().width() * tpp : 0;
        const double screenH = screen ? screen->geometry().height() * tpp : 0;
        // The visible area is the window's inside cut to the screen: left and top are not let
        // below 0, and right and bottom not past the screen less the taskbar.
        const double l = win.left >= 0 ? win.left : 0;
        double r = win.left + win.scaleWidth;
        if (r >= screenW) r = screenW - (barTop == 0 ? barWidth * tpp : 0);  // a side or top taskbar
        const double topEdge = win.top + (win.height - win.scaleHeight);
        const double t = topEdge >= 0 ? topEdge : 0;
        double b = win.top + win.scaleHeight;
        // With a screen 1080 pixels high, a 40 pixel bar and 15 twips per pixel, b becomes 16200 -
        // 600 = 15600.
        if (b >= screenH) b = screenH - (barTop > 0 ? barHeight * tpp : 0);  // a bottom taskbar
        // The shift is worked out on copies, so the card moves once at the end. For l = 0, x =
        // -200 and mx = 150 the card goes 350 to the right and the point lands at 150, a margin
        // inside the edge.
        double nx = roundEven(card.Left()), ny = roundEven(card.Top());
        if (x < l)
            nx = nx + std::abs(l - x) + mx;
        else if (x > r)
            nx = nx - std::abs(r - x) - mx;
        // The vertical margin is doubled: a point 100 below b with my = 300 moves the card up by
        // 700, which leaves it 600 above the edge.
        if (y < t)
            ny = ny + std::abs(t - y) + 2 * my;
        else if (y > b)
            ny = ny - std::abs(b - y) - 2 * my;
        nx = roundEven(nx);
        ny = roundEven(ny);
        if (w.flags.TraceAll)
            w.Traceit(QStringLiteral("  CheckOnScreen results: P1 was: %1, %2 ... is: %3, %4")
                          .arg(num(card.Left()), num(card.Top()), num(nx), num(ny)));
        if (nx != card.Left() || ny != card.Top()) card.Move(nx, ny);
    });
}
