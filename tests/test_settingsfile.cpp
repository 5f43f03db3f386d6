// The settings file: the exact text written, what reads back, the reader's number and key rules,
// and the errors that end start-up with their step.
#include "app/settingsfile.h"
#include "support/case_names.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app;
using platform::TextReader;

namespace app {
// Readable failures: every option on one line.
void PrintTo(const Settings& s, std::ostream* os) {
    *os << "{name=" << s.MyName.toStdString() << " number=" << s.MyNumber.toStdString() << " mono=" << s.MMono
        << " color=" << s.MColor << " zoom=" << s.ZoomIndex << " fitW=" << s.MFitScreenWidth
        << " fitH=" << s.MFitScreenHeight << " smaller=" << s.mSmallerTextFont << " normal=" << s.mNormalTextFont
        << " larger=" << s.mLargerTextFont << " big=" << s.mBigTextFont << " bold=" << s.mBold
        << " printAlt=" << s.mPrintAlt << " method=" << s.PrintMethod
        << " printer=" << s.Myprinter.Devicename.toStdString() << "/" << s.Myprinter.PaperBin
        << " fonts=" << s.Normalfont.toStdString() << "|" << s.Narrowfont.toStdString() << "|"
        << s.Symfont.toStdString() << "|" << s.Suitfont.toStdString() << " fillIn=" << s.mFillIn
        << " scheme=" << s.ColorScheme << " trace=" << s.TraceSetting << "}";
}
}  // namespace app

namespace {

QByteArray fixture(const char* name) { return fixtureBytes(QStringLiteral("settings/") + QLatin1String(name)); }

SettingsEnvironment sampleEnvironment() {
    SettingsEnvironment e;
    e.AppVersionText = QStringLiteral("1.1.2900");
    e.printer = {QStringLiteral("Office"), 1234, 2, 1, 15840, 15480.5f, 12240, 11880.25f, 1, 7, 1, 2.4f};
    e.Myprinter = {QStringLiteral("Office"), 1234, 24, 10.5f, 8.0f, 600, 7};
    e.WinVer = QStringLiteral("Linux 6.1 (Debian GNU/Linux 12)");
    e.screenWidthTwips = 28800;
    e.screenHeightTwips = 16200;
    e.TwipsPerPixel = 15;
    e.actualTwipsX = 15;
    e.actualTwipsY = 15;
    e.applicationPath = QStringLiteral("/usr/bin");
    e.DataFolder = QStringLiteral("/home/ann/Documents/VEK");
    e.currentPath = QStringLiteral("/home/ann/Documents/VEK");
    // The ull suffix makes the whole product 64-bit: 8 * 1024 * 1048576 is 8589934592, which a
    // 32-bit int cannot hold. The extra 600 KiB keeps the total from being a whole number of MiB.
    e.physicalMemoryBytes = 8ull * 1024 * 1048576 + 600 * 1024;
    e.commitLimitBytes = 12ull * 1024 * 1048576;
    e.memoryLoad = 37;
    e.workingSetBytes = 45678912;
    e.peakWorkingSetBytes = 1234567890;
    return e;
}

// One set of options serves the golden write, the round trips and the golden read, so each value
// has to be one that the reader accepts and gives back unchanged. Symfont stays at its default
// because the reader ignores that key.
Settings sampleSettings() {
    Settings s;
    s.MyName = QStringLiteral("Ann Other");
    s.MyNumber = QStringLiteral("K123456");
    s.MMono = true;
    s.ZoomIndex = 7;
    s.MFitScreenHeight = true;
    // Exactly one text size is on: the normal size is on by default and has to be cleared when the
    // larger one is set.
    s.mNormalTextFont = false;
    s.mLargerTextFont = true;
    s.mBold = true;
    s.mPrintAlt = true;
    // Reading PrintAlt=1 sets method 2, so any other number here would not compare equal after a
    // round trip.
    s.PrintMethod = 2;
    // The writer takes the Printer line from the environment, not from these settings. Name and
    // bin must therefore match sampleEnvironment(), or the values read back would differ from the
    // ones expected.
    s.Myprinter = {QStringLiteral("Office"), 7};
    // Must be one of the names in installed(), otherwise the reader drops it and keeps the default
    // font.
    s.Narrowfont = QStringLiteral("Liberation Sans Narrow");
    s.mFillIn = true;
    s.ColorScheme = 255;
    s.TraceSetting = true;
    return s;
}

// Installed fonts for the font test: the names report back exactly as asked only for these.
bool installed(const QString& name) {
    // The comparison is case-sensitive, which is why "arial narrow" is refused while "Arial
    // Narrow" passes.
    return QStringList{QStringLiteral("Arial"), QStringLiteral("Arial Narrow"), QStringLiteral("Symbol"),
                       QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans")}
        .contains(name);
}

// The font test and the locale are handed in, so results do not depend on the fonts or regional
// settings of the machine running the tests. ItemUnderTheUsersLocale swaps the locale to show its
// effect.
SettingsReadContext context() {
    SettingsReadContext c;
    c.fontTest = installed;
    c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return c;
}

// Reads from memory into the Settings passed in. Fields whose keys are absent keep what they held
// before, so a test can preset a field and see whether the text touched it. Handler calls, the
// file version and the trace switch come back in the result, and a StepError passes through to the
// caller.
SettingsReadResult readText(const QByteArray& text, Settings& s, const SettingsReadContext& c = context()) {
    TextReader in = TextReader::fromBytes(text);
    return readSettings(in, s, c);
}

// Latin-1 maps each byte to one character, so positions in a line are also byte columns. Text that
// ends with a line end gives one empty last entry.
QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    return lines;
}

}  // namespace

