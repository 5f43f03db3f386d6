// New, Open, Save and Save As on the real window, the unsaved-changes question, a card that
// cannot be written or read, the command line's card, and the one-time move into the data folder.
#include "test_files_fixture.h"
#include "support/case_names.h"

#include "files/cardfile.h"
#include "files/cardname.h"
#include "platform/input.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

using namespace filestest;
using platform::vbCancel;
using platform::vbNo;
using platform::vbYes;

namespace {

// These texts are compared with the recorded boxes letter for letter, so a reworded message in the
// program fails the tests until the matching constant changes too.
const QString kPartnerQuestion = QStringLiteral("Do you want to keep the same Partner's information in the new card?");
const QString kUnsaved = QStringLiteral("Do you want to save the current card first?");
const QString kReplace = QStringLiteral("File already exists. Do you want to replace it?");

// Takes the highest mark and text numbers from the running window, so a file read back by a test
// is measured against the same layout the window itself uses. The other read options keep their
// defaults.
files::ReadOptions layout(MainWindow& w) {
    files::ReadOptions o;
    o.highestMark = w.ui->AMark->UBound();
    o.highestText = w.ui->AText->UBound();
    return o;
}

// QAction::trigger runs the connected command before it returns, so a command that opens the
// chooser does not come back until the chooser is closed. That is why whenChooserWaits has to be
// set up before this is called, with the clicks and keys that will close it.
void trigger(MainWindow& w, const char* item) { w.menu(QString::fromLatin1(item)).action()->trigger(); }

// Gives the card a name and saves it without the chooser.
void saveAs(MainWindow& w, const QString& name) {
    // The name has to be set before the save: with an empty name MSave_Click would go by way of
    // the chooser, and nothing here would answer it.
    w.doc.CurrentCardName = name;
    w.files->MSave_Click();
}

class FileCommands : public FilesTest {};

TEST_F(FileCommands, SaveNewAndOpenBringTheCardBackIdentical) {
    // The whole round trip on one card: filled, saved under a new name, read straight from disk,
    // cleared by New and opened again. The snapshot taken before the save is the yardstick at both
    // ends, once for the file and once for the window.
    startCard();
    fillCard(win());
    const files::CardData before = card();
    ASSERT_TRUE(win().doc.Modified);

    // Save on an unnamed card asks for a name through the chooser (by way of Save As).
    prompts.script.msgAnswers = {vbYes};
    // The lambda runs while the MSave below is still under way, so the expectations in it see the
    // chooser as the user would see it.
    whenChooserWaits(win(), [&] {
        EXPECT_EQ(win().ui->LSaveAs->Caption(), QStringLiteral("Enter a name for a new card"));
        typeName(win(), QStringLiteral("Club"));
        pressEnter(win());
    });
    trigger(win(), "MSave");
    EXPECT_EQ(boxTexts(), QStringList{kPartnerQuestion});
    ASSERT_TRUE(home.exists(QStringLiteral("Club.vek")));
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Club )"));
    EXPECT_FALSE(win().doc.Modified);
    // Read with the file code directly, not through the window, so an error that writing and
    // opening had in common within the window could not hide here.
    files::CardReadResult onDisk = files::readCardFile(home.abs(QStringLiteral("Club.vek")), layout(win()));
    ASSERT_TRUE(onDisk.ok());
    // The saved file carries a version of its own that need not equal the one in the snapshot.
    // Copying it over takes that one field out of the comparison; the rest of the card must match.
    onDisk.card.version = before.version;
    EXPECT_EQ(onDisk.card, before);

    trigger(win(), "MNew");
    // The window has to be seen empty here, or the comparison after MOpen could pass on contents
    // left over from before the save.
    EXPECT_EQ(card(), blank()) << "New leaves a blank card";
    EXPECT_EQ(caption(), kBase + QStringLiteral("  (unnamed)"));
    EXPECT_TRUE(win().doc.CurrentCardName.isEmpty());

    // Open lists the data folder; a click on the row and OK open it.
    whenChooserWaits(win(), [&] {
        EXPECT_EQ(rows(win()), QStringList{QStringLiteral("Club")});
        EXPECT_EQ(win().ui->LSaveAs->Caption(), QStringLiteral("Select from list or enter a name for a new card"));
        clickRow(win(), 0);
        EXPECT_EQ(win().ui->TSaveAs->Text(), QStringLiteral("Club"));
        clickOK(win());
    });
    trigger(win(), "MOpen");
    EXPECT_EQ(card(), before);
    EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Club"));
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Club )"));
    EXPECT_FALSE(win().doc.Modified);
    EXPECT_EQ(win().ui->P1->Left(), 0);
    EXPECT_EQ(win().ui->P1->Top(), 0);
}

