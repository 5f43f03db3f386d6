// The card's document state: the modified flag, the window caption, the time stamp and the
// question before a card is left.
#include "app/tracelog.h"
#include "files/cardfiles.h"
#include "files/docstate.h"
#include "support/window_fixture.h"
#include "test_card_fixture.h"

#include <QLocale>
#include <QTimer>

namespace {

using cardfixture::traced;

// The date is compared in the system locale's short format, so the test holds on machines with
// other date settings. Day, month and year supply no "05" or "07" of their own, so finding those
// two digits later proves that minutes and seconds are in the text.
TEST(TimeStampText, NamedCardDateTimeAndBlanks) {
    const QDateTime when(QDate(2024, 3, 9), QTime(14, 5, 7));
    const QString date = QLocale::system().toString(when.date(), QLocale::ShortFormat);
    const QString text = docstate::timeStampText(QStringLiteral("Club"), when);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[ Club ]  ") + date + QStringLiteral("  "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("    ")));
    // Together with the line before, this pins the tail to exactly four blanks: four must match
    // and five must not.
    EXPECT_FALSE(text.endsWith(QStringLiteral("     ")));
    EXPECT_TRUE(text.contains(QStringLiteral("05"))) << "minutes";
    EXPECT_TRUE(text.contains(QStringLiteral("07"))) << "seconds are part of the time";
}

TEST(TimeStampText, UnnamedCardHasNoBrackets) {
    const QDateTime when(QDate(2024, 3, 9), QTime(9, 0, 0));
    const QString text = docstate::timeStampText(QString(), when);
    EXPECT_TRUE(text.startsWith(QLocale::system().toString(when.date(), QLocale::ShortFormat) + QStringLiteral("  ")));
    EXPECT_FALSE(text.contains(QLatin1Char('[')));
}

// A label takes a single ampersand as a shortcut mark and hides it, so the name's ampersands are
// doubled: "A&B&C" is stored as "A&&B&&C" and drawn as "A&B&C" again. Two ampersands in the name
// catch a replacement that stops after the first.
TEST(TimeStampText, EveryAmpersandOfTheNameShows) {
    const QString text = docstate::timeStampText(QStringLiteral("A&B&C"), QDateTime::currentDateTime());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[ A&&B&&C ]  ")));
    forms::Label l;
    l.setCaption(text);
    EXPECT_TRUE(l.shownText().startsWith(QStringLiteral("[ A&B&C ]  ")));
}

TEST(TimeStampText, CreditLineIsThreeBlanksAndBrackets) {
    const QString c = docstate::creditLine();
    EXPECT_TRUE(c.startsWith(QStringLiteral("   [")));
    EXPECT_TRUE(c.endsWith(QLatin1Char(']')));
}

class DocStateTest : public cardfixture::CardTest {
protected:
    // CheckMod returns true when leaving the card must be cancelled and false when the caller may
    // go on; the tests below read its result that way.
    CardFiles& files() { return *win().files; }
    int questions() const { return prompts.script.count(QStringLiteral("msgbox")); }
};

TEST_F(DocStateTest, SetModMarksTheCaptionAndRefreshesTheStamp) {
    const QString base = win().version.BaseCaption;
    EXPECT_EQ(win().windowTitle(), base + QStringLiteral("  (unnamed)"));
    // A text that no stamp could produce, so any refresh shows even if the clock has not moved on.
    win().ui->Timestamp->setCaption(QStringLiteral("old"));
    win().menu(QStringLiteral("mpopUndo")).setEnabled(false);
    files().SetMod();
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_EQ(win().windowTitle(), base + QStringLiteral("  (unnamed) *"));
    EXPECT_TRUE(win().menu(QStringLiteral("mpopUndo")).Enabled());
    EXPECT_NE(win().ui->Timestamp->Caption(), QStringLiteral("old"));
    // The traced number is the modified flag as it was before the call, hence 0 for the first
    // SetMod and 1 for the repeat.
    EXPECT_TRUE(traced(win(), QStringLiteral("SetMod 0")));
    files().SetMod();
    EXPECT_TRUE(traced(win(), QStringLiteral("SetMod 1")));
}

TEST_F(DocStateTest, CaptionByName) {
    const QString base = win().version.BaseCaption;
    win().doc.CurrentCardName = QStringLiteral("Club");
    // SetCaption rebuilds the stamp as well as the window title, because both carry the card's
    // name.
    files().SetCaption();
    EXPECT_EQ(win().windowTitle(), base + QStringLiteral("  ( Club )"));
    EXPECT_TRUE(win().ui->Timestamp->Caption().startsWith(QStringLiteral("[ Club ]  ")));
    files().SetMod();
    EXPECT_EQ(win().windowTitle(), base + QStringLiteral("  ( Club ) *"));
}

TEST_F(DocStateTest, TemporaryCardLeavesTheCaptionButRefreshesTheStamp) {
    const QString before = win().windowTitle();
    // Under this name SetMod leaves the window title alone, without even the star, while the stamp
    // still takes the name.
    win().doc.CurrentCardName = QStringLiteral("$$Tempcard");
    win().ui->Timestamp->setCaption(QStringLiteral("old"));
    files().SetMod();
    EXPECT_EQ(win().windowTitle(), before);
    EXPECT_TRUE(win().ui->Timestamp->Caption().startsWith(QStringLiteral("[ $$Tempcard ]")));
}

TEST_F(DocStateTest, ResizingKeepsTheStamp) {
    win().ui->Timestamp->setCaption(QStringLiteral("old"));
    // Resizing suppresses only the stamp; the title still gets its star.
    win().flags.Resizing = true;
    files().SetMod();
    win().flags.Resizing = false;
    EXPECT_EQ(win().ui->Timestamp->Caption(), QStringLiteral("old"));
    EXPECT_TRUE(win().windowTitle().endsWith(QStringLiteral(" *")));
}

TEST_F(DocStateTest, ResetModForgetsTheOpenEditExceptWhilePrinting) {
    files().SetMod();
    win().edit.origindex = 2;
    win().edit.tindex = 2;
    win().edit.EditStartText = QStringLiteral("x");
    // While printing, ResetMod must leave both the flag and the open edit untouched. The same call
    // after printing clears the flag, both indexes and the start text.
    win().flags.Printing = true;
    files().ResetMod();
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_EQ(win().edit.origindex, 2);
    win().flags.Printing = false;
    files().ResetMod();
    EXPECT_FALSE(win().doc.Modified);
    EXPECT_EQ(win().edit.origindex, 0);
    EXPECT_EQ(win().edit.tindex, 0);
    EXPECT_TRUE(win().edit.EditStartText.isEmpty());
    EXPECT_FALSE(win().windowTitle().endsWith(QStringLiteral("*")));
    EXPECT_TRUE(traced(win(), QStringLiteral("ResetMod 1")));
}

TEST_F(DocStateTest, CleanCardIsLeftWithoutAQuestion) {
    EXPECT_FALSE(files().CheckMod());
    EXPECT_EQ(questions(), 0);
    // The traced values are the modified flag, the printing flag and whether MShowShapes is
    // checked; the printing and design mode tests below each switch one of the last two.
    EXPECT_TRUE(traced(win(), QStringLiteral("CheckMod 0, 0, False")));
}

TEST_F(DocStateTest, TheQuestionAndItsAnswers) {
    struct Row {
        int answer;
        bool cancels;
        bool modifiedAfter;
    };
    for (Row r : {Row{platform::vbCancel, true, true}, Row{platform::vbNo, false, false},
                  // The save of an unnamed card is cancelled in its chooser, so the card stays modified.
                  Row{platform::vbYes, true, true}}) {
        files().SetMod();
        // Drops the previous row's question, so that front() below is the one asked in this row.
        prompts.script.asked.clear();
        prompts.script.msgAnswers = {r.answer};
        // Yes on an unnamed card goes through the chooser; the user cancels it.
        QTimer cancelChooser;
        // CheckMod does not return while the chooser is open, so the click has to come from a
        // timer started beforehand. It keeps firing and does nothing until the cancel button is
        // visible.
        QObject::connect(&cancelChooser, &QTimer::timeout, [&] {
            if (win().ui->BCancel->isVisible()) win().ui->BCancel->click();
        });
        cancelChooser.start(20);
        EXPECT_EQ(files().CheckMod(), r.cancels) << r.answer;
        cancelChooser.stop();
        // An assertion that ends the test, since front() on an empty list would be undefined.
        ASSERT_GE(questions(), 1);
        const auto& q = prompts.script.asked.front();
        EXPECT_EQ(q.text, QStringLiteral("Do you want to save the current card first?"));
        EXPECT_EQ(q.title, QStringLiteral("Unsaved changes"));
        EXPECT_EQ(q.style, 35);
        EXPECT_EQ(win().doc.Modified, r.modifiedAfter) << r.answer;
        files().ResetMod();
    }
}

// Answering No clears the modified flag, so the second CheckMod finds a clean card and the count
// stays at one.
TEST_F(DocStateTest, NoDiscardsSoTheNextLeaveAsksNothing) {
    files().SetMod();
    prompts.script.msgAnswers = {platform::vbNo};
    EXPECT_FALSE(files().CheckMod());
    EXPECT_FALSE(files().CheckMod());
    EXPECT_EQ(questions(), 1);
}

// Printing lets the caller go on but keeps the flag, so the changes are still asked about later.
// Design mode, in the next test, also asks nothing but clears the flag.
TEST_F(DocStateTest, WhilePrintingNothingIsAsked) {
    files().SetMod();
    win().flags.Printing = true;
    EXPECT_FALSE(files().CheckMod());
    win().flags.Printing = false;
    EXPECT_EQ(questions(), 0);
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(traced(win(), QStringLiteral("CheckMod 1, 1, False")));
}

TEST_F(DocStateTest, DesignModeDropsTheChangesSilently) {
    files().SetMod();
    win().menu(QStringLiteral("MShowShapes")).setChecked(true);
    EXPECT_FALSE(files().CheckMod());
    EXPECT_EQ(questions(), 0);
    EXPECT_FALSE(win().doc.Modified);
    EXPECT_TRUE(traced(win(), QStringLiteral("CheckMod 1, 0, True")));
}

// SetMod is not called here. The field's tag "typed" differs from the start text "before", and
// CheckMod turns that into a modified card before asking, so the flag stays set after Cancel.
TEST_F(DocStateTest, UncommittedEditCountsAsAChange) {
    (*win().ui->AText)(1).setTag(QStringLiteral("typed"));
    win().edit.origindex = 1;
    win().edit.EditStartText = QStringLiteral("before");
    prompts.script.msgAnswers = {platform::vbCancel};
    EXPECT_TRUE(files().CheckMod());
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(win().doc.Modified);
}

// A prompt that fails, as a broken dialog would.
class FailingPrompts : public platform::ScriptedPrompts {
public:
    int msgBox(const QString&, int, const QString&) override {
        platform::raise(5, QStringLiteral("Invalid procedure call or argument"));
    }
};

TEST_F(DocStateTest, AnErrorOnTheWayCancelsInsteadOfDiscarding) {
    files().SetMod();
    FailingPrompts failing;
    platform::setPrompts(&failing);
    const bool cancel = files().CheckMod();
    // The failing prompts are a local object, so the fixture's own must be back in place before it
    // goes out of scope.
    platform::setPrompts(&prompts.script);
    // CheckMod catches the error, traces its number and text, and answers true: with no reply from
    // the user, the card and its changes are kept.
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(traced(win(), QStringLiteral("Error in CheckMod: #5, Invalid procedure call or argument")));
}

TEST_F(DocStateTest, TimeStampEndsAtTheCardsRightEdgeFourPixelsAboveTheBottom) {
    win().scale.CopyrightTop = 0;
    files().MakeTimeStamp();
    const forms::Label& s = *win().ui->Timestamp;
    const forms::PictureBox& card = *win().ui->P1;
    EXPECT_DOUBLE_EQ(s.Left() + s.Width(), card.ScaleWidth());
    EXPECT_DOUBLE_EQ(s.Top() + s.Height(), card.Height() - 4 * 15);
    // The tolerance leaves room for the font size being rounded.
    EXPECT_NEAR(s.font().Size, 11 * win().scale.ScaleFactor, 0.75);
    EXPECT_GT(s.Width(), 0);
    win().scale.CopyrightTop = 3000;
    files().PositionTimeStamp();
    EXPECT_DOUBLE_EQ(s.Top(), 3000);
}

TEST_F(DocStateTest, BeforeTheFirstLayoutTheStampStaysWhereItIs) {
    forms::Label& s = *win().ui->Timestamp;
    s.Move(10, 20, 30, 40);
    // With a scale factor of zero there is nothing to compute a size from, so PositionTimeStamp
    // must keep the old place and width.
    win().scale.ScaleFactor = 0;
    files().PositionTimeStamp();
    EXPECT_DOUBLE_EQ(s.Left(), 10);
    EXPECT_DOUBLE_EQ(s.Width(), 30);
}

}  // namespace
