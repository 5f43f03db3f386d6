// The layout designer's mouse and key editing: adding fields on the card, dragging and widening
// text labels, the one-level undo, Tab-sequence recording and moving all fields of one kind.
#include "design/designer.h"

#include "app/layoutfile.h"
#include "app/mainwindow.h"
#include "app/tracetext.h"
#include "card/marks.h"
#include "card/texts.h"
#include "card/view.h"
#include "forms/twips.h"
#include "platform/errors.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Grows a per-field table so that it reaches index n; what it holds already is kept.
template <class T>
void reach(std::vector<T>& table, int n, T fill) {
    // The table never shrinks, and n must not be negative, because it is converted to an unsigned
    // size.
    if (int(table.size()) <= n) table.resize(std::size_t(n) + 1, fill);
}

template <class T>
void setAt(std::vector<T>& table, int n, T value) {
    // Slots skipped on the way become zero: setting index 5 in a table of three leaves 0 at 3 and
    // 4.
    reach(table, n, T{});
    table[std::size_t(n)] = value;
}

}  // namespace

QString Designer::newTextCaption(int number) {
    // For number 3 this reads "3 My | | |" and so on; trimming takes off only the blank after the
    // last bar.
    return (QString::number(number) + QStringLiteral(" My ") + QStringLiteral("| ").repeated(256)).trimmed();
}

QString Designer::finishedTextCaption(int number) {
    QString s = (QString::number(number) + QStringLiteral(" My ")).repeated(256);
    // Drops the blank that the last repetition leaves at the end.
    s.chop(1);
    return s;
}

void Designer::addField(double x, double y) {
    MainControls& c = *w.ui;
    const PenState& p = w.pens;
    const long colour = w.menus.MBlack->Checked() ? p.PenBlack : w.menus.MRed->Checked() ? p.PenRed : p.PenBlue;
    const bool mark = w.menus.MCheck->Checked() || w.menus.MCircle->Checked();
    if (!mark && !w.menus.MText->Checked()) return;
    const int size = w.menus.MSmall->Checked() ? 1 : w.menus.MMedium->Checked() ? 2 : 3;
    forms::Font& probe = c.Testtext->font();
    UndoRecord& u = w.undo;

    // A new element of the array on the card, in the font it is measured in.
    auto newField = [&](forms::LabelArray& fields, int n, const QString& font, double points, bool bold) -> forms::Label& {
        fields.Load(n);
        forms::Label& f = fields(n);
        f.setContainer(c.P1);
        u.UndoIsText = &fields == c.AText.get();
        u.UndoIsMove = false;
        u.UndoAdded = false;
        f.setFontName(font);
        f.setFontSize(points);
        f.setFontBold(bold);
        f.setFontItalic(false);
        probe.setName(f.font().Name);
        probe.setSize(f.font().Size);
        probe.Bold = f.font().Bold;
        return f;
    };

    if (mark) {
        const int n = std::max(0, c.AMark->UBound()) + 1;
        const double points[4] = {0, w.scale.SymbolSizeSmall, w.scale.SymbolSizeMedium, w.scale.SymbolSizeLarge};
        forms::Label& m = newField(*c.AMark, n, w.fonts.Symfont, points[size], true);
        setAt(w.layout.MarkSizeCodes, n, size);
        m.setForeColor(colour);
        setAt(w.pens.StandardMarkColors, n, colour);
        const int check = w.menus.mFillIn->Checked() ? app::SymbolFilledSquare : app::SymbolCheckmark;
        const int symbol = w.menus.MCheck->Checked() ? check : app::SymbolCircle;
        const QString caption = QString(QChar(symbol));
        m.setCaption(caption);
        m.Move(x, y, c.Testtext->TextWidth(caption), c.Testtext->TextHeight(caption));
        m.setVisible(true);
        m.ZOrder(0);
        u.UndoIndex = n;
        u.UndoAdded = true;
        return;
    }

    const int n = std::max(0, c.AText->UBound()) + 1;
    // A text field's number must stay below the marks' Tab numbers.
    if (n > MaxTextFields) {
        w.Traceit(QStringLiteral("  P1_MouseDown: no text field %1, text fields end at %2").arg(n).arg(MaxTextFields));
        w.view->beep();
        return;
    }
    const double points[4] = {0, w.scale.TextSizeSmall, w.scale.TextSizeMedium, w.scale.TextSizeLarge};
    forms::Label& t = newField(*c.AText, n, w.fonts.Normalfont, points[size], size != 1);
    setAt(w.layout.TextSizeCodes, n, size);
    t.setForeColor(colour);
    setAt(w.pens.StandardTextColors, n, colour);
    t.Move(x, y, c.Testtext->TextWidth(QStringLiteral("abc")), c.Testtext->TextHeight(QStringLiteral("[")));
    // Its highlight strip exists at once, so that the field can be highlighted like the others.
    if (!c.Highlight->exists(n)) {
        c.Highlight->Load(n);
        forms::Label& strip = (*c.Highlight)(n);
        strip.setContainer(c.P1);
        strip.Move(t.Left(), t.Top(), t.Width(), t.Height());
        strip.setVisible(false);
        strip.ZOrder(1);
    }
    t.setBackStyle(1);
    t.setBackColor(forms::RGB(255, 255, 0));
    t.setWordWrap(true);
    t.setCaption(newTextCaption(n));
    t.setAlignment(0);
    t.setVisible(true);
    t.ZOrder(0);
    u.UndoIndex = n;
    u.UndoAdded = true;
    w.edit.tindex = n;
    w.texts->SetTextBox(*c.CText, n);
    w.texts->SetTextBox(*c.LText, n);
}

