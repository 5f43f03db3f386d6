// Sequential text files: the code page, the field reader and the writer's bytes.
#include "platform/errors.h"
#include "support/errors.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// ---- code page ----

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all;
    // The counter is an int because an 8-bit one could not reach 256 to end the loop. Byte 0 is
    // included, so the conversion must go by length and not stop at a zero.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

TEST(Cp1252, KnownCharacters) {
    struct Row { unsigned char byte; char16_t unicode; };
    // From 0x80 to 0x9F the code page differs from Unicode: 0x80 is the euro sign, U+20AC. The
    // five bytes without a character there (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control code
    // of the same value, which is what lets all 256 bytes round-trip. From 0xA0 up, byte and code
    // point are equal.
    const Row rows[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x9D, 0x009D}, {0x92, 0x2019}, {0x96, 0x2013}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xB2, 0x00B2},
        {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.byte));
        EXPECT_EQ(fromCp1252(QByteArray(1, char(r.byte))), QString(QChar(r.unicode)));
        EXPECT_EQ(toCp1252(QString(QChar(r.unicode))), QByteArray(1, char(r.byte)));
    }
}

TEST(Cp1252, UnmappableBecomesQuestionMark) {
    // U+0085 is lost because byte 0x85 stands for another character, the ellipsis. The emoji is
    // two UTF-16 units but must give one question mark, so 8 units become 7 bytes.
    EXPECT_EQ(toCp1252(QString::fromUtf8("a\u0100b\u0085c\U0001F600d")), QByteArray("a?b?c?d"));
}

TEST(Cp1252, FitsTellsWhatTheCodePageHolds) {
    struct Row {
        const char* name;
        const char* text;  // UTF-8
        bool fits;
    };
    // The literal question mark is the row that rules out a shortcut: converting the text and
    // looking for "?" in the result would wrongly report it as not fitting.
    const Row rows[] = {
        {"ascii", "2NT 15-17", true},          {"latin letters", "\u00e9\u00eb\u00fc\u00df", true},
        {"pound and euro", "\u00a3\u20ac", true}, {"a literal question mark", "?", true},
        {"empty", "", true},                   {"o double acute", "\u0151", false},
        {"C1 control", "\u0085", false},        {"emoji", "\U0001F600", false},
    };
    for (const Row& r : rows) EXPECT_EQ(fitsCp1252(QString::fromUtf8(r.text)), r.fits) << r.name;
}

// ---- Input # ----

