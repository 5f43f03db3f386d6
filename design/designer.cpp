/*
 * Runs the design side of the card window: the choice of shape, size and colour, design mode
 * itself, the fitting of fields to the printed card, and the writing of the layout.
 * MShowShapes_Click is a toggle that both enters and leaves design mode; MShowDesignMenu_Click and
 * saveLayout go through it after looking at the current state. The controls are the working copy
 * of the layout, which layoutOfControls turns into an app::LayoutFile for saveLayout to write.
 * State between clicks lives in the main window w, so openColorPopup has to store its field there
 * before mpopDesignColor_Click can recolour it.
 */
#include "design/designer.h"

#include "app/layoutfile.h"
#include "app/mainwindow.h"
#include "files/cardfiles.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/input.h"
#include "platform/ownfile.h"
#include "platform/prompts.h"
#include "card/cardpicture.h"
#include "card/palette.h"
#include "design/autoadjust.h"
#include "card/texts.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <array>
#include <cmath>
#include <exception>

namespace {
// Compares pointers, so the item passed as on ends up checked and the others are cleared. It must
// itself be in the group, otherwise the whole group ends unchecked.
void radio(std::initializer_list<forms::MenuItem*> group, const forms::MenuItem* on) {
    for (forms::MenuItem* item : group) item->setChecked(item == on);
}
}  // namespace

void Designer::MSmall_Click() { radio({w.menus.MSmall, w.menus.MMedium, w.menus.MLarge}, w.menus.MSmall); }
void Designer::MMedium_Click() { radio({w.menus.MSmall, w.menus.MMedium, w.menus.MLarge}, w.menus.MMedium); }
void Designer::MLarge_Click() { radio({w.menus.MSmall, w.menus.MMedium, w.menus.MLarge}, w.menus.MLarge); }
void Designer::MBlack_Click() { radio({w.menus.MBlack, w.menus.MRed, w.menus.MBlue}, w.menus.MBlack); }
void Designer::MRed_Click() { radio({w.menus.MBlack, w.menus.MRed, w.menus.MBlue}, w.menus.MRed); }
void Designer::MBlue_Click() { radio({w.menus.MBlack, w.menus.MRed, w.menus.MBlue}, w.menus.MBlue); }

// A change of shape leaves nothing to undo.
void Designer::MCheck_Click() {
    radio({w.menus.MCheck, w.menus.MCircle, w.menus.MText}, w.menus.MCheck);
    w.undo.UndoIndex = 0;
}
void Designer::MCircle_Click() {
    radio({w.menus.MCheck, w.menus.MCircle, w.menus.MText}, w.menus.MCircle);
    w.undo.UndoIndex = 0;
}
void Designer::MText_Click() {
    radio({w.menus.MCheck, w.menus.MCircle, w.menus.MText}, w.menus.MText);
    w.undo.UndoIndex = 0;
}

bool Designer::isCheckmark(const forms::Label& mark, bool fillIn) {
    // An empty caption yields 0 instead of reading a first character that is not there. The filled
    // square counts only with fillIn set; without it MAutoAdjust_Click treats such a mark as a
    // circle.
    const int ch = mark.Caption().isEmpty() ? 0 : mark.Caption().at(0).unicode();
    return ch == app::SymbolCheckmark || (fillIn && ch == app::SymbolFilledSquare);
}

// ---- design mode ----

QString Designer::designCaption(int number) {
    // Each repeat ends in a blank, so the chop removes only the last one. For field 7 the result
    // is 515 characters long: 4 for the opening bracket, number and blanks, 512 for the repeats,
    // less 1.
    QString s = QStringLiteral("[ ") + QString::number(number) + QLatin1Char(' ') + QStringLiteral("] ").repeated(256);
    s.chop(1);
    return s;
}

namespace {
// The card commands, which design mode disables.
std::array<forms::MenuItem*, 8> cardCommands(const MainMenus& m) {
    return {m.MNew, m.MOpen, m.MSave, m.MSaveAs, m.MPartnerID, m.MMyID, m.MPrintPartner, m.MPrintBoth};
}
}  // namespace