void Designer::dragNewest(double x, double y) {
    MainControls& c = *w.ui;
    if (w.menus.MText->Checked()) {
        const int n = c.AText->UBound();
        if (n < 1) return;
        forms::Label& t = (*c.AText)(n);
        const double width = x - t.Left();
        if (width > 0) {
            t.setWidth(width);
            t.ZOrder(0);
        }
        return;
    }
    const int n = c.AMark->UBound();
    if (n < 1) return;
    (*c.AMark)(n).Move(x, y);
}

void Designer::finishNewest() {
    if (!w.menus.MText->Checked()) return;
    const int n = w.ui->AText->UBound();
    if (n < 1) return;
    forms::Label& t = (*w.ui->AText)(n);
    t.setAlignment(2);
    t.setCaption(finishedTextCaption(n));
    t.setBackColor(forms::vbWhite);
    t.setBackStyle(0);
    if (forms::Label* strip = w.ui->Highlight->get(n)) strip->Move(t.Left(), t.Top(), t.Width(), t.Height());
}

// Removes field index with everything that hangs on it: its suit symbols, its highlight strip,
// the Tab links to and from it, the open-field index and the keyboard focus on it.
void Designer::removeField(bool isText, int index) {
    MainControls& c = *w.ui;
    // Texts and marks share one range of Tab numbers: text n is n, mark n is MarkTabBase + n. The
    // links, TabLast and FocusId below hold numbers of this kind, while PopupIndex holds the plain
    // index.
    const int id = isText ? index : index + MarkTabBase;
    if (isText) {
        // A suit symbol carries the number of its text field in its Tag; element 0 is left loaded.
        for (int i : c.SText->indexes())
            if (i > 0 && (*c.SText)(i).Tag().toInt() == index) c.SText->Unload(i);
        if (c.Highlight->exists(index)) c.Highlight->Unload(index);
        if (w.edit.tindex == index || w.edit.origindex == index) {
            c.CText->hide();
            c.LText->hide();
            w.edit.tindex = 0;
            w.edit.origindex = 0;
        }
        c.AText->Unload(index);
    } else {
        c.AMark->Unload(index);
    }
    std::vector<int>& seq = w.layout.TabSequence;
    // Links to the field are cut, not joined up. With the sequence {0, 2, 3, 0}, removing field 2
    // clears slots 1 and 2, so field 1 does not lead on to field 3.
    for (int& next : seq)
        if (next == id) next = 0;
    if (id < int(seq.size())) seq[std::size_t(id)] = 0;
    if (w.designSel.TabLast == id) w.designSel.TabLast = 0;
    if (w.focus.FocusId == id) {
        w.focus.FocusId = 0;
        w.focus.MouseFollow = false;
    }
    // With the kind at 0, mpopDesignColor_Click ignores a colour chosen for the removed field.
    if (w.designSel.PopupIndex == index && w.designSel.PopupKind == (isText ? 2 : 1)) w.designSel.PopupKind = 0;
}

