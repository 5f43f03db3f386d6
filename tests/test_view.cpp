// The view: zoom and fit, the rebuild that carries the card across, and the text options.
#include "design/designer.h"
#include "test_view_fixture.h"
#include "support/case_names.h"

#include "app/frame.h"
#include "files/chooser.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

// Indexed by ZoomIndex, 1 to 11. Slot 0 is no level: the window's own table, zoom.ZoomFactors,
// keeps the fit factor there, and 0 in it means that no fit mode is on. Keep kCardWidths in step
// with this table, as the window tests look up the drawn width by the same index.
const double kLevels[] = {0, 0.2, 0.25, 1.0 / 3, 0.425, 0.5, 0.6, 2.0 / 3, 0.75, 0.8, 0.9, 1.0};
// The card picture's width in pixels at each level: the 2396-pixel blank card times the level's
// factor, to the nearest pixel (479.2, 599, 798.7, 1018.3, 1198, 1437.6, 1597.3, 1797, 1916.8, 2156.4, 2396).
const int kCardWidths[] = {0, 479, 599, 799, 1018, 1198, 1438, 1597, 1797, 1917, 2156, 2396};

// ---- the arithmetic ----

struct LeaveFitCase {
    // The factor a fit mode worked out, which need not be one of the levels.
    double fit;
    int stepUpFrom;    // the level zoom in steps up from
    int stepDownFrom;  // the level zoom out steps down from
};
VEK_ROW_NAMES(LeaveFitCase, return "fit_" + numberName(row.fit);)

class LeavingFit : public ::testing::TestWithParam<LeaveFitCase> {};

// The two functions return the level to step from, not the one to land on. For 0.55 levelBelowFit
// gives 5 (0.5) and zoom in then steps to 6 (0.6); levelAboveFit gives 6 and zoom out steps to 5.
// For 0.5 exactly the answers are 4 and 6, so both directions land on level 5.
TEST_P(LeavingFit, ZoomStepsFromTheLevelsAroundTheFitFactor) {
    const LeaveFitCase& c = GetParam();
    // The fallback when the table has no level on the side asked for: 0.1 has none below it and
    // 1.2 none above. The 4 in the row for 0.5 is a real answer and not the fallback, since level
    // 4 (0.425) is the nearest level under 0.5.
    const int inUse = 4;
    EXPECT_EQ(CardView::levelBelowFit(kLevels, 11, c.fit, inUse), c.stepUpFrom);
    EXPECT_EQ(CardView::levelAboveFit(kLevels, 11, c.fit, inUse), c.stepDownFrom);
}

// Zoom in then shows the smallest level at least as big as the factor, zoom out the largest one
// at most as big; a factor that is a level exactly gives that level both ways.
INSTANTIATE_TEST_SUITE_P(Rows, LeavingFit,
                         ::testing::Values(LeaveFitCase{0.55, 5, 6}, LeaveFitCase{0.5, 4, 6},
                                           LeaveFitCase{0.95, 10, 11}, LeaveFitCase{0.21, 1, 2},
                                           // outside the table the level in use stays to step from
                                           LeaveFitCase{0.1, 4, 1}, LeaveFitCase{1.2, 11, 4}),
    RowName());

struct TaskBarCase {
    const char* name;
    QRect available;
    QRect expected;  // relative to the screen
};
VEK_ROW_NAMES(TaskBarCase, return caseName(row.name);)

class TaskBar : public ::testing::TestWithParam<TaskBarCase> {};

// The strip is what remains of the screen once the available area is taken away: 1040 of 1080 rows
// available leaves 40 rows starting at y = 1040. QRect compares by coordinates, so the case
// without a taskbar must give exactly the default rectangle; an empty strip along an edge, such as
// QRect(0, 1080, 1920, 0), would not be equal to it.
TEST_P(TaskBar, IsTheStripTheAvailableAreaLeavesOut) {
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(CardView::taskBarRect(screen, GetParam().available), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TaskBar,
    ::testing::Values(TaskBarCase{"bottom", QRect(0, 0, 1920, 1040), QRect(0, 1040, 1920, 40)},
                      TaskBarCase{"top", QRect(0, 30, 1920, 1050), QRect(0, 0, 1920, 30)},
                      TaskBarCase{"left", QRect(60, 0, 1860, 1080), QRect(0, 0, 60, 1080)},
                      TaskBarCase{"right", QRect(0, 0, 1860, 1080), QRect(1860, 0, 60, 1080)},
                      TaskBarCase{"none", QRect(0, 0, 1920, 1080), QRect()}),
    RowName());

// The screen starts at x = 1920 in desktop coordinates, yet the strip is expected at x = 0. The
// fit functions compare the strip with a bare screen width or height, so a desktop offset left in
// it would make a bottom bar look like something else.
TEST(TaskBarSecondScreen, IsMeasuredFromThatScreensCorner) {
    EXPECT_EQ(CardView::taskBarRect(QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)), QRect(0, 984, 1280, 40));
}

struct FitCase {
    const char* name;
    QRect taskBar;
    // Nonzero just for a bar at the bottom. A bar at the top costs neither fit anything, as its
    // row shows.
    double heightAllowance;  // pixels the height fit leaves for the taskbar
    double widthAllowance;   // pixels the width fit leaves for it
};
VEK_ROW_NAMES(FitCase, return caseName(row.name);)

class FitFactors : public ::testing::TestWithParam<FitCase> {};

