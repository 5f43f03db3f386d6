// The print pipeline on the real window: the own card, the partner's, both, the clipboard copy, black
// printing and the narrow-page alert, printed to the built-in PDF printer and read back.
#include "test_print_fixture.h"

#include "card/levelwarm.h"
#include "support/case_names.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include "platform/errors.h"
#include "platform/ownfile.h"
#include "platform/printers.h"

using printtest::Snapshot;

// The card's size on the page, worked out by hand: width in device pixels at the given resolution,
// height for a card whose height is ratio times its width.
struct SizeCase {
    const char* name;
    // Page sizes are in inches. unknown is the printable width in device pixels, which counts only
    // when pageWidth is too small to be believed; 0 means that it is not known either.
    double pageWidth, pageHeight, dpi, ratio, unknown;
    double width, height;
};
VEK_ROW_NAMES(SizeCase, return caseName(row.name);)

class PrintSizeTable : public ::testing::TestWithParam<SizeCase> {};

// The same dpi is passed for both axes, so the height is simply ratio times the width. The
// tolerance of 0.01 pixel covers expected values rounded to two decimals, such as 4800 / 1.032 =
// 4651.1628 written as 4651.16.
TEST_P(PrintSizeTable, CardFitsThePrintableArea) {
    const SizeCase& c = GetParam();
    const Printing::PrintSize s = Printing::printSize(c.pageWidth, c.pageHeight, c.dpi, c.dpi, c.ratio, c.unknown);
    EXPECT_NEAR(s.width, c.width, 0.01);
    EXPECT_NEAR(s.height, c.height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PrintSizeTable,
    ::testing::Values(
        // 7.5 inches at 600 dpi: 4500 pixels wide; a card 1.032 times as tall as wide fits a 10-inch page.
        SizeCase{"PortraitSevenAndAHalf", 7.5, 10.0, 600, 1.032, 0, 4500, 4644},
        // Landscape 11 inches wide: held to 8.1 inches (4860); 8 inches tall page cuts the height to
        // 4800 and the width follows the shape: 4800 / 1.032.
        SizeCase{"LandscapeHeldAndFitted", 11.0, 8.0, 600, 1.032, 0, 4651.16, 4800},
        // Two inches or less is unknown: 8.1 inches.
        SizeCase{"UnknownWidth", 2.0, 10.5, 300, 1.0, 0, 2430, 2430},
        // Unknown width with a printable width known in pixels: that width, at most 8.1 inches.
        SizeCase{"UnknownWidthKnownPixels", 1.5, 10.5, 300, 1.0, 2000, 2000, 2000},
        // Exactly 8.1 inches is the printable width itself.
        SizeCase{"ExactlyEightPointOne", 8.1, 20.0, 100, 2.0, 0, 810, 1620},
        // No height known: nothing is cut.
        SizeCase{"NoPageHeight", 8.0, 0, 100, 3.0, 0, 800, 2400},
        // A5 less its margins, 384 / 72 inches at 1200 dpi: 6400 wide, 6400 x 1.032 = 6604.8 tall
        // on a 523 / 72 = 7.264-inch page (8716.7 pixels).
        SizeCase{"A5AtTwelveHundred", 384 / 72.0, 523 / 72.0, 1200, 1.032, 0, 6400, 6604.8},
        // 10.5 inches printable at 300 dpi: 8.1 inches, 2430 wide, 2507.76 tall; the 7.5-inch page
        // (2250) cuts it to 2250 tall and 2250 / 1.032 = 2180.23 wide.
        SizeCase{"WideAndShort", 10.5, 7.5, 300, 1.032, 0, 2180.23, 2250}),
    RowName());

TEST(PrintRules, BlackAndGreyTable) {
    struct Row {
        bool mono, color;
        int bits;
        bool anyMode;
        bool black, grey;
    };
    // Exports stay in colour when only the 8-bit printer forces black, and turn grey with "Print in Black".
    const Row rows[] = {
        {false, false, 24, false, false, true},  {false, false, 8, false, true, true},
        {false, false, 8, true, true, false},    {true, false, 24, true, true, true},
        {true, true, 8, false, false, true},     {false, true, 8, true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mono=" << r.mono << " color=" << r.color << " bits=" << r.bits
                                        << " mode=" << r.anyMode);
        EXPECT_EQ(Printing::blackPrinting(r.mono, r.color, r.bits), r.black);
        if (r.black) {
            EXPECT_EQ(Printing::greyConversion(r.anyMode, r.mono), r.grey);
        }
    }
}

// Black printing's colour adjustment, worked out by hand: each primary v / 255 is taken between the
// reference black 0.0001 and the reference white 0.9999 ((x - 0.0001) / 0.9998), raised to the
// power 3.2767, and the colour is taken out with the weights 0.299, 0.587 and 0.114; 255 times that,
// rounded. Plain luminance would give 128, 71, 132 and 200 for the grey, the two pens and the light grey.
TEST(PrintRules, GreyOfTheColourAdjustment) {
    struct Row {
        QRgb colour;
        int grey;
    };
    const Row rows[] = {
        {qRgb(255, 255, 255), 255},  // 1, 1, 1
        {qRgb(0, 0, 0), 0},
        {qRgb(128, 128, 128), 27},   // 0.50196^3.2767 = 0.10452; 26.65
        {qRgb(200, 200, 200), 115},  // 0.78431^3.2767 = 0.45121; 115.06
        {qRgb(195, 17, 25), 32},     // red pen: 0.41528, 0.00014, 0.00049; 31.70
        {qRgb(62, 153, 206), 43},    // blue pen: 0.00971, 0.18755, 0.49710; 43.27
        {qRgb(255, 0, 0), 76},       // 0.299 x 255 = 76.25
        {qRgb(0, 255, 0), 150},      // 0.587 x 255 = 149.69
    };
    for (const Row& r : rows) {
        const QRgb g = Printing::adjustedGrey(r.colour);
        EXPECT_EQ(qRed(g), r.grey) << std::hex << r.colour;
        EXPECT_EQ(qGreen(g), r.grey) << std::hex << r.colour;
        EXPECT_EQ(qBlue(g), r.grey) << std::hex << r.colour;
    }
}

TEST(PrintRules, PartnerNamesLine) {
    const QString ten(10, QLatin1Char(' '));
    struct Row {
        // The arguments of partnerNamesLine in order, then the expected line without its number
        // part, which the loop adds.
        const char *partner, *number, *card, *mine, *current, *expected;
    };
    const Row rows[] = {
        {"Pat", "N12", "Club", "Me", "old", "Pat && Me"},
        {"Pat", "", "Club", "", "old", "Pat"},
        {"", "N12", "Club", "Me", "old", "Club && Me"},
        {"", "", "Club", "", "old", "Club"},
        {"", "N12", "", "Me", "old", "old"},
        {" Pat ", "", "", "", "old", "Pat"},
    };
    for (const Row& r : rows) {
        QString expected = QString::fromLatin1(r.expected);
        // The number follows only a partner's name: the first row becomes "Pat && Me", ten spaces
        // and "#N12", while the third row has a number but no partner and stays "Club && Me". With
        // neither partner nor card name the current line is kept, even when the own name is known.
        if (QByteArray(r.partner).size() && QByteArray(r.number).size()) expected += ten + QStringLiteral("#") + r.number;
        EXPECT_EQ(Printing::partnerNamesLine(r.partner, r.number, r.card, r.mine, r.current), expected) << r.expected;
    }
}

TEST_F(PrintWindowTest, OwnCardPrintsOnePageAtItsWidthAndLeavesEverythingAsItWas) {
    startFilled();
    MainWindow& w = win();
    const Snapshot before = snapshot();
    // The PDF path set up by the fixture is only useful if the job goes to the built-in printer,
    // so a different default printer stops the test here instead of failing later on a missing
    // file.
    ASSERT_EQ(w.Myprinter.Devicename, platform::builtinPrinterName());
    w.printing->MPrint_Click();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    // The card is drawn at the printable width, at most 8.1 inches, from the printable area's corner.
    const QImage page = printtest::rasterise(pdf, 50);
    ASSERT_FALSE(page.isNull());
    const QRect ink = printtest::inkBounds(page);
    const QSizeF drawn = printtest::drawnImageInches(pdf);
    // The drawn size comes from the image's pixels divided by its resolution in the PDF, so it is
    // the size on paper whatever resolution the card was rendered at.
    EXPECT_NEAR(drawn.width(), std::min(w.Myprinter.PageWidthInches, 8.1), 0.01);
    // Height over width must match the card on screen, which shows that the card was scaled and
    // not stretched.
    EXPECT_NEAR(drawn.height() / drawn.width(), double(w.ui->P1->Height()) / w.ui->P1->Width(), 0.01);
    // The offset is in device pixels; divided by the pixels per inch and multiplied by 50 it
    // becomes pixels of the 50 dpi page. An offset of 300 at 1200 dpi is 0.25 inch, or 12.5
    // pixels. The margin of 3 pixels is 0.06 inch.
    EXPECT_NEAR(ink.left(), w.Myprinter.OffsetX / w.Myprinter.PixPerInchx * 50, 3);
    expectUnchanged(before);
}

// The built-in printer's pages are rendered into a temporary file of the program's own beside the
// PDF file, which then takes the file's name: nothing is left beside it, and the file is whole.
TEST_F(PrintWindowTest, ThePdfFileIsRenderedBesideItselfAndTakesItsName) {
    startFilled();
    MainWindow& w = win();
    const QDir folder = QFileInfo(pdf).absoluteDir();
    auto ownTemporaries = [&] {
        QStringList found;
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (platform::isOwnTemporaryName(name)) found << name;
        return found;
    };
    QStringList whileDrawn;
    w.printing->onPrintImage = [&](const QImage&, const QRect&, QPainter&) { whileDrawn = ownTemporaries(); };
    w.printing->MPrint_Click();
    w.printing->onPrintImage = nullptr;
    ASSERT_EQ(whileDrawn.size(), 1) << "the pages were not rendered beside the PDF file";
    EXPECT_TRUE(whileDrawn.front().startsWith(QLatin1Char('.') + QFileInfo(pdf).fileName())) << whileDrawn.front().toStdString();
    EXPECT_TRUE(ownTemporaries().isEmpty()) << "a temporary file was left beside the PDF file";
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    // A second printout goes beside it the same way.
    w.printing->MPrint_Click();
    const QString second = platform::numberedPath(pdf, 2);
    ASSERT_TRUE(QFile::exists(second));
    EXPECT_EQ(printtest::pdfPages(second), 1);
    EXPECT_TRUE(ownTemporaries().isEmpty());
}

// The builds of a print, at the print's size and back at the user's, set no idle work going: the
// levels next to the user's are what they were.
TEST_F(PrintWindowTest, APrintSetsNoIdleWorkGoing) {
    startFilled();
    MainWindow& w = win();
    LevelWarmer& warmer = w.view->warmer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warmer.pending(); }, 10000));
    w.printing->MPrint_Click();
    EXPECT_FALSE(warmer.pending()) << "the print's builds left idle work to do";
}