void Designer::undoLastStep() {
    MainControls& c = *w.ui;
    UndoRecord& u = w.undo;
    // Index 0 means nothing to undo. Both branches below clear it before they act, so a second
    // undo in a row only beeps.
    if (u.UndoIndex < 1) {
        w.view->beep();
        return;
    }
    if (u.UndoIsMove) {
        forms::Label& field = u.UndoIsText ? (*c.AText)(u.UndoIndex) : (*c.AMark)(u.UndoIndex);
        u.UndoIndex = 0;
        field.Move(u.UndoLeft, u.UndoTop, u.UndoWidth, u.UndoHeight);
        return;
    }
    // Only the field that the last step added goes: never one that was there before.
    const int index = u.UndoIndex;
    const bool added = u.UndoAdded;
    u.UndoIndex = 0;
    u.UndoAdded = false;
    forms::LabelArray& fields = u.UndoIsText ? *c.AText : *c.AMark;
    // The added field must still have the highest number of its kind, otherwise the record no
    // longer fits the card and nothing is removed.
    if (!added || fields.UBound() != index) {
        w.Traceit(QStringLiteral("  P1_KeyPress: nothing added to take back"));
        w.view->beep();
        return;
    }
    removeField(u.UndoIsText, index);
    c.P1->setFocus(Qt::OtherFocusReason);
}

void Designer::recordTab(int tabId) {
    MainControls& c = *w.ui;
    // Only a field that exists has a place in the sequence; a text field never takes a mark's number.
    const bool text = tabId >= 1 && tabId < MarkTabBase;
    if (text ? !c.AText->exists(tabId) : (tabId <= MarkTabBase || !c.AMark->exists(tabId - MarkTabBase)))
        platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
    DesignSelection& d = w.designSel;
    // The first field clicked only starts the chain; each later click writes a link from the
    // previous field. Clicking text 3, text 5 and mark 2 sets slot 3 to 5 and slot 5 to
    // MarkTabBase + 2.
    if (d.TabLast == 0) {
        d.TabLast = tabId;
    } else {
        // Checked before setAt, which would otherwise grow the table to whatever index it is
        // given.
        if (d.TabLast < 1 || d.TabLast > MarkTabBase + app::MaxLayoutIndex)
            platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
        setAt(w.layout.TabSequence, d.TabLast, tabId);
        d.TabLast = tabId;
        w.layout.LayoutChanged = true;
    }
    w.marks->FlashFocus(tabId);
}

// ---- the text labels' design mouse ----

void Designer::textDown(int index, const forms::MouseArgs& a) {
    if (w.menus.MSetTabs->Checked()) {
        // As on a mark, the press leaves no button behind.
        w.focus.LastButton = 0;
        recordTab(index);
        return;
    }
    w.focus.LastDragX = a.X;
    grabField(index, true, (*w.ui->AText)(index), a);
}

void Designer::grabField(int index, bool isText, forms::Label& field, const forms::MouseArgs& a) {
    FocusState& f = w.focus;
    f.DragX = a.X;
    f.DragY = a.Y;
    f.DragLeft = field.Left();
    f.DragTop = field.Top();
    w.menus.MCoord->setCaption(Marks::CoordText(index, field));
    field.ZOrder(0);
    if (a.Button == 1) {
        recordMove(index, isText, field);
    } else if (a.Button == 2) {
        openColorPopup(index, isText ? 2 : 1, field.ForeColor());
    } else {
        w.undo.UndoIsMove = false;
        w.undo.UndoAdded = false;
    }
}