// The layout's own fields, reached with the pointer and the keyboard as a user reaches them.
TEST_F(FileCommands, TickedAndTypedWithMouseAndKeysTheCardComesBackFromItsFile) {
    start();
    ASSERT_FALSE(ended);
    MainControls& c = *win().ui;
    // Number 0 is not used by the searches below, which start at 1, so an upper bound of 3
    // promises them at least three numbers to look through.
    ASSERT_GE(c.AMark->UBound(), 3);
    ASSERT_GE(c.AText->UBound(), 3);
    c.THelp->hide();
    c.P1->setEnabled(true);
    // Clicks the middle of a rectangle given in twips, after turning it into pixels. The cursor is
    // moved and a move event sent before the click, so code that asks for the cursor position and
    // code that goes by the event both find the same point.
    auto press = [&](const QRectF& twips) {
        const QPoint p(forms::toPx(twips.center().x()), forms::toPx(twips.center().y()));
        platform::setCursorPos(c.P1->mapToGlobal(p));
        QMouseEvent hover(QEvent::MouseMove, QPointF(p), QPointF(c.P1->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(c.P1, &hover);
        QTest::mouseClick(c.P1, Qt::LeftButton, Qt::NoModifier, p);
    };
    // A mark that lies under no text field, and a text field that is not the names line.
    int mark = 0;
    // The search stops at the first mark whose rectangle meets no existing text field, since a
    // click on a covered mark might land on the text instead. 0 means none was found, which the
    // assertion after the searches catches.
    for (int i = 1; i <= c.AMark->UBound() && !mark; ++i) {
        bool covered = false;
        for (int t = 1; t <= c.AText->UBound(); ++t)
            if (c.AText->exists(t) && (*c.AText)(t).rect().intersects((*c.AMark)(i).rect())) covered = true;
        if (!covered) mark = i;
    }
    // The names field is passed over because its text does not come back from the file as it was
    // typed, as the comparison at the end of the test explains. 0 again means that nothing was
    // found.
    int text = 0;
    for (int t = 1; t <= c.AText->UBound() && !text; ++t)
        if (t != win().doc.NamesField && (*c.AText)(t).Visible()) text = t;
    ASSERT_GT(mark, 0);
    ASSERT_GT(text, 0);
    press((*c.AMark)(mark).rect());
    ASSERT_TRUE((*c.AMark)(mark).Visible()) << "ticked";
    press((*c.AText)(text).rect());
    // Which of the two edit boxes opens depends on the field that was clicked, so the visible one
    // is taken. If neither is showing, the assertion that follows stops the test before any keys
    // are sent.
    forms::TextBox* box = c.CText->isVisible() ? c.CText : c.LText;
    ASSERT_TRUE(box->isVisible()) << "the editor is open";
    // The ampersand and the quotation marks are chosen on purpose: the first is changed when the
    // text is stored, and the second also enclose texts in the card file, so both could get lost
    // on the way.
    QTest::keyClicks(box, QStringLiteral("1NT 15-17 & \"weak\""));
    QTest::keyClick(box, Qt::Key_Return);
    // Return closes the entry and stores it with the ampersand doubled: one typed & becomes && in
    // the Tag, the usual way to have a caption show a plain & instead of underlining the next
    // letter. The quotation marks stay single.
    ASSERT_EQ((*c.AText)(text).Tag(), QStringLiteral("1NT 15-17 && \"weak\""));
    ASSERT_TRUE(win().doc.Modified);
    const files::CardData before = card();

    whenChooserWaits(win(), [&] {
        typeName(win(), QStringLiteral("Mouse"));
        pressEnter(win());
    });
    trigger(win(), "MSave");
    ASSERT_TRUE(home.exists(QStringLiteral("Mouse.vek")));
    trigger(win(), "MNew");
    // Both fields must be empty before the card is opened, so that what is found afterwards can
    // only have come from the file.
    EXPECT_FALSE((*c.AMark)(mark).Visible());
    EXPECT_TRUE((*c.AText)(text).Tag().isEmpty());
    whenChooserWaits(win(), [&] {
        // The row is looked up by its name, so the test does not depend on the order of the list
        // or on what else is in it.
        clickRow(win(), int(rows(win()).indexOf(QStringLiteral("Mouse"))));
        clickOK(win());
    });
    trigger(win(), "MOpen");
    // The players' names line is composed anew for the opened card; every other field is as saved.
    files::CardData after = card();
    files::CardData saved = before;
    // Field numbers start at 1 and the texts vector at 0, so names field 4 would be texts[3]. The
    // test for a number above 0 is needed because 0 - 1, cast to size_t, would be a huge index.
    // Clearing the text on both sides leaves the rest of that entry compared.
    if (const int names = win().doc.NamesField; names > 0) {
        after.texts[std::size_t(names - 1)].text.clear();
        saved.texts[std::size_t(names - 1)].text.clear();
    }
    EXPECT_EQ(after, saved);
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Mouse )"));
}

// The card has just been saved, so no unsaved-changes question comes before the chooser.
// Cancelling does not bring the old card back: Club is no longer open afterwards, though its file
// remains.
TEST_F(FileCommands, OpenCancelledLeavesABlankUnnamedCard) {
    startCard();
    fillCard(win());
    saveAs(win(), QStringLiteral("Club"));
    whenChooserWaits(win(), [&] {
        EXPECT_EQ(win().ui->TSaveAs->Text(), QStringLiteral("Club")) << "the name box starts with the open card";
        EXPECT_EQ(caption(), kBase + QStringLiteral(" - Open an existing card file"));
        clickCancel(win());
    });
    trigger(win(), "MOpen");
    EXPECT_EQ(card(), blank());
    EXPECT_EQ(caption(), kBase + QStringLiteral("  (unnamed)"));
}

// A name that has no file is accepted by Open and only becomes the card's name. The file comes
// into being with the later MSave, which needs neither the chooser nor a question because the card
// is already named.
TEST_F(FileCommands, OpenWithANewNameGivesABlankCardThatSaveCreates) {
    startCard();
    whenChooserWaits(win(), [&] {
        typeName(win(), QStringLiteral("  Heart  "));
        pressEnter(win());
    });
    trigger(win(), "MOpen");
    EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Heart")) << "trimmed";
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Heart )"));
    EXPECT_FALSE(home.exists(QStringLiteral("Heart.vek")));
    trigger(win(), "MSave");
    EXPECT_TRUE(home.exists(QStringLiteral("Heart.vek")));
    // Counts the boxes of both commands, the opening and the saving, as the record is not cleared
    // between them.
    EXPECT_EQ(boxes(), 0);
}

// One answer to the partner question and what should follow from it. partnerKept is looked at only
// when written is true, so its value in the Cancel row has no effect.
struct PartnerCase {
    int answer;
    bool written;
    bool partnerKept;
};
// The expression turns a row into the suffix of the test's name. GoogleTest needs these to be
// unique within a suite, which the answer alone gives here.
VEK_ROW_NAMES(PartnerCase, return answerName(row.answer);)

class SaveAsPartner : public FilesTest, public ::testing::WithParamInterface<PartnerCase> {};

