// A text field on the real card takes a click on the printed line its text sits on, at every zoom
// level and text size: the line is found in the blank card's pixels under each field's label.
#include "card/marks.h"
#include "card/view.h"
#include "design/designer.h"
#include "support/case_names.h"
#include "test_view_fixture.h"

#include <QTest>

namespace {

// The first run of ink rows at one column of the blank card, from a label's top down to three
// label heights below it: the printed line under the field (pixels on the card picture).
struct Line {
    int x = 0, top = -1, bottom = -1;
    bool found() const { return top >= 0; }
};

Line lineUnder(const QImage& card, const forms::Label& f, int column) {
    Line line;
    line.x = column;
    const int top = forms::toPx(f.Top()), height = forms::toPx(f.Height());
    const QRgb paper = card.pixel(0, 0);
    for (int y = std::max(0, top); y < std::min(card.height(), top + 3 * height); ++y) {
        const bool ink = card.pixel(column, y) != paper;
        if (ink && line.top < 0) line.top = y;
        if (!ink && line.top >= 0) break;
        if (ink) line.bottom = y;
    }
    return line;
}

// Where the line of a field is looked for: half way across, a third for the large fields (as the
// designer's line search probes them), and near both ends.
std::vector<int> columnsOf(const forms::Label& f, int sizeCode) {
    const int left = forms::toPx(f.Left()), width = forms::toPx(f.Width());
    return {left + (sizeCode == 3 ? width / 3 : width / 2), left + 2, left + width - 3};
}

class TextLineTest : public ViewWindowTest {
protected:
    void startCard() {
        startView();
        ASSERT_TRUE(layoutBuilt());
        win().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win()));
    }
    void zoomTo(int level) {
        win().zoom.ZoomIndex = level;
        win().view->RebuildScreenImage();
        pump();
    }
    forms::Label& field(int i) { return (*win().ui->AText)(i); }
    // Which text field a press at a pixel of the card reaches: its label, or its line below it.
    int textFieldAt(int x, int y) {
        MainControls& c = *win().ui;
        if (forms::Label* l = c.P1->labelAt(QPoint(x, y)))
            return l->array() == c.AText.get() ? l->Index() : -1;
        const int t = win().scale.TwipsPerPixel;
        return win().marks->hitTestTextLines(double(x) * t, double(y) * t);
    }
};

// ---- every field of each template, every zoom level, every text size ----

struct SizeRow {
    const char* name;
    const char* item;  // the text-size menu item
    int tpp;           // the screen's density, which picks the template
};

VEK_ROW_NAMES(SizeRow, return caseName(row.name);)