void Designer::MShowShapes_Click() {
    trapped(w, QStringLiteral("MShowShapes_Click"), [&] {
        w.Traceit(QStringLiteral("MShowShapes_Click"));
        MainControls& c = *w.ui;
        forms::MenuItem& shapes = *w.menus.MShowShapes;
        // The card is cleared on the way, but keeps its scroll position.
        const double left = c.P1->Left(), top = c.P1->Top();
        if (!shapes.Checked()) {
            // An open edit commits its field when it loses the focus.
            c.P1->setFocus(Qt::OtherFocusReason);
            // The focus change has to be delivered and the open edit committed before Modified is
            // read, or the last typing could be missing from the save question.
            MainWindow::DoEvents();
            w.texts->commitOpenEdit();
            if (w.doc.Modified) {
                const int answer =
                    platform::MsgBox(QStringLiteral("Do you want to save your card first?"), platform::vbYesNoCancel | platform::vbQuestion);
                if (answer == platform::vbYes) {
                    w.files->MSave_Click();
                } else if (answer == platform::vbNo) {
                    w.files->ResetMod();
                    w.edit.origindex = 0;
                    w.files->MNew_Click();
                } else {
                    return;
                }
            }
            DesignSelection& d = w.designSel;
            // The scheme in use is remembered for the way out, and design mode runs under scheme
            // 0. Unchecking comes before checking because both may be the same item: with a saved
            // index of 0 the opposite order would leave no scheme checked.
            d.SavedSchemeIndex = w.colors->ColorSchemeIndex();
            w.menus.mcolorscheme(d.SavedSchemeIndex).setChecked(false);
            w.menus.mcolorscheme(0).setChecked(true);
            w.colors->SetGlobalColors();
            w.files->MNew_Click();
            shapes.setChecked(true);
            for (forms::MenuItem* item : {w.menus.MAutoAdjust, w.menus.MSetTabs, w.menus.MSaveShapes}) item->setEnabled(true);
            d.TabLast = 0;
            for (forms::MenuItem* item : cardCommands(w.menus)) item->setEnabled(false);
            forms::MenuItem& coord = *w.menus.MCoord;
            coord.setVisible(true);
            coord.setCaption(QString());
            for (int i = 1; i <= c.AMark->UBound(); ++i)
                if (forms::Label* m = c.AMark->get(i)) m->setVisible(true);
            // The design caption breaks at its blanks, so that its first line, the field's number
            // and the brackets after it, shows whatever the field's width and alignment.
            for (int i = 1; i <= c.AText->UBound(); ++i)
                if (forms::Label* t = c.AText->get(i)) {
                    t->setWordWrap(true);
                    t->setCaption(designCaption(i));
                }
        } else {
            for (forms::MenuItem* item : cardCommands(w.menus)) item->setEnabled(true);
            shapes.setChecked(false);
            w.menus.MAutoAdjust->setEnabled(false);
            forms::MenuItem& tabs = *w.menus.MSetTabs;
            tabs.setEnabled(false);
            tabs.setChecked(false);
            w.menus.MSaveShapes->setEnabled(false);
            w.designSel.TabLast = 0;
            w.menus.MCoord->setVisible(false);
            w.unsetCursor();
            for (int i = 1; i <= c.AMark->UBound(); ++i)
                if (forms::Label* m = c.AMark->get(i)) m->setVisible(false);
            for (int i = 1; i <= c.AText->UBound(); ++i)
                if (forms::Label* t = c.AText->get(i)) {
                    t->setWordWrap(false);
                    t->setCaption(QString());
                }
            w.edit.origindex = 0;
            w.files->ResetMod();
            w.files->MNew_Click();
            w.menus.mcolorscheme(0).setChecked(false);
            w.menus.mcolorscheme(w.designSel.SavedSchemeIndex).setChecked(true);
            w.colors->SetGlobalColors();
        }
        c.P1->Move(left, top);
    });
}