TEST_F(PrintWindowTest, ClipboardHoldsTheCardAtHalfSizeAndNoFileIsWritten) {
    startFilled();
    MainWindow& w = win();
    const Snapshot before = snapshot();
    // Cleared first, so that an image left by an earlier test cannot pass for this copy.
    QGuiApplication::clipboard()->clear();
    w.printing->mPrintToClipboard_Click();
    const QImage copy = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.width(), 1198);
    EXPECT_FALSE(QFile::exists(pdf));
    // The tick marks the clipboard as the target while the run lasts; left on, it would send the
    // next print there too.
    EXPECT_FALSE(w.menu(QStringLiteral("mPrintToClipboard")).Checked());
    // The ticks show in their own ink.
    EXPECT_GT(printtest::countColour(copy, qRgb(195, 17, 25)), 0);
    EXPECT_GT(printtest::countColour(copy, qRgb(62, 153, 206)), 0);
    expectUnchanged(before);
}

TEST_F(PrintWindowTest, BothMethodsCopyTheSameSize) {
    startFilled();
    MainWindow& w = win();
    w.printing->mPrintToClipboard_Click();
    // image() returns a picture of its own, so the first copy survives the second one replacing
    // the clipboard's contents.
    const QImage primary = QGuiApplication::clipboard()->image();
    // Tick and method are set directly, without mPrintAlt_Click, so nothing else that handler does
    // takes part.
    w.menu(QStringLiteral("mPrintAlt")).setChecked(true);
    w.PrintMethod = 2;
    w.printing->mPrintToClipboard_Click();
    const QImage secondary = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(primary.isNull());
    ASSERT_FALSE(secondary.isNull());
    EXPECT_EQ(primary.size(), secondary.size());
}