// Covers the whole text with most options changed, where the tests below each isolate one layout
// rule. GoldenFileReadsBack reads the same golden.ini, so a change of format or of the sample
// values affects both tests.
TEST(SettingsWriter, WritesTheGoldenText) {
    const QByteArray written = writeSettings(sampleSettings(), sampleEnvironment());
    const QByteArray golden = fixture("golden.ini");
    expectGolden(written, golden, QStringLiteral("settings-golden-actual.ini"));
}

TEST(SettingsWriter, CommentColumnAndEnvironmentColumn) {
    const QStringList lines = linesOf(writeSettings(Settings{}, sampleEnvironment()));
    // An apostrophe, a blank and 87 asterisks make 89 characters, the same width that the next
    // check asks of the second line.
    EXPECT_EQ(lines[0], QStringLiteral("' ") + QString(87, QLatin1Char('*')));
    EXPECT_EQ(lines[1].size(), 89);
    EXPECT_EQ(lines[5], QStringLiteral("'Program version: 1.1.2900"));
    // No name or number: the settings start with Mono=; zoom 4 is six characters, 29 blanks, the comment.
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Mono=0")));
    // Options are padded to 35 characters: 6 for "Zoom=4" plus 29 blanks. Two more blanks precede
    // the apostrophe, which puts it at index 37.
    EXPECT_EQ(lines[9], QStringLiteral("Zoom=4") + QString(29, QLatin1Char(' ')) +
                            QStringLiteral("  'Zoom level.  If out of range, a valid default will be used"));
    EXPECT_EQ(lines[9].indexOf(QLatin1Char('\'')), 37);  // the 38th character
    // "ColorScheme=-1" has 14 characters, so 21 blanks fill the same 35. The -1 is what a Settings
    // holds before anything has been read into it.
    EXPECT_TRUE(lines.contains(QStringLiteral("ColorScheme=-1") + QString(21, QLatin1Char(' ')) +
                               QStringLiteral("  'Global color scheme: 0=Dunvar, 1=Black, 2-16777215=actual value")));
    // Every environment value starts in column 26.
    const qsizetype env = lines.indexOf(QStringLiteral("' Environment information (technical stuff for problem solving)..."));
    ASSERT_GT(env, 0);
    for (qsizetype i = env + 2; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // Blank lines and sub-headings ending in a colon carry no value, so the column rule does
        // not apply to them.
        if (l.isEmpty() || l.endsWith(QLatin1Char(':')))
            continue;
        // Must be an ASSERT, because the next two checks index character 25 and a shorter line
        // would be read past its end.
        ASSERT_GT(l.size(), 25) << qPrintable(l);
        EXPECT_NE(l[25], QLatin1Char(' ')) << qPrintable(l);
        // Together with the check above this fixes the start exactly: a blank at index 24 and text
        // at index 25 mean the value neither begins earlier nor later.
        EXPECT_EQ(l[24], QLatin1Char(' ')) << qPrintable(l);
    }
    // The file ends with the last environment line and its line end.
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("'    Peak Memory usage:  1,234,567,890")));
    EXPECT_EQ(lines.last(), QString());
}

