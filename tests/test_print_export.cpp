// Export and clipboard through the whole pipeline on the real window: every format writes the card at
// half the blank card's size that reads back with the card's ink, from either print method, and the
// screen and the program's files are as they were afterwards.
#include "test_print_fixture.h"
#include "test_export_fixture.h"

#include "support/case_names.h"

#include <QImageReader>

using printtest::Snapshot;

namespace {

// One export run. The extension picks the menu handler and the file read back, partner picks that
// format's partner handler, and alternate first switches the window to print method 2.
struct FormatCase {
    const char* name;
    const char* extension;
    bool partner;
    bool alternate;  // the secondary print method
};
VEK_ROW_NAMES(FormatCase, return caseName(row.name);)

}  // namespace


class ExportFormats : public PrintWindowTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ExportFormats, WritesTheCardAtHalfSizeWithItsInk) {
    const FormatCase& f = GetParam();
    startFilled();
    MainWindow& w = win();
    if (f.alternate) {
        // The click toggles between methods 3 and 2, so this relies on a freshly started window
        // being at 3.
        w.printing->mPrintAlt_Click();
        ASSERT_EQ(w.PrintMethod, 2);
    }
    // The built-in printer's paper is narrower than 8 inches; the alert has its own test.
    w.printing->WidthAlertShown = true;
    // Taken after the method switch and the alert flag, so that whatever those two steps change
    // belongs to the starting state and only the export is measured.
    const Snapshot before = snapshot();
    prompts.script.inputAnswers = {QStringLiteral("exported")};
    const QString ext = QString::fromLatin1(f.extension);
    // Exactly one of the four conditions holds for a row, so one handler runs and asks once for a
    // name. The scripted answer has no extension; the path checked below requires the handler to
    // add it.
    if (ext == QLatin1String(".gif")) f.partner ? w.printing->mPrintToDiskPartnerGIF_Click() : w.printing->mPrintToDiskGIF_Click();
    if (ext == QLatin1String(".png")) f.partner ? w.printing->mPrintToDiskPartnerPNG_Click() : w.printing->mPrintToDiskPNG_Click();
    if (ext == QLatin1String(".jpg")) f.partner ? w.printing->mPrintToDiskPartnerJPG_Click() : w.printing->mPrintToDiskJPG_Click();
    if (ext == QLatin1String(".bmp")) f.partner ? w.printing->mPrintToDiskPartner_Click() : w.printing->mPrintToDisk_Click();
    ASSERT_EQ(prompts.script.count(QStringLiteral("inputbox")), 1);
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    const QString file = home.data() + QStringLiteral("/exported") + ext;
    ASSERT_TRUE(QFile::exists(file));
    const QImage image = ext == QLatin1String(".gif") ? exporttest::readGif(file).picture : QImageReader(file).read();
    ASSERT_FALSE(image.isNull());
    // Half of the full-size card's 2396 pixels.
    EXPECT_EQ(image.width(), 1198);
    // The blank card's 2473 rows and its 15-row strip, at half size.
    EXPECT_EQ(image.height(), 1244);
    if (ext != QLatin1String(".jpg")) {
        // Lossless formats keep the pens' colours exactly.
        EXPECT_GT(printtest::countColour(image, qRgb(195, 17, 25)), 0);
        EXPECT_GT(printtest::countColour(image, qRgb(62, 153, 206)), 0);
        EXPECT_GT(printtest::countColour(image, qRgb(0, 0, 0)), 0);
    }
    // These ticks must not outlast the run: as the clipboard item shows in the partner test of the
    // pipeline, a ticked item steers a later print away from paper.
    for (const char* mode : {"mPrintToDisk", "mPrintToDiskGIF", "mPrintToDiskPNG", "mPrintToDiskJPG"})
        EXPECT_FALSE(w.menu(QString::fromLatin1(mode)).Checked()) << mode;
    Snapshot expected = before;
    // The exported file is the one change allowed. snapshot() sorts its names, so the list is
    // sorted again after the addition, or the same set of files would compare unequal.
    expected.files << QStringLiteral("exported") + ext;
    expected.files.sort();
    expectUnchanged(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ExportFormats,
    ::testing::Values(FormatCase{"Gif", ".gif", false, false}, FormatCase{"Png", ".png", false, false},
                      FormatCase{"Jpg", ".jpg", false, false}, FormatCase{"Bmp", ".bmp", false, false},
                      FormatCase{"GifSecondaryMethod", ".gif", false, true},
                      FormatCase{"PngSecondaryMethod", ".png", false, true},
                      FormatCase{"PartnerPng", ".png", true, false}, FormatCase{"PartnerBmp", ".bmp", true, false}),
    RowName());

TEST_F(PrintWindowTest, ExportInBlackIsGrey) {
    startFilled();
    MainWindow& w = win();
    // The control array may have gaps, hence exists() before each access. The strips are hidden
    // because their yellow survives black printing and would fail the grey check.
    for (int i = 1; i <= w.ui->Highlight->UBound(); ++i)
        if (w.ui->Highlight->exists(i)) (*w.ui->Highlight)(i).setVisible(false);
    w.printing->MMono_Click();
    prompts.script.inputAnswers = {QStringLiteral("black")};
    w.printing->mPrintToDiskPNG_Click();
    const QImage image(home.data() + QStringLiteral("/black.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(printtest::allGrey(image));
}

TEST_F(PrintWindowTest, CancelledExportWritesNothingAndRestores) {
    startFilled();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    const Snapshot before = snapshot();
    // A null string is the scripted form of Cancel in the name prompt.
    prompts.script.inputAnswers = {QString()};
    w.printing->mPrintToDiskGIF_Click();
    EXPECT_EQ(prompts.script.count(QStringLiteral("inputbox")), 1);
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0);
    expectUnchanged(before);
}

TEST_F(PrintWindowTest, ExportAsksTheNarrowPageAlertToo) {
    startFilled();
    MainWindow& w = win();
    // 7.5 inches is below the 8-inch limit, and WidthAlertShown is left alone here so that the
    // alert can appear. No has to end the run before the file name is asked, hence no input box.
    w.Myprinter.PageWidthInches = 7.5;
    prompts.script.msgAnswers = {platform::vbNo};
    w.printing->mPrintToDiskPNG_Click();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.count(QStringLiteral("inputbox")), 0);
}
