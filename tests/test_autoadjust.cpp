// Auto-adjust: the line search and the circle centring on small pictures drawn here, one screen
// pixel of 15 twips at scale 1; and the command on the real window with the shipped templates,
// which were made to sit where auto-adjust leaves them.
#include "app/layoutfile.h"
#include "design/autoadjust.h"
#include "design/designer.h"
#include "support/case_names.h"
#include "test_card_fixture.h"
#include "test_view_fixture.h"

#include <QPainter>
#include <cmath>

namespace {

// A field's rectangle in whole twips, for messages that show where it went.
std::string rectText(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()).toStdString();
}

constexpr double P = 15;  // twips per pixel in the pictures below
const design::Grid Grid15{P, 1};

QImage paper(int w = 100, int h = 100) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
void hline(QImage& img, int row, int x1, int x2) {
    for (int x = x1; x <= x2; ++x) img.setPixel(x, row, qRgb(0, 0, 0));
}
void vline(QImage& img, int col, int y1, int y2) {
    for (int y = y1; y <= y2; ++y) img.setPixel(col, y, qRgb(0, 0, 0));
}
void frame(QImage& img, int x1, int y1, int x2, int y2) {
    hline(img, y1, x1, x2);
    hline(img, y2, x1, x2);
    vline(img, x1, y1, y2);
    vline(img, x2, y1, y2);
}

// ---- the checkmark's search ----
// The glyph's left ink at column 30 (X = 450), its lowest ink on row 20 (Y = 20 * 15 + 14),
// its label 20 pixels wide. The probe runs down column 33 from row 17 to row 26, and the side
// search along row 19 from column 33 leftwards.

struct CheckCase {
    const char* name;
    std::vector<int> lineRows;  // box bottom rows, across columns 25..45
    std::vector<int> sideCols;  // box left sides, rows 10..26
    double v, h;                // twips
};
VEK_ROW_NAMES(CheckCase, return std::string(row.name);)

class CheckSearch : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckSearch, FindsTheBoxLineAndSide) {
    const CheckCase& k = GetParam();
    QImage img = paper();
    for (int r : k.lineRows) hline(img, r, 25, 45);
    for (int c : k.sideCols) vline(img, c, 10, 26);
    design::CardPixels card(img, P);
    double h = 0;
    const double v = design::FindHVAdj(card, Grid15, 450, 300, 20 * 15 + 14, 1, h);
    EXPECT_DOUBLE_EQ(v, k.v);
    EXPECT_DOUBLE_EQ(h, k.h);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, CheckSearch,
    ::testing::Values(CheckCase{"one_pixel_line_four_below", {24}, {28}, 60, -30},
                      CheckCase{"two_pixel_line_and_side", {24, 25}, {27, 28}, 75, -45},
                      CheckCase{"line_above_the_window", {16}, {}, -75, 0},
                      CheckCase{"no_ink", {}, {}, 0, 0},
                      CheckCase{"side_right_of_the_probe", {24}, {36}, 60, 105}),
    RowName());

// ---- the text field's search ----
// A text label at column 30 (X = 450), 20 pixels wide, its bracket's lowest ink on row 20. Sizes
// 1 and 2 probe column 40 (half the width), size 3 column 36 (a third) and looks further down.

struct TextCase {
    const char* name;
    int size;
    double v;
    double top;  // the label's new top, from a top of 300
};
VEK_ROW_NAMES(TextCase, return std::string(row.name);)

class TextSearch : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextSearch, ProbesByTheSizeAndSettlesAboveTheLine) {
    const TextCase& k = GetParam();
    QImage img = paper();
    hline(img, 26, 38, 45);  // under the half-way probe only
    hline(img, 35, 30, 37);  // under the third-way probe only, beyond the small sizes' window
    design::CardPixels card(img, P);
    double h = -1;
    const double v = design::FindHVAdj(card, Grid15, 450, 300, 20 * 15 + 14, k.size, h);
    EXPECT_DOUBLE_EQ(v, k.v);
    EXPECT_DOUBLE_EQ(h, -1) << "a text field moves only vertically";
    const double gap[4] = {0, 4, 5, 6};
    EXPECT_DOUBLE_EQ(300 + v - gap[k.size] * P, k.top);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextSearch,
                         ::testing::Values(TextCase{"small", 1, 90, 330}, TextCase{"medium", 2, 90, 315},
                                           TextCase{"large", 3, 225, 435}),
                         RowName());