// "Name=" and 40 letters make 45 characters, more than the usual 35, and the column moves to 45
// for the following lines too. The Name line itself needs no padding, just the two blanks before
// its comment.
TEST(SettingsWriter, LongNameWidensTheColumn) {
    Settings s;
    s.MyName = QString(40, QLatin1Char('n'));
    const QStringList lines = linesOf(writeSettings(s, sampleEnvironment()));
    EXPECT_EQ(lines[7], QStringLiteral("Name=") + s.MyName + QStringLiteral("  'User name"));
    EXPECT_EQ(lines[8].indexOf(QStringLiteral("  '")), 45);
    EXPECT_EQ(lines[8], QStringLiteral("Mono=0").leftJustified(45) + QStringLiteral("  'forced Monochrome printing: 0=no, 1=yes"));
}

// The Printer line is left out once its text reaches the column. With 27 letters, 8 + 27 = 35 and
// it is dropped; with 26 it is 34 long, gets one blank of padding and then the usual two, hence
// three blanks before the apostrophe.
TEST(SettingsWriter, PrinterLineOnlyWhenShorterThanTheColumn) {
    SettingsEnvironment e = sampleEnvironment();
    e.printer.DeviceName = QString(27, QLatin1Char('p'));  // "Printer=" and 27: 35, the column
    EXPECT_FALSE(writeSettings(Settings{}, e).contains("Printer="));
    e.printer.DeviceName.chop(1);
    EXPECT_TRUE(writeSettings(Settings{}, e).contains("Printer=" + QByteArray(26, 'p') + "   'Printer\r\n"));
}

// "Number=" and 40 digits make 47 characters, past the usual column of 35. The comment must still
// follow after two blanks, and the options after it must each start on a line of their own, down
// to Trace.
TEST(SettingsWriter, OverlongLinesKeepEveryLaterLine) {
    Settings s;
    s.MyNumber = QString(40, QLatin1Char('7'));
    const QByteArray text = writeSettings(s, sampleEnvironment());
    EXPECT_TRUE(text.contains("Number=" + QByteArray(40, '7') + "  'User's Dunvar ID number\r\nMono=0"));
    EXPECT_TRUE(text.contains("\r\nTrace=0"));
}

// Carriage return and line feed each become a blank, so "Ann\r\nZoom=9" is written as "Ann
// Zoom=9". If the break survived, the reader would see a Zoom line of its own and change the zoom
// from 4 to 9, and the font name would switch tracing on in the same way.
TEST(SettingsWriter, ValuesCannotCarryALineBreak) {
    Settings s;
    s.MyName = QStringLiteral("Ann\r\nZoom=9");
    s.Normalfont = QStringLiteral("Arial\nTrace=1");
    const QByteArray text = writeSettings(s, sampleEnvironment());
    EXPECT_TRUE(text.contains("Name=Ann  Zoom=9"));
    Settings back;
    readText(text, back);
    EXPECT_EQ(back.ZoomIndex, 4);
    EXPECT_FALSE(back.TraceSetting);
    // The two blanks inside the name come back as well: blanks alone do not end a value, although
    // two of them precede the comment the writer adds.
    EXPECT_EQ(back.MyName, QStringLiteral("Ann  Zoom=9"));
}

