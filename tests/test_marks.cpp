// Ticking and unticking marks with the mouse, dragging the card, the focus the clicks leave for
// the keyboard, and the marks' design-mode drag, read-out, popup and tab recording.
#include "app/tracelog.h"
#include "support/case_names.h"
#include "card/marks.h"
#include "files/cardfiles.h"
#include "support/window_fixture.h"
#include "test_card_fixture.h"

#include <QFile>
#include <QTimer>
#include <cmath>

namespace {

using cardfixture::click;
using cardfixture::inside;
using cardfixture::marks;
using cardfixture::move;
using cardfixture::texts;

using cardfixture::traced;

// Gives the tests below short access to the card picture and to a mark by its number. Focus ids
// share one number range: a text field goes by its own number and a mark by 1000 plus its number,
// so 1005 is mark 5 and 2 is text field 2.
class MarksTest : public cardfixture::CardTest {
protected:
    forms::PictureBox& card() { return *win().ui->P1; }
    forms::Label& mark(int i) { return (*win().ui->AMark)(i); }
};

// The second corner is computed as left plus width and top plus height: 1500 + 300 gives 1800 and
// 1200 + 450 gives 1650.
TEST(CoordText, FieldNumberCornersAndSizeInTwips) {
    forms::Label l;
    l.Move(1500, 1200, 300, 450);
    EXPECT_EQ(Marks::CoordText(7, l), QStringLiteral("7: (1500,1200) - (1800,1650)  [300*450]"));
    // Fractions must survive into the text without rounding or padding: 1234.5 + 20.25 reads
    // 1254.75, while whole values carry no decimal point.
    l.Move(1234.5, 10, 20.25, 30);
    EXPECT_EQ(Marks::CoordText(12, l), QStringLiteral("12: (1234.5,10) - (1254.75,40)  [20.25*30]"));
}

// The hit test reads the hover point; mark 1 spans pixels 100 to 120 in both directions.
struct HitCase {
    // The hover point in card pixels; the test turns it into twips.
    int px, py;
    // The number of the mark expected under the point, or 0 for none.
    int hit;
    const char* why;
};
// Names the rows by their reason text, so a failing row can be told from the test name alone.
VEK_ROW_NAMES(HitCase, return caseName(row.why);)

class HitTest : public MarksTest, public ::testing::WithParamInterface<HitCase> {};

// The margins are uneven. For mark 1 a hit needs x above 100 and below 115, and y above 105 and
// below 115. The left side has no margin beyond the edge itself; the other three sides ask for
// more than five pixels.
TEST_P(HitTest, MarginsOnTopRightAndBottomOnly) {
    const HitCase& c = GetParam();
    // The hover point is written straight into the focus state at 15 twips to the pixel, so no
    // mouse event takes part and the hit test is exercised alone.
    win().focus.DragX = c.px * 15.0;
    win().focus.DragY = c.py * 15.0;
    EXPECT_EQ(win().marks->hitTestMarks(), c.hit) << c.why;
}

// The rows come in pairs around each limit, one pixel apart. In the ten-pixel mark y would have to
// be more than five pixels from both top and bottom, which no point satisfies.
INSTANTIATE_TEST_SUITE_P(
    Rows, HitTest,
    ::testing::Values(HitCase{101, 110, 1, "one pixel inside the left edge"}, HitCase{100, 110, 0, "on the left edge"},
                      HitCase{114, 110, 1, "six pixels inside the right edge"},
                      HitCase{115, 110, 0, "five pixels inside the right edge"},
                      HitCase{110, 106, 1, "six pixels below the top"}, HitCase{110, 105, 0, "five pixels below the top"},
                      HitCase{110, 114, 1, "six pixels above the bottom"},
                      HitCase{110, 115, 0, "five pixels above the bottom"},
                      HitCase{112, 112, 1, "inside two overlapping marks: the lower number"},
                      HitCase{122, 122, 2, "inside mark 2 only"},
                      HitCase{205, 105, 0, "the middle of a ten-pixel mark: no point is far enough inside"}),
    RowName());

// Tick and untick take different paths: a hidden mark is found by the card's own click, a visible
// one receives the click itself. The traces tell the two apart.
TEST_F(MarksTest, ClickTicksAndSecondClickUnticks) {
    const QPoint p = inside(marks()[0], 8, 10);
    click(card(), p);
    EXPECT_TRUE(mark(1).Visible());
    EXPECT_FALSE(mark(2).Visible()) << "only the first mark under the point";
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(win().windowTitle().endsWith(QStringLiteral(" *")));
    // The click point is traced in twips relative to the card: 8 and 10 pixels into mark 1 is
    // pixel (108,110), times 15 gives 1620 and 1650.
    EXPECT_TRUE(traced(win(), QStringLiteral("P1_Click 1620, 1650")));
    EXPECT_EQ(card().labels().back(), &mark(1)) << "a ticked mark comes to the front";

    // A ticked mark is a visible label: the click is its own and unticks it.
    win().files->ResetMod();
    // The modified state was cleared just before, so finding it set again shows that the untick
    // marks the card as changed by itself.
    click(card(), p);
    EXPECT_FALSE(mark(1).Visible());
    EXPECT_FALSE(mark(2).Visible()) << "the untick does not reach the card picture";
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(traced(win(), QStringLiteral("Amark_Click (1)")));
}

TEST_F(MarksTest, TickAndUntickLeaveTheFocusOnTheMarkAtThePointer) {
    const QPoint p = inside(marks()[4], 10, 10);
    click(card(), p);
    ASSERT_TRUE(mark(5).Visible());
    // The cursor target is kept in screen pixels, not in card coordinates, so the expected point
    // has to be mapped.
    const QPoint screen = card().mapToGlobal(p);
    EXPECT_EQ(win().focus.FocusId, 1005);
    EXPECT_TRUE(win().focus.MouseFollow);
    EXPECT_EQ(win().focus.CursorTargetX, screen.x());
    EXPECT_EQ(win().focus.CursorTargetY, screen.y());

    // Cleared by hand so that the untick has to set it again.
    win().focus.MouseFollow = false;
    // A slightly different point shows that the second click stores its own target and does not
    // leave the first one standing.
    const QPoint q = p + QPoint(1, 2);
    click(card(), q);
    ASSERT_FALSE(mark(5).Visible());
    EXPECT_EQ(win().focus.FocusId, 1005);
    EXPECT_TRUE(win().focus.MouseFollow);
    EXPECT_EQ(win().focus.CursorTargetX, card().mapToGlobal(q).x());
    EXPECT_EQ(win().focus.CursorTargetY, card().mapToGlobal(q).y());
}

// The keys themselves are the card's key handler's; they act on the focus the click left.
TEST_F(MarksTest, SpaceActsOnTheClickedMarkOnlyWhileThePointerStaysNear) {
    // Space toggles the focused mark as long as the pointer is within four pixels of the stored
    // target on both axes.
    const QPoint p = inside(marks()[0], 8, 10);
    click(card(), p);
    ASSERT_TRUE(mark(1).Visible());
    QTest::keyClick(&card(), Qt::Key_Space);
    EXPECT_FALSE(mark(1).Visible()) << "the pointer is still on the target";
    QTest::keyClick(&card(), Qt::Key_Space);
    EXPECT_TRUE(mark(1).Visible());
    // The offset is judged per axis: (4,-4) is about 5.7 pixels away in a straight line yet counts
    // as near, while (0,5) does not.
    platform::setCursorPos(card().mapToGlobal(p) + QPoint(4, -4));
    QTest::keyClick(&card(), Qt::Key_Space);
    EXPECT_FALSE(mark(1).Visible()) << "four pixels away still counts";
    platform::setCursorPos(card().mapToGlobal(p) + QPoint(0, 5));
    QTest::keyClick(&card(), Qt::Key_Space);
    EXPECT_FALSE(mark(1).Visible()) << "five pixels away is too far";
    // A Space pressed too far away also ends the following, besides leaving the mark alone.
    EXPECT_FALSE(win().focus.MouseFollow);
}

TEST_F(MarksTest, TabFromTheClickedMarkParksOnTheNextOne) {
    // The sequence is indexed by the focus id being left and holds the id to go to, here from mark
    // 1 to mark 5. Plain indexing does not grow the list, so entry 1001 must already exist.
    win().layout.TabSequence[1001] = 1005;
    click(card(), inside(marks()[0], 8, 10));
    QTest::keyClick(&card(), Qt::Key_Tab);
    EXPECT_EQ(win().focus.FocusId, 1005);
    EXPECT_TRUE(win().focus.MouseFollow);
    // Tab moves the real pointer onto the new target; without that the Space below would be
    // refused as too far away.
    EXPECT_EQ(platform::cursorPos(), QPoint(win().focus.CursorTargetX, win().focus.CursorTargetY));
    QTest::keyClick(&card(), Qt::Key_Space);
    EXPECT_TRUE(mark(5).Visible());
}

TEST_F(MarksTest, ATickNeverRedrawsOrRescalesTheCardPicture) {
    // A Qt cache key changes when the image is altered or replaced, so equal keys before and after
    // show that the pixels were left untouched.
    const qint64 surface = card().Image().cacheKey();
    const qint64 picture = card().Picture().cacheKey();
    const QSize size = card().size();
    // A marker line in the trace separates what the setup drew from what the tick causes.
    win().Traceit(QStringLiteral("-- tick --"));
    click(card(), inside(marks()[0], 8, 10));
    ASSERT_TRUE(mark(1).Visible());
    EXPECT_EQ(card().Image().cacheKey(), surface);
    EXPECT_EQ(card().Picture().cacheKey(), picture);
    EXPECT_EQ(card().size(), size);
    // Nothing since the marker asked for the card picture to be drawn again.
    for (const QString& line : win().trace->buffer()) {
        // The loop starts at the front of the buffer and stops at the marker, which relies on the
        // newest lines standing first.
        if (line.endsWith(QStringLiteral("-- tick --"))) break;
        EXPECT_FALSE(line.contains(QStringLiteral("SetImageSize")) || line.contains(QStringLiteral("RestoreBackground")))
            << line.toStdString();
    }
}

TEST_F(MarksTest, EveryTickSetsTheCardModifiedAndRefreshesTheStamp) {
    // A text no real stamp would have, so any refresh shows as a difference.
    win().ui->Timestamp->setCaption(QStringLiteral("old"));
    click(card(), inside(marks()[0], 8, 10));
    EXPECT_TRUE(traced(win(), QStringLiteral("SetMod 0")));
    EXPECT_NE(win().ui->Timestamp->Caption(), QStringLiteral("old"));
}

TEST_F(MarksTest, MarkTooSmallForTheMarginsCanNotBeTicked) {
    // The exact middle of the ten-pixel mark, the best point it offers, is still only five pixels
    // from top and bottom.
    click(card(), inside(marks()[2], 5, 5));
    EXPECT_FALSE(mark(3).Visible());
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(MarksTest, PressIsTestedAtTheLastHoverPoint) {
    // The pointer was last seen over mark 1; the press arrives elsewhere without a move.
    move(card(), inside(marks()[0], 8, 10));
    QTest::mousePress(&card(), Qt::LeftButton, Qt::NoModifier, inside(marks()[4], 10, 10));
    EXPECT_TRUE(win().focus.MarkHit);
    // In view mode a left press is remembered as 1; a press taken by a mark in design mode leaves
    // 0 instead.
    EXPECT_EQ(win().focus.LastButton, 1);
    QTest::mouseRelease(&card(), Qt::LeftButton, Qt::NoModifier, inside(marks()[4], 10, 10));
    // The press recorded its own point, so the click ticks the mark under it.
    EXPECT_TRUE(mark(5).Visible());
    // The hover point settles whether the press counts as a hit, not which mark the click ticks.
    EXPECT_FALSE(mark(1).Visible());
}

TEST_F(MarksTest, PressWithoutHitAndReleaseTicksNothing) {
    const QPoint empty(600, 500);
    click(card(), empty);
    for (const auto& f : marks()) EXPECT_FALSE(mark(f.number).Visible());
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(MarksTest, RightAndMiddleClicksTickNothing) {
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        // The same point ticks mark 1 with the left button, so the button alone makes the
        // difference.
        click(card(), inside(marks()[0], 8, 10), b);
        EXPECT_FALSE(mark(1).Visible());
    }
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(MarksTest, ClickOnATextFieldOpensTheFieldNotTheMarkBeneath) {
    // Mark 4 lies under text field 1; the visible label takes the click.
    const QPoint p = inside(marks()[3], 10, 10);
    click(card(), p);
    EXPECT_FALSE(mark(4).Visible());
    EXPECT_TRUE(traced(win(), QStringLiteral("AText_Click 1")));
    EXPECT_FALSE(traced(win(), QStringLiteral("P1_Click")));
}

// The first click is used up by closing the help; the second, at the same point, ticks as usual.
TEST_F(MarksTest, ClickWhileTheHelpShowsOnlyHidesTheHelp) {
    win().ui->THelp->show();
    click(card(), inside(marks()[0], 8, 10));
    EXPECT_TRUE(win().ui->THelp->isHidden());
    EXPECT_FALSE(mark(1).Visible());
    EXPECT_FALSE(win().doc.Modified);
    click(card(), inside(marks()[0], 8, 10));
    EXPECT_TRUE(mark(1).Visible());
}

TEST_F(MarksTest, InDesignModeAClickOnTheCardTicksNothing) {
    // This menu item is the switch for design mode. The marks stay hidden here, unlike in the
    // design tests further down, so the click lands on the card itself.
    win().menu(QStringLiteral("MShowShapes")).setChecked(true);
    click(card(), inside(marks()[0], 8, 10));
    EXPECT_FALSE(mark(1).Visible());
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(MarksTest, LeftDragMovesTheCardWithTheHandPointer) {
    // An empty spot: a press that hits a mark would not start a drag.
    const QPoint grab(600, 500);
    move(card(), grab);
    QTest::mousePress(&card(), Qt::LeftButton, Qt::NoModifier, grab);
    ASSERT_TRUE(card().testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(card().cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(card().cursor().hotSpot(), QPoint(16, 14));
    EXPECT_EQ(card().cursor().pixmap().size(), QSize(32, 32));

    // Positions below are in the window; the card moves under a pointer that stays put.
    const QPoint origin = card().pos();
    // Mouse events carry card coordinates, which shift as the card moves, so the current card
    // position is subtracted each time. For the last move the card already stands at (-70,-40),
    // and the grab point (600,500) becomes (-230,-310).
    auto moveTo = [&](QPoint inWindow) { move(card(), inWindow - card().pos(), Qt::LeftButton); };
    moveTo(origin + grab + QPoint(-30, -20));
    EXPECT_EQ(card().pos(), origin) << "the first move only arms the drag";
    // The distance counts from the press, so the 30 and 20 pixels of the arming move are not lost:
    // the card goes 70 and 40, not 40 and 20.
    moveTo(origin + grab + QPoint(-70, -40));
    EXPECT_EQ(card().pos(), origin + QPoint(-70, -40)) << "the second moves by the whole distance";
    moveTo(origin + grab + QPoint(-900, -850));
    EXPECT_EQ(card().pos(), origin + QPoint(-900, -850)) << "no edge stops the card";
    // Since the card followed the pointer exactly, this comes out as the grab point again. The
    // click that ends the drag therefore meets empty card and ticks nothing.
    const QPoint local = origin + grab + QPoint(-900, -850) - card().pos();
    QTest::mouseRelease(&card(), Qt::LeftButton, Qt::NoModifier, local);
    EXPECT_FALSE(card().testAttribute(Qt::WA_SetCursor)) << "the release restores the default pointer";
    EXPECT_FALSE(win().focus.MarkHit);
    EXPECT_FALSE(win().doc.Modified) << "the click after a drag tests the grab point";
}

TEST_F(MarksTest, PressOnAMarkThenMoveTicksWhereTheReleaseIs) {
    move(card(), inside(marks()[0], 8, 10));
    QTest::mousePress(&card(), Qt::LeftButton, Qt::NoModifier, inside(marks()[0], 8, 10));
    // The hit at the press blocks the drag, but the mark is chosen from the point of the release,
    // so mark 5 is ticked and mark 1 is not.
    move(card(), inside(marks()[4], 8, 10), Qt::LeftButton);
    EXPECT_EQ(card().pos(), QPoint(0, 0)) << "a press that hit a mark drags nothing";
    QTest::mouseRelease(&card(), Qt::LeftButton, Qt::NoModifier, inside(marks()[4], 8, 10));
    EXPECT_TRUE(mark(5).Visible());
    EXPECT_FALSE(mark(1).Visible());
}

TEST_F(MarksTest, RightClickAfterTickLeavesTheMarkTickedAndWritesTheReadOut) {
    click(card(), inside(marks()[0], 8, 10));
    ASSERT_TRUE(mark(1).Visible());
    // The ticked mark is visible and takes the right click itself. Only the coordinate read-out
    // changes.
    click(card(), inside(marks()[0], 8, 10), Qt::RightButton);
    EXPECT_TRUE(mark(1).Visible());
    EXPECT_EQ(win().menu(QStringLiteral("MCoord")).Caption(), QStringLiteral("1: (1500,1500) - (1800,1800)  [300*300]"));
}

TEST_F(MarksTest, TabToMarkParksThePointerOneThirdIntoTheMark) {
    win().marks->TabToMark(1005);
    // Window frame and position, card offset and one third into the mark, in twips, then pixels.
    const QRect outer = win().frameGeometry();
    // The whole difference between the outer frame and the form is added on the left, and likewise
    // at the top, as if all borders lay on that side. The expected position must follow the same
    // sum.
    const double fx = (outer.x() + outer.width() - win().form->width() + card().x()) * 15.0;
    const double fy = (outer.y() + outer.height() - win().form->height() + card().y()) * 15.0;
    // A third of the 300-twip mark is 100. Measured from the card, (1500 + 100) / 15 is 106.67 and
    // rounds to pixel 107; for y, 4600 / 15 rounds to 307.
    const int x = int(std::nearbyint((fx + 1500 + 100) / 15));
    const int y = int(std::nearbyint((fy + 4500 + 100) / 15));
    EXPECT_EQ(platform::cursorPos(), QPoint(x, y));
    EXPECT_EQ(win().focus.FocusId, 1005);
    EXPECT_TRUE(win().focus.MouseFollow);
    EXPECT_EQ(win().focus.CursorTargetX, x);
    EXPECT_EQ(win().focus.CursorTargetY, y);
    EXPECT_TRUE(traced(win(), QStringLiteral("TabToMark (1005) at 1500, 4500, 300, 300")));
    EXPECT_TRUE(traced(win(), QStringLiteral("  TabToMark (1005) Cursor at %1, %2").arg(x).arg(y)));
    // Moving to a mark also has it brought into view.
    EXPECT_TRUE(traced(win(), QStringLiteral("CheckOnScreen 1005")));
}

TEST_F(MarksTest, TabToANameThatIsNoMarkEndsInItsTrap) {
    // Id 1099 stands for mark 99, which does not exist. The error is caught inside the call and
    // traced, and the pointer following stays off because that point is not reached.
    win().marks->TabToMark(1099);
    EXPECT_TRUE(traced(win(), QStringLiteral("Error in TabToMark: #340, Control array element '99' doesn't exist")));
    EXPECT_FALSE(win().focus.MouseFollow);
}

TEST_F(MarksTest, FlashOfATextFieldIsYellowForAMomentThenTransparentWhite) {
    forms::Label& t = (*win().ui->AText)(2);
    // An unusual colour beforehand shows that the flash ends in fixed white and does not restore
    // what was there.
    t.setBackColor(forms::RGB(1, 2, 3));
    long during = -1;
    int styleDuring = -1;
    // The zero timer fires as soon as events are handled, which happens in the pause of the flash.
    // If the flash ran without handling events, both values would stay at -1.
    QTimer::singleShot(0, [&] {
        during = t.BackColor();
        styleDuring = t.BackStyle();
    });
    win().focus.MouseFollow = true;
    win().marks->FlashFocus(2);
    EXPECT_EQ(during, forms::RGB(255, 255, 160));
    EXPECT_EQ(styleDuring, 1);
    EXPECT_EQ(t.BackColor(), forms::vbWhite);
    EXPECT_EQ(t.BackStyle(), 0);
    // Flashing a text field ends the pointer following, in contrast to a flash of nothing.
    EXPECT_FALSE(win().focus.MouseFollow);
    const QRect outer = win().frameGeometry();
    EXPECT_EQ(platform::cursorPos(), QPoint(outer.x() + outer.width() - win().form->width() + 100,
                                            outer.y() + outer.height() - win().form->height() + 400));
}

TEST_F(MarksTest, FlashOfAMarkBlinksOnlyInDesignMode) {
    mark(1).setVisible(true);
    // Outside design mode the call leaves before it would bring the mark into view, so the mark
    // neither blinks nor scrolls the card.
    win().marks->FlashFocus(1001);
    EXPECT_TRUE(mark(1).Visible());
    EXPECT_FALSE(traced(win(), QStringLiteral("CheckOnScreen 1001")));

    win().menu(QStringLiteral("MShowShapes")).setChecked(true);
    std::vector<bool> seen;
    QTimer::singleShot(0, [&] { seen.push_back(mark(1).Visible()); });
    win().marks->FlashFocus(1001);
    // Guards the access below: without an event turn during the blink the list would be empty.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0]) << "hidden during the first pause";
    EXPECT_TRUE(mark(1).Visible());
}

TEST_F(MarksTest, FlashOfNothingOnlyTraces) {
    win().focus.MouseFollow = true;
    win().marks->FlashFocus(0);
    // Zero and negative ids are traced but leave the focus state as it was.
    win().marks->FlashFocus(-3);
    EXPECT_TRUE(traced(win(), QStringLiteral("FlashFocus -3")));
    EXPECT_TRUE(win().focus.MouseFollow);
}

// Fixes the window's place and size so that the edges are known. The expected values use twips on
// the screen, the unit the bounds are compared in, and the card then moves by the overshoot plus
// an extra that depends on the item's size.
class OnScreenTest : public MarksTest {
protected:
    void SetUp() override {
        MarksTest::SetUp();
        // A fatal assertion in the base setup leaves only that function, so this one has to stop
        // by itself before it uses a window that may not exist.
        if (HasFatalFailure()) return;
        win().setGeometry(20, 30, 500, 400);  // inside the screen: the bounds are the client area
        QApplication::processEvents();
    }
    // The screen position of the card's origin while the card is at 0, with the full border width
    // counted on the left; the function below does the same for the top.
    double frameX() const { return (w->frameGeometry().width() - w->form->width() + w->frameGeometry().x()) * 15.0; }
    double frameY() const { return (w->frameGeometry().height() - w->form->height() + w->frameGeometry().y()) * 15.0; }
};

TEST_F(OnScreenTest, ItemInsideTheBoundsLeavesTheCard) {
    // One mark and one text field, since the two kinds are measured differently.
    win().marks->CheckOnScreen(1001);
    win().marks->CheckOnScreen(1);
    EXPECT_EQ(card().pos(), QPoint(0, 0));
}

TEST_F(OnScreenTest, MarkPastTheRightEdgeMovesTheCardByItsDistanceAndTwiceItsWidth) {
    mark(4).Move(9000, 1500);
    // For a mark the tested point lies a third inside it, hence the extra 100 twips.
    const double x = frameX() + 9000 + 100;
    const double r = win().frameGeometry().x() * 15.0 + win().form->width() * 15.0;
    ASSERT_GT(x, r);
    win().marks->CheckOnScreen(1004);
    // The extra 600 is twice the width of 300. With a borderless frame and a form 500 pixels wide,
    // x passes the edge by 9100 - 7500 = 1600 and the card goes to about -2200. The tolerance of
    // 7.5 twips is half a pixel.
    EXPECT_NEAR(card().Left(), -(x - r) - 600, 7.5) << "the card sits on whole pixels";
    EXPECT_DOUBLE_EQ(card().Top(), 0);
}

TEST_F(OnScreenTest, TextFieldPastTheRightEdgeMovesTheCardByItsDistanceAndAQuarterOfItsWidth) {
    (*win().ui->AText)(1).Move(9000, 1350);
    // A text field is measured at its left edge, without the third that a mark gets.
    const double x = frameX() + 9000;
    const double r = win().frameGeometry().x() * 15.0 + win().form->width() * 15.0;
    win().marks->CheckOnScreen(1);
    // A quarter of the field's width of 1500 twips is 375.
    EXPECT_NEAR(card().Left(), -(x - r) - 375, 7.5);
}

TEST_F(OnScreenTest, ItemBelowTheBottomMovesTheCardUpByItsDistanceAndTwiceItsHeight) {
    mark(5).Move(1500, 9000);
    const double y = frameY() + 9000 + 100;
    const double b = win().frameGeometry().y() * 15.0 + win().form->height() * 15.0;
    ASSERT_GT(y, b);
    win().marks->CheckOnScreen(1005);
    // The same rule as for the right edge, with the height in place of the width: twice 300 twips
    // beyond the overshoot.
    EXPECT_NEAR(card().Top(), -(y - b) - 600, 7.5);
}

TEST_F(OnScreenTest, ItemAboveOrLeftOfTheWindowMovesTheCardBack) {
    // Pushes mark 1 out past the top and the left at once, so both directions are corrected in one
    // call.
    card().Move(-6000, -6000);
    win().marks->CheckOnScreen(1001);
    const double x = frameX() - 6000 + 1600;
    const double y = frameY() - 6000 + 1600;
    const double l = win().frameGeometry().x() * 15.0;
    // The upper bound includes the border height while the left bound is the outer frame edge. The
    // frame therefore cancels out at the top: -6000 + 4400 + 600 puts the card near -1000, with
    // mark 1 about 500 twips below the bound.
    const double t = frameY() - 0;  // window top plus its non-client height
    EXPECT_NEAR(card().Left(), -6000 + (l - x) + 600, 7.5);
    EXPECT_NEAR(card().Top(), -6000 + (t - y) + 600, 7.5);
}

// Turns on design mode and shows the marks, so that a press goes to the mark's own label and not
// to the card picture beneath.
class DesignMarksTest : public MarksTest {
protected:
    void SetUp() override {
        MarksTest::SetUp();
        if (HasFatalFailure()) return;
        win().menu(QStringLiteral("MShowShapes")).setChecked(true);
        for (const auto& f : marks()) mark(f.number).setVisible(true);
    }
};

TEST_F(DesignMarksTest, LeftDragMovesTheMarkAndKeepsTheUndoRecord) {
    const QPoint p = inside(marks()[4], 6, 6);
    move(card(), p);
    QTest::mousePress(&card(), Qt::LeftButton, Qt::NoModifier, p);
    // The undo record is filled by the press, before anything moves: which mark, that it is a
    // move, and the place it came from.
    EXPECT_EQ(win().undo.UndoIndex, 5);
    EXPECT_TRUE(win().undo.UndoIsMove);
    EXPECT_FALSE(win().undo.UndoIsText);
    EXPECT_DOUBLE_EQ(win().undo.UndoLeft, 1500);
    EXPECT_DOUBLE_EQ(win().undo.UndoTop, 4500);
    // In design mode the grab point is relative to the mark, not the card: 6 pixels times 15 is 90
    // twips.
    EXPECT_DOUBLE_EQ(win().focus.DragX, 90);
    EXPECT_EQ(win().focus.LastButton, 0);
    EXPECT_EQ(win().menu(QStringLiteral("MCoord")).Caption(), QStringLiteral("5: (1500,4500) - (1800,4800)  [300*300]"));
    // Unlike the card drag, the first move already counts. 20 and 10 pixels are 300 and 150 twips,
    // which takes the mark from (1500,4500) to (1800,4650).
    move(card(), p + QPoint(20, 10), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(mark(5).Left(), 1800);
    EXPECT_DOUBLE_EQ(mark(5).Top(), 4650);
    EXPECT_TRUE(win().layout.LayoutChanged);
    EXPECT_EQ(win().menu(QStringLiteral("MCoord")).Caption(), QStringLiteral("5: (1800,4650) - (2100,4950)  [300*300]"));
    EXPECT_EQ(win().cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(&card(), Qt::LeftButton, Qt::NoModifier, p + QPoint(20, 10));
    EXPECT_TRUE(mark(5).Visible()) << "a click in design mode never unticks";
    // The release clears the drag state, so a later move can not continue from an old grab point.
    EXPECT_DOUBLE_EQ(win().focus.DragLeft, 0);
    EXPECT_DOUBLE_EQ(win().focus.DragX, 0);
    // Moving a mark changes the layout and not the filled-in card, and the two are tracked apart.
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(DesignMarksTest, MoveToTheSamePlaceChangesNothing) {
    const QPoint p = inside(marks()[4], 6, 6);
    move(card(), p);
    QTest::mousePress(&card(), Qt::LeftButton, Qt::NoModifier, p);
    // A placeholder that would be overwritten if the move refreshed the read-out.
    win().menu(QStringLiteral("MCoord")).setCaption(QStringLiteral("kept"));
    move(card(), p, Qt::LeftButton);
    EXPECT_FALSE(win().layout.LayoutChanged);
    EXPECT_EQ(win().menu(QStringLiteral("MCoord")).Caption(), QStringLiteral("kept"));
    QTest::mouseRelease(&card(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_DOUBLE_EQ(win().undo.UndoLeft, 1500) << "press and release without motion still fill the record";
}

TEST_F(DesignMarksTest, RightPressOpensTheColourPopupWithThePenChecked) {
    struct Row {
        int mark;
        // The number of the colour entry that should carry the check mark.
        int checked;  // 0: none
    };
    mark(5).setForeColor(win().pens.PenBlue);
    // A colour that belongs to no pen, for the row in which no entry may be checked.
    mark(3).setForeColor(forms::RGB(10, 20, 30));
    for (Row r : {Row{2, 2}, Row{1, 1}, Row{5, 3}, Row{3, 0}}) {
        // Three pixels lie within the ten-pixel mark too. That is less than the margin a tick asks
        // for, but the press reaches the label directly and the hit test has no say.
        const QPoint p = inside(marks()[r.mark - 1], 3, 3);
        move(card(), p);
        QTest::mousePress(&card(), Qt::RightButton, Qt::NoModifier, p);
        QTest::mouseRelease(&card(), Qt::RightButton, Qt::NoModifier, p);
        // The scripted prompts record the popup, so its name can be read back here.
        EXPECT_EQ(prompts.script.asked.back().kind, QStringLiteral("popup"));
        EXPECT_EQ(prompts.script.asked.back().text, QStringLiteral("mpopDesign"));
        EXPECT_EQ(win().designSel.PopupIndex, r.mark);
        EXPECT_EQ(win().designSel.PopupKind, 1);
        // All three entries are looked at, because the check left by the row before has to be gone
        // as well.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(win().menu(QStringLiteral("mpopDesignColor"), i).Checked(), i == r.checked) << r.mark << " " << i;
    }
}

TEST_F(DesignMarksTest, TabRecordingLinksMarksAndMovesNothing) {
    win().menu(QStringLiteral("MSetTabs")).setChecked(true);
    win().designSel.TabLast = 0;
    // Deliberately short: linking from mark 1 needs entry 1001, so the list has to grow.
    win().layout.TabSequence.assign(3, 0);
    // The first press has no predecessor and just becomes the last item; the second writes the
    // link from 1001 to 1005.
    for (int i : {1, 5}) {
        const QPoint p = inside(marks()[i - 1], 6, 6);
        move(card(), p);
        QTest::mousePress(&card(), Qt::LeftButton, Qt::NoModifier, p);
        // In a normal design drag this would shift the mark by 225 twips; while tabs are recorded
        // the marks must stay at 1500.
        move(card(), p + QPoint(15, 15), Qt::LeftButton);
        QTest::mouseRelease(&card(), Qt::LeftButton, Qt::NoModifier, p + QPoint(15, 15));
    }
    EXPECT_EQ(win().designSel.TabLast, 1005);
    // Index 1001 needs at least 1002 entries. The assertion is fatal because the next lines read
    // by index.
    ASSERT_GE(win().layout.TabSequence.size(), 1002u) << "grown to the linking mark's number";
    EXPECT_EQ(win().layout.TabSequence[1001], 1005);
    EXPECT_EQ(win().layout.TabSequence[2], 0);
    EXPECT_TRUE(win().layout.LayoutChanged);
    EXPECT_DOUBLE_EQ(mark(1).Left(), 1500);
    EXPECT_DOUBLE_EQ(mark(5).Left(), 1500);
    EXPECT_TRUE(traced(win(), QStringLiteral("FlashFocus 1005")));
}

}  // namespace
