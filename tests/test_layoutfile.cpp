// The layout definition file: what the writer writes the reader reads back, the exact text of a
// written file, comment skipping and its version rules, bad files, px and the template choice.
#include "app/layoutfile.h"
#include "support/case_names.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app;
using platform::TextReader;

namespace {

// Names are relative to the layout directory of the fixtures, so callers pass a bare file name
// such as golden.ini.
QByteArray fixture(const char* name) { return fixtureBytes(QStringLiteral("layout/") + QLatin1String(name)); }

// A small layout of every kind of record: marks of each symbol, size and colour, a field dragged
// off the card, text fields of each size, and a sparse tab table with a mark in it.
LayoutFile sampleLayout() {
    // The round-trip tests compare a whole LayoutFile with this one, and golden.ini holds the same
    // values, so a change here needs that file and the literal lines in LineShapes changed with
    // it.
    LayoutFile l;
    l.screen = {15, 19200};
    l.textFont = {QStringLiteral("Arial"), QStringLiteral("11.00"), QStringLiteral("14.00"), QStringLiteral("18.00")};
    l.marksFont = {QStringLiteral("Wingdings"), QStringLiteral("18.00"), QStringLiteral("22.00"), QStringLiteral("30.00")};
    // Neighbouring offsets differ, so values read in a wrong order show up: k = 0 gives 1, k = 1
    // gives 11, k = 6 gives 2 and k = 17 gives 27.
    for (int k = 0; k < 18; ++k)
        l.charOffsets.values[std::size_t(k)] = k % 2 ? 10 + k : 1 + k / 6;
    // Members follow the order of a written record: number, position, size, colour, size code,
    // symbol, bits. The final true is hasBits, which the reader sets for nine-item records; the
    // version in sampleContext calls for those.
    l.marks = {
        {1, 318, 245, 17, 21, ColorRed, 1, SymbolCheckmark, 0, true},
        {2, 40, 60, 20, 24, ColorBlack, 2, SymbolCircle, 0, true},
        {3, -12, 1300, 30, 36, ColorBlue, 3, SymbolFilledSquare, 0, true},
    };
    l.texts = {
        {1, 100, 200, 150, 18, ColorBlack, 1, 0},
        {2, 400, 20, 600, 30, ColorBlue, 3, 0},
    };
    // The table is indexed by field number and has one entry more than the count in the file, so
    // 1004 entries are written as count 1003. Numbers above 1000 mean marks: text 1 leads to mark
    // 3 (1003), and mark 3 leads to text 2. Zero entries get no pair in the file.
    l.TabSequence.assign(1004, 0);
    l.TabSequence[1] = 1003;
    l.TabSequence[1003] = 2;
    return l;
}

// The version ends up in the header and decides how the reader takes mark records: with one below
// 1.0.181 the nine-item records of sampleLayout would not read back.
LayoutWriteContext sampleContext() { return {QStringLiteral("1.1.2900"), QStringLiteral("Symbol")}; }

// Runs the whole reader over bytes in memory. A bad file leaves as a StepError, in which case
// version stays untouched; pass nullptr when the version does not matter.
LayoutFile readBytes(const QByteArray& bytes, QString* version = nullptr) {
    TextReader in = TextReader::fromBytes(bytes);
    QString fileVersion;
    LayoutFile l = readLayout(in, fileVersion);
    if (version)
        *version = fileVersion;
    return l;
}

}  // namespace

// Pins the full text, comment lines included. GoldenFileRoundTrip reads the same file, so a new
// golden file has to satisfy the reader as well.
TEST(LayoutWriter, WritesTheGoldenText) {
    const QByteArray written = writeLayout(sampleLayout(), sampleContext());
    const QByteArray golden = fixture("golden.ini");
    expectGolden(written, golden, QStringLiteral("layout-golden-actual.ini"));
}

