// The trace log: the 100-line ring, the error blocks and trace-all mode.
#include "app/tracelog.h"
#include "support/window_fixture.h"
#include "support/fixtures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

class TraceTest : public WindowTest {
protected:
    void SetUp() override {
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
        start();
        ASSERT_FALSE(ended);
        QFile::remove(home.abs(QStringLiteral("Trace.txt")));
        win().flags.TraceAll = false;
    }
    QStringList traceLines() {
        return QString::fromLatin1(home.read(QStringLiteral("Trace.txt"))).split(QStringLiteral("\r\n"));
    }
};

TEST(TraceStamp, SecondsSinceMidnightThenTheMessage) {
    EXPECT_EQ(TraceLog::stamp(3.5, QStringLiteral("Go")), QStringLiteral("00003.50 Go"));
    EXPECT_EQ(TraceLog::stamp(86399.994, QStringLiteral("x")), QStringLiteral("86399.99 x"));
    EXPECT_TRUE(TraceLog::isErrorMessage(QStringLiteral("Error in X: #5, y")));
    EXPECT_TRUE(TraceLog::isErrorMessage(QStringLiteral("ERROR!")));
    EXPECT_FALSE(TraceLog::isErrorMessage(QStringLiteral("An error here")));
    EXPECT_FALSE(TraceLog::isErrorMessage(QStringLiteral("err")));
}

TEST_F(TraceTest, RingKeepsTheNewestHundredLines) {
    for (int i = 1; i <= 101; ++i) win().Traceit(QStringLiteral("line %1").arg(i));
    const auto& buf = win().trace->buffer();
    ASSERT_EQ(buf.size(), 100u);
    EXPECT_TRUE(buf.front().endsWith(QStringLiteral(" line 101")));
    EXPECT_TRUE(buf.back().endsWith(QStringLiteral(" line 2")));
    EXPECT_FALSE(home.exists(QStringLiteral("Trace.txt")));
}

// Seconds from the UTC time of day to the stamp of the newest line, folded into -12 h .. +12 h.
double stampAheadOfUtc(const QString& line) {
    const double utc = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 1000.0;
    double ahead = line.left(8).toDouble() - utc;
    while (ahead > 43200) ahead -= 86400;
    while (ahead < -43200) ahead += 86400;
    return ahead;
}

TEST_F(TraceTest, StampsAreTheLocalTimeOfDayInTheZoneInForce) {
    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    struct Case {
        const char* zone;
        double hoursAhead;
    };
    // POSIX zone strings: the offset is west of Greenwich, so "-5" is five hours ahead.
    for (const Case& c : {Case{"UTC0", 0}, Case{"VEK-5", 5}, Case{"VEK+3:30", -3.5}}) {
        qputenv("TZ", c.zone);
        // A change of zone is seen from the next second on.
        QThread::msleep(1100);
        win().Traceit(QStringLiteral("zone %1").arg(QLatin1String(c.zone)));
        const QString line = win().trace->buffer().front();
        EXPECT_NEAR(stampAheadOfUtc(line), c.hoursAhead * 3600, 0.1) << c.zone << ": " << qPrintable(line);
    }
    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    ::tzset();
}

TEST_F(TraceTest, ErrorDumpsOneBlockOldestFirstEndingWithTheError) {
    win().Traceit(QStringLiteral("first"));
    win().Traceit(QStringLiteral("An error later in the text does not dump"));
    EXPECT_FALSE(home.exists(QStringLiteral("Trace.txt")));
    win().Traceit(QStringLiteral("Error in Thing: #5, Invalid procedure call"));
    QStringList lines = traceLines();
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QString());
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("1.1.29(00)")));
    const int first = int(lines.indexOf(QRegularExpression(QStringLiteral("^\\d{5}\\.\\d\\d first$"))));
    const int err = int(lines.indexOf(QRegularExpression(QStringLiteral("^\\d{5}\\.\\d\\d Error in Thing: #5, Invalid procedure call$"))));
    ASSERT_GE(first, 2);
    EXPECT_GT(err, first);
    EXPECT_TRUE(lines[err + 1].startsWith(QStringLiteral("System Memory Load: ")));
    EXPECT_TRUE(lines[err + 2].startsWith(QStringLiteral("VEK's Curr Memory usage:  ")));
    EXPECT_TRUE(lines[err + 3].startsWith(QStringLiteral("VEK's Peak Memory usage:  ")));
    EXPECT_TRUE(win().trace->buffer().empty());
    // The next block holds only what came after.
    win().Traceit(QStringLiteral("second"));
    win().Traceit(QStringLiteral("error again"));
    lines = traceLines();
    EXPECT_EQ(lines.filter(QStringLiteral(" first")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral(" second")).size(), 1);
}