TEST_P(SaveAsPartner, TheAnswerDecidesThePartnerOfTheNewCard) {
    startCard();
    fillCard(win());
    saveAs(win(), QStringLiteral("Club"));
    // Forgets what was asked during the set-up, so that front() below is the first question of
    // Save As itself.
    prompts.script.asked.clear();
    prompts.script.msgAnswers = {GetParam().answer};
    // After Cancel the chooser does not open, so no action is prepared that would wait for it in
    // vain.
    if (GetParam().answer != vbCancel)
        whenChooserWaits(win(), [&] {
            typeName(win(), QStringLiteral("Spade"));
            pressEnter(win());
        });
    trigger(win(), "MSaveAs");
    ASSERT_GE(boxes(), 1);
    EXPECT_EQ(prompts.script.asked.front().text, kPartnerQuestion);
    EXPECT_EQ(prompts.script.asked.front().style, 291);
    EXPECT_EQ(home.exists(QStringLiteral("Spade.vek")), GetParam().written);
    // The name changes only with a completed save. After Cancel the window must still stand on
    // Club, or the next Save would go to the wrong file.
    EXPECT_EQ(win().doc.CurrentCardName, GetParam().written ? QStringLiteral("Spade") : QStringLiteral("Club"));
    if (GetParam().written) {
        const auto spade = files::readCardFile(home.abs(QStringLiteral("Spade.vek")), layout(win()));
        // Yes expects a partner in the new file and No an empty one: with partnerKept false,
        // isEmpty() has to be true.
        EXPECT_EQ(spade.card.partnerName.isEmpty(), !GetParam().partnerKept);
        EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Spade )"));
    }
    // The card under the old name keeps its partner.
    const auto club = files::readCardFile(home.abs(QStringLiteral("Club.vek")), layout(win()));
    // Club was written before the question came up, so a No must clear the partner for the new
    // card without touching this file. The quotation marks inside the name also show that they
    // survive writing and reading.
    EXPECT_EQ(club.card.partnerName, QStringLiteral("Jo \"Ace\" Smith"));
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveAsPartner,
                         ::testing::Values(PartnerCase{vbYes, true, true}, PartnerCase{vbNo, true, false},
                                           PartnerCase{vbCancel, false, true}),
    RowName());

// With a mark ticked but no partner entered there is nothing to keep or drop, so the chooser must
// come up at once.
TEST_F(FileCommands, SaveAsWithoutPartnerAsksNoPartnerQuestion) {
    startCard();
    (*win().ui->AMark)(2).setVisible(true);
    // The mark was shown directly and not by a click, so the window has not noticed a change.
    // SetMod reports it, which puts the star into the caption checked below.
    win().files->SetMod();
    whenChooserWaits(win(), [&] {
        EXPECT_EQ(caption(), kBase + QStringLiteral("  (unnamed) * - Save this card"));
        typeName(win(), QStringLiteral("Diamond"));
        clickOK(win());
    });
    trigger(win(), "MSaveAs");
    EXPECT_EQ(boxes(), 0);
    EXPECT_TRUE(home.exists(QStringLiteral("Diamond.vek")));
}

// What makes Save As ask before replacing, and what each answer leaves.
enum class Target { SelectedRow, ListedOtherCase, UnlistedFile, NewName };
struct OverwriteCase {
    Target target;
    // The answer to the replace question. For NewName that question is not asked, so the value
    // there is never used.
    int answer;
};
// Target and answer are joined because neither is unique alone: SelectedRow, for one, occurs with
// both No and Yes, and GoogleTest refuses two tests of the same name.
VEK_ROW_NAMES(OverwriteCase,
              const char* target = row.target == Target::SelectedRow       ? "SelectedRow"
                                   : row.target == Target::ListedOtherCase ? "ListedOtherCase"
                                   : row.target == Target::UnlistedFile    ? "UnlistedFile"
                                                                           : "NewName";
              return std::string(target) + "_" + answerName(row.answer);)

class SaveAsOverwrite : public FilesTest, public ::testing::WithParamInterface<OverwriteCase> {};