TEST(LayoutWriter, LineShapes) {
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected lines end in \r, and it yields an empty last element because the text ends with a
    // line end.
    const QList<QByteArray> lines = writeLayout(sampleLayout(), sampleContext()).split('\n');
    ASSERT_GT(lines.size(), 50);
    EXPECT_EQ(lines[0], "' " + QByteArray(71, '*') + "\r");
    EXPECT_EQ(lines[2].size(), 74);  // 73 and the CR
    // The banner text is padded to the width of the star line: 4 + 17 + 33 + 17 + 2 = 73
    // characters before the CR.
    EXPECT_EQ(lines[3], "' **" + QByteArray(17, ' ') + "DO NOT MODIFY OR DELETE THIS FILE" + QByteArray(17, ' ') + "**\r");
    EXPECT_EQ(lines[13], "' Program version: 1.1.2900\r");
    EXPECT_EQ(lines[16], "15,19200\r");
    EXPECT_EQ(lines[19], "\"Arial\",\"11.00\",\"14.00\",\"18.00\"\r");
    EXPECT_EQ(lines[23], "' Symbol font name for Suit Symbols: Symbol\r");
    // Colours and symbols are stored as numbers: red is 2 and the checkmark 252 here, blue is 3
    // and the filled square 110 in the next line, whose negative position must survive unclipped.
    EXPECT_TRUE(lines.contains("1,318,245,17,21,2,1,252,0\r"));
    EXPECT_TRUE(lines.contains("3,-12,1300,30,36,3,3,110,0\r"));
    EXPECT_TRUE(lines.contains("' If the number is larger than 1000, it refers to a Checkmark; otherwise, to Text.\r"));
    // The file ends with the last tab pair and its line end.
    EXPECT_EQ(lines[lines.size() - 2], "1003,2\r");
    EXPECT_EQ(lines.last(), "");
}

TEST(LayoutWriter, RecordsAreNumberedByPosition) {
    LayoutFile l = sampleLayout();
    // The number held in the record is ignored on writing: the second mark says 7 but goes out as
    // 2, its position in the list. The reader relies on such numbering, since it rejects a mark
    // number above its position.
    l.marks[1].number = 7;
    EXPECT_TRUE(writeLayout(l, sampleContext()).contains("\r\n2,40,60,20,24,1,2,161,0\r\n"));
}

TEST(LayoutWriter, TabCountWithoutPairs) {
    LayoutFile l = sampleLayout();
    // Five entries give the count 4. As all of them are zero no pair follows, and the file ends
    // with the comment and a blank line.
    l.TabSequence.assign(5, 0);
    const QByteArray text = writeLayout(l, sampleContext());
    EXPECT_TRUE(text.contains("this number\r\n4\r\n"));
    EXPECT_TRUE(text.endsWith("otherwise, to Text.\r\n\r\n"));
}

TEST(LayoutWriter, TextFieldsOnly) {
    LayoutFile l = sampleLayout();
    // Texts alone keep the layout from being empty, so a mark count of 0 is written. The tab entry
    // 1003 now names a mark that is gone, yet it reads back unchanged: targets are not checked
    // against the marks.
    l.marks.clear();
    const QByteArray text = writeLayout(l, sampleContext());
    EXPECT_TRUE(text.contains("in this layout\r\n0\r\n"));
    EXPECT_EQ(readBytes(text), l);
}

TEST(LayoutWriter, EmptyLayoutWritesNothing) {
    LayoutFile l = sampleLayout();
    l.marks.clear();
    l.texts.clear();
    // Having neither marks nor texts makes a layout empty; the fonts, offsets and tab table still
    // set here do not count.
    EXPECT_TRUE(layoutIsEmpty(l));
    EXPECT_TRUE(writeLayout(l, sampleContext()).isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(LayoutFileName));
    // Writing an empty layout reports success without creating a file, so a true result does not
    // mean that the file exists.
    EXPECT_TRUE(writeLayoutFile(path, l, sampleContext()));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(LayoutWriter, FailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(LayoutFileName));
    ASSERT_TRUE(writeLayoutFile(path, sampleLayout(), sampleContext()));
    QString error;
    // The directory missing/ was not created, so the file cannot be opened there. The failure
    // comes back as false with a text in error, not as an exception.
    EXPECT_FALSE(writeLayoutFile(dir.filePath(QStringLiteral("missing/") + LayoutFileName), sampleLayout(),
                                 sampleContext(), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), writeLayout(sampleLayout(), sampleContext()));
}

