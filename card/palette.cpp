/*
 * Lays out the colour panel, keeps the chosen colour scheme and paints the pens of marks, text
 * fields and suit symbols. A menu choice goes through mColorScheme_Click, which either sets a
 * scheme number or opens the panel, and then through SetGlobalColors. While the panel is open,
 * ColorLabel's background holds the working colour, and the sliders, number boxes and swatch
 * crosses are kept in step with it; the pens take it only when OK copies it to PenState.
 * takeStandardColors has to run before a scheme is painted, because the standard scheme is
 * restored from its record.
 */
#include "card/palette.h"

#include "app/mainwindow.h"
#include "app/settings.h"
#include "card/cardpicture.h"
#include "forms/twips.h"
#include "platform/errors.h"

#include <QApplication>
#include <QPalette>
#include <QSignalBlocker>

namespace {

constexpr double kPanelWidth = 5235, kPanelHeight = 5415;
constexpr double kSwatchGap = 60;

// Positions here are in twips while setGeometry wants pixels. The scroll bars and buttons are
// placed through this helper; the forms controls take twips in their own Move.
void placeWidget(QWidget& c, double left, double top, double width, double height) {
    c.setGeometry(forms::toPx(left), forms::toPx(top), forms::toPx(width), forms::toPx(height));
}

forms::Font arial(double size, bool bold) {
    forms::Font f;
    f.setName(QStringLiteral("Arial"));
    f.setSize(size);
    f.Bold = bold;
    return f;
}

}  // namespace

// The layout is done at construction, so the main window's controls in w.ui must already exist by
// then.
Palette::Palette(MainWindow& w) : w(w) { designPanel(); }

// Swatch 0 is black, and an index outside 0 to 5 gives black as well.
long Palette::swatchColor(int i) {
    static const long colors[6] = {forms::RGB(0, 0, 0),     forms::RGB(0, 0, 128),  forms::RGB(0, 128, 0),
                                   forms::RGB(128, 64, 255), forms::RGB(160, 0, 0), forms::RGB(128, 64, 0)};
    return i >= 0 && i < 6 ? colors[i] : 0;
}

// The colour panel as the window definition draws it; swatches 1 to 5 come at its first opening.
void Palette::designPanel() {
    MainControls& c = *w.ui;
    forms::PictureBox& panel = *c.ColorPic;
    panel.setBackColor(forms::fromQColor(QApplication::palette().color(QPalette::Base)));
    panel.Move(0, 0, kPanelWidth, kPanelHeight);
    panel.Cls();

    forms::Label& chosen = *c.ColorLabel;
    chosen.Move(1860, 240, 1515, 1455);
    chosen.setBackStyle(1);
    chosen.setCaption(QString());

    forms::Label& sample = *c.ColorText;
    sample.Move(1440, 1800, 2295, 315);
    sample.setCaption(QStringLiteral("Sample Text"));
    sample.setBackStyle(1);
    sample.setBackColor(forms::vbWhite);
    sample.setAlignment(2);
    sample.setFont(arial(8.25, false));

    forms::Label& swatch0 = (*c.ColorSample)(0);
    swatch0.Move(180, 2160, 750, 435);
    swatch0.setBackStyle(1);
    swatch0.setForeColor(forms::vbWhite);
    swatch0.setFont(arial(14.25, true));
    swatch0.setAlignment(2);
    swatch0.setCaption(QString());
    swatch0.setVisible(true);

    forms::Label& hint = *c.Lpresetcolors;
    hint.Move(60, 2640, 4995, 555);
    hint.setBackStyle(0);
    hint.setAlignment(2);
    hint.setWordWrap(true);
    hint.setFont(arial(9, false));
    hint.setCaption(QStringLiteral(
        "Click a pre-defined text color or use sliders below to select the pen color for your marks and text"));

    const double tops[3] = {3300, 3780, 4260};
    const long idBacks[3] = {forms::RGB(255, 0, 0), forms::RGB(0, 255, 0), forms::RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        QScrollBar& bar = c.ColorScroll(i);
        // Each bar is held to 0 to 255, one byte of the packed colour, so the sum in
        // ColorScroll_Scroll cannot carry from one part into the next.
        bar.setRange(0, 255);
        bar.setSingleStep(1);
        bar.setPageStep(1);
        placeWidget(bar, 120, tops[i], 4065, 375);
        forms::Label& id = (*c.ColorID)(i);
        id.Move(4320, tops[i], 660, 375);
        id.setBackStyle(1);
        id.setBackColor(idBacks[i]);
        id.setForeColor(i == 1 ? 0 : forms::vbWhite);
        id.setFont(arial(11.25, true));
        id.setAlignment(2);
        id.setCaption(QStringLiteral("0"));
        id.setVisible(true);
    }
    // ColorBut_Click takes index 0 as OK and any other index as Cancel, so these two must keep
    // their order.
    c.ColorBut(0).setText(QStringLiteral("&OK"));
    c.ColorBut(1).setText(QStringLiteral("&Cancel"));
    placeWidget(c.ColorBut(0), 120, 4860, 1800, 375);
    placeWidget(c.ColorBut(1), 2400, 4860, 1800, 375);
}