// Worked through for the bottom bar: the height fit is (1080 - 40 - 50 - 8) / 2473, about 0.397,
// while the width fit ignores that bar. For the left bar the width fit is (1920 - 60 - 16) / 2396,
// about 0.770. The height fit gives up 8 more pixels that have no counterpart in the width fit.
TEST_P(FitFactors, LeaveRoomForTheTaskbarOnlyWhereItIsInTheWay) {
    const int tpp = 15;
    // Screen, frame and card sizes go in as twips, 15 to the pixel here, but the taskbar rectangle
    // stays in pixels. That is why the functions take tpp as well; the expected values can be
    // written in pixels because the unit cancels out in the quotient.
    const double screenW = 1920.0 * tpp, screenH = 1080.0 * tpp, frameW = 16.0 * tpp, frameH = 50.0 * tpp;
    const double cardW = 2396.0 * tpp, cardH = 2473.0 * tpp;
    const FitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(CardView::fitHeightFactor(screenH, c.taskBar, frameH, tpp, cardH),
                     (1080.0 - c.heightAllowance - 50 - 8) / 2473.0)
        << c.name;
    EXPECT_DOUBLE_EQ(CardView::fitWidthFactor(screenW, c.taskBar, frameW, tpp, cardW),
                     (1920.0 - c.widthAllowance - 16) / 2396.0)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, FitFactors,
                         ::testing::Values(FitCase{"bottom", QRect(0, 1040, 1920, 40), 40, 0},
                                           FitCase{"left", QRect(0, 0, 60, 1080), 0, 60},
                                           FitCase{"right", QRect(1860, 0, 60, 1080), 0, 60},
                                           FitCase{"top", QRect(0, 0, 1920, 30), 0, 0},
                                           FitCase{"none", QRect(), 0, 0}),
    RowName());

// ---- the window ----

class ViewTest : public ViewWindowTest {
protected:
    void click(const char* item) { win().menu(QString::fromLatin1(item)).action()->trigger(); }
    void key(int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(win().ui->P1, Qt::Key(qtKey), m);
    }
    // The card is the same after the rebuild as before it: content, name, modified flag, caption.
    void expectCardKept(const files::CardData& before, const QString& name, bool modified, const QString& caption) {
        EXPECT_EQ(card(), before);
        EXPECT_EQ(win().doc.CurrentCardName, name);
        EXPECT_EQ(win().doc.Modified, modified);
        EXPECT_EQ(win().windowTitle(), caption);
        EXPECT_FALSE(home.exists(QStringLiteral("$$Tempcard.vek")));
        EXPECT_TRUE(win().ui->P1->Visible());
        EXPECT_FALSE(win().focus.MouseFollow);
    }
};

TEST_F(ViewTest, TheTaskbarQueryWritesItsTraceLine) {
    startView();
    // Marking after the start leaves the start-up's own taskbar queries out of the count.
    markTrace();
    double l, t, wd, ht;
    win().view->GetTaskBarSize(l, t, wd, ht);
    EXPECT_EQ(countSinceMark(QStringLiteral("GetTaskBarSize")), 1);
}

// Starts at level 4, so seven steps reach 11 and ten more come down to 1. Each step must change
// the index, the drawn width and the saved setting together. A step beyond either end must beep
// and leave the level alone, without a rebuild.
TEST_F(ViewTest, ZoomGoesThroughTheElevenLevelsWithBeepsAtBothEnds) {
    startView();
    MainWindow& w = win();
    ASSERT_EQ(w.zoom.ZoomIndex, 4);
    // Up with the menu, one level a step, each written to the settings file.
    for (int level = 5; level <= 11; ++level) {
        markTrace();
        click("MZoomIn");
        EXPECT_EQ(w.zoom.ZoomIndex, level);
        EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 1) << level;
        EXPECT_EQ(w.ui->P1->width(), kCardWidths[level]) << level;
        EXPECT_EQ(setting(QStringLiteral("Zoom")), QString::number(level));
    }
    // The beep counter runs on from the start of the window, so both ends are checked against this
    // one reading: one more after the top, two more after the bottom.
    const int beeps = w.view->beeps();
    markTrace();
    click("MZoomIn");
    EXPECT_EQ(w.view->beeps(), beeps + 1);
    EXPECT_EQ(w.zoom.ZoomIndex, 11);
    EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 0);
    // Down with Ctrl and minus.
    for (int level = 10; level >= 1; --level) {
        key(Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_EQ(w.zoom.ZoomIndex, level);
        EXPECT_EQ(w.ui->P1->width(), kCardWidths[level]) << level;
        EXPECT_EQ(setting(QStringLiteral("Zoom")), QString::number(level));
    }
    markTrace();
    click("MZoomOut");
    EXPECT_EQ(w.view->beeps(), beeps + 2);
    EXPECT_EQ(w.zoom.ZoomIndex, 1);
    EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 0);
    // Ctrl with "=" and Ctrl with the keypad's plus zoom in.
    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(w.zoom.ZoomIndex, 2);
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w.zoom.ZoomIndex, 3);
    // "Ctrl +" as most keyboards type it: Ctrl+Shift with the "=" key.
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.zoom.ZoomIndex, 4);
    // Ctrl+Shift with minus is not a zoom.
    key(Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier);
    // The level was 4 before this key as well; a zoom out would have shown as 3.
    EXPECT_EQ(w.zoom.ZoomIndex, 4);
    // Zooming resizes the window; the flag must be down again when all the steps are over, or
    // later resize events would be taken for the program's own.
    EXPECT_FALSE(w.flags.Resizing);
}

// Fit to width and fit to height: each is a toggle that stretches the card to the screen's width or
// height, is saved, and gives way to zoom at the level next to the factor. The factor is worked
// out here from the screen, the frame and the blank card's 2396 x 2473 pixels, as the fit factor
// table above has it with no taskbar in the way: the width less the frame's, over the card's
// width; the height less the frame's and 8 pixels, over the card's height.
struct FitModeCase {
    const char* item;
    const char* other;
    const char* fitSetting;
    bool width;
    bool zoomIn;  // how the fit is left at the end
};
VEK_ROW_NAMES(FitModeCase, return caseName(row.item);)

class FitMode : public ViewTest, public ::testing::WithParamInterface<FitModeCase> {};