TEST(LayoutReader, ReadsBackWhatWasWritten) {
    const LayoutFile l = sampleLayout();
    QString version;
    EXPECT_EQ(readBytes(writeLayout(l, sampleContext()), &version), l);
    EXPECT_EQ(version, QStringLiteral("1.1.2900"));
}

// Records may stand many to a line: the marks, the texts and the tab pairs each on one line read as
// one a line does, the version included.
TEST(LayoutReader, RecordsOnOneLineReadAsOneALine) {
    LayoutFile l = sampleLayout();
    // Brings the three sample marks up to 40, enough for one very long line of records.
    for (int i = 4; i <= 40; ++i) l.marks.push_back({i, double(i), double(2 * i), 17, 21, ColorBlue, 2, SymbolCircle, 0, true});
    const QByteArray perLine = writeLayout(l, sampleContext());
    const QByteArray oneLine = recordsOnOneLine(perLine);
    // Checks that the helper really joined the records before the reader is tested: 40 marks on
    // one line save 39 line ends, and two texts and two tab pairs save one each.
    ASSERT_EQ(oneLine.count('\n'), perLine.count('\n') - 39 - 1 - 1);  // 40 marks, 2 texts, 2 tab pairs
    QString version;
    EXPECT_EQ(readBytes(oneLine, &version), l);
    EXPECT_EQ(version, QStringLiteral("1.1.2900"));
}

TEST(LayoutReader, GoldenFileRoundTrip) {
    const QByteArray golden = fixture("golden.ini");
    QString version;
    const LayoutFile l = readBytes(golden, &version);
    EXPECT_EQ(l, sampleLayout());
    // The version is carried over from the file read, but the suit symbol font stands in a comment
    // line and is not part of LayoutFile, so it has to be supplied again to get the same bytes.
    EXPECT_EQ(writeLayout(l, {version, QStringLiteral("Symbol")}), golden);
}

TEST(LayoutReader, ScreenRecordFirstThenTheRest) {
    TextReader in = TextReader::fromBytes(fixture("golden.ini"));
    QString version;
    // The three read calls share one TextReader, each going on where the one before stopped, so
    // their order is fixed. The version line stands before the screen record and is found here;
    // the same string must go on to readFieldRecords, which chooses the mark record shape by it.
    const ScreenRecord screen = readScreenRecord(in, version);
    EXPECT_EQ(screen.origtwips, 15);
    EXPECT_EQ(screen.screenWidthTwips, 19200);
    LayoutFile rest;
    readFontAndOffsetRecords(in, version, rest);
    EXPECT_EQ(rest.charOffsets, sampleLayout().charOffsets);
    EXPECT_TRUE(rest.marks.empty());
    readFieldRecords(in, version, rest);
    EXPECT_EQ(rest.marks, sampleLayout().marks);
    EXPECT_EQ(rest.TabSequence, sampleLayout().TabSequence);
    // The later stages do not fill in the screen record; a caller that reads in stages must keep
    // the one it got from readScreenRecord.
    EXPECT_EQ(rest.screen, ScreenRecord{});  // left as it was
}

// A hand-made file of an older version: 8-item mark records, comma decimal separators in the
// quoted sizes, comment lines between records, no tab section.
TEST(LayoutReader, OlderFileWithEightItemMarks) {
    QString version;
    const LayoutFile l = readBytes(fixture("old-8-items.ini"), &version);
    EXPECT_EQ(version, QStringLiteral("1.0.180"));
    EXPECT_EQ(l.screen.origtwips, 12);
    // Font sizes stay text exactly as quoted in the file, so a comma separator is neither
    // converted nor rejected.
    EXPECT_EQ(l.textFont.small, QStringLiteral("11,00"));
    EXPECT_EQ(l.textFont.large, QStringLiteral("18,00"));
    ASSERT_EQ(l.marks.size(), 2u);
    EXPECT_FALSE(l.marks[0].hasBits);
    // The reader keeps the old symbol code 153 as it stands; markSymbol turns it into today's
    // circle when it is needed.
    EXPECT_EQ(l.marks[1].symbol, 153);
    EXPECT_EQ(markSymbol(l.marks[1].symbol, false), int(SymbolCircle));
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].width, 150);
    // Without a tab section the table is not empty but holds the single entry 0.
    EXPECT_EQ(l.TabSequence, std::vector<int>{0});
}