// Three contents are kept apart: Club on disk is blank, Diamond is the filled card as last saved,
// and the window holds Diamond plus a tick on mark 2. That tick is how a new write is told from an
// old file.
TEST_P(SaveAsOverwrite, AsksBeforeReplacingAndANoWritesNothing) {
    startCard();
    const files::CardData old = card();  // blank
    writeCard(QStringLiteral("Club"), old);
    // The raw bytes are kept, so that even rewriting the file with equal card contents but another
    // version line would be noticed.
    const QByteArray clubBefore = home.read(QStringLiteral("Club.vek"));
    fillCard(win());
    saveAs(win(), QStringLiteral("Diamond"));
    (*win().ui->AMark)(2).setVisible(true);
    win().files->SetMod();
    const QByteArray diamondBefore = home.read(QStringLiteral("Diamond.vek"));
    prompts.script.asked.clear();

    const Target target = GetParam().target;
    QString file;
    // The answers are used in the order of the questions, so the partner's Yes has to stand before
    // the answer under test.
    prompts.script.msgAnswers = {vbYes, GetParam().answer};  // the partner question first
    whenChooserWaits(win(), [&] {
        // This runs inside trigger() below. file is captured by reference and filled here, so it
        // is set by the time the checks after trigger() read it.
        switch (target) {
        case Target::SelectedRow:
            clickRow(win(), int(rows(win()).indexOf(QStringLiteral("Club"))));
            typeName(win(), QStringLiteral("Club"));
            file = QStringLiteral("Club.vek");
            break;
        // On a file system that tells letter case apart, CLUB.vek does not exist. The question
        // must come all the same, because the list already holds that name as Club.
        case Target::ListedOtherCase:
            typeName(win(), QStringLiteral("CLUB"));
            file = QStringLiteral("CLUB.vek");
            break;
        // The list cannot know of this file, so only a look at the disk when the name is confirmed
        // can find it.
        case Target::UnlistedFile:
            // A card file that appeared after the list was filled.
            writeCard(QStringLiteral("Heart"), old);
            typeName(win(), QStringLiteral("Heart"));
            file = QStringLiteral("Heart.vek");
            break;
        case Target::NewName:
            typeName(win(), QStringLiteral("Spade"));
            file = QStringLiteral("Spade.vek");
            break;
        }
        pressEnter(win());
    });
    trigger(win(), "MSaveAs");

    const bool asks = target != Target::NewName;
    // A save that asks nothing is always written. NewName with vbNo gives asks false and so
    // written true; UnlistedFile with vbNo gives asks true and written false.
    const bool written = !asks || GetParam().answer == vbYes;
    QStringList expected{kPartnerQuestion};
    if (asks) expected << kReplace;
    EXPECT_EQ(boxTexts(), expected);
    if (asks) {
        EXPECT_EQ(prompts.script.asked.back().title, QStringLiteral("Overwrite existing file?"));
        EXPECT_EQ(prompts.script.asked.back().style, 36);
    }
    if (written) {
        // The card's name is the file name without its last suffix: Heart.vek gives Heart.
        EXPECT_EQ(win().doc.CurrentCardName, QFileInfo(file).completeBaseName());
        EXPECT_FALSE(win().doc.Modified);
        // Marks are numbered from 1 in the window and from 0 in the card data, so marks[1] is the
        // mark 2 ticked above. It is absent from the blank card, so finding it shows that the file
        // was really replaced.
        EXPECT_EQ(files::readCardFile(home.abs(file), layout(win())).card.marks[1], true);
    } else {
        // Declined: nothing written, the card keeps its name, and Save goes to that name.
        EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Diamond"));
        EXPECT_EQ(home.read(QStringLiteral("Club.vek")), clubBefore);
        EXPECT_EQ(home.read(QStringLiteral("Diamond.vek")), diamondBefore);
        EXPECT_TRUE(win().doc.Modified);
        // A plain Save now shows which name the window holds. Diamond must change, as it gains the
        // new tick, while the declined Club keeps its bytes.
        trigger(win(), "MSave");
        EXPECT_NE(home.read(QStringLiteral("Diamond.vek")), diamondBefore);
        EXPECT_EQ(home.read(QStringLiteral("Club.vek")), clubBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, SaveAsOverwrite,
    ::testing::Values(OverwriteCase{Target::SelectedRow, vbNo}, OverwriteCase{Target::SelectedRow, vbYes},
                      OverwriteCase{Target::ListedOtherCase, vbNo}, OverwriteCase{Target::UnlistedFile, vbNo},
                      OverwriteCase{Target::UnlistedFile, vbYes}, OverwriteCase{Target::NewName, vbNo}),
    RowName());

// The unsaved-changes question before New, Open and Exit, and what each answer does.
enum class Leave { New, Open, Exit };
struct LeaveCase {
    Leave how;
    int answer;
};
// Command and answer together form the name, as each command occurs once with each answer.
VEK_ROW_NAMES(LeaveCase, const char* how = row.how == Leave::New ? "New" : row.how == Leave::Open ? "Open" : "Exit";
              return std::string(how) + "_" + answerName(row.answer);)

class UnsavedChanges : public FilesTest, public ::testing::WithParamInterface<LeaveCase> {};

// The card already has a name, so a Yes saves straight to Club.vek and no chooser or partner
// question comes in between. One scripted answer is therefore enough for every row.
TEST_P(UnsavedChanges, AreAskedAboutBeforeTheCardIsLeft) {
    startCard();
    fillCard(win());
    saveAs(win(), QStringLiteral("Club"));
    (*win().ui->AMark)(2).setVisible(true);
    win().files->SetMod();
    // The window's contents and the file's bytes are both kept, because Cancel must leave both as
    // they are.
    const files::CardData modified = card();
    const QByteArray saved = home.read(QStringLiteral("Club.vek"));
    prompts.script.asked.clear();
    prompts.script.msgAnswers = {GetParam().answer};
    const bool goesOn = GetParam().answer != vbCancel;
    // Only an Open that goes ahead reaches the chooser. It is cancelled there, which leaves a
    // blank card, so New and Open can share the same check at the end.
    if (goesOn && GetParam().how == Leave::Open) whenChooserWaits(win(), [&] { clickCancel(win()); });

    switch (GetParam().how) {
    case Leave::New: trigger(win(), "MNew"); break;
    case Leave::Open: trigger(win(), "MOpen"); break;
    case Leave::Exit: trigger(win(), "MExit"); break;
    }
    ASSERT_GE(boxes(), 1);
    EXPECT_EQ(prompts.script.asked.front().text, kUnsaved);
    EXPECT_EQ(prompts.script.asked.front().title, QStringLiteral("Unsaved changes"));
    EXPECT_EQ(prompts.script.asked.front().style, 35);
    EXPECT_EQ(boxes(), 1) << "asked once";
    if (!goesOn) {
        EXPECT_EQ(card(), modified);
        EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Club ) *"));
        EXPECT_FALSE(win().Ended);
        EXPECT_EQ(home.read(QStringLiteral("Club.vek")), saved);
        return;
    }
    // Yes saved the change first; No left the file as it was.
    const auto onDisk = files::readCardFile(home.abs(QStringLiteral("Club.vek")), layout(win()));
    // The tick on mark 2 was made after the last save. It is in the file after Yes, and after No
    // the file still lacks it.
    EXPECT_EQ(onDisk.card.marks[1], GetParam().answer == vbYes);
    if (GetParam().how == Leave::Exit)
        EXPECT_TRUE(win().Ended);
    else
        EXPECT_EQ(card(), blank());
}

INSTANTIATE_TEST_SUITE_P(Answers, UnsavedChanges,
                         ::testing::Values(LeaveCase{Leave::New, vbCancel}, LeaveCase{Leave::New, vbNo},
                                           LeaveCase{Leave::New, vbYes}, LeaveCase{Leave::Open, vbCancel},
                                           LeaveCase{Leave::Open, vbNo}, LeaveCase{Leave::Open, vbYes},
                                           LeaveCase{Leave::Exit, vbCancel}, LeaveCase{Leave::Exit, vbNo},
                                           LeaveCase{Leave::Exit, vbYes}),
    RowName());

// The chain of questions breaks at its last link: Yes to saving, Yes to keeping the partner, then
// Cancel in the chooser. As the save did not happen, the exit must not happen either, or the
// changes would be lost.
TEST_F(FileCommands, YesOnAnUnnamedCardWhoseSaveIsCancelledStays) {
    startCard();
    fillCard(win());
    prompts.script.msgAnswers = {vbYes, vbYes};  // save first; keep the partner
    whenChooserWaits(win(), [&] { clickCancel(win()); });
    trigger(win(), "MExit");
    EXPECT_FALSE(win().Ended);
    EXPECT_TRUE(win().isVisible());
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(QDir(home.data()).entryList({QStringLiteral("*.vek")}, QDir::Files).isEmpty());
}

// ---- Failures ----

TEST_F(FileCommands, AFailedWriteKeepsTheOldFileTellsTheUserAndStaysModified) {
    startCard();
    fillCard(win());
    saveAs(win(), QStringLiteral("Club"));
    const QByteArray before = home.read(QStringLiteral("Club.vek"));
    ASSERT_FALSE(before.isEmpty());
    // A much longer card, written under a file-size limit: it fails part-way, as on a full disk.
    for (int i = 1; i <= 4; ++i) (*win().ui->AText)(i).setTag(QString(3000, QLatin1Char('x')));
    // Setting the tags directly does not mark the card as changed, so it is reported here. The
    // record is then cleared so that only the failure message is counted.
    win().files->SetMod();
    prompts.script.asked.clear();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write fails with an error instead, which is the case the program has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
    // back without special rights.
    rlimit limited = saved;
    // The old card would fit, the new one cannot. If Club.vek has 2000 bytes, the limit is 2512,
    // while the four long texts alone need 12000.
    limited.rlim_cur = rlim_t(before.size() + 512);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    trigger(win(), "MSave");
    // Restored before the checks, since the limit holds for every file the process writes. The
    // limit goes first and the signal handler second, so that the default action is not back while
    // the limit is still low.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(home.read(QStringLiteral("Club.vek")), before);
    EXPECT_EQ(QDir(home.data()).entryList({QStringLiteral("Club*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Club.vek")})
        << "no temporary file is left behind";
    ASSERT_EQ(boxes(), 1);
    // Only the beginning is compared, as the reason that follows depends on the system's own
    // error.
    EXPECT_TRUE(prompts.script.asked.back().text.startsWith(QStringLiteral("The card 'Club' could not be saved")));
    EXPECT_EQ(prompts.script.asked.back().style, platform::vbExclamation);
    // The card must still count as changed, or the user could leave it without being asked and
    // lose what the failed save did not store.
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Club ) *"));
}

TEST_F(FileCommands, AnUnwritableNameIsReportedOnceAndTraced) {
    startCard();
    fillCard(win());
    // Makes the save fail without any change of permissions: a folder of that name cannot be
    // replaced by a file. No overwrite question is expected either, as the two boxes below are the
    // partner question and the error.
    QDir().mkpath(home.abs(QStringLiteral("Heart.vek")));  // a folder where the card file would go
    prompts.script.msgAnswers = {vbYes};
    whenChooserWaits(win(), [&] {
        typeName(win(), QStringLiteral("Heart"));
        pressEnter(win());
    });
    trigger(win(), "MSave");
    QStringList expected{kPartnerQuestion};
    // Stops the test if the count is wrong, because the next check takes the second text by its
    // index.
    ASSERT_EQ(boxes(), 2) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxTexts().at(1), QStringLiteral("The card 'Heart' could not be saved: 'Heart.vek' in '%1' is a folder, not a "
                                              "file (error #75, Not a regular file).  The card file on disk has not "
                                              "been changed.")
                                   .arg(home.data()));
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(QFileInfo(home.abs(QStringLiteral("Heart.vek"))).isDir());
    // The number in the trace is the one shown to the user, so the two can be matched.
    EXPECT_TRUE(traced(win(), QStringLiteral("Error in MSave_Click 75, ")));
}