TEST(SettingsWriter, FileIsReplacedWholeOrKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(SettingsFileName));
    ASSERT_TRUE(writeSettingsFile(path, sampleSettings(), sampleEnvironment()));
    QString error;
    // The folder "gone" does not exist, so the write must return false and fill in the error text.
    // The error pointer may be omitted, as the first call does.
    EXPECT_FALSE(writeSettingsFile(dir.filePath(QStringLiteral("gone/VEK.Ini")), Settings{}, sampleEnvironment(), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so its CR LF line ends are compared exactly as
    // they were written.
    EXPECT_EQ(f.readAll(), writeSettings(sampleSettings(), sampleEnvironment()));
}

TEST(SettingsRoundTrip, ReadsBackTheOptions) {
    Settings written = sampleSettings();
    // This font passes installed(), so its absence after reading is due to the key being ignored
    // and not to the font test.
    written.Symfont = QStringLiteral("DejaVu Sans");  // never taken from the file
    Settings back;
    const SettingsReadResult r = readText(writeSettings(written, sampleEnvironment()), back);
    Settings expected = written;
    expected.Symfont = Settings{}.Symfont;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(r.FileVersion, QStringLiteral("1.1.2900"));
    // Trace=1 has two effects: the option itself, covered by the comparison of the settings, and
    // this request to trace at once.
    EXPECT_TRUE(r.TraceAll);
    EXPECT_TRUE(r.printerSelection);
    // Calls are listed in the order of their lines in the file. Fit=2 and ColorScheme produce one
    // each, while options such as Mono, Bold and Zoom produce none. The 1 is the menu item and the
    // 255 the scheme.
    const std::vector<SettingsHandlerCall> calls = {{SettingsHandlerCall::FitScreenHeight, 0, 0},
                                                    {SettingsHandlerCall::ColorScheme, 1, 255}};
    EXPECT_EQ(r.calls, calls);
}

// The file does contain the sample printer, but PrintAlt=0 makes the reader pass over it.
TEST(SettingsRoundTrip, PrinterOnlyWithTheAlternateMethod) {
    Settings written = sampleSettings();
    written.mPrintAlt = false;
    written.PrintMethod = 3;
    Settings back;
    // Differs both from the default and from the printer in the file, so either an overwrite or a
    // reset would show.
    back.Myprinter = {QStringLiteral("Before"), 3};
    readText(writeSettings(written, sampleEnvironment()), back);
    EXPECT_EQ(back.Myprinter, (Settings::PrinterChoice{QStringLiteral("Before"), 3}));
    EXPECT_FALSE(back.mPrintAlt);
    EXPECT_EQ(back.PrintMethod, 3);
}

// An untouched Settings does not come back quite the same: the scheme -1 is outside 0 to 16777215
// and turns into 0. The handler is still called, with item 0, whereas the Fit line of a default
// file causes no call.
TEST(SettingsRoundTrip, DefaultsReadBackWithTheStandardScheme) {
    Settings back;
    // A preset other than 0 proves that the reader stores the 0 itself instead of leaving the
    // field alone.
    back.ColorScheme = 77;
    const SettingsReadResult r = readText(writeSettings(Settings{}, sampleEnvironment()), back);
    Settings expected;
    expected.ColorScheme = 0;  // -1 written before any read: the standard scheme
    EXPECT_EQ(back, expected);
    const std::vector<SettingsHandlerCall> calls = {{SettingsHandlerCall::ColorScheme, 0, 0}};
    EXPECT_EQ(r.calls, calls);
    EXPECT_FALSE(r.TraceAll);
}

// One text with two expected results: value is the double from leadingNumber, and n is the whole
// number that settingsNumber makes from it.
struct NumberCase {
    const char* text;
    double value;
    long n;
};
VEK_ROW_NAMES(NumberCase, return caseName(row.text);)

class NumberRules : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRules, LeadingNumeral) {
    EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(GetParam().text)), GetParam().value) << GetParam().text;
    EXPECT_EQ(settingsNumber(QString::fromLatin1(GetParam().text)), GetParam().n) << GetParam().text;
}