struct VersionCase {
    const char* versionLine;  // nullptr: none
    bool nineItems;
};
// The row without a version line holds a null pointer, so it gets a fixed name instead of one made
// from its text.
VEK_ROW_NAMES(VersionCase, return row.versionLine ? caseName(row.versionLine) : std::string("no_version_line");)

class MarkRecordVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(MarkRecordVersion, StringComparisonAgainst1_0_181) {
    // The smallest valid start: screen, two font records, 19 offsets and a mark count of 1. It has
    // no version line, so the one from the row can be put in front.
    QByteArray text = "15,19200\r\n\"A\",\"1\",\"2\",\"3\"\r\n\"W\",\"1\",\"2\",\"3\"\r\n" + QByteArray("0,").repeated(18) +
                      "0\r\n1\r\n";
    if (GetParam().versionLine)
        text.prepend(QByteArray(GetParam().versionLine) + "\r\n");
    // The record must have as many items as the version makes the reader expect: nine include the
    // trailing bits, eight stop at the symbol.
    text += GetParam().nineItems ? "1,2,3,4,5,1,1,252,0\r\n" : "1,2,3,4,5,1,1,252\r\n";
    text += "0\r\n";
    const LayoutFile l = readBytes(text);
    ASSERT_EQ(l.marks.size(), 1u);
    EXPECT_EQ(l.marks[0].hasBits, GetParam().nineItems);
    EXPECT_TRUE(l.texts.empty());
}

// Versions compare as text, not as numbers, with nine items from "1.0.181" on. So "1.0.99" counts
// as later, because '9' sorts after '1'. Blanks after the colon must be dropped, since a leading
// blank would sort "1.0.2" below the limit. A lower-case "program" is not recognised, which leaves
// the file without a version and thus with eight items.
INSTANTIATE_TEST_SUITE_P(Versions, MarkRecordVersion,
                         ::testing::Values(VersionCase{nullptr, false}, VersionCase{"' Program version: 1.0.180", false},
                                           VersionCase{"' Program version: 1.0.181", true},
                                           VersionCase{"' Program version: 1.0.99", true},
                                           VersionCase{"' Program version: 1.1.2900", true},
                                           VersionCase{"' program version: 1.1.2900", false},
                                           VersionCase{"' Program version:   1.0.2  ", true}),
    RowName());

// One call of SkipComment: the text before it, and what it returns and leaves behind. nextLine is
// compared only when atEnd is false.
struct SkipCase {
    const char* text;
    bool atEnd;
    const char* version;  // FileVersion afterwards; it starts as "start"
    const char* nextLine;
};
VEK_ROW_NAMES(SkipCase, return caseName(row.text);)

class SkipCommentRules : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipCommentRules, Table) {
    const SkipCase& c = GetParam();
    TextReader in = TextReader::fromBytes(QByteArray(c.text));
    // A version set beforehand tells "left alone" from "cleared" in the rows without a version
    // line.
    QString version = QStringLiteral("start");
    EXPECT_EQ(SkipComment(in, version), c.atEnd);
    EXPECT_EQ(version, QString::fromLatin1(c.version));
    if (!c.atEnd) {
        // Peeking shows that the first data line is still unread, ready for the record reader that
        // follows.
        EXPECT_EQ(in.peekLine(), QString::fromLatin1(c.nextLine));
    }
}