// A card file that fails part-way: the user is told, and nothing of it is used. The card is blank
// and unnamed, so that no Save can replace the damaged file without asking first.
struct DamageCase {
    const char* name;
    QByteArray body;  // the data lines after the partner line
    // Whether the failure also leaves an error line in the trace. The card without marks is
    // refused without one, the other rows are expected to leave it.
    bool traced;
};
VEK_ROW_NAMES(DamageCase, return caseName(row.name);)

class DamagedCard : public FilesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCard, IsReportedAndNotUsed) {
    startCard();
    // A version line and a partner line in good order come first, so the reading gets as far as
    // the part under test. The lines end in CR LF.
    const QByteArray file = "' Program version: 1.1.29(00)\r\n\"Pat\",\"77\"\r\n" + GetParam().body;
    home.write(QStringLiteral("Bad.vek"), file);
    whenChooserWaits(win(), [&] {
        typeName(win(), QStringLiteral("Bad"));
        pressEnter(win());
    });
    trigger(win(), "MOpen");
    EXPECT_EQ(boxTexts(), QStringList{files::damagedCardMessage()});
    EXPECT_EQ(prompts.script.asked.back().style, platform::vbExclamation);
    // The user typed Bad and the partner Pat was read before the damage, yet neither may stay.
    // With the name kept, a plain Save would go straight over the file.
    EXPECT_EQ(win().doc.CurrentCardName, QString());
    EXPECT_EQ(win().doc.PartnerName, QString());
    EXPECT_EQ(card(), blank());
    EXPECT_FALSE(win().doc.Modified);
    EXPECT_EQ(caption(), kBase + QStringLiteral("  (unnamed)"));
    EXPECT_EQ(traced(win(), QStringLiteral("Error in GetCardFile")), GetParam().traced);