void Designer::MShowDesignMenu_Click() {
    trapped(w, QStringLiteral("MShowDesignMenu_Click"), [&] {
        w.Traceit(QStringLiteral("MShowDesignMenu_Click"));
        // If design mode is on it is left first, then the menu item flips, and showing the menu
        // enters design mode. A menu that was shown with design mode off is therefore just hidden.
        // If the user cancels the save question during entry, the menu stays shown without design
        // mode.
        if (w.designMode()) MShowShapes_Click();
        forms::MenuItem& item = *w.menus.MShowDesignMenu;
        item.setChecked(!item.Checked());
        w.menus.MShapes->setVisible(item.Checked());
        if (item.Checked()) MShowShapes_Click();
    });
}

void Designer::MSetTabs_Click() {
    trapped(w, QStringLiteral("MSetTabs_Click"), [&] {
        w.Traceit(QStringLiteral("MSetTabs_Click"));
        forms::MenuItem& tabs = *w.menus.MSetTabs;
        tabs.setChecked(!tabs.Checked());
        if (!tabs.Checked()) {
            w.designSel.TabLast = 0;
            return;
        }
        std::vector<int>& seq = w.layout.TabSequence;
        // A size of 1 means slot 0 alone and no recorded tabs, so recording starts without a
        // question. The cast before the subtraction makes an empty vector give -1 instead of
        // wrapping to a huge unsigned number.
        if (int(seq.size()) - 1 <= 0) return;
        const int answer = platform::MsgBox(
            QStringLiteral("To modify the existing tab sequence, click 'Yes'.  To discard all existing tabs and define a new "
                           "sequence, click 'No'.  To make no changes to the tab sequence, click 'Cancel'.  To make the "
                           "result permanent, you will also have to 'Save Design' when finished with tab definitions."),
            platform::vbYesNoCancel | platform::vbInformation, QStringLiteral("VEK - Modify tabbing sequence"));
        // No cuts the sequence down to slot 0 and leaves recording on; Yes keeps both as they are;
        // any other answer unchecks the item again, so recording does not start.
        if (answer == platform::vbNo)
            seq.assign(1, 0);
        else if (answer != platform::vbYes)
            tabs.setChecked(false);
    });
}

