// Memory and version figures, and the thousands grouping.
#include "platform/diagnostics.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace platform;

// The load is the share that is not available: (1000 - 255) / 1000 = 74.5 %, shown as 75%. MemFree
// must play no part; counted from its 1 kB the result would be 100%.
TEST(Diagnostics, MemoryLoadFromMeminfo) {
    EXPECT_EQ(memoryLoadText("MemTotal:       1000 kB\nMemFree:   1 kB\nMemAvailable:    255 kB\n"), QString("75%"));
    EXPECT_EQ(memoryLoadText("MemTotal: 3 kB\nMemAvailable: 1 kB\n"), QString("67%"));  // 66.7 rounds up
    // A total of zero gives an empty text, the same answer as a text without the fields, so
    // nothing is divided by it.
    EXPECT_EQ(memoryLoadText("MemTotal: 0 kB\nMemAvailable: 0 kB\n"), QString());
    EXPECT_EQ(memoryLoadText("garbage"), QString());
    // The overload without an argument describes the running machine, so only the form of the text
    // can be checked.
    EXPECT_TRUE(QRegularExpression("^\\d{1,3}%$").match(memoryLoadText()).hasMatch());
}

TEST(Diagnostics, FieldsOfProcTexts) {
    const QString meminfo = QStringLiteral("MemTotal:       16318128 kB\nMemFree:  5 kB\nCommitLimit:    8159064 kB\n"
                                           "Committed_AS:   123 kB\nBad: x kB\n");
    struct Row {
        const char* name;
        qint64 kb;
    };
    // "Committed" is only the start of Committed_AS and must not match it. "Bad" is present but
    // holds no number, which gives -1 just like a missing field.
    for (const Row& r : {Row{"MemTotal", 16318128}, Row{"CommitLimit", 8159064}, Row{"MemFree", 5}, Row{"Bad", -1},
                         Row{"Missing", -1}, Row{"Committed", -1}}) {
        EXPECT_EQ(procFieldKb(meminfo, QString::fromLatin1(r.name)), r.kb) << r.name;
        // Asked again, of another text.
        const QString other = QStringLiteral("x: 1 kB\n%1:\t7 kB\n").arg(QString::fromLatin1(r.name));
        // The field now stands on the second line after a tab, and the value 7 must come from this
        // text, not from the earlier answer for the same name.
        EXPECT_EQ(procFieldKb(other, QString::fromLatin1(r.name)), 7) << r.name;
    }
    EXPECT_EQ(procFieldKb(QStringLiteral("VmRSS: 12 kB\n"), QStringLiteral("VmRSS")), 12);
    EXPECT_EQ(procFieldKb(QString(), QStringLiteral("VmRSS")), -1);
}

TEST(Diagnostics, VersionText) {
    EXPECT_EQ(winVerText("6.1.0-18-amd64"), QString("6.1, Build 0, Platform 2, SP 0.0"));
    EXPECT_EQ(winVerText("5.15.153.1-microsoft"), QString("5.15, Build 153, Platform 2, SP 0.0"));
    EXPECT_EQ(winVerText("6.8"), QString("6.8, Build 0, Platform 2, SP 0.0"));
    EXPECT_EQ(winVerText(""), QString("0.0, Build 0, Platform 0, SP 0.0"));
    EXPECT_TRUE(winVerText().endsWith(", SP 0.0"));
}

TEST(Diagnostics, ProcessMemory) {
    qint64 peak = -1;
    EXPECT_EQ(processMemoryFromStatus("Name: x\nVmHWM:\t  2048 kB\nVmRSS:\t  1024 kB\n", &peak), 1024 * 1024);
    EXPECT_EQ(peak, 2048 * 1024);
    // Reset, so that a peak left untouched can be told from one that was written as 0.
    peak = -1;
    EXPECT_EQ(processMemoryFromStatus("Name: x\n", &peak), 0);
    EXPECT_EQ(peak, -1);
    EXPECT_EQ(processMemory(-1, &peak), 0);
    EXPECT_EQ(peak, -1);
    const qint64 own = ownMemory(&peak);
    EXPECT_GT(own, 0);
    EXPECT_GE(peak, own);
}

TEST(Diagnostics, GroupThousands) {
    struct Row { qint64 v; const char* text; };
    const Row rows[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1000, "-1,000"}, {123456789, "123,456,789"},
        {-12345, "-12,345"}, {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    // The smallest qint64 has no positive counterpart, so its row catches a conversion that simply
    // flips the sign before grouping.
    for (const Row& r : rows)
        EXPECT_EQ(groupThousands(r.v), QString(r.text));
}