// MakeGray turns a picture box's image grey by the colour adjustment: the rows of the table above.
TEST_F(PrintWindowTest, MakeGrayGivesTheAdjustedGreys) {
    startFilled();
    forms::PictureBox& box = *win().ui->P2;
    QImage picture(4, 1, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(128, 128, 128), qRgb(195, 17, 25), qRgb(62, 153, 206), qRgb(255, 255, 255)};
    const int greys[] = {27, 32, 43, 255};
    for (int x = 0; x < 4; ++x) picture.setPixel(x, 0, colours[x]);
    box.setPicture(picture);
    win().printing->MakeGray(box);
    const QImage grey = box.Image().convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(grey.pixel(x, 0) & 0xffffff, qRgb(greys[x], greys[x], greys[x]) & 0xffffff) << x;
    box.clearPicture();
}

// The results line tells what happened to the page: the smoothing set, the picture drawn, and the
// picture that was drawn (its key); a page that cannot be painted on gets none of them.
TEST_F(PrintWindowTest, PrintImageResultsTellWhatHappened) {
    startFilled();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QImage page(100, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    double x = 10, y = 20, wd = 40, ht = 20;
    {
        QPainter painter(&page);
        markTrace();
        win().printing->PrintImage(painter, picture, x, y, wd, ht);
    }
    EXPECT_EQ(page.pixel(30, 30) & 0xffffff, 0xff0000u) << "the picture is on the page";
    EXPECT_EQ(traceSinceMark().join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("PrintImage 10, 20, 40, 20\n  PrintImage results: Set=True, Stretch=1, SelObj=%1")
                  .arg(picture.cacheKey())
                  .toStdString());
    QPainter idle;  // painting on nothing
    markTrace();
    win().printing->PrintImage(idle, picture, x, y, wd, ht);
    EXPECT_EQ(traceSinceMark().join(QLatin1Char('\n')).toStdString(),
              std::string("PrintImage 10, 20, 40, 20\n  PrintImage results: Set=False, Stretch=0, SelObj=0"));
}

// A step that fails is traced with its number and description and skipped; the steps after it, the
// restoring ones among them, still run: the screen, zoom, settings and layout come back as they were.
TEST_F(PrintWindowTest, AFailedStepIsTracedAndTheRestoreStillRuns) {
    startFilled();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    const Snapshot before = snapshot();
    QStringList steps;
    w.printing->onStep = [&](const QString& step) {
        steps << step;
        if (step == QLatin1String("rebuild at print size")) platform::raise(5, QStringLiteral("Invalid procedure call or argument"));
    };
    markTrace();
    w.printing->MPrint_Click();
    w.printing->onStep = nullptr;
    // The named steps after the failed one are reached as well.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("rebuild at print size"), QStringLiteral("send the card"),
                                  QStringLiteral("start the print job"), QStringLiteral("rebuild at the user's size")}));
    const QStringList trace = traceSinceMark();
    const qsizetype error = trace.indexOf(QStringLiteral("Error in mPrint: 5, Invalid procedure call or argument"));
    ASSERT_GE(error, 0) << trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(trace.indexOf(QStringLiteral("mPrint_Click after RebuildScreenImage for P1")), -1) << "the failed step was skipped";
    // What comes after the failed step: the print and the restore.
    for (const char* later : {"PrintPictureBox", "RebuildScreenImage", "RestoreShapes"})
        EXPECT_GT(trace.indexOf(QString::fromLatin1(later), error), error) << later;
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    expectUnchanged(before);
}