// When several items are checked the highest index wins; with none checked the result is 0, the
// standard scheme.
int Palette::ColorSchemeIndex() {
    int found = 0;
    trapped(w, QStringLiteral("ColorSchemeIndex"), [&] {
        w.Traceit(QStringLiteral("ColorSchemeIndex"));
        for (int i = 0; i <= w.menus.mcolorscheme.UBound(); ++i)
            if (w.menus.mcolorscheme(i).Checked()) found = i;
    });
    return found;
}

void Palette::takeStandardColors() {
    auto snapshot = [](const forms::LabelArray& arr, std::vector<long>& into) {
        // The hidden template gets no colour from the layout: once recorded, it keeps its first colour,
        // which no scheme had touched yet.
        const bool keepTemplate = !into.empty();
        // This value is read before assign below wipes the vector.
        const long first = keepTemplate ? into[0] : 0;
        // Entries are addressed by control index, so gaps in the array need a place too: indexes
        // 1, 2 and 5 make six entries, and 0, 3 and 4 hold 0 unless the template's colour is
        // filled in.
        into.assign(std::max(0, arr.UBound()) + 1, 0);
        for (int i : arr.indexes()) into[i] = arr(i).ForeColor();
        if (keepTemplate) into[0] = first;
    };
    MainControls& c = *w.ui;
    snapshot(*c.AMark, w.pens.StandardMarkColors);
    snapshot(*c.AText, w.pens.StandardTextColors);
    snapshot(*c.SText, w.pens.StandardSymbolColors);
}

void Palette::SetGlobalColors() {
    w.Traceit(QStringLiteral("SetGlobalColors"));
    MainControls& c = *w.ui;
    PenState& p = w.pens;
    try {
        if (w.menus.mcolorscheme(0).Checked()) {
            auto standard = [](forms::LabelArray& arr, const std::vector<long>& colors) {
                for (int i : arr.indexes()) {
                    // An element added after the colours were recorded has no entry. The error
                    // raised here is caught at the end of SetGlobalColors, so the elements and
                    // arrays not yet reached keep their present colours.
                    if (i < 0 || i >= int(colors.size())) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
                    arr(i).setForeColor(colors[i]);
                }
            };
            standard(*c.AMark, p.StandardMarkColors);
            standard(*c.AText, p.StandardTextColors);
            standard(*c.SText, p.StandardSymbolColors);
            return;
        }
        // With the standard item unchecked, ColorScheme itself is used as the packed pen colour.
        long pen = p.ColorScheme;
        w.menus.mcolorscheme(p.CustomSchemeIndex).setChecked(true);
        for (forms::LabelArray* arr : {c.AMark.get(), c.AText.get(), c.SText.get()}) {
            for (int i : arr->indexes()) {
                // This handler sits inside the loop so that a refused colour does not end the
                // pass; the remaining elements are still painted, in black.
                try {
                    (*arr)(i).setForeColor(pen);
                } catch (const platform::RuntimeError& e) {
                    if (e.number() != platform::ErrInvalidProperty) throw;
                    // Not a colour: the black scheme from here on.
                    p.ColorScheme = 1;
                    pen = 0;
                }
            }
        }
    } catch (const std::exception&) {
        // Any other failure ends the pass without a word; later elements keep their colours.
    }
}