// Puts every checkmark into its printed box, every circle onto the centre of its printed shape and
// every text field just above its printed line, reading the blank card shown under them.
void Designer::MAutoAdjust_Click() {
    w.Traceit(QStringLiteral("MAutoAdjust_Click"));
    MainControls& c = *w.ui;
    // Declared outside the try so that the message can name the field being adjusted when
    // something failed; 0 means no field was in hand.
    int field = 0;
    try {
        c.P1->setVisible(false);
        w.setCursor(Qt::WaitCursor);
        const ScaleState& sc = w.scale;
        const double p = sc.TwipsPerPixel;
        const design::Grid g{p, sc.ScaleFactor};
        design::CardPixels card(c.P1->Image(), p);
        const auto& off = w.layout.CharOffsets;
        const auto& ext = w.layout.CircleExtents;
        const bool fillIn = w.menus.mFillIn->Checked();
        // A mark's size code as its font shows it (font sizes are single precision): a circle may be
        // drawn at another size than its layout's.
        const auto sizeOf = [](double points, double large, double medium) {
            // Both sides are cast because a size kept in single precision differs from its double:
            // 9.6 comes back as about 9.6000004, and only the cast makes it equal to a medium size
            // of 9.6, giving 2. A size that is neither large nor medium counts as 1.
            return float(points) == float(large) ? 3 : float(points) == float(medium) ? 2 : 1;
        };
        for (field = 1; field <= c.AMark->UBound(); ++field) {
            forms::Label* m = c.AMark->get(field);
            if (!m) continue;
            const int s = sizeOf(m->font().Size, sc.SymbolSizeLarge, sc.SymbolSizeMedium);
            if (isCheckmark(*m, fillIn)) {
                double h = 0;
                const double v = design::FindHVAdj(card, g, m->Left() + off[1][s][1], m->Width(), m->Top() + off[1][s][2], s, h);
                // The found place is corrected by one pixel to the right and two up. With p = 15,
                // h = 30 and v = -15 the mark moves 45 twips right and 45 up.
                m->Move(m->Left() + h + p, m->Top() + v - 2 * p);
            } else {
                double h = 0, v = 0;
                QString failure;
                // On failure the reason is only traced and the loop goes on; the Move below uses h
                // and v either way, and both start at 0.
                if (!design::FindCircleAdj(card, g, m->Left() + off[2][s][1], m->Left() + ext[s][1], m->Top() + ext[s][2],
                                           m->Top() + off[2][s][2], h, v, &failure))
                    w.Traceit(failure);
                m->Move(m->Left() + h, m->Top() + v);
            }
        }
        field = 0;
        for (field = 1; field <= c.AText->UBound(); ++field) {
            forms::Label* t = c.AText->get(field);
            if (!t) continue;
            // A text field's font is fitted to the text it last held and may be narrowed; where
            // it belongs follows from the size it was laid out with.
            // A field the layout read last does not hold (one added and left unsaved over a
            // rebuild) has no size: the command stops there, as Save Design does.
            const std::vector<int>& codes = w.layout.TextSizeCodes;
            if (field >= int(codes.size())) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
            const int code = codes[std::size_t(field)];
            const int s = code == 2 || code == 3 ? code : 1;
            // The search needs the argument, but h is not read afterwards, so a text field moves
            // up or down and keeps its left edge.
            double h = -1;
            const double v = design::FindHVAdj(card, g, t->Left(), t->Width(), t->Top() + off[3][s][2], s, h);
            // The top is cut down to a whole pixel before the correction. With p = 15 and a value
            // of 1234 from nearTwip, T is 82 * 15 = 1230; for size 2 and v = 45 the new top is
            // 1230 + 45 - 5 * 15 = 1200. Each larger size is lifted one pixel more.
            const double T = std::trunc(design::nearTwip(t->Top()) / p) * p;
            t->setTop(T + v - (s + 3) * p);
        }
        field = 0;
    } catch (const std::exception& e) {
        // The command stops; the card is shown again and the unsaved design stays.
        const auto* r = dynamic_cast<const platform::RuntimeError*>(&e);
        const int number = r ? r->number() : 0;
        const QString description = r ? r->description() : QString::fromLocal8Bit(e.what());
        w.Traceit(QStringLiteral("Error in MAutoAdjust %1, %2").arg(number).arg(description));
        platform::MsgBox(QStringLiteral("MAutoAdjust: %1, %2").arg(description).arg(field), platform::vbOKOnly);
    }
    // Stands after the catch so that it runs on success and on failure alike; otherwise a failed
    // run would leave the card hidden under a wait cursor.
    trapped(w, QStringLiteral("MAutoAdjust_Click"), [&] {
        w.cardPicture->RestoreBackgroundPicture(true);
        c.P1->setVisible(true);
        w.unsetCursor();
    });
}

void Designer::openColorPopup(int index, int kind, long foreColor) {
    // All three checks are cleared first because a colour that is none of the pens checks nothing,
    // and the check from an earlier field would then remain.
    for (int i = 1; i <= 3; ++i) w.menus.mpopDesignColor(i).setChecked(false);
    w.designSel.PopupIndex = index;
    w.designSel.PopupKind = kind;
    const PenState& p = w.pens;
    const int item = foreColor == p.PenBlack ? 1 : foreColor == p.PenRed ? 2 : foreColor == p.PenBlue ? 3 : 0;
    if (item) w.menus.mpopDesignColor(item).setChecked(true);
    w.menus.mpopDesign->popup(platform::cursorPos());
}

