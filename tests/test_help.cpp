// The help list: its lines and their conditional members, showing it, closing it with Esc or
// Enter, the web lines opening the FAQ page through the desktop's URL opener, and printing it.
#include "app/help.h"
#include "platform/printers.h"
#include "test_text_fixture.h"
#include "test_view_fixture.h"
#include "support/urlcatcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

// One flag drives all three members, so a test gets either every conditional line or none of them.
// The mixed states are left to the window tests, which switch the menu items themselves.
Help::MenuState menus(bool on) { return Help::MenuState{on, on, on}; }

TEST(HelpText, AllConditionalLinesPresent) {
    const Help::Text t = Help::helpText(QStringLiteral("1.2.3"), QStringLiteral("/home/u/Documents/VEK"), menus(true));
    EXPECT_EQ(t.lines.size(), 125);
    EXPECT_EQ(t.faqLine, 62);
    EXPECT_EQ(t.webLine, 122);
    EXPECT_EQ(t.lines.at(0), QStringLiteral("(To close this window, press 'Esc' or 'Enter'.  To print this page, "
                                            "RIGHT-click this line.)               Version: 1.2.3"));
    EXPECT_TRUE(t.lines.at(1).isEmpty());
    EXPECT_EQ(t.lines.at(t.faqLine),
              QStringLiteral("MORE INFORMATION: Please see the \"FAQ\" at vek.dunvar.org (click here to access)"));
    EXPECT_EQ(t.lines.at(t.webLine), QStringLiteral("  * Website (click here): https://vek.dunvar.org -- good place "
                                                    "to check the 'FAQ' for known solutions."));
    EXPECT_EQ(t.lines.at(t.webLine - 1), QStringLiteral("       These files are in this folder: /home/u/Documents/VEK"));
    EXPECT_TRUE(t.lines.contains(QStringLiteral(
        "       * select 'Use alternate print method' on the OPTIONS menu, then use 'Printer Setup' again.")));
    EXPECT_TRUE(t.lines.contains(QStringLiteral(
        "       * To left-justify or center all text (on this card only), select/deselect 'Left-justify'.")));
    EXPECT_TRUE(t.lines.contains(
        QStringLiteral("       * for additional suggestions, please see the \"FAQ\" at vek.dunvar.org")));
    EXPECT_EQ(t.lines.at(t.faqLine + 2), QString(50, QLatin1Char(' ')) + QStringLiteral("(End of normal instructions)"));
    EXPECT_EQ(t.lines.at(t.faqLine + 3), QString(96, QLatin1Char('_')));
    EXPECT_EQ(t.lines.last(), QStringLiteral("(To close this window, press 'Esc' or 'Enter')"));
}

TEST(HelpText, NoConditionalLines) {
    const Help::Text t = Help::helpText(QStringLiteral("1"), QStringLiteral("/d"), menus(false));
    // Four lines fewer than with everything on (125 - 121). Both indexes drop by the same four, 62
    // to 58 and 122 to 118, so all conditional lines stand before the FAQ line and the distance of
    // 60 between the two web lines stays.
    EXPECT_EQ(t.lines.size(), 121);
    EXPECT_EQ(t.faqLine, 58);
    EXPECT_EQ(t.webLine, 118);
}

