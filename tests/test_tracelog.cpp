// The trace log: the 100-line ring, the error blocks and trace-all mode.
#include "app/tracelog.h"
#include "support/window_fixture.h"

#include <QFile>
#include <QFileInfo>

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
