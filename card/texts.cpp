/*
 * Lets the user edit a card's text fields in place. Each field is a label; a click lays a text box
 * over it, CText when the field is centred and LText otherwise, and a commit writes the text back,
 * refits its font and lays suit symbols over the gaps that stand for them. Typed control codes and
 * popup commands meet in xText_KeyPress, and losing the focus, Enter, Escape or opening another
 * field end in xText_LostFocus. The handlers share w.edit, where tindex and origindex must name
 * the same field for a commit to happen.
 */
#include "card/texts.h"

#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/tracetext.h"
#include "card/fitting.h"
#include "card/marks.h"
#include "card/namesline.h"
#include "card/palette.h"
#include "card/textforms.h"
#include "card/view.h"
#include "design/designer.h"
#include "forms/keys.h"
#include "files/cardfiles.h"
#include "forms/font.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/prompts.h"



namespace {

// Splits an exception into the number and text that the trace lines print. Only a
// platform::RuntimeError carries a number; other exceptions report 0 and their what() text, read
// in the local 8-bit encoding.
void errorParts(const std::exception& e, int& number, QString& description) {
    if (auto* r = dynamic_cast<const platform::RuntimeError*>(&e)) {
        number = r->number();
        description = r->description();
    } else {
        number = 0;
        description = QString::fromLocal8Bit(e.what());
    }
}

// A step whose failure is of no consequence to the rest of the procedure.
template <class F>
void ignoring(F&& f) {
    // Swallows only what derives from std::exception; anything else thrown still reaches the
    // caller.
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Sets a value for the length of a scope.
template <class T>
class Scoped {
public:
    // old_ is initialised before the body assigns target_, so it holds the earlier value. The
    // destructor puts that value back when the scope is left by an exception too. The target has
    // to outlive the scope, since only a reference to it is kept.
    Scoped(T& target, T value) : target_(target), old_(target) { target_ = value; }
    ~Scoped() { target_ = old_; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    T& target_;
    T old_;
};

}  // namespace

forms::Label& TextFields::field(int index) const { return (*w.ui->AText)(index); }

// Answers CText when LText is hidden, even if neither box is showing, so a popup command has a box
// to work with in either case.
forms::TextBox& TextFields::visibleBox() const { return w.ui->LText->Visible() ? *w.ui->LText : *w.ui->CText; }

// An index outside the layout's table gets code 1 instead of reading past its end. With three
// codes in the table, index 2 reads the last one and index 3 gives 1.
int TextFields::sizeCode(int index) const {
    const auto& codes = w.layout.TextSizeCodes;
    return index >= 0 && index < int(codes.size()) ? codes[index] : 1;
}

// Connects the two edit boxes, the symbol labels and the popup items to their handlers. The
// lambdas hold this, so the object must still exist whenever one of these controls raises an
// event. The key handlers take their arguments by reference and set the key to 0 once they have
// dealt with it.
void TextFields::wireEvents() {
    MainControls& c = *w.ui;
    c.CText->GotFocus = [this] { CText_GotFocus(); };
    c.CText->LostFocus = [this] { CText_LostFocus(); };
    c.CText->KeyDown = [this](int& k, int& s) { boxKeyDown(*w.ui->CText, k, s); };
    c.CText->KeyPress = [this](int& k) { CText_KeyPress(k); };
    c.CText->KeyUp = [this](int& k, int& s) { CText_KeyUp(k, s); };
    c.CText->MouseDown = [this](const forms::MouseArgs& a) { CText_MouseDown(a); };
    // The card file is Windows-1252 text: a letter it cannot hold is refused as it is typed.
    for (forms::TextBox* box : {c.CText, c.LText}) {
        box->CodePageOnly = true;
        box->Refused = [this] { w.view->beep(); };
    }
    c.LText->GotFocus = [this] { LText_GotFocus(); };
    c.LText->LostFocus = [this] { Ltext_LostFocus(); };
    c.LText->KeyDown = [this](int& k, int& s) { boxKeyDown(*w.ui->LText, k, s); };
    c.LText->KeyPress = [this](int& k) { Ltext_KeyPress(k); };
    c.LText->KeyUp = [this](int& k, int& s) { Ltext_KeyUp(k, s); };
    c.LText->MouseDown = [this](const forms::MouseArgs& a) { Ltext_MouseDown(a); };

    c.SText->Click = [this](int i) { SText_Click(i); };
    c.SText->MouseDown = [this](int i, const forms::MouseArgs& a) { SText_MouseDown(i, a); };
    c.SText->MouseMove = [this](int i, const forms::MouseArgs& a) { SText_MouseMove(i, a); };
    c.SText->MouseUp = [this](int i, const forms::MouseArgs& a) { SText_MouseUp(i, a); };

    // Design-time properties of the suit-symbol template, which every loaded symbol copies.
    forms::Label& suit = c.SText->add0();
    suit.setFontName(QStringLiteral("Symbol"));
    suit.setFontBold(false);
    suit.setFontItalic(false);
    // 2 is centred, the same value that the alignment tests on fields use, so the glyph sits in
    // the middle of the width SetSym gives the symbol.
    suit.setAlignment(2);
    suit.setBackStyle(0);
    // The template itself stays hidden; SetSym makes a loaded copy visible once it has its
    // caption, size and place.
    suit.setVisible(false);

    auto on = [this](forms::MenuItem* item, void (TextFields::*handler)()) {
        item->Click = [this, handler] { (this->*handler)(); };
    };
    const MainMenus& m = w.menus;
    on(m.mpopUndo, &TextFields::mpopUndo_Click);
    on(m.mpopBold, &TextFields::mpopBold_Click);
    on(m.mpopItalic, &TextFields::mpopItalic_Click);
    on(m.mpopLeft, &TextFields::mpopLeft_Click);
    on(m.mpopHilite, &TextFields::mpopHilite_Click);
    on(m.mpopCopy, &TextFields::mpopCopy_Click);
    on(m.mpopPaste, &TextFields::mpopPaste_Click);
}

// ---------------------------------------------------------------------------------------------
// Suit symbols

void TextFields::SetSym(int index) {
    // Turns a field's source text into what the card shows: the source goes to the Tag, the
    // caption becomes the display form, and a symbol label is laid over each gap. The caption must
    // hold source text on entry, as xText_LostFocus leaves it. A caption already in display form
    // would be stored as the source, and its suit escapes would be gone.
    w.Traceit(QStringLiteral("SetSym %1").arg(index));
    // After the first failure the procedure goes on with its next step, untrapped: a second
    // failure in the same call reaches the caller.
    bool trapOn = true;
    auto step = [&](auto&& body) {
        if (!trapOn) {
            body();
            return;
        }
        try {
            body();
        } catch (const std::exception& e) {
            trapOn = false;
            int n;
            QString d;
            errorParts(e, n, d);
            w.Traceit(QStringLiteral("Error in SetSym %1, %2, index=%3").arg(n).arg(d).arg(index));
        }
    };

    MainControls& c = *w.ui;
    card::DisplayForm form;
    step([&] {
        forms::Label& f = field(index);
        // The Tag takes the source before the next step replaces the caption; in the other order
        // the escapes would be lost.
        f.setTag(f.Caption());
        form = card::displayForm(f.Caption());
    });
    step([&] { field(index).setCaption(form.caption); });
    // Comes before the early return, so that a field whose last suit was deleted also loses its
    // old symbols.
    step([&] { hideSymbols(index); });
    if (form.escapes.empty()) return;

    // Stays empty if the measuring step fails, and the loop below then has nothing to lay.
    std::vector<card::SymbolPlacement> places;
    step([&] {
        forms::Label& f = field(index);
        // The widths that place the symbols are measured on Testtext, so it must have the field's
        // font first. Its font size is also the starting size given to fitSymbol below.
        c.Testtext->setFont(f.font());
        forms::PictureBox* t = c.Testtext;
        places = card::placeSymbols(form, f.Width(), f.Alignment() == 2,
                                    [t](const QString& s) { return t->TextWidth(s); });
    });
    const int tpp = w.scale.TwipsPerPixel;
    for (const card::SymbolPlacement& p : places) {
        step([&] {
            forms::Label& f = field(index);
            // Takes a fresh element past the highest one instead of reusing a hidden symbol. With
            // only the template loaded the first symbol is 1; with symbols up to 3 loaded the next
            // is 4.
            const int n = c.SText->UBound() + 1;
            c.SText->Load(n);
            auto& standard = w.pens.StandardSymbolColors;
            // The colour table is indexed by symbol element, so element n needs n + 1 entries.
            // Symbol 4 makes a shorter table grow to 5, with 0 in the new places.
            if (int(standard.size()) < n + 1) standard.resize(n + 1, 0);
            forms::Label& s = (*c.SText)(n);
            s.setContainer(c.P1);
            // The Tag leads from a symbol back to its field: the SText mouse handlers read it to
            // find the label they act for.
            s.setTag(QString::number(index));
            // Noted before the rest of the set-up, so hideSymbols can still find the element if a
            // later line here throws.
            laidSymbols_[index].push_back(n);
            const long colour = card::isRedSuit(p.suit) ? w.pens.PenRed : w.pens.PenBlack;
            s.setForeColor(colour);
            // Records the suit's own red or black even when a colour scheme overrides what is
            // drawn on the next line.
            standard[n] = colour;
            if (w.colors->ColorSchemeIndex() > 0) s.setForeColor(w.pens.ColorScheme);
            s.setFontBold(false);
            // The font settings supply the character for a suit if their string is long enough to
            // have one at that position; otherwise suitChar does.
            const QString& chars = w.fonts.SuitChars;
            const int k = static_cast<int>(p.suit);
            s.setCaption(k < chars.size() ? QString(chars.at(k)) : QString(card::suitChar(p.suit)));
            // Measured on the font and glyph that are drawn.
            const QString glyph = forms::mapGlyphs(s.font().Name, s.Caption());
            // One probe font serves all the measurements. The lambda returns a reference to it, so
            // a result has to be used before the next call changes the size. Sizes pass through
            // realizedSize first, so the measuring is done at the size the pixel density allows.
            forms::Font probe = s.font();
            auto font = [&](double size) -> const forms::Font& {
                probe.Size = forms::realizedSize(size, tpp);
                return probe;
            };
            // Looks for the symbol size from the text's own size, the ascent of the field's font
            // and two pixel measures taken at trial sizes. The result also says how many pixels
            // the symbol is raised.
            const card::SymbolFit fit = card::fitSymbol(
                c.Testtext->font().Size, forms::wholeAscentPx(f.font(), tpp),
                [&](double size) { return forms::wholeAscentPx(font(size), tpp); },
                [&](double size) { return forms::inkHeightPx(font(size), tpp, glyph); });
            s.setFontSize(fit.size);
            // Raising moves only the top edge; the height is worked out so that the bottom stays
            // put. With a field top of 300, a height of 240, a raise of 2 and 15 twips per pixel,
            // top is 270 and the bottom lies at 540 plus the SymbolBelowPixels margin.
            const double top = f.Top() - double(fit.raisePixels) * tpp;
            s.Move(f.Left() + p.left, top, p.width, f.Top() + f.Height() - top + card::SymbolBelowPixels * tpp);
            s.setVisible(true);
            // ZOrder 1 sends to the back and 0 brings to the front. The strip is sent back after
            // the field and so ends up beneath it, which gives strip, field, symbol from back to
            // front at this point.
            f.ZOrder(1);
            if (c.Highlight->exists(index)) (*c.Highlight)(index).ZOrder(1);
            s.ZOrder(0);
        });
    }
}

// Hides a field's symbols without unloading them and then forgets them. A field with none noted
// returns at once, so a repeated call does nothing.
void TextFields::hideSymbols(int index) {
    // Only SetSym shows a symbol, and it notes each one it lays over a field. A symbol's Tag is its
    // field's number as SetSym wrote it: an element unloaded and loaded again for another field is
    // not this field's any more.
    const auto laid = laidSymbols_.find(index);
    if (laid == laidSymbols_.end()) return;
    forms::LabelArray& symbols = *w.ui->SText;
    const QString field = QString::number(index);
    // A noted element may have been unloaded in the meantime, hence the null test; i > 0 keeps the
    // template out.
    for (int i : laid->second)
        if (forms::Label* s = symbols.get(i); s && i > 0 && s->Tag() == field) s->setVisible(false);
    laidSymbols_.erase(laid);
}

// ---------------------------------------------------------------------------------------------
// Fitting

void TextFields::FitText(forms::TextBox& box, int index) {
    // Chooses a face and size for the field's caption within the field's width, and gives them to
    // the label first and then to the box. Failures are traced and go no further, so a commit
    // carries on with its next step. Callers may rely on Testtext having the field's font
    // afterwards, as xText_GotFocus does.
    try {
        forms::Label& f = field(index);
        forms::PictureBox& t = *w.ui->Testtext;
        const card::FitSettings settings{w.fonts.Normalfont, w.fonts.Narrowfont, w.scale.TextSizeSmall,
                                         w.scale.TextSizeMedium, w.scale.TextSizeLarge};
        const card::FitRequest request{f.Caption(), f.Width(), sizeCode(index), f.font().Bold, f.font().Italic};
        forms::Font probe = f.font();
        // Changes only name, size, weight and slant on one copy of the field's font for each
        // trial; the label keeps its font until the fit is decided.
        auto measure = [&](const QString& face, double size, bool bold, bool italic, const QString& text) {
            probe.Name = face;
            probe.Size = size;
            probe.Bold = bold;
            probe.Italic = italic;
            t.setFont(probe);
            return t.TextWidth(text);
        };
        const int tpp = forms::twipsPerPixel();
        // Tells the fit which size a requested one becomes at this pixel density; the face plays
        // no part in it.
        auto taken = [tpp](const QString&, double size) { return forms::realizedSize(size, tpp); };
        const card::FitResult fit = card::fitText(request, settings, measure, taken);
        if (f.font().Name != fit.font) f.setFontName(fit.font);
        f.setFontSize(fit.size);
        t.setFont(f.font());  // the measuring box is left in the field's font
        // The box shows the field's font, unless it is open on another field.
        if (box.Visible() && w.edit.tindex != index) return;
        // Both changes are applied to the box at once, and only when something differs. Bold and
        // italic are not compared here: SetTextBox and the style keys look after them.
        if (box.font().Name != f.font().Name || box.font().Size != f.font().Size) {
            box.font().Name = f.font().Name;
            box.font().Size = f.font().Size;
            box.applyFont();
        }
    } catch (const std::exception& e) {
        int n;
        QString d;
        errorParts(e, n, d);
        w.Traceit(QStringLiteral("Error in FitText: %1, %2, index=%3").arg(n).arg(d).arg(index));
    }
}

// ---------------------------------------------------------------------------------------------
// The names line

void TextFields::SetNames(bool force) {
    // A layout without a large text field has no names line: there is nothing to compose.
    const int nf = w.doc.NamesField;
    if (nf < 1 || !w.ui->AText->exists(nf)) return;
    // Composes the names line and puts it in the field as a run of independent steps, so a failure
    // in one does not stop the bold face, the box text or the fit that follow. The force argument
    // goes straight to composeNamesLine; the two names dialogs pass true.
    forms::Label& f = field(nf);
    QString old, source;
    ignoring([&] {
        // The caption on entry is kept for two uses: to tell whether the Tag still belongs to it,
        // and at the end to see whether the line changed.
        old = f.Caption();
        // A line read from a card went through SetSym: its source text, escapes and all, is the Tag.
        source = card::displayForm(f.Tag()).caption == old ? f.Tag() : old;
    });
    ignoring([&] {
        card::NamesLineInput in;
        in.myName = w.doc.MyName;
        in.myNumber = w.doc.MyNumber;
        in.partnerName = w.doc.PartnerName;
        in.partnerNumber = w.doc.PartnerNumber;
        in.line = source;
        in.cardName = w.doc.CurrentCardName;
        in.force = force;
        const QString line = card::composeNamesLine(in);
        if (line == source) {
            // Kept as it is; a line shown with suit symbols keeps the escapes they stand for in its Tag.
            if (source == old) f.setTag(old);
            // Leaves only this step. The line is still made bold, copied to the box and fitted
            // below.
            return;
        }
        f.setCaption(line);
        f.setTag(line);
        hideSymbols(nf);  // the names line gets no symbols of its own
    });
    ignoring([&] { f.setFontBold(true); });
    ignoring([&] {
        // An edit open in another field keeps its text: its commit would write the names into it.
        if (!w.ui->CText->Visible() || w.edit.tindex == nf) w.ui->CText->setText(f.Caption());
    });
    ignoring([&] { FitText(*w.ui->CText, nf); });
    ignoring([&] {
        // Compares with the caption on entry, so composing the same line again does not mark the
        // card as modified.
        if (f.Caption() != old) w.files->SetMod();
    });
}

// ---------------------------------------------------------------------------------------------
// Laying a box over a field

void TextFields::SetTextBox(forms::TextBox& box, int index) {
    // Makes a box the image of a field and brings the popup's check marks in line with it. The
    // text comes from the Tag, because the caption may be in display form, and AmpRem turns that
    // source form into the plain text a box holds. AmpAdd is the way back at the commit. UText is
    // filled by this method too, as the undo snapshot.
    trapped(w, QStringLiteral("SetTextBox"), [&] {
        w.Traceit(QStringLiteral("SetTextBox %1").arg(index));
        forms::Label& f = field(index);
        forms::Font font = box.font();
        font.Name = f.font().Name;
        font.Size = f.font().Size;
        font.Bold = f.font().Bold;
        font.Italic = f.font().Italic;
        box.setFont(font);
        box.setForeColor(f.ForeColor());
        box.Move(f.Left(), f.Top(), f.Width(), f.Height());
        box.setText(card::AmpRem(f.Tag()));
        w.menus.mpopBold->setChecked(f.font().Bold);
        w.menus.mpopItalic->setChecked(f.font().Italic);
        w.menus.mpopLeft->setChecked(f.Alignment() == 0);
        w.menus.mpopPaste->setEnabled(!w.edit.TextClip.isEmpty());
        w.menus.mpopUndo->setEnabled(false);
        w.menus.mpopHilite
            ->setChecked(w.ui->Highlight->exists(index) && (*w.ui->Highlight)(index).Visible());
    });
}

// Finds the caret for a click at x by measuring longer and longer prefixes; the first whose right
// edge reaches x wins, and a click beyond the text leaves the caret at its end. In a centred box
// 1000 wide with text 400 wide the offset is 300. If the first two prefixes are 100 and 200 wide,
// a click at 420 passes 300 and 400, stops at 500 and gives caret 2.
void TextFields::PositionTextCursor(forms::TextBox& box, double x, double) {
    trapped(w, QStringLiteral("PositionTextCursor"), [&] {
        const QString text = box.Text();
        if (text.isEmpty()) return;
        w.Traceit(QStringLiteral("PositionTextCursor"));
        forms::PictureBox& t = *w.ui->Testtext;
        t.setFont(box.font());
        double offset = 0;
        if (box.Alignment() == 2) offset = (box.Width() - t.TextWidth(text)) / 2;
        int caret = int(text.size());
        for (int n = 0; n <= text.size(); ++n) {
            if (t.TextWidth(text.left(n)) + offset >= x) {
                caret = n;
                break;
            }
        }
        box.setSelStart(caret);
    });
}

// ---------------------------------------------------------------------------------------------
// The field labels' events

void TextFields::AText_Click(int index) {
    // Opens a field for editing, whether the call comes from the mouse, from a symbol lying over
    // the field or from a Tab move. If the help panel is showing, the click only closes it.
    // Otherwise the same field is laid again with what was typed, or the previous field is
    // committed and a snapshot of the new one taken; then the box that suits the alignment is
    // shown.
    trapped(w, QStringLiteral("AText_Click"), [&] {
        w.Traceit(QStringLiteral("AText_Click %1").arg(index));
        MainControls& c = *w.ui;
        EditState& e = w.edit;
        if (!c.THelp->isHidden()) {
            c.THelp->hide();
            return;
        }
        if (w.designMode()) return;
        // Copied now because committing the previous field, further down, sets the pending
        // position to 0.
        const int pendIndex = e.PendingClickIndex, pendButton = e.PendingClickButton;
        const double pendX = e.PendingClickX, pendY = e.PendingClickY;
        // Cleared on every way out, so that a failed opening cannot leave later commits keeping the box.
        Scoped<bool> inClick(e.InTextClick, true);

        forms::Label& f = field(index);
        QString kept;
        // -1 means no caret was kept, so the click position decides. A kept position is restored,
        // 0 included.
        int keptCaret = -1;
        if (index == e.tindex && e.origindex != 0) {
            // The open field again: the box is laid again, without a commit or a new snapshot. What was
            // typed into a box still showing is kept (the field's Tag has not seen it yet).
            forms::TextBox* open = c.CText->Visible() ? c.CText : c.LText->Visible() ? c.LText : nullptr;
            if (open) {
                kept = open->Text();
                keptCaret = open->SelStart();
            }
        } else {
            // The commit writes to the field that tindex names, so it has to run before tindex
            // moves on to the new field.
            if (e.tindex > 0) {
                if (c.CText->Visible())
                    xText_LostFocus(*c.CText);
                else if (c.LText->Visible())
                    xText_LostFocus(*c.LText);
            }
            // xText_LostFocus commits only while these two are equal and not 0, so setting them
            // together is what opens the edit.
            e.tindex = e.origindex = index;
            e.EditStartText = f.Tag();
            c.CText->setText(e.EditStartText);
            c.LText->setText(e.EditStartText);
            e.EditStartAlign = f.Alignment();
            // UText is the undo snapshot: it keeps the field's font and plain text as they were on
            // opening, and code 26 copies them back. The alignment is kept apart, in
            // EditStartAlign.
            SetTextBox(*c.UText, index);
        }

        const bool centred = f.Alignment() == 2;
        forms::TextBox& box = centred ? *c.CText : *c.LText;
        forms::TextBox& other = centred ? *c.LText : *c.CText;
        SetTextBox(box, index);
        if (keptCaret >= 0) {
            box.setText(kept);
            box.setSelStart(keptCaret);
        }
        box.show();
        // hideBox ignores the focus events it causes, so putting the other box away does not start
        // a second commit.
        hideBox(other);
        box.ZOrder(0);
        box.SetFocus();

        if (pendIndex > 0) {
            // Cleared before the press is handed on, so one press on the label is replayed in the
            // box once. With the right button the replay opens the popup.
            e.PendingClickIndex = 0;
            boxMouseDown(box, forms::MouseArgs{pendButton, 0, pendX, pendY});
        }
        // A kept caret takes precedence over the click. In a Tab move the commit has just set the
        // position to 0, which in left-aligned text puts the caret before the first letter.
        if (keptCaret < 0) PositionTextCursor(box, pendX, pendY);
        // Three pixels less than the field: at 15 twips per pixel a field 300 high gives a box 255
        // high.
        box.setHeightTwips(f.Height() - 3.0 * w.scale.TwipsPerPixel);
    });
}

void TextFields::AText_MouseDown(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("AText_MouseDown"), [&] {
        w.Traceit(QStringLiteral("AText_MouseDown ix=%1").arg(index) + mouseTrace(a));
        if (w.designMode()) {
            w.designer->textDown(index, a);
            return;
        }
        // Outside design mode a press is only noted. AText_Click takes it up, to place the caret
        // and to pass the button on to the box.
        w.edit.PendingClickIndex = index;
        w.edit.PendingClickButton = a.Button;
        w.edit.PendingClickX = a.X;
        w.edit.PendingClickY = a.Y;
    });
}

// Moves and releases on a field label matter only to the designer.
void TextFields::AText_MouseMove(int index, const forms::MouseArgs& a) {
    if (!w.designMode()) return;
    trapped(w, QStringLiteral("AText_MouseMove"), [&] { w.designer->textMove(index, a); });
}

void TextFields::AText_MouseUp(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("AText_MouseUp"), [&] {
        w.Traceit(QStringLiteral("AText_MouseUp ix=%1").arg(index) + mouseTrace(a));
        if (w.designMode()) w.designer->textUp(index, a);
    });
}