TEST(HelpText, TwelveSectionsOfHeadingBulletsAndAnEmptyLine) {
    const Help::Text t = Help::helpText(QStringLiteral("1"), QStringLiteral("/d"), menus(true));
    const QStringList headings = {"MOVING THE CARD WITH THE MOUSE", "MOVING THE CARD WITH THE KEYBOARD",
                                  "CHECKING BOXES AND CIRCLING LEADS", "ENTERING TEXT", "DISK FILES", "PRINTING",
                                  "THE OPTIONS MENU", "CHANGING THE CARD LAYOUT WITH THE 'DESIGN' MENU",
                                  "DEFINING OR CHANGING THE 'TAB' SEQUENCE",
                                  "SAVING OR DISCARDING THE UPDATED DESIGN AND / OR TAB SEQUENCE",
                                  "MOVING MANY THINGS AT ONCE", "REPORTING PROBLEMS"};
    // Lines between each heading and the next empty line, in the order of the headings above. A
    // line added to or taken from a section needs its number changed here, and the totals and web
    // line indexes in the other tests with it.
    const int bodies[] = {2, 3, 2, 7, 5, 10, 17, 20, 4, 2, 12, 4};  // all conditional lines present
    int previous = 0;
    for (int k = 0; k < headings.size(); ++k) {
        // indexOf compares whole lines, so a heading that is merely quoted inside another line is
        // not found. A missing heading gives -1 and fails the next check, which also keeps the
        // headings in order.
        const int at = int(t.lines.indexOf(headings[k]));
        ASSERT_GT(at, previous) << headings[k].toStdString();
        const int end = int(t.lines.indexOf(QString(), at));
        EXPECT_EQ(end - at - 1, bodies[k]) << headings[k].toStdString();
        previous = at;
    }
    // The section has its heading, 12 body lines and an empty line, which puts the first of the
    // three warnings 1 + 12 + 1 = 14 lines after the heading.
    const int warnings = int(t.lines.indexOf(QStringLiteral("MOVING MANY THINGS AT ONCE"))) + 14;
    for (int i = warnings; i < warnings + 3; ++i) EXPECT_TRUE(t.lines.at(i).startsWith(QStringLiteral("  *** ")));
    EXPECT_TRUE(t.lines.at(warnings + 3).isEmpty());
    // Bullet forms; only headings, empty lines and the rule are all capitals (they print bold).
    for (int i = 1; i < t.lines.size(); ++i) {
        const QString& l = t.lines.at(i);
        // Headings, empty lines and the rule are left out here, because the capitals check below
        // is about the remaining lines: one that equals its own upper case would be taken for a
        // heading.
        if (l.isEmpty() || headings.contains(l) || l.startsWith(QLatin1Char('_'))) continue;
        EXPECT_NE(l, l.toUpper()) << l.toStdString();
        // Notes in parentheses, indented or not, and the FAQ line have no bullet, so they are held
        // to the capitals check but not to the bullet forms.
        if (l.startsWith(QLatin1Char('(')) || l.startsWith(QStringLiteral("MORE")) || l.trimmed().startsWith('('))
            continue;
        // A bullet may stand 2, 7, 12 or 17 blanks in. Continuation lines have exactly 7, 8 or 10
        // blanks, which is why the character after the blanks is tested too: without that, a line
        // indented by 9 would pass as one indented by 7.
        const bool form = l.startsWith(QStringLiteral("  * ")) || l.startsWith(QStringLiteral("  *** ")) ||
                          l.startsWith(QString(7, ' ') + QStringLiteral("* ")) ||
                          l.startsWith(QString(12, ' ') + QStringLiteral("* ")) ||
                          l.startsWith(QString(17, ' ') + QStringLiteral("* ")) ||
                          (l.startsWith(QString(7, ' ')) && l.at(7) != ' ') ||
                          (l.startsWith(QString(8, ' ')) && l.at(8) != ' ') ||
                          (l.startsWith(QString(10, ' ')) && l.at(10) != ' ');
        EXPECT_TRUE(form) << l.toStdString();
    }
}


// Runs the real window with the https scheme diverted to the catcher, so a click on a web line is
// recorded and no browser opens.
class HelpWindowTest : public TextWindowTest {
protected:
    void SetUp() override {
        startText();
        // Qt calls the slot named "open" on the catcher for each https address passed to
        // QDesktopServices::openUrl. The handler is registered for the whole process, not for this
        // window.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    }
    void TearDown() override {
        // Qt keeps a plain pointer to the catcher, which dies with the fixture, so the handler has
        // to go before a later test could open an address.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        TextWindowTest::TearDown();
    }
    forms::ListBox& list() { return *win().ui->THelp; }
    // Builds the lines anew before showing them, so the list and its two web line indexes match
    // the menu state at the time of the call.
    void show() {
        win().help->HelpCreate();
        win().help->MHelp_Click();
    }
    void clickLine(int row) {
        // visualItemRect gives a place in the viewport. A row that is scrolled out of sight has
        // its centre outside the visible part, so the list is scrolled first and the rectangle is
        // taken afterwards.
        list().scrollToItem(list().item(row));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier,
                          list().visualItemRect(list().item(row)).center());
    }
    // Keeps the opened addresses in order; the tests read both their number and their contents.
    UrlCatcher catcher;
};