// Blanks are dropped even between digits, so " 1 2 " gives 12, but a tab ends the numeral. Halves
// round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. D works as an exponent
// letter like E. Hexadecimal of up to four digits is taken as a signed 16-bit number, so &HFFFF is
// -1 while &H10000 is 65536. The lowest value is spelled -2147483647L - 1 because 2147483648 does
// not fit a 32-bit long.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRules,
    ::testing::Values(NumberCase{"5", 5, 5}, NumberCase{"", 0, 0}, NumberCase{"abc", 0, 0}, NumberCase{" 1 2 ", 12, 12},
                      NumberCase{"5 '", 5, 5}, NumberCase{"5'x", 5, 5}, NumberCase{"- 3", -3, -3},
                      NumberCase{"+4", 4, 4}, NumberCase{"--4", 0, 0}, NumberCase{"2.5", 2.5, 2},
                      NumberCase{"3.5", 3.5, 4}, NumberCase{"-2.5", -2.5, -2}, NumberCase{".5", 0.5, 0},
                      NumberCase{"1.5.3", 1.5, 2}, NumberCase{"1,5", 1, 1}, NumberCase{"1e3", 1000, 1000},
                      NumberCase{"1D2", 100, 100}, NumberCase{"2E-1", 0.2, 0}, NumberCase{"1e", 1, 1},
                      NumberCase{"7x", 7, 7}, NumberCase{"\t5", 0, 0}, NumberCase{"&H10", 16, 16},
                      NumberCase{"&hff", 255, 255}, NumberCase{"&HFFFF", -1, -1}, NumberCase{"&H10000", 65536, 65536},
                      NumberCase{"&HFFFFFFFF", -1, -1}, NumberCase{"&O17", 15, 15}, NumberCase{"&O8", 0, 0},
                      NumberCase{"&X1", 0, 0}, NumberCase{"2147483647", 2147483647, 2147483647},
                      NumberCase{"-2147483648", -2147483648.0, -2147483647L - 1}),
    RowName());

// The range is checked after rounding: 2147483647.5 lies between the largest value and 2147483648,
// goes to the even one and so is too big. 1e400 is beyond a double, and &H100000000 needs 33 bits.
TEST(NumberRules, BeyondRangeRaisesOverflow) {
    for (const char* text : {"2147483648", "-2147483649", "2147483647.5", "1e400", "&H100000000"}) {
        try {
            settingsNumber(QString::fromLatin1(text));
            // ADD_FAILURE records the miss and lets the loop go on to the other texts; FAIL would
            // leave the test at the first one.
            ADD_FAILURE() << text;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::ErrOverflow) << text;
        }
    }
}

struct ReadCase {
    const char* name;
    const char* text;
    std::function<void(Settings&)> expect;  // applied to a default Settings: what the file changes
};
VEK_ROW_NAMES(ReadCase, return caseName(row.name);)

class ReaderRules : public ::testing::TestWithParam<ReadCase> {};

// Compares the whole Settings, so a line that also alters an unrelated field fails its case. An
// empty function in a row means that the text must change nothing.
TEST_P(ReaderRules, Effect) {
    Settings before;
    // Bold is on beforehand, so the rows that expect it off show a real change, and "Bold=1  'x"
    // shows that a comment does not spoil the 1.
    before.mBold = true;
    before.ZoomIndex = 4;
    Settings read = before;
    readText(GetParam().text, read);
    Settings expected = before;
    GetParam().expect(expected);
    EXPECT_EQ(read, expected) << GetParam().name;
}