    // Save asks for a name; the damaged file's name is met by the overwrite question, and No
    // leaves the file as it was.
    prompts.script.asked.clear();
    // A single answer will do: the dropped partner means no partner question, so the first and
    // only box is the one about replacing.
    prompts.script.msgAnswers = {vbNo};
    whenChooserWaits(win(), [&] {
        typeName(win(), QStringLiteral("Bad"));
        pressEnter(win());
    });
    trigger(win(), "MSave");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("File already exists. Do you want to replace it?")});
    EXPECT_EQ(home.read(QStringLiteral("Bad.vek")), file);
}

// Each list begins with its number of entries. NoMarks announces 0 marks and NoTexts has 2 marks
// but 0 texts; CutInMarks announces 6 marks and ends after 2; CutInTexts announces 4 texts and
// holds 1. NotANumber has letters where its second mark should be.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCard,
    ::testing::Values(DamageCase{"NoMarks", "0\r\n", false},
                      DamageCase{"NoTexts", "2\r\n1,1,0\r\n2,0,0\r\n0\r\n", true},
                      DamageCase{"CutInMarks", "6\r\n1,1,0\r\n2,0,0\r\n", true},
                      DamageCase{"NotANumber", "6\r\n1,1,0\r\nx,y,z\r\n", true},
                      DamageCase{"CutInTexts", "1\r\n1,1,0\r\n4\r\n1,\"a\",0\r\n", true}),
    RowName());

// ---- The command line ----

TEST_F(FileCommands, ADamagedFirstCardIsNotUsedAtStartUp) {
    // One mark and then 0 texts, so the damage shows only after the mark line has been read.
    home.write(QStringLiteral("Bad.vek"), "' Program version: 1.1.29(00)\r\n\"Pat\",\"\"\r\n1\r\n1,1,0\r\n0\r\n");
    start(QStringLiteral("Bad.vek"));
    ASSERT_FALSE(ended);
    EXPECT_EQ(boxTexts(), QStringList{files::damagedCardMessage()});
    EXPECT_EQ(win().doc.CurrentCardName, QString());
    EXPECT_EQ(win().doc.PartnerName, QString());
    // The start goes on with an empty window instead of ending. The mark line stood before the
    // damage, and still nothing of it may show.
    EXPECT_FALSE((*win().ui->AMark)(1).Visible());
    EXPECT_FALSE(win().doc.Modified);
    EXPECT_EQ(caption(), kBase + QStringLiteral("  (unnamed)"));
}

TEST_F(FileCommands, TheCommandLineOpensTheCardOfItsFileNameOnly) {
    files::CardData c = files::blankCard(1, 1, false);
    // The partner's name serves as a label: finding it in the window shows that the card in the
    // data folder was the one opened.
    c.partnerName = QStringLiteral("From the data folder");
    c.version = QStringLiteral("1.1.29(00)");
    files::saveCardFile(home.abs(QStringLiteral("Club.vek")), c, QStringLiteral("Club"));
    // The argument comes in quotation marks and with a folder that has no part in the test. Both
    // must be stripped, leaving Club to be looked up in the data folder.
    start(QStringLiteral("\"/somewhere/else/Club.vek\""));
    ASSERT_FALSE(ended);
    EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Club"));
    EXPECT_EQ(win().doc.PartnerName, QStringLiteral("From the data folder"));
    EXPECT_EQ(win().ui->TSaveAs->Text(), QStringLiteral("Club"));
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Club )"));
    EXPECT_EQ(boxes(), 0);
}

TEST_F(FileCommands, ACommandLineNameTheRuleRefusesGivesABlankCardWithoutChooser) {
    files::CardData c = files::blankCard(1, 1, false);
    c.version = QStringLiteral("1.1.29(00)");
    // A proper card is put into the data folder so that the chooser would have something to list.
    // That it stays closed is then due to the refused name and not to an empty folder.
    files::saveCardFile(home.abs(QStringLiteral("Club.vek")), c, QStringLiteral("Club"));
    // The escape ends after 01 because u is not a hexadecimal digit, so the name holds one control
    // character between Cl and ub.
    start(QStringLiteral("Cl\x01ub.vek"));
    ASSERT_FALSE(ended);
    EXPECT_FALSE(win().ui->BOK->isVisible());
    EXPECT_TRUE(win().doc.CurrentCardName.isEmpty());
    EXPECT_EQ(boxes(), 0);
}

// Start-up opens the chooser only when the data folder holds cards; hidden files are none.
struct FirstCardCase {
    const char* name;
    std::vector<const char*> files;
    bool chooser;
};
VEK_ROW_NAMES(FirstCardCase, return caseName(row.name);)

class FirstCard : public FilesTest, public ::testing::WithParamInterface<FirstCardCase> {};

TEST_P(FirstCard, TheChooserOpensAtStartUpOnlyForCards) {
    // The contents do not matter, since the chooser is cancelled and no card is read from the
    // list. Only the file names count.
    for (const char* f : GetParam().files) home.write(QString::fromLatin1(f), "' card\r\n");
    // A layout of its own, so that this is no first run showing the help instead of the chooser.
    ASSERT_TRUE(QFile::copy(home.program() + QStringLiteral("/Definitions.Ini.15"), home.abs(QStringLiteral("Definitions.Ini"))));
    bool opened = false;
    // start() does not return while the chooser is waiting, so a timer looks for it from within
    // the event loop, every 5 ms. It notes that the chooser came up and cancels it, without which
    // start() would never end. Where no chooser opens, the timer finds nothing and opened stays
    // false.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w && w->chooser->waiting()) {
            opened = true;
            w->chooser->BCancel_Click();
        }
    });
    poll.start(5);
    start();
    poll.stop();
    ASSERT_FALSE(ended);
    EXPECT_EQ(opened, GetParam().chooser);
}

// The last row shows that a hidden card does not keep a visible one from counting, and the third
// that hidden ones alone are not enough, not even a file called just .vek.
INSTANTIATE_TEST_SUITE_P(
    DataFolder, FirstCard,
    ::testing::Values(FirstCardCase{"NoCards", {}, false},
                      FirstCardCase{"OneCard", {"Club.vek"}, true},
                      FirstCardCase{"OnlyHiddenCards", {".Club.vek", ".vek"}, false},
                      FirstCardCase{"HiddenAndShown", {".Club.vek", "Heart.vek"}, true}),
    RowName());

