// The card file: exact lines written, read back equal, the older format, and damaged files.
#include "files/cardfile.h"

#include "platform/errors.h"
#include "platform/textfile.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <random>
#include <sys/resource.h>

#include "support/printto.h"

using namespace files;
using Status = CardReadResult::Status;
using Stage = CardReadResult::Stage;

namespace {

// This string does not sort below the boundary that isOlderFormat tests, so cards written with it
// are read back as the current format.
const QString kVersion = QStringLiteral("1.1.29(00)");
// A text or partner name that holds this character comes back with a double quote in its place, so
// it cannot survive a round trip.
const QChar kStandIn(178);

QByteArray fixture(const char* name) { return fixtureBytes(QStringLiteral("cards/") + QLatin1String(name)); }

TextEntry entry(const QString& text, int bits) {
    TextEntry t;
    t.text = text;
    t.bold = bits & TextEntry::Bold;
    t.italic = bits & TextEntry::Italic;
    t.leftJustified = bits & TextEntry::LeftJustify;
    t.highlighted = bits & TextEntry::Highlight;
    return t;
}

// The card of golden_full.vek, as the fields hold it (source texts).
CardData fullCard() {
    // Any change here must go together with golden_full.vek, since one test compares the written
    // bytes with that file and another compares the card read from it.
    CardData c;
    c.version = kVersion;
    c.partnerName = QStringLiteral("Jo \"Ace\" Smith, Jr");
    c.partnerNumber = QStringLiteral("12345");
    c.marks = {true, false, true};
    // The five texts cover separate cases: suit codes with a literal "&", an empty text, quotes
    // with a comma, a run of "&" and a letter outside ASCII. The tests refer to them by index, so
    // their order matters.
    c.texts = {
        entry(QStringLiteral("A&&B 1^c 2^d 3^h 4^s"), 1),
        entry(QString(), 0),
        entry(QStringLiteral("say \"hi\", ok"), 14),
        entry(QStringLiteral("x&&&&y"), 15),  // two literal "&": the file keeps one
        entry(QStringLiteral("caf\u00e9"), 2),
    };
    return c;
}

// These numbers set the size of the card that is returned, whatever number of records the file
// holds. With boldface on, each text comes back bold.
ReadOptions layout(int marks, int texts, bool boldface = false) {
    ReadOptions o;
    o.highestMark = marks;
    o.highestText = texts;
    o.boldface = boldface;
    return o;
}

// The last line gets its line end too. A file "cut" with this helper therefore lacks items or
// records, not the end of its last line.
QByteArray lines(std::initializer_list<const char*> ls) {
    QByteArray b;
    for (const char* l : ls)
        b += QByteArray(l) + "\r\n";
    return b;
}

}  // namespace

// ---- Writing ----

TEST(CardFileWrite, WritesTheExactLines) {
    // The whole file is compared byte for byte, so line ends, quoting and the order of records are
    // all fixed by the fixture.
    EXPECT_EQ(cardBytes(fullCard(), QStringLiteral("Club & Co")), fixture("golden_full.vek"));

    CardData blank = blankCard(2, 2, false);
    blank.version = kVersion;
    EXPECT_EQ(cardBytes(blank, QStringLiteral("Blank")), fixture("golden_blank.vek"));
}

TEST(CardFileWrite, BoldfaceIsNotWrittenAsBold) {
    // The file records each field's own style; the option is applied again when reading.
    CardData c = blankCard(1, 1, false);
    c.version = kVersion;
    // The card is made without Boldface and the entry's bits hold just the highlight style, so a
    // bold bit added while writing would change the 8 at the end of the line.
    c.texts[0] = entry(QStringLiteral("t"), 8);
    EXPECT_TRUE(cardBytes(c, QStringLiteral("x")).endsWith("1,\"t\",8\r\n"));
}