// A symbol covers part of its field, so its mouse events are passed to the field's own handlers
// under the number in its Tag. If symbol 12 has Tag 7, a click on it opens field 7.
void TextFields::SText_Click(int index) {
    trapped(w, QStringLiteral("SText_Click"), [&] {
        w.Traceit(QStringLiteral("SText_Click %1").arg(index));
        AText_Click((*w.ui->SText)(index).Tag().toInt());
    });
}

void TextFields::SText_MouseDown(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("SText_MouseDown"), [&] {
        w.Traceit(QStringLiteral("SText_MouseDown ix=%1").arg(index) + mouseTrace(a));
        AText_MouseDown((*w.ui->SText)(index).Tag().toInt(), a);
    });
}

void TextFields::SText_MouseMove(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("SText_MouseMove"), [&] { AText_MouseMove((*w.ui->SText)(index).Tag().toInt(), a); });
}

void TextFields::SText_MouseUp(int index, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("SText_MouseUp"), [&] {
        w.Traceit(QStringLiteral("SText_MouseUp ix=%1").arg(index) + mouseTrace(a));
        AText_MouseUp((*w.ui->SText)(index).Tag().toInt(), a);
    });
}

// ---------------------------------------------------------------------------------------------
// The edit boxes' events

void TextFields::CText_GotFocus() {
    // muted_ is above 0 while hideBox moves the focus; events raised by that are not the user's
    // and are ignored.
    if (muted_) return;
    w.Traceit(QStringLiteral("Ctext_GotFocus"));
    trapped(w, QStringLiteral("CText_GotFocus"), [&] { xText_GotFocus(*w.ui->CText); });
}

