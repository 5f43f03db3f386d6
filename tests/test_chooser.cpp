// The card chooser panel on the real window: its list and layout, the name check, its keys and
// buttons, the folder label, and the card list popup (open, delete, rename).
#include "test_files_fixture.h"
#include "support/case_names.h"

#include "files/cardfile.h"
#include "files/cardname.h"
#include "forms/font.h"
#include "forms/twips.h"
#include "support/urlcatcher.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QUrl>

using namespace filestest;

namespace {

// The prompt has two forms, chosen when the chooser opens: this one when the data folder has cards
// to list, the next one when it has none. Deleting the last card while the panel is open does not
// switch it to the other form.
const QString kChoose = QStringLiteral("Select from list or enter a name for a new card");
const QString kNew = QStringLiteral("Enter a name for a new card");


// GetFileNames() returns only when the chooser closes, so a test first hands its clicks and checks
// to whenChooserWaits() and then calls run(). The lambda runs inside that call and must end by
// accepting or cancelling, and any locals it captures by reference have to outlive run().
class ChooserTest : public FilesTest {
protected:
    // The names are given with their extension, because the listing tests depend on how it is
    // spelled. The files all get the same short content, which the trash test later compares byte
    // for byte.
    void cards(std::initializer_list<const char*> names) {
        for (const char* n : names) home.write(QString::fromUtf8(n), "' card\r\n");
    }
    // An empty result means that no card was chosen. Cancel, Esc, a refused name and closing the
    // window all give it, so tests that must tell these apart also look at the message boxes.
    QString run() { return win().chooser->GetFileNames(); }
    bool asked(const QString& kind) const { return prompts.script.count(kind) > 0; }
    // The form controls report Top, Left, Width and Height in twips, while Qt's x(), width() and
    // row rectangles are in pixels. The layout checks convert with this factor and mostly allow
    // one pixel, tpp() twips, for rounding.
    double tpp() const { return forms::twipsPerPixel(); }
    // Deletes Club from the list of Club and Heart through the card list popup, then cancels.
    void deleteClubBesideHeart() {
        // The list is in name order, so Club is row 0. Both trash tests share this helper and
        // differ only in the environment they prepare before calling it.
        startCard();
        cards({"Club.vek", "Heart.vek"});
        // The popup takes its answer from this script, so the answer has to be in place before the
        // right click that opens the menu.
        prompts.script.popupAnswers = {QStringLiteral("mpopDelete")};
        whenChooserWaits(win(), [&] {
            rightClickRow(win(), 0);
            EXPECT_EQ(rows(win()), QStringList{QStringLiteral("Heart")});
            clickCancel(win());
        });
        run();
    }
};

TEST_F(ChooserTest, AnEmptyDataFolderAsksForANewName) {
    startCard();
    whenChooserWaits(win(), [&] {
        MainControls& c = *win().ui;
        EXPECT_EQ(c.LSaveAs->Caption(), kNew);
        EXPECT_FALSE(c.FileList->isVisible());
        EXPECT_TRUE(c.P3->isVisible());
        EXPECT_FALSE(c.P1->isVisible());
        // The four top-level menus are off for as long as the panel is open. The matching loop
        // after run() checks that they are switched on again.
        for (const char* m : {"MFile", "MOptions", "MShapes", "MHelp"})
            EXPECT_FALSE(win().menu(QString::fromLatin1(m)).Enabled()) << m;
        EXPECT_TRUE(c.BOK->isVisible() && c.BCancel->isVisible());
        EXPECT_FALSE(c.BOK->isEnabled()) << "nothing typed yet";
        // The folder label keeps the place of one list row below the buttons.
        EXPECT_NEAR(c.LPath->Top(), c.FileList->Top() + win().chooser->ListRowHeight() + 4 * tpp(), tpp());
        EXPECT_EQ(c.LPath->Caption(), QStringLiteral("Folder:  ") + home.data());
        EXPECT_EQ(c.LPath->ForeColor(), forms::RGB(0, 0, 255));
        EXPECT_TRUE(c.LPath->font().Underline);
        // Blanks only: OK stays off and Enter does nothing.
        typeName(win(), QStringLiteral("   "));
        EXPECT_FALSE(c.BOK->isEnabled());
        pressEnter(win());
        // pressEnter() on a blank name must leave the panel open, as the lines after this still
        // type into it. The flag shows that the key was not counted as accepting.
        EXPECT_FALSE(win().doc.ChooserAccepted);
        typeName(win(), QStringLiteral("x"));
        EXPECT_TRUE(c.BOK->isEnabled());
        clickCancel(win());
    });
    // The name box still holds "x" and OK is enabled when Cancel is clicked, so the empty result
    // shows that Cancel drops a name that could have been accepted.
    EXPECT_EQ(run(), QString());
    MainControls& c = *win().ui;
    EXPECT_FALSE(c.P3->isVisible());
    EXPECT_FALSE(c.BOK->isVisible());
    EXPECT_TRUE(c.P1->isVisible());
    for (const char* m : {"MFile", "MOptions", "MShapes", "MHelp"})
        EXPECT_TRUE(win().menu(QString::fromLatin1(m)).Enabled()) << m;
    EXPECT_EQ(caption(), kBase + QStringLiteral("  (unnamed)"));
}

TEST_F(ChooserTest, ListsTheCardFilesAndLaysThePanelOut) {
    startCard();
    // Four files give three rows: notes.txt is no card, and Heart.VEK is one although its
    // extension is in capitals.
    cards({"Club.vek", "Heart.VEK", "A&B.vek", "notes.txt"});
    whenChooserWaits(win(), [&] {
        MainControls& c = *win().ui;
        // The card extension in small letters is dropped; any other spelling is listed whole.
        EXPECT_EQ(rows(win()), (QStringList{QStringLiteral("A&B"), QStringLiteral("Club"), QStringLiteral("Heart.VEK")}));
        EXPECT_EQ(c.LSaveAs->Caption(), kChoose);
        EXPECT_TRUE(c.FileList->isVisible());
        EXPECT_EQ(c.FileList->ListIndex(), -1) << "no row selected";
        // The panel margin is 15 pixels expressed in twips. At 15 twips per pixel it is 225, so
        // the panel is 450 twips wider than the prompt label.
        const double M = 15 * tpp();
        const double r = win().chooser->ListRowHeight();
        EXPECT_GT(r, 0);
        // The list is one row taller than its contents: three cards give a height of four rows.
        // ARightClickBelowTheRowsDoesNothing clicks in that spare space.
        EXPECT_NEAR(c.FileList->Height(), r * 4, tpp());
        EXPECT_NEAR(c.P3->Width(), c.LSaveAs->Width() + 2 * M, tpp());
        // Testtext measures with its own font, so it must take over the label's font before
        // TextWidth() is asked for the width of the prompt.
        c.Testtext->setFont(c.LSaveAs->font());
        // The label takes the larger of 45 percent of the window's width and the width of its
        // text, so the prompt fits even in a narrow window.
        EXPECT_NEAR(c.LSaveAs->Width(),
                    std::max(0.45 * win().frameGeometry().width() * tpp(), c.Testtext->TextWidth(kChoose)), 2 * tpp());
        EXPECT_NEAR(c.TSaveAs->Top(), M + c.LSaveAs->Height() + 10 * tpp(), tpp());
        // The right edge of Cancel lies 100 twips inside the right edge of the prompt label. The
        // button reports pixels, so the expected twips are converted before comparing.
        EXPECT_NEAR(c.BCancel->x() + c.BCancel->width(), forms::toPx(M + c.LSaveAs->Width() - 100), 1);
        // The panel is centred across the window frame: the space left over is halved to give its
        // left edge.
        EXPECT_NEAR(c.P3->Left(), (win().frameGeometry().width() * tpp() - c.P3->Width()) / 2, tpp());
        // Each row is as high as the measured row height, so a pointer's row is found by arithmetic.
        EXPECT_EQ(c.FileList->visualItemRect(c.FileList->item(1)).top(), forms::toPx(r));
        clickCancel(win());
    });
    run();
}

TEST_F(ChooserTest, HiddenFilesAreNotListed) {
    startCard();
    // A leading dot hides a file on Unix. Without that rule ".vek" would also give a row with an
    // empty name, since dropping the extension leaves nothing.
    cards({".Secret.vek", ".vek", "Club.vek"});
    whenChooserWaits(win(), [&] {
        EXPECT_EQ(rows(win()), QStringList{QStringLiteral("Club")});
        clickCancel(win());
    });
    run();
}

TEST_F(ChooserTest, ManyCardsStopTheListAtItsCap) {
    startCard();
    // The number is padded to two digits, giving "Card 00" to "Card 79", so that name order and
    // number order agree.
    for (int i = 0; i < 80; ++i) home.write(QStringLiteral("Card %1.vek").arg(i, 2, 10, QLatin1Char('0')), "x");
    whenChooserWaits(win(), [&] {
        MainControls& c = *win().ui;
        const double r = win().chooser->ListRowHeight();
        // Uncapped, 80 cards would need 81 row heights, counting the spare row. A smaller height
        // shows that the limit set by the window was applied.
        EXPECT_LT(c.FileList->Height(), r * 81);
        const double M = 15 * tpp();
        const double cap = win().frameGeometry().height() * tpp() - M * tpp() - c.BCancel->y() * tpp() -
                           c.BCancel->height() * tpp() - M;
        EXPECT_NEAR(c.FileList->Height(), cap, tpp());
        // A capped list cannot show all its rows, so the scroll bar is the way to reach the rest.
        EXPECT_TRUE(c.FileList->verticalScrollBar()->isVisible());
        clickCancel(win());
    });
    run();
}

TEST_F(ChooserTest, ANameIsReturnedTrimmedInTheCaseTyped) {
    startCard();
    whenChooserWaits(win(), [&] {
        // The blanks at both ends are dropped and the one inside the name stays. The capitals must
        // come back as typed, in the result and in CurrentCardName alike.
        typeName(win(), QStringLiteral("  My Card  "));
        clickOK(win());
    });
    EXPECT_EQ(run(), QStringLiteral("My Card"));
    EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("My Card"));
}