// The first card has one mark and one text, the second three marks and five texts. Comparing with
// the golden bytes shows that nothing of the first content remains.
TEST(CardFileWrite, SaveWritesTheFileAndReplacesAnOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(cardFileName(QStringLiteral("Club")));
    CardData first = blankCard(1, 1, false);
    first.version = kVersion;
    saveCardFile(path, first, QStringLiteral("Club"));
    saveCardFile(path, fullCard(), QStringLiteral("Club & Co"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fixture("golden_full.vek"));
    // The folder must list a single file: a working file left behind by either save would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Club.vek")});
}

TEST(CardFileWrite, FailureIsReportedWithItsNumber) {
    QTemporaryDir dir;
    struct Case {
        QString path;
        int number;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/Club.vek")), platform::ErrPathNotFound},
        {dir.path(), platform::ErrPathFile},  // a folder stands where the file would go
    };
    for (const Case& c : cases) {
        try {
            saveCardFile(c.path, fullCard(), QStringLiteral("Club"));
            // This is reached only when saveCardFile returns without throwing. ADD_FAILURE records
            // the failure and does not leave the test, so the remaining case still runs.
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.path.toStdString();
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    // The failed save must not have created the missing folder on its way.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(CardFileWrite, FailedWriteLeavesThePreviousFileIntact) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Club.vek"));
    CardData small = blankCard(1, 1, false);
    small.version = kVersion;
    saveCardFile(path, small, QStringLiteral("Club"));
    // The expected bytes are worked out from the card before the limit is set, and are compared
    // with the file after the failed save.
    const QByteArray before = cardBytes(small, QStringLiteral("Club"));

    // A file-size limit makes the write fail part-way, as a full disk would (root included).
    CardData big = blankCard(500, 200, false);
    big.version = kVersion;
    rlimit saved{};
    // The present limit is kept so that it can be put back. It applies to the whole process, so it
    // would also affect the tests that run later.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored, the
    // write call returns an error instead, which the save can report as an exception.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit keeps its old value, so the process may raise
    // the soft one again without privileges. The big card cannot fit: 500 mark lines such as 1,0,0
    // with their line ends take at least 7 bytes each, over 3,500 bytes in all.
    limited.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool raised = false;
    try {
        saveCardFile(path, big, QStringLiteral("Club"));
    } catch (const platform::RuntimeError&) {
        // The result is just noted here and checked after the limit and the signal handler are
        // restored, so that the checks and their output do not run under the 2,048-byte limit.
        raised = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The failed save must also clear away whatever it had written under another name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Club.vek")});
}

// ---- Reading the current format ----

TEST(CardFileRead, ReadsTheGoldenFile) {
    // The layout has exactly as many fields as the file, 3 marks and 5 texts, so nothing is
    // dropped or filled up and the whole card can be compared.
    const CardReadResult r = readCard(fixture("golden_full.vek"), layout(3, 5));
    ASSERT_TRUE(r.ok()) << r.traceLine(QStringLiteral("golden")).toStdString();
    EXPECT_EQ(r.stage, Stage::Done);
    EXPECT_EQ(r.marksRead, 3);
    EXPECT_EQ(r.textsRead, 5);
    CardData expected = fullCard();
    // The source text "x&&&&y" stands for two literal "&". The file keeps one, and reading doubles
    // that one again, which gives "x&&y".
    expected.texts[3].text = QStringLiteral("x&&y");  // the run of "&" comes back single
    EXPECT_EQ(r.card, expected);
}

TEST(CardFileRead, RoundTripKeepsEverythingTheFormatCarries) {
    CardData c;
    c.version = kVersion;
    c.partnerName = QStringLiteral("O'Brien, \"Pat\" & Co");
    c.partnerNumber = QStringLiteral("N\u00ba 7");
    for (int i = 0; i < 40; ++i)
        c.marks.push_back(i % 3 == 0);
    const QString texts[] = {
        QStringLiteral("1NT 15-17"), QStringLiteral("A&&K"), QStringLiteral("^c^d^h^s"), QStringLiteral("2^C"),
        QStringLiteral("\"quoted\""), QStringLiteral("a,b,,c"), QStringLiteral("  blanks  "), QStringLiteral("\\\\"),
        QStringLiteral("end\\\\BIL\\\\"), QStringLiteral("' not a comment"), QString(),
        QStringLiteral("Program version: 0.1"),
    };
    // The counter runs on through both loops: the 12 texts above take styles 0 to 11, and the
    // second loop adds texts 12 to 19 with styles 12 to 15 and then 0 to 3. That makes the 20
    // texts the layout asks for and uses each of the 16 style combinations.
    int bits = 0;
    for (const QString& t : texts)
        c.texts.push_back(entry(t, bits++ % 16));
    for (; bits < 20; ++bits)
        c.texts.push_back(entry(QStringLiteral("style %1").arg(bits), bits % 16));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Round.vek"));
    saveCardFile(path, c, QStringLiteral("Round"));
    const CardReadResult r = readCardFile(path, layout(40, 20));
    ASSERT_TRUE(r.ok()) << r.traceLine(path).toStdString();
    EXPECT_EQ(r.card, c);
}

// Records may stand many to a line: all of them on one line read as one a line does.
TEST(CardFileRead, RecordsOnOneLineReadAsOneALine) {
    CardData c = blankCard(30, 12, false);
    c.version = kVersion;
    c.partnerName = QStringLiteral("Pat, \"Ace\"");
    for (int i = 0; i < 30; i += 4) c.marks[std::size_t(i)] = true;
    const QString texts[] = {QStringLiteral("a,b,,c"), QStringLiteral("' not a comment"),
                             QStringLiteral("Program version: 0.1"), QStringLiteral("  blanks  ")};
    // The index added to each text makes all twelve different, so a record that lands in the wrong
    // field is noticed even though just four base texts are used.
    for (int i = 0; i < 12; ++i) c.texts[std::size_t(i)] = entry(texts[i % 4] + QString::number(i), i % 16);
    const QByteArray perLine = cardBytes(c, QStringLiteral("One"));
    const QByteArray oneLine = recordsOnOneLine(perLine);
    // This guards the test itself: had the helper joined nothing, the read below would succeed
    // without having tried records that share a line.
    ASSERT_EQ(oneLine.count('\n'), perLine.count('\n') - 40);  // 29 mark and 11 text line ends fewer
    const CardReadResult r = readCard(oneLine, layout(30, 12));
    ASSERT_TRUE(r.ok()) << r.traceLine(QStringLiteral("one line")).toStdString();
    EXPECT_EQ(r.marksRead, 30);
    EXPECT_EQ(r.textsRead, 12);
    EXPECT_EQ(r.card, c);
}

TEST(CardFileRead, WhatTheFormatGivesUp) {
    CardData c = blankCard(1, 3, false);
    c.version = kVersion;
    // Six characters are three literal "&" in the source form. The file keeps one of them, which
    // is read back as the pair in "a&&b".
    c.texts[0].text = QStringLiteral("a&&&&&&b");  // three literal "&"
    c.texts[1].text = QStringLiteral("x") + kStandIn + QStringLiteral("y");
    c.partnerName = QStringLiteral("p") + kStandIn;
    const CardReadResult r = readCard(cardBytes(c, QStringLiteral("x")), layout(1, 3));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.card.texts[0].text, QStringLiteral("a&&b"));
    EXPECT_EQ(r.card.texts[1].text, QStringLiteral("x\"y"));
    EXPECT_EQ(r.card.partnerName, QStringLiteral("p\""));
}

TEST(CardFileRead, BoldfaceOptionMakesEveryTextBold) {
    const CardReadResult r = readCard(fixture("golden_full.vek"), layout(3, 5, true));
    ASSERT_TRUE(r.ok());
    for (const TextEntry& t : r.card.texts)
        EXPECT_TRUE(t.bold) << t.text.toStdString();
    // The option adds bold and nothing else: the italic and highlight styles stored for this text
    // must still be there.
    EXPECT_TRUE(r.card.texts[2].italic);
    EXPECT_TRUE(r.card.texts[2].highlighted);
}

TEST(CardFileRead, LayoutOfAnotherSize) {
    const QByteArray golden = fixture("golden_full.vek");
    // Fewer fields in the layout: the surplus lines are read and ignored.
    CardReadResult r = readCard(golden, layout(2, 3));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.card.marks, (std::vector<bool>{true, false}));
    ASSERT_EQ(r.card.texts.size(), 3u);
    EXPECT_EQ(r.card.texts[2].text, QStringLiteral("say \"hi\", ok"));
    // The counters tell how many records were read from the file, not how many found a field: 3
    // and 5 here, although the card has room for 2 and 3.
    EXPECT_EQ(r.marksRead, 3);
    EXPECT_EQ(r.textsRead, 5);
    // More fields in the layout: the others stay blank.
    r = readCard(golden, layout(6, 8, true));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.card.marks, (std::vector<bool>{true, false, true, false, false, false}));
    // Field 8 has no record in the file, so it must equal a blank text made with Boldface on, bold
    // included.
    EXPECT_EQ(r.card.texts[7], blankCard(0, 1, true).texts[0]);
}

TEST(CardFileRead, FieldNumbersOutsideTheLayoutAreIgnored) {
    // The layout has marks 1 and 2 and text 1. Marks 0, -3 and 9 and text 7 have no field and are
    // passed over, yet each still uses up one of the announced 4 and 2 records. The record 2,5,0
    // also shows that a value other than 1 ticks a mark.
    const QByteArray file = lines({"' Program version: 1.1.29(00)", "\"\",\"\"", "4", "0,1,0", "-3,1,0", "9,1,0",
                                   "2,5,0", "2", "7,\"far\",1", "1,\"near\",4"});
    const CardReadResult r = readCard(file, layout(2, 1));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.card.marks, (std::vector<bool>{false, true}));
    EXPECT_EQ(r.card.texts[0], entry(QStringLiteral("near"), 4));
}