void TextFields::LText_GotFocus() {
    if (muted_) return;
    w.Traceit(QStringLiteral("LText_GotFocus"));
    trapped(w, QStringLiteral("LText_GotFocus"), [&] { xText_GotFocus(*w.ui->LText); });
}

void TextFields::CText_KeyPress(int& keyAscii) { boxKeyPress(*w.ui->CText, keyAscii); }
void TextFields::Ltext_KeyPress(int& keyAscii) { boxKeyPress(*w.ui->LText, keyAscii); }

void TextFields::CText_KeyUp(int& keyCode, int& shift) {
    w.Traceit(QStringLiteral("Ctext_KeyUp"));
    trapped(w, QStringLiteral("CText_KeyUp"), [&] { xText_KeyUp(*w.ui->CText, keyCode, shift); });
}

void TextFields::Ltext_KeyUp(int& keyCode, int& shift) {
    w.Traceit(QStringLiteral("LText_KeyUp"));
    trapped(w, QStringLiteral("Ltext_KeyUp"), [&] { xText_KeyUp(*w.ui->LText, keyCode, shift); });
}

void TextFields::CText_LostFocus() { boxLostFocus(*w.ui->CText); }
void TextFields::Ltext_LostFocus() { boxLostFocus(*w.ui->LText); }
void TextFields::CText_MouseDown(const forms::MouseArgs& a) { boxMouseDown(*w.ui->CText, a); }
void TextFields::Ltext_MouseDown(const forms::MouseArgs& a) { boxMouseDown(*w.ui->LText, a); }