TEST_P(FitMode, TogglesFitsTheCardToTheScreenAndZoomLeavesIt) {
    const FitModeCase& c = GetParam();
    startView();
    MainWindow& w = win();
    const QScreen* s = w.screen();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->availableGeometry(), s->geometry()) << "the test screen has no taskbar";
    ASSERT_EQ(w.ui->PBase->Picture().size(), QSize(2396, 2473));
    const double fit = c.width ? double(s->geometry().width() - (w.frameGeometry().width() - w.form->width())) / 2396
                               : double(s->geometry().height() - (w.frameGeometry().height() - w.form->height()) - 8) /
                                     2473;
    ASSERT_TRUE(fit > kLevels[1] && fit < kLevels[11]) << "the test screen's fit " << fit << " is inside the zoom table";

    click(c.item);
    ASSERT_TRUE(w.menu(QString::fromLatin1(c.item)).Checked());
    EXPECT_FALSE(w.menu(QString::fromLatin1(c.other)).Checked());
    EXPECT_NEAR(w.zoom.ZoomFactors[0], fit, 1e-9);
    EXPECT_EQ(w.ui->P1->width(), int(2396 * fit + 0.5));
    EXPECT_EQ(setting(QStringLiteral("Fit")), QString::fromLatin1(c.fitSetting));

    // The second use returns to the level in use before.
    click(c.item);
    EXPECT_FALSE(w.menu(QString::fromLatin1(c.item)).Checked());
    EXPECT_EQ(w.zoom.ZoomFactors[0], 0);
    EXPECT_EQ(w.ui->P1->width(), kCardWidths[4]);
    EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("0"));

    // Fit again, then zoom: out steps down from the smallest level not below the factor, in steps
    // up from the largest level not above it; either way to the next level past the factor.
    click(c.item);
    int below = 1, above = 11;
    for (int i = 1; i <= 11; ++i) {
        if (kLevels[i] <= fit) below = i;
        if (kLevels[12 - i] >= fit) above = 12 - i;
    }
    const int expected = c.zoomIn ? std::min(below + 1, 11) : std::max(above - 1, 1);
    click(c.zoomIn ? "MZoomIn" : "MZoomOut");
    EXPECT_EQ(w.zoom.ZoomIndex, expected);
    EXPECT_EQ(w.zoom.ZoomFactors[0], 0);
    EXPECT_FALSE(w.menu(QString::fromLatin1(c.item)).Checked());
    EXPECT_EQ(w.ui->P1->width(), kCardWidths[expected]);
    EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("Zoom")), QString::number(expected));
}

INSTANTIATE_TEST_SUITE_P(Modes, FitMode,
                         ::testing::Values(FitModeCase{"MFitScreenWidth", "MFitScreenHeight", "1", true, false},
                                           FitModeCase{"MFitScreenHeight", "MFitScreenWidth", "2", false, true}),
                         RowName());

TEST_F(ViewTest, CtrlZeroGoesFromFitToHeightToFitToWidthAndStaysThere) {
    startView();
    MainWindow& w = win();
    click("MFitScreenHeight");
    ASSERT_TRUE(w.menu(QStringLiteral("MFitScreenHeight")).Checked());
    const double heightFit = w.zoom.ZoomFactors[0];

    // Ctrl+0 goes to fit to width directly, and a second Ctrl+0 leaves it on.
    QTest::keyClick(w.ui->P1, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
    EXPECT_FALSE(w.menu(QStringLiteral("MFitScreenHeight")).Checked());
    EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("1"));
    const double widthFit = w.zoom.ZoomFactors[0];
    EXPECT_GT(widthFit, 0);
    EXPECT_NE(widthFit, heightFit);
    markTrace();
    QTest::keyClick(w.ui->P1, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
    EXPECT_DOUBLE_EQ(w.zoom.ZoomFactors[0], widthFit);
    // An unchanged fit factor needs no rebuild.
    EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 0);
}

// A fit factor outside the zoom table: zoom still ends the fit mode, beeps at the end of the
// table, and the view and the settings follow the level now in use.
struct FitOutsideCase {
    const char* name;
    double fit;
    bool zoomIn;
    int lands;
};
VEK_ROW_NAMES(FitOutsideCase, return caseName(row.name);)

class FitOutsideTheTable : public ViewTest, public ::testing::WithParamInterface<FitOutsideCase> {};

// With 1.2 zoom in starts from level 11 and has no step left; with 0.1 zoom out starts from level
// 1. In both the beep sounds as at the end of the table, but the rebuild still has to run, since
// the card on show must change from the fit factor to the level. Without a fit mode the same beep
// comes with no rebuild.
TEST_P(FitOutsideTheTable, ZoomBeepsAndStillLeavesTheFitMode) {
    const FitOutsideCase& c = GetParam();
    startView();
    MainWindow& w = win();
    // The mode is set by hand, check mark and factor together, because the real screen would
    // decide the factor and seldom give one outside the table.
    w.menu(QStringLiteral("MFitScreenWidth")).setChecked(true);
    w.zoom.ZoomFactors[0] = c.fit;
    const int beeps = w.view->beeps();
    markTrace();
    if (c.zoomIn)
        w.view->MZoomIn_Click();
    else
        w.view->MZoomOut_Click();
    EXPECT_EQ(w.view->beeps(), beeps + 1);
    EXPECT_EQ(w.zoom.ZoomIndex, c.lands);
    EXPECT_FALSE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
    EXPECT_EQ(w.zoom.ZoomFactors[0], 0);
    EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 1);
    EXPECT_EQ(w.ui->P1->width(), kCardWidths[c.lands]);
    EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("Zoom")), QString::number(c.lands));
}

INSTANTIATE_TEST_SUITE_P(Rows, FitOutsideTheTable,
                         ::testing::Values(FitOutsideCase{"above", 1.2, true, 11},
                                           FitOutsideCase{"below", 0.1, false, 1}),
                         RowName());