// ---- the circle ----

TEST(CircleCentring, MovesTheGlyphsCentreOntoTheShapesAndErasesTheShape) {
    struct Row {
        const char* name;
        int dx, dy;  // where the shape lies off the glyph's centre, in pixels
        double h, v;
    };
    for (Row r : {Row{"centred", 0, 0, 0, 0}, Row{"right_and_down", 3, 2, 45, 30}, Row{"left_and_up", -2, -1, -30, -15}}) {
        QImage img = paper();
        frame(img, 40 + r.dx, 40 + r.dy, 60 + r.dx, 56 + r.dy);
        design::CardPixels card(img, P);
        double h = 99, v = 99;
        QString failure;
        // The glyph's ink spans columns 36..64 and rows 36..60.
        EXPECT_TRUE(design::FindCircleAdj(card, Grid15, 36 * P, 64 * P, 36 * P, 60 * P + 14, h, v, &failure)) << r.name;
        EXPECT_DOUBLE_EQ(h, r.h) << r.name;
        EXPECT_DOUBLE_EQ(v, r.v) << r.name;
        EXPECT_TRUE(failure.isEmpty());
        int left = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) left += img.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(left, 0) << r.name << ": the fill erased the shape";
    }
}

TEST(CircleCentring, NoInkOnTheCentreRowLeavesTheCircle) {
    QImage img = paper();
    frame(img, 40, 40, 60, 45);  // above the centre row 48
    design::CardPixels card(img, P);
    double h = 99, v = 99;
    EXPECT_TRUE(design::FindCircleAdj(card, Grid15, 36 * P, 64 * P, 36 * P, 60 * P + 14, h, v));
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(v, 0);
}

TEST(CircleCentring, AShapeAtThePicturesEdgeRunsIntoTheLimitAndStays) {
    QImage img = paper();
    frame(img, 0, 40, 20, 56);  // its left side is the picture's edge: outside reads as ink
    design::CardPixels card(img, P);
    double h = 99, v = 99;
    QString failure;
    EXPECT_FALSE(design::FindCircleAdj(card, Grid15, -4 * P, 24 * P, 36 * P, 60 * P + 14, h, v, &failure));
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(v, 0);
    EXPECT_EQ(failure, QStringLiteral("Error #9 at 300 in FindCircleAdj"));
}

TEST(CardPixelsReads, OutsideThePictureIsNeverThePaper) {
    QImage img = paper(4, 3);
    design::CardPixels card(img, P);
    struct Row {
        double x, y;
        long expected;
    };
    for (Row r : {Row{0, 0, 0xFFFFFF}, Row{59, 44, 0xFFFFFF}, Row{60, 0, -1}, Row{0, 45, -1}, Row{-1, 0, -1},
                  Row{0, -0.5, -1}, Row{std::nan(""), 0, -1}, Row{1e300, 0, -1}})
        EXPECT_EQ(card.at(r.x, r.y), r.expected) << r.x << "," << r.y;
    card.paint(-15, 0, 0);
    card.paint(1e12, 1e12, 0);
    card.paint(15, 15, 0x0000FF);
    EXPECT_EQ(card.at(15, 15), 0x0000FF);
}

// ---- the command on a picture drawn here ----
// The window's card picture replaced by a white one with a few printed lines, at 15 twips per
// pixel and scale 1, and fields of every kind placed over them (or over nothing). Each field's
// place after the command is worked out by hand from the searches' rules:
//  - checkmark over a box (cols 99..125, rows 100..114): glyph ink left at col 102, lowest ink
//    row 110; the probe col 105 meets the bottom line at row 114 (v = 4 px), the side search along
//    row 109 meets the left side at col 99 (h = -3 px); moved by h + 1 px, v - 2 px;
//  - checkmark over nothing: v = h = 0, so 1 px right and 2 px up;
//  - circle (glyph ink cols 200..228, rows 200..228, centre 214, 214) around a frame of cols
//    210..222, rows 206..224 (centre 216, 215): 2 px right, 1 px down;
//  - circle over nothing: stays;
//  - text fields 40 px wide over a line 16 px (small), 16 px (medium) and 30 px (large) below
//    their tops: the bracket's lowest ink at rows 10, 12 and 16; v = 6, 4 and 14 px, less the gap
//    of 4, 5 and 6 px; over nothing v = 0 and only the gap, from the top taken down to whole pixels.