TEST_F(PrintWindowTest, PrintInBlackTurnsTheCopyGrey) {
    startFilled();
    MainWindow& w = win();
    // Highlight strips keep their yellow: only the card, its marks, texts and suits turn black.
    for (int i = 1; i <= w.ui->Highlight->UBound(); ++i)
        if (w.ui->Highlight->exists(i)) (*w.ui->Highlight)(i).setVisible(false);
    // The click comes after the strips are hidden and before the copy, since the copy takes its
    // colours from the choice in force when it runs.
    w.printing->MMono_Click();
    EXPECT_TRUE(w.menu(QStringLiteral("MMono")).Checked());
    w.printing->mPrintToClipboard_Click();
    EXPECT_TRUE(printtest::allGrey(QGuiApplication::clipboard()->image()));
    // Back in colour on screen.
    EXPECT_GT(printtest::countColour(w.ui->P1->composed(), qRgb(195, 17, 25)), 0);
}

TEST_F(PrintWindowTest, EightBitPrinterCopiesInColourUnlessPrintInBlack) {
    startFilled();
    MainWindow& w = win();
    // By the rules table, 8 bits without mono or color force black printing, yet a clipboard copy
    // turns grey only with mono. The copy must therefore still hold coloured pixels.
    w.Myprinter.BitsPerPixel = 8;
    w.printing->mPrintToClipboard_Click();
    EXPECT_FALSE(printtest::allGrey(QGuiApplication::clipboard()->image()));
}