// MShowShapes_Click is a toggle, so the rebuild has to call it once before it makes the controls
// anew and once after. The trace shows the order: leave, Initialize, enter.
TEST_F(ViewTest, ARebuildInDesignModeLeavesItAndComesBack) {
    startView();
    MainWindow& w = win();
    w.designer->MShowShapes_Click();
    ASSERT_TRUE(w.designMode());
    // Marked after design mode was entered, so the first toggle found below belongs to the
    // rebuild.
    markTrace();
    w.view->RebuildScreenImage();
    const QStringList trace = traceSinceMark();
    const qsizetype leave = trace.indexOf(QStringLiteral("MShowShapes_Click"));
    const qsizetype rebuild = trace.indexOf(QStringLiteral("Initialize"));
    const qsizetype enter = trace.lastIndexOf(QStringLiteral("MShowShapes_Click"));
    // The three checks cover each missing line. Without a toggle leave is -1; without Initialize
    // rebuild is -1 and leave cannot be smaller; with a single toggle enter equals leave and
    // cannot come after the rebuild.
    ASSERT_GE(leave, 0);
    EXPECT_LT(leave, rebuild);
    EXPECT_GT(enter, rebuild);
    EXPECT_TRUE(w.designMode());
    // Design mode as entering leaves it, on the fields built anew.
    MainControls& c = *w.ui;
    EXPECT_TRUE(w.menu(QStringLiteral("MCoord")).Visible());
    EXPECT_FALSE(w.menu(QStringLiteral("MNew")).Enabled());
    // Index 0 is left out here and in the other loops over the control arrays: the card's own
    // marks and fields start at 1.
    for (int i = 1; i <= c.AMark->UBound(); ++i) EXPECT_TRUE((*c.AMark)(i).Visible()) << i;
    for (int i = 1; i <= c.AText->UBound(); ++i)
        EXPECT_TRUE((*c.AText)(i).Caption().startsWith(QStringLiteral("[ %1 ]").arg(i))) << i;
    // Design mode shows all the marks and writes numbers into the fields; none of that may count
    // as an edit of the card.
    EXPECT_FALSE(w.doc.Modified);
}

TEST_F(ViewTest, FirstRunEndsWithFitToWidthOn) {
    start();
    ASSERT_FALSE(ended);
    EXPECT_TRUE(win().menu(QStringLiteral("MFitScreenWidth")).Checked());
    EXPECT_NE(win().zoom.ZoomFactors[0], 0);
    // Nobody chose the mode in this run, yet it must be saved so that the next start has it too.
    EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("1"));
    EXPECT_FALSE(home.exists(QStringLiteral("$$Tempcard.vek")));
}

// The fit at start-up is worked out from the window as it is laid out on the screen: the
// screen's width less a side taskbar and the window's frame, over the blank card's width; the
// card is then drawn at that factor.
class StartFit : public ViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartFit, FitsTheCardToTheRealScreenAndFrame) {
    const bool firstStart = GetParam();
    if (firstStart) {
        start();
        ASSERT_FALSE(ended);
    } else {
        startView("Fit=1\r\n");
    }
    pump();
    MainWindow& w = win();
    ASSERT_TRUE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
    const QScreen* s = w.screen();
    ASSERT_NE(s, nullptr);
    const QRect bar = CardView::taskBarRect(s->geometry(), s->availableGeometry());
    const int side = bar.top() <= 0 && bar.width() <= bar.height() ? bar.width() : 0;
    const int frame = w.frameGeometry().width() - w.form->width();
    const int card = w.ui->PBase->Picture().width();
    ASSERT_GT(card, 0);
    const double expected = double(s->geometry().width() - side - frame) / card;
    EXPECT_NEAR(w.zoom.ZoomFactors[0], expected, 1e-9) << "screen " << s->geometry().width() << ", frame " << frame;
    const double drawn = expected < 0.2 || expected > 1.0 ? 0.5 : expected;
    EXPECT_EQ(w.ui->P1->width(), std::max(1, int(card * drawn + 0.5)));
    if (firstStart) {
        EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("1"));
    }
}

// Bool() supplies false and true, and the names keep the two starts apart in the test output.
INSTANTIATE_TEST_SUITE_P(Starts, StartFit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FirstStart" : "LaterStartInFitMode"; });

TEST_F(ViewTest, ASavedFitToHeightIsInForceAfterARestart) {
    startView("Fit=2\r\n");
    pump();
    MainWindow& w = win();
    EXPECT_TRUE(w.menu(QStringLiteral("MFitScreenHeight")).Checked());
    EXPECT_FALSE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
    const QScreen* s = w.screen();
    ASSERT_NE(s, nullptr);
    const QRect bar = CardView::taskBarRect(s->geometry(), s->availableGeometry());
    // A bar at the bottom is the one kind whose top lies above 0; side and top bars begin at 0 and
    // take nothing from the height.
    const int below = bar.top() > 0 ? bar.height() : 0;
    const int frame = w.frameGeometry().height() - w.form->height();
    const int card = w.ui->PBase->Picture().height();
    ASSERT_GT(card, 0);
    const double expected = double(s->geometry().height() - below - frame - 8) / card;
    EXPECT_NEAR(w.zoom.ZoomFactors[0], expected, 1e-9) << "screen " << s->geometry().height() << ", frame " << frame;
    const double drawn = expected < 0.2 || expected > 1.0 ? 0.5 : expected;
    const int cardWidth = w.ui->PBase->Picture().width();
    // The factor comes from the height, but the card keeps its proportions, so the width must
    // follow the same factor.
    EXPECT_EQ(w.ui->P1->width(), std::max(1, int(cardWidth * drawn + 0.5)));
    EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("2"));
}

// A desktop reports the frame it draws around the window only once it has framed it, after the
// window is first shown: the window started without a frame here and is framed after the start.
// The fit factor then allows for the frame, and the window with its frame lies on the screen.
struct LateFrameCase {
    const char* name;
    const char* setting;
    bool toWidth;
};
VEK_ROW_NAMES(LateFrameCase, return caseName(row.name);)

