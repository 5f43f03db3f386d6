// The settings file on the real window: what the menus and fields write, what a file sets on
// them, the handlers it calls, the printer it selects, and its errors at start-up.
#include "app/help.h"
#include "app/settings.h"
#include "app/settingsfile.h"
#include "app/tracelog.h"
#include "platform/printers.h"
#include "support/window_fixture.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>

namespace {

// The 15 in the file name must match the twips per pixel that the tests set before starting, since
// the layout is stored per pixel scale.
QByteArray smallLayout() { return fixtureBytes(QStringLiteral("layout/small-15.ini")); }

// Each test puts its files in the home folder, starts the real window and then looks at three
// things: the window's state, the written file and the trace. A start that ends the program sets
// ended, so tests check it before they touch the window.
class SettingsGlueTest : public WindowTest {
protected:
    // The scale and both files have to be in place before start(), because the settings and the
    // layout are read while the window starts up. The tests write their lines with CR LF ends.
    void startWith(const QByteArray& settings) {
        forms::setTwipsPerPixelOverride(15);
        home.write(QStringLiteral("VEK.Ini"), settings);
        home.write(QStringLiteral("Definitions.Ini"), smallLayout());
        start();
    }
    bool checked(const char* item) { return win().menu(QString::fromLatin1(item)).Checked(); }
    // Parses the written file with the program's own reader into a fresh Settings, so a test can
    // compare values instead of text. The font test accepts every name, which keeps the result
    // independent of the fonts installed on the machine.
    app::Settings readBack() {
        app::Settings s;
        app::SettingsReadContext ctx;
        ctx.fontTest = [](const QString&) { return true; };
        app::readSettingsFile(home.abs(QStringLiteral("VEK.Ini")), s, ctx);
        return s;
    }
    // A trace line may still wait in the buffer or may already have gone to Trace.txt, so both are
    // searched. Despite the name there is no starting point: a match from start-up counts as well.
    bool tracedSince(const QString& text) {
        for (const QString& line : win().trace->buffer())
            if (line.contains(text)) return true;
        return home.read(QStringLiteral("Trace.txt")).contains(text.toUtf8());
    }
};

TEST_F(SettingsGlueTest, IniWriteTakesTheOptionsFromTheMenusAndFields) {
    startWith("' settings\r\n");
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    m.doc.MyName = QStringLiteral("Ann Other");
    m.doc.MyNumber = QStringLiteral("K123");
    m.zoom.ZoomIndex = 7;
    for (const char* item : {"MMono", "mBold", "mFillIn", "mLargerTextFont", "MFitScreenHeight"})
        m.menu(QString::fromLatin1(item)).setChecked(true);
    // Ticking a menu item here does not untick its neighbours, so the normal size is cleared by
    // hand; otherwise two text sizes would be ticked when the file is written.
    m.menu(QStringLiteral("mNormalTextFont")).setChecked(false);
    m.pens.ColorScheme = 255;
    m.settings->IniWrite();
    const QByteArray file = home.read(QStringLiteral("VEK.Ini"));
    // The file began as the single line "' settings", so this start shows that it was written anew
    // and not appended to.
    EXPECT_TRUE(file.startsWith("' ****")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\n'Program version: 1.1.29(00)\r\n"));
    EXPECT_TRUE(file.contains("'    Documents path:     " + home.data().toUtf8() + "\r\n"));
    const app::Settings s = readBack();
    EXPECT_EQ(s.MyName, QStringLiteral("Ann Other"));
    EXPECT_EQ(s.MyNumber, QStringLiteral("K123"));
    EXPECT_EQ(s.ZoomIndex, 7);
    EXPECT_TRUE(s.MMono);
    EXPECT_FALSE(s.MColor);
    EXPECT_TRUE(s.mBold);
    EXPECT_TRUE(s.mFillIn);
    EXPECT_TRUE(s.mLargerTextFont);
    EXPECT_TRUE(s.MFitScreenHeight);
    EXPECT_EQ(s.ColorScheme, 255);
    EXPECT_EQ(s.Normalfont, QStringLiteral("Arial"));
    EXPECT_TRUE(tracedSince(QStringLiteral("IniWrite")));
}

TEST_F(SettingsGlueTest, AFileSetsTheMenusAndFieldsAndCallsItsHandlers) {
    // The numbers choose among menu items: Fit=1 ticks the fit to width and FontSize=3 ticks the
    // big text font, while the normal size loses its tick.
    startWith("Name=Bea\r\nNumber=77\r\nZoom=7\r\nFit=1\r\nFontSize=3\r\nBold=1\r\nColor=1\r\n"
              "Narrowfont=Arial\r\nSuitfont=No Such Font\r\nColorScheme=255\r\n");
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    EXPECT_EQ(m.doc.MyName, QStringLiteral("Bea"));
    EXPECT_EQ(m.doc.MyNumber, QStringLiteral("77"));
    EXPECT_EQ(m.zoom.ZoomIndex, 7);
    EXPECT_TRUE(checked("MFitScreenWidth"));
    EXPECT_FALSE(checked("MFitScreenHeight"));
    EXPECT_TRUE(checked("mBigTextFont"));
    EXPECT_FALSE(checked("mNormalTextFont"));
    EXPECT_TRUE(checked("mBold"));
    EXPECT_TRUE(checked("MColor"));
    EXPECT_FALSE(checked("MMono"));
    EXPECT_EQ(m.fonts.Narrowfont, QStringLiteral("Arial"));
    EXPECT_EQ(m.fonts.Suitfont, QStringLiteral("Symbol"));  // not installed: the default stays
    // The colour-scheme line ticks "Custom..." and keeps the pen colour it read.
    EXPECT_EQ(m.pens.ColorScheme, 255);
    // The second argument picks one item of the colour-scheme menu. 255 is a colour and not an
    // index, so the tick belongs on the custom item and not on item 0.
    EXPECT_TRUE(m.menu(QStringLiteral("mcolorscheme"), m.pens.CustomSchemeIndex).Checked());
    EXPECT_FALSE(m.menu(QStringLiteral("mcolorscheme"), 0).Checked());
    // The tick alone could have been set directly; the trace line shows that the item's handler
    // ran too.
    EXPECT_TRUE(tracedSince(QStringLiteral("MFitScreenWidth")));
    EXPECT_TRUE(tracedSince(QStringLiteral("Initialize step 310: VEK.Ini opened successfully in ") + home.data()));
    EXPECT_FALSE(m.flags.FirstStart);
}

TEST_F(SettingsGlueTest, TraceLineSwitchesVerboseTracingOn) {
    startWith("Trace=1\r\n");
    ASSERT_FALSE(ended);
    EXPECT_TRUE(win().flags.TraceAll);
    EXPECT_TRUE(win().flags.TraceSetting);
    win().flags.TraceAll = false;  // Alt+F3 switches only the tracing
    win().settings->IniWrite();
    // The line is written from TraceSetting, so Trace=1 survives although TraceAll is now off. The
    // blank after the value ends it, so that Trace=10 would not match.
    EXPECT_TRUE(home.read(QStringLiteral("VEK.Ini")).contains("\r\nTrace=1 "));
}

TEST_F(SettingsGlueTest, AReadErrorNamesTheSettingsFileAndItsStep) {
    // The answer is queued first because the message box comes up during start-up, inside
    // startWith.
    prompts.script.msgAnswers = {platform::vbOK};
    // The colour line without a value is the error; a plain Zoom=5 reads well.
    startWith("Zoom=5\r\nColorScheme=\r\n");
    EXPECT_TRUE(ended);
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    const auto& box = prompts.script.asked.back();
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("The 'VEK.Ini' file in '%1' contains errors at Step#: 310\n\n").arg(home.data())))
        << box.text.toStdString();
    EXPECT_EQ(box.style, platform::vbOKCancel | platform::vbExclamation);
    // OK deletes the file; the next start recreates it.
    EXPECT_FALSE(home.exists(QStringLiteral("VEK.Ini")));
    const QByteArray trace = home.read(QStringLiteral("Trace.txt"));
    EXPECT_TRUE(trace.contains("Initialize step 310: VEK.Ini opened successfully in "));
    EXPECT_TRUE(trace.contains("after step 310"));
}