TEST_F(PrintWindowTest, ColourItemsExcludeEachOtherAndAreSaved) {
    startView();
    MainWindow& w = win();
    w.printing->MMono_Click();
    EXPECT_EQ(setting(QStringLiteral("Mono")), QStringLiteral("1"));
    w.printing->MColor_Click();
    EXPECT_TRUE(w.menu(QStringLiteral("MColor")).Checked());
    EXPECT_FALSE(w.menu(QStringLiteral("MMono")).Checked());
    EXPECT_EQ(setting(QStringLiteral("Mono")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("Color")), QStringLiteral("1"));
    // A second click on a ticked item clears it, so both colour items can be off at once; the
    // exclusion only prevents both being on.
    w.printing->MColor_Click();
    EXPECT_FALSE(w.menu(QStringLiteral("MColor")).Checked());
    w.printing->mPrintAlt_Click();
    EXPECT_EQ(w.PrintMethod, 2);
    EXPECT_EQ(setting(QStringLiteral("PrintAlt")), QStringLiteral("1"));
    // The method toggles between 2 and 3, and 3 is also the value a new window starts with.
    w.printing->mPrintAlt_Click();
    EXPECT_EQ(w.PrintMethod, 3);
}

TEST_F(PrintWindowTest, PartnerCardShowsThePartnersLineThenTheOwnLineUnmodified) {
    startFilled();
    MainWindow& w = win();
    w.doc.MyName = QStringLiteral("Kim");
    forms::Label& names = (*w.ui->AText)(w.doc.NamesField);
    // Caption and tag both get the text because the partner run replaces the names line for a
    // while, and both are checked for the original afterwards.
    names.setCaption(QStringLiteral("Kim && Pat"));
    names.setTag(QStringLiteral("Kim && Pat"));
    // Comes before the snapshot, so that its effect belongs to the starting state and a modified
    // mark set by the partner run would show as a difference.
    w.files->ResetMod();
    const Snapshot before = snapshot();
    w.printing->mPrintToClipboard_Click();
    const QImage own = QGuiApplication::clipboard()->image();
    // Ticked by hand to send the partner print to the clipboard, where it can be compared with the
    // own copy. The test clears the tick itself before comparing states.
    w.menu(QStringLiteral("mPrintToClipboard")).setChecked(true);
    w.printing->MPrintPartner_Click();
    w.menu(QStringLiteral("mPrintToClipboard")).setChecked(false);
    const QImage partner = QGuiApplication::clipboard()->image();
    ASSERT_EQ(own.size(), partner.size());
    // Only the names line differs between the two copies.
    const forms::Label& line = (*w.ui->AText)(w.doc.NamesField);
    // Copy pixels per screen pixel. With the card 2396 pixels wide on screen and the copy 1198
    // wide, s is 0.5.
    const double s = own.width() / double(w.ui->P1->width());
    // Twips become screen pixels, then copy pixels. A line at 300 twips, with 15 twips per pixel
    // and s of 0.5, lies at 10, so the band starts at 8. Two rows are added on either side for
    // rounding and for strokes at the edge.
    const QRect band(0, int(line.Top() / w.scale.TwipsPerPixel * s) - 2, own.width(),
                     int(line.Height() / w.scale.TwipsPerPixel * s) + 4);
    EXPECT_NE(own.copy(band), partner.copy(band));
    // QImage shares its data until written to, so painting the band white below leaves own and
    // partner as they were.
    QImage ownRest = own, partnerRest = partner;
    for (QImage* img : {&ownRest, &partnerRest}) {
        QPainter p(img);
        p.fillRect(band, Qt::white);
    }
    EXPECT_EQ(printtest::countColour(ownRest, qRgb(195, 17, 25)), printtest::countColour(partnerRest, qRgb(195, 17, 25)));
    EXPECT_EQ(line.Caption(), QStringLiteral("Kim && Pat"));
    EXPECT_EQ(line.Tag(), QStringLiteral("Kim && Pat"));
    expectUnchanged(before);
}