class LateFrame : public ViewTest, public ::testing::WithParamInterface<LateFrameCase> {};

// Runs the start without a frame, adds the frame afterwards and expects the fit to be worked out
// again. The window is created here step by step because the frameless flag has to be set before
// Form_Load lays it out.
TEST_P(LateFrame, IsAllowedForByTheFitAndKeptOnTheScreen) {
    const LateFrameCase& c = GetParam();
    writeViewFiles(QByteArray(c.setting) + "\r\n");
    platform::setFakePointer(true);
    w = std::make_unique<MainWindow>(QString());
    w->setWindowFlag(Qt::FramelessWindowHint);
    w->frame->Form_Load();
    ASSERT_FALSE(w->Ended);
    pump();
    MainWindow& m = win();
    // This need not be 0, as the window may hold more than its form; it serves as the reading to
    // compare the framed one with.
    const int unframed = c.toWidth ? m.frameGeometry().width() - m.form->width()
                                   : m.frameGeometry().height() - m.form->height();
    // The desktop frames the window: its surface is made anew with a frame.
    w->setWindowFlag(Qt::FramelessWindowHint, false);
    // Changing the flag alone may keep the old native surface. Destroying it makes the show below
    // create a new one with the frame; the show is needed in any case, because Qt hides a window
    // whose flags change.
    if (w->windowHandle()) w->windowHandle()->destroy();
    w->show();
    pump(200);
    const int frame = c.toWidth ? m.frameGeometry().width() - m.form->width()
                                : m.frameGeometry().height() - m.form->height();
    // Without a real increase the rest would pass for a window that never got its frame.
    ASSERT_GT(frame, unframed) << "the window has its frame now";
    const QScreen* s = m.screen();
    ASSERT_NE(s, nullptr);
    const QRect bar = CardView::taskBarRect(s->geometry(), s->availableGeometry());
    const int card = c.toWidth ? m.ui->PBase->Picture().width() : m.ui->PBase->Picture().height();
    double expected = 0;
    if (c.toWidth) {
        const int side = bar.top() <= 0 && bar.width() <= bar.height() ? bar.width() : 0;
        expected = double(s->geometry().width() - side - frame) / card;
    } else {
        const int below = bar.top() > 0 ? bar.height() : 0;
        expected = double(s->geometry().height() - below - frame - 8) / card;
    }
    EXPECT_NEAR(m.zoom.ZoomFactors[0], expected, 1e-9) << "frame " << frame << ", before " << unframed;
    // The available area and not the whole screen is the limit, so the framed window may not reach
    // under the taskbar either.
    EXPECT_TRUE(s->availableGeometry().contains(m.frameGeometry())) << "window with its frame " << m.frameGeometry().x()
                                                                  << "," << m.frameGeometry().y() << " "
                                                                  << m.frameGeometry().width() << "x"
                                                                  << m.frameGeometry().height();
    // The late refit resizes the window once more and must leave the flag down as well.
    EXPECT_FALSE(m.flags.Resizing);
}

INSTANTIATE_TEST_SUITE_P(Rows, LateFrame,
                         ::testing::Values(LateFrameCase{"fit_to_height", "Fit=2", false},
                                           LateFrameCase{"fit_to_width", "Fit=1", true}),
                         RowName());

// The card chooser of a start waits inside the start: a frame the desktop draws meanwhile is allowed
// for at once, so the window with its frame lies on the screen while the chooser shows, not only
// once a card is open.
TEST_F(ViewTest, AFrameThatComesWhileTheStartsChooserWaitsIsAllowedForAtOnce) {
    writeViewFiles("Fit=1\r\n");
    home.write(QStringLiteral("Club.vek"), "1.1.29(00)\r\n\r\n\r\n");
    platform::setFakePointer(true);
    w = std::make_unique<MainWindow>(QString());
    w->setWindowFlag(Qt::FramelessWindowHint);
    MainWindow& m = *w;
    bool framedWhileWaiting = false, stillWaiting = false;
    QRect placed;
    int frame = 0;
    auto* poll = new QTimer(&m);
    QObject::connect(poll, &QTimer::timeout, &m, [&] {
        if (!m.chooser->waiting()) return;
        poll->stop();
        // The desktop frames the window: its surface is made anew with a frame.
        m.setWindowFlag(Qt::FramelessWindowHint, false);
        if (m.windowHandle()) m.windowHandle()->destroy();
        m.show();
        framedWhileWaiting = true;
        QTimer::singleShot(600, &m, [&] {
            stillWaiting = m.chooser->waiting();
            placed = m.frameGeometry();
            frame = m.frameGeometry().height() - m.geometry().height();
            m.chooser->BCancel_Click();
        });
    });
    poll->start(50);
    m.frame->Form_Load();
    ASSERT_FALSE(m.Ended);
    ASSERT_TRUE(framedWhileWaiting) << "the chooser did not open at the start";
    ASSERT_TRUE(stillWaiting);
    ASSERT_GT(frame, 0) << "the window has its frame";
    const QScreen* s = m.screen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->availableGeometry().contains(placed))
        << "window with its frame " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    // Once the chooser has closed, the fit allows for the frame too.
    pump(300);
    const QRect bar = CardView::taskBarRect(s->geometry(), s->availableGeometry());
    const int side = bar.top() <= 0 && bar.width() <= bar.height() ? bar.width() : 0;
    const int frameWidth = m.frameGeometry().width() - m.form->width();
    ASSERT_GT(frameWidth, 0);
    const double expected = double(s->geometry().width() - side - frameWidth) / m.ui->PBase->Picture().width();
    EXPECT_NEAR(m.zoom.ZoomFactors[0], expected, 1e-9);
    EXPECT_TRUE(s->availableGeometry().contains(m.frameGeometry()));
}