void Designer::mpopDesignColor_Click(int item) {
    trapped(w, QStringLiteral("mpopDesignColor_Click"), [&] {
        w.Traceit(QStringLiteral("mpopDesignColor_Click %1").arg(item));
        const DesignSelection& d = w.designSel;
        if (d.PopupKind != 1 && d.PopupKind != 2) return;
        const bool mark = d.PopupKind == 1;
        forms::Label& target = mark ? (*w.ui->AMark)(d.PopupIndex) : (*w.ui->AText)(d.PopupIndex);
        // The choice is kept in two places: on the label, where it shows, and in the standard
        // colours, which layoutOfControls prefers when it builds the file.
        std::vector<long>& standard = mark ? w.pens.StandardMarkColors : w.pens.StandardTextColors;
        if (d.PopupIndex < 0) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
        if (item == 1) target.setForeColor(w.pens.PenBlack);
        if (item == 2) target.setForeColor(w.pens.PenRed);
        if (item == 3) target.setForeColor(w.pens.PenBlue);
        // Grows the list just far enough. With 4 entries and index 6 it gets 7; entries 4 and 5
        // are filled with black, and entry 6 is overwritten by the next line.
        if (int(standard.size()) <= d.PopupIndex) standard.resize(std::size_t(d.PopupIndex) + 1, w.pens.PenBlack);
        standard[std::size_t(d.PopupIndex)] = target.ForeColor();
    });
}

// ---- the layout definition writer ----