TEST_F(PrintWindowTest, NarrowPageAsksOncePerRunAndNoPrintsNothing) {
    startFilled();
    MainWindow& w = win();
    w.Myprinter.PageWidthInches = 7.9;
    const Snapshot before = snapshot();
    prompts.script.msgAnswers = {platform::vbNo};
    w.printing->MPrint_Click();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.asked.back().title, QStringLiteral("Orlentide Print Alert"));
    EXPECT_EQ(prompts.script.asked.back().text,
              QStringLiteral("Printer's page width is less than 8 inches.\nFor best results, please use 'Printer "
                             "Setup...' to change paper and/or tray.\nDo you want to print this card anyway?"));
    EXPECT_FALSE(QFile::exists(pdf));
    expectUnchanged(before);
    // Not asked again: the next print goes ahead.
    w.printing->MPrint_Click();
    EXPECT_EQ(alertsAsked(), 1);
    EXPECT_TRUE(QFile::exists(pdf));
}

// The two printouts of "Print two cards" on the built-in printer: the own card, then the partner's
// beside it; the user is told once where they are.
TEST_F(PrintWindowTest, BothCardsAreTwoPrintoutsAndTheUserIsToldOnceWhereTheyAre) {
    startFilled();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;  // the built-in printer's A4 is a little under 8 inches wide
    w.printing->MPrintBoth_Click();
    ASSERT_TRUE(QFile::exists(printout(1)));
    ASSERT_TRUE(QFile::exists(printout(2))) << "the partner's card replaced the own";
    EXPECT_FALSE(QFile::exists(printout(3)));
    EXPECT_EQ(printtest::pdfPages(printout(1)), 1);
    EXPECT_EQ(printtest::pdfPages(printout(2)), 1);
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    const auto& told = prompts.script.asked.back();
    EXPECT_EQ(told.style & 0x70, int(platform::vbInformation));
    EXPECT_EQ(told.text, QStringLiteral("VEK printed into the PDF file 'printout.pdf' in the folder '%1'.\n"
                                        "Later printouts go into the same folder under new names ('printout (2).pdf' "
                                        "and so on), so that none replaces another.")
                             .arg(home.home()));
    // The first is the own card, the second the partner's: printed alone, the partner's card matches
    // the second and not the first; it goes beside them without a word.
    w.printing->MPrintPartner_Click();
    ASSERT_TRUE(QFile::exists(printout(3)));
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    const QImage own = namesBand(printout(1)), partner = namesBand(printout(2)), alone = namesBand(printout(3));
    ASSERT_FALSE(alone.isNull());
    EXPECT_LE(printtest::differentPixels(partner, alone), 2);
    EXPECT_GE(printtest::differentPixels(own, alone), 50);
}

TEST_F(PrintWindowTest, BothCardsWithNoAtTheAlertStillPrintsThePartners) {
    startFilled();
    MainWindow& w = win();
    w.Myprinter.PageWidthInches = 7.9;
    prompts.script.msgAnswers = {platform::vbNo};
    w.printing->MPrintBoth_Click();
    EXPECT_EQ(alertsAsked(), 1);
    ASSERT_TRUE(QFile::exists(printout(1)));
    EXPECT_EQ(printtest::pdfPages(printout(1)), 1);
    EXPECT_FALSE(QFile::exists(printout(2)));
    // Which card it is: the partner's and the own card printed alone afterwards.
    w.printing->MPrintPartner_Click();
    w.printing->MPrint_Click();
    ASSERT_TRUE(QFile::exists(printout(3)));
    const QImage printed = namesBand(printout(1));
    EXPECT_LE(printtest::differentPixels(printed, namesBand(printout(2))), 2) << "not the partner's card";
    EXPECT_GE(printtest::differentPixels(printed, namesBand(printout(3))), 50) << "the own card";
}