// Zoom values out of range are skipped, and text without a numeral counts as 0, so "Zoom=abc" is
// skipped too. The scheme instead falls back to 0. Order matters for printing: Printer and
// PaperBin count only after a PrintAlt=1 line, so the same three lines in another order give a
// different result. Without PrintAlt the bin is not even converted, which is why 40000 passes here
// but overflows in ReaderErrors.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderRules,
    ::testing::Values(
        ReadCase{"capitals and blanks", " ZOOM = 7\r\n", [](Settings& s) { s.ZoomIndex = 7; }},
        ReadCase{"zoom 0", "Zoom=0\r\n", [](Settings&) {}},
        ReadCase{"zoom 12", "Zoom=12\r\n", [](Settings&) {}},
        ReadCase{"zoom abc", "Zoom=abc\r\n", [](Settings&) {}},
        ReadCase{"zoom then blank and apostrophe", "Zoom=5 'five\r\n", [](Settings& s) { s.ZoomIndex = 5; }},
        ReadCase{"bold with comment", "Bold=1  'x\r\n", [](Settings&) {}},
        ReadCase{"bold starting with an apostrophe", "Bold='1\r\n", [](Settings& s) { s.mBold = false; }},
        ReadCase{"bold 2", "Bold=2\r\n", [](Settings& s) { s.mBold = false; }},
        ReadCase{"no equals sign", "Zoom 7\r\nrubbish\r\n", [](Settings&) {}},
        ReadCase{"unknown key", "Colour=1\r\nzoomy=3\r\n", [](Settings&) {}},
        ReadCase{"tab is text", "Zoom=\t7\r\n", [](Settings&) {}},
        ReadCase{"equals in the value", "Name=a=b\r\n", [](Settings& s) { s.MyName = QStringLiteral("a=b"); }},
        ReadCase{"empty name", "Name=\r\n", [](Settings& s) { s.MyName = QString(); }},
        ReadCase{"long digit member number", "Number=99999999999\r\n",
                 [](Settings& s) { s.MyNumber = QStringLiteral("99999999999"); }},
        ReadCase{"mono and color", "Mono=1\r\nColor=1\r\n", [](Settings& s) { s.MMono = s.MColor = true; }},
        ReadCase{"fit 0", "Fit=0\r\n", [](Settings&) {}},
        ReadCase{"fit 1", "Fit=1\r\n", [](Settings& s) { s.MFitScreenWidth = true; }},
        ReadCase{"fit 2", "Fit=2\r\n", [](Settings& s) { s.MFitScreenHeight = true; }},
        ReadCase{"font size 3", "FontSize=3\r\n", [](Settings& s) { s.mNormalTextFont = false; s.mBigTextFont = true; }},
        ReadCase{"font size 9", "FontSize=9\r\n", [](Settings&) {}},
        ReadCase{"older key smaller", "smaller=1\r\n", [](Settings& s) { s.mSmallerTextFont = true; }},
        ReadCase{"print alt", "PrintAlt=1\r\n", [](Settings& s) { s.mPrintAlt = true; s.PrintMethod = 2; }},
        ReadCase{"printer before print alt", "Printer=Lab\r\nPaperBin=4\r\nPrintAlt=1\r\n",
                 [](Settings& s) { s.mPrintAlt = true; s.PrintMethod = 2; }},
        ReadCase{"printer after print alt", "PrintAlt=1\r\nPrinter=Lab\r\nPaperBin=4\r\n",
                 [](Settings& s) {
                     // All three fields change only because PrintAlt comes first; the row before,
                     // with PrintAlt last, leaves Myprinter alone.
                     s.mPrintAlt = true;
                     s.PrintMethod = 2;
                     s.Myprinter = {QStringLiteral("Lab"), 4};
                 }},
        ReadCase{"empty printer and bin 0", "PrintAlt=1\r\nPrinter=\r\nPaperBin=0\r\n",
                 [](Settings& s) { s.mPrintAlt = true; s.PrintMethod = 2; }},
        ReadCase{"big paper bin without print alt", "PaperBin=40000\r\n", [](Settings&) {}},
        ReadCase{"installed font", "Normalfont=Liberation Sans Narrow\r\nSuitfont=DejaVu Sans\r\n",
                 [](Settings& s) {
                     s.Normalfont = QStringLiteral("Liberation Sans Narrow");
                     s.Suitfont = QStringLiteral("DejaVu Sans");
                 }},
        ReadCase{"font in the wrong case", "Normalfont=arial narrow\r\n", [](Settings&) {}},
        ReadCase{"font with a blank and a comment", "Narrowfont=Arial Narrow 'x\r\n", [](Settings&) {}},
        ReadCase{"marks font never", "Symfont=Arial\r\n", [](Settings&) {}},
        ReadCase{"fill-in", "Fillincheckmarks=1\r\n", [](Settings& s) { s.mFillIn = true; }},
        ReadCase{"trace 0", "Trace=0\r\n", [](Settings&) {}},
        ReadCase{"trace 1", "Trace=1\r\n", [](Settings& s) { s.TraceSetting = true; }},
        ReadCase{"scheme -1", "ColorScheme=-1\r\n", [](Settings& s) { s.ColorScheme = 0; }},
        ReadCase{"scheme 16777216", "ColorScheme=16777216\r\n", [](Settings& s) { s.ColorScheme = 0; }},
        ReadCase{"scheme 255", "ColorScheme=255\r\n", [](Settings& s) { s.ColorScheme = 255; }},
        ReadCase{"comments only", "' a\r\n\r\n   \r\n' Zoom=9\r\n", [](Settings&) {}},
        ReadCase{"empty file", "", [](Settings&) {}}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names and requires them
        // to be unique. "scheme -1" becomes "scheme__1", so two row names that differ only in
        // punctuation would collide.
        std::string s = info.param.name;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

// The scheme is the number stored in the settings, and the index is the menu item passed to the
// handler: 0 for the standard scheme, 1 for a colour value.
struct SchemeCase {
    const char* value;
    long scheme;
    int index;
};
VEK_ROW_NAMES(SchemeCase, return caseName(row.value);)

class ColorSchemeRule : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(ColorSchemeRule, SchemeAndMenuItem) {
    Settings s;
    const SettingsReadResult r = readText(QByteArray("ColorScheme=") + GetParam().value + "\r\n", s);
    EXPECT_EQ(s.ColorScheme, GetParam().scheme);
    // An ASSERT because calls[0] is read next, which needs at least one entry.
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0], (SettingsHandlerCall{SettingsHandlerCall::ColorScheme, GetParam().index, GetParam().scheme}));
}