void TextFields::boxKeyDown(forms::TextBox& box, int& keyCode, int& shift) {
    // KeyPress gets only a character code, so the shift state is remembered here for telling
    // Shift+Enter from Enter.
    lastShift_ = shift;
    if (keyCode != platform::VK_TAB) return;
    // Tab leaves the box; its commit then moves along the tab sequence, once per press.
    keyCode = 0;
    // A new number for each press lets moveAlongTabs recognise a press it has already acted on.
    ++pressSerial_;
    Scoped<MoveKey> key(moveKey_, MoveKey::Tab);
    Scoped<bool> back(moveBack_, (shift & platform::vbShiftMask) != 0);
    // Cleared only after moveBack_ has taken the direction from it. The two scopes last through
    // the commit that focusCard starts, so a later loss of focus by the mouse is not taken for a
    // Tab.
    shift = 0;
    focusCard(box);
}

void TextFields::boxKeyPress(forms::TextBox& box, int& keyAscii) {
    const bool centred = &box == w.ui->CText;
    w.Traceit((centred ? QStringLiteral("Ctext_KeyPress %1") : QStringLiteral("LText_KeyPress %1")).arg(keyAscii));
    trapped(w, centred ? QStringLiteral("CText_KeyPress") : QStringLiteral("Ltext_KeyPress"), [&] {
        // Ctrl+C and Ctrl+V work on the popup's own clip, as the popup's shortcut labels say.
        if (keyAscii == 3) {
            keyAscii = 0;
            mpopCopy_Click();
            return;
        }
        if (keyAscii == 22) {
            keyAscii = 0;
            // Follows the popup item's own state, which SetTextBox enables only when the clip held
            // something as the box was laid.
            if (w.menus.mpopPaste->Enabled()) mpopPaste_Click();
            return;
        }
        if (keyAscii == 13) {
            ++pressSerial_;
            // Marks the commit below as started by Enter, so that moveAlongTabs goes on to the
            // next field, or to the previous one with Shift. The scopes end with this block.
            Scoped<MoveKey> key(moveKey_, MoveKey::Enter);
            Scoped<bool> back(moveBack_, (lastShift_ & platform::vbShiftMask) != 0);
            xText_KeyPress(box, keyAscii);
            return;
        }
        xText_KeyPress(box, keyAscii);
    });
}

