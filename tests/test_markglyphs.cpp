// The marks as they are drawn: with "Fill-in Checkmarks" the filled square lies where the
// checkmark would, inside the printed box, at every zoom level (within two pixels, the rounding
// of the smallest sizes).
#include "test_view_fixture.h"

#include <QPainter>

namespace {

// The ink of one label drawn alone on white, in pixels.
QRect inkOf(const forms::Label& mark, int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        const int tpp = forms::twipsPerPixel();
        const QRect r(forms::toPx(mark.Left(), tpp), forms::toPx(mark.Top(), tpp), forms::toPx(mark.Width(), tpp),
                      forms::toPx(mark.Height(), tpp));
        p.setClipRect(r);
        p.setFont(forms::toQFont(mark.font(), tpp));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignTop | Qt::AlignHCenter, forms::mapGlyphs(mark.font().Name, mark.shownText()));
    }
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

class MarkGlyphs : public ViewWindowTest {};

TEST_F(MarkGlyphs, TheFilledSquareLiesWithinTheCheckmarksInkAtEveryZoomLevel) {
    startView();
    ASSERT_TRUE(layoutBuilt());
    MainWindow& w = win();
    auto build = [&](int level, bool fillIn) {
        w.zoom.ZoomIndex = level;
        w.menu(QStringLiteral("mFillIn")).setChecked(fillIn);
        w.view->RebuildScreenImage();
    };
    for (int level = 1; level <= 11; ++level) {
        SCOPED_TRACE(testing::Message() << "zoom level " << level);
        build(level, false);
        // The first checkmark, as it is drawn without the option.
        int n = 0;
        for (int i : w.ui->AMark->indexes())
            if (i > 0 && (*w.ui->AMark)(i).Caption() == QString(QChar(252))) {
                n = i;
                break;
            }
        ASSERT_GT(n, 0);
        const int width = w.ui->P1->width(), height = w.ui->P1->height();
        const QRect check = inkOf((*w.ui->AMark)(n), width, height);
        build(level, true);
        const forms::Label& square = (*w.ui->AMark)(n);
        ASSERT_EQ(square.Caption(), QString(QChar(110)));
        const QRect filled = inkOf(square, width, height);
        ASSERT_FALSE(filled.isEmpty());
        ASSERT_FALSE(check.isEmpty());
        EXPECT_TRUE(check.adjusted(-2, -2, 2, 2).contains(filled))
            << "square " << filled.x() << "," << filled.y() << " " << filled.width() << "x" << filled.height()
            << ", checkmark " << check.x() << "," << check.y() << " " << check.width() << "x" << check.height();
    }
}

}  // namespace