TEST(CardFileRead, MissingFileIsNoFile) {
    QTemporaryDir dir;
    const CardReadResult r = readCardFile(dir.filePath(QStringLiteral("None.vek")), layout(2, 2));
    // A missing file has a status of its own and is not damage: there is nothing to trace, and the
    // caller gets a blank card of the layout's size.
    EXPECT_EQ(r.status, Status::NoFile);
    EXPECT_FALSE(r.damaged());
    EXPECT_TRUE(r.traceLine(QString()).isEmpty());
    EXPECT_EQ(r.card, blankCard(2, 2, false));
}

// ---- The older format ----

TEST(CardFileRead, VersionBoundaryIsAPlainStringComparison) {
    // The comparison goes character by character, not by number. "1.0.19" counts as current
    // because its "9" sorts after the "8" of "1.0.181", although 19 is less than 181. "1.0.1" is a
    // prefix of the boundary and so sorts before it, as does the empty string. The boundary itself
    // is already current.
    const struct {
        const char* version;
        bool older;
    } cases[] = {
        {"", true},        {"1.0.180", true},    {"1.0.1", true},  {"0.9.999", true},
        {"1.0.181", false}, {"1.0.19", false},   {"1.1.29(00)", false}, {"2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOlderFormat(QLatin1String(c.version)), c.older) << c.version;
}

TEST(CardFileRead, OlderFormatWithFlagSuffixes) {
    const CardReadResult r = readCard(fixture("old_flags.vek"), layout(3, 4));
    ASSERT_TRUE(r.ok()) << r.traceLine(QString()).toStdString();
    EXPECT_EQ(r.card.version, QStringLiteral("1.0.150"));
    EXPECT_EQ(r.card.partnerName, QStringLiteral("Partner"));
    EXPECT_EQ(r.card.partnerNumber, QStringLiteral("77"));
    EXPECT_EQ(r.card.marks, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(r.card.texts[0], entry(QStringLiteral("word"), TextEntry::Bold | TextEntry::LeftJustify));
    EXPECT_EQ(r.card.texts[1], entry(QStringLiteral("plain text"), 0));
    EXPECT_EQ(r.card.texts[2], entry(QStringLiteral("it&&alic"), TextEntry::Italic));
    // The quotes must come back as real quote characters, with the three styles of number 7 set
    // beside them.
    EXPECT_EQ(r.card.texts[3], entry(QStringLiteral("\"q\""), 7));
}

TEST(CardFileRead, OlderFormatWithoutVersion) {
    CardReadResult r = readCard(fixture("old_noversion.vek"), layout(2, 3));
    ASSERT_TRUE(r.ok()) << r.traceLine(QString()).toStdString();
    // Without a version line the version stays empty, and an empty string sorts before the
    // boundary, so the older rules apply.
    EXPECT_EQ(r.card.version, QString());
    EXPECT_EQ(r.card.marks, (std::vector<bool>{false, true}));
    EXPECT_EQ(r.card.texts[0], entry(QStringLiteral("a"), 0));
    EXPECT_EQ(r.card.texts[1], entry(QStringLiteral("Q&&A"), TextEntry::Bold | TextEntry::Italic));
    // A pair of backslashes inside a text is not enough to mark flags: the text must be kept
    // whole, with no style set.
    EXPECT_EQ(r.card.texts[2], entry(QStringLiteral("no flags\\\\here"), 0));

    // With Boldface on, the flags leave bold as the blank card has it: on.
    r = readCard(fixture("old_noversion.vek"), layout(2, 3, true));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.card.texts[0], entry(QStringLiteral("a"), TextEntry::Bold));
    EXPECT_EQ(r.card.texts[2], entry(QStringLiteral("no flags\\\\here"), TextEntry::Bold));
}

TEST(CardFileRead, OlderCardWrittenBackIsCurrent) {
    CardReadResult r = readCard(fixture("old_flags.vek"), layout(3, 4));
    ASSERT_TRUE(r.ok());
    CardData c = r.card;
    // The card still carries "1.0.150" from the old file. That sorts below the boundary, so a file
    // headed with it would be read by the older rules; the version has to be set before the card
    // is written in the current format.
    c.version = kVersion;
    const CardReadResult again = readCard(cardBytes(c, QStringLiteral("Old")), layout(3, 4));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.card, c);
}

// ---- Damaged files ----

TEST(CardFileRead, DamagedFiles) {
    // The version line and the partner line are good, so in the cases that start with them the
    // failure lies in what follows.
    const QByteArray head = lines({"' Program version: 1.1.29(00)", "\"Pat\",\"9\""});
    // The two Bad...Count statuses go with error number 0, since the number was read properly and
    // then refused; other failures carry a runtime error number. A count of 2147483647 is accepted
    // as a number, and the reader then runs out of input after two marks, so the count must not be
    // trusted as the number of records present.
    const struct Case {
        const char* what;
        QByteArray file;
        Status status;
        Stage stage;
        int errorNumber;
        int marksRead;
        int textsRead;
    } cases[] = {
        {"empty file", QByteArray(), Status::ReadError, Stage::Partner, platform::ErrInputPastEnd, 0, 0},
        {"only comments", lines({"' a", "", "' b"}), Status::ReadError, Stage::Partner, platform::ErrInputPastEnd, 0, 0},
        {"cut after the partner", head, Status::ReadError, Stage::MarkCount, platform::ErrInputPastEnd, 0, 0},
        {"mark count 0", head + lines({"0", "1,1,0"}), Status::BadMarkCount, Stage::MarkCount, 0, 0, 0},
        {"mark count negative", head + lines({"-5"}), Status::BadMarkCount, Stage::MarkCount, 0, 0, 0},
        {"mark count not a number", head + lines({"many"}), Status::ReadError, Stage::MarkCount,
         platform::ErrTypeMismatch, 0, 0},
        {"mark count huge", head + lines({"99999999999999"}), Status::ReadError, Stage::MarkCount,
         platform::ErrOverflow, 0, 0},
        {"mark count beyond the lines", head + lines({"2147483647", "1,1,0", "2,1,0"}), Status::ReadError,
         Stage::Marks, platform::ErrInputPastEnd, 2, 0},
        {"mark value not a number", head + lines({"2", "1,yes,0"}), Status::ReadError, Stage::Marks,
         platform::ErrTypeMismatch, 0, 0},
        {"mark number huge", head + lines({"2", "1e300,1,0"}), Status::ReadError, Stage::Marks,
         platform::ErrOverflow, 0, 0},
        {"cut inside the marks", head + lines({"3", "1,1,0", "2,1"}), Status::ReadError, Stage::Marks,
         platform::ErrInputPastEnd, 1, 0},
        {"text count 0", head + lines({"1", "1,1,0", "0"}), Status::BadTextCount, Stage::TextCount, 0, 1, 0},
        {"cut before the texts", head + lines({"1", "1,1,0"}), Status::ReadError, Stage::TextCount,
         platform::ErrInputPastEnd, 1, 0},
        {"cut inside the texts", head + lines({"1", "1,1,0", "3", "1,\"a\",0", "2,\"b"}), Status::ReadError,
         Stage::Texts, platform::ErrInputPastEnd, 1, 1},
        {"text bits huge", head + lines({"1", "1,1,0", "1", "1,\"a\",1e20"}), Status::ReadError, Stage::Texts,
         platform::ErrOverflow, 1, 0},
        {"text count huge", head + lines({"1", "1,1,0", "4e9"}), Status::ReadError, Stage::TextCount,
         platform::ErrOverflow, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CardReadResult r = readCard(c.file, layout(2, 2));
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.damaged());
        EXPECT_EQ(r.stage, c.stage);
        EXPECT_EQ(r.errorNumber, c.errorNumber);
        // Only complete records count. In "cut inside the marks" the record 2,1 lacks its last
        // item, so marksRead stays at 1.
        EXPECT_EQ(r.marksRead, c.marksRead);
        EXPECT_EQ(r.textsRead, c.textsRead);
        // A line number is given for every damaged file, even for an empty one.
        EXPECT_GT(r.line, 0);
        // The card keeps the layout's size after any failure, so callers can index its fields
        // without looking at the status first.
        EXPECT_EQ(r.card.marks.size(), 2u);
        EXPECT_EQ(r.card.texts.size(), 2u);
    }
}

TEST(CardFileRead, DamagedFileKeepsWhatWasRead) {
    const QByteArray head = lines({"' Program version: 1.1.29(00)", "\"Pat\",\"9\""});
    // Mark count 0: only the partner.
    CardReadResult r = readCard(head + lines({"0"}), layout(2, 2));
    EXPECT_EQ(r.card.partnerName, QStringLiteral("Pat"));
    EXPECT_EQ(r.card.marks, (std::vector<bool>{false, false}));
    // A refused mark count gives no trace line, unlike the refused text count below.
    EXPECT_TRUE(r.traceLine(QStringLiteral("/d/Club.vek")).isEmpty());
    // Text count 0: the marks stay ticked; traced with the path.
    r = readCard(head + lines({"2", "1,0,0", "2,1,0", "0"}), layout(2, 2));
    EXPECT_EQ(r.card.marks, (std::vector<bool>{false, true}));
    // The 0 and the empty end of the line are the error number and its description: no runtime
    // error was raised here.
    EXPECT_EQ(r.traceLine(QStringLiteral("/d/Club.vek")), QStringLiteral("Error in GetCardFile - bad card: /d/Club.vek, 0, "));
    // Cut inside the texts: the texts before the cut stay, and the line of the failure is known.
    r = readCard(head + lines({"1", "1,1,0", "2", "1,\"kept\",2", "2,\"lost\",x"}), layout(2, 2));
    EXPECT_EQ(r.status, Status::ReadError);
    EXPECT_EQ(r.card.texts[0], entry(QStringLiteral("kept"), 2));
    // The text "lost" had been read before its bad style item failed. A record is stored whole or
    // not at all, so the field stays blank.
    EXPECT_EQ(r.card.texts[1], blankCard(0, 1, false).texts[0]);
    EXPECT_EQ(r.line, 7);
    EXPECT_EQ(r.traceLine(QString()), QStringLiteral("Error in GetCardFile 13, Type mismatch"));
    EXPECT_EQ(damagedCardMessage(), QStringLiteral("This card file contains errors and cannot be used"));
}

TEST(CardFileRead, AFolderInPlaceOfTheCardIsNotReadableAndSaysWhy) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Club.vek"));
    const CardReadResult r = readCardFile(dir.filePath(QStringLiteral("Club.vek")), layout(1, 1));
    EXPECT_EQ(r.status, Status::NotReadable);
    EXPECT_FALSE(r.damaged());  // not "contains errors": the content was never looked at
    // This is the same number that saving onto a folder reports.
    EXPECT_EQ(r.errorNumber, platform::ErrPathFile);
    EXPECT_EQ(r.fileMessage, QStringLiteral("'Club.vek' in '%1' is a folder, not a file").arg(dir.path()));
    EXPECT_EQ(r.card, blankCard(1, 1, false));
}

