// Paper and tray lists of real CUPS queues (the private test server), the job options that pick a
// tray or a paper, and a printer set up with a chosen paper.
#include "platform/printers.h"
#include "support/case_names.h"
#include "support/cupsserver.h"

#include <QPageLayout>
#include <QPrinter>
#include <QSet>
#include <gtest/gtest.h>

using namespace platform;
using vektest::CupsServer;

namespace {

// The tray queue's trays in its printer description's order: name, bin number, InputSlot choice.
struct ExpectedTray {
    const char* name;
    int code;
    const char* keyword;
};
// The order matters, because the test compares by position. The slots count up from 256, and Auto
// Select has 7, the number the built-in PDF printer also gives its automatic tray. The choice
// cannot be derived from the name: Large Capacity Tray is "5Tray".
const ExpectedTray kTrayQueueTrays[] = {
    {"Bypass Tray", 256, "MultiTray"}, {"Tray 1", 257, "1Tray"}, {"Tray 2", 258, "2Tray"},
    {"Tray 3", 259, "3Tray"},          {"Tray 4", 260, "4Tray"}, {"Large Capacity Tray", 261, "5Tray"},
    {"Auto Select", 7, "Auto"},
};

}  // namespace

TEST(PrinterTrays, TrayQueueListsItsSlotsWithNamesCodesAndChoices) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    const QList<TrayInfo> list = trays(CupsServer::TraysQueue);
    // Asserted before the loop, which uses the same index for the list and the expected table.
    ASSERT_EQ(list.size(), int(std::size(kTrayQueueTrays)));
    QStringList names;
    QList<int> codes;
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(kTrayQueueTrays[i].name);
        EXPECT_EQ(list[i].name, QString::fromLatin1(kTrayQueueTrays[i].name));
        EXPECT_EQ(list[i].code, kTrayQueueTrays[i].code);
        EXPECT_EQ(list[i].option, QByteArray("InputSlot"));
        EXPECT_EQ(list[i].keyword, QByteArray(kTrayQueueTrays[i].keyword));
        names << QString::fromLatin1(kTrayQueueTrays[i].name);
        codes << kTrayQueueTrays[i].code;
    }
    // The two shorter calls must give the columns of trays() in the same order, since callers pair
    // a name with its code by position.
    EXPECT_EQ(trayNames(CupsServer::TraysQueue), names);
    EXPECT_EQ(trayCodes(CupsServer::TraysQueue), codes);
}

TEST(PrinterTrays, QueuesWithoutSlotsHaveNoTrays) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    EXPECT_TRUE(trays(CupsServer::PlainQueue).isEmpty());
    EXPECT_TRUE(trayNames(CupsServer::NarrowQueue).isEmpty());
    EXPECT_TRUE(trayCodes(CupsServer::NarrowQueue).isEmpty());
}

struct TrayOptionCase {
    // Becomes part of the test's name, so it must be unique within the table and made of letters,
    // digits or underscores.
    const char* name;
    const char* printer;
    int bin;
    const char* option;  // "" for none
    const char* keyword;
};
VEK_ROW_NAMES(TrayOptionCase, return std::string(row.name);)

class TrayJobOption : public ::testing::TestWithParam<TrayOptionCase> {};

TEST_P(TrayJobOption, BinNumberGivesTheSlotChoice) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    const auto [option, keyword] = trayJobOption(QString::fromLatin1(GetParam().printer), GetParam().bin);
    // The option and its choice come as a pair. Both are empty when the job should carry no tray
    // option.
    EXPECT_EQ(option, QByteArray(GetParam().option));
    EXPECT_EQ(keyword, QByteArray(GetParam().keyword));
}

// The last five rows expect no option: no bin set, a bin the queue does not list, a queue without
// trays, an unknown printer, and the built-in printer, although 7 is in its own tray list.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayJobOption,
    ::testing::Values(TrayOptionCase{"SecondTray", "vektrays", 258, "InputSlot", "2Tray"},
                      TrayOptionCase{"AutoSelect", "vektrays", 7, "InputSlot", "Auto"},
                      TrayOptionCase{"Bypass", "vektrays", 256, "InputSlot", "MultiTray"},
                      TrayOptionCase{"NoBinSet", "vektrays", 0, "", ""},
                      TrayOptionCase{"BinTheQueueLacks", "vektrays", 4, "", ""},
                      TrayOptionCase{"QueueWithoutTrays", "vekplain", 258, "", ""},
                      TrayOptionCase{"UnknownPrinter", "gone", 258, "", ""},
                      TrayOptionCase{"BuiltinPdfPrinter", "VEK PDF Printer", 7, "", ""}),
    RowName());