// The menu bar and its menus keep the desktop's menu font whatever the card's size and text size.
TEST_F(ViewTest, TheMenusKeepTheDesktopsMenuFontAtEveryZoomLevelAndTextSize) {
    startView();
    MainWindow& m = win();
    m.show();
    pump();
    const QFont barFont = QApplication::font("QMenuBar");
    const QFont menuFont = QApplication::font("QMenu");
    const int barHeight = m.menuBar()->height();
    const QRect optionsAt = m.menuBar()->actionGeometry(m.menu(QStringLiteral("MOptions")).action());
    ASSERT_GT(barHeight, 0);
    auto expectDesktopFonts = [&](const std::string& where) {
        EXPECT_EQ(m.menuBar()->font(), barFont) << where;
        EXPECT_EQ(m.menuBar()->height(), barHeight) << where;
        EXPECT_EQ(m.menuBar()->actionGeometry(m.menu(QStringLiteral("MOptions")).action()), optionsAt) << where;
        for (const forms::MenuItem* item : m.menu.all())
            if (item->menu()) {
                EXPECT_EQ(item->menu()->font(), menuFont) << where << " " << item->key().toStdString();
            }
    };
    expectDesktopFonts("at the start");
    for (int level = 1; level <= 11; ++level) {
        m.zoom.ZoomIndex = level;
        m.view->RebuildScreenImage();
        pump();
        expectDesktopFonts("zoom level " + std::to_string(level));
    }
    for (const char* size : {"mBigTextFont", "mSmallerTextFont", "mLargerTextFont", "mNormalTextFont", "mBold"}) {
        click(size);
        pump();
        expectDesktopFonts(size);
    }
    click("MFitScreenHeight");
    pump();
    expectDesktopFonts("fit to screen height");
}

// Every road through the rebuild keeps the card.
struct RebuildCase {
    const char* name;
    // Calls the handler on the window itself, so a road that has no menu item, such as the plain
    // rebuild, fits in the same table.
    std::function<void(MainWindow&)> run;
};
VEK_ROW_NAMES(RebuildCase, return caseName(row.name);)

class CardAcrossRebuild : public ViewTest, public ::testing::WithParamInterface<RebuildCase> {};

// The card is filled, named and modified beforehand, so a loss of any of these in the rebuild
// shows up against the snapshot.
TEST_P(CardAcrossRebuild, KeepsTicksTextsStylesPartnerNameAndModifiedFlag) {
    startView();
    fillCard();
    const files::CardData before = card();
    const QString caption = win().windowTitle();
    // With the modified sign in the caption beforehand, an unchanged caption also proves that the
    // sign survived.
    ASSERT_TRUE(caption.endsWith(QStringLiteral(" *")));
    win().focus.MouseFollow = true;
    markTrace();
    GetParam().run(win());
    EXPECT_GE(countSinceMark(QStringLiteral("RebuildScreenImage")), 1) << GetParam().name;
    expectCardKept(before, QStringLiteral("Club"), true, caption);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CardAcrossRebuild,
    ::testing::Values(RebuildCase{"zoom in", [](MainWindow& w) { w.view->MZoomIn_Click(); }},
                      RebuildCase{"zoom out", [](MainWindow& w) { w.view->MZoomOut_Click(); }},
                      RebuildCase{"fit width", [](MainWindow& w) { w.view->MFitScreenWidth_Click(); }},
                      RebuildCase{"fit height", [](MainWindow& w) { w.view->MFitScreenHeight_Click(); }},
                      RebuildCase{"big text", [](MainWindow& w) { w.view->mBigTextFont_Click(); }},
                      RebuildCase{"normal text", [](MainWindow& w) { w.view->mNormalTextFont_Click(); }},
                      RebuildCase{"fill-in", [](MainWindow& w) { w.view->mFillIn_Click(); }},
                      RebuildCase{"plain rebuild", [](MainWindow& w) { w.view->RebuildScreenImage(); }}),
    [](const ::testing::TestParamInfo<RebuildCase>& i) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "zoom in"
        // becomes "zoom_in" and "fill-in" becomes "fillin".
        QString n = QString::fromLatin1(i.param.name);
        n.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('-'));
        return n.toStdString();
    });

TEST_F(ViewTest, AnUnnamedCleanCardStaysUnnamedAndClean) {
    startView();
    (*win().ui->AMark)(2).setVisible(true);
    // The mark was shown directly and not by a click, so the card has content to lose while
    // Modified is still false.
    const files::CardData before = card();
    const QString caption = win().windowTitle();
    ASSERT_FALSE(win().doc.Modified);
    win().view->MZoomIn_Click();
    expectCardKept(before, QString(), false, caption);
    // Ends with the name itself, so no modified sign has been added after it.
    EXPECT_TRUE(caption.endsWith(QStringLiteral("(unnamed)")));
}

// The card must come through even when the temporary file fails both ways, and the zoom itself
// must still take place.
TEST_F(ViewTest, ATemporaryCardThatCannotBeWrittenNeverLosesTheCard) {
    startView();
    fillCard();
    const files::CardData before = card();
    const QString caption = win().windowTitle();
    // A folder where the temporary card file would go: it can be neither written nor read.
    ASSERT_TRUE(QDir(home.data()).mkdir(QStringLiteral("$$Tempcard.vek")));
    win().view->MZoomIn_Click();
    EXPECT_EQ(win().zoom.ZoomIndex, 5);
    EXPECT_EQ(card(), before);
    EXPECT_EQ(win().doc.CurrentCardName, QStringLiteral("Club"));
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_EQ(win().windowTitle(), caption);
    EXPECT_TRUE(win().ui->P1->Visible());
    // A later save writes the card under its own name, never an empty one.
    QDir(home.data()).rmdir(QStringLiteral("$$Tempcard.vek"));
    win().files->MSave_Click();
    // Reading the file back proves more than the window state does: the name Club was still in use
    // for the save, and the marks and partner number were still there to be written.
    const files::CardReadResult saved = files::readCardFile(home.abs(QStringLiteral("Club.vek")), {3, 2, false});
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(saved.card.marks[0]);
    EXPECT_TRUE(saved.card.marks[2]);
    EXPECT_EQ(saved.card.partnerNumber, QStringLiteral("N123"));
}