// 16777215 is the last value accepted; one more, or anything negative, gives scheme 0 and item 0.
// Fractions are rounded first, so 0.4 becomes 0 and 1.6 becomes 2. The last row shows that a
// trailing comment is cut off before the value is judged.
INSTANTIATE_TEST_SUITE_P(Cases, ColorSchemeRule,
                         ::testing::Values(SchemeCase{"0", 0, 0}, SchemeCase{"1", 1, 1}, SchemeCase{"255", 255, 1},
                                           SchemeCase{"16777215", 16777215, 1}, SchemeCase{"16777216", 0, 0},
                                           SchemeCase{"-1", 0, 0}, SchemeCase{"0.4", 0, 0}, SchemeCase{"1.6", 2, 1},
                                           SchemeCase{"-5  'old", 0, 0}),
    RowName());

TEST(ColorSchemeRule, ItemUnderTheUsersLocale) {
    SettingsReadContext c = context();
    c.locale = QLocale(QLocale::German, QLocale::Germany);
    Settings s;
    // The numeral stops at the comma (0), but the locale reads 0,6 as a number: item 1.
    const SettingsReadResult r = readText("ColorScheme=0,6\r\n", s, c);
    EXPECT_EQ(s.ColorScheme, 0);
    // Compare the row "0.4" above, which gives item 0: a fraction has to round up to 1 before it
    // selects item 1. Scheme and item come from separate readings of the same text and can
    // therefore disagree.
    EXPECT_EQ(r.calls[0].index, 1);
}