TEST(PrinterPapers, QueuePapersHaveUniqueNumbersAndTheirPageSizeChoice) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    const QStringList names = paperNames(CupsServer::NarrowQueue);
    const QList<int> codes = paperCodes(CupsServer::NarrowQueue);
    ASSERT_EQ(names.size(), codes.size());
    // A set drops repeated values, so equal sizes mean that no number occurs twice. A stored
    // number then points to exactly one paper.
    EXPECT_EQ(QSet<int>(codes.begin(), codes.end()).size(), codes.size()) << "a paper number twice";
    // Windows paper numbers: 1 Letter, 9 A4, 11 A5.
    for (const auto& [name, code] : {std::pair{"Letter", 1}, std::pair{"A4", 9}, std::pair{"A5", 11}}) {
        SCOPED_TRACE(name);
        const int at = int(names.indexOf(QString::fromLatin1(name)));
        // indexOf() gives -1 for a missing name, which must not reach codes.at().
        ASSERT_GE(at, 0);
        EXPECT_EQ(codes.at(at), code);
        // The way back from number to job option: for A4, code 9 gives PageSize=A4.
        EXPECT_EQ(paperJobOption(CupsServer::NarrowQueue, code), std::pair(QByteArray("PageSize"), QByteArray(name)));
    }
    // Neither 0 nor an unlisted number selects a paper, so the pair stays empty.
    EXPECT_EQ(paperJobOption(CupsServer::NarrowQueue, 0), (std::pair<QByteArray, QByteArray>()));
    EXPECT_EQ(paperJobOption(CupsServer::NarrowQueue, 9999), (std::pair<QByteArray, QByteArray>()));
}

// A printer set up with a paper: the printer description's paper and printable area
// (Letter 612 x 792 points printable from 18 to 594 across; A5 420 x 595, printable from 18 to 402).
struct PaperSetupCase {
    const char* name;
    const char* printer;
    int paperCode;  // 0: the queue's own paper
    QPageSize::PageSizeId paper;
    // Taken from the printable area: (594 - 18) / 72 = 8.0 inches for Letter and (402 - 18) / 72 =
    // 5.33 for A5.
    double printableWidthInches;
};
VEK_ROW_NAMES(PaperSetupCase, return std::string(row.name);)

class SetupWithPaper : public ::testing::TestWithParam<PaperSetupCase> {};

TEST_P(SetupWithPaper, PrinterTakesThePaperAndItsPrintableArea) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(setupPrinter(printer, QString::fromLatin1(GetParam().printer), GetParam().paperCode));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), GetParam().paper);
    const PrinterCaps caps = printerCaps(printer);
    // Guards the division by the resolution further down.
    ASSERT_GT(caps.logPixelsX, 0);
    EXPECT_EQ(caps.physicalOffsetX, caps.logPixelsX / 4) << "18 points";
    // The left offset is taken off twice because the right margin is just as wide: 612 - 594 and
    // 420 - 402 are both 18 points. For Letter that makes 8.5 - 2 * 0.25 = 8.0 inches. The
    // tolerance covers rounding to whole pixels.
    EXPECT_NEAR(double(caps.physicalWidth - 2 * caps.physicalOffsetX) / caps.logPixelsX, GetParam().printableWidthInches,
                0.01);
}

// In the last row 9999 matches no paper. Setting up still succeeds, and the printer stays on the
// queue's own Letter.
INSTANTIATE_TEST_SUITE_P(Cases, SetupWithPaper,
                         ::testing::Values(PaperSetupCase{"NarrowQueueOwnPaper", "veknarrow", 0, QPageSize::A5, 384 / 72.0},
                                           PaperSetupCase{"TrayQueueOwnPaper", "vektrays", 0, QPageSize::Letter, 8.0},
                                           PaperSetupCase{"TrayQueueWithA5", "vektrays", 11, QPageSize::A5, 384 / 72.0},
                                           PaperSetupCase{"UnknownNumberKeepsOwn", "vekplain", 9999, QPageSize::Letter, 8.0}),
                         RowName());

TEST(PrinterList, ExistsFollowsTheServer) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    EXPECT_TRUE(printerExists(CupsServer::PlainQueue));
    // The same name is asked for before and after the removal, so an answer kept from the first
    // call would fail here.
    ASSERT_TRUE(cups.removeQueue(CupsServer::PlainQueue));
    EXPECT_FALSE(printerExists(CupsServer::PlainQueue));
    // An empty name is no printer, whatever the server holds.
    EXPECT_FALSE(printerExists(QString()));
}