// Every prefix of a good file, and random damage to it, reads without crashing; whatever is read
// as good writes back and reads again to the same card.
TEST(CardFileRead, CutAndDamagedBytesNeverCrash) {
    // The older card's bytes follow a complete current card, so the longer prefixes also try extra
    // content after the last record.
    const QByteArray golden = fixture("golden_full.vek") + fixture("old_flags.vek");
    // A failed ASSERT leaves just this lambda, not the test, so the loops go on with their next
    // input.
    auto check = [](const QByteArray& bytes) {
        const CardReadResult r = readCard(bytes, layout(4, 6));
        ASSERT_EQ(r.card.marks.size(), 4u);
        ASSERT_EQ(r.card.texts.size(), 6u);
        // Damaged input may end in any error status; for it, the two size checks above are all
        // that is asked.
        if (!r.ok())
            return;
        CardData c = r.card;
        c.version = kVersion;
        const CardReadResult again = readCard(cardBytes(c, QStringLiteral("x")), layout(4, 6));
        ASSERT_TRUE(again.ok());
        // What the format gives up, such as runs of "&", is already gone after the first read, so
        // a second trip must change nothing more.
        EXPECT_EQ(again.card, c);
    };
    for (qsizetype n = 0; n <= golden.size(); ++n)
        check(golden.left(n));
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        QByteArray b = golden;
        const int edits = 1 + int(rng() % 8);
        // One to eight bytes are overwritten in place. The length never changes, so these rounds
        // damage content, while the prefixes above cover lost bytes.
        for (int e = 0; e < edits; ++e)
            b[qsizetype(rng() % b.size())] = char(rng() % 256);
        check(b);
    }
    for (int round = 0; round < 200; ++round) {
        // The length runs from 0 to 399, so empty input can occur here too.
        QByteArray junk(qsizetype(rng() % 400), '\0');
        for (char& ch : junk)
            ch = char(rng() % 256);
        check(junk);
    }
}