// Each call must carry the value of its own line. If the handler were given just the final
// setting, the first entry would hold 255 as well; the setting itself keeps the last line's value.
TEST(ColorSchemeRule, EachLineCallsTheHandlerWithItsOwnValue) {
    Settings s;
    const SettingsReadResult r = readText("ColorScheme=0\r\nColorScheme=255\r\n", s);
    const std::vector<SettingsHandlerCall> calls = {{SettingsHandlerCall::ColorScheme, 0, 0},
                                                    {SettingsHandlerCall::ColorScheme, 1, 255}};
    EXPECT_EQ(r.calls, calls);
    EXPECT_EQ(s.ColorScheme, 255);
}

struct ErrorCase {
    const char* text;
    int number;
};
VEK_ROW_NAMES(ErrorCase, return caseName(row.text);)

class ReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

// Step 310 stands for reading the lines, after the file has been opened. A plain return from
// readText is a failure here, reported by FAIL.
TEST_P(ReaderErrors, EndStartUpAtStep310) {
    Settings s;
    try {
        readText(GetParam().text, s);
        FAIL() << GetParam().text;
    } catch (const StepError& e) {
        EXPECT_EQ(e.step(), 310);
        EXPECT_EQ(e.number(), GetParam().number);
    }
}

// ColorScheme is stricter than the other keys: with no number in front of the comment it is a type
// mismatch, where "Zoom=abc" is merely ignored. The paper bin has a smaller range than the other
// numbers, since 40000 would fit settingsNumber easily.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderErrors,
                         ::testing::Values(ErrorCase{"ColorScheme=\r\n", platform::ErrTypeMismatch},
                                           ErrorCase{"ColorScheme=abc\r\n", platform::ErrTypeMismatch},
                                           ErrorCase{"ColorScheme='1\r\n", platform::ErrTypeMismatch},
                                           ErrorCase{"Mono=99999999999\r\n", platform::ErrOverflow},
                                           ErrorCase{"Zoom=1e400\r\n", platform::ErrOverflow},
                                           ErrorCase{"PrintAlt=1\r\nPaperBin=40000\r\n", platform::ErrOverflow}),
    RowName());

// The steps record the path taken. Both paths begin with 200 and end with 550; a missing file goes
// through 490 and 500, an existing one through 300, 310 and 400. Neither may alter the settings
// here, as the file holds only a comment.
TEST(SettingsFile, StepsWithAndWithoutAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(SettingsFileName));
    Settings s;
    SettingsReadResult missing = readSettingsFile(path, s, context());
    EXPECT_TRUE(missing.fileMissing);
    EXPECT_EQ(missing.steps, (std::vector<int>{200, 490, 500, 550}));
    EXPECT_EQ(s, Settings{});

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("' comments only\r\n");
    // Closing flushes the buffered text to disk before the reader opens the same path.
    f.close();
    SettingsReadResult found = readSettingsFile(path, s, context());
    EXPECT_FALSE(found.fileMissing);
    EXPECT_EQ(found.steps, (std::vector<int>{200, 300, 310, 400, 550}));
    EXPECT_EQ(s, Settings{});
}

TEST(SettingsFile, UnreadableFileFailsAtStep300) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(SettingsFileName));
    // The path exists but cannot be read as a file, so the reader must fail on opening at step 300
    // and not take the branch for a missing file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(SettingsFileName)));  // a folder in the file's place
    Settings s;
    try {
        readSettingsFile(path, s, context());
        FAIL();
    } catch (const StepError& e) {
        EXPECT_EQ(e.step(), 300);
    }
}

// The round-trip tests would not notice if writer and reader changed their format together.
// Reading the stored file does, and so protects files that were written earlier.
TEST(SettingsFile, GoldenFileReadsBack) {
    Settings back;
    readText(fixture("golden.ini"), back);
    EXPECT_EQ(back, sampleSettings());
}