// Edge rules in these rows: lines of blanks are skipped, but a tab or an indented apostrophe makes
// a line data. Of several version lines the last one counts. The version is also picked up from
// the data line that stops the skipping, as in the row starting with 7, where everything after the
// colon and its blanks is taken, closing quote included. A bare line feed ends a line too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkipCommentRules,
    ::testing::Values(SkipCase{"", true, "start", ""},
                      SkipCase{"' one\r\n' two\r\n", true, "start", ""},
                      SkipCase{"' Program version: 1.0.99\r\n1,2\r\n", false, "1.0.99", "1,2"},
                      SkipCase{"' program version: 1.0.5\r\n5\r\n", false, "start", "5"},
                      SkipCase{"   \r\n\r\n  \r\n5\r\n", false, "start", "5"},
                      SkipCase{" ' indented\r\n", false, "start", " ' indented"},
                      SkipCase{"\t\r\n5\r\n", false, "start", "\t"},
                      SkipCase{"' Program version: 1\r\n' Program version: 2\r\n", true, "2", ""},
                      SkipCase{"7,\"Program version:  2.0 \"\r\n", false, "2.0 \"", "7,\"Program version:  2.0 \""},
                      SkipCase{"'Program version:1.1(x)\n9", false, "1.1(x)", "9"},
                      SkipCase{"' no data", true, "start", ""}),
    RowName());

TEST(SkipComment, AtTheEndAlreadyLeavesTheVersion) {
    TextReader in = TextReader::fromBytes("' Program version: 1\r\n");
    QString version;
    EXPECT_TRUE(SkipComment(in, version));
    // Changing the string between the calls shows that a second call at the end neither clears it
    // nor finds the old version line again.
    version = QStringLiteral("kept");
    EXPECT_TRUE(SkipComment(in, version));
    EXPECT_EQ(version, QStringLiteral("kept"));
}

// A broken file with the step and error number its StepError must carry. Steps rise with the place
// in the file, from 1500 at the screen record to 2300 in the tab table, so they tell which section
// failed.
struct BadCase {
    const char* name;
    QByteArray text;
    int step;
    int error;
};
VEK_ROW_NAMES(BadCase, return caseName(row.name);)

// The start of a valid file up to and including the mark count line.
QByteArray head(const char* markCount) {
    // The version makes the reader expect nine-item marks, so the rows append records of that
    // shape. With an empty markCount a blank line is left, which is skipped, and the count is then
    // missing at the end of the file.
    return "' Program version: 1.1.2900\r\n15,19200\r\n\"A\",\"1\",\"2\",\"3\"\r\n\"W\",\"1\",\"2\",\"3\"\r\n" +
           QByteArray("1,").repeated(18) + "0\r\n" + markCount + "\r\n";
}

class BadLayout : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLayout, RaisesAClearErrorAtItsStep) {
    const BadCase& c = GetParam();
    // Any other exception type passes this handler and fails the test, so errors of the reader
    // must arrive wrapped as StepError.
    try {
        readBytes(c.text);
        FAIL() << c.name << ": no error";
    } catch (const StepError& e) {
        EXPECT_EQ(e.step(), c.step) << c.name;
        EXPECT_EQ(e.number(), c.error) << c.name;
        EXPECT_FALSE(e.description().isEmpty());
    }
}