// ---- Names ----

TEST(CardFileNames, NormalisedName) {
    // One leading backslash and one ".vek" at the end are taken off, each at most once: two
    // backslashes leave one, and "Club.vek.vek" leaves "Club.vek". The ending is matched by case,
    // so "Club.VEK" stays as it is.
    const struct {
        const char* given;
        const char* name;
    } cases[] = {
        {"Club", "Club"},          {"\\Club", "Club"},         {"Club.vek", "Club"},
        {"\\Club.vek", "Club"},    {"Club.VEK", "Club.VEK"},  {"\\\\Club", "\\Club"},
        {"Club.vek.vek", "Club.vek"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseCardName(QLatin1String(c.given)), QLatin1String(c.name)) << c.given;
    EXPECT_EQ(cardFileName(QStringLiteral("Club")), QStringLiteral("Club.vek"));
}

namespace {

TEST(CardFileRead, TheLargestCardWithLongTextsStillLoads) {
    // 32,767 text fields of 1,000 characters each: some 33 MB, far below the bound on reads.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Big.vek"));
    CardData card = blankCard(1, 32767, false);
    card.version = kVersion;
    // The letter changes from field to field, so a text that slips into the neighbouring field is
    // noticed.
    for (std::size_t k = 0; k < card.texts.size(); ++k)
        card.texts[k].text = QString(1000, QLatin1Char(char('a' + k % 26)));
    saveCardFile(path, card, QStringLiteral("Big"));
    const CardReadResult r = readCardFile(path, layout(1, 32767));
    ASSERT_EQ(r.status, Status::Ok) << r.traceLine(path).toStdString();
    // 32766 % 26 is 6, so the last field must hold a thousand times "g". Checking the last and the
    // first field shows that the records kept their places over the whole file.
    EXPECT_EQ(r.card.texts.back().text, QString(1000, QLatin1Char(char('a' + 32766 % 26))));
    EXPECT_EQ(r.card.texts.front().text, QString(1000, QLatin1Char('a')));
}

}  // namespace