TEST_F(SettingsGlueTest, FirstRunEndsWithFitToWidthWrittenAndTheHelpShown) {
    // startWith is not used here because it would write VEK.Ini, and it is the absence of that
    // file that makes this a first run.
    forms::setTwipsPerPixelOverride(15);
    home.write(QStringLiteral("Definitions.Ini"), smallLayout());
    start();
    ASSERT_FALSE(ended);
    EXPECT_TRUE(win().flags.FirstStart);
    EXPECT_TRUE(checked("MFitScreenWidth"));
    const QByteArray file = home.read(QStringLiteral("VEK.Ini"));
    EXPECT_TRUE(file.contains("\r\nFit=1 ")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\nColorScheme=0 "));
    EXPECT_TRUE(win().help->showing());
    EXPECT_TRUE(tracedSince(QStringLiteral("Initialize step 490: VEK.Ini not found in ") + home.data()));
}

// A first run is built once, at the fit to the screen's width, instead of at the standard zoom and
// then again fitted; every line of its trace is written at once, to count the builds.
TEST_F(SettingsGlueTest, AFirstRunBuildsTheCardOnceAtTheFittedSize) {
    // The steps of a start are spelled out because TraceAll has to be set after the window is
    // built and before Form_Load runs.
    forms::setTwipsPerPixelOverride(15);
    home.write(QStringLiteral("Definitions.Ini"), smallLayout());
    platform::setFakePointer(true);
    w = std::make_unique<MainWindow>();
    w->flags.TraceAll = true;
    try {
        // The program's end arrives as an exception. It is caught and noted, so that the assertion
        // below reports it.
        w->frame->Form_Load();
    } catch (const forms::ProgramEnd&) {
        ended = true;
    }
    ASSERT_FALSE(ended || w->Ended);
    int builds = 0;
    QStringList drawn;
    for (const QString& line : QString::fromLatin1(home.read(QStringLiteral("Trace.txt"))).split(QLatin1Char('\n'))) {
        // Drops the first word of the trace line and keeps the message. The comparison with
        // "Initialize" is exact, so lines such as "Initialize step 490: ..." do not count as
        // builds.
        const QString message = line.trimmed().section(QLatin1Char(' '), 1);
        if (message == QLatin1String("Initialize")) ++builds;
        // The results lines share the prefix but do not start a drawing, so they are left out.
        if (message.startsWith(QLatin1String("SetImageSize ")) && !message.startsWith(QLatin1String("SetImageSize results")))
            drawn << message;
    }
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(checked("MFitScreenWidth"));
    ASSERT_NE(win().zoom.ZoomFactors[0], 0);
    // Only ever the fitted size.
    ASSERT_FALSE(drawn.isEmpty());
    // Factor 0 holds the fitted size. It is formatted as a float with up to seven significant
    // digits to match the trace: 0.425 would give "SetImageSize 0.425, 0, 0".
    const QString fitted = QStringLiteral("SetImageSize %1, 0, 0").arg(QString::number(float(win().zoom.ZoomFactors[0]), 'g', 7));
    for (const QString& d : drawn) EXPECT_EQ(d.toStdString(), fitted.toStdString());
    const QByteArray file = home.read(QStringLiteral("VEK.Ini"));
    EXPECT_TRUE(file.contains("\r\nFit=1 ")) << file.toStdString();
    // Fit and zoom level are saved separately: level 4 goes into the file although the card was
    // drawn with factor 0.
    EXPECT_TRUE(file.contains("\r\nZoom=4 "));
    EXPECT_TRUE(file.contains("\r\nColorScheme=0 "));
    EXPECT_TRUE(win().help->showing());
}

TEST_F(SettingsGlueTest, AFailedWriteIsTracedAndTheProgramGoesOn) {
    startWith("' settings\r\n");
    ASSERT_FALSE(ended);
    // The file has to go first, since a folder cannot be made under a name that is taken. Opening
    // a folder for writing fails whatever rights the user has.
    QFile::remove(home.abs(QStringLiteral("VEK.Ini")));
    QDir().mkpath(home.abs(QStringLiteral("VEK.Ini")));  // a folder where the file should be
    win().settings->IniWrite();
    EXPECT_TRUE(QFileInfo(home.abs(QStringLiteral("VEK.Ini"))).isDir());
    // Read from the file alone, not the buffer: the error line must already be on disk.
    EXPECT_TRUE(home.read(QStringLiteral("Trace.txt")).contains("Error in IniWrite 75, "));
}

TEST_F(SettingsGlueTest, AlternatePrintMethodSelectsTheNamedPrinter) {
    // The built-in printer is used so that the test needs no printer installed on the machine.
    const QString pdf = platform::builtinPrinterName();
    ASSERT_TRUE(platform::printerNames().contains(pdf));
    startWith("PrintAlt=1\r\nPrinter=" + pdf.toUtf8() + "\r\nPaperBin=7\r\n");
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    EXPECT_EQ(m.PrintMethod, 2);
    EXPECT_TRUE(checked("mPrintAlt"));
    // Myprinter holds what the settings ask for, Printer is the one in use; here both must agree.
    EXPECT_EQ(m.Myprinter.Devicename, pdf);
    EXPECT_EQ(m.Myprinter.PaperBin, 7);
    EXPECT_EQ(m.Printer.DeviceName, pdf);
    EXPECT_EQ(m.Printer.PaperBin, 7);
    EXPECT_TRUE(m.Myprinter.BitsPerPixel == 24 || m.Myprinter.BitsPerPixel == 8);
    // What is written is the current printer's.
    m.settings->IniWrite();
    const QByteArray file = home.read(QStringLiteral("VEK.Ini"));
    EXPECT_TRUE(file.contains("\r\nPrinter=" + pdf.toUtf8() + " ")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\nPaperBin=7 "));
}

TEST_F(SettingsGlueTest, UnknownPrinterKeepsTheCurrentOne) {
    startWith("PrintAlt=1\r\nPrinter=Nowhere\r\nPaperBin=3\r\n");
    ASSERT_FALSE(ended);
    // The wish is remembered, but nothing of it reaches the printer in use: neither the name nor
    // paper bin 3.
    EXPECT_EQ(win().Myprinter.Devicename, QStringLiteral("Nowhere"));
    EXPECT_NE(win().Printer.DeviceName, QStringLiteral("Nowhere"));
    EXPECT_EQ(win().Printer.PaperBin, 0);
}

// Nearly the same lines as in the test above, less PrintAlt=1. Now even Myprinter stays untouched,
// and the print method is 3 instead of 2.
TEST_F(SettingsGlueTest, PrinterLineIgnoredWithoutTheAlternateMethod) {
    startWith("Printer=Nowhere\r\nPaperBin=3\r\n");
    ASSERT_FALSE(ended);
    EXPECT_NE(win().Myprinter.Devicename, QStringLiteral("Nowhere"));
    EXPECT_EQ(win().Myprinter.PaperBin, 0);
    EXPECT_EQ(win().PrintMethod, 3);
}

}  // namespace