void TextFields::boxLostFocus(forms::TextBox& box) {
    // Counted even while muted, because focusCard compares the count to learn whether moving the
    // focus raised the event.
    ++lostFocusSeen_;
    if (muted_) return;
    const bool centred = &box == w.ui->CText;
    w.Traceit(centred ? QStringLiteral("Ctext_LostFocus") : QStringLiteral("LText_LostFocus"));
    trapped(w, centred ? QStringLiteral("CText_LostFocus") : QStringLiteral("Ltext_LostFocus"),
            [&] { xText_LostFocus(box); });
}

void TextFields::boxMouseDown(forms::TextBox& box, const forms::MouseArgs& a) {
    const bool centred = &box == w.ui->CText;
    w.Traceit((centred ? QStringLiteral("CText_MouseDown ix=%1") : QStringLiteral("LText_MouseDown ix=%1"))
                  .arg(w.edit.tindex) +
              mouseTrace(a));
    trapped(w, centred ? QStringLiteral("CText_MouseDown") : QStringLiteral("Ltext_MouseDown"), [&] {
        if (a.Button == 2) boxRightClick(box, a);
    });
}

void TextFields::boxRightClick(forms::TextBox& box, const forms::MouseArgs& a) {
    MainControls& c = *w.ui;
    // Read before the popup opens: its commands may reset the text or switch to the other box, and
    // the caret is put back on whichever box ends up with the keyboard.
    const int caret = box.SelStart();
    // The box has no system menu of its own to keep away (the forms layer shows none), so it only
    // takes the focus before the program's popup opens.
    box.SetFocus();
    xText_MouseDown(box, forms::MouseArgs{2, a.Shift, a.X, a.Y});
    if (w.edit.tindex < 1) return;
    // A command may have switched the alignment: the box that fits the field takes the keyboard back.
    const int align = field(w.edit.tindex).Alignment();
    forms::TextBox* match;
    if (&box == c.CText)
        match = align == 2 ? c.CText : c.LText;
    else
        match = align == 0 ? c.LText : c.CText;
    match->show();
    match->SetFocus();
    match->setSelStart(caret);
}

void TextFields::focusCard(forms::TextBox& box) {
    // Moving the focus to the card normally commits the box through its LostFocus event. If the
    // count has not changed, no event came, perhaps because the box did not have the focus, and
    // the commit is run directly. Comparing the counts keeps it from being started twice.
    const int seen = lostFocusSeen_;
    w.ui->P1->setFocus(Qt::OtherFocusReason);
    if (lostFocusSeen_ == seen && box.Visible() && !muted_) boxLostFocus(box);
}

