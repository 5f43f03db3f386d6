#include "design/designer.h"

#include "app/layoutfile.h"
#include "app/mainwindow.h"
#include "files/cardfiles.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/folders.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

namespace {
void radio(MainWindow& w, std::initializer_list<const char*> group, const char* on) {
    for (const char* name : group) w.menu(QString::fromLatin1(name)).setChecked(qstrcmp(name, on) == 0);
}
}  // namespace

void Designer::MSmall_Click() { radio(w, {"MSmall", "MMedium", "MLarge"}, "MSmall"); }
void Designer::MMedium_Click() { radio(w, {"MSmall", "MMedium", "MLarge"}, "MMedium"); }
void Designer::MLarge_Click() { radio(w, {"MSmall", "MMedium", "MLarge"}, "MLarge"); }
void Designer::MBlack_Click() { radio(w, {"MBlack", "MRed", "MBlue"}, "MBlack"); }
void Designer::MRed_Click() { radio(w, {"MBlack", "MRed", "MBlue"}, "MRed"); }
void Designer::MBlue_Click() { radio(w, {"MBlack", "MRed", "MBlue"}, "MBlue"); }

void Designer::MCheck_Click() {
    radio(w, {"MCheck", "MCircle", "MText"}, "MCheck");
    w.undo.UndoIndex = 0;
}
void Designer::MCircle_Click() { radio(w, {"MCheck", "MCircle", "MText"}, "MCircle"); }
void Designer::MText_Click() { radio(w, {"MCheck", "MCircle", "MText"}, "MText"); }
void Designer::MShowShapes_Click() { w.Traceit(QStringLiteral("MShowShapes_Click")); }
void Designer::MShowDesignMenu_Click() { w.Traceit(QStringLiteral("MShowDesignMenu_Click")); }
void Designer::MSetTabs_Click() { w.Traceit(QStringLiteral("MSetTabs_Click")); }
void Designer::MAutoAdjust_Click() { w.Traceit(QStringLiteral("MAutoAdjust_Click")); }
void Designer::mpopDesignColor_Click(int item) { w.Traceit(QStringLiteral("mpopDesignColor_Click %1").arg(item)); }

// ---- the layout definition writer ----

namespace {

// The layout as the controls hold it now, in the file's units: positions in pixels of the
// reference card, font sizes at the reference scale, glyph offsets in screen pixels.
app::LayoutFile layoutOfControls(MainWindow& w) {
    const MainControls& c = *w.ui;
    const ScaleState& s = w.scale;
    if (!(s.MarkScale > 0) || !(s.TextScale > 0) || !(s.ScaleFactor > 0))
        platform::raise(11, QStringLiteral("Division by zero"));
    const double tpp = forms::screenTwipsPerPixelX();
    const auto pixels = [tpp](double twips, double scale) { return double(app::px(twips / scale, tpp)); };
    const auto standard = [](const std::vector<long>& colours, int i, long shown) {
        return i < int(colours.size()) ? colours[std::size_t(i)] : shown;
    };
    const auto codeAt = [](const std::vector<int>& codes, int i) {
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

    for (int i = 1; i <= c.AMark->UBound(); ++i) {
        const forms::Label& m = (*c.AMark)(i);
        app::MarkRecord r;
        r.number = i;
        r.left = pixels(m.Left(), s.MarkScale);
        r.top = pixels(m.Top(), s.MarkScale);
        r.width = pixels(m.Width(), s.MarkScale);
        r.height = pixels(m.Height(), s.MarkScale);
        r.color = app::colorCode(standard(w.pens.StandardMarkColors, i, m.ForeColor()), w.pens.PenRed, w.pens.PenBlue);
        r.sizeCode = codeAt(w.layout.MarkSizeCodes, i);
        if (m.Caption().isEmpty()) platform::raise(platform::ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
        r.symbol = m.Caption().at(0).unicode();
        f.marks.push_back(r);
    }
    for (int i = 1; i <= c.AText->UBound(); ++i) {
        const forms::Label& t = (*c.AText)(i);
        app::TextRecord r;
        r.number = i;
        r.left = pixels(t.Left(), s.TextScale);
        r.top = pixels(t.Top(), s.TextScale);
        r.width = pixels(t.Width(), s.TextScale);
        r.height = pixels(t.Height(), s.TextScale);
        r.color = app::colorCode(standard(w.pens.StandardTextColors, i, t.ForeColor()), w.pens.PenRed, w.pens.PenBlue);
        r.sizeCode = codeAt(w.layout.TextSizeCodes, i);
        f.texts.push_back(r);
    }
    if (w.layout.TabSequence.empty()) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
    f.TabSequence = w.layout.TabSequence;
    return f;
}

}  // namespace

void Designer::MSaveShapes_Click() {
    w.Traceit(QStringLiteral("MSaveShapes_Click"));
    const MainControls& c = *w.ui;
    if (c.AMark->UBound() + c.AText->UBound() <= 0) return;
    const bool wasDesign = w.designMode();
    try {
        if (wasDesign) MShowShapes_Click();
        platform::setCurrentDirectory(w.paths.DataFolder);
        const app::LayoutFile layout = layoutOfControls(w);
        QString why;
        // Written whole through a temporary file: a failure keeps the previous layout file.
        if (!app::writeLayoutFile(w.paths.DataFolder + QLatin1Char('/') + QLatin1String(app::LayoutFileName), layout,
                                  {w.version.AppVersionText, w.fonts.Suitfont}, &why))
            platform::raise(platform::ErrPathFile, why.isEmpty() ? QStringLiteral("Path/File access error") : why);
        w.files->ResetMod();
        w.layout.LayoutChanged = false;
        w.edit.origindex = 0;
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in MSaveShapes %1, %2").arg(e.number()).arg(e.description()));
    }
    if (wasDesign) MShowShapes_Click();
}