void Palette::ColorSampleMark() {
    trapped(w, QStringLiteral("ColorSampleMark"), [&] {
        w.Traceit(QStringLiteral("ColorSampleMark"));
        MainControls& c = *w.ui;
        const long chosen = c.ColorLabel->BackColor();
        for (int i : c.ColorSample->indexes()) {
            forms::Label& s = (*c.ColorSample)(i);
            s.setCaption(s.BackColor() == chosen ? QStringLiteral("X") : QString());
        }
        if (chosen == 1) (*c.ColorSample)(0).setCaption(QStringLiteral("X"));  // the black scheme's value
    });
}

// Signals are blocked for each bar, since a handler running after the first setValue would build a
// colour from one new part and two old ones.
void Palette::setSliders(long color) {
    MainControls& c = *w.ui;
    const int parts[3] = {red(color), green(color), blue(color)};
    for (int i = 0; i < 3; ++i) {
        // Set by the program: this is no user's scroll.
        const QSignalBlocker quiet(&c.ColorScroll(i));
        c.ColorScroll(i).setValue(parts[i]);
    }
}

// Shared by the swatches and the red, green and blue boxes. Clicking the green box, for example,
// gives 65280, so the captions become 0, 255 and 0. ColorLabel must be set before ColorSampleMark,
// which reads the working colour from it.
void Palette::takeWorkingColor(long color) {
    MainControls& c = *w.ui;
    c.ColorLabel->setBackColor(color);
    c.ColorText->setForeColor(color);
    const int parts[3] = {red(color), green(color), blue(color)};
    for (int i = 0; i < 3; ++i) (*c.ColorID)(i).setCaption(QString::number(parts[i]));
    setSliders(color);
    ColorSampleMark();
}

void Palette::ColorSample_Click(int index) {
    trapped(w, QStringLiteral("ColorSample_Click"), [&] {
        w.Traceit(QStringLiteral("ColorSample_Click"));
        takeWorkingColor((*w.ui->ColorSample)(index).BackColor());
    });
}

void Palette::ColorID_Click(int index) {
    trapped(w, QStringLiteral("ColorID_Click"), [&] {
        w.Traceit(QStringLiteral("ColorID_Click"));
        takeWorkingColor((*w.ui->ColorID)(index).BackColor());
    });
}

void Palette::ColorScroll_Scroll(int index) {
    trapped(w, QStringLiteral("ColorScroll_Scroll"), [&] {
        MainControls& c = *w.ui;
        // Red is the lowest byte: sliders at 128, 64 and 255 give 128 + 16384 + 16711680 =
        // 16728192, the colour of swatch 3.
        const long color = long(c.ColorScroll(0).value()) + 256L * c.ColorScroll(1).value() +
                           65536L * c.ColorScroll(2).value();
        c.ColorLabel->setBackColor(color);
        c.ColorText->setForeColor(color);
        (*c.ColorID)(index).setCaption(QString::number(c.ColorScroll(index).value()));
        ColorSampleMark();
    });
}

void Palette::ColorBut_Click(int index) {
    trapped(w, QStringLiteral("ColorBut_Click"), [&] {
        w.Traceit(QStringLiteral("ColorBut_Click"));
        MainControls& c = *w.ui;
        PenState& p = w.pens;
        if (index == 0) {
            // 0 means the standard scheme, so a chosen pure black is kept as 1.
            const long chosen = c.ColorLabel->BackColor();
            // Colours below the last menu index are raised to that index, which keeps them apart
            // from the lower scheme numbers stored in the same field.
            p.ColorScheme = chosen < w.menus.mcolorscheme.UBound() ? w.menus.mcolorscheme.UBound() : chosen;
            SetGlobalColors();
            w.settings->IniWrite();
        } else {
            // The custom item is unchecked first; otherwise mColorScheme_Click would find it
            // checked and record it as the scheme to go back to.
            w.menus.mcolorscheme(p.CustomSchemeIndex).setChecked(false);
            w.menus.mcolorscheme(p.PreviousScheme).setChecked(true);
            mColorScheme_Click(p.PreviousScheme);
        }
        // The panel is hidden last because cancelling back to the custom scheme itself makes
        // mColorScheme_Click open it again.
        c.P1->setVisible(true);
        c.ColorPic->setVisible(false);
    });
}

