// While the program is idle after a zoom step, the fonts of the levels one step in and one step
// out are made ready, so that the next step finds them; input holds that work back.
#include "test_view_fixture.h"

#include "card/cardpicture.h"
#include "card/levelwarm.h"
#include "forms/font.h"

#include <QTest>

namespace {

class LevelWarmTest : public ViewWindowTest {
protected:
    // A font as the layout build sets it on a label: a face and the size it takes.
    static forms::Font font(const char* name, double points, bool bold = false) {
        forms::Font f;
        f.Name = QString::fromLatin1(name);
        f.setSize(points);
        f.Bold = bold;
        return f;
    }
    bool idleUntilDone() {
        LevelWarmer& warmer = win().view->warmer();
        return QTest::qWaitFor([&] { return !warmer.pending(); }, 10000);
    }
};

// At 15 twips per pixel, level 6 (factor 0.6) lays the card out 1438 pixels wide: a scale of
// 1438 / 1198. Its small text is 11 points times that, 13.2 points, which the font takes as
// 18 pixels (13.5 points); its large marks are 30 points times that, 36 points, 48 pixels.
// Levels 4 and 5 use neither: the start (level 4) has its small text at 12 pixels and its
// large marks at 34, level 5 at 15 and 40.
TEST_F(LevelWarmTest, IdleTimeAfterAStepMakesTheFontsOfTheNextLevelIn) {
    // Whatever an earlier test in this process made is forgotten: this one sees what its own run makes.
    forms::forgetMeasures();
    startView();
    MainWindow& w = win();
    ASSERT_EQ(forms::twipsPerPixel(), 15) << "the table above is worked out for 15 twips per pixel";
    ASSERT_EQ(w.zoom.ZoomIndex, 4);
    const forms::Font smallText = font("Arial", 13.5);
    const forms::Font largeMark = font("Wingdings", 36);
    ASSERT_DOUBLE_EQ(smallText.Size, 13.5);
    ASSERT_DOUBLE_EQ(largeMark.Size, 36);

    w.view->MZoomIn_Click();
    ASSERT_EQ(w.zoom.ZoomIndex, 5);
    EXPECT_FALSE(forms::measuresMade(smallText, 15)) << "level 5's own build made level 6's small text font";
    EXPECT_FALSE(forms::measuresMade(largeMark, 15)) << "level 5's own build made level 6's large mark font";

    ASSERT_TRUE(idleUntilDone()) << "the idle work did not end";
    EXPECT_TRUE(forms::measuresMade(smallText, 15)) << "level 6's small text font was not made while idle";
    EXPECT_TRUE(forms::measuresMade(largeMark, 15)) << "level 6's large mark font was not made while idle";

    // The step itself then finds them, and shows the card at the level's size.
    w.view->MZoomIn_Click();
    EXPECT_EQ(w.zoom.ZoomIndex, 6);
    EXPECT_EQ(w.ui->P1->width(), 1438);
}

// The card picture of the next level in is drawn while idle and kept behind the one shown; the
// card shown stays as it is.
TEST_F(LevelWarmTest, IdleTimeAfterAStepDrawsTheNextLevelsCardBehindTheOneShown) {
    startView();
    MainWindow& w = win();
    MainControls& c = *w.ui;
    w.view->MZoomIn_Click();
    ASSERT_EQ(w.zoom.ZoomIndex, 5);
    const double next = w.zoom.ZoomFactors[6];
    EXPECT_FALSE(w.cardPicture->keepsSize(*c.P1, *c.PBase, next)) << "level 6's card was drawn by level 5's build";
    const QImage shown = c.P1->Image();

    ASSERT_TRUE(idleUntilDone()) << "the idle work did not end";
    EXPECT_TRUE(w.cardPicture->keepsSize(*c.P1, *c.PBase, next)) << "level 6's card was not drawn while idle";
    EXPECT_EQ(c.P1->width(), 1198);
    EXPECT_EQ(c.P1->Image().cacheKey(), shown.cacheKey()) << "the card shown was replaced";
}

TEST_F(LevelWarmTest, AKeyPressedHoldsTheIdleWorkBack) {
    startView();
    MainWindow& w = win();
    LevelWarmer& warmer = w.view->warmer();
    // Texts of many lengths give the idle time more to make than one slice takes.
    MainControls& c = *w.ui;
    for (int i = 1; i <= c.AText->UBound(); ++i) {
        if (!c.AText->exists(i)) continue;
        const QString text = QStringLiteral("2^c %1 && more, ").arg(i).repeated(1 + i % 4);
        (*c.AText)(i).setCaption(text);
        (*c.AText)(i).setTag(text);
    }
    forms::forgetMeasures();
    w.view->MZoomIn_Click();
    ASSERT_TRUE(warmer.pending());
    // Under way: a slice done and more to come at once.
    const int started = warmer.slices();
    for (int i = 0; i < 1000 && warmer.slices() == started; ++i) {
        QTest::qSleep(2);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(warmer.slices(), started) << "the idle work did not start";
    ASSERT_TRUE(warmer.pending()) << "the work ended in one slice: nothing is left to hold back";
    const int before = warmer.slices();

    QTest::keyClick(&w, Qt::Key_Shift);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(warmer.slices(), before) << "work was done right after a key press";
    EXPECT_TRUE(warmer.pending());

    ASSERT_TRUE(idleUntilDone()) << "the idle work did not go on after the key";
    EXPECT_GT(warmer.slices(), before);
}

}  // namespace
