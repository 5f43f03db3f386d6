/*
 * Builds the card's mark and text controls from the layout file, and looks after that file around
 * updates and temporary rewrites. openLayout, readFontRecords and buildFields take successive
 * records from one reader, so they run in that order; GetOffsets belongs before buildFields, which
 * sets its measurements against the offsets from the file. The step argument is moved on before
 * each stage, so that after an exception it names the stage that failed. The second half works by
 * renaming: the user's layout becomes a backup, a set-aside file or a checkpoint, and is not
 * edited in place.
 */
#include "app/layoutbuild.h"

#include "app/frame.h"
#include "app/mainwindow.h"
#include "design/designer.h"
#include "forms/color.h"
#include "forms/font.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/ownfile.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using platform::MsgBox;

namespace {

// These are bare names that resolve against the current directory, so the entry points that use
// them first make the data folder current.
const QString kLayoutFile = QString::fromLatin1(app::LayoutFileName);
const QString kBackupFile = QString::fromLatin1(app::LayoutBackupName);
const QString kCheckpointFile = QString::fromLatin1(app::LayoutCheckpointName);
const QString kSetAsideFile = QString::fromLatin1(app::LayoutSetAsideName);
const QString kCheckpointAside = QString::fromLatin1(app::LayoutCheckpointAsideName);

// Far above any layout: thousands of fields take a few hundred kilobytes.
constexpr qint64 kMaxLayoutBytes = qint64(32) * 1024 * 1024;

// The whole file parses as a layout: its screen, font, offset, field and tab records.
bool readsAsLayout(const QByteArray& bytes) {
    // Empty content is turned down before the parser sees it.
    if (bytes.isEmpty()) return false;
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        // The version and the parsed result are thrown away; only whether the reader throws
        // decides the answer.
        QString version;
        (void)app::readLayout(in, version);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A layout checkpoint is the program's own only as a regular file with no other name.
QString notOwnCheckpoint(const QString& name) {
    // The result is a phrase to set after the file name in a message, such as "is also another
    // file"; an empty string means that the file is the program's own.
    const platform::FileType type = platform::fileType(name);
    if (type != platform::FileType::Regular) return platform::fileTypeProblem(type);
    // A link count above one means that the same content is reachable under a second name, so it
    // is not treated as the program's alone.
    if (platform::linkCount(name) > 1) return QStringLiteral("is also another file");
    return QString();
}

// Runs a reading step of the core reader; its error carries the step it failed at, which becomes
// the step in force so that the error report names it.
template <class F>
void reading(int& step, F&& f) {
    try {
        // The bare rethrow below keeps the original exception, so handlers further up still see
        // its own type.
        f();
    } catch (const app::StepError& e) {
        step = e.step();
        throw;
    }
}

// Index of a size code into the tables: an unknown code takes the small size.
int sizeIndex(int sizeCode) { return sizeCode == 2 || sizeCode == 3 ? sizeCode : 1; }

}  // namespace

// ---- steps 1280 to 1505 ----

bool LayoutBuild::openLayout(int& step) {
    // The return value: true only when the layout file was missing and has just been copied from
    // the template.
    bool fromTemplate = false;
    const int tpp = w.scale.TwipsPerPixel;
    const QString& data = w.paths.DataFolder;

    step = 1280;
    w.layout.LayoutFileName = kLayoutFile;
    platform::setCurrentDirectory(data);
    // Only a missing file is made anew; a link or anything else under the name is reported when opened.
    if (platform::fileType(kLayoutFile) == platform::FileType::Missing) {
        w.Traceit(QStringLiteral("Initialize step 1280: %1 not found in %2").arg(kLayoutFile, data));
        step = 1300;
        const QString folder = w.paths.ProgramFolder.isEmpty() ? platform::programFolder() : w.paths.ProgramFolder;
        const QString templ = folder + QLatin1Char('/') + app::templateFileName(tpp);
        // missingTemplate does not return but throws, so the copy below runs only with a template
        // that was found.
        if (!platform::fileExists(templ)) missingTemplate(app::templateNumber(tpp), folder);
        step = 1350;
        fromTemplate = true;
        w.Traceit(QStringLiteral("Initialize step 1350: creating %1/%2").arg(data, kLayoutFile));
        platform::copyFile(templ, data + QLatin1Char('/') + kLayoutFile);
    } else {
        step = 1370;
        w.Traceit(QStringLiteral("Initialize step 1370: %1 was found in %2").arg(kLayoutFile, data));
    }

    step = 1400;
    // The tables are indexed [kind][size][edge] from 1, with index 0 left over: kind 1 is the
    // check or filled square, 2 the circle, 3 text; edge 1 is left, 2 is bottom. They are cleared
    // as flat runs of 4 * 4 * 3 = 48 values, so a rebuild starts without the last build's
    // measurements.
    std::fill(&w.layout.CharOffsets[0][0][0], &w.layout.CharOffsets[0][0][0] + 4 * 4 * 3, 0.0);
    std::fill(&w.layout.CircleExtents[0][0], &w.layout.CircleExtents[0][0] + 4 * 3, 0.0);
    std::fill(&FileOffsets[0][0][0], &FileOffsets[0][0][0] + 4 * 4 * 3, 0.0);
    std::fill(&OffsetCorrections[0][0][0], &OffsetCorrections[0][0][0] + 4 * 4 * 3, 0.0);
    // The record readers take the version by reference, so it has to start empty on a rebuild and
    // not with what the last build left there.
    w.version.FileVersion.clear();
    file_ = app::LayoutFile();
    w.Traceit(QStringLiteral("Initialize step 1480: about to open %1 in %2").arg(kLayoutFile, data));

    step = 1480;
    // The raw bytes are kept beside the reader because readFieldRecords compares them with the
    // bytes it last parsed.
    bytes_ = platform::readOwnFile(kLayoutFile);
    in_ = platform::TextReader::fromBytes(bytes_);
    open_ = true;

    step = 1500;
    reading(step, [&] { file_.screen = app::readScreenRecord(in_, w.version.FileVersion); });
    // origtwips is the density the layout was saved at. Its difference from the present
    // TwipsPerPixel drives both the question below and the corrections in buildFields.
    w.scale.origtwips = file_.screen.origtwips;

    step = 1505;
    // May end the program by throwing ProgramEnd, in which case openLayout gives no result.
    fontChangeCheck();
    return fromTemplate;
}

void LayoutBuild::missingTemplate(int number, const QString& folder) {
    // The number is the template's suffix: the message names the file as the layout name, a dot
    // and this number.
    const QStringList lines = {
        QStringLiteral("An original installation file named '%1.%2' is missing.").arg(kLayoutFile).arg(number),
        QStringLiteral("It should be in this folder: ") + folder,
        QString(),
        QStringLiteral("Please reinstall VEK and try again.  If you installed VEK by downloading a ZIP file, "
                       "you can extract the missing file from that ZIP.  Or, you can reinstall by browsing to:"),
        Frame::webAddress(),
        QStringLiteral("and clicking the 'Install' button on that web page."),
        QString(),
        QStringLiteral("If this error persists, please report it to: ") + Frame::supportEmail(),
    };
    MsgBox(lines.join(QLatin1Char('\n')), platform::vbOKOnly | platform::vbExclamation);
    // The reader is let go first, then the program is ended with code 1. The throw carries control
    // out past openLayout even if EndProgram comes back.
    closeLayout();
    w.EndProgram(1);
    throw forms::ProgramEnd{1};
}

void LayoutBuild::fontChangeCheck() {
    const int tpp = w.scale.TwipsPerPixel;
    const int orig = w.scale.origtwips;
    // Goes on to ask when the two densities differ or when either is below 5. With 15 and 15 it
    // returns at once; with 12 now and 15 in the file it asks.
    if (!(orig != tpp || orig < 5 || tpp < 5) || w.layout.FontWarningShown) return;
    // Asked at most once per program run, however often the view is rebuilt.
    w.layout.FontWarningShown = true;
    const QStringList lines = {
        QStringLiteral("The screen fonts have changed since the last time you used VEK, "
                       "so checkmarks, circles, and text will not line up properly on the card."),
        QString(),
        QStringLiteral("VEK can update itself to use the current fonts, but if you are using a custom layout, it will be lost."),
        QString(),
        QStringLiteral("(Most people use the standard layout, so unless you used VEK's 'DESIGN MENU' to change the layout, "),
        QStringLiteral("this doesn't apply to you.  If it does apply, click 'No' and then use the 'DESIGN MENU' again "),
        QStringLiteral("to update the layout yourself.)"),
        QString(),
        QStringLiteral("Do you want VEK to update itself to use your system's current fonts (click 'Yes' and then restart VEK)?"),
    };
    const int answer = MsgBox(lines.join(QStringLiteral("\r\n")), platform::vbYesNo | platform::vbExclamation,
                              QStringLiteral("VEK Configuration error"));
    // With any other answer the present layout stays in use, and buildFields corrects the
    // positions for the new density.
    if (answer != platform::vbYes) return;
    closeLayout();
    // The user's layout is kept as the backup; the next start copies the template.
    try {
        // The earlier backup is removed first so that its name is free for the rename.
        if (platform::fileExists(kBackupFile)) platform::killFile(kBackupFile);
        platform::renameFile(kLayoutFile, kBackupFile);
    } catch (const std::exception&) {
    }
    // Ends with code 0 because the user chose this, where a missing template ends with 1. The
    // throw keeps the build from going on with a layout that has been given up.
    w.EndProgram(0);
    throw forms::ProgramEnd{0};
}

// ---- steps 1505 to 1530 ----

void LayoutBuild::readFontRecords(int& step) {
    step = 1505;
    reading(step, [&] { app::readFontAndOffsetRecords(in_, w.version.FileVersion, file_); });
    // The offsets are copied as the file has them. buildFields multiplies this table by
    // TwipsPerPixel in place, so it has to be filled afresh before each build or the values would
    // be scaled twice.
    for (int kind = 1; kind <= 3; ++kind)
        for (int size = 1; size <= 3; ++size)
            for (int edge = 1; edge <= 2; ++edge) FileOffsets[kind][size][edge] = file_.charOffsets.at(kind, size, edge);

    step = 1520;
    // Both are references into the shared scale, so the repairs below hold for the rest of the
    // build and for other users of the scale.
    int& tpp = w.scale.TwipsPerPixel;
    int& orig = w.scale.origtwips;
    if (!(std::abs(tpp) >= 5 && std::abs(orig) >= 5)) {
        w.Traceit(QStringLiteral("Error in Initialize, step 1500 (check for zero divide or overflow): twips=%1; origtwips=%2")
                      .arg(tpp)
                      .arg(orig));
        // Example: with tpp 15 and orig 0, orig becomes 15 and the ratio 1. buildFields then sees
        // equal densities and leaves all corrections at zero.
        if (tpp < 5) tpp = 15;
        if (orig < 5) orig = tpp;
        ratio_ = 1;
    } else {
        step = 1530;
        // Example: 12 twips per pixel now and 15 in the file give 0.8. The division is in float,
        // as is the arithmetic in buildFields that uses it.
        ratio_ = float(tpp) / float(orig);
    }
}

// ---- step 1600: glyph metrics ----

void LayoutBuild::GetOffsets() {
    // A runtime error is traced and goes no further, so the build continues with the offsets
    // written up to then; openLayout has set the others to zero.
    try {
        w.Traceit(QStringLiteral("GetOffsets"));
        MainControls& c = *w.ui;
        forms::Label& mark = (*c.AMark)(0);
        forms::Label& text = (*c.AText)(0);
        // Element 0 of each control array supplies the font and colour for measuring, so the font
        // names are set on it before carrier reads them.
        mark.setFontName(w.fonts.Symfont);
        text.setFontName(w.fonts.Normalfont);
        const ScaleState& s = w.scale;
        // The leading 0 lets the size codes 1 to 3 index the sizes directly.
        const GlyphSizes sizes{{0, s.SymbolSizeSmall, s.SymbolSizeMedium, s.SymbolSizeLarge},
                               {0, s.TextSizeSmall, s.TextSizeMedium, s.TextSizeLarge}};
        measureOffsets(carrier(mark), carrier(text), sizes, &w.layout.CharOffsets, &w.layout.CircleExtents);
        // The templates are left as the measuring leaves them: the largest size, no caption.
        mark.setFontSize(sizes.symbol[3]);
        mark.setCaption(QString());
        text.setFontSize(sizes.text[3]);
        text.setCaption(QString());
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in GetOffsets %1, %2").arg(e.number()).arg(e.description()));
    }
}

LayoutBuild::GlyphCarrier LayoutBuild::carrier(const forms::Label& l) { return {l.font(), l.ForeColor()}; }

void LayoutBuild::warmOffsets(const GlyphSizes& sizes) {
    // Runs the same measurements as GetOffsets with nowhere to store them, so that only the
    // calibrated_ table fills. A later GetOffsets with the same fonts, sizes, colours and density
    // then finds its results there without drawing. The fonts are local copies, so the template
    // labels keep theirs.
    MainControls& c = *w.ui;
    forms::Font symbol = (*c.AMark)(0).font();
    symbol.setName(w.fonts.Symfont);
    forms::Font normal = (*c.AText)(0).font();
    normal.setName(w.fonts.Normalfont);
    measureOffsets({symbol, (*c.AMark)(0).ForeColor()}, {normal, (*c.AText)(0).ForeColor()}, sizes, nullptr, nullptr);
}

void LayoutBuild::measureOffsets(const GlyphCarrier& mark, const GlyphCarrier& text, const GlyphSizes& sizes,
                                 double (*offsets)[4][4][3], double (*extents)[4][3]) {
    // With null pointers the results land in these local arrays and are dropped; the measuring
    // itself is the same either way.
    double none[4][4][3] = {}, noExtents[4][3] = {};
    auto& off = offsets ? *offsets : none;
    auto& ext = extents ? *extents : noExtents;
    // The character follows the mFillIn menu item, so the offsets for kind 1 belong to the setting
    // in force at the time of the call.
    const QString check = QString(QChar(w.menus.mFillIn->Checked() ? 110 : 252));
    const QString circle = QString(QChar(161));
    // The right and top arguments work both ways: a negative value on entry asks calibrateGlyph to
    // measure that edge. Checks and brackets pass 0 through these scratch values and skip those
    // scans, while circles pass -1 through the extents. An assignment yields its left side in C++,
    // so "scratchR = 0" sets the variable and passes it by reference.
    double scratchR = 0, scratchT = 0;
    forms::Font f = mark.font;
    const auto glyph = [&](double size, const QString& caption, double& l, double& b, double& r, double& t) {
        f.setSize(size);
        calibrateGlyph(f, mark.foreColor, caption, l, b, r, t);
    };
    glyph(sizes.symbol[1], check, off[1][1][1], off[1][1][2], scratchR = 0, scratchT = 0);
    // If no ink is found the outputs stay untouched, and the extents keep this -1.
    ext[1][1] = ext[1][2] = -1;
    glyph(sizes.symbol[1], circle, off[2][1][1], off[2][1][2], ext[1][1], ext[1][2]);
    ext[2][1] = ext[2][2] = -1;
    glyph(sizes.symbol[2], circle, off[2][2][1], off[2][2][2], ext[2][1], ext[2][2]);
    glyph(sizes.symbol[2], check, off[1][2][1], off[1][2][2], scratchR = 0, scratchT = 0);
    glyph(sizes.symbol[3], check, off[1][3][1], off[1][3][2], scratchR = 0, scratchT = 0);
    ext[3][1] = ext[3][2] = -1;
    glyph(sizes.symbol[3], circle, off[2][3][1], off[2][3][2], ext[3][1], ext[3][2]);

    // One working font serves all the measurements: from here on it is the text font, and only its
    // size changes.
    f = text.font;
    for (int s = 1; s <= 3; ++s) {
        f.setSize(sizes.text[s]);
        // Text offsets are kept by size and not by caption, so the one bracket character speaks
        // for all text of that size.
        calibrateGlyph(f, text.foreColor, QStringLiteral("["), off[3][s][1], off[3][s][2], scratchR = 0, scratchT = 0);
    }
}

bool LayoutBuild::Calibrate(forms::Label& glyph, double& left, double& bottom, double& right, double& top) {
    // Returns true when the glyph could not be measured and false on success, the same as
    // calibrateGlyph.
    return calibrateGlyph(glyph.font(), glyph.ForeColor(), glyph.Caption(), left, bottom, right, top);
}

bool LayoutBuild::calibrateGlyph(const forms::Font& font, long foreColor, const QString& caption, double& left,
                                 double& bottom, double& right, double& top) {
    // Draws the caption alone in the test box and scans the pixels for its outermost ink. The
    // edges come back in twips from the box's top left corner. True means that no ink was found or
    // that an error occurred, and the four outputs are then as the caller left them.
    try {
        forms::PictureBox& box = *w.ui->PTest;
        // Falls back on the screen's own density while the shared scale has none, since a step of
        // zero would keep the scans below from moving on.
        const int tpp = w.scale.TwipsPerPixel > 0 ? w.scale.TwipsPerPixel : forms::twipsPerPixel();
        // The key holds the inputs that can change the result. The size has 17 digits, enough to
        // tell any two doubles apart. The two flags for right and top are needed because those
        // edges are scanned only on request: an entry made without them holds 0 there and must not
        // answer a call that asks.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                                .arg(font.Name, QString::number(font.Size, 'g', 17))
                                .arg(font.Bold ? 1 : 0)
                                .arg(foreColor)
                                .arg(box.BackColor())
                                .arg(tpp)
                                .arg(right < 0 ? 1 : 0)
                                .arg(top < 0 ? 1 : 0)
                                .arg(caption);
        if (const auto it = calibrated_.constFind(key); it != calibrated_.constEnd()) {
            // A glyph without ink is remembered too, and gives the same answer as the first time:
            // true, with the outputs untouched.
            if (it->none) return true;
            left = it->left;
            bottom = it->bottom;
            right = it->right;
            top = it->top;
            return false;
        }
        box.CurrentX = 0;
        box.CurrentY = 0;
        box.Cls();
        forms::Font& f = box.font();
        f.Name = font.Name;
        f.Bold = font.Bold;
        f.Size = font.Size;
        // The font must be set before this line, because the box is sized to the text as measured
        // in it. Its width and height then bound the scans.
        box.Move(box.Left(), box.Top(), box.TextWidth(caption), box.TextHeight(caption));
        box.setForeColor(foreColor);
        const double width = box.Width(), height = box.Height();
        // The background is sampled while the box is still empty; after Print the corner pixel
        // might belong to the glyph.
        const long background = box.Point(0, 0);
        box.CurrentX = 0;
        box.CurrentY = 0;
        box.Print(caption);
        // Point(x, y) read straight from the drawn surface: the scans below ask for every pixel.
        const QImage& drawn = static_cast<const forms::PictureBox&>(box).Image();
        // Converts twips to pixels of the drawn image: at 15 twips per pixel, x = 45 reads column
        // 3.
        const int boxTpp = forms::twipsPerPixel();
        const auto ink = [&](double x, double y) {
            const QPoint at(int(x / boxTpp), int(y / boxTpp));
            // Positions outside the image count as blank. The right-hand scan relies on this, as
            // it starts at the full width: 150 twips at 15 per pixel is column 10, where the
            // columns run from 0 to 9.
            if (!drawn.rect().contains(at)) return false;
            return forms::fromQColor(drawn.pixelColor(at)) != background;
        };

        // The first column (or row) with ink, walking from `from` in steps of `step` pixels (+1 or -1)
        // as far as `to`; each column is read from its top, each row from its left.
        const auto firstInk = [&](bool columns, double from, int step, double to, double& at) {
            // One twip less than the full extent keeps the last step inside: for 150 twips, u runs
            // 0, 15, up to 135, which is ten pixels.
            const double across = (columns ? height : width) - 1;
            for (double v = from; step > 0 ? v <= to : v >= to; v += step * tpp)
                for (double u = 0; u <= across; u += tpp)
                    if (columns ? ink(v, u) : ink(u, v)) {
                        at = v;
                        return true;
                    }
            return false;
        };
        double l = 0, b = 0, r = 0, t = 0;
        const bool foundLeft = firstInk(true, 0, +1, width - 1, l);
        // The position returned is in twips as walked, not a pixel number. For a height of 180 at
        // 15 per pixel the walk starts at 179, row 11; ink first met in row 10 gives 164.
        const bool foundBottom = firstInk(false, height - 1, -1, 0, b);
        if (right < 0) firstInk(true, width, -1, 0, r);
        if (top < 0) firstInk(false, 0, +1, height - 1, t);
        // Stored before the outcome is checked, so that a blank glyph is not drawn again. Left and
        // bottom decide between success and failure; right and top do not.
        calibrated_.insert(key, Ink{!(foundLeft && foundBottom), l, b, r, t});
        if (!(foundLeft && foundBottom)) return true;
        left = l;
        bottom = b;
        right = r;
        top = t;
        return false;
    } catch (const platform::RuntimeError& e) {
        // An error leaves no entry in calibrated_, so the next call for this glyph tries again.
        w.Traceit(QStringLiteral("Error in Calibrate %1, %2").arg(e.number()).arg(e.description()));
        return true;
    }
}

// ---- steps 1700 to 2400 ----

void LayoutBuild::buildFields(int& step) {
    const int tpp = w.scale.TwipsPerPixel;
    step = 1700;
    // Turns the file's offsets from pixels into twips: 2 pixels at 12 twips per pixel become 24.
    for (int k = 1; k <= 3; ++k)
        for (int s = 1; s <= 3; ++s)
            for (int e = 1; e <= 2; ++e) FileOffsets[k][s][e] *= tpp;

    step = 1800;
    // At the density the layout was saved at, positions are right as they stand and the
    // corrections are 0. Otherwise a correction is the file's offset scaled by the ratio, less the
    // offset measured now. For a file offset of 24, a ratio of 0.8 and a measured offset of 12 it
    // is 24 * 0.8 - 12 = 7.2 twips, which is added to the control's position.
    const bool otherDensity = tpp != w.scale.origtwips;
    for (int k = 1; k <= 3; ++k)
        for (int s = 1; s <= 3; ++s)
            for (int e = 1; e <= 2; ++e)
                OffsetCorrections[k][s][e] =
                    otherDensity ? float(FileOffsets[k][s][e]) * ratio_ - float(w.layout.CharOffsets[k][s][e]) : 0.0;

    step = 1900;
    reading(step, [&] { readFieldRecords(); });
    buildMarks(step);
    buildTexts(step);

    step = 2300;
    // Has to come after buildTexts, which resets the tab sequence to a single 0.
    w.layout.TabSequence = file_.TabSequence;

    step = 2400;
    // The records are in file_ by now, so the reader and the raw bytes can go.
    closeLayout();
    MainControls& c = *w.ui;
    // This is the same measuring font that buildMarks and buildTexts keep changing, so it is set
    // for the suit labels only after both are done.
    forms::Font& f = c.Testtext->font();
    f.setName(w.fonts.Suitfont);
    f.setSize(w.scale.TextSizeSmall);
    forms::Label& suit = (*c.SText)(0);
    // Measured on the digits "169": wide enough for any suit symbol at this size.
    suit.Move(suit.Left(), suit.Top(), c.Testtext->TextWidth(QStringLiteral("169")), (*c.AText)(0).Height());
    // Element 0 stays as the template, and the loop asks exists because the indices may have gaps.
    // The colour list is cut back to one entry along with the labels.
    for (int i = c.SText->UBound(); i >= 1; --i)
        if (c.SText->exists(i)) c.SText->Unload(i);
    w.pens.StandardSymbolColors.assign(1, 0);
}

void LayoutBuild::readFieldRecords() {
    // The parsed records are reused when both the file's bytes and the version going in are the
    // same, since the reader is given both. The version coming out is restored as well, because
    // the reader may change it. A reuse leaves in_ where it was, which does no harm as buildFields
    // reads nothing more before closing.
    const QString before = w.version.FileVersion;
    if (parsed_ && parsed_->bytes == bytes_ && parsed_->versionBefore == before) {
        file_.marks = parsed_->marks;
        file_.texts = parsed_->texts;
        file_.TabSequence = parsed_->tabSequence;
        w.version.FileVersion = parsed_->versionAfter;
        return;
    }
    // Dropped before parsing, so that a reader that throws leaves no earlier result behind.
    parsed_.reset();
    app::readFieldRecords(in_, w.version.FileVersion, file_);
    parsed_ = ParsedFields{bytes_, before, w.version.FileVersion, file_.marks, file_.texts, file_.TabSequence};
}

namespace {

// Whole pixels from where a filled square's ink lies in its label to where a (bold) checkmark's
// ink would lie in its own, both labels as wide as their glyph and drawn from their top.
QPointF squareShift(const forms::Font& font, int tpp) {
    // The square keeps the font as given, and only the check is measured in bold, matching
    // buildMarks, which sets bold for checkmarks alone.
    const QFont square = forms::toQFont(font, tpp);
    QFont check = square;
    check.setBold(true);
    const QString squareGlyph = forms::mapGlyphs(font.Name, QString(QChar(app::SymbolFilledSquare)));
    const QString checkGlyph = forms::mapGlyphs(font.Name, QString(QChar(app::SymbolCheckmark)));
    // These rectangles are relative to the baseline, while labels are drawn from their top, so the
    // difference of the two ascents is added to y. With ink centres at -5 for the check and -4 for
    // the square, and ascents of 12 and 11, the shift is -5 + 4 + 1 = 0.
    const QRectF a = QFontMetricsF(check).tightBoundingRect(checkGlyph);
    const QRectF b = QFontMetricsF(square).tightBoundingRect(squareGlyph);
    const double ascents = QFontMetrics(check).ascent() - QFontMetrics(square).ascent();
    return QPointF(std::round(a.center().x() - b.center().x()), std::round(a.center().y() - b.center().y() + ascents));
}

}  // namespace

void LayoutBuild::buildMarks(int& step) {
    step = 2000;
    MainControls& c = *w.ui;
    const int tpp = w.scale.TwipsPerPixel;
    const float scale = float(w.scale.MarkScale);
    const bool fillIn = w.menus.mFillIn->Checked();
    const double sizes[4] = {0, w.scale.SymbolSizeSmall, w.scale.SymbolSizeMedium, w.scale.SymbolSizeLarge};
    forms::Font& probe = c.Testtext->font();
    std::vector<int>& codes = w.layout.MarkSizeCodes;
    // The filled squares of one size share their font, and so their shift: measured once a font.
    std::vector<std::pair<forms::Font, QPointF>> shifts;
    const auto shiftOf = [&](const forms::Font& font) {
        for (const auto& [known, shift] : shifts)
            if (known == font) return shift;
        // emplace_back returns the new entry, so a first request measures, stores and answers in
        // one go.
        return shifts.emplace_back(font, squareShift(font, tpp)).second;
    };

    // Controls count from 1 because element 0 is the template, while the records count from 0.
    for (int i = 1; i <= int(file_.marks.size()); ++i) {
        const app::MarkRecord& r = file_.marks[std::size_t(i - 1)];
        // Elements from an earlier build are used again and only the missing ones loaded.
        if (!c.AMark->exists(i)) c.AMark->Load(i);
        // Grows by one entry with each record. On a rebuild the first pass cuts the list to two
        // entries, which drops the later codes of the previous layout.
        codes.resize(std::size_t(i) + 1);
        forms::Label& m = (*c.AMark)(i);
        m.setContainer(c.P1);

        // Positions in the file are scaled by MarkScale and then turned into twips: a left of 20
        // at scale 1 and 15 twips per pixel gives 300.
        const float left = float(r.left) * scale * float(tpp);
        const float top = float(r.top) * scale * float(tpp);
        // A colour code other than red or blue gives 0, which is black.
        const long colour = r.color == app::ColorRed ? w.pens.PenRed : r.color == app::ColorBlue ? w.pens.PenBlue : 0;
        const int symbol = app::markSymbol(r.symbol, fillIn);
        // The filled square shares the offsets measured for the check; every other symbol takes
        // those of the circle.
        const int kind = symbol == app::SymbolCheckmark || symbol == app::SymbolFilledSquare ? 1 : 2;
        // The size-code table reaches only as far as this record's position.
        if (r.number < 0 || r.number > i) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
        // Stored before the in-place test below, so a record that is passed over still leaves its
        // size code. At the third record, numbers 0 to 3 are accepted and 4 raises the error.
        codes[std::size_t(r.number)] = r.sizeCode;

        // Circles take the medium size at the usual density, whatever their code.
        int size = sizeIndex(r.sizeCode);
        // This test comes before the one for code 3, so a circle with code 3 at 15 twips per pixel
        // becomes medium and cannot be taken as the first large mark.
        if (r.sizeCode == 2 || (symbol == app::SymbolCircle && tpp == 15)) {
            size = 2;
        } else if (r.sizeCode == 3) {
            // Zero means that none has been found yet; once set, later large marks leave it alone.
            if (FirstLargeMark == 0) FirstLargeMark = i;
        }
        if (!app::recordInPlace(r.number, i)) continue;  // read and passed over: the element stays as it was

        m.setFontName(w.fonts.Symfont);
        m.setFontSize(sizes[size]);
        m.setFontBold(symbol == app::SymbolCheckmark);
        // The measuring font copies name, size and weight from the label, because the label is
        // made exactly as wide and high as the caption measured below. A bold glyph measured in
        // the plain weight could come out too narrow.
        probe.setName(m.font().Name);
        probe.setSize(sizes[size]);
        probe.Bold = m.font().Bold;
        const QString caption = QString(QChar(symbol));
        m.setCaption(caption);
        m.setForeColor(colour);
        m.setBackColor(forms::vbWhite);
        m.Move(left + OffsetCorrections[kind][size][1], top + OffsetCorrections[kind][size][2],
               c.Testtext->TextWidth(caption), c.Testtext->TextHeight(caption));
        if (symbol == app::SymbolFilledSquare) {
            // The filled square stands where the checkmark's ink would, inside the printed box.
            const QPointF shift = shiftOf(m.font());
            // The shift is in pixels and the label's position in twips. A shift of 1 and -2 at 15
            // twips per pixel moves the label 15 right and 30 up.
            m.Move(m.Left() + shift.x() * tpp, m.Top() + shift.y() * tpp);
        }
        // Worked out after all moves of this label, from its final bottom edge less 8 pixels: top
        // 3000, height 300 and 15 twips per pixel give 3180.
        if (i == FirstLargeMark) w.scale.CopyrightTop = m.Top() + m.Height() - 8 * tpp;
        m.ZOrder(0);
    }
}

void LayoutBuild::buildTexts(int& step) {
    step = 2100;
    MainControls& c = *w.ui;
    const int tpp = w.scale.TwipsPerPixel;
    const float scale = float(w.scale.TextScale);
    const int count = int(file_.texts.size());
    // Sized for all records at once, where the marks' table grows as it goes. A text record may
    // therefore carry a number above its own position, up to the count.
    w.layout.TextSizeCodes.assign(std::size_t(count) + 1, 0);
    w.layout.TabSequence.assign(1, 0);
    // Changing a widget's parent hides it in Qt, so the two boxes are moved only when they are not
    // on P1 yet.
    for (forms::TextBox* box : {c.CText, c.LText})
        if (box->parentWidget() != c.P1) box->setParent(c.P1);
    // The highlight strip is a yellow band behind its text.
    forms::Label& strip0 = (*c.Highlight)(0);
    strip0.setBackStyle(1);
    strip0.setBackColor(forms::RGB(255, 255, 0));

    step = 2200;
    const bool boldface = w.menus.mBold->Checked();
    const double sizes[4] = {0, w.scale.TextSizeSmall, w.scale.TextSizeMedium, w.scale.TextSizeLarge};
    // The limit of 900 shrinks or grows with the ratio of P1's width to PBase's: half the width
    // gives 450. The test for a width above zero avoids a division by zero.
    const double maxNamesHeight = c.PBase->Width() > 0 ? 900.0 * c.P1->Width() / c.PBase->Width() : 900.0;
    forms::Font& probe = c.Testtext->font();

    for (int i = 1; i <= count; ++i) {
        if (!c.AText->exists(i)) c.AText->Load(i);
        if (!c.Highlight->exists(i)) {
            c.Highlight->Load(i);
            (*c.Highlight)(i).setContainer(c.P1);
            (*c.Highlight)(i).ZOrder(1);
        }
        forms::Label& t = (*c.AText)(i);
        t.setContainer(c.P1);
        t.ZOrder(0);

        const app::TextRecord& r = file_.texts[std::size_t(i - 1)];
        const float left = float(r.left) * scale * float(tpp);
        const float top = float(r.top) * scale * float(tpp);
        const float width = float(r.width) * scale * float(tpp);
        const long colour = r.color == app::ColorRed ? w.pens.PenRed : r.color == app::ColorBlue ? w.pens.PenBlue : 0;
        // With 40 records, the third may carry number 7 here, since the table already has that
        // entry; 41 raises the error.
        if (r.number < 0 || r.number > count) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
        w.layout.TextSizeCodes[std::size_t(r.number)] = r.sizeCode;
        const int size = sizeIndex(r.sizeCode);
        // The first field with size code 3 becomes the names field, unless one is already set.
        // This has to happen before the height is worked out, because that field alone has its
        // height limited.
        if (r.sizeCode == 3 && w.doc.NamesField == 0) w.doc.NamesField = i;
        if (!app::recordInPlace(r.number, i)) continue;

        const double points = sizes[size];
        t.setForeColor(colour);
        t.setBackColor(forms::vbWhite);
        t.setFontSize(points);
        // Anything more than 2 points above the small size is bold whatever the menu says. With a
        // small size of 8, a size of 10 follows the menu and 11 is bold.
        t.setFontBold(points > w.scale.TextSizeSmall + 2 || boldface);
        t.setAlignment(2);
        t.setFontName(w.fonts.Normalfont);

        // Tall enough for either text font, so fitting into the narrow one never clips it.
        probe.setName(w.fonts.Normalfont);
        // Size and weight are read back from the label, so they must have been set on it before
        // this point.
        probe.setSize(t.font().Size);
        probe.Bold = t.font().Bold;
        const double h1 = c.Testtext->TextHeight(QStringLiteral("y"));
        probe.setName(w.fonts.Narrowfont);
        const double h2 = c.Testtext->TextHeight(QStringLiteral("y"));
        double height = h2 > h1 ? h2 : h1;
        // Example: when P1 is as wide as PBase, a height of 1000 becomes 900 for the names field;
        // other fields keep their full height.
        if (i == w.doc.NamesField) height = std::min(height, maxNamesHeight);
        // SpecsTraced limits the trace to one text field, the first that gets this far while
        // TraceAll is on.
        if (w.flags.TraceAll && !SpecsTraced) traceSpecs(i, h1, h2);

        // Kind 3 holds the text corrections; they are zero when the layout was saved at the
        // present density.
        const double x = left + OffsetCorrections[3][size][1];
        const double y = top + OffsetCorrections[3][size][2];
        t.Move(x, y, width, height);
        forms::Label& strip = (*c.Highlight)(i);
        strip.setCaption(QStringLiteral("    "));
        strip.setFontSize(t.font().Size / 2);
        // The strip stays inside its field: 2 pixels in from each side, 1 pixel down, and about
        // two thirds as high. At 15 twips per pixel a field 1500 wide gets a strip 1440 wide.
        strip.Move(x + 2 * tpp, y + tpp, width - 4 * tpp, 0.67 * height);
        t.setVisible(true);
        // Text to the front and strip to the back, so that the yellow never covers the writing.
        t.ZOrder(0);
        strip.ZOrder(1);
    }
}

void LayoutBuild::traceSpecs(int index, double h1, double h2) {
    // Set before anything is traced, so an error on the way does not bring the trace back for the
    // next field.
    SpecsTraced = true;
    MainControls& c = *w.ui;
    const forms::Label& t = (*c.AText)(index);
    const auto n = [](double v) { return QString::number(v, 'g', 7); };
    w.Traceit(QStringLiteral("    Init specs - p1 dims, mode:           %1, %2, %3, %4, 1")
                  .arg(n(c.P1->Left()), n(c.P1->Top()), n(c.P1->Width()), n(c.P1->Height())));
    w.Traceit(QStringLiteral("    Init specs - text %1 dims:            %2, %3, %4, %5")
                  .arg(index)
                  .arg(n(t.Left()), n(t.Top()), n(t.Width()), n(t.Height())));
    w.Traceit(QStringLiteral("    Init specs - text font:               %1, %2, bold=%3")
                  .arg(t.font().Name, n(t.font().Size))
                  .arg(t.font().Bold ? 1 : 0));
    w.Traceit(QStringLiteral("    Init specs - text heights:            %1, %2").arg(n(h1), n(h2)));
    // buildTexts has just measured in the narrow font, so that is the font this line reports.
    w.Traceit(QStringLiteral("    Init specs - measuring font:          %1, %2")
                  .arg(c.Testtext->font().Name, n(c.Testtext->font().Size)));
    // A layout without marks has no element 1, and the trace then shows an empty name and size 0.
    const forms::Label* mark = c.AMark->get(1);
    w.Traceit(QStringLiteral("    Init specs - first mark font:         %1, %2")
                  .arg(mark ? mark->font().Name : QString(), n(mark ? mark->font().Size : 0)));
    w.Traceit(QStringLiteral("    Init specs - text sizes:              %1, %2, %3")
                  .arg(n(w.scale.TextSizeSmall), n(w.scale.TextSizeMedium), n(w.scale.TextSizeLarge)));
}

void LayoutBuild::closeLayout() {
    // Drops only the reading state. The records in file_ and the parsed copy stay, so buildFields
    // can close before it finishes and the next build can still reuse the parse.
    in_ = platform::TextReader();
    bytes_.clear();
    open_ = false;
}

// ---- the template update check ----

void LayoutBuild::CheckIniUpdate() {
    try {
        w.Traceit(QStringLiteral("CheckIniUpdate"));
        platform::setCurrentDirectory(w.paths.DataFolder);
        // Comes first because the checkpoint may hold the user's own layout, and that is the one
        // to be checked against the template.
        restoreLeftoverCheckpoint();
        // Without a layout file there is nothing to compare, and openLayout copies the template
        // in.
        if (platform::fileType(kLayoutFile) == platform::FileType::Missing) return;
        // Set here because the template's file name depends on the density.
        w.scale.TwipsPerPixel = forms::twipsPerPixel();
        const QByteArray mine = platform::readOwnFile(kLayoutFile);
        // Must be settled before the comparison with the template, which takes a layout on both
        // sides.
        if (app::isNoLayout(mine)) {
            setAsideNoLayout();
            return;
        }
        const QString folder = w.paths.ProgramFolder.isEmpty() ? platform::programFolder() : w.paths.ProgramFolder;
        const QString templ = folder + QLatin1Char('/') + app::templateFileName(w.scale.TwipsPerPixel);
        // No template means no update check, not an error: the present layout can still be used.
        if (!platform::fileExists(templ)) return;
        const QByteArray shipped = platform::readOwnFile(templ);
        if (!app::templateIsNewer(mine, shipped)) return;
        const int answer = MsgBox(QStringLiteral("The new version of VEK needs to update the 'Definitions.Ini' file.  "
                                                 "This will not affect your existing cards.  Please click 'OK' to continue"),
                                  platform::vbOKCancel | platform::vbInformation, QStringLiteral("VEK Update"));
        if (answer == platform::vbOK) {
            // The user's layout is kept as the backup; Initialize then installs the template.
            keepBackup();
        } else {
            MsgBox(QStringLiteral("No changes made, but VEK may not work properly until you complete this update."),
                   platform::vbOKOnly);
        }
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in CheckIniUpdate %1, %2").arg(e.number()).arg(e.description()));
        closeLayout();
        // The program cannot go on without its layout; the user is told which file is in the way.
        if (const auto* f = dynamic_cast<const platform::FileError*>(&e))
            MsgBox(Frame::unusableFileText(QStringLiteral("The layout file ") + f->message()),
                   platform::vbOKOnly | platform::vbExclamation);
        // Unlike GetOffsets and Calibrate, an error here is not survived: the program ends with
        // code 1, and the throw keeps the start from going on.
        w.EndProgram(1);
        throw forms::ProgramEnd{1};
    }
}

// The user's layout goes to "Definitions.old" before the update, over an earlier backup of its own.
// Something else under that name keeps the present layout in force: the user is told what is in the
// way, and the update waits for a later start.
bool LayoutBuild::keepBackup() {
    try {
        // Only a regular file is deleted. A link or folder under the name is left alone, and a
        // rename that fails on it is dealt with below.
        if (platform::fileType(kBackupFile) == platform::FileType::Regular) platform::killFile(kBackupFile);
        platform::renameFile(kLayoutFile, kBackupFile);
        // True means that the layout's name is now free, which is what makes openLayout copy the
        // template.
        return true;
    } catch (const platform::FileError& e) {
        // Only trouble with the backup name is handled here, whether the error gives it bare or
        // with its folder. Any other file error goes up to CheckIniUpdate, which ends the program.
        if (e.path() != kBackupFile && QFileInfo(e.path()).fileName() != kBackupFile) throw;
        w.Traceit(QStringLiteral("CheckIniUpdate: %1 %2, no update").arg(kBackupFile, e.problem()));
        MsgBox(QStringLiteral("VEK could not update the '%1' file: %2.\n\nVEK keeps your present layout there before "
                              "it updates.  It goes on with your present layout now and leaves that file as it is.  "
                              "Remove it, then start VEK again to complete the update.")
                   .arg(kLayoutFile, platform::FileError(e.number(), e.description(), e.problem(),
                                                         QDir(w.paths.DataFolder).filePath(kBackupFile))
                                         .message()),
               platform::vbOKOnly | platform::vbExclamation);
        return false;
    }
}

void LayoutBuild::setAsideNoLayout() {
    // Kept under a name of its own, never over the user's earlier layout "Definitions.old".
    const platform::FileType old = platform::fileType(kSetAsideFile);
    // Only a free name or an earlier regular file may be used for setting aside.
    if (old != platform::FileType::Missing && old != platform::FileType::Regular) {
        // Nothing can be set aside there: both files stay as they are, and the user is told why.
        const QString folder = QDir::toNativeSeparators(w.paths.DataFolder);
        w.Traceit(QStringLiteral("CheckIniUpdate: %1 is no layout, %2 %3").arg(kLayoutFile, kSetAsideFile, platform::fileTypeProblem(old)));
        MsgBox(QStringLiteral("The layout file '%1' in '%2' is not a layout file VEK can read, and it cannot be set "
                              "aside: '%3' in '%2' %4.\n\nVEK cannot start without a layout and leaves both files as "
                              "they are.  Remove '%3', then start VEK again.")
                   .arg(kLayoutFile, folder, kSetAsideFile, platform::fileTypeProblem(old)),
               platform::vbOKOnly | platform::vbExclamation);
        // The unreadable file still holds the layout's name, so no template could be copied in;
        // the program ends instead.
        w.EndProgram(1);
        throw forms::ProgramEnd{1};
    }
    // Once this succeeds the layout file is missing, and openLayout makes a new one from the
    // template.
    if (std::rename(qPrintable(kLayoutFile), qPrintable(kSetAsideFile)) != 0)
        platform::raise(platform::ErrPathFile, QStringLiteral("Path/File access error"));
    w.Traceit(QStringLiteral("CheckIniUpdate: %1 is no layout, set aside as %2").arg(kLayoutFile, kSetAsideFile));
    MsgBox(QStringLiteral("The layout file '%1' in '%2' is not a layout file VEK can read.\n\nIt has been set aside as "
                          "'%3', and VEK makes a new one from its standard layout.  Your cards are not affected.")
               .arg(kLayoutFile, QDir::toNativeSeparators(w.paths.DataFolder), kSetAsideFile),
           platform::vbOKOnly | platform::vbInformation);
}

// ---- the layout checkpoint ----

bool LayoutBuild::CheckPointShapes(QString* failure) {
    // Separates two kinds of failure. Before it is set, no checkpoint is in place and the caller's
    // failure text is left untouched; after it, the write went wrong and the text says why. The
    // function returns true with the new layout under the usual name and the user's in the
    // checkpoint, where it stays until RestoreShapes.
    bool writing = false;
    try {
        w.Traceit(QStringLiteral("CheckPointShapes"));
        platform::setCurrentDirectory(w.paths.DataFolder);
        // A checkpoint already in force holds the user's saved layout: it is kept, never replaced.
        // Anything else under its name is not the program's: no checkpoint is made, and the user's
        // layout stays in force as it is.
        if (platform::fileType(kCheckpointFile) == platform::FileType::Missing) {
            platform::renameFile(kLayoutFile, kCheckpointFile);
        } else if (const QString problem = strayCheckpoint_ ? QStringLiteral("is not a layout file")
                                                            : notOwnCheckpoint(kCheckpointFile);
                   !problem.isEmpty()) {
            // The full path goes into the error so that its message shows the folder. It is thrown
            // before writing is set, so the caller's failure text stays as it was.
            throw platform::FileError(platform::ErrFileExists, QStringLiteral("File already exists"), problem,
                                      QDir(w.paths.DataFolder).filePath(kCheckpointFile));
        }
        // Nothing written in its place: the user's layout goes back at once.
        const auto putBack = [&] {
            // Set again because saveLayout has run in between and the names are relative to the
            // current directory.
            platform::setCurrentDirectory(w.paths.DataFolder);
            // A layout file that exists was written by saveLayout, so the checkpoint keeps the
            // user's one. False means that nothing needed to be put back.
            if (platform::fileExists(kLayoutFile)) return false;
            platform::renameFile(kCheckpointFile, kLayoutFile);
            return true;
        };
        writing = true;
        try {
            // A caller that passes a failure text gets the error raised and reports it; without
            // one, saveLayout is asked to tell the user itself.
            w.designer->saveLayout(failure ? Designer::OnFailure::Raise : Designer::OnFailure::Tell);
        } catch (const platform::RuntimeError&) {
            try {
                putBack();
            } catch (const platform::RuntimeError& e) {
                // Left as the checkpoint, which the next start puts back; the write's failure is the one told.
                w.Traceit(QStringLiteral("Error in CheckPointShapes %1, %2").arg(e.number()).arg(e.description()));
            }
            // The inner handler has finished by now, so this rethrows the error of the write and
            // not one from putting the file back.
            throw;
        }
        // Covers a saveLayout that returned without an exception but left no file: the user's
        // layout is back in place, and the call counts as failed.
        if (putBack()) platform::raise(platform::ErrPathFile, QStringLiteral("Path/File access error"));
        return true;
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in CheckPointShapes %1, %2").arg(e.number()).arg(e.description()));
        if (failure && writing) {
            const auto* file = dynamic_cast<const platform::FileError*>(&e);
            *failure = file ? file->message()
                            : QStringLiteral("'%1' in '%2' could not be written (error #%3, %4)")
                                  .arg(kLayoutFile, QDir::toNativeSeparators(w.paths.DataFolder))
                                  .arg(e.number())
                                  .arg(e.description());
        }
        return false;
    }
}

void LayoutBuild::tellNotLaidOut(const NotLaidOutWords& words, const QString& failure) {
    w.Traceit(QStringLiteral("  the card was not laid out: the layout file ") + failure);
    // All five texts go into a single arg call. Qt then fills the places in one pass, so a "%1"
    // inside a file path stays as it is.
    MsgBox(QStringLiteral("VEK did not %1: the layout file %2.\n\nVEK lays the card out for %3 from that file, so %4.  "
                          "Your layout and your card are as they were.  %5 again once the file can be written.")
               .arg(QLatin1String(words.did), failure, QLatin1String(words.forWhat), QLatin1String(words.nothing),
                    QLatin1String(words.again)),
           platform::vbExclamation | platform::vbOKOnly);
}

void LayoutBuild::RestoreShapes() {
    trapped(w, QStringLiteral("RestoreShapes"), [&] {
        w.Traceit(QStringLiteral("RestoreShapes"));
        platform::setCurrentDirectory(w.paths.DataFolder);
        // Without a checkpoint there is nothing to undo, so a call with none made changes nothing.
        if (platform::fileType(kCheckpointFile) == platform::FileType::Missing) return;
        if (const QString problem = strayCheckpoint_ ? QStringLiteral("is not a layout file")
                                                     : notOwnCheckpoint(kCheckpointFile);
            !problem.isEmpty()) {
            // Not the program's checkpoint: the layout file is not replaced by it.
            w.Traceit(QStringLiteral("  %1 %2, not restored").arg(kCheckpointFile, problem));
            return;
        }
        // One rename over the layout file: there is never a moment without a layout.
        if (std::rename(qPrintable(kCheckpointFile), qPrintable(kLayoutFile)) != 0)
            platform::raise(platform::ErrPathFile, QStringLiteral("Path/File access error"));
    });
}

// A checkpoint left by a run that ended during a print holds the user's own layout and comes back,
// but only when it is the program's own file and reads as a layout. Anything else is set aside, and
// the layout file stays.
void LayoutBuild::restoreLeftoverCheckpoint() {
    if (platform::fileType(kCheckpointFile) == platform::FileType::Missing) return;
    QString problem = notOwnCheckpoint(kCheckpointFile);
    if (problem.isEmpty()) {
        try {
            // The size limit applies to the reading, so a huge file under this name is not loaded
            // whole just to be tested. An error with the file supplies the reason in place of the
            // parser.
            if (!readsAsLayout(platform::readOwnFile(kCheckpointFile, kMaxLayoutBytes)))
                problem = QStringLiteral("is not a layout file");
        } catch (const platform::FileError& e) {
            problem = e.problem();
        }
    }
    if (problem.isEmpty()) {
        // Goes through the same rename as after a normal checkpoint, replacing whatever layout the
        // ended run had left.
        RestoreShapes();
        return;
    }
    // Renamed, never opened: a link is moved itself, whatever it points at stays as it is.
    const platform::FileType aside = platform::fileType(kCheckpointAside);
    // The rename is tried only when the target name is free or holds a regular file; otherwise the
    // checkpoint stays where it is and moved is false.
    const bool moved = (aside == platform::FileType::Missing || aside == platform::FileType::Regular) &&
                       std::rename(qPrintable(kCheckpointFile), qPrintable(kCheckpointAside)) == 0;
    // Remembered for later calls, because a regular file that is no layout would pass
    // notOwnCheckpoint. With the flag set, CheckPointShapes refuses to use that file and
    // RestoreShapes does not put it over the layout.
    strayCheckpoint_ = !moved;
    w.Traceit(QStringLiteral("CheckIniUpdate: %1 %2, %3")
                  .arg(kCheckpointFile, problem,
                       moved ? QStringLiteral("set aside as ") + kCheckpointAside : QStringLiteral("left as it is")));
}