// An earlier printout, of this run or another, is never written over.
TEST_F(PrintWindowTest, PrintoutGoesBesideAnEarlierFile) {
    startFilled();
    MainWindow& w = win();
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier printout");
    }
    w.printing->WidthAlertShown = true;
    w.printing->MPrint_Click();
    EXPECT_EQ(home.read(pdf), QByteArray("an earlier printout"));
    ASSERT_TRUE(QFile::exists(printout(2)));
    EXPECT_EQ(printtest::pdfPages(printout(2)), 1);
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_TRUE(prompts.script.lastText().contains(QStringLiteral("'printout (2).pdf'")))
        << prompts.script.lastText().toStdString();
}

TEST_F(PrintWindowTest, SecondaryMethodPrintsOnePage) {
    startFilled();
    MainWindow& w = win();
    w.printing->mPrintAlt_Click();
    ASSERT_EQ(w.PrintMethod, 2);
    const Snapshot before = snapshot();
    w.printing->MPrint_Click();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    const QSizeF drawn = printtest::drawnImageInches(pdf);
    // The width rule is the same as for the primary method: the printable width, held to 8.1
    // inches.
    EXPECT_NEAR(drawn.width(), std::min(w.Myprinter.PageWidthInches, 8.1), 0.01);
    expectUnchanged(before);
}

TEST_F(PrintWindowTest, FitModeAndZoomComeBackAfterAPrint) {
    startFilled();
    MainWindow& w = win();
    w.view->MFitScreenWidth_Click();
    ASSERT_TRUE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
    const Snapshot before = snapshot();
    w.printing->mPrintToClipboard_Click();
    expectUnchanged(before);
    // ZoomFactors[0] is the factor of the fit modes, which snapshot() keeps as fitFactor. At a
    // factor of 0.5 the card would be 1198 pixels wide; 2 pixels are left for rounding.
    EXPECT_NEAR(w.ui->P1->width(), 2396 * w.zoom.ZoomFactors[0], 2);
}

TEST_F(PrintWindowTest, NoPrinterAtAllTellsTheUserAndRestores) {
    startFilled();
    MainWindow& w = win();
    const Snapshot before = snapshot();
    qputenv("VEK_NO_DEFAULT_PRINTER", "1");
    // Drops the printer the window already holds, so that the run has to look for one and finds no
    // default.
    w.printing->dc.reset();
    w.printing->MPrint_Click();
    // Removed right after the click and before the first assertion, because a failing ASSERT
    // returns at once and would leave the variable set for the tests that follow.
    qunsetenv("VEK_NO_DEFAULT_PRINTER");
    ASSERT_GE(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_TRUE(prompts.script.lastText().contains(QStringLiteral("could not print the card")));
    expectUnchanged(before);
}

// While a print waits for the user (the built-in printer's note, the export name prompt), the
// hourglass stays on the main window and the box keeps its own pointer; afterwards the window's
// pointer is as before.
TEST_F(PrintWindowTest, HourglassIsTheMainWindowsOnly) {
    startFilled();
    MainWindow& w = win();
    struct Watch : platform::ScriptedPrompts {
        MainWindow* w = nullptr;
        int asked = 0, appWide = 0, windowBusy = 0;
        void look() {
            ++asked;
            if (QGuiApplication::overrideCursor()) ++appWide;
            if (w->cursor().shape() == Qt::WaitCursor) ++windowBusy;
        }
        int msgBox(const QString& text, int style, const QString& title) override {
            look();
            return ScriptedPrompts::msgBox(text, style, title);
        }
        QString inputBox(const QString& prompt, const QString& title, const QString& def) override {
            look();
            return ScriptedPrompts::inputBox(prompt, title, def);
        }
    } watch;
    watch.w = &w;
    platform::setPrompts(&watch);
    w.printing->WidthAlertShown = true;
    w.printing->MPrint_Click();
    w.printing->mPrintToDiskPNG_Click();
    platform::setPrompts(&prompts.script);
    EXPECT_EQ(watch.asked, 2) << "the note and the name prompt";
    EXPECT_EQ(watch.appWide, 0);
    EXPECT_EQ(watch.windowBusy, 2);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_NE(w.cursor().shape(), Qt::WaitCursor);
}