TEST_F(HelpWindowTest, TheListIsBuiltFromTheMenuState) {
    MainWindow& w = win();
    // With all three items visible the window must arrive at the same numbers as the text test
    // with every flag on.
    for (const char* item : {"mPrintAlt", "mLeftJustify", "MMono"}) w.menu(QString::fromLatin1(item)).setVisible(true);
    w.help->HelpCreate();
    EXPECT_EQ(list().ListCount(), 125);
    EXPECT_EQ(w.help->HelpFaqLine, 62);
    EXPECT_EQ(w.help->HelpWebLine, 122);
    // Hiding this one item takes two lines away, 125 to 123, and moves the web line from 122 to
    // 120. The new count also shows that building again replaces the old lines: appending would
    // give 125 + 123.
    w.menu(QStringLiteral("MMono")).setVisible(false);
    w.help->HelpCreate();
    EXPECT_EQ(list().ListCount(), 123);
    EXPECT_EQ(w.help->HelpWebLine, 120);
    EXPECT_TRUE(list().List(0).endsWith(QStringLiteral("Version: ") + w.version.AppVersionText));
}

TEST_F(HelpWindowTest, ItOpensCentredOverTheCardAndClosesWithEscOrEnter) {
    for (Qt::Key closing : {Qt::Key_Escape, Qt::Key_Return}) {
        show();
        forms::ListBox& l = list();
        EXPECT_TRUE(win().help->showing());
        EXPECT_TRUE(l.hasFocus());
        EXPECT_EQ(l.ListIndex(), 1);
        // The form and list measures are in twips while frameGeometry() is in pixels, hence the
        // factor. The list must leave at least 4 pixels of the window's width and 10 of its height
        // free.
        const int tpp = win().scale.TwipsPerPixel;
        EXPECT_LE(l.Width(), win().frameGeometry().width() * tpp - 4 * tpp);
        EXPECT_LE(l.Height(), win().form->Height() - 10 * tpp);
        // One pixel of tolerance, since a centre worked out in twips is rounded to whole pixels.
        EXPECT_NEAR(l.Left(), (win().form->Width() - l.Width()) / 2, tpp);
        EXPECT_NEAR(l.Top(), (win().form->Height() - l.Height()) / 2, tpp);
        win().ui->P1->setEnabled(false);  // start-up disables the card while the help shows
        QTest::keyClick(&l, closing);
        EXPECT_FALSE(win().help->showing());
        EXPECT_TRUE(win().ui->P1->isEnabled());
        EXPECT_TRUE(win().ui->P1->hasFocus());
    }
}

TEST_F(HelpWindowTest, AnEmptyListIsNotShown) {
    // Showing does not build the list: with its lines removed, MHelp_Click leaves it hidden
    // instead of opening an empty window.
    list().Clear();
    win().help->MHelp_Click();
    EXPECT_FALSE(win().help->showing());
}

TEST_F(HelpWindowTest, OtherKeysAndLinesDoNothing) {
    show();
    // Down moves the selection and is not a closing key. The click then goes to an ordinary line,
    // which must neither close the list nor open a page.
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_TRUE(win().help->showing());
    clickLine(5);
    EXPECT_TRUE(win().help->showing());
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(HelpWindowTest, EitherWebLineOpensTheFaqPageThroughTheDesktop) {
    // Both indexes are read once, before the first show(), so they come from the list that
    // start-up built. They still fit afterwards because show() rebuilds it from an unchanged menu
    // state.
    for (long line : {win().help->HelpFaqLine, win().help->HelpWebLine}) {
        show();
        clickLine(int(line));
        EXPECT_FALSE(win().help->showing());
    }
    // One address per pass, so a click opens the page once. The count is asserted first because
    // at() must not be called beyond the end.
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened.at(0), QUrl(QStringLiteral("https://vek.dunvar.org/history#faq")));
    EXPECT_EQ(catcher.opened.at(1), catcher.opened.at(0));
}

TEST_F(HelpWindowTest, EnterOnAWebLineOpensTheFaqPage) {
    for (long line : {win().help->HelpFaqLine, win().help->HelpWebLine}) {
        show();
        // Starts one row above and lets the Down key make the last step, so the web line is
        // reached as a user reaches it. For a web line at 62, row 61 is set and Down leads to 62,
        // which the assertion confirms before Enter is pressed.
        list().setCurrentRow(int(line) - 1);
        QTest::keyClick(&list(), Qt::Key_Down);
        ASSERT_EQ(list().ListIndex(), line);
        QTest::keyClick(&list(), Qt::Key_Return);
        EXPECT_FALSE(win().help->showing());
        EXPECT_TRUE(win().ui->P1->isEnabled());
    }
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened.at(0), QUrl(QStringLiteral("https://vek.dunvar.org/history#faq")));
    // Enter on any other line only closes the list.
    show();
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_FALSE(win().help->showing());
    EXPECT_EQ(catcher.opened.size(), 2);
}