TEST_F(ViewTest, AStaleTemporaryCardIsReplacedAndNoneIsLeftBehind) {
    startView();
    fillCard();
    const files::CardData before = card();
    // A leftover from an earlier run with an empty card in it. If the rebuild read this instead of
    // the card it had just stored, the comparison below would fail.
    home.write(QStringLiteral("$$Tempcard.vek"), "' stale\r\n\"\",\"\"\r\n0\r\n");
    win().view->MZoomOut_Click();
    EXPECT_EQ(card(), before);
    EXPECT_FALSE(home.exists(QStringLiteral("$$Tempcard.vek")));
    // The user's own files are untouched by the rebuild.
    EXPECT_FALSE(home.exists(QStringLiteral("Club.vek")));
}

// The text being typed lives in the edit box and not yet in the field, so the rebuild has to
// commit it before it stores the card, or it would be lost with the old controls.
TEST_F(ViewTest, AnOpenTextEditIsCommittedByTheRebuild) {
    startView();
    MainWindow& w = win();
    fillCard();
    // Clears the flag set by filling the card, so that Modified at the end can come from the
    // commit alone.
    w.files->ResetMod();
    w.texts->AText_Click(2);
    ASSERT_TRUE(w.ui->CText->Visible() || w.ui->LText->Visible()) << "the click opens the field";
    // The field opens in one of two boxes; the visible one is the one being edited.
    forms::TextBox& box = w.ui->LText->Visible() ? *w.ui->LText : *w.ui->CText;
    box.setText(QStringLiteral("typed & kept"));
    w.view->MZoomIn_Click();
    // The Tag keeps the caption form, in which a single ampersand is written twice so that it is
    // not taken for a shortcut mark.
    EXPECT_EQ((*w.ui->AText)(2).Tag(), QStringLiteral("typed && kept"));
    EXPECT_FALSE(w.ui->CText->Visible());
    EXPECT_FALSE(w.ui->LText->Visible());
    // The commit changed the card: it stays modified across the rebuild.
    EXPECT_TRUE(w.doc.Modified);
    EXPECT_EQ(w.doc.CurrentCardName, QStringLiteral("Club"));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" *")));
    EXPECT_FALSE(home.exists(QStringLiteral("$$Tempcard.vek")));
    // The other field's style is as it was.
    EXPECT_TRUE((*w.ui->AText)(1).font().Bold);
}

// ---- text options ----

struct FontSizeCase {
    const char* item;
    const char* checkedAfter;  // the one item of the group on afterwards
    const char* setting;       // "FontSize=" afterwards
};
VEK_ROW_NAMES(FontSizeCase, return caseName(row.item);)

class FontSize : public ViewTest, public ::testing::WithParamInterface<std::vector<FontSizeCase>> {};

// Runs a whole sequence of clicks in one window, because the result of a click depends on the item
// that was on before. Each click must rebuild once, even one on the item already on.
TEST_P(FontSize, ClicksActAsARadioGroupRebuildAndAreSaved) {
    startView();
    fillCard();
    const files::CardData before = card();
    const char* group[] = {"mSmallerTextFont", "mNormalTextFont", "mLargerTextFont", "mBigTextFont"};
    for (const FontSizeCase& step : GetParam()) {
        markTrace();
        click(step.item);
        EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 1) << step.item;
        // Compares all four items with the one expected, so a second item left on fails as surely
        // as the right one left off.
        for (const char* item : group)
            EXPECT_EQ(win().menu(QString::fromLatin1(item)).Checked(), qstrcmp(item, step.checkedAfter) == 0)
                << step.item << " then " << item;
        EXPECT_EQ(setting(QStringLiteral("FontSize")), QString::fromLatin1(step.setting)) << step.item;
        EXPECT_EQ(card(), before);
        EXPECT_TRUE(win().doc.Modified);
        EXPECT_TRUE(win().windowTitle().endsWith(QStringLiteral(" *")));
    }
}

// Big text is the one item here that a second click switches off again, back to normal with
// setting 0. Normal text clicked twice stays on.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FontSize,
    ::testing::Values(
        std::vector<FontSizeCase>{{"mBigTextFont", "mBigTextFont", "3"}, {"mBigTextFont", "mNormalTextFont", "0"}},
        std::vector<FontSizeCase>{{"mSmallerTextFont", "mSmallerTextFont", "1"},
                                  {"mLargerTextFont", "mLargerTextFont", "2"},
                                  {"mNormalTextFont", "mNormalTextFont", "0"},
                                  {"mNormalTextFont", "mNormalTextFont", "0"}}),
    [](const ::testing::TestParamInfo<std::vector<FontSizeCase>>& i) {
        // Names go by position. A third sequence needs a name of its own here, as GoogleTest
        // refuses duplicates.
        return std::string(i.index == 0 ? "BigTwice" : "ThroughTheGroup");
    });

TEST_F(ViewTest, TheSmallTextSizeFollowsTheFontSizeOption) {
    startView();
    MainWindow& w = win();
    ASSERT_GT(w.scale.TextSizeSmall, 0);
    const double normal = w.scale.TextSizeSmall, medium = w.scale.TextSizeMedium, large = w.scale.TextSizeLarge;
    w.view->mBigTextFont_Click();
    EXPECT_GT(w.scale.TextSizeSmall, normal);
    // The size asked for is 14 times the scale, but the font may settle on a nearby size, hence
    // the wide tolerance.
    EXPECT_NEAR(w.scale.TextSizeSmall, w.scale.ScaleFactor * 14, 1.0);
    EXPECT_DOUBLE_EQ(w.scale.TextSizeMedium, medium);
    EXPECT_DOUBLE_EQ(w.scale.TextSizeLarge, large);
    w.view->mBigTextFont_Click();
    // Going back must restore the same size exactly, with no drift from switching to and fro.
    EXPECT_DOUBLE_EQ(w.scale.TextSizeSmall, normal);
}