void Palette::mColorScheme_Click(int index) {
    trapped(w, QStringLiteral("mColorScheme_Click"), [&] {
        w.Traceit(QStringLiteral("mColorScheme_Click %1").arg(index));
        PenState& p = w.pens;
        // If no other item turns out to be checked, the scheme counts as its own predecessor, so
        // Cancel returns to it.
        p.PreviousScheme = index;
        for (int i = 0; i <= p.CustomSchemeIndex; ++i) {
            forms::MenuItem& item = w.menus.mcolorscheme(i);
            if (item.Checked() && i != index) p.PreviousScheme = i;
            item.setChecked(false);
        }
        w.menus.mcolorscheme(index).setChecked(true);
        // Below the custom index the menu index is the scheme. The custom item leaves ColorScheme
        // alone until OK, and during initialization it opens no panel.
        if (index < p.CustomSchemeIndex)
            p.ColorScheme = index;
        else if (!w.flags.Initializing)
            showPanel();
        // Painting comes after showPanel, so the panel starts from the pen text field 1 had before
        // this click. With no mark beyond the template loaded, nothing is painted.
        if (w.ui->AMark->UBound() > 0) SetGlobalColors();
        if (!w.flags.Initializing) w.settings->IniWrite();
    });
}

void Palette::showPanel() {
    MainControls& c = *w.ui;
    forms::PictureBox& panel = *c.ColorPic;
    // The cast drops fractions of a twip and the division is a whole-number one: a difference of
    // 6765 gives 3382.
    panel.Move(long(w.form->ScaleWidth() - panel.Width()) / 2, long(w.form->ScaleHeight() - panel.Height()) / 2);
    // The working colour starts as the pen of text field 1.
    const long color = (*c.AText)(1).ForeColor();
    setSliders(color);
    c.ColorLabel->setBackColor(color);
    c.ColorText->setForeColor(color);
    // The sample shows the card's text size, as far as its strip above the swatches holds it.
    forms::Label& sample = *c.ColorText;
    forms::PictureBox& t = *c.Testtext;
    // Testtext serves as a measuring box here and gets its own font back after the loop.
    const forms::Font kept = t.font();
    double size = w.scale.TextSizeSmall;
    forms::Font probe = sample.font();
    for (;;) {
        probe.setSize(size);
        t.setFont(probe);
        // The size falls by half a point until the caption fits the strip; the test at 1 ends the
        // loop even if it never fits.
        if (size <= 1 || t.TextHeight(sample.Caption()) <= sample.Height()) break;
        size -= 0.5;
    }
    t.setFont(kept);
    sample.setFontSize(size);
    // The captions are read back from the bars, so setSliders must have run first.
    for (int i = 0; i < 3; ++i) (*c.ColorID)(i).setCaption(QString::number(c.ColorScroll(i).value()));
    // True only at the first opening, so the rounding and the loading of swatches happen once.
    // Each swatch is placed from its left neighbour: 180, then 180 + 750 + 60 = 990, up to 4230
    // for swatch 5, within the panel's width of 5235.
    if (c.ColorSample->UBound() < 1) {
        w.cardPicture->MakeObjRounded(panel, 4, 0, 4);
        forms::LabelArray& swatches = *c.ColorSample;
        swatches(0).setBackColor(swatchColor(0));
        for (int i = 1; i <= 5; ++i) {
            swatches.Load(i);
            const forms::Label& before = swatches(i - 1);
            forms::Label& s = swatches(i);
            s.Move(before.Left() + before.Width() + kSwatchGap, before.Top());
            s.setVisible(true);
            s.setBackColor(swatchColor(i));
        }
    }
    // This waits until the swatches exist and have their colours, so that the one matching the
    // working colour gets its cross at the first opening too.
    ColorSampleMark();
    c.P1->setVisible(false);
    panel.setVisible(true);
    panel.raise();
}