enum class Kind { Check, Circle, Text };

struct PlacedCase {
    const char* name;
    Kind kind;
    int size;  // size code
    double left, top;
    double left2, top2;  // after auto-adjust
};

const PlacedCase kPlaced[] = {
    {"check_in_its_box", Kind::Check, 1, 1500, 1500, 1470, 1530},
    {"check_over_nothing", Kind::Check, 1, 6000, 1500, 6015, 1470},
    {"circle_around_a_frame", Kind::Circle, 2, 3000, 3000, 3030, 3015},
    {"circle_over_nothing", Kind::Circle, 2, 6000, 3000, 6000, 3000},
    {"small_text_over_a_line", Kind::Text, 1, 1500, 6000, 1500, 6030},
    {"medium_text_over_a_line", Kind::Text, 2, 1500, 7500, 1500, 7485},
    {"large_text_over_a_line", Kind::Text, 3, 1500, 9000, 1500, 9120},
    {"small_text_over_nothing", Kind::Text, 1, 9000, 6007, 9000, 5940},
    {"medium_text_over_nothing", Kind::Text, 2, 9000, 7500, 9000, 7425},
    {"large_text_over_nothing", Kind::Text, 3, 9000, 9000, 9000, 8910},
};

class CommandOnAPicture : public cardfixture::CardTest {
protected:
    void SetUp() override {
        cardfixture::CardTest::SetUp();
        if (HasFatalFailure()) return;
        MainWindow& w = win();
        MainControls& c = *w.ui;
        ASSERT_EQ(w.scale.TwipsPerPixel, 15);
        for (forms::LabelArray* arr : {c.AMark.get(), c.AText.get(), c.Highlight.get()})
            for (int i : arr->indexes())
                if (i > 0) arr->Unload(i);
        w.scale.ScaleFactor = 1;
        w.layout.MarkSizeCodes.assign(1, 0);
        w.layout.TextSizeCodes.assign(1, 0);
        auto& off = w.layout.CharOffsets;
        off[1][1][1] = 2 * P;                                // checkmark: left ink
        off[1][1][2] = 10 * P + 14;                          // ... lowest ink
        off[2][2][1] = 0;                                    // circle: left ink
        off[2][2][2] = 28 * P + 14;                          // ... lowest ink
        w.layout.CircleExtents[2][1] = 28 * P;               // ... right ink
        w.layout.CircleExtents[2][2] = 0;                    // ... top ink
        for (int size : {1, 2, 3}) off[3][size][2] = (size == 1 ? 10 : size == 2 ? 12 : 16) * P + 14;
        const double markPoints[4] = {0, 18, 22, 30};
        for (const PlacedCase& k : kPlaced) {
            if (k.kind == Kind::Text) {
                const int n = std::max(0, c.AText->UBound()) + 1;
                c.AText->Load(n);
                forms::Label& t = (*c.AText)(n);
                t.setContainer(c.P1);
                t.setFontName(QStringLiteral("Arial"));
                t.setFontSize(9);  // a narrowed font says nothing of the field's size
                t.Move(k.left, k.top, 40 * P, 20 * P);
                t.setVisible(true);
                w.layout.TextSizeCodes.push_back(k.size);
                texts.push_back({n, &k});
            } else {
                const int n = std::max(0, c.AMark->UBound()) + 1;
                c.AMark->Load(n);
                forms::Label& m = (*c.AMark)(n);
                m.setContainer(c.P1);
                m.setFontName(QStringLiteral("Wingdings"));
                m.setFontSize(markPoints[k.size]);
                m.setCaption(QString(QChar(k.kind == Kind::Check ? 252 : 161)));
                m.Move(k.left, k.top, 20 * P, 30 * P);
                m.setVisible(true);
                w.layout.MarkSizeCodes.push_back(k.size);
                marks.push_back({n, &k});
            }
        }
        // The mark sizes as the fonts took them: the size a mark shows is its size code.
        w.scale.SymbolSizeSmall = (*c.AMark)(1).font().Size;
        w.scale.SymbolSizeMedium = (*c.AMark)(3).font().Size;
        ASSERT_NE(w.scale.SymbolSizeSmall, w.scale.SymbolSizeMedium);
        w.scale.SymbolSizeLarge = 99;
        QImage card(c.P1->width(), c.P1->height(), QImage::Format_RGB32);
        ASSERT_GE(card.width(), 700);
        ASSERT_GE(card.height(), 700);
        card.fill(Qt::white);
        frame(card, 99, 100, 125, 114);  // the checkmark's box
        frame(card, 210, 206, 222, 224); // the shape inside the circle
        hline(card, 416, 100, 140);      // the lines under the text fields
        hline(card, 516, 100, 140);
        hline(card, 630, 100, 140);
        c.P1->setSurface(card);
    }
    std::vector<std::pair<int, const PlacedCase*>> marks, texts;
};