namespace {

// The layout as the controls hold it now, in the file's units: positions in pixels of the
// reference card, font sizes at the reference scale, glyph offsets in screen pixels.
app::LayoutFile layoutOfControls(MainWindow& w) {
    const MainControls& c = *w.ui;
    const ScaleState& s = w.scale;
    // Written as negated comparisons so that NaN is refused along with zero and negative scales,
    // before any of them is used as a divisor.
    if (!(s.MarkScale > 0) || !(s.TextScale > 0) || !(s.ScaleFactor > 0))
        platform::raise(11, QStringLiteral("Division by zero"));
    const double tpp = forms::screenTwipsPerPixelX();
    // Dividing by the scale turns a length on the scaled card into one on the reference card. At
    // scale 2 and 15 twips per pixel, 3000 twips become 1500 and then 100 pixels.
    const auto pixels = [tpp](double twips, double scale) { return double(app::px(twips / scale, tpp)); };
    const auto standard = [](const std::vector<long>& colours, int i, long shown) {
        // The standard colour wins over the one shown; a field beyond the end of the list falls
        // back to the colour on its label.
        return i < int(colours.size()) ? colours[std::size_t(i)] : shown;
    };
    const auto codeAt = [](const std::vector<int>& codes, int i) {
        // Unlike a colour, a missing size code has no fallback: the exception ends the build
        // before anything is written.
        if (i < 0 || i >= int(codes.size())) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
        return codes[std::size_t(i)];
    };
    const QChar decimal = QLocale::system().decimalPoint().at(0);
    const auto sizeText = [&](double points) { return app::formatFontSize(points / s.ScaleFactor, decimal); };

    app::LayoutFile f;
    f.screen.origtwips = s.TwipsPerPixel;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        f.screen.screenWidthTwips = long(screen->geometry().width()) * forms::screenTwipsPerPixelX();
    f.textFont = {w.fonts.Normalfont, sizeText(s.TextSizeSmall), sizeText(s.TextSizeMedium), sizeText(s.TextSizeLarge)};
    f.marksFont = {w.fonts.Symfont, sizeText(s.SymbolSizeSmall), sizeText(s.SymbolSizeMedium), sizeText(s.SymbolSizeLarge)};
    for (int kind = 1; kind <= 3; ++kind)
        for (int size = 1; size <= 3; ++size)
            for (int edge = 1; edge <= 2; ++edge)
                f.charOffsets.at(kind, size, edge) = app::px(w.layout.CharOffsets[kind][size][edge], tpp);

    // What the records of both kinds hold: the number, the place and size in reference pixels,
    // the standard colour's code and the size code.
    const auto fill = [&](auto& r, int i, const forms::Label& field, double scale, const std::vector<long>& colours,
                          const std::vector<int>& codes) {
        r.number = i;
        r.left = pixels(field.Left(), scale);
        r.top = pixels(field.Top(), scale);
        r.width = pixels(field.Width(), scale);
        r.height = pixels(field.Height(), scale);
        r.color = app::colorCode(standard(colours, i, field.ForeColor()), w.pens.PenRed, w.pens.PenBlue);
        r.sizeCode = codeAt(codes, i);
    };
    for (int i = 1; i <= c.AMark->UBound(); ++i) {
        const forms::Label& m = (*c.AMark)(i);
        app::MarkRecord r;
        fill(r, i, m, s.MarkScale, w.pens.StandardMarkColors, w.layout.MarkSizeCodes);
        // Tested before at(0), which needs at least one character. A single mark without a symbol
        // stops the whole layout rather than leaving a gap in it.
        if (m.Caption().isEmpty()) platform::raise(platform::ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
        r.symbol = m.Caption().at(0).unicode();
        f.marks.push_back(r);
    }
    for (int i = 1; i <= c.AText->UBound(); ++i) {
        app::TextRecord r;
        fill(r, i, (*c.AText)(i), s.TextScale, w.pens.StandardTextColors, w.layout.TextSizeCodes);
        f.texts.push_back(r);
    }
    // Slot 0 must exist even when no tabs are defined; MSetTabs_Click keeps it when the user
    // discards the sequence.
    if (w.layout.TabSequence.empty()) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
    f.TabSequence = w.layout.TabSequence;
    return f;
}

}  // namespace

void Designer::MSaveShapes_Click() { saveLayout(); }

void Designer::saveLayout(OnFailure onFailure) {
    // Traced under the menu item's name, whoever calls it: the trace reads as it always has.
    w.Traceit(QStringLiteral("MSaveShapes_Click"));
    const MainControls& c = *w.ui;
    if (c.AMark->UBound() + c.AText->UBound() <= 0) return;
    // Taken before the first toggle, because MShowShapes_Click flips the mode and the same value
    // decides below whether to flip it back.
    const bool wasDesign = w.designMode();
    std::exception_ptr failure;
    try {
        if (wasDesign) MShowShapes_Click();
        platform::setCurrentDirectory(w.paths.DataFolder);
        const app::LayoutFile layout = layoutOfControls(w);
        QString why;
        const QString path = w.paths.DataFolder + QLatin1Char('/') + QLatin1String(app::LayoutFileName);
        // Written whole through a temporary file: a failure keeps the previous layout file.
        if (!app::writeLayoutFile(path, layout, {w.version.AppVersionText, w.fonts.Suitfont}, &why)) {
            // Both throws land in the catch below. An empty reason gives the general path error;
            // otherwise the reason and the path travel in a FileError.
            if (why.isEmpty()) platform::raise(platform::ErrPathFile, QStringLiteral("Path/File access error"));
            throw platform::FileError(platform::ErrPathFile, why, why, path);
        }
        w.files->ResetMod();
        w.layout.LayoutChanged = false;
        w.edit.origindex = 0;
    } catch (const std::exception& e) {
        const auto* r = dynamic_cast<const platform::RuntimeError*>(&e);
        const int number = r ? r->number() : 0;
        const QString description = r ? r->description() : QString::fromLocal8Bit(e.what());
        w.Traceit(QStringLiteral("Error in MSaveShapes %1, %2").arg(number).arg(description));
        if (onFailure == OnFailure::Raise) {
            // The current exception keeps its concrete type, so a FileError reaches the caller as
            // one; an exception that is no RuntimeError is wrapped in one with number 0.
            failure = r ? std::current_exception() : std::make_exception_ptr(platform::RuntimeError(number, description));
        } else {
            // The layout is written aside and renamed over the old file only when complete.
            platform::MsgBox(QStringLiteral("The design could not be saved in '%1' (error #%2, %3).  The layout file on "
                                            "disk has not been changed.")
                                 .arg(QLatin1String(app::LayoutFileName))
                                 .arg(number)
                                 .arg(description),
                             platform::vbExclamation | platform::vbOKOnly);
        }
    }
    // Design mode comes back before the stored exception is thrown on; rethrowing inside the catch
    // would skip this step and leave the mode off.
    if (wasDesign) MShowShapes_Click();
    if (failure) std::rethrow_exception(failure);
}