// The rows follow the order of the file. A mark number is held against its own position: with two
// marks announced, a first record numbered 2 is already a subscript error. A tab pair broken off
// after its first number is an error as well, whereas a file ending before a pair begins is
// accepted, as TabPairsStopAtTheEndOfTheFile shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayout,
    ::testing::Values(
        BadCase{"empty", "", 1500, platform::ErrInputPastEnd},
        BadCase{"comments only", "' nothing\r\n", 1500, platform::ErrInputPastEnd},
        BadCase{"text for twips", "abc,19200\r\n", 1500, platform::ErrTypeMismatch},
        BadCase{"twips overflow", "40000,19200\r\n", 1500, platform::ErrOverflow},
        BadCase{"cut after the screen", "15,19200\r\n", 1505, platform::ErrInputPastEnd},
        BadCase{"cut in the offsets", "15,1\r\n\"A\",\"1\",\"2\",\"3\"\r\n\"W\",\"1\",\"2\",\"3\"\r\n1,2,3\r\n", 1515,
                platform::ErrInputPastEnd},
        BadCase{"text in the offsets",
                "15,1\r\n\"A\",\"1\",\"2\",\"3\"\r\n\"W\",\"1\",\"2\",\"3\"\r\n" + QByteArray("x,").repeated(19) + "\r\n",
                1515, platform::ErrTypeMismatch},
        BadCase{"infinite offset",
                "15,1\r\n\"A\",\"1\",\"2\",\"3\"\r\n\"W\",\"1\",\"2\",\"3\"\r\ninf" + QByteArray(",1").repeated(18) + "\r\n",
                1515, platform::ErrTypeMismatch},
        BadCase{"no mark count", head("") + "", 1900, platform::ErrInputPastEnd},
        BadCase{"huge mark count", head("99999"), 1900, platform::ErrOverflow},
        BadCase{"fewer marks than counted", head("5") + "1,2,3,4,5,1,1,252,0\r\n2,2,3,4,5,1,1,252,0\r\n", 2000,
                platform::ErrInputPastEnd},
        BadCase{"mark record cut short", head("1") + "1,2,3\r\n", 2000, platform::ErrInputPastEnd},
        BadCase{"huge position", head("1") + "1,1e20,3,4,5,1,1,252,0\r\n", 2000, platform::ErrOverflow},
        BadCase{"mark number above its position", head("2") + "2,2,3,4,5,1,1,252,0\r\n", 2000, platform::ErrSubscript},
        BadCase{"negative mark number", head("1") + "-1,2,3,4,5,1,1,252,0\r\n", 2000, platform::ErrSubscript},
        BadCase{"mark symbol beyond a character", head("1") + "1,2,3,4,5,1,1,300,0\r\n", 2000,
                platform::ErrInvalidCall},
        BadCase{"size code overflow", head("1") + "1,2,3,4,5,1,70000,252,0\r\n", 2000, platform::ErrOverflow},
        BadCase{"no text count", head("0"), 2100, platform::ErrInputPastEnd},
        BadCase{"negative text count", head("0") + "-2\r\n", 2100, platform::ErrSubscript},
        BadCase{"text number above the count", head("0") + "1\r\n2,1,1,1,1,1,1,0\r\n", 2200, platform::ErrSubscript},
        BadCase{"text record cut short", head("0") + "2\r\n1,1,1,1,1,1,1,0\r\n2,1\r\n", 2200, platform::ErrInputPastEnd},
        BadCase{"tab pair above the count", head("0") + "0\r\n3\r\n4,1\r\n", 2300, platform::ErrSubscript},
        BadCase{"tab count overflow", head("0") + "0\r\n40000\r\n1,2\r\n", 2300, platform::ErrOverflow},
        BadCase{"tab target overflow", head("0") + "0\r\n3\r\n1,99999\r\n", 2300, platform::ErrOverflow},
        BadCase{"tab pair cut short", head("0") + "0\r\n3\r\n1", 2300, platform::ErrInputPastEnd}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in parameter names, so "text for
        // twips" becomes text_for_twips. The names must stay distinct after this change too.
        std::string s = info.param.name;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

TEST(LayoutReader, PassesOverOutOfPlaceRecordsAndStopsAtTheEnd) {
    // Record 2 names field 1: read, kept as read, the builder sets up no field for it. The file ends
    // after the text records: no tab table.
    const LayoutFile l = readBytes(head("2") + "1,2,3,4,5,1,1,252,0\r\n1,9,9,9,9,1,3,161,0\r\n1\r\n0,1,1,1,1,1,1,0\r\n");
    ASSERT_EQ(l.marks.size(), 2u);
    EXPECT_EQ(l.marks[1].number, 1);
    // A record is in place when its number equals its position; here the second one is numbered 1.
    // Lower numbers are kept this way, while higher ones raise an error.
    EXPECT_FALSE(recordInPlace(l.marks[1].number, 2));
    EXPECT_EQ(l.texts[0].number, 0);
    EXPECT_EQ(l.TabSequence, std::vector<int>{0});
}

TEST(LayoutReader, TabPairsStopAtTheEndOfTheFile) {
    const LayoutFile l = readBytes(head("0") + "0\r\n2000\r\n' pairs\r\n5,1001\r\n1001,0\r\n");
    // The table is sized from the count before the pairs are read: 2000 gives the entries 0 to
    // 2000, and those without a pair stay 0.
    ASSERT_EQ(l.TabSequence.size(), 2001u);
    EXPECT_EQ(l.TabSequence[5], 1001);
    EXPECT_EQ(l.TabSequence[1001], 0);
    // A negative tab count is taken as no table, unlike a negative text count, which raises a
    // subscript error.
    EXPECT_EQ(readBytes(head("0") + "0\r\n-3\r\n").TabSequence, std::vector<int>{0});
}

TEST(LayoutReader, JunkNeverCrashes) {
    // A fixed seed gives the same junk on each run, so a failing round can be repeated.
    QRandomGenerator rng(20240611);
    const QByteArray golden = fixture("golden.ini");
    for (int round = 0; round < 300; ++round) {
        QByteArray junk;
        if (round % 3 == 0) {
            // The upper bound is exclusive: 1 to 399 bytes.
            junk.resize(rng.bounded(1, 400));
            for (char& ch : junk)
                ch = char(rng.bounded(256));
        } else {
            // A valid file with some bytes smashed or cut short.
            junk = golden.left(rng.bounded(golden.size() + 1));
            // Up to six bytes are replaced; when round is a multiple of 7 none is, and the file is
            // merely cut. The inner check is needed because a cut to nothing leaves no index to
            // pick.
            for (int k = 0; k < round % 7; ++k)
                if (!junk.isEmpty())
                    junk[rng.bounded(junk.size())] = char(rng.bounded(256));
        }
        // Junk that happens to read without error is fine. What must hold is that a failure is a
        // StepError with a step in the reader's range.
        try {
            readBytes(junk);
        } catch (const StepError& e) {
            EXPECT_GE(e.step(), 1500);
            EXPECT_LE(e.step(), 2300);
        }
    }
}

struct PxCase {
    double twips, tpp;
    float pixels;
};
VEK_ROW_NAMES(PxCase, return numberName(row.twips) + "_twips_at_" + numberName(row.tpp);)

class PxRule : public ::testing::TestWithParam<PxCase> {};

// Exact comparison of floats is fine here because the expected results are whole numbers.
TEST_P(PxRule, HalfAPixelGoesUp) { EXPECT_EQ(px(GetParam().twips, GetParam().tpp), GetParam().pixels); }

// Halves go towards plus infinity, not away from zero: 22.5 / 15 = 1.5 gives 2, but -7.5 / 15 =
// -0.5 gives 0, and -8 / 15, just below that, gives -1. A zero or negative twips-per-pixel value
// gives 0 instead of a division.
INSTANTIATE_TEST_SUITE_P(Cases, PxRule,
                         ::testing::Values(PxCase{7, 15, 0}, PxCase{7.5, 15, 1}, PxCase{22.4, 15, 1}, PxCase{22.5, 15, 2},
                                           PxCase{-8, 15, -1}, PxCase{-7.5, 15, 0}, PxCase{0, 15, 0},
                                           PxCase{4770, 15, 318}, PxCase{6, 12, 1}, PxCase{5.9, 12, 0},
                                           PxCase{-6.1, 12, -1}, PxCase{6.5, 13, 1}, PxCase{6.4, 13, 0},
                                           PxCase{100, 0, 0}, PxCase{100, -15, 0}),
    RowName());

struct TemplateCase {
    int tpp;
    int number;
};
// The name holds nothing but tpp, and test names must be unique, so a value can appear in one row
// at most.
VEK_ROW_NAMES(TemplateCase, return "tpp_" + std::to_string(row.tpp);)

class TemplateChoice : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateChoice, ByTwipsPerPixel) {
    EXPECT_EQ(templateNumber(GetParam().tpp), GetParam().number);
    EXPECT_EQ(templateFileName(GetParam().tpp), QStringLiteral("Definitions.Ini.") + QString::number(GetParam().number));
}