class TextLinesCovered : public TextLineTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(TextLinesCovered, EveryFieldTakesEveryRowOfItsLineAtEveryZoomLevel) {
    forms::setTwipsPerPixelOverride(GetParam().tpp);
    startCard();
    if (HasFatalFailure()) return;
    MainWindow& w = win();
    MainControls& c = *w.ui;
    ASSERT_EQ(w.scale.TwipsPerPixel, GetParam().tpp);
    if (std::string(GetParam().item) != "mNormalTextFont") w.menu(QString::fromLatin1(GetParam().item)).action()->trigger();
    int failures = 0, checked = 0, shared = 0;
    for (int level = 1; level <= 11; ++level) {
        zoomTo(level);
        const QImage card = c.P1->Image();
        for (int i = 1; i <= c.AText->UBound(); ++i) {
            const forms::Label& f = field(i);
            for (int x : columnsOf(f, w.layout.TextSizeCodes[i])) {
                const Line line = lineUnder(card, f, x);
                if (!line.found()) {
                    if (++failures <= 10) ADD_FAILURE() << "level " << level << ": no line under text " << i << " at x " << x;
                    continue;
                }
                for (int y = line.top; y <= line.bottom; ++y) {
                    ++checked;
                    const int got = textFieldAt(x, y);
                    // In the smallest view of a 12-twips screen, rows of fields stand under 10 pixels
                    // apart and the label of the field below may begin on the line: a label takes
                    // its own pixels.
                    if (got > 0 && got != i && level == 1 && GetParam().tpp == 12 && c.P1->labelAt(QPoint(x, y)) &&
                        field(got).Top() > f.Top()) {
                        ++shared;
                        continue;
                    }
                    if (got != i && ++failures <= 10)
                        ADD_FAILURE() << "level " << level << ": the line of text " << i << " at (" << x << ", " << y
                                      << ") reaches " << (got < 0 ? "another label" : got ? "text " + std::to_string(got) : "no field")
                                      << "; label rows " << forms::toPx(f.Top()) << " to "
                                      << forms::toPx(f.Top()) + forms::toPx(f.Height()) - 1 << ", line rows " << line.top
                                      << " to " << line.bottom;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(checked, 11 * 100 * 3);
    EXPECT_LT(shared, checked / 100) << "rows of a line under the next field's label";
}

INSTANTIATE_TEST_SUITE_P(TextSizes, TextLinesCovered,
                         ::testing::Values(SizeRow{"smaller_tpp15", "mSmallerTextFont", 15},
                                           SizeRow{"normal_tpp15", "mNormalTextFont", 15},
                                           SizeRow{"larger_tpp15", "mLargerTextFont", 15},
                                           SizeRow{"big_tpp15", "mBigTextFont", 15},
                                           SizeRow{"smaller_tpp13", "mSmallerTextFont", 13},
                                           SizeRow{"big_tpp13", "mBigTextFont", 13},
                                           SizeRow{"smaller_tpp12", "mSmallerTextFont", 12},
                                           SizeRow{"big_tpp12", "mBigTextFont", 12}),
                         RowName());

// ---- a click on the line, then typing, as the user does it ----

struct ClickRow {
    const char* name;
    int level;  // zoom level
    int code;   // size code of the field clicked
};

VEK_ROW_NAMES(ClickRow, return caseName(row.name);)

class TextLineClick : public TextLineTest, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(TextLineClick, OpensTheFieldAndWhatIsTypedLandsInIt) {
    startCard();
    if (HasFatalFailure()) return;
    MainWindow& w = win();
    MainControls& c = *w.ui;
    zoomTo(GetParam().level);
    const int i = firstFieldOfCode(GetParam().code);
    ASSERT_GT(i, 0);
    const forms::Label& f = field(i);
    const Line line = lineUnder(c.P1->Image(), f, columnsOf(f, GetParam().code)[0]);
    ASSERT_TRUE(line.found());
    ASSERT_GE(line.bottom, forms::toPx(f.Top()) + forms::toPx(f.Height())) << "the line lies below the label";
    ASSERT_EQ(c.P1->labelAt(QPoint(line.x, line.bottom)), nullptr);

    QTest::mouseClick(c.P1, Qt::LeftButton, Qt::NoModifier, QPoint(line.x, line.bottom));
    pump();
    forms::TextBox& box = f.Alignment() == 2 ? *c.CText : *c.LText;
    ASSERT_TRUE(box.Visible()) << "the click on the line opened no edit box";
    EXPECT_EQ(w.edit.tindex, i);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, &box);
    QTest::keyClicks(focus, QStringLiteral("Spring "));
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_sterling, QStringLiteral("\u00a3"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_Eacute, QStringLiteral("\u00e9"), Qt::NoModifier);
    w.texts->commitOpenEdit();
    EXPECT_EQ(f.Tag(), QStringLiteral("Spring \u00a3\u00e9"));
    EXPECT_TRUE(w.doc.Modified);
}

INSTANTIATE_TEST_SUITE_P(Rows, TextLineClick,
                         ::testing::Values(ClickRow{"smallest_view_small_field", 1, 1},
                                           ClickRow{"reference_view_small_field", 5, 1},
                                           ClickRow{"reference_view_names_line", 5, 3},
                                           ClickRow{"largest_view_medium_field", 11, 2},
                                           ClickRow{"largest_view_names_line", 11, 3}),
                         RowName());

// ---- what stays as it was ----

// The designer drags fields by their labels; a press beside a label drags the card, also on a line.
TEST_F(TextLineTest, InDesignModeTheLineIsTheCardsAsBefore) {
    startCard();
    if (HasFatalFailure()) return;
    MainWindow& w = win();
    MainControls& c = *w.ui;
    zoomTo(5);
    w.designer->MShowShapes_Click();
    ASSERT_TRUE(w.designMode());
    const int i = firstFieldOfCode(1);
    const forms::Label& f = field(i);
    const double left = f.Left(), top = f.Top();
    const Line line = lineUnder(c.P1->Image(), f, columnsOf(f, 1)[0]);
    ASSERT_TRUE(line.found());
    QTest::mouseClick(c.P1, Qt::LeftButton, Qt::NoModifier, QPoint(line.x, line.bottom));
    pump();
    EXPECT_FALSE(c.CText->Visible());
    EXPECT_FALSE(c.LText->Visible());
    EXPECT_EQ(f.Left(), left);
    EXPECT_EQ(f.Top(), top);
}

// The paper under a line is the field's only for a short way: further down, a press and a drag
// move the card as before.
TEST_F(TextLineTest, PaperFurtherDownStillDragsTheCard) {
    startCard();
    if (HasFatalFailure()) return;
    MainControls& c = *win().ui;
    zoomTo(5);
    // The first field with free paper within one label height under its label.
    int x = -1, y = -1;
    for (int i = 1; i <= c.AText->UBound() && y < 0; ++i) {
        const forms::Label& f = field(i);
        const int bottom = forms::toPx(f.Top()) + forms::toPx(f.Height());
        x = columnsOf(f, win().layout.TextSizeCodes[i])[0];
        for (int row = bottom; row < bottom + forms::toPx(f.Height()) && y < 0; ++row)
            if (!c.P1->labelAt(QPoint(x, row)) && textFieldAt(x, row) == 0) y = row;
    }
    ASSERT_GE(y, 0) << "no free paper under any field";
    const double left = c.P1->Left();
    QTest::mousePress(c.P1, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    for (int step = 1; step <= 3; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x + 10 * step, y), c.P1->mapToGlobal(QPointF(x + 10 * step, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c.P1, &move);
    }
    QTest::mouseRelease(c.P1, Qt::LeftButton, Qt::NoModifier, QPoint(x + 30, y));
    pump();
    EXPECT_FALSE(c.CText->Visible());
    EXPECT_FALSE(c.LText->Visible());
    EXPECT_NE(c.P1->Left(), left) << "the card was not dragged";
}

}  // namespace
