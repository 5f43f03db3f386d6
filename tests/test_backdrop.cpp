// The window backdrop (the tiled suit picture with the version text) and the rounded panels.
#include "card/cardpicture.h"
#include "support/window_fixture.h"
#include "support/case_names.h"
#include "test_card_fixture.h"

#include <QPainter>
#include <QRegion>

namespace {

// The rectangles of a QRegion never overlap, so their sizes add up without counting a pixel twice;
// an empty region gives 0.
int area(const QRegion& r) {
    int n = 0;
    for (const QRect& rect : r) n += rect.width() * rect.height();
    return n;
}

TEST(RoundedRegion, CornersAreCutAndTheBandRunsInside) {
    // Middle points of the edges belong to the region while the extreme corners do not. The right
    // edge is exclusive: with a width of 100, column 99 is the last and column 100 lies outside.
    const QRegion r = CardPicture::roundedRegion(100, 80, 20);
    EXPECT_TRUE(r.contains(QPoint(50, 40)));
    EXPECT_TRUE(r.contains(QPoint(0, 40)));
    EXPECT_TRUE(r.contains(QPoint(50, 0)));
    EXPECT_FALSE(r.contains(QPoint(0, 0)));
    EXPECT_FALSE(r.contains(QPoint(99, 79)));
    EXPECT_FALSE(r.contains(QPoint(100, 40)));
    const QRegion band = CardPicture::frameBand(QRegion(0, 0, 10, 10), 2);
    // A band of 2 inside a 10 x 10 square leaves a 6 x 6 hole, so 100 - 36 = 64 pixels remain.
    EXPECT_EQ(area(band), 100 - 36);
    EXPECT_FALSE(band.contains(QPoint(5, 5)));
    EXPECT_TRUE(band.contains(QPoint(1, 5)));
    EXPECT_TRUE(CardPicture::frameBand(r, 0).isEmpty());
}

class BackdropTest : public WindowTest {
protected:
    // The settings file has to exist before start(), which makes this a later start rather than a
    // first run. If start-up ended the program, the assertion stops the test before its body uses
    // the window.
    void SetUp() override {
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
        start();
        ASSERT_FALSE(ended);
    }
    forms::PictureBox& form() { return *win().form; }
};

TEST_F(BackdropTest, WindowIsTiledWithTheSuitTile) {
    const QImage tile = win().ui->BGPat->Picture();
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.size(), QSize(324, 324));
    // 324 pixels at 15 twips each.
    EXPECT_DOUBLE_EQ(win().ui->BGPat->Width(), 4860);
    const QImage& surface = form().Image();
    ASSERT_GE(surface.width(), 400);
    // Away from the version text, every pixel is the tile's.
    int checked = 0;
    // The steps 37 and 41 share no factor with 324, so the samples fall on changing places within
    // the tile. The bottom 40 rows are left out because the version text is printed there.
    for (int y = 0; y < surface.height() - 40; y += 37)
        for (int x = 0; x < surface.width(); x += 41) {
            ASSERT_EQ(surface.pixel(x, y), tile.pixel(x % 324, y % 324)) << x << "," << y;
            ++checked;
        }
    // Keeps the loop from passing on hardly any samples: a surface 400 wide gives 10 per row, so
    // at least 11 rows are needed.
    EXPECT_GT(checked, 100);
}

TEST_F(BackdropTest, VersionTextSitsBottomLeftTwoPixelsIn) {
    const QImage tile = win().ui->BGPat->Picture();
    const QImage& surface = form().Image();
    const int h = surface.height();
    // Grows to the bounding box of the pixels that differ from the tile, which is how the text is
    // found without knowing its shape.
    QRect ink;
    for (int y = h - 40; y < h; ++y)
        for (int x = 0; x < 200; ++x)
            if (surface.pixel(x, y) != tile.pixel(x % 324, y % 324)) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "the version text is printed";
    EXPECT_GE(ink.left(), 2);
    // QRect::bottom() is the last row inside the box, so h - 3 leaves rows h - 2 and h - 1 free.
    EXPECT_LE(ink.bottom(), h - 3) << "its line ends two pixels above the bottom";
    forms::Font f = form().font();
    EXPECT_TRUE(f.Bold);
    EXPECT_NEAR(f.Size, 8, 0.5);
}

// A small pattern of our own: a 2 x 2 red corner on blue, 20 pixels square.
void setPattern(forms::PictureBox& box) {
    // The red corner marks where each tile begins. The painter is a temporary, so it has finished
    // with the image before the box takes it.
    QImage p(20, 20, QImage::Format_RGB32);
    p.fill(Qt::blue);
    QPainter(&p).fillRect(0, 0, 2, 2, Qt::red);
    box.resize(p.size());
    box.setPicture(p);
}

// Scale and top (in twips) go in; step is the expected distance between tile origins and firstRow
// the first painted row, both in pixels.
struct TileCase {
    double scale, top;
    int step, firstRow;
};
VEK_ROW_NAMES(TileCase, return "scale_" + numberName(row.scale) + "_top_" + numberName(row.top);)