TEST_F(TraceTest, TraceAllRecreatesTheFileOnceThenAppends) {
    home.write(QStringLiteral("Trace.txt"), "old block\r\n");
    win().flags.TraceAll = true;
    win().Traceit(QStringLiteral("one"));
    win().Traceit(QStringLiteral("two"));
    const QStringList lines = traceLines();
    EXPECT_FALSE(lines.contains(QStringLiteral("old block")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("1.1.29(00)")));
    EXPECT_EQ(lines[1], QStringLiteral("Current path: ") + home.data());
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral(" two")));
    EXPECT_TRUE(lines[lines.size() - 3].endsWith(QStringLiteral(" one")));
    // Switching off and on again later appends: the header is written once per run.
    win().flags.TraceAll = false;
    win().Traceit(QStringLiteral("quiet"));
    win().flags.TraceAll = true;
    win().Traceit(QStringLiteral("three"));
    const QStringList after = traceLines();
    EXPECT_EQ(after.filter(QStringLiteral("Current path: ")).size(), 1);
    EXPECT_TRUE(after[after.size() - 2].endsWith(QStringLiteral(" three")));
}

// Trace-all switched on once the card is built (as Shift+F3 does) writes the dimensions block
// after the header. The small layout at zoom level 5 shows the card at its layout size (scale 1),
// so text field 1 (size code 1) has the small text size, 11 points taken as 15 pixels: 11.25.
class DimensionsTest : public WindowTest {
protected:
    void startWith(const QByteArray& settings) {
        forms::setTwipsPerPixelOverride(15);
        home.write(QStringLiteral("VEK.Ini"), settings);
        home.write(QStringLiteral("Definitions.Ini"), fixtureBytes(QStringLiteral("layout/small-15.ini")));
        start();
    }
    QStringList traceLines() {
        return QString::fromLatin1(home.read(QStringLiteral("Trace.txt"))).split(QStringLiteral("\r\n"));
    }
    // The height of "|" in a face at 15 pixels, in twips.
    static double barHeight(const QString& face) {
        QFont f(face);
        f.setPixelSize(15);
        return QFontMetricsF(f).height() * 15;
    }
};