TEST_F(ChooserTest, NamesWithDotsInsideAreCardsOfTheDataFolder) {
    startCard();
    // Dots are allowed as long as the name is not exactly "." or "..", which stand for folders.
    // The name "..." with the extension added becomes the file "....vek".
    for (const QString& name : {QStringLiteral("Wait..."), QStringLiteral("a..b"), QStringLiteral("...")}) {
        whenChooserWaits(win(), [&] {
            typeName(win(), name);
            clickOK(win());
        });
        EXPECT_EQ(run(), name);
        EXPECT_EQ(boxes(), 0) << prompts.script.lastText().toStdString();
        // Accepting the name has already made it CurrentCardName, so a plain save writes to that
        // card without asking for a name. This ties the chooser's result to a real file.
        win().files->MSave_Click();
        EXPECT_TRUE(QFileInfo(home.data() + QLatin1Char('/') + name + QStringLiteral(".vek")).isFile()) << name.toStdString();
    }
    // Only files are listed, so folders in Documents do not count. Hidden files are included
    // because a card name that begins with dots would give a hidden file if it landed here.
    EXPECT_EQ(QDir(home.documents()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing outside the data folder";
}

// Which names are refused, and why, is tabled with the name check; here the chooser's part: the
// message box, nothing named, the panel closed, and that the check is the one for the names a user
// gives, which refuses the program's own temporary card name.
struct NameCase {
    // The text put into the name box, followed by the whole message expected in return. The
    // message quotes the name, so the two must be changed together.
    const char* name;
    const char* message;
};
// GoogleTest needs case names that are unique and free of punctuation, while these rows hold a tab
// and dollar signs. The names therefore go through caseName() before RowName() hands them to the
// suite below.
VEK_ROW_NAMES(NameCase, return caseName(row.name);)

class ChooserNames : public ChooserTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ChooserNames, ARefusedNameIsReportedAndNothingIsNamed) {
    startCard();
    // A card name is set beforehand so that the test can tell "left alone" from "cleared": after
    // the refusal it must still read "Before".
    win().doc.CurrentCardName = QStringLiteral("Before");
    const QString name = QString::fromUtf8(GetParam().name);
    whenChooserWaits(win(), [&] {
        // The text is set directly because a Tab keystroke moves the focus to the next control and
        // would not put a tab character into the box.
        win().ui->TSaveAs->setText(name);
        clickOK(win());
    });
    EXPECT_EQ(run(), QString());
    EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Before"));
    // The checks below call back() on the list of prompts, which is undefined for an empty list,
    // so the count is asserted first. It also tells a refusal from a Cancel, which returns the
    // same empty name without a message.
    ASSERT_EQ(boxes(), 1);
    EXPECT_EQ(prompts.script.asked.back().text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(prompts.script.asked.back().style, platform::vbInformation);
    EXPECT_EQ(prompts.script.asked.back().title, kBase);
    EXPECT_FALSE(win().ui->P3->isVisible());
}

// The C++ escape in "tab\there" ends after the t, so the name is "tab", a tab character and
// "here". The second row is a name with no bad characters that is refused because the program uses
// it itself.
INSTANTIATE_TEST_SUITE_P(
    Names, ChooserNames,
    ::testing::Values(NameCase{"tab\there", "'tab\there' is an invalid file name.  Names cannot contain control "
                                            "characters such as tabs or line breaks."},
                      NameCase{"$$Tempcard", "'$$Tempcard' is an invalid file name.  The program keeps that name "
                                             "for its own temporary card."}),
    RowName());

TEST_F(ChooserTest, TheRefusedCharactersMessageReadsAsItAlwaysHas) {
    startCard();
    whenChooserWaits(win(), [&] {
        win().ui->TSaveAs->setText(QStringLiteral("a/b"));
        // Enter is used here where the refused-name cases click OK, so both ways of accepting are
        // seen to go through the name check.
        pressEnter(win());
    });
    run();
    EXPECT_EQ(prompts.script.lastText(),
              QStringLiteral("'a/b' is an invalid file name.  Names cannot contain any of these characters:  /  :  *  "
                             "\\  ?  \"  <  >"));
}

TEST_F(ChooserTest, KeysAndDoubleClickAcceptOrCancel) {
    startCard();
    // The same two cards serve four openings in a row. Each whenChooserWaits() covers one opening,
    // so it is set again before each run().
    cards({"Club.vek", "Heart.vek"});
    // Esc in the name box cancels.
    whenChooserWaits(win(), [&] { QTest::keyClick(win().ui->TSaveAs, Qt::Key_Escape); });
    EXPECT_EQ(run(), QString());
    // Esc in the list cancels.
    whenChooserWaits(win(), [&] { QTest::keyClick(win().ui->FileList, Qt::Key_Escape); });
    EXPECT_EQ(run(), QString());
    // A double-click on a row takes it.
    whenChooserWaits(win(), [&] {
        // An item view receives mouse events in its viewport, so the double-click goes there and
        // not to the list widget. Row 1 is Heart, and no OK click follows.
        QTest::mouseDClick(win().ui->FileList->viewport(), Qt::LeftButton, {}, rowCentre(win(), 1));
    });
    EXPECT_EQ(run(), QStringLiteral("Heart"));
    // A key that moves the selection fills the name box; Enter in the list takes the row.
    whenChooserWaits(win(), [&] {
        win().ui->FileList->setFocus();
        // The selection starts on Heart so that Up has a row to move to. The name box must then
        // read Club, the row moved to, before Enter accepts it.
        win().ui->FileList->setCurrentRow(1);
        QTest::keyClick(win().ui->FileList, Qt::Key_Up);
        EXPECT_EQ(win().ui->TSaveAs->Text(), QStringLiteral("Club"));
        QTest::keyClick(win().ui->FileList, Qt::Key_Return);
    });
    EXPECT_EQ(run(), QStringLiteral("Club"));
}

// The name box is an ordinary name field: Tab walks the panel and the clipboard keys edit the name.
TEST_F(ChooserTest, TabGoesFromTheNameBoxToTheListAndTheButtonsAndRound) {
    startCard();
    cards({"Club.vek", "Heart.vek"});
    whenChooserWaits(win(), [&] {
        MainControls& c = *win().ui;
        // The typed name also enables OK. Qt leaves disabled widgets out of the Tab order, so
        // without it the walk below would miss a stop.
        typeName(win(), QStringLiteral("New card"));
        ASSERT_EQ(win().focusWidget(), c.TSaveAs);
        // The stops are in the order Tab should reach them, and the last one is the starting point
        // again, which proves that the walk goes round.
        const struct {
            const char* to;
            QWidget* widget;
        } forward[] = {{"the list", c.FileList}, {"OK", c.BOK}, {"Cancel", c.BCancel}, {"the name box", c.TSaveAs}};
        for (const auto& step : forward) {
            // The key goes to whichever widget has the focus now, so each step starts where the
            // one before ended. One wrong stop therefore makes the later steps fail as well.
            QTest::keyClick(win().focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(win().focusWidget(), step.widget) << "Tab to " << step.to;
        }
        EXPECT_EQ(c.TSaveAs->Text(), QStringLiteral("New card")) << "passing through the list chooses no row";
        // The focus is back in the name box, so the first Shift+Tab wraps round to Cancel and the
        // second reaches OK.
        QTest::keyClick(win().focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(win().focusWidget(), c.BCancel) << "Shift+Tab goes back";
        // Space on the focused OK button takes the name.
        QTest::keyClick(win().focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(win().focusWidget(), c.BOK);
        // This key press closes the chooser, so the lambda needs no click at its end. The result
        // must be the name typed at the start, untouched by the trip through the list.
        QTest::keyClick(c.BOK, Qt::Key_Space);
    });
    EXPECT_EQ(run(), QStringLiteral("New card"));
}

TEST_F(ChooserTest, WithoutCardsTabSkipsTheHiddenList) {
    startCard();
    whenChooserWaits(win(), [&] {
        MainControls& c = *win().ui;
        // With no cards the list is hidden, and Qt's Tab order passes over hidden widgets. A name
        // has to be typed first, since a disabled OK would be passed over too.
        typeName(win(), QStringLiteral("First"));
        ASSERT_EQ(win().focusWidget(), c.TSaveAs);
        QTest::keyClick(c.TSaveAs, Qt::Key_Tab);
        EXPECT_EQ(win().focusWidget(), c.BOK);
        clickCancel(win());
    });
    run();
}

TEST_F(ChooserTest, CopyCutAndPasteWorkInTheNameBox) {
    startCard();
    // The clipboard is shared by the whole application, so it is emptied first; old text could
    // otherwise make the Ctrl+C check pass.
    QGuiApplication::clipboard()->clear();
    whenChooserWaits(win(), [&] {
        forms::TextBox& box = *win().ui->TSaveAs;
        typeName(win(), QStringLiteral("Club"));
        // Copying leaves the selection in place, so the Ctrl+X below still cuts the whole name and
        // leaves the box empty.
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Club")) << "Ctrl+C";
        EXPECT_EQ(box.Text(), QStringLiteral("Club"));
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(box.Text(), QString()) << "Ctrl+X";
        EXPECT_FALSE(win().ui->BOK->isEnabled());
        // The cut emptied the box, so the first paste gives "Club" and the second adds to it at
        // the cursor. OK must follow these changes, off after the cut and on again after the
        // paste.
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.Text(), QStringLiteral("ClubClub")) << "Ctrl+V";
        EXPECT_TRUE(win().ui->BOK->isEnabled());
        pressEnter(win());
    });
    EXPECT_EQ(run(), QStringLiteral("ClubClub"));
}

TEST_F(ChooserTest, TheFileCommandsAreOffWhileTheChooserIsOpen) {
    startCard();
    whenChooserWaits(win(), [&] {
        // The shortcuts of the disabled File menu start no second chooser.
        QTest::keyClick(win().ui->TSaveAs, Qt::Key_O, Qt::ControlModifier);
        // With the menu enabled, these keys would call MOpen_Click and MSave_Click, and the trace
        // would record it. Looking for the missing entries catches a handler that ran without any
        // visible effect.
        QTest::keyClick(win().ui->TSaveAs, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(traced(win(), QStringLiteral("MOpen_Click")));
        EXPECT_FALSE(traced(win(), QStringLiteral("MSave_Click")));
        clickCancel(win());
    });
    run();
    // Control: with the chooser closed the same key opens it.
    whenChooserWaits(win(), [&] { clickCancel(win()); });
    // Qt delivers a shortcut only to the active window. The Cancel was set up before the key press
    // because Ctrl+O opens a chooser that waits inside this keyClick().
    win().activateWindow();
    QTest::keyClick(win().ui->P1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(traced(win(), QStringLiteral("MOpen_Click")));
}

TEST_F(ChooserTest, ClosingTheWindowCancelsTheChooserAndKeepsRunning) {
    startCard();
    // With the card marked as changed, closing the window would have a reason to ask about saving.
    // Only then does the missing message box prove anything.
    win().files->SetMod();
    // The lambda never cancels the chooser itself. The refused close() must end it, otherwise
    // run() would not return.
    whenChooserWaits(win(), [&] { EXPECT_FALSE(win().close()); });
    EXPECT_EQ(run(), QString());
    EXPECT_TRUE(win().isVisible());
    EXPECT_FALSE(win().Ended);
    EXPECT_EQ(boxes(), 0) << "no unsaved-changes question while the chooser was open";
}

TEST_F(ChooserTest, TheLargerTextOptionEnlargesTheListAndTheNameBox) {
    startCard();
    whenChooserWaits(win(), [&] { clickCancel(win()); });
    // One opening with the option off comes first, so that the sizes read below are those the
    // chooser itself sets.
    run();
    const int list = win().ui->FileList->font().pixelSize();
    const double name = win().ui->TSaveAs->font().Size;
    win().menu(QStringLiteral("mLargerTextFont")).setChecked(true);
    whenChooserWaits(win(), [&] { clickCancel(win()); });
    run();
    // The name box grows by two points. realizedSize() turns the sum into the size the screen can
    // really show, which may differ slightly from the exact figure.
    EXPECT_DOUBLE_EQ(win().ui->TSaveAs->font().Size, forms::realizedSize(name + 2, forms::twipsPerPixel()));
    EXPECT_GT(win().ui->FileList->font().pixelSize(), list);
    win().menu(QStringLiteral("mLargerTextFont")).setChecked(false);
    whenChooserWaits(win(), [&] { clickCancel(win()); });
    run();
    // Going back must give the first size exactly. If the chooser added to the current size at
    // each opening, the text would stay enlarged or keep growing.
    EXPECT_DOUBLE_EQ(win().ui->TSaveAs->font().Size, name);
    EXPECT_EQ(win().ui->FileList->font().pixelSize(), list);
}

// ---- The folder label ----

TEST_F(ChooserTest, TheFolderLabelOpensTheDataFolderOnTheDesktop) {
    startCard();
    UrlCatcher catcher;
    // For the length of this test, file URLs go to the catcher and not to the desktop, so no file
    // manager is opened and the request can be inspected.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    whenChooserWaits(win(), [&] {
        forms::Label& path = *win().ui->LPath;
        // The click is sent to the panel at the label's position, 300 twips in from its left edge
        // and halfway down, converted to the pixels that QTest expects.
        const QPoint at(forms::toPx(path.Left() + 300), forms::toPx(path.Top() + path.Height() / 2));
        QTest::mouseClick(win().ui->P3, Qt::LeftButton, {}, at);
        // With the cards in the Documents folder already, the right button offers nothing.
        QTest::mouseClick(win().ui->P3, Qt::RightButton, {}, at);
        clickCancel(win());
    });
    run();
    // The catcher is a local object, so it must be unregistered before the test ends, or
    // QDesktopServices would keep a pointer to a destroyed receiver.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(home.data()));
    EXPECT_FALSE(asked(QStringLiteral("popup")));
}

TEST_F(ChooserTest, TheFolderPopupOffersTheMoveWhileCardsAreElsewhere) {
    startCard();
    // Unticking this item stands for cards kept outside Documents, the case in which the right
    // button has a move to offer.
    win().menu(QStringLiteral("mDocsFolder")).setChecked(false);
    prompts.script.popupAnswers = {QStringLiteral("mpopLeaveCards")};
    whenChooserWaits(win(), [&] {
        forms::Label& path = *win().ui->LPath;
        QTest::mouseClick(win().ui->P3, Qt::RightButton, {},
                          QPoint(forms::toPx(path.Left() + 300), forms::toPx(path.Top() + path.Height() / 2)));
        clickCancel(win());
    });
    run();
    EXPECT_EQ(prompts.script.count(QStringLiteral("popup")), 1);
    // The caption is read after the popup was shown and names the folder the cards would go to, so
    // the user sees the target before choosing.
    EXPECT_EQ(win().menu(QStringLiteral("mpopMoveCards")).Caption(),
              QStringLiteral("Store cards in ") + home.documents() + QStringLiteral("/VEK"));
}

// ---- The card list popup ----

TEST_F(ChooserTest, ARightClickOnARowOffersItsCardByName) {
    startCard();
    cards({"A&B.vek", "Club.vek"});
    prompts.script.popupAnswers = {QStringLiteral("mpopOpen")};
    // Choosing Open in the popup accepts the row and closes the chooser, so neither OK nor Cancel
    // is clicked.
    whenChooserWaits(win(), [&] { rightClickRow(win(), 0); });
    EXPECT_EQ(run(), QStringLiteral("A&B"));
    EXPECT_EQ(prompts.script.asked.back().text, QStringLiteral("mPopFileMenu"));
    // In a menu caption a single & marks the shortcut letter, so one in a card name must be
    // doubled. "&Open A&&B" is shown as "Open A&B" with O underlined.
    EXPECT_EQ(win().menu(QStringLiteral("mpopOpen")).Caption(), QStringLiteral("&Open A&&B"));
    EXPECT_EQ(win().menu(QStringLiteral("mpopDelete")).Caption(), QStringLiteral("&Delete A&&B"));
    EXPECT_EQ(win().menu(QStringLiteral("mpopRename")).Caption(), QStringLiteral("&Rename A&&B"));
    EXPECT_EQ(win().menu(QStringLiteral("mPopFileMenu")).menu()->defaultAction(),
              win().menu(QStringLiteral("mpopOpen")).action());
}

TEST_F(ChooserTest, ARightClickBelowTheRowsDoesNothing) {
    startCard();
    cards({"Club.vek", "Heart.vek"});
    whenChooserWaits(win(), [&] {
        // Row 1 is selected first so that a stray change would show: a wrong hit on another row or
        // a cleared selection would alter both the index and the name box.
        clickRow(win(), 1);
        const QRect last = win().ui->FileList->visualItemRect(win().ui->FileList->item(1));
        // The point lies five pixels under the last row, inside the spare row height that the list
        // keeps below its contents.
        QTest::mouseClick(win().ui->FileList->viewport(), Qt::RightButton, {}, QPoint(5, last.bottom() + 5));
        EXPECT_EQ(win().ui->FileList->ListIndex(), 1);
        EXPECT_EQ(win().ui->TSaveAs->Text(), QStringLiteral("Heart"));
        clickCancel(win());
    });
    run();
    EXPECT_FALSE(asked(QStringLiteral("popup")));
}

TEST_F(ChooserTest, ARightClickOnAScrolledListActsOnTheRowUnderThePointer) {
    startCard();
    for (int i = 0; i < 80; ++i) home.write(QStringLiteral("Card %1.vek").arg(i, 2, 10, QLatin1Char('0')), "x");
    prompts.script.popupAnswers = {QStringLiteral("mpopOpen")};
    whenChooserWaits(win(), [&] {
        // With the bar at 30, row 30 is the first one visible. A point 2.5 row heights down falls
        // in the third visible row, which is 30 + 2 = 32, hence "Card 32".
        win().ui->FileList->verticalScrollBar()->setValue(30);
        QTest::mouseClick(win().ui->FileList->viewport(), Qt::RightButton, {},
                          QPoint(10, forms::toPx(win().chooser->ListRowHeight() * 2.5)));
    });
    EXPECT_EQ(run(), QStringLiteral("Card 32"));
}

struct RenameCase {
    // A separate label names the case, as several rows rename Club and some answers are blank or
    // punctuation.
    const char* test;
    const char* row;     // the card right-clicked
    const char* answer;  // typed into the input box
    const char* message; // "" when none
    // The rows expected afterwards, joined by commas in list order. They equal the starting list
    // whenever the rename is refused or cancelled.
    const char* listedAfter;
};
VEK_ROW_NAMES(RenameCase, return caseName(row.test);)

class Rename : public ChooserTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, RenamesOnlyToAFreeValidName) {
    startCard();
    cards({"Club.vek", "Heart.VEK", "Spade.vek"});
    const QString row = QString::fromUtf8(GetParam().row);
    prompts.script.popupAnswers = {QStringLiteral("mpopRename")};
    prompts.script.inputAnswers = {QString::fromUtf8(GetParam().answer)};
    whenChooserWaits(win(), [&] {
        // The row is looked up by its text, so a case need not know its position. It must name a
        // card listed at the start, since indexOf() gives -1 otherwise.
        rightClickRow(win(), int(rows(win()).indexOf(row)));
        EXPECT_EQ(rows(win()).join(QLatin1Char(',')), QString::fromUtf8(GetParam().listedAfter));
        EXPECT_TRUE(win().ui->P3->isVisible()) << "the chooser stays open";
        clickCancel(win());
    });
    run();
    // The input box must come up exactly once in each case, the cancelled and refused ones too: a
    // bad answer is reported and not asked for again.
    const auto inputs = std::count_if(prompts.script.asked.begin(), prompts.script.asked.end(),
                                      [](const auto& a) { return a.kind == QLatin1String("inputbox"); });
    ASSERT_EQ(inputs, 1);
    for (const auto& a : prompts.script.asked)
        if (a.kind == QLatin1String("inputbox")) {
            EXPECT_EQ(a.text, QStringLiteral("Enter new name for this card"));
            EXPECT_EQ(a.title, QStringLiteral("Rename card"));
        }
    const QString message = QString::fromUtf8(GetParam().message);
    if (message.isEmpty())
        EXPECT_EQ(boxes(), 0) << prompts.script.lastText().toStdString();
    else
        EXPECT_EQ(prompts.script.lastText(), message);
}

// "club" for Club counts as taken although only the case differs, while the identical name passes
// without a message. An empty answer stands for Cancel. Heart.VEK is listed with its extension and
// has no file of that name with ".vek" added, so its rename ends in error 53. "Wait..." lands
// after Spade, which shows that the list is in order again.
INSTANTIATE_TEST_SUITE_P(
    Answers, Rename,
    ::testing::Values(
        RenameCase{"Free", "Club", "Diamond", "", "Diamond,Heart.VEK,Spade"},
        RenameCase{"TrimmedAnswer", "Club", "  Diamond ", "", "Diamond,Heart.VEK,Spade"},
        RenameCase{"Taken", "Club", "Spade", "Another file already has that name", "Club,Heart.VEK,Spade"},
        RenameCase{"OnlyTheCaseDiffers", "Club", "club", "Another file already has that name", "Club,Heart.VEK,Spade"},
        RenameCase{"SameName", "Club", "Club", "", "Club,Heart.VEK,Spade"},
        RenameCase{"Cancelled", "Club", "", "", "Club,Heart.VEK,Spade"},
        RenameCase{"CapitalExtension", "Heart.VEK", "Hearts", "Program error 53.  File has not been changed",
                   "Club,Heart.VEK,Spade"},
        RenameCase{"OutOfTheFolder", "Club", "../Club",
                   "'../Club' is an invalid file name.  Names cannot contain any of these characters:  /  :  *  \\  "
                   "?  \"  <  >",
                   "Club,Heart.VEK,Spade"},
        RenameCase{"DotDot", "Club", "..", "'..' is an invalid file name.  \".\" and \"..\" name folders, not cards.",
                   "Club,Heart.VEK,Spade"},
        RenameCase{"DotsInside", "Club", "Wait...", "", "Heart.VEK,Spade,Wait..."},
        RenameCase{"Reserved", "Club", "$$Tempcard",
                   "'$$Tempcard' is an invalid file name.  The program keeps that name for its own temporary card.",
                   "Club,Heart.VEK,Spade"}),
    RowName());

TEST_F(ChooserTest, RenamingTheCardInUseRenamesTheSaveTarget) {
    startCard();
    fillCard(win());
    win().doc.CurrentCardName = QStringLiteral("Club");
    win().files->MSave_Click();
    // The bytes on disk are kept before the card on screen is changed. Since the two now differ,
    // finding these bytes under the new name proves that the file was moved and not saved again.
    const QByteArray saved = home.read(QStringLiteral("Club.vek"));
    (*win().ui->AMark)(2).setVisible(true);
    win().files->SetMod();
    // The setup may have asked questions of its own; clearing the record leaves only what Save As
    // causes.
    prompts.script.asked.clear();
    prompts.script.msgAnswers = {platform::vbYes};  // Save As: keep the partner
    prompts.script.popupAnswers = {QStringLiteral("mpopRename")};
    prompts.script.inputAnswers = {QStringLiteral("Spade")};
    whenChooserWaits(win(), [&] {
        rightClickRow(win(), 0);
        EXPECT_EQ(rows(win()), QStringList{QStringLiteral("Spade")});
        EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Spade"));
        clickCancel(win());
    });
    // The chooser opens inside this trigger() and is cancelled there. The rename stands all the
    // same, and the star in the caption shows that the changes are still unsaved.
    win().menu(QStringLiteral("MSaveAs")).action()->trigger();
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Spade ) *"));
    EXPECT_FALSE(home.exists(QStringLiteral("Club.vek")));
    EXPECT_EQ(home.read(QStringLiteral("Spade.vek")), saved) << "renamed, not rewritten";
    // A later save goes to the new name.
    win().menu(QStringLiteral("MSave")).action()->trigger();
    EXPECT_FALSE(home.exists(QStringLiteral("Club.vek")));
    // The marks are counted from 0 here, so marks[1] is mark number 2, the one made visible after
    // the first save.
    EXPECT_TRUE(files::readCardFile(home.abs(QStringLiteral("Spade.vek")), {6, 4, false}).card.marks[1]);
}

TEST_F(ChooserTest, SaveAsDeclinedAfterRenamingTheCardInUseKeepsItsNewName) {
    startCard();
    win().doc.CurrentCardName = QStringLiteral("Club");
    win().files->MSave_Click();
    cards({"Heart.vek"});
    win().files->SetMod();
    prompts.script.asked.clear();
    prompts.script.msgAnswers = {platform::vbNo};  // do not replace Heart
    prompts.script.popupAnswers = {QStringLiteral("mpopRename")};
    prompts.script.inputAnswers = {QStringLiteral("Spade")};
    whenChooserWaits(win(), [&] {
        rightClickRow(win(), int(rows(win()).indexOf(QStringLiteral("Club"))));
        // Heart already exists, so accepting it leads to the replace question, which the script
        // answers with No.
        typeName(win(), QStringLiteral("Heart"));
        pressEnter(win());
    });
    win().menu(QStringLiteral("MSaveAs")).action()->trigger();
    EXPECT_EQ(prompts.script.lastText(), QStringLiteral("File already exists. Do you want to replace it?"));
    // An accepted name becomes CurrentCardName, so declining has to put the earlier one back. That
    // must be Spade, as the file Club.vek no longer exists under the name in use when Save As
    // began.
    EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Spade"));
    EXPECT_EQ(caption(), kBase + QStringLiteral("  ( Spade ) *"));
}

TEST_F(ChooserTest, DeletingTheCardInUseLeavesItUnnamedOnScreen) {
    startCard();
    fillCard(win());
    win().doc.CurrentCardName = QStringLiteral("Club");
    win().files->MSave_Click();
    cards({"Heart.VEK"});
    // A copy of the card as shown, to prove later that deleting the file leaves the fields on
    // screen alone.
    const files::CardData onScreen = card();
    prompts.script.asked.clear();
    // One answer for each right click, used in turn: the first Delete is tried on Heart.VEK and
    // must do nothing, the second removes Club.
    prompts.script.popupAnswers = {QStringLiteral("mpopDelete"), QStringLiteral("mpopDelete")};
    whenChooserWaits(win(), [&] {
        // A row whose file is not a card file of that name is not deleted.
        rightClickRow(win(), 1);
        EXPECT_EQ(rows(win()), (QStringList{QStringLiteral("Club"), QStringLiteral("Heart.VEK")}));
        rightClickRow(win(), 0);
        EXPECT_EQ(rows(win()), QStringList{QStringLiteral("Heart.VEK")});
        // The right click had put the deleted card's name into the box. It must go, or OK would
        // accept a card that is no longer there.
        EXPECT_EQ(win().ui->TSaveAs->Text(), QString());
        EXPECT_EQ(caption(), kBase + QStringLiteral("  (unnamed)"));
        EXPECT_EQ(win().ui->LSaveAs->Caption(), kChoose);
        clickCancel(win());
    });
    run();
    EXPECT_FALSE(home.exists(QStringLiteral("Club.vek")));
    EXPECT_TRUE(home.exists(QStringLiteral("Heart.VEK")));
    EXPECT_TRUE(win().doc.CurrentCardName.isEmpty());
    EXPECT_EQ(card(), onScreen) << "the card itself stays";
    EXPECT_EQ(boxes(), 0) << "no question before deleting";
}

TEST_F(ChooserTest, DeleteMovesTheCardToTheTrash) {
    deleteClubBesideHeart();
    EXPECT_EQ(boxes(), 0) << "no question before deleting";
    EXPECT_FALSE(home.exists(QStringLiteral("Club.vek")));
    // A desktop trash keeps the file itself under files and a note of where it came from under
    // info. Both are needed for the file manager to restore the card, so both are checked.
    EXPECT_EQ(home.read(home.trash() + QStringLiteral("/files/Club.vek")), QByteArray("' card\r\n"))
        << "the card can be got back";
    EXPECT_TRUE(QFileInfo::exists(home.trash() + QStringLiteral("/info/Club.vek.trashinfo")));
}

TEST_F(ChooserTest, WithoutATrashDeleteRemovesTheCard) {
    // A data home that is a file holds no trash.
    home.write(home.home() + QStringLiteral("/no-trash"), "x");
    // Qt looks for the user's trash under XDG_DATA_HOME. No folder can be made below a plain file,
    // so moving to the trash fails and the card has to be removed directly. The variable is set
    // before the helper starts the window.
    qputenv("XDG_DATA_HOME", (home.home() + QStringLiteral("/no-trash")).toLocal8Bit());
    deleteClubBesideHeart();
    EXPECT_EQ(boxes(), 0);
    EXPECT_FALSE(home.exists(QStringLiteral("Club.vek")));
    EXPECT_FALSE(QFileInfo::exists(home.trash()));
}

TEST_F(ChooserTest, DeletingTheLastCardLeavesAnEmptyListShown) {
    startCard();
    cards({"Club.vek"});
    prompts.script.popupAnswers = {QStringLiteral("mpopDelete")};
    whenChooserWaits(win(), [&] {
        rightClickRow(win(), 0);
        EXPECT_EQ(win().ui->FileList->ListCount(), 0);
        // The list is hidden only when the chooser opens with no cards. Emptying it while open
        // keeps the layout and the prompt as they were.
        EXPECT_TRUE(win().ui->FileList->isVisible());
        EXPECT_EQ(win().ui->LSaveAs->Caption(), kChoose);
        clickCancel(win());
    });
    run();
}

}  // namespace