// ---- The one-time move into the data folder ----

class DataFolderMove : public FilesTest {
protected:
    // The move goes into a fresh data folder under another Documents folder.
    void SetUp() override {
        FilesTest::SetUp();
        startCard();
        // Changed only after the window has started, so the start itself ran with the fixture's
        // own folders and has put nothing into this one.
        win().paths.DocumentsFolder = home.home() + QStringLiteral("/Docs");
        win().paths.ProgramFolder = home.program();
        target = home.home() + QStringLiteral("/Docs/VEK");
    }
    // Writes a file into the program folder and sets its age. The age matters when the data folder
    // already has a file of that name, as the two dates decide which one stays.
    void put(const QString& name, const QByteArray& content = "x", int daysAgo = 10) {
        home.write(home.program() + QLatin1Char('/') + name, content);
        touch(home.program() + QLatin1Char('/') + name, daysAgo);
    }
    // Sets the modification time to that many days before now. Qt needs the file open for this,
    // and opening it read-only leaves the contents alone. A failed ASSERT leaves only this helper,
    // not the test that called it.
    static void touch(const QString& path, int daysAgo) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        f.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime);
    }
    bool inProgram(const QString& name) { return QFileInfo::exists(home.program() + QLatin1Char('/') + name); }
    bool inData(const QString& name) { return QFileInfo::exists(target + QLatin1Char('/') + name); }
    QString target;
};

// What the program folder holds, and where each file is after the move.
struct MovedFile {
    const char* name;
    bool inDataAfter;
    bool inProgramAfter;
};

TEST_F(DataFolderMove, TheProgramsOwnFilesMoveOtherTextsAndPicturesAreOnlyCopied) {
    // The near misses matter most: Convention card.gif moves while Convention card 2.gif is only
    // copied, so that name must match as a whole. The suffixes in capitals show that letter case
    // makes no difference to .vek and .bmp.
    const MovedFile files[] = {
        // The files only this program writes there move.
        {"Definitions.Ini", true, false},
        {"VEK.INI", true, false},
        {"Club.vek", true, false},
        {"Heart.VEK", true, false},
        {"Trace.txt", true, false},
        {"Convention card.gif", true, false},
        // The readme is copied and stays, as do every other text and picture of the folder.
        {"ReadMe.Txt", true, true},
        {"notes.txt", true, true},
        {"photo.gif", true, true},
        {"scan.bmp", true, true},
        {"logo.BMP", true, true},
        {"Convention card 2.gif", true, true},
        // Nothing else is taken.
        {"pic.jpg", false, true},
        {"Definitions.Ini.15", false, true},
        {".hidden.vek", false, true},
    };
    // Files the fixture has already put into the program folder are left as they are, and only the
    // missing ones are made.
    for (const MovedFile& f : files)
        if (!QFileInfo::exists(home.program() + QLatin1Char('/') + QLatin1String(f.name))) put(QString::fromLatin1(f.name));
    win().files->mDocsFolder_Click();
    EXPECT_EQ(win().paths.DataFolder, target);
    for (const MovedFile& f : files) {
        EXPECT_EQ(inData(QString::fromLatin1(f.name)), f.inDataAfter) << f.name;
        EXPECT_EQ(inProgram(QString::fromLatin1(f.name)), f.inProgramAfter) << f.name;
    }
    EXPECT_EQ(home.read(target + QStringLiteral("/notes.txt")), QByteArray("x"));
    EXPECT_EQ(boxes(), 0);
    // Both trace texts are matched as the program writes them, with mDocsFolder in the first and
    // mDocFolder in the second. The first also names the two folders.
    EXPECT_TRUE(traced(win(), QStringLiteral("mDocsFolder_Click ") + home.program() + QStringLiteral(" -> ") + target));
    EXPECT_TRUE(traced(win(), QStringLiteral("mDocFolder_Click success")));
}

// With CMakeCache.txt among them, files that would otherwise be moved or copied all stay, as the
// folder is then taken for a place where the program is built and not installed.
TEST_F(DataFolderMove, ABuildTreeGivesNothing) {
    for (const char* f : {"CMakeCache.txt", "Club.vek", "VEK.Ini", "notes.txt", "Makefile"}) put(QString::fromLatin1(f));
    win().files->mDocsFolder_Click();
    EXPECT_TRUE(QFileInfo(target).isDir()) << "the data folder is made all the same";
    // Hidden and system entries are listed too, so that dot files or dangling links left in the
    // folder would also be noticed.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    for (const char* f : {"CMakeCache.txt", "Club.vek", "VEK.Ini", "notes.txt", "Makefile"})
        EXPECT_TRUE(inProgram(QString::fromLatin1(f))) << f;
    EXPECT_EQ(boxes(), 0);
}

TEST_F(DataFolderMove, ADevelopmentCopyKeepsEveryFile) {
    // The presence of this form file is what changes the outcome: the card and the settings are
    // copied, but the originals stay, where an ordinary program folder would lose them.
    put(QStringLiteral("marvolt.frm"));
    put(QStringLiteral("Club.vek"));
    put(QStringLiteral("VEK.Ini"));
    win().files->mDocsFolder_Click();
    for (const char* f : {"Club.vek", "VEK.Ini"}) {
        EXPECT_TRUE(inData(QString::fromLatin1(f))) << f;
        EXPECT_TRUE(inProgram(QString::fromLatin1(f))) << f;
    }
}