void TextFields::hideBox(forms::TextBox& box) {
    // Hiding is not committing: the focus leaves the box while the handlers are muted. Adding 1
    // instead of setting a flag lets this nest inside another muted stretch.
    Scoped<int> mute(muted_, muted_ + 1);
    if (box.hasFocus()) w.ui->P1->setFocus(Qt::OtherFocusReason);
    box.hide();
}

// Commits whichever box is showing and does nothing when both are hidden. It goes through the
// LostFocus handlers, so it has no effect while they are muted.
void TextFields::commitOpenEdit() {
    if (w.ui->CText->Visible()) CText_LostFocus();
    if (w.ui->LText->Visible()) Ltext_LostFocus();
}

// ---------------------------------------------------------------------------------------------
// The shared edit-box handlers

void TextFields::xText_GotFocus(forms::TextBox& box) {
    trapped(w, QStringLiteral("xText_GotFocus"), [&] {
        const int t = w.edit.tindex;
        if (w.flags.TraceAll)
            w.Traceit(QStringLiteral("xText_GotFocus (%1), at %2, %3, %4, %5, centered=%6")
                          .arg(t)
                          .arg(Marks::num(box.Left()), Marks::num(box.Top()), Marks::num(box.Width()),
                               Marks::num(box.Height()), trueFalse(box.Alignment() == 2)));
        else
            w.Traceit(QStringLiteral("xText_GotFocus %1").arg(t));
        // In design mode a focused box only reports the field's coordinates; its font and height
        // stay as they are.
        if (w.designMode()) {
            w.menus.MCoord->setCaption(Marks::CoordText(t, field(t)));
            return;
        }
        FitText(box, t);
        // Must follow FitText, which leaves Testtext in the field's font; the line height measured
        // here is then the right one for the box.
        box.setHeightTwips(w.ui->Testtext->TextHeight(QStringLiteral("|")) - 3.0 * w.scale.TwipsPerPixel);
    });
}

// The meeting point of typed control codes and popup commands: 2 toggles bold, 7 the highlight, 9
// italic, 12 the alignment, 13 commits, 26 undoes and 27 commits and closes. A code that was acted
// on is set to 0; other characters pass through unchanged.
void TextFields::xText_KeyPress(forms::TextBox& box, int& keyAscii) {
    trapped(w, QStringLiteral("xText_KeyPress"), [&] {
        w.Traceit(QStringLiteral("xText_KeyPress %1").arg(keyAscii));
        MainControls& c = *w.ui;
        EditState& e = w.edit;
        // The style keys act on the open field; element 0 is the template, never a field.
        const bool style = keyAscii == 2 || keyAscii == 7 || keyAscii == 9 || keyAscii == 12;
        if (style && e.tindex < 1) return;
        switch (keyAscii) {
        case 2:
        case 9: {
            const bool bold = keyAscii == 2;
            forms::Label& f = field(e.tindex);
            // A reference into the box's own font, so applyFont must follow before the change
            // takes effect. The label is then set to the same value.
            bool& flag = bold ? box.font().Bold : box.font().Italic;
            flag = !flag;
            box.applyFont();
            if (bold)
                f.setFontBold(flag);
            else
                f.setFontItalic(flag);
            (bold ? w.menus.mpopBold : w.menus.mpopItalic)->setChecked(flag);
            w.files->SetMod();
            keyAscii = 0;
            // Commits the edit, which refits the text in its new style. The box closes with it,
            // unless AText_Click is still running.
            focusCard(box);
            break;
        }
        case 7:
            mpopHilite_Click();
            keyAscii = 0;
            focusCard(box);
            break;
        case 12: {
            forms::Label& f = field(e.tindex);
            const bool toLeft = f.Alignment() == 2;
            forms::TextBox& from = toLeft ? *c.CText : *c.LText;
            forms::TextBox& to = toLeft ? *c.LText : *c.CText;
            f.setAlignment(toLeft ? 0 : 2);
            SetTextBox(to, e.tindex);
            // SetTextBox has just loaded the Tag, which holds the last committed text. What was
            // typed since then is only in the box being left, so it is copied over afterwards.
            to.setText(from.Text());
            to.show();
            to.SetFocus();
            hideBox(from);
            w.files->SetMod();
            w.menus.mpopLeft->setChecked(f.Alignment() == 0);
            keyAscii = 0;
            focusCard(to);
            break;
        }
        case 13:
            // The move to the next field happens inside this commit, because boxKeyPress has set
            // moveKey_ for it.
            xText_LostFocus(box);
            keyAscii = 0;
            // When the move opened the next field its box keeps the keyboard; otherwise the card takes it.
            if (!c.CText->Visible() && !c.LText->Visible()) c.P1->setFocus(Qt::OtherFocusReason);
            break;
        case 26: {
            if (e.tindex < 1 || !w.menus.mpopUndo->Enabled()) break;
            const int caret = box.SelStart();
            forms::TextBox& u = *c.UText;
            // Both boxes get the snapshot, since restoring the alignment below may change which of
            // them is showing.
            for (forms::TextBox* b : {c.CText, c.LText}) {
                b->font().Name = u.font().Name;
                b->font().Bold = u.font().Bold;
                b->font().Italic = u.font().Italic;
                b->applyFont();
                b->setText(u.Text());
            }
            forms::Label& f = field(e.tindex);
            forms::Font lf = f.font();
            lf.Name = u.font().Name;
            lf.Bold = u.font().Bold;
            lf.Italic = u.font().Italic;
            f.setFont(lf);
            // The snapshot holds plain text; the caption takes it in source form, as every caption does.
            f.setCaption(card::AmpAdd(u.Text()));
            keyAscii = 0;
            if (f.Alignment() != e.EditStartAlign) {
                // The alignment has only two states here, so running the toggle once more brings
                // the starting one back. The code goes in a local variable because the call sets
                // its argument to 0.
                int flip = 12;
                xText_KeyPress(box, flip);
            }
            for (forms::TextBox* b : {c.CText, c.LText})
                if (b->Visible()) b->setSelStart(caret);
            w.menus.mpopBold->setChecked(c.CText->font().Bold);
            w.menus.mpopItalic->setChecked(c.CText->font().Italic);
            w.menus.mpopLeft->setChecked(c.LText->Visible());
            w.menus.mpopUndo->setEnabled(false);
            break;
        }
        case 27:
            // Escape keeps what was typed: it commits first, and only then are the indexes set to
            // 0, since the commit needs them to find the field.
            xText_LostFocus(box);
            keyAscii = 0;
            e.origindex = 0;
            e.tindex = 0;
            e.PendingClickIndex = 0;
            c.P1->setFocus(Qt::OtherFocusReason);
            break;
        default:
            break;
        }
    });
}