TEST(TextReaderInput, FieldTable) {
    struct Row { const char* bytes; QStringList fields; };
    // Blanks and tabs around a bare field are dropped, while a quoted field keeps its commas.
    // Whatever stands between a closing quote and the next comma is skipped. CR LF, LF and CR each
    // end a line, an empty line counts as one empty field, and an open quote runs to the end of
    // the input.
    const Row rows[] = {
        {"\"a,b\",c\r\n", {"a,b", "c"}},
        {"  bare text  ,\tnext\t\r\n", {"bare text", "next"}},
        {"1,,3\r\n", {"1", "", "3"}},
        {"\"\",x\n", {"", "x"}},
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"\"quoted\" junk, after\r\n", {"quoted", "after"}},
        {"  \"lead\"\r\n", {"lead"}},
        {"x,\r\n", {"x", ""}},
        {"\r\nafter blank", {"", "after blank"}},
        {"last line", {"last line"}},
        {"\"open quote, to end", {"open quote, to end"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        TextReader in = TextReader::fromBytes(r.bytes);
        QStringList got;
        // Reading until atEnd also checks the number of fields: "x," with its line end must give
        // two, "x" and an empty one, with no third for the line end.
        while (!in.atEnd())
            got << in.inputString();
        EXPECT_EQ(got, r.fields);
    }
}

TEST(TextReaderInput, EndOfFileAfterLastFieldOfLastLine) {
    TextReader in = TextReader::fromBytes("1,2\r\n");
    EXPECT_FALSE(in.atEnd());
    EXPECT_EQ(in.inputLong(), 1);
    EXPECT_FALSE(in.atEnd());
    EXPECT_EQ(in.inputLong(), 2);
    EXPECT_TRUE(in.atEnd());  // the final line end is consumed with the last field
    // errorOf gives the number of the error that the lambda raises; the tables below use 0 for a
    // read that raises none.
    EXPECT_EQ(errorOf([&] { in.inputString(); }), ErrInputPastEnd);
}

TEST(TextReaderInput, EmptyInputIsPastEnd) {
    TextReader in = TextReader::fromBytes("");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(errorOf([&] { in.inputString(); }), ErrInputPastEnd);
    EXPECT_EQ(errorOf([&] { in.lineInput(); }), ErrInputPastEnd);
}

TEST(TextReaderInput, Numbers) {
    // Blanks around a number are ignored and a quoted number is read like a bare one. The two
    // halves differ on purpose: 2.5 goes down to 2 and 3.5 up to 4, which plain rounding up would
    // not give.
    TextReader in = TextReader::fromBytes("12, -3.5 ,,\"7\",2.5,3.5\r\n");
    EXPECT_DOUBLE_EQ(in.inputNumber(), 12);
    EXPECT_DOUBLE_EQ(in.inputNumber(), -3.5);
    EXPECT_DOUBLE_EQ(in.inputNumber(), 0);  // empty field
    EXPECT_EQ(in.inputLong(), 7);
    EXPECT_EQ(in.inputLong(), 2);  // halves round to even
    EXPECT_EQ(in.inputLong(), 4);
}

TEST(TextReaderInput, WholeNumbersAndTheirNeighbours) {
    struct Row { const char* field; double value; int error; };
    // Plain runs of digits stand beside forms that differ by a sign, a point, an exponent or a
    // stray character. A sign needs digits after it and may stand just once, and a blank inside a
    // number is a type mismatch. The 19-digit value is beyond what a double holds exactly, so it
    // must round as the compiler rounds the same literal.
    const Row rows[] = {
        {"0", 0, 0},
        {"007", 7, 0},
        {"-12", -12, 0},
        {"999999999999999", 999999999999999.0, 0},
        {"1234567890123456789", 1234567890123456789.0, 0},
        {"+5", 5, 0},
        {"1e3", 1000, 0},
        {"12.", 12, 0},
        {"-", 0, ErrTypeMismatch},
        {"--1", 0, ErrTypeMismatch},
        {"1-", 0, ErrTypeMismatch},
        {"1 2", 0, ErrTypeMismatch},
        {"\xd9", 0, ErrTypeMismatch},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        TextReader in = TextReader::fromBytes(QByteArray(r.field) + "\r\n");
        // Starts at a value that no row expects, so a read that assigned nothing would show.
        double value = -1;
        EXPECT_EQ(errorOf([&] { value = in.inputNumber(); }), r.error);
        if (r.error == 0) {
            EXPECT_EQ(value, r.value);
        }
    }
    // A minus zero stays a minus zero.
    TextReader in = TextReader::fromBytes("-0\r\n");
    // The sign bit is tested because -0.0 == 0.0 is true, so a plain comparison could not tell
    // them apart.
    EXPECT_TRUE(std::signbit(in.inputNumber()));
}

TEST(TextReaderInput, Errors) {
    struct Row { const char* bytes; bool asLong; int error; };
    // The four range rows sit on both edges of a signed 32-bit number: 2147483647 and -2147483648
    // are read, and one step beyond either raises the overflow error. Text that is no number is a
    // type mismatch.
    const Row rows[] = {
        {"abc\r\n", false, ErrTypeMismatch},
        {"12x\r\n", true, ErrTypeMismatch},
        {"2147483648\r\n", true, ErrOverflow},
        {"-2147483649\r\n", true, ErrOverflow},
        {"2147483647\r\n", true, 0},
        {"-2147483648\r\n", true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        TextReader in = TextReader::fromBytes(r.bytes);
        // Both arms are cast to void because the conditional operator needs a common type and the
        // values don't matter here.
        EXPECT_EQ(errorOf([&] { r.asLong ? (void)in.inputLong() : (void)in.inputNumber(); }), r.error);
    }
}

// ---- Line Input # ----

TEST(TextReaderLine, LineEndsAndLineNumbers) {
    // Line reading splits at the same three line ends as field reading, but keeps commas and
    // quotes as plain text.
    TextReader in = TextReader::fromBytes("one, two\r\n\"three\"\nfour\rfive");
    EXPECT_EQ(in.lineNumber(), 1);
    // Peeking leaves the position alone, so the lineInput after it returns the same line.
    EXPECT_EQ(in.peekLine(), QString("one, two"));
    EXPECT_EQ(in.lineInput(), QString("one, two"));
    EXPECT_EQ(in.lineNumber(), 2);
    EXPECT_EQ(in.lineInput(), QString("\"three\""));
    EXPECT_EQ(in.lineInput(), QString("four"));
    EXPECT_EQ(in.lineInput(), QString("five"));
    // The last line has no line end to step over, so the number stays at 4 after "five" is read.
    EXPECT_EQ(in.lineNumber(), 4);
    EXPECT_TRUE(in.atEnd());
}

TEST(TextReaderLine, MixesWithFieldsAndDecodesCodePage) {
    // Both ways of reading share one position and one decoding: after the comment line is taken
    // whole, the fields start at the 1 of the second line.
    TextReader in = TextReader::fromBytes("' comment \x80\r\n1,\"caf\xe9\"\r\n");
    EXPECT_EQ(in.lineInput(), QString::fromUtf8("' comment \u20ac"));
    EXPECT_EQ(in.inputLong(), 1);
    EXPECT_EQ(in.inputString(), QString::fromUtf8("caf\u00e9"));
    EXPECT_TRUE(in.atEnd());
}

// What is left of the line, and the text after a marker on it, as the reading moves along a line
// holding the marker twice and on to the next line; worked out by hand from the bytes.
TEST(TextReaderLine, RestOfLineAndTextAfterAMarkerFollowTheReadPosition) {
    const QString marker = QStringLiteral("v:");
    TextReader in = TextReader::fromBytes("1, \"v: a \",2,\"v:b\",3\r\n' v:  c  \r\n4");
    struct Step {
        int fieldsBefore;      // fields read before the look
        const char* rest;      // restOfLine
        const char* after;     // blankTrimmedAfter(marker); nullptr: nullopt
    };
    // The steps run on one reader, so the counts of fields add up. After two fields the position
    // is past the first marker and the search finds the second; after the fourth field the line
    // end is consumed too, and the rest is the whole next line. A step of 0 shows that looking
    // moves nothing.
    const Step steps[] = {
        {0, "1, \"v: a \",2,\"v:b\",3", "a \",2,\"v:b\",3"},
        {1, " \"v: a \",2,\"v:b\",3", "a \",2,\"v:b\",3"},   // still before the first marker
        {1, "2,\"v:b\",3", "b\",3"},                         // past it: the second one
        {2, "3", nullptr},                                      // past both
        {1, "' v:  c  ", "c"},                                  // the next line
        {0, "' v:  c  ", "c"},
    };
    for (const Step& s : steps) {
        for (int k = 0; k < s.fieldsBefore; ++k)
            in.inputString();
        SCOPED_TRACE(s.rest);
        EXPECT_EQ(in.restOfLine(), QString::fromLatin1(s.rest));
        EXPECT_EQ(in.peekLine(), QString::fromLatin1(s.rest));
        const auto after = in.blankTrimmedAfter(marker);
        // Must stop the test on a mismatch, because the optional is dereferenced and s.after is
        // read below.
        ASSERT_EQ(after.has_value(), s.after != nullptr);
        if (after) {
            EXPECT_EQ(*after, QString::fromLatin1(s.after));
        }
    }
    EXPECT_EQ(in.blankTrimmedAfter(QStringLiteral("'")), QStringLiteral("v:  c"));  // another marker, same line
    // The line ends in "c" and two blanks, so a marker with three is not found: the search doesn't
    // run on past the line end.
    EXPECT_FALSE(in.blankTrimmedAfter(QStringLiteral("c   ")).has_value());
    EXPECT_EQ(in.blankTrimmedAfter(marker), QStringLiteral("c"));
    // The whole line is still there to read, so none of the lookups above consumed part of it.
    EXPECT_EQ(in.lineInput(), QStringLiteral("' v:  c  "));
    EXPECT_EQ(in.restOfLine(), QStringLiteral("4"));
    EXPECT_FALSE(in.blankTrimmedAfter(marker).has_value());
    EXPECT_EQ(in.inputLong(), 4);
    EXPECT_EQ(in.restOfLine(), QString());
}

TEST(TextReaderFile, MissingFileRaises53) {
    QTemporaryDir dir;
    // The temporary folder is new and empty, so the name can't exist. Opening raises the error at
    // once instead of giving a reader that is at its end.
    EXPECT_EQ(errorOf([&] { TextReader::openFile(dir.filePath("none.txt")); }), ErrFileNotFound);
}

// ---- writer ----

TEST(TextWriter, ExactBytes) {
    TextWriter w;
    w.print("' Program version: 1.1");
    w.print();
    w.writeFields({TextWriter::number(15), TextWriter::number(-3), TextWriter::quoted("a,b"), TextWriter::quoted("")});
    // Leaves the line open, so the print after it continues on the same line and its CR LF closes
    // both: "x;", byte 0x92, line end. The bare print() further up writes just a line end.
    w.printNoNewline("x;");
    w.print(QString::fromUtf8("\u2019"));
    EXPECT_EQ(w.bytes(), QByteArray("' Program version: 1.1\r\n\r\n15,-3,\"a,b\",\"\"\r\nx;\x92\r\n"));
}

TEST(TextWriter, NumberForms) {
    struct Row { double v; const char* write; const char* print; };
    // number() drops the zero before the point and adds no blanks; printForm() puts a blank where
    // a plus sign would stand and another after the number. The sum 0.1 + 0.2 is slightly more
    // than 0.3 as a double but is written as .3. Fifteen digits are written in full, whereas 1e15,
    // with sixteen, takes the exponent form.
    const Row rows[] = {
        {0, "0", " 0 "},           {15, "15", " 15 "},       {-15, "-15", "-15 "},
        {0.5, ".5", " .5 "},       {-0.5, "-.5", "-.5 "},    {1.25, "1.25", " 1.25 "},
        {0.1 + 0.2, ".3", " .3 "}, {1e15, "1E+15", " 1E+15 "}, {123456789012345, "123456789012345", " 123456789012345 "},
        {2147483647, "2147483647", " 2147483647 "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        EXPECT_EQ(TextWriter::number(r.v), QString(r.write));
        EXPECT_EQ(printForm(r.v), QString(r.print));
    }
}

TEST(TextWriter, CommitWritesAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    TextWriter w;
    w.writeFields({TextWriter::quoted("x"), TextWriter::number(2)});
    QString error;
    ASSERT_TRUE(w.commit(path, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("\"x\",2\r\n"));
    TextReader in = TextReader::openFile(path);
    EXPECT_EQ(in.inputString(), QString("x"));
    EXPECT_EQ(in.inputLong(), 2);
    EXPECT_TRUE(in.atEnd());
}

// Root ignores folder permissions, so as root the attempt runs in a child that gives them up.
static bool commitFailsUnprivileged(const TextWriter& w, const QString& path) {
    // A failure counts only if commit also filled in an error text.
    const auto attempt = [&] {
        QString error;
        return !w.commit(path, &error) && !error.isEmpty();
    };
    if (geteuid() != 0)
        return attempt();
    // Giving up root can't be undone within a process, so a child does it and the test process
    // keeps its rights.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is changed, the process may no longer change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program. Code 0 means the commit failed as wanted, 1 that it did not, and 2 that the
        // rights could not be given up.
        _exit(attempt() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TextWriter, FailedCommitKeepsOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.txt");
    {
        // The inner scope closes the file, so the old bytes are on disk before the folder is
        // locked.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    // The rights for others let the child, which doesn't own the folder once it has dropped root,
    // still enter and list it; nobody gets the right to write.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(dir.path(), readOnly);
    TextWriter w;
    w.print("new");
    EXPECT_TRUE(commitFailsUnprivileged(w, path));
    // Write permission comes back so that QTemporaryDir can delete the folder's contents at the
    // end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
    // Hidden files are listed too, so a temporary file left behind by the failed commit would show
    // up even under a dot name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

TEST(TextWriter, FailedCommitIntoMissingFolder) {
    QTemporaryDir dir;
    TextWriter w;
    w.print("new");
    QString error;
    // commit doesn't create missing folders: it returns false and says why in the error text.
    EXPECT_FALSE(w.commit(dir.filePath("no/such/folder/file.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}