TEST_F(DataFolderMove, LinksAreNotFollowed) {
    // Files elsewhere, reached through links in the program folder and in the data folder.
    const QString elsewhere = home.home() + QStringLiteral("/elsewhere");
    home.write(elsewhere + QStringLiteral("/card.vek"), "elsewhere card");
    home.write(elsewhere + QStringLiteral("/notes.txt"), "elsewhere notes");
    home.write(elsewhere + QStringLiteral("/old.vek"), "old");
    // Makes the link's target older than the program's Club.vek, 20 days against 10. By date alone
    // the file would be replaced, so only the check for a link can keep it from being overwritten.
    touch(elsewhere + QStringLiteral("/old.vek"), 20);
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/card.vek"), home.program() + QStringLiteral("/Linked.vek")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/notes.txt"), home.program() + QStringLiteral("/notes.txt")));
    put(QStringLiteral("Club.vek"), "program card", 10);
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/old.vek"), target + QStringLiteral("/Club.vek")));
    // An ordinary file beside the links, to show that skipping them does not end the move.
    put(QStringLiteral("Heart.vek"), "heart", 10);

    win().files->mDocsFolder_Click();
    EXPECT_EQ(boxes(), 0) << prompts.script.lastText().toStdString();
    // A link in the program folder is neither copied nor removed.
    EXPECT_FALSE(inData(QStringLiteral("Linked.vek")));
    EXPECT_FALSE(inData(QStringLiteral("notes.txt")));
    // isSymLink looks at the link itself and not at what it points to, so this fails if the link
    // was removed or replaced by a copy.
    EXPECT_TRUE(QFileInfo(home.program() + QStringLiteral("/Linked.vek")).isSymLink());
    EXPECT_TRUE(QFileInfo(home.program() + QStringLiteral("/notes.txt")).isSymLink());
    // A link in the data folder is not written through, and the program folder keeps its card.
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Club.vek")).isSymLink());
    // Had the copy been written through the link, this file outside both folders would now hold
    // the program's card.
    EXPECT_EQ(home.read(elsewhere + QStringLiteral("/old.vek")), QByteArray("old"));
    EXPECT_TRUE(inProgram(QStringLiteral("Club.vek")));
    // The rest of the move goes on.
    EXPECT_EQ(home.read(target + QStringLiteral("/Heart.vek")), QByteArray("heart"));
    EXPECT_FALSE(inProgram(QStringLiteral("Heart.vek")));
    EXPECT_EQ(home.read(elsewhere + QStringLiteral("/card.vek")), QByteArray("elsewhere card"));
}

TEST_F(DataFolderMove, APresentFileIsLeftAloneAndAnOlderOneReplaced) {
    // Three pairs, told apart by their contents: the program's copies are all 10 days old, the
    // data folder's 10, 1 and 20. Only the last is older than its counterpart and gives way.
    put(QStringLiteral("Same.vek"), "program", 10);
    put(QStringLiteral("Newer.vek"), "program", 10);
    put(QStringLiteral("Older.vek"), "program", 10);
    QDir().mkpath(target);
    home.write(target + QStringLiteral("/same.VEK"), "data");
    // The date is set after that of the program's copy, so even by the milliseconds between the
    // two calls this file is not the older one.
    touch(target + QStringLiteral("/same.VEK"), 10);
    home.write(target + QStringLiteral("/Newer.vek"), "data");
    touch(target + QStringLiteral("/Newer.vek"), 1);
    home.write(target + QStringLiteral("/Older.vek"), "data");
    touch(target + QStringLiteral("/Older.vek"), 20);
    win().files->mDocsFolder_Click();
    EXPECT_EQ(home.read(target + QStringLiteral("/same.VEK")), QByteArray("data"));
    EXPECT_FALSE(inData(QStringLiteral("Same.vek"))) << "the same card in other letter case is the one present";
    // Where the data folder's file stays, the program's copy is not removed, as it was not carried
    // over and may differ. Only the replaced Older.vek leaves the program folder.
    EXPECT_TRUE(inProgram(QStringLiteral("Same.vek")));
    EXPECT_EQ(home.read(target + QStringLiteral("/Newer.vek")), QByteArray("data"));
    EXPECT_TRUE(inProgram(QStringLiteral("Newer.vek")));
    EXPECT_EQ(home.read(target + QStringLiteral("/Older.vek")), QByteArray("program"));
    EXPECT_FALSE(inProgram(QStringLiteral("Older.vek")));
}

TEST_F(DataFolderMove, AFailureEndsTheMoveWithItsMessage) {
    put(QStringLiteral("Club.vek"));
    QDir().mkpath(target + QStringLiteral("/Club.vek"));  // nothing can be copied over a folder
    win().files->mDocsFolder_Click();
    ASSERT_EQ(boxes(), 1);
    // The text is checked in three parts: the beginning with both the folder and the cause, the
    // error number in the middle, and the two folders at the end. What stands between them is left
    // open.
    const QString text = prompts.script.asked.back().text;
    // The data folder is there: the message says what failed instead of its creation.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Moving VEK's files into the data folder ('") + target +
                                QStringLiteral("') failed: 'Club.vek' in '") + target +
                                QStringLiteral("' is a folder, not a file.  Please report")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nError # 75 -- ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nFrom: ") + home.program() + QStringLiteral("   To: ") + target));
    EXPECT_EQ(prompts.script.asked.back().style, platform::vbExclamation);
    // The original may go only after a successful copy, so a failed move must not cost the user
    // the card.
    EXPECT_TRUE(inProgram(QStringLiteral("Club.vek")));
}

// A first start brings an older installation's settings over before they are read.
class FirstStartMove : public WindowTest {};

TEST_F(FirstStartMove, TheOlderSettingsAreMovedIntoTheDataFolder) {
    // Written before start(), because the move under test is part of starting up and is not called
    // from the menu here.
    home.write(home.program() + QStringLiteral("/VEK.Ini"), "' older settings\r\nName=Old Hand\r\n");
    start();
    ASSERT_FALSE(ended);
    // home.exists looks in the data folder, so the two checks together show a move and not a copy.
    EXPECT_TRUE(home.exists(QStringLiteral("VEK.Ini")));
    EXPECT_FALSE(QFileInfo::exists(home.program() + QStringLiteral("/VEK.Ini")));
}

}  // namespace