// Copies the box's text into the caption after each key, so the label follows the typing and is
// refitted as the text grows or shrinks. The Tag is left alone until the commit, and suit escapes
// stay visible as typed until SetSym runs.
void TextFields::xText_KeyUp(forms::TextBox& box, int& keyCode, int& shift) {
    trapped(w, QStringLiteral("xText_KeyUp"), [&] {
        const bool design = w.designMode();
        w.Traceit(QStringLiteral("xText_KeyUp %1, %2, %3").arg(keyCode).arg(shift).arg(design ? 1 : 0));
        if (design) return;
        // The press has already done its work, and its release may arrive in the box of the next
        // field, so there is nothing to copy.
        if (keyCode == platform::VK_RETURN) {
            keyCode = 0;
            return;
        }
        QString text = box.Text();
        int caret = box.SelStart();
        const int selection = box.SelLength();
        // Virtual keys F5 to F8 insert ^c, ^d, ^h and ^s at the caret: for code 118 the letter
        // index is 2, which gives ^h.
        if (keyCode >= 116 && keyCode <= 119) {
            // The selection is not replaced: it moves along behind the escape.
            text.insert(caret, QStringLiteral("^") + QLatin1Char("cdhs"[keyCode - 116]));
            caret += 2;
            box.setText(text);
        }
        if (w.edit.tindex < 1) return;  // never the hidden template
        forms::Label& f = field(w.edit.tindex);
        const QString caption = card::AmpAdd(text);
        if (caption != f.Caption()) {
            w.files->SetMod();
            f.setCaption(caption);
        }
        FitText(box, w.edit.tindex);
        // Set last, so that the changes of text and font above cannot disturb them. With three
        // letters selected from position 4, an inserted escape leaves the same three selected from
        // position 6.
        box.setSelStart(caret);
        box.setSelLength(selection);
    });
}

// The commit. It returns without effect when no field is open, in design mode, or when origindex
// and tindex differ. It can run more than once for one field, because it starts from the box's
// text, which still holds the escapes, and not from the caption.
void TextFields::xText_LostFocus(forms::TextBox& box) {
    trapped(w, QStringLiteral("xText_LostFocus"), [&] {
        EditState& e = w.edit;
        w.Traceit(QStringLiteral("xText_LostFocus tindex=%1,  origindex=%2, %3")
                      .arg(e.tindex)
                      .arg(e.origindex)
                      .arg(trueFalse(w.focus.MouseFollow)));
        if (e.tindex == 0) return;
        if (w.designMode() || e.origindex != e.tindex) return;

        forms::Label& f = field(e.tindex);
        const QString s = card::AmpAdd(box.Text());
        // Compared in source form with the text at opening, so leaving a field unchanged does not
        // mark the card as modified. Changes of style or alignment mark it where they are made.
        if (s != e.EditStartText) w.files->SetMod();
        f.setCaption(s);
        f.setTag(s);
        // The caption must hold source text and have its final font before SetSym runs, because
        // SetSym saves the caption as the source and measures the symbols' places in that font.
        FitText(box, e.tindex);
        SetSym(e.tindex);
        box.ZOrder(1);
        // While AText_Click is opening a field the box stays up; that method then either uses it
        // for the new field or hides it.
        if (!e.InTextClick) hideBox(box);
        f.ZOrder(0);
        e.PendingClickX = 0;
        e.PendingClickY = 0;
        moveAlongTabs(box);
    });
}

// Moving on after a commit, while Tab or Enter is held: one move per press of either key.
void TextFields::moveAlongTabs(forms::TextBox& box) {
    // A key counts either because its handler set moveKey_ or because it is physically down now.
    // The second test covers a loss of focus that began outside boxKeyDown and boxKeyPress.
    const bool tab = moveKey_ == MoveKey::Tab || platform::keyDown(platform::VK_TAB);
    const bool enter = moveKey_ == MoveKey::Enter || platform::keyDown(platform::VK_RETURN);
    if (!tab && !enter) return;
    if (moveKey_ != MoveKey::None) {
        // A press in a box can reach here more than once (its own commit, then focus events).
        if (movedPress_ == pressSerial_) return;
        // Recorded before the move, since opening the target can commit again and come back here;
        // the same press would then move a second time.
        movedPress_ = pressSerial_;
    }
    const bool back = moveKey_ != MoveKey::None ? moveBack_ : platform::keyDown(platform::VK_SHIFT);
    const int from = w.edit.tindex;
    // tabs[i] is the stop that follows field i, and 0 ends the sequence. With tabs = {0, 3, 0, 2},
    // going forward from 1 leads to 3, then to 2, and stops there.
    const std::vector<int>& tabs = w.layout.TabSequence;
    if (!back) {
        const int n = from >= 0 && from < int(tabs.size()) ? tabs[from] : 0;
        if (n > 0) openTabTarget(box, n);
        return;
    }
    // Going back means searching for the field whose successor is this one: in the same example,
    // from 2 it finds i = 3. If several lead here the lowest number is taken, and if none does the
    // focus stays where the commit put it.
    for (int i = 1; i < int(tabs.size()); ++i) {
        if (tabs[i] == from) {
            openTabTarget(box, i);
            return;
        }
    }
}

void TextFields::openTabTarget(forms::TextBox& box, int target) {
    w.Traceit(QStringLiteral("  xText_LostFocus TabTo %1, from %2").arg(target).arg(w.edit.tindex));
    // What is typed during the move belongs to the next field, not to the card behind it.
    forms::KeyHold hold(&w);
    // Numbers below MarkTabBase are text fields and those from it upwards are marks, so one tab
    // sequence can run through both.
    if (target < MarkTabBase) {
        w.marks->FlashFocus(target);
        AText_Click(target);
    } else {
        // No text box is opened for a mark, so this one is put away even if the commit left it
        // showing.
        hideBox(box);
        w.marks->TabToMark(target);
    }
    // Released only after the target has been opened, so that the held keys find it ready.
    hold.release();
}

void TextFields::xText_MouseDown(forms::TextBox&, const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("xText_MouseDown"), [&] {
        w.Traceit(QStringLiteral("xText_MouseDown ix=%1").arg(w.edit.tindex) + mouseTrace(a));
        // The popup opens at the mouse cursor's own position; the event's coordinates serve only
        // for the trace.
        if (a.Button == 2) w.menus.mpopTextMenu->popup(platform::cursorPos());
    });
}

