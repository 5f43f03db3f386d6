// The two watchers beside the main window's own event handling: the mouse wheel reaches the
// card's wheel handler once per turn, and the highlighted menu item shows its description.
#include "app/hooks.h"
#include "support/case_names.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

TEST(MenuDescriptions, SeparatorThenTenKeyedItems) {
    const QStringList items = Hooks::menuDescriptions();
    // Asserted, not just expected, because the fixed indexes below need all 11 items.
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items.first(), QStringLiteral("~"));
    // One separator an item divides the key from the description; a second one in the text would
    // show up here.
    for (qsizetype i = 1; i < items.size(); ++i) EXPECT_EQ(items.at(i).count(QLatin1Char('~')), 1) << i;
    // The key keeps its trailing blank, so a caption has to go on after the word to match.
    EXPECT_TRUE(items.at(9).startsWith(QStringLiteral("Partner's ~")));
}

struct LookupCase {
    // The caption as the menu holds it, with its & mark and any shortcut text.
    const char* caption;
    const char* begins;  // "" when no description
};
// gtest takes only letters, digits and underscores in these names, so the caption goes through
// caseName.
VEK_ROW_NAMES(LookupCase, return caseName(row.caption);)

class Lookup : public ::testing::TestWithParam<LookupCase> {};

// The key has to be the beginning of the caption, not the other way round. A shortcut after the
// caption therefore does no harm, while "Partner" alone is too short for its key.
TEST_P(Lookup, FirstKeyThatBeginsTheCaption) {
    const QString text = Hooks::lookupDescription(Hooks::menuDescriptions(), QString::fromUtf8(GetParam().caption));
    const QString begins = QString::fromUtf8(GetParam().begins);
    // Rows without a description need a check of their own, because startsWith("") is true for any
    // text.
    if (begins.isEmpty())
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    else
        EXPECT_TRUE(text.startsWith(begins)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Lookup,
    ::testing::Values(LookupCase{"Copy to Clipboard", "Places an Image"}, LookupCase{"E&xit", ""},
                      LookupCase{"Partner's Name", "You can enter the name and/or Dunvar number of the partner"},
                      LookupCase{"My Name", "You can enter your name"}, LookupCase{"Color Management", "Normally, the 'pen'"},
                      LookupCase{"Dunvar Compliant", ""}, LookupCase{"Boldface", "Use boldface"},
                      LookupCase{"Left-Justify all text", "Left-justify all text areas"},
                      LookupCase{"Export Image to file as...", "Creates an Image file"},
                      LookupCase{"Show the Design Menu         Shift Ctrl  D", "Normally never needed"},
                      LookupCase{"Partner", ""} /* shorter than its key */, LookupCase{"boldface", ""} /* case counts */,
                      LookupCase{"", ""}),
    RowName());

TEST(MenuDescriptions, ListWithoutItsSeparatorDescribesNothing) {
    // The first item of the list names the separator. An empty list has none, and "~~" is not a
    // single character, so neither describes anything.
    EXPECT_TRUE(Hooks::lookupDescription({}, QStringLiteral("Boldface")).isEmpty());
    EXPECT_TRUE(Hooks::lookupDescription({QStringLiteral("~~"), QStringLiteral("Boldface~x")}, QStringLiteral("Boldface"))
                    .isEmpty());
    // Any single character serves as separator, and the item is cut at the first one: "Bold|x|y"
    // gives the key "Bold" and the text "x|y", and "Boldface" begins with that key.
    EXPECT_EQ(Hooks::lookupDescription({QStringLiteral("|"), QStringLiteral("Bold|x|y")}, QStringLiteral("Boldface")),
              QStringLiteral("x|y"));
}

class HooksTest : public WindowTest {
protected:
    void SetUp() override {
        // Written before start(), so start-up finds a settings file in place.
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
        start();
        ASSERT_FALSE(ended);
        // The help list opens over the card, so it is put away whether or not start-up showed it.
        win().ui->THelp->hide();
    }
    // Sends one turn of the wheel at the point (10, 10) of the target. A positive delta turns away
    // from the user, and 120 is one notch.
    void wheel(QWidget& target, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPoint local(10, 10);
        QWheelEvent e(QPointF(local), QPointF(target.mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        // As the window system delivers it: to the widget under the pointer, climbing to its parents.
        QSpontaneKeyEvent::setSpontaneous(&e);
        // notify() is called directly because sendEvent() would clear the spontaneous mark, and Qt
        // does not pass an unmarked wheel event on to parent widgets.
        qApp->notify(&target, &e);
    }
    auto& box() { return *win().ui->PopHelp; }
    // Works for items that open a menu; any other has a null menu(), which must not be
    // dereferenced.
    QMenu& menuOf(const char* name) { return *win().menu(QString::fromLatin1(name)).menu(); }
    QAction* actionOf(const char* name) { return win().menu(QString::fromLatin1(name)).action(); }
    // Opens a menu-bar menu and highlights one of its items, as the pointer would.
    void highlight(const char* top, const char* item) {
        QMenuBar& bar = *win().menuBar();
        // The top menu is activated only when it is not already active, so two calls in a row move
        // between items of one open menu.
        if (bar.activeAction() != actionOf(top)) bar.setActiveAction(actionOf(top));
        // Lets the menu open before one of its items is highlighted; the second round below
        // delivers the highlight to the watcher.
        QApplication::processEvents();
        menuOf(top).setActiveAction(actionOf(item));
        QApplication::processEvents();
    }
    // Hides the menus these tests open and takes the highlight off the bar. The second round of
    // events handles what the first one posted.
    void closeMenus() {
        for (const char* top : {"MFile", "MOptions", "mColorSchemeHdr"}) menuOf(top).hide();
        win().menuBar()->setActiveAction(nullptr);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(HooksTest, DescriptionListIsFilledAtStartUp) {
    ASSERT_EQ(win().ui->Lmenus->ListCount(), 11);
    EXPECT_EQ(win().ui->Lmenus->List(0), QStringLiteral("~"));
    // Both watchers are on after an ordinary start, which the two tests that unhook them depend
    // on.
    EXPECT_TRUE(win().hooks->wheelHooked());
    EXPECT_TRUE(win().hooks->tooltipsHooked());
}

TEST_F(HooksTest, EveryWheelTurnReachesTheWheelHandlerOnce) {
    wheel(*win().ui->P1, 120);
    EXPECT_EQ(win().hooks->wheelCalls(), 1) << "climbing from the card to the window counts once";
    EXPECT_EQ(win().hooks->lastWheel().rotation, 120);
    EXPECT_EQ(win().hooks->lastWheel().keys, 0);
    wheel(*win().form, -240, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(win().hooks->wheelCalls(), 2);
    EXPECT_EQ(win().hooks->lastWheel().rotation, -240);
    // Ctrl and Shift held together give both bits, 0x8 | 0x4 = 0xC, where the turn without keys
    // gave 0.
    EXPECT_EQ(win().hooks->lastWheel().keys, 0x8 | 0x4);
    // The handler gets screen coordinates, so the local point of the event is mapped to the screen
    // before comparing.
    const QPoint at = win().form->mapToGlobal(QPoint(10, 10));
    EXPECT_EQ(win().hooks->lastWheel().x, at.x());
    EXPECT_EQ(win().hooks->lastWheel().y, at.y());
}

TEST_F(HooksTest, TheWheelScrollsTheCard) {
    forms::PictureBox& card = *win().ui->P1;
    card.setVisible(true);
    // Starts from a known place, so the sign of Top alone tells which way the card went.
    card.Move(0, 0);
    wheel(card, -120);
    EXPECT_LT(card.Top(), 0) << "turned towards the user, the card moves up";
    const double top = card.Top();
    wheel(card, 120);
    EXPECT_GT(card.Top(), top);
}

TEST_F(HooksTest, UnhookedWheelReachesNothing) {
    win().hooks->UnhookScrollWheel();
    wheel(*win().ui->P1, 120);
    // SetUp sends no wheel turns, so the count is still 0 unless this one got through.
    EXPECT_EQ(win().hooks->wheelCalls(), 0);
}

TEST_F(HooksTest, HighlightedItemShowsItsDescriptionAndOthersHideIt) {
    highlight("MFile", "mPrintToClipboard");
    EXPECT_TRUE(box().isVisible());
    EXPECT_TRUE(box().Text().startsWith(QStringLiteral("Places an Image of your filled-in card")));
    // Moves within the open menu to an item without a description, which must hide the box and
    // also clear its old text.
    highlight("MFile", "MExit");
    EXPECT_FALSE(box().isVisible());
    EXPECT_TRUE(box().Text().isEmpty());
}

TEST_F(HooksTest, NameItemsBothShowTheirDescriptions) {
    highlight("MOptions", "MPartnerID");
    EXPECT_TRUE(box().isVisible());
    EXPECT_TRUE(box().Text().startsWith(QStringLiteral("You can enter the name and/or Dunvar number of the partner")));
    // Going straight from one described item to another changes the text while the box stays up.
    highlight("MOptions", "MMyID");
    EXPECT_TRUE(box().isVisible());
    EXPECT_TRUE(box().Text().startsWith(QStringLiteral("You can enter your name and/or Dunvar number once")));
}

TEST_F(HooksTest, SubmenuItemIsDescribedUntilSomethingInsideIsHighlighted) {
    highlight("MOptions", "mColorSchemeHdr");
    EXPECT_TRUE(box().isVisible());
    EXPECT_TRUE(box().Text().startsWith(QStringLiteral("Normally, the 'pen' color")));
    QMenu& schemes = menuOf("mColorSchemeHdr");
    // Highlighting the parent item does not count on the submenu having opened, so it is opened
    // here at a fixed place.
    schemes.popup(win().mapToGlobal(QPoint(200, 100)));
    QApplication::processEvents();
    schemes.setActiveAction(win().menu(QStringLiteral("mcolorscheme"), 0).action());
    QApplication::processEvents();
    EXPECT_FALSE(box().isVisible()) << "the submenu's first item has no description";
}

TEST_F(HooksTest, ThePopupMenuIsNotTheMenuBar) {
    QMenu& popup = menuOf("mpopTextMenu");
    popup.popup(win().mapToGlobal(QPoint(100, 100)));
    QApplication::processEvents();
    // The caption would find a description in the menu bar, so a hidden box shows that this menu
    // is not watched.
    popup.setActiveAction(actionOf("mpopLeft"));  // its caption begins with a key
    QApplication::processEvents();
    EXPECT_FALSE(box().isVisible());
    popup.hide();
}

// A long description shows whole: wrapped onto as many lines as the box's width makes of it, from
// its first word. The lines it needs are laid out here apart from the box, with its font and width.
TEST_F(HooksTest, ALongDescriptionShowsWholeOnSeveralLines) {
    highlight("MOptions", "mPrintAlt");
    QWidget& shown = *win().ui->PopHelp;
    ASSERT_TRUE(shown.isVisible());
    const QString text = win().ui->PopHelp->Text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("If regular printing doesn't work")));
    const QFontMetrics metrics(shown.font());
    // The width the text can use: the contents of the box less 8 pixels.
    const int inner = shown.contentsRect().width() - 8;
    ASSERT_GT(metrics.horizontalAdvance(text), 2 * inner) << "the description is longer than two lines";
    // The height of 10000 leaves room for any number of lines, so the result is what the wrapped
    // text really needs.
    const int needed = metrics.boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap, text).height();
    EXPECT_GE(shown.contentsRect().height(), needed);
    // The ink on the box: from near its top down over all those lines, none of them cut off.
    const QImage picture = shown.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Two pixels are left off on each side so that an edge drawn around the box is not counted as
    // text.
    const QRect inside = shown.contentsRect().adjusted(2, 2, -2, -2);
    int top = -1, bottom = -1;
    // Goes through the picture row by row. One dark pixel marks a row as having ink; the first
    // such row becomes top and the latest one bottom.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0) << "no text drawn";
    EXPECT_LT(top, inside.top() + metrics.height()) << "the first line starts at the top";
    // One line height of slack, because ink does not fill the blank space above the first letters
    // and below the last. With four lines of 15 pixels, needed is 60 and the ink must span at
    // least 45.
    EXPECT_GE(bottom - top + 1, needed - metrics.height()) << "every line is drawn";
    EXPECT_LE(shown.geometry().bottom(), shown.parentWidget()->height()) << "the box stays inside the window";
}

TEST_F(HooksTest, ClosingTheMenusHidesTheBox) {
    highlight("MFile", "mPrintToDiskhdr");
    ASSERT_TRUE(box().isVisible());
    closeMenus();
    EXPECT_FALSE(box().isVisible());
}

TEST_F(HooksTest, UnhookedMenusShowNothing) {
    // The menus still open and highlight as usual; just the watcher is gone.
    win().hooks->UnhookMenuTooltips();
    highlight("MFile", "mPrintToClipboard");
    EXPECT_FALSE(box().isVisible());
}

}  // namespace