bool Designer::dragField(int index, forms::Label& field, const forms::MouseArgs& a, bool readOutWhenStill) {
    FocusState& f = w.focus;
    // X and Y are relative to the field, which moves with each step.
    const double left = f.DragLeft + a.X - f.DragX;
    const double top = f.DragTop + a.Y - f.DragY;
    const bool moves = left != field.Left() || top != field.Top();
    if (!moves && !readOutWhenStill) return false;
    if (moves) field.Move(left, top);
    f.DragLeft = field.Left();
    f.DragTop = field.Top();
    w.menus.MCoord->setCaption(Marks::CoordText(index, field));
    return moves;
}

void Designer::recordMove(int index, bool isText, const forms::Label& field) {
    UndoRecord& u = w.undo;
    // There is only one record, so a move replaces an earlier addition, which can then no longer
    // be undone.
    u.UndoIsMove = true;
    u.UndoIndex = index;
    u.UndoIsText = isText;
    u.UndoAdded = false;
    u.UndoLeft = field.Left();
    u.UndoTop = field.Top();
    u.UndoWidth = field.Width();
    u.UndoHeight = field.Height();
}

void Designer::textMove(int index, const forms::MouseArgs& a) {
    w.setCursor(Qt::ArrowCursor);
    if (a.Button != 1 || w.menus.MSetTabs->Checked()) return;
    FocusState& f = w.focus;
    forms::Label& t = (*w.ui->AText)(index);
    const double dX = a.X - f.LastDragX;
    if (a.Shift == 2) {
        if (dX != 0) {
            // The label refuses a negative width; the next step is measured from the last applied one.
            if (t.Width() + dX < 0) platform::raise(platform::ErrInvalidProperty, QStringLiteral("Invalid property value"));
            t.setWidth(t.Width() + dX);
        }
    } else {
        // The read-out follows even a still label: a Ctrl drag may have changed its width.
        dragField(index, t, a, true);
    }
    f.LastDragX = a.X;
}

void Designer::textUp(int index, const forms::MouseArgs&) {
    FocusState& f = w.focus;
    f.DragX = f.DragY = f.DragLeft = f.DragTop = f.LastDragX = 0;
    w.unsetCursor();
    // The field just released becomes the current one, and the card takes the keyboard focus.
    w.edit.tindex = index;
    w.ui->P1->setFocus(Qt::OtherFocusReason);
}

// ---- moving and stretching every field of one kind ----

void Designer::MoveMarks(double dx, double dy, int mode) {
    try {
        const float fx = dx == 0 ? 1.0f : dx > 0 ? 1.001f : 0.999f;
        const float fy = dy == 0 ? 1.0f : dy > 0 ? 1.001f : 0.999f;
        // One screen pixel on each axis, whatever the zoom.
        const double stepX = forms::screenTwipsPerPixelX(), stepY = forms::screenTwipsPerPixelY();
        MainControls& c = *w.ui;
        const bool fillIn = w.menus.mFillIn->Checked();
        auto act = [&](forms::Label& f) {
            if (mode == 1)
                f.Move(f.Left() + dx * stepX, f.Top() + dy * stepY);
            else if (mode == 2)
                f.Move(double(float(f.Left()) * fx), double(float(f.Top()) * fy));
        };
        auto marksOf = [&](bool checkmarks) {
            for (int i = 1; i <= c.AMark->UBound(); ++i) {
                forms::Label* m = c.AMark->get(i);
                if (!m || m->Caption().isEmpty()) continue;
                const bool isCircle = m->Caption().at(0).unicode() == app::SymbolCircle;
                if (checkmarks ? isCheckmark(*m, fillIn) : isCircle) act(*m);
            }
        };
        if (w.menus.MCheck->Checked()) {
            marksOf(true);
        } else if (w.menus.MCircle->Checked()) {
            marksOf(false);
        } else if (w.menus.MText->Checked()) {
            for (int i = 1; i <= c.AText->UBound(); ++i)
                if (forms::Label* t = c.AText->get(i)) act(*t);
        }
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in MoveMarks %1, %2").arg(e.number()).arg(e.description()));
    }
}