// ---------------------------------------------------------------------------------------------
// The text popup

// Undo, Boldface, Italicize and Left-Justify hand the key's character code to the key handler,
// with the box that is showing.
void TextFields::popupKey(const QString& name, int code) {
    w.Traceit(name);
    // code is this call's own copy, which the key handler is free to set to 0.
    trapped(w, name, [&] { xText_KeyPress(visibleBox(), code); });
}

void TextFields::mpopUndo_Click() { popupKey(QStringLiteral("mpopUndo_Click"), 26); }
void TextFields::mpopBold_Click() { popupKey(QStringLiteral("mpopBold_Click"), 2); }
void TextFields::mpopItalic_Click() { popupKey(QStringLiteral("mpopItalic_Click"), 9); }
void TextFields::mpopLeft_Click() { popupKey(QStringLiteral("mpopLeft_Click"), 12); }

void TextFields::mpopHilite_Click() {
    w.Traceit(QStringLiteral("mpopHilite"));
    trapped(w, QStringLiteral("mpopHilite_Click"), [&] {
        const int t = w.edit.tindex;
        if (t < 1) return;
        forms::Label& strip = (*w.ui->Highlight)(t);
        strip.setVisible(!strip.Visible());
        // The strip comes to the front first and the field after it, so the text stays above its
        // highlight. The strip's visibility is itself the record of whether the field is
        // highlighted.
        strip.ZOrder(0);
        field(t).ZOrder(0);
        w.menus.mpopHilite->setChecked(strip.Visible());
        w.files->SetMod();
    });
}

void TextFields::mpopCopy_Click() {
    w.Traceit(QStringLiteral("mpopCopy_Click"));
    trapped(w, QStringLiteral("mpopCopy_Click"), [&] {
        MainControls& c = *w.ui;
        QString& clip = w.edit.TextClip;
        if (w.edit.tindex < 1) return;
        // Emptied first, so that a clip still empty after the selection tests means nothing was
        // selected and the whole field is to be copied. The text goes to the program's own clip,
        // not to the system clipboard.
        clip.clear();
        const forms::Label& f = field(w.edit.tindex);
        if (f.Alignment() == 2 && c.CText->SelLength() >= 1)
            clip = c.CText->selectedText();
        else if (f.Alignment() == 0 && c.LText->SelLength() >= 1)
            clip = c.LText->selectedText();
        if (!clip.isEmpty()) return;
        // The whole field: the open box holds it as plain text with its suit escapes; the label's
        // caption may be in display form, where every suit is three blanks.
        if (c.CText->Visible())
            clip = c.CText->Text();
        else if (c.LText->Visible())
            clip = c.LText->Text();
        else
            clip = card::AmpRem(f.Caption());
    });
}

void TextFields::mpopPaste_Click() {
    w.Traceit(QStringLiteral("mpopPaste_Click"));
    trapped(w, QStringLiteral("mpopPaste_Click"), [&] {
        if (w.designMode()) return;
        MainControls& c = *w.ui;
        QString& clip = w.edit.TextClip;
        const int t = w.edit.tindex;
        if (t < 1) return;
        forms::Label& f = field(t);
        // Pasting replaces the whole field; it does not insert at the caret. The clip is put in
        // source form for the label and turned back to plain text for the boxes, so it ends as
        // plain text and can be pasted again.
        clip = card::AmpAdd(clip);
        f.setCaption(clip);
        // The Tag is updated along with the caption because SetTextBox loads a box from the Tag;
        // otherwise opening the field again before a commit could bring back the old text.
        f.setTag(f.Caption());
        clip = card::AmpRem(clip);
        c.CText->setText(clip);
        c.LText->setText(clip);
        w.files->SetMod();
        FitText(*c.CText, t);
        FitText(*c.LText, t);
    });
}

// ---------------------------------------------------------------------------------------------
// The names dialogs

// Both names boxes: the prompt, the title and the stored name and number as the default answer.
card::NameEntry TextFields::askNames(const QString& firstLine, const QString& title, const QString& name,
                                     const QString& number) {
    const QString tail = QStringLiteral(" Examples:\n  Joe 12345\n  Joe Smith 12345\n  Joe\n\n"
                                        "To delete this information, enter a single 'space'");
    // The answer comes back as an action: Keep leaves the stored values alone, Set brings new
    // ones, and a deletion arrives with both values empty.
    return card::splitNameEntry(platform::InputBox(firstLine + tail, title, card::nameEntryDefault(name, number)));
}

void TextFields::MMyID_Click() {
    w.Traceit(QStringLiteral("MMyID_Click"));
    trapped(w, QStringLiteral("MMyID_Click"), [&] {
        const card::NameEntry entry =
            askNames(QStringLiteral("Enter your name [and optionally, your Dunvar ID number]."), QStringLiteral("My ID"),
                     w.doc.MyName, w.doc.MyNumber);
        if (entry.action == card::NameEntry::Action::Keep) return;
        w.doc.MyName = entry.name;  // both empty for a deletion
        w.doc.MyNumber = entry.number;
        // The user's own name is written to the settings at once, and the card is marked as
        // modified only if SetNames then changes the line.
        w.settings->IniWrite();
        // A deletion clears the stored name but leaves the names line on the card as it stands.
        if (entry.action == card::NameEntry::Action::Set) SetNames(true);
    });
}

void TextFields::MPartnerID_Click() {
    w.Traceit(QStringLiteral("MPartnerID_Click"));
    trapped(w, QStringLiteral("MPartnerID_Click"), [&] {
        const card::NameEntry entry =
            askNames(QStringLiteral("Enter your partner's name [and optionally, Dunvar ID number]."),
                     QStringLiteral("Partner ID"), w.doc.PartnerName, w.doc.PartnerNumber);
        if (entry.action == card::NameEntry::Action::Keep) return;
        // Confirming the stored name and number unchanged ends here, so the card is neither
        // recomposed nor marked.
        if (entry.action == card::NameEntry::Action::Set && entry.name == w.doc.PartnerName &&
            entry.number == w.doc.PartnerNumber)
            return;
        w.doc.PartnerName = entry.name;
        w.doc.PartnerNumber = entry.number;
        if (entry.action == card::NameEntry::Action::Set) SetNames(true);
        // The partner's name is kept with the card, so the card is marked even for a deletion,
        // where SetNames does not run.
        w.files->SetMod();
    });
}
