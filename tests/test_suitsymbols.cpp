// Suit symbols on the real card at every zoom level and text size: each symbol's ink sits on the
// line of its field's text, where the three blanks it stands over are.
#include "card/texts.h"
#include "card/view.h"
#include "support/case_names.h"
#include "test_view_fixture.h"

#include <QPainter>

namespace {

// The rows of a picture that hold ink (anything darker than light grey) within some columns.
struct Ink {
    int top = -1, bottom = -1;
    bool found() const { return top >= 0; }
};

Ink inkRows(const QImage& img, int left, int right) {
    Ink ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = std::max(0, left); x < std::min(img.width(), right); ++x)
            if (qGray(img.pixel(x, y)) < 160) {
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                break;
            }
    return ink;
}

struct SizeRow {
    const char* name;
    const char* item;  // the text-size menu item
};

VEK_ROW_NAMES(SizeRow, return caseName(row.name);)

class SuitSymbols : public ViewWindowTest, public ::testing::WithParamInterface<SizeRow> {
protected:
    const forms::Label* symbolOf(int field) {
        forms::LabelArray& s = *win().ui->SText;
        for (int i : s.indexes())
            if (i > 0 && s(i).Visible() && s(i).Tag().toInt() == field) return &s(i);
        return nullptr;
    }
    // Draws a field and its symbols alone on white: the printed card would hide where ink lies.
    QImage alone(int field) {
        MainControls& c = *win().ui;
        std::vector<forms::Label*> hidden;
        for (forms::Label* l : c.P1->labels()) {
            const bool mine = l == &(*c.AText)(field) || (l->array() == c.SText.get() && l->Tag().toInt() == field);
            if (!mine && l->Visible()) {
                l->setVisible(false);
                hidden.push_back(l);
            }
        }
        QImage img(c.P1->width(), c.P1->height(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        c.P1->drawLabels(p);
        p.end();
        for (forms::Label* l : hidden) l->setVisible(true);
        return img;
    }
};

TEST_P(SuitSymbols, SitOnTheLineOfTheirFieldsTextAtEveryZoomLevel) {
    startView();
    ASSERT_TRUE(layoutBuilt());
    MainWindow& w = win();
    if (std::string(GetParam().item) != "mNormalTextFont") w.menu(QString::fromLatin1(GetParam().item)).action()->trigger();
    for (int level = 1; level <= 11; ++level) {
        SCOPED_TRACE(testing::Message() << "zoom level " << level);
        w.zoom.ZoomIndex = level;
        w.view->RebuildScreenImage();
        for (int code = 1; code <= 3; ++code) {
            SCOPED_TRACE(testing::Message() << "size code " << code);
            const int field = firstFieldOfCode(code);
            ASSERT_GT(field, 0);
            forms::Label& f = (*w.ui->AText)(field);
            f.setCaption(QStringLiteral("H^cH"));
            w.texts->FitText(*w.ui->CText, field);
            w.texts->SetSym(field);
            const forms::Label* s = symbolOf(field);
            ASSERT_NE(s, nullptr);
            const QImage img = alone(field);
            const int sl = forms::toPx(s->Left()), sw = forms::toPx(s->Width());
            // Left of the symbol's blanks stands the first "H" of the field's own text.
            const Ink text = inkRows(img, forms::toPx(f.Left()), sl);
            const Ink suit = inkRows(img, sl, sl + sw);
            ASSERT_TRUE(text.found());
            ASSERT_TRUE(suit.found());
            EXPECT_NEAR(suit.bottom, text.bottom, 1) << "the symbol stands on the text's baseline";
            EXPECT_GE(suit.top, forms::toPx(f.Top())) << "the symbol reaches above its field";
            EXPECT_LE(suit.top, text.top) << "the symbol is smaller than the text's capitals";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TextSizes, SuitSymbols,
                         ::testing::Values(SizeRow{"smaller", "mSmallerTextFont"}, SizeRow{"normal", "mNormalTextFont"},
                                           SizeRow{"larger", "mLargerTextFont"}, SizeRow{"big", "mBigTextFont"}),
                         RowName());

}  // namespace
