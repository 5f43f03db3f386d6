// A print, an export or a copy whose layout checkpoint cannot be written (a disk that takes the
// small settings file but not the layout): nothing is printed, the layout in use is not lost, and
// the user is told in the words of what they asked for why nothing came out.
#include "test_print_fixture.h"
#include "support/case_names.h"
#include "support/filesizelimit.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

enum class Output { Print, Export, Clipboard };

struct NotWrittenCase {
    const char* name;
    Output output;
    const char* text;  // the message, %1 standing for the data folder
};
VEK_ROW_NAMES(NotWrittenCase, return caseName(row.name);)

// Larger than the settings file (about 3.5 KB), smaller than the card's layout (about 15 KB).
constexpr rlim_t kRoomForSettingsOnly = 8 * 1024;

class LayoutNotWritten : public PrintWindowTest, public ::testing::WithParamInterface<NotWrittenCase> {};

TEST_P(LayoutNotWritten, NothingGoesOutTheLayoutStaysAndTheUserIsToldWhy) {
    const NotWrittenCase& r = GetParam();
    startFilled();
    MainWindow& w = win();
    MainControls& c = *w.ui;
    w.printing->WidthAlertShown = true;
    // An unsaved change of the layout: a ticked mark moved, as a design drag moves it.
    forms::Label& moved = (*c.AMark)(3);
    ASSERT_TRUE(moved.Visible());
    moved.Move(moved.Left() + 300, moved.Top() + 150, moved.Width(), moved.Height());
    w.layout.LayoutChanged = true;
    const QRectF place(moved.Left(), moved.Top(), moved.Width(), moved.Height());
    // What the card shows under the moved mark when the mark is hidden: the blank card.
    moved.setVisible(false);
    const QRect box = c.P1->labelRect(moved);
    const QImage under = c.P1->composed().copy(box);
    moved.setVisible(true);
    const printtest::Snapshot before = snapshot();
    QGuiApplication::clipboard()->clear();
    prompts.script.inputAnswers = {QStringLiteral("exported")};
    {
        FileSizeLimit limit(kRoomForSettingsOnly);
        ASSERT_TRUE(limit.ok());
        switch (r.output) {
        case Output::Print: w.printing->MPrint_Click(); break;
        case Output::Export: w.printing->mPrintToDiskPNG_Click(); break;
        case Output::Clipboard: w.printing->mPrintToClipboard_Click(); break;
        }
    }
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(r.text).arg(QDir::toNativeSeparators(home.data()))});
    EXPECT_EQ(prompts.script.asked.empty() ? 0 : prompts.script.asked.back().style, platform::vbExclamation);
    EXPECT_EQ(prompts.script.count(QStringLiteral("inputbox")), 0) << "the export asked for a name";
    EXPECT_FALSE(QFile::exists(pdf)) << "a card was printed";
    EXPECT_FALSE(home.exists(QStringLiteral("exported.png"))) << "an image was exported";
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull()) << "the card was copied";
    // The layout in use is still in the fields; the user's layout file is as it was.
    EXPECT_EQ(QRectF(moved.Left(), moved.Top(), moved.Width(), moved.Height()), place);
    EXPECT_TRUE(w.layout.LayoutChanged);
    expectUnchanged(before);
    EXPECT_FALSE(home.exists(QStringLiteral("$$TempDef.Ini")));
    // The screen card is live again: a mark hidden now leaves the blank card, not a picture of itself.
    EXPECT_TRUE(c.P1->isVisible());
    moved.setVisible(false);
    EXPECT_EQ(printtest::differentPixels(c.P1->composed().copy(box), under), 0);
    moved.setVisible(true);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, LayoutNotWritten,
    ::testing::Values(
        NotWrittenCase{"print", Output::Print,
                       "VEK did not print the card: the layout file 'Definitions.Ini' in '%1' could not be written: the "
                       "file is too large.\n\nVEK lays the card out for printing from that file, so nothing was printed.  "
                       "Your layout and your card are as they were.  Print again once the file can be written."},
        NotWrittenCase{"export", Output::Export,
                       "VEK did not export the card image: the layout file 'Definitions.Ini' in '%1' could not be "
                       "written: the file is too large.\n\nVEK lays the card out for the image from that file, so no "
                       "image was written.  Your layout and your card are as they were.  Export again once the file "
                       "can be written."},
        NotWrittenCase{"clipboard", Output::Clipboard,
                       "VEK did not copy the card to the clipboard: the layout file 'Definitions.Ini' in '%1' could not "
                       "be written: the file is too large.\n\nVEK lays the card out for the copy from that file, so "
                       "nothing was copied.  Your layout and your card are as they were.  Copy again once the file can "
                       "be written."}),
    RowName());

// Print two cards on such a disk: the first card stops and is told, and the partner's card, which
// would stop for the same reason, is not tried, so the user is told once.
TEST_F(PrintWindowTest, PrintTwoCardsWhoseLayoutCannotBeWrittenIsToldOnce) {
    startFilled();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    const printtest::Snapshot before = snapshot();
    {
        FileSizeLimit limit(kRoomForSettingsOnly);
        ASSERT_TRUE(limit.ok());
        w.printing->MPrintBoth_Click();
    }
    ASSERT_EQ(boxTexts().size(), 1) << boxTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxTexts().front().startsWith(QStringLiteral("VEK did not print the card: the layout file ")));
    EXPECT_FALSE(QFile::exists(pdf)) << "a card was printed";
    expectUnchanged(before);
    EXPECT_FALSE(home.exists(QStringLiteral("$$TempDef.Ini")));
}

// Once the disk takes the layout again, the next print goes out as always and the layout in use is
// the one printed.
TEST_F(PrintWindowTest, APrintAfterAFailedCheckpointGoesOut) {
    startFilled();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    {
        FileSizeLimit limit(kRoomForSettingsOnly);
        ASSERT_TRUE(limit.ok());
        w.printing->MPrint_Click();
    }
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_FALSE(QFile::exists(pdf));
    w.printing->MPrint_Click();
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    EXPECT_FALSE(home.exists(QStringLiteral("$$TempDef.Ini")));
}

}  // namespace