// The list as a real start leaves it, the menu items as the window comes up (nothing set by the
// test): the alternate print method and Left-justify are on the menus, "Print in Black" is not.
class HelpAtStartTest : public ViewWindowTest {
protected:
    // Checks shared by both kinds of start. The numbers are those of the full list less the two
    // lines about printing in color or black: 125 - 2 = 123, 62 - 2 = 60 and 122 - 2 = 120.
    void expectTheStartLines() {
        const forms::ListBox& list = *win().ui->THelp;
        EXPECT_EQ(list.ListCount(), 123);
        EXPECT_EQ(win().help->HelpFaqLine, 60);
        EXPECT_EQ(win().help->HelpWebLine, 120);
        QStringList lines;
        // Copied into a string list so that whole lines can be looked up with contains().
        for (int i = 0; i < list.ListCount(); ++i) lines << list.List(i);
        EXPECT_TRUE(lines.contains(QStringLiteral(
            "       * select 'Use alternate print method' on the OPTIONS menu, then use 'Printer Setup' again.")));
        EXPECT_TRUE(lines.contains(QStringLiteral(
            "       * To left-justify or center all text (on this card only), select/deselect 'Left-justify'.")));
        EXPECT_FALSE(lines.contains(QStringLiteral(
            "       * You can tell VEK to try to print in color or in black, regardless of printer settings,")));
        // The second line of the hidden pair, looked for as a part of each line, so it is found
        // whatever its indent or ending.
        for (const QString& l : lines) EXPECT_FALSE(l.contains(QStringLiteral("but actual results will depend")));
        // value() gives an empty string for an index outside the list, so a wrong index makes the
        // check fail and does not stop the program.
        EXPECT_TRUE(lines.value(win().help->HelpFaqLine).startsWith(QStringLiteral("MORE INFORMATION: ")));
        EXPECT_TRUE(lines.value(win().help->HelpWebLine).startsWith(QStringLiteral("  * Website (click here): ")));
    }
};


TEST_F(HelpAtStartTest, ANormalStartBuildsTheListFromTheMenusAsDefined) {
    writeViewFiles(QByteArray());
    ASSERT_TRUE(home.exists(QStringLiteral("Definitions.Ini"))) << "the layout template of this screen is in place";
    start();
    ASSERT_FALSE(ended);
    const forms::ListBox& list = *win().ui->THelp;
    // "Print in Black" is hidden from the start; the alternate print method and Left-justify show.
    EXPECT_EQ(list.ListCount(), 123);
    EXPECT_EQ(win().help->HelpFaqLine, 60);
    EXPECT_EQ(win().help->HelpWebLine, 120);
    // Looks for the words inside each line and reports the number of the line that has them; the
    // shared check below compares whole lines.
    for (int i = 0; i < list.ListCount(); ++i)
        EXPECT_FALSE(list.List(i).contains(QStringLiteral("try to print in color or in black"))) << i;
    expectTheStartLines();
}

// A first start shows the list, built from the same menu state.
TEST_F(HelpAtStartTest, AFirstStartShowsTheListBuiltFromTheMenusAsTheyComeUp) {
    start();
    ASSERT_FALSE(ended);
    // Nothing here called MHelp_Click, so it was start-up itself that opened the list.
    EXPECT_TRUE(win().help->showing());
    expectTheStartLines();
}