TEST_F(ViewTest, BoldfaceActsOnEveryFieldAtOnceAndIsSaved) {
    startView();
    MainWindow& w = win();
    fillCard();
    w.files->ResetMod();
    MainControls& c = *w.ui;
    markTrace();
    w.view->mBold_Click();
    EXPECT_TRUE(traceSinceMark().contains(QStringLiteral("mBold_Click False")));
    EXPECT_TRUE(w.menu(QStringLiteral("mBold")).Checked());
    for (int i : c.AText->indexes())
        if (i > 0) {
            EXPECT_TRUE((*c.AText)(i).font().Bold) << i;
        }
    EXPECT_TRUE(c.CText->font().Bold);
    EXPECT_TRUE(c.LText->font().Bold);
    EXPECT_FALSE(w.menu(QStringLiteral("mpopBold")).Enabled());
    EXPECT_EQ(setting(QStringLiteral("Bold")), QStringLiteral("1"));
    EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 0);
    EXPECT_FALSE(w.doc.Modified);
    // The texts are untouched.
    EXPECT_EQ((*c.AText)(1).Tag(), QStringLiteral("1NT && 2^s"));

    markTrace();
    w.view->mBold_Click();
    EXPECT_TRUE(traceSinceMark().contains(QStringLiteral("mBold_Click True")));
    // Off makes every field regular, the one made bold on its own too.
    for (int i : c.AText->indexes())
        if (i > 0) {
            EXPECT_FALSE((*c.AText)(i).font().Bold) << i;
        }
    EXPECT_TRUE(w.menu(QStringLiteral("mpopBold")).Enabled());
    EXPECT_EQ(setting(QStringLiteral("Bold")), QStringLiteral("0"));
}

TEST_F(ViewTest, LeftJustifyActsOnTheCardOnlyAndIsNotSaved) {
    startView();
    MainWindow& w = win();
    fillCard();
    w.files->ResetMod();
    MainControls& c = *w.ui;
    const QByteArray settingsBefore = home.read(QStringLiteral("VEK.Ini"));
    markTrace();
    w.view->mLeftJustify_Click();
    EXPECT_TRUE(traceSinceMark().contains(QStringLiteral("mLeftJustify_Click False")));
    for (int i : c.AText->indexes())
        if (i > 0) {
            EXPECT_EQ((*c.AText)(i).Alignment(), 0) << i;
        }
    EXPECT_EQ(countSinceMark(QStringLiteral("IniWrite")), 0);
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), settingsBefore);
    EXPECT_FALSE(w.doc.Modified);
    EXPECT_FALSE(w.windowTitle().endsWith(QStringLiteral(" *")));
    w.view->mLeftJustify_Click();
    for (int i : c.AText->indexes())
        if (i > 0) {
            EXPECT_EQ((*c.AText)(i).Alignment(), 2) << i;
        }
}

TEST_F(ViewTest, FillInCheckmarksRebuildsKeepsTicksAndIsSaved) {
    startView();
    MainWindow& w = win();
    fillCard();
    const files::CardData before = card();
    w.view->mFillIn_Click();
    EXPECT_TRUE(w.menu(QStringLiteral("mFillIn")).Checked());
    EXPECT_EQ(setting(QStringLiteral("Fillincheckmarks")), QStringLiteral("1"));
    EXPECT_EQ(card(), before);
    // The checkmarks are made anew as filled squares; circles stay circles.
    int squares = 0;
    for (int i : w.ui->AMark->indexes()) {
        if (i == 0) continue;
        const QString cap = (*w.ui->AMark)(i).Caption();
        EXPECT_NE(cap, QString(QChar(252))) << i;
        if (cap == QString(QChar(110))) ++squares;
    }
    EXPECT_GT(squares, 0);
    w.view->mFillIn_Click();
    EXPECT_FALSE(w.menu(QStringLiteral("mFillIn")).Checked());
    EXPECT_EQ(setting(QStringLiteral("Fillincheckmarks")), QStringLiteral("0"));
    EXPECT_EQ(card(), before);
}

// Loading the settings can set off the same handlers as a click. While Initializing is true they
// must leave the check marks alone and neither rebuild nor save, or the start would overwrite the
// settings it is reading.
TEST_F(ViewTest, WhileInitializingTheOptionHandlersNeitherRebuildNorWrite) {
    startView();
    MainWindow& w = win();
    const QByteArray settingsBefore = home.read(QStringLiteral("VEK.Ini"));
    const char* items[] = {"mSmallerTextFont", "mNormalTextFont", "mLargerTextFont", "mBigTextFont",
                           "mBold",            "mLeftJustify",    "mFillIn"};
    // The state of each item beforehand, by name, so the comparison holds whatever the defaults
    // are.
    std::map<QString, bool> checks;
    for (const char* i : items) checks[QString::fromLatin1(i)] = w.menu(QString::fromLatin1(i)).Checked();
    w.flags.Initializing = true;
    markTrace();
    for (const char* i : items) click(i);
    // Lowered before the checks, so the rest of the test and the teardown run with the window in
    // its normal state.
    w.flags.Initializing = false;
    for (const char* i : items) EXPECT_EQ(w.menu(QString::fromLatin1(i)).Checked(), checks[QString::fromLatin1(i)]) << i;
    EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 0);
    EXPECT_EQ(countSinceMark(QStringLiteral("IniWrite")), 0);
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), settingsBefore);
    // Each still wrote its trace line (all but Fill-in, which has none).
    EXPECT_TRUE(traceSinceMark().contains(QStringLiteral("mBigTextFont_Click 0")));
    EXPECT_TRUE(traceSinceMark().contains(QStringLiteral("mBold_Click False")));
}

}  // namespace