TEST_F(DimensionsTest, TraceAllSwitchedOnAfterTheBuildWritesTheDimensionsBlock) {
    startWith("Zoom=5\r\n");
    ASSERT_FALSE(ended);
    ASSERT_FLOAT_EQ(win().scale.ScaleFactor, 1.0f);
    QFile::remove(home.abs(QStringLiteral("Trace.txt")));
    win().flags.TraceAll = true;
    win().Traceit(QStringLiteral("first"));
    const QStringList lines = traceLines();
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines[1], QStringLiteral("Current path: ") + home.data());
    EXPECT_EQ(lines[2], QStringLiteral("Dimensions:"));
    // Numbers in print form: a blank, the number, a blank.
    const QRegularExpressionMatch field = QRegularExpression(
        QStringLiteral("^    AText\\(1\\) font name, size, height, textheight: Arial  11\\.25  (\\S+)  (\\S+) $"))
                                              .match(lines[3]);
    ASSERT_TRUE(field.hasMatch()) << lines[3].toStdString();
    EXPECT_NEAR(field.captured(1).toDouble(), (*win().ui->AText)(1).Height(), 0.01);
    EXPECT_NEAR(field.captured(2).toDouble(), barHeight(QStringLiteral("Arial")), 0.01);
    const QRegularExpressionMatch narrow =
        QRegularExpression(QStringLiteral("^    Test font name, size, textheight: Arial Narrow  11\\.25  (\\S+) $"))
            .match(lines[4]);
    ASSERT_TRUE(narrow.hasMatch()) << lines[4].toStdString();
    EXPECT_NEAR(narrow.captured(1).toDouble(), barHeight(QStringLiteral("Arial Narrow")), 0.01);
    EXPECT_EQ(lines[5], QStringLiteral("    Scalemodes - Form,P1,P2,P3:  1  1  1  1 "));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("System Memory Load: ")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("VEK's Curr Memory usage:  ")));
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("VEK's Peak Memory usage:  ")));
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral(" first")));
    // The measuring box keeps the narrow font afterwards.
    EXPECT_EQ(win().ui->Testtext->font().Name, QStringLiteral("Arial Narrow"));
    // Written once per run.
    win().flags.TraceAll = false;
    win().flags.TraceAll = true;
    win().Traceit(QStringLiteral("second"));
    EXPECT_EQ(traceLines().count(QStringLiteral("Dimensions:")), 1);
}

TEST_F(DimensionsTest, TraceAllFromTheSettingsHasNoDimensionsBlock) {
    // Its first line comes before any text field exists.
    startWith("Zoom=5\r\nTrace=1\r\n");
    ASSERT_FALSE(ended);
    ASSERT_GT(win().ui->AText->UBound(), 0);
    const QStringList lines = traceLines();
    EXPECT_EQ(lines.count(QStringLiteral("Current path: ") + home.data()), 1);
    EXPECT_FALSE(lines.contains(QStringLiteral("Dimensions:")));
}

TEST_F(TraceTest, BlankPageVerdicts) {
    forms::PictureBox& box = *win().ui->PDisk;
    box.resize(300, 300);
    box.setBackColor(forms::vbWhite);
    box.Cls();
    win().trace->TestBlankPage(QStringLiteral("quiet"), box);
    EXPECT_FALSE(win().trace->buffer().front().contains(QStringLiteral("TestBlankPage")));
    win().flags.TraceAll = true;
    win().trace->TestBlankPage(QStringLiteral("white"), box);
    box.FillRect(150 * 15, 10 * 15, 15, 15, 0);
    win().trace->TestBlankPage(QStringLiteral("inked"), box);
    const QByteArray log = home.read(QStringLiteral("Trace.txt"));
    EXPECT_TRUE(log.contains("  white TestBlankPage: page is blank; MemoryLoad="));
    EXPECT_TRUE(log.contains("  inked TestBlankPage: page is not blank; MemoryLoad="));
}

}  // namespace

namespace {

// Trace-all from the first line, with the Documents folder reached through a link: the program
// still works in its data folder and finds its layout.
class LinkedDocumentsTest : public WindowTest {};

TEST_F(LinkedDocumentsTest, TraceAllKeepsWorkingInTheDataFolder) {
    const QString real = home.home() + QStringLiteral("/real-documents");
    QDir().mkpath(real + QStringLiteral("/VEK"));
    QDir(home.documents()).removeRecursively();
    ASSERT_TRUE(QFile::link(real, home.documents()));
    home.write(QStringLiteral("VEK.Ini"), "Trace=1\r\n");
    start();
    ASSERT_FALSE(ended) << prompts.script.lastText().toStdString();
    EXPECT_TRUE(win().flags.TraceAll);
    EXPECT_TRUE(QFileInfo::exists(real + QStringLiteral("/VEK/Definitions.Ini")));
    EXPECT_TRUE(QFileInfo::exists(real + QStringLiteral("/VEK/Trace.txt")));
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0);
}

}  // namespace