// Adds printing to a file: each test begins with the list showing and the built-in printer chosen,
// and its output is read back with the poppler tools.
class HelpPrintTest : public HelpWindowTest {
protected:
    void SetUp() override {
        HelpWindowTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs. That
        // does no harm here, as unsetting a variable that was not set does nothing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_FAIL() << "pdftotext is needed for this test (poppler-utils; bash .ci/setup installs it)";
        pdf = home.home() + QStringLiteral("/help.pdf");
        // The variable belongs to the process, so TearDown has to remove it or later tests in the
        // same run would print to this file as well.
        qputenv("VEK_PDF_OUTPUT", pdf.toLocal8Bit());
        win().Myprinter.Devicename = platform::builtinPrinterName();
        show();
    }
    void TearDown() override {
        qunsetenv("VEK_PDF_OUTPUT");
        HelpWindowTest::TearDown();
    }
    // y is in pixels from the top of the viewport and decides which part of the list is hit; x
    // only has to lie inside it.
    void press(Qt::MouseButton button, int y) {
        QTest::mousePress(list().viewport(), button, Qt::NoModifier, QPoint(20, y));
        QTest::mouseRelease(list().viewport(), button, Qt::NoModifier, QPoint(20, y));
    }
    // Returns what the program writes to its standard output. A program that cannot be started
    // gives an empty string, which the font check below relies on to skip itself.
    QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString pdf;
};

TEST_F(HelpPrintTest, ARightPressOnTheFirstLinePrintsTheHelp) {
    press(Qt::RightButton, 3);
    ASSERT_TRUE(QFile::exists(pdf));
    // The dash sends the text to standard output in place of a file, and -layout keeps the lines
    // as they are placed on the page.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext may close up the two blanks of the title.
    const QRegularExpression title(QStringLiteral("How To Use the Orlentide +\\(Version ") +
                                   QRegularExpression::escape(win().version.AppVersionText) + QStringLiteral("\\)"));
    EXPECT_TRUE(text.contains(title)) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MOVING THE CARD WITH THE MOUSE")));
    EXPECT_TRUE(text.contains(QStringLiteral("REPORTING PROBLEMS")));
    EXPECT_FALSE(text.contains(QStringLiteral("(To close"))) << "the closing lines are not printed";
    // The designer's instructions start on a new page after the rule line.
    const QStringList pages = text.split(QLatin1Char('\f'));
    // Stays -1 when no page has the heading. The assertion asks for more than 0, which covers that
    // case and also makes designPage - 1 a valid page.
    int designPage = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].contains(QStringLiteral("CHANGING THE CARD LAYOUT WITH THE 'DESIGN' MENU"))) designPage = i;
    ASSERT_GT(designPage, 0);
    EXPECT_TRUE(pages[designPage].trimmed().startsWith(QStringLiteral("CHANGING THE CARD LAYOUT")));
    EXPECT_TRUE(pages[designPage - 1].trimmed().endsWith(QString(96, QLatin1Char('_'))));
    // Headings are bold: a bold face is embedded beside the regular one.
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    // Empty output means pdffonts could not be run, and then the bold face is not checked.
    if (!fonts.isEmpty()) {
        EXPECT_TRUE(fonts.contains(QStringLiteral("Bold"))) << fonts.toStdString();
    }
    EXPECT_TRUE(traced(QStringLiteral("Thelp_MouseDown")));
}

// The built-in printer's file of an earlier printout is kept: the help goes beside it under the
// next name of the series, and the user is told where.
TEST_F(HelpPrintTest, AnEarlierPrintoutIsKeptAndTheHelpGoesBesideIt) {
    {
        // The block closes the file, so its bytes are on disk before the help is printed.
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("%PDF-1.4 the card printed before\n");
    }
    press(Qt::RightButton, 3);
    // Reads the file again under the old name: its bytes must be the very ones written above, not
    // just a file that exists.
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("%PDF-1.4 the card printed before\n"));
    const QString beside = home.home() + QStringLiteral("/help (2).pdf");
    ASSERT_TRUE(QFile::exists(beside));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), beside, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("REPORTING PROBLEMS")));
    // Exactly one message appeared, and it has to give the new name, since the user would
    // otherwise look under the usual one.
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().front().contains(QStringLiteral("'help (2).pdf'"))) << boxTexts().front().toStdString();
}

TEST_F(HelpPrintTest, LeftPressesAndPressesLowerDownPrintNothing) {
    press(Qt::LeftButton, 3);
    // Just below the strip of 300 twips at the top of the list: at 15 twips to a pixel, 300 / 15 +
    // 2 = 22 pixels down. The left press above is at the height where a right press prints.
    press(Qt::RightButton, 300 / win().scale.TwipsPerPixel + 2);
    EXPECT_FALSE(QFile::exists(pdf));
    // The handler did run, so the missing file comes from its own decision and not from presses
    // that failed to arrive.
    EXPECT_TRUE(traced(QStringLiteral("Thelp_MouseDown")));
    EXPECT_TRUE(win().help->showing());
}

}  // namespace