TEST_F(CommandOnAPicture, PutsEveryFieldWhereItsSearchesAndOffsetsSay) {
    MainWindow& w = win();
    MainControls& c = *w.ui;
    ASSERT_EQ(marks.size(), 4u);
    ASSERT_EQ(texts.size(), 6u);
    w.designer->MAutoAdjust_Click();
    for (auto [n, k] : marks) {
        EXPECT_DOUBLE_EQ((*c.AMark)(n).Left(), k->left2) << k->name;
        EXPECT_DOUBLE_EQ((*c.AMark)(n).Top(), k->top2) << k->name;
    }
    for (auto [n, k] : texts) {
        EXPECT_DOUBLE_EQ((*c.AText)(n).Left(), k->left2) << k->name;
        EXPECT_DOUBLE_EQ((*c.AText)(n).Top(), k->top2) << k->name;
        EXPECT_DOUBLE_EQ((*c.AText)(n).Width(), 40 * P) << k->name;
    }
    EXPECT_TRUE(c.P1->Visible());
}

// ---- the command on the real window ----

struct TemplateCase {
    const char* name;
    int tpp;
};
VEK_ROW_NAMES(TemplateCase, return std::string(row.name);)

class TemplatesSettle : public ViewWindowTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplatesSettle, EveryFieldStaysExactlyWhereTheTemplatePutIt) {
    forms::setTwipsPerPixelOverride(GetParam().tpp);
    startView("Zoom=5\r\n");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(layoutBuilt());
    MainWindow& w = win();
    ASSERT_EQ(w.scale.TwipsPerPixel, GetParam().tpp);
    ASSERT_NEAR(w.scale.ScaleFactor, 1.0, 0.002) << "the templates are made at the reference size";
    MainControls& c = *w.ui;
    w.designer->MShowShapes_Click();
    ASSERT_TRUE(w.designMode());
    std::vector<QRectF> marks, texts;
    for (int i = 1; i <= c.AMark->UBound(); ++i) marks.push_back((*c.AMark)(i).rect());
    for (int i = 1; i <= c.AText->UBound(); ++i) texts.push_back((*c.AText)(i).rect());
    ASSERT_GE(marks.size(), 200u);
    ASSERT_GE(texts.size(), 100u);
    int checks = 0, circles = 0;
    for (int i = 1; i <= c.AMark->UBound(); ++i) ++((*c.AMark)(i).Caption() == QString(QChar(161)) ? circles : checks);
    ASSERT_GT(checks, 100);
    ASSERT_GT(circles, 20);
    w.menu(QStringLiteral("MAutoAdjust")).action()->trigger();
    const double t = w.scale.TwipsPerPixel;
    // Not a pixel off: every field, each kind, at this density.
    int off = 0;
    const auto check = [&](const char* kind, int i, const QRectF& now, const QRectF& was) {
        if (now == was || ++off > 20) return;
        ADD_FAILURE() << kind << " " << i << " moved by " << (now.left() - was.left()) / t << ", "
                      << (now.top() - was.top()) / t << " pixels";
    };
    for (int i = 1; i <= c.AMark->UBound(); ++i) {
        const forms::Label& m = (*c.AMark)(i);
        check(m.Caption() == QString(QChar(161)) ? "circle" : "checkmark", i, m.rect(), marks[std::size_t(i - 1)]);
    }
    for (int i = 1; i <= c.AText->UBound(); ++i) check("text", i, (*c.AText)(i).rect(), texts[std::size_t(i - 1)]);
    EXPECT_EQ(off, 0);
    EXPECT_TRUE(c.P1->Visible());
    EXPECT_FALSE(w.doc.Modified);
}