// Three templates cover all the rows: 12 serves the values up to 12, even 0, 13 stands for itself,
// and 14 already goes to 15 although 13 is as near.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateChoice,
                         ::testing::Values(TemplateCase{0, 12}, TemplateCase{10, 12}, TemplateCase{12, 12},
                                           TemplateCase{13, 13}, TemplateCase{14, 15}, TemplateCase{15, 15},
                                           TemplateCase{20, 15}),
    RowName());

struct UpdateCase {
    const char* layout;
    const char* shipped;
    bool newer;
};
// Both texts go into the name because the same layout text occurs in several rows.
VEK_ROW_NAMES(UpdateCase, return caseName(row.layout) + "_then_" + caseName(row.shipped);)

class TemplateUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(TemplateUpdate, ComparesVersionKeys) {
    EXPECT_EQ(templateIsNewer(GetParam().layout, GetParam().shipped), GetParam().newer);
}

// Only the key up to the second dot counts, compared as text: 1.1.29 and 1.1.30 share the key 1.1,
// and "1.10" sorts before "1.9", so neither is newer. A layout without a version line is older
// than any shipped version here, but one whose version line is blank is not updated. If either
// version line ends without a carriage return, the answer is false. Upper case is accepted, unlike
// in SkipComment.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateUpdate,
    ::testing::Values(UpdateCase{"' Program version: 1.1.29(00)\r\n", "' Program version: 1.1.30(00)\r\n", false},
                      UpdateCase{"' Program version: 1.1.29\r\n", "' Program version: 1.2.1\r\n", true},
                      UpdateCase{"' Program version: 1.9.1\r\n", "' Program version: 1.10.1\r\n", false},
                      UpdateCase{"15,19200\r\n", "x\r\n' PROGRAM VERSION: 1.0\r\n", true},
                      UpdateCase{"' Program version: 1.0\r\n", "15,19200\r\n", false},
                      UpdateCase{"' Program version: 1.0\n", "' Program version: 2.0\r\n", false},
                      UpdateCase{"' Program version: 1.0\r\n", "' Program version: 2.0\n", false},
                      UpdateCase{"' Program version: \r\n", "' Program version: 2.0\r\n", false}),
    RowName());