class TileTest : public BackdropTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileTest, ScaleAndTopRules) {
    forms::PictureBox pattern(win().form);
    pattern.hide();
    setPattern(pattern);
    // Green occurs nowhere in the pattern, so a pixel that is still green was not painted.
    form().Image().fill(Qt::green);
    win().cardPicture->CreateBG(pattern, GetParam().scale, GetParam().top);
    const QImage& s = form().Image();
    const int step = GetParam().step, first = GetParam().firstRow;
    // Walks down the diagonal of tiles. With step 10, tile 3 must be red at (30, 30) and blue at
    // (35, 35).
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(QColor(s.pixel(k * step, first + k * step)), QColor(Qt::red)) << k;
        EXPECT_EQ(QColor(s.pixel(k * step + step / 2, first + k * step + step / 2)), QColor(Qt::blue)) << k;
    }
    if (first > 0) {
        EXPECT_EQ(QColor(s.pixel(5, first - 1)), QColor(Qt::green)) << "nothing is painted above the top";
    }
}

// Only 0.5 changes the step, from 20 to 10; scales 0, 1 and 12 keep full size. A top of 300 twips
// starts at row 20, while -5 and 1e7 both start at row 0.
INSTANTIATE_TEST_SUITE_P(Rows, TileTest,
                         ::testing::Values(TileCase{0, 0, 20, 0}, TileCase{12, 0, 20, 0}, TileCase{1, 0, 20, 0},
                                           TileCase{0.5, 0, 10, 0}, TileCase{0, -5, 20, 0},
                                           TileCase{0, 1e7, 20, 0}, TileCase{0, 300, 20, 20}),
                         RowName());

TEST_F(BackdropTest, RoundedPanelGetsItsMaskAndBorder) {
    forms::PictureBox panel(win().form);
    panel.setBackColor(forms::vbWhite);
    panel.resize(100, 80);
    panel.Cls();
    panel.show();
    win().cardPicture->MakeObjRounded(panel, 20, forms::RGB(255, 0, 0), 3);
    EXPECT_FALSE(panel.mask().isEmpty());
    EXPECT_FALSE(panel.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel.mask().contains(QPoint(50, 40)));
    const QImage& img = panel.Image();
    // A border of 3 covers columns 0 to 2 on the left and 97 to 99 on the right, so columns 3 and
    // 96 are the first white ones.
    for (QPoint p : {QPoint(0, 40), QPoint(2, 40), QPoint(50, 0), QPoint(50, 2), QPoint(99, 40), QPoint(50, 79)})
        EXPECT_EQ(QColor(img.pixel(p)), QColor(Qt::red)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(3, 40), QPoint(50, 3), QPoint(50, 40), QPoint(96, 40)})
        EXPECT_EQ(QColor(img.pixel(p)), QColor(Qt::white)) << p.x() << "," << p.y();
}

TEST_F(BackdropTest, NoBorderWidthClipsWithoutABorder) {
    forms::PictureBox panel(win().form);
    panel.resize(60, 60);
    panel.setBackColor(forms::vbWhite);
    panel.Cls();
    win().cardPicture->MakeObjRounded(panel, 10, forms::RGB(255, 0, 0), 0);
    // Width 0 drops only the border; the mask is still set.
    EXPECT_FALSE(panel.mask().isEmpty());
    EXPECT_EQ(QColor(panel.Image().pixel(0, 30)), QColor(Qt::white));
}

TEST_F(BackdropTest, PatternBorderTakesThePatternsPixels) {
    forms::PictureBox panel(win().form);
    panel.resize(60, 60);
    panel.setBackColor(forms::vbWhite);
    panel.Cls();
    QImage pattern(8, 8, QImage::Format_RGB32);
    pattern.fill(QColor(0, 200, 0));
    win().cardPicture->MakeObjRounded(panel, 10, forms::RGB(255, 0, 0), 2, &pattern);
    // The pattern wins over the red that is also passed. Row 30 lies beyond the pattern's 8 rows,
    // so the border must go on past the pattern's own height.
    EXPECT_EQ(QColor(panel.Image().pixel(0, 30)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(panel.Image().pixel(2, 30)), QColor(Qt::white));
}

TEST_F(BackdropTest, ColourPanelIsRoundedWithABlackBorderAtItsFirstOpening) {
    cardfixture::build(win());
    win().menu(QStringLiteral("mcolorscheme"), 1).action()->trigger();
    forms::PictureBox& panel = *win().ui->ColorPic;
    ASSERT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.mask().contains(QPoint(0, 0)));
    // Sampled at half height, away from the cut corners. Columns 1 and 3 black and column 4 not
    // puts the border's inner edge after 4 pixels.
    EXPECT_EQ(QColor(panel.Image().pixel(1, panel.height() / 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(panel.Image().pixel(3, panel.height() / 2)), QColor(Qt::black));
    EXPECT_NE(QColor(panel.Image().pixel(4, panel.height() / 2)), QColor(Qt::black));
    // What the user sees: the surface with its labels and controls.
    const QImage shown = panel.grab().toImage();
    EXPECT_EQ(shown.size(), panel.size());
}

}  // namespace