INSTANTIATE_TEST_SUITE_P(Densities, TemplatesSettle,
                         ::testing::Values(TemplateCase{"tpp15", 15}, TemplateCase{"tpp13", 13}, TemplateCase{"tpp12", 12}),
                         RowName());

class AutoAdjustCommand : public ViewWindowTest {
protected:
    // The layout file's records as the data folder holds them now.
    app::LayoutFile savedLayout() {
        auto in = platform::TextReader::fromBytes(home.read(QStringLiteral("Definitions.Ini")));
        QString version;
        return app::readLayout(in, version);
    }
};

// A long text narrows a medium field's font; a new card keeps that font. Auto-adjust still takes
// the field for a medium one, so it stays where the template put it, and so does Save Design.
TEST_F(AutoAdjustCommand, AFieldWhoseTextWasNarrowedStaysWhereTheTemplatePutIt) {
    startView("Zoom=5\r\n");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(layoutBuilt());
    MainWindow& w = win();
    MainControls& c = *w.ui;
    const int n = firstFieldOfCode(2);
    ASSERT_GT(n, 0);
    forms::Label& f = (*c.AText)(n);
    const QRectF was = f.rect();
    const app::LayoutFile before = savedLayout();
    ASSERT_GE(int(before.texts.size()), n);
    w.texts->AText_Click(n);
    forms::TextBox& box = c.CText->Visible() ? *c.CText : *c.LText;
    ASSERT_TRUE(box.Visible());
    box.setText(QStringLiteral("A text far too long for this field, which has to be narrowed to fit"));
    w.texts->commitOpenEdit();
    ASSERT_LT(f.font().Size, w.scale.TextSizeMedium) << "the text was narrowed";
    prompts.script.msgAnswers = {platform::vbNo};
    w.designer->MShowShapes_Click();
    ASSERT_TRUE(w.designMode());
    w.designer->MAutoAdjust_Click();
    EXPECT_EQ(rectText(f.rect()), rectText(was));
    w.designer->MSaveShapes_Click();
    const app::LayoutFile after = savedLayout();
    ASSERT_EQ(after.texts.size(), before.texts.size());
    const app::TextRecord& r = after.texts[std::size_t(n - 1)];
    const app::TextRecord& t = before.texts[std::size_t(n - 1)];
    EXPECT_EQ(rectText({r.left, r.top, r.width, r.height}), rectText({t.left, t.top, t.width, t.height}));
}

TEST_F(AutoAdjustCommand, RedrawsTheCardTheFillsErased) {
    startView("Zoom=5\r\n");
    if (HasFatalFailure()) return;
    MainWindow& w = win();
    w.designer->MShowShapes_Click();
    const QImage before = w.ui->P1->Image().copy();
    w.designer->MAutoAdjust_Click();
    EXPECT_EQ(w.ui->P1->Image(), before);
}

// A layout with fields off the card, on top of each other and of no size: design mode, auto-adjust
// and Save Design take it without a crash.
TEST_F(AutoAdjustCommand, ABadLayoutIsEnteredAdjustedAndSaved) {
    startView();
    if (HasFatalFailure()) return;
    MainWindow& w = win();
    MainControls& c = *w.ui;
    struct Row {
        double left, top, width, height;
    };
    const Row rows[] = {{-5000, -5000, 300, 300}, {1e7, 1e7, 300, 300}, {600, 600, 0, 0},
                        {600, 600, -40, -40},     {0, 0, 3e6, 3e6},     {600, 600, 300, 300}};
    int i = 1;
    for (const Row& r : rows) {
        (*c.AMark)(i).Move(r.left, r.top, r.width, r.height);
        (*c.AText)(i).Move(r.left, r.top, r.width, r.height);
        ++i;
    }
    w.designer->MShowShapes_Click();
    ASSERT_TRUE(w.designMode());
    w.designer->MAutoAdjust_Click();
    w.designer->MSaveShapes_Click();
    EXPECT_TRUE(w.designMode());
    EXPECT_TRUE(c.P1->Visible());
    auto in = platform::TextReader::fromBytes(home.read(QStringLiteral("Definitions.Ini")));
    QString version;
    const app::LayoutFile back = app::readLayout(in, version);
    EXPECT_EQ(int(back.marks.size()), c.AMark->UBound());
    EXPECT_EQ(int(back.texts.size()), c.AText->UBound());
}

}  // namespace