TEST(TemplateUpdate, VersionKeys) {
    EXPECT_EQ(layoutVersionKey("' Program version: 1.1.29(00)\r\n"), QStringLiteral("1.1"));
    EXPECT_EQ(layoutVersionKey("' Program version: 1.0.181\r\n"), QStringLiteral("1.0"));
    EXPECT_EQ(layoutVersionKey("' Program version: 2\r\n"), QStringLiteral("2"));
    // An empty key means that there is no version line, while nullopt below means a version line
    // without its line end. The two must stay apart, because an empty key lets a template count as
    // newer.
    EXPECT_EQ(layoutVersionKey("no version\r\n"), QString());
    EXPECT_EQ(layoutVersionKey("' Program version: 2"), std::nullopt);
}

TEST(LayoutHelpers, SymbolsColoursAndSizes) {
    // The flag chooses between checkmark (252) and filled square (110) for the codes 80, 110 and
    // 252, whichever was stored; the circle codes 153 and 161 give 161 even with the flag set.
    EXPECT_EQ(markSymbol(80, false), 252);
    EXPECT_EQ(markSymbol(80, true), 110);
    EXPECT_EQ(markSymbol(110, false), 252);
    EXPECT_EQ(markSymbol(252, true), 110);
    EXPECT_EQ(markSymbol(153, true), 161);
    EXPECT_EQ(markSymbol(161, true), 161);
    // Colours are packed with red in the low byte: 195 + 17 * 256 + 25 * 65536 is a red. The
    // second argument is the colour that yields code 2, the third the one that yields 3, and
    // anything else falls back to 1, black.
    EXPECT_EQ(colorCode(25 * 65536 + 17 * 256 + 195, 25 * 65536 + 17 * 256 + 195, 206 * 65536 + 153 * 256 + 62), 2);
    EXPECT_EQ(colorCode(206 * 65536 + 153 * 256 + 62, 25 * 65536 + 17 * 256 + 195, 206 * 65536 + 153 * 256 + 62), 3);
    EXPECT_EQ(colorCode(1, 2, 3), 1);
    // Two decimals are written even for whole sizes, with a point unless another separator is
    // passed.
    EXPECT_EQ(formatFontSize(11), QStringLiteral("11.00"));
    EXPECT_EQ(formatFontSize(9.5, QLatin1Char(',')), QStringLiteral("9,50"));
}
