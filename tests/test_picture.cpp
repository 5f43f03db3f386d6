// The card picture at its zoom size: smooth scaling at the factor, the white strip below, and no
// redrawing while the factor stays the same.
#include "app/tracelog.h"
#include "card/cardpack.h"
#include "card/cardpicture.h"
#include "support/window_fixture.h"
#include "support/fixtures.h"
#include "forms/font.h"
#include "forms/label.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegion>

namespace {

// A picture whose fine checkerboard turns grey when smoothed, and stays black and white otherwise.
QImage checkerboard(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.setPixel(x, y, ((x + y) % 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return img;
}

QByteArray smallLayout() { return fixtureBytes(QStringLiteral("layout/small-15.ini")); }

class PictureTest : public WindowTest {
protected:
    void SetUp() override {
        forms::setTwipsPerPixelOverride(15);
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
        home.write(QStringLiteral("Definitions.Ini"), smallLayout());
        start();
        ASSERT_FALSE(ended);
        src = std::make_unique<forms::PictureBox>(win().form);
        dest = std::make_unique<forms::PictureBox>(win().form);
        src->hide();
        src->resize(200, 100);
        src->setPicture(checkerboard(200, 100));
    }
    void TearDown() override {
        dest.reset();
        src.reset();
        WindowTest::TearDown();
    }
    // Traced lines since the buffer was last looked at, oldest first.
    QStringList traced(const QString& prefix) {
        QStringList out;
        for (const QString& line : win().trace->buffer())
            if (line.contains(prefix)) out.prepend(line);
        return out;
    }
    std::unique_ptr<forms::PictureBox> src, dest;
};

TEST_F(PictureTest, SmoothScalingAtTheFactorPlusTheWhiteStrip) {
    win().cardPicture->SetImageSize(*dest, *src, 0.5, false, false);
    // Half the source, then 7.5 pixels (112.5 twips) of white strip.
    EXPECT_EQ(dest->width(), 100);
    EXPECT_EQ(dest->Width(), 1500);
    EXPECT_EQ(dest->Height(), 50 * 15 + 112.5 + 7.5);  // the strip's half pixel rounds up
    const QImage surface = dest->Image();
    const QImage expected = checkerboard(200, 100).scaled(100, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(surface.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    // Smoothed: the checkerboard became grey.
    EXPECT_NE(qRed(surface.pixel(40, 20)), 0);
    EXPECT_NE(qRed(surface.pixel(40, 20)), 255);
    for (int y = 50; y < surface.height(); ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(surface.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    // The drawing is on the surface; the picture property stays empty.
    EXPECT_TRUE(dest->Picture().isNull());
}

TEST_F(PictureTest, SameFactorIsNotRedrawnUnlessForced) {
    win().cardPicture->SetImageSize(*dest, *src, 0.6, false, false);
    dest->FillRect(0, 0, 150, 150, forms::RGB(255, 0, 0));  // a mark of our own on the surface
    ASSERT_EQ(dest->Image().pixel(2, 2), qRgb(255, 0, 0));
    const int drawn = int(traced(QStringLiteral("SetImageSize results")).size());
    win().cardPicture->SetImageSize(*dest, *src, 0.6, false, false);
    EXPECT_EQ(dest->Image().pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(int(traced(QStringLiteral("SetImageSize results")).size()), drawn);
    EXPECT_EQ(traced(QStringLiteral("SetImageSize ")).last().section(QLatin1Char(' '), -3), QStringLiteral("0.6, 0, 0"));
    win().cardPicture->SetImageSize(*dest, *src, 0.6, false, true);
    EXPECT_NE(dest->Image().pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(int(traced(QStringLiteral("SetImageSize results")).size()), drawn + 1);
}

TEST_F(PictureTest, FactorOutOfRangeDrawsAtHalfWithTheStripOfTheFactorAsked) {
    win().cardPicture->SetImageSize(*dest, *src, 0.19, false, false);
    EXPECT_EQ(dest->width(), 100);
    EXPECT_DOUBLE_EQ(win().cardPicture->lastScale(), 0.5);
    // 50 pixels of card, then 0.19 x 15 = 2.85 pixels of strip.
    EXPECT_EQ(dest->height(), 53);
    win().cardPicture->SetImageSize(*dest, *src, 1.01, false, false);
    EXPECT_EQ(dest->width(), 100);
    EXPECT_EQ(dest->height(), 50 + 15);
}

TEST_F(PictureTest, VisibilityIsKept) {
    dest->hide();
    win().cardPicture->SetImageSize(*dest, *src, 0.5, false, true);
    EXPECT_TRUE(dest->isHidden());
    dest->show();
    win().cardPicture->SetImageSize(*dest, *src, 0.25, false, true);
    EXPECT_FALSE(dest->isHidden());
}

TEST_F(PictureTest, CardIsDrawnAtTheZoomOrTheFitFactor) {
    MainWindow& m = win();
    const int baseWidth = m.ui->PBase->width();
    ASSERT_GT(baseWidth, 1000);
    EXPECT_EQ(m.ui->P1->width(), qRound(baseWidth * m.zoom.ZoomFactors[m.zoom.ZoomIndex]));
    m.zoom.ZoomFactors[0] = 0.3;
    m.menu(QStringLiteral("MFitScreenWidth")).setChecked(true);
    m.cardPicture->RestoreBackgroundPicture(false);
    EXPECT_EQ(m.ui->P1->width(), qRound(baseWidth * 0.3));
    EXPECT_EQ(m.ui->P1->height(), qRound(m.ui->PBase->height() * 0.3) + qRound(0.3 * 15));
    m.menu(QStringLiteral("MFitScreenWidth")).setChecked(false);
    m.cardPicture->RestoreBackgroundPicture(false);
    EXPECT_EQ(m.ui->P1->width(), qRound(baseWidth * m.zoom.ZoomFactors[m.zoom.ZoomIndex]));
}

TEST_F(PictureTest, ARebuildAtTheSameZoomDoesNotRedrawTheCard) {
    MainWindow& m = win();
    m.ui->P1->FillRect(0, 0, 150, 150, forms::RGB(255, 0, 0));
    m.frame->Initialize();
    EXPECT_EQ(m.ui->P1->Image().pixel(2, 2), qRgb(255, 0, 0));
    m.zoom.ZoomIndex = 5;
    m.frame->Initialize();
    EXPECT_NE(m.ui->P1->Image().pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(m.ui->P1->width(), qRound(m.ui->PBase->width() * 0.5));
}

// A surface or a picture given as the way to make it is made when it is first needed, once; a
// picture that can be made again is let go of on request and made again when asked for.
TEST_F(PictureTest, SurfacesAndPicturesGivenToBeMadeAreMadeWhenFirstNeeded) {
    int surfaces = 0, pictures = 0;
    dest->resize(20, 10);
    dest->setSurface([&] {
        ++surfaces;
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(qRgb(1, 2, 3));
        return img;
    });
    EXPECT_EQ(surfaces, 0);
    EXPECT_EQ(dest->Point(15, 15), forms::RGB(1, 2, 3));
    EXPECT_EQ(dest->Image().size(), QSize(20, 10));
    EXPECT_EQ(surfaces, 1);
    dest->setSurface([&] { return ++surfaces, QImage(); });
    dest->Cls();  // cleared before it was needed: never made
    EXPECT_EQ(dest->Point(15, 15), dest->BackColor());
    EXPECT_EQ(surfaces, 1);

    src->setPicture([&] { return ++pictures, checkerboard(4, 4); });
    EXPECT_EQ(pictures, 0);
    EXPECT_FALSE(src->holdsPicture());
    EXPECT_TRUE(src->Picture() == checkerboard(4, 4));
    EXPECT_TRUE(src->Picture() == checkerboard(4, 4));
    EXPECT_EQ(pictures, 1);
    src->releasePicture();
    EXPECT_FALSE(src->holdsPicture());
    EXPECT_EQ(src->Picture().size(), QSize(4, 4));
    EXPECT_EQ(pictures, 2);
    // A picture given whole is not let go of.
    src->setPicture(checkerboard(3, 3));
    src->releasePicture();
    EXPECT_TRUE(src->holdsPicture());
}

// A box that holds only its colour and a picture (a frozen copy of the card) is shown without its
// surface being made, with the pixels the surface would have: the colour it was cleared to (not a
// back colour set later), the picture in the top-left corner, the labels over it.
TEST_F(PictureTest, ABoxOfAPictureIsShownWithoutItsSurfaceBeingMade) {
    const QRgb cleared = qRgb(250, 240, 5);
    dest->resize(40, 25);
    dest->setBackColor(forms::RGB(250, 240, 5));
    dest->setPicture(checkerboard(12, 8));  // cleared in the yellow
    dest->setBackColor(forms::RGB(10, 200, 30));
    forms::Label mark;
    mark.setContainer(dest.get());
    mark.setBackStyle(1);
    mark.setBackColor(forms::RGB(0, 0, 255));
    mark.Move(forms::toTwips(20), forms::toTwips(2), forms::toTwips(4), forms::toTwips(3));
    mark.setVisible(true);

    QImage expected(40, 25, QImage::Format_RGB32);
    expected.fill(cleared);
    const QImage picture = checkerboard(12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) expected.setPixel(x, y, picture.pixel(x, y));
    for (int y = 2; y < 5; ++y)
        for (int x = 20; x < 24; ++x) expected.setPixel(x, y, qRgb(0, 0, 255));

    for (const QRect& part : {QRect(0, 0, 40, 25), QRect(5, 3, 30, 19)}) {
        QImage shown(part.size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        dest->render(&shown, QPoint(), QRegion(part));
        EXPECT_TRUE(shown == expected.copy(part)) << part.x();
    }
    EXPECT_FALSE(dest->holdsSurface()) << "showing the box made its surface";
    // Read, the surface has the same pixels.
    EXPECT_TRUE(dest->composed() == expected);
    EXPECT_TRUE(dest->holdsSurface());
}

// Labels restack to the front or the back past the others, each once in the box's list.
TEST_F(PictureTest, LabelsComeToTheFrontOrGoToTheBackOnce) {
    forms::Label a, b, c, d;
    for (forms::Label* l : {&a, &b, &c, &d}) l->setContainer(dest.get());
    using Order = std::vector<forms::Label*>;
    EXPECT_EQ(dest->labels(), (Order{&a, &b, &c, &d}));
    b.ZOrder(0);
    EXPECT_EQ(dest->labels(), (Order{&a, &c, &d, &b}));
    b.ZOrder(0);
    EXPECT_EQ(dest->labels(), (Order{&a, &c, &d, &b}));
    d.ZOrder(1);
    EXPECT_EQ(dest->labels(), (Order{&d, &a, &c, &b}));
    a.ZOrder(1);
    EXPECT_EQ(dest->labels(), (Order{&a, &d, &c, &b}));
    a.ZOrder(1);
    EXPECT_EQ(dest->labels(), (Order{&a, &d, &c, &b}));
    a.ZOrder(0);
    EXPECT_EQ(dest->labels(), (Order{&d, &c, &b, &a}));
    c.setContainer(dest.get());  // already there: not added twice
    c.setContainer(src.get());
    EXPECT_EQ(dest->labels(), (Order{&d, &b, &a}));
    EXPECT_EQ(src->labels(), (Order{&c}));
    for (forms::Label* l : {&a, &b, &c, &d}) l->setContainer(nullptr);
}

// A label's shown text follows every change that changes it: the caption (to another of the same
// length too), the access-key setting and a symbol face; and a label holding a very long caption
// draws on its box what the whole text draws.
TEST_F(PictureTest, ALabelShowsItsCaptionThroughEveryChange) {
    forms::Label l;
    l.setCaption(QStringLiteral("A&&B ") + QChar(169));
    EXPECT_EQ(l.shownText(), QStringLiteral("A&B ") + QChar(169));
    l.setCaption(QStringLiteral("C&&D ") + QChar(169));
    EXPECT_EQ(l.shownText(), QStringLiteral("C&D ") + QChar(169));
    l.setUseMnemonic(false);
    EXPECT_EQ(l.shownText(), QStringLiteral("C&&D ") + QChar(169));
    l.setUseMnemonic(true);
    l.setFontName(QStringLiteral("Symbol"));
    EXPECT_EQ(l.shownText(), QStringLiteral("C&D ") + QChar(0x2665));
    l.setFontName(QStringLiteral("Arial"));
    EXPECT_EQ(l.shownText(), QStringLiteral("C&D ") + QChar(169));

    dest->resize(300, 60);
    QString caption;
    while (caption.size() < 200000) caption += QStringLiteral("2/1 GF && \"weak\" twos %1; ").arg(caption.size());
    l.setCaption(caption);
    l.Move(15 * forms::twipsPerPixel(), 9 * forms::twipsPerPixel(), 250 * forms::twipsPerPixel(),
           20 * forms::twipsPerPixel());
    l.setContainer(dest.get());
    for (int alignment : {0, 1, 2}) {
        SCOPED_TRACE(alignment);
        l.setAlignment(alignment);
        QImage expected;
        {
            // The box's surface, the label hidden, and the whole shown text drawn over it as the label is.
            l.setVisible(false);
            expected = dest->composed();
            l.setVisible(true);
            QPainter p(&expected);
            const QRect r = dest->labelRect(l);
            p.setClipRect(r);
            p.setFont(forms::drawingFont(l.font(), forms::twipsPerPixel()));
            p.setPen(forms::toQColor(l.ForeColor()));
            p.drawText(r, Qt::AlignTop | (alignment == 2 ? Qt::AlignHCenter : alignment == 1 ? Qt::AlignRight : Qt::AlignLeft),
                       l.shownText());
        }
        EXPECT_EQ(dest->composed(), expected);
        EXPECT_EQ(dest->composed(), expected);
    }
    l.setContainer(nullptr);
}

// Taking the frontmost or the backmost label away leaves the rest in order, and the labels that
// come and go after it stack at the ends they are sent to; a label destroyed leaves its box's list.
TEST_F(PictureTest, LabelsTakenFromEitherEndLeaveTheOrderWhole) {
    forms::Label a, b, c;
    auto e = std::make_unique<forms::Label>();
    for (forms::Label* l : {&a, &b, &c, e.get()}) l->setContainer(dest.get());
    using Order = std::vector<forms::Label*>;
    a.setContainer(nullptr);  // the backmost
    EXPECT_EQ(dest->labels(), (Order{&b, &c, e.get()}));
    e.reset();  // the frontmost
    EXPECT_EQ(dest->labels(), (Order{&b, &c}));
    a.setContainer(dest.get());
    a.ZOrder(1);
    EXPECT_EQ(dest->labels(), (Order{&a, &b, &c}));
    c.ZOrder(1);
    b.ZOrder(0);
    EXPECT_EQ(dest->labels(), (Order{&c, &a, &b}));
    // The topmost of the labels under a point takes the mouse.
    for (forms::Label* l : {&a, &b, &c}) l->Move(0, 0, 10 * forms::twipsPerPixel(), 10 * forms::twipsPerPixel());
    EXPECT_EQ(dest->labelAt(QPoint(2, 2)), &b);
    b.ZOrder(1);
    EXPECT_EQ(dest->labelAt(QPoint(2, 2)), &a);
    for (forms::Label* l : {&a, &b, &c}) l->setContainer(nullptr);
    EXPECT_TRUE(dest->labels().empty());
    EXPECT_EQ(dest->labelAt(QPoint(2, 2)), nullptr);
}

// A blank card given packed is drawn and shown as the same picture given whole would be, at every
// factor and at its own size (where it is shown from the packed form, part by part, until its surface
// is read), and is never unpacked whole for it: the smaller sizes come straight from its runs.
// A card at its own size whose pixels a box of the window still holds when the window goes lets go
// of them after the card picture is gone: what that sets going for the idle time finds nothing to
// free and touches nothing of the window (the sanitizer build stops on a freed object otherwise).
TEST_F(PictureTest, ACardAtItsOwnSizeLetGoOfAsTheWindowGoesLeavesNothingToRunAfterIt) {
    auto* packedSrc = new forms::PictureBox(win().form);
    packedSrc->hide();
    auto* box = new forms::PictureBox(win().form);
    const QByteArray packed = card::packPicture(checkerboard(200, 100));
    ASSERT_FALSE(packed.isEmpty());
    win().cardPicture->setPackedBlank(*packedSrc, packed);
    win().cardPicture->SetImageSize(*box, *packedSrc, 1.0, false, true);
    ASSERT_FALSE(box->Image().isNull());
    ASSERT_TRUE(box->holdsSurface());
    // The boxes go with the window, after its card picture.
    dest.reset();
    src.reset();
    w->Ended = true;
    w->close();
    w.reset();
    pump(100);
}

TEST_F(PictureTest, APackedBlankDrawsAsTheWholePictureWithoutBeingUnpackedWhole) {
    auto packedSrc = std::make_unique<forms::PictureBox>(win().form);
    packedSrc->hide();
    auto other = std::make_unique<forms::PictureBox>(win().form);
    const QByteArray packed = card::packPicture(checkerboard(200, 100));
    ASSERT_FALSE(packed.isEmpty());
    win().cardPicture->setPackedBlank(*packedSrc, packed);
    EXPECT_EQ(packedSrc->size(), QSize(200, 100));
    EXPECT_FALSE(packedSrc->holdsPicture());
    for (double f : {0.5, 1.0, 0.3, 1.0, 0.75}) {
        win().cardPicture->SetImageSize(*dest, *src, f, false, true);
        win().cardPicture->SetImageSize(*other, *packedSrc, f, false, true);
        ASSERT_EQ(other->size(), dest->size()) << f;
        // Shown, whole and in part (across the card's edge and the strip), before it is read.
        QImage shown(other->size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        other->render(&shown);
        EXPECT_TRUE(shown == dest->Image()) << f;
        const QRect part(37, 90, 60, 20);
        QImage shownPart(part.size(), QImage::Format_RGB32);
        shownPart.fill(Qt::black);
        other->render(&shownPart, QPoint(), QRegion(part));
        EXPECT_TRUE(shownPart == dest->Image().copy(part)) << f;
        // At its own size the card is shown without its surface being made.
        if (f == 1.0) {
            EXPECT_FALSE(other->holdsSurface());
        }
        EXPECT_TRUE(other->Image() == dest->Image()) << f;
        EXPECT_TRUE(other->holdsSurface());
        EXPECT_FALSE(packedSrc->holdsPicture()) << f;
    }
    // Asked for, the whole picture is still there.
    EXPECT_TRUE(packedSrc->Picture() == checkerboard(200, 100));
}

// A box flattened with its labels holds as its picture what it showed, and a later card of the same
// size is not touched by the labels drawn on the earlier one; a box painted over whole reads as that
// colour everywhere, grown as well, as it would had every pixel been painted.
TEST_F(PictureTest, FlatteningAndPaintingOverTheWholeBoxGiveThePixelsOfDoingItPixelByPixel) {
    auto packedSrc = std::make_unique<forms::PictureBox>(win().form);
    packedSrc->hide();
    win().cardPicture->setPackedBlank(*packedSrc, card::packPicture(checkerboard(200, 100)));
    win().cardPicture->SetImageSize(*dest, *packedSrc, 1.0, false, true);
    const QImage blank = dest->Image().copy();
    forms::Label label;
    label.setContainer(dest.get());
    label.setBackStyle(1);
    label.setBackColor(forms::RGB(200, 10, 10));
    label.Move(30 * 15, 20 * 15, 40 * 15, 10 * 15);
    label.setVisible(true);
    const QImage shown = dest->composed();
    EXPECT_FALSE(shown == blank);
    dest->setPictureToComposed();
    EXPECT_TRUE(dest->Picture() == shown);
    EXPECT_TRUE(dest->Image() == shown);
    label.setContainer(nullptr);
    win().cardPicture->SetImageSize(*dest, *packedSrc, 1.0, false, true);
    EXPECT_TRUE(dest->Image() == blank);

    const long green = forms::RGB(0, 160, 0);
    dest->setPicture(checkerboard(dest->width(), dest->height()));
    dest->FillRect(0, 0, dest->ScaleWidth(), dest->ScaleHeight(), green);
    EXPECT_EQ(dest->Point(15 * 15, 15 * 15), green);
    QImage all(dest->size(), QImage::Format_RGB32);
    all.fill(forms::toQColor(green));
    EXPECT_TRUE(dest->Image() == all);
    EXPECT_TRUE(dest->Picture() == checkerboard(dest->width(), dest->height()));  // the picture stays
    // Painted over, then grown: the new part is the back colour, as a resize of the painted surface gives.
    dest->FillRect(0, 0, dest->ScaleWidth(), dest->ScaleHeight(), green);
    dest->resize(dest->width() + 10, dest->height());
    EXPECT_EQ(dest->Point((dest->width() - 3) * 15, 15), dest->BackColor());
    EXPECT_EQ(dest->Point(15, 15), green);
    // Part of the box only: what is outside stays.
    dest->setPicture(checkerboard(dest->width(), dest->height()));
    dest->FillRect(0, 0, 10 * 15, 10 * 15, green);
    EXPECT_EQ(dest->Point(15 * 15, 15 * 15), forms::fromQColor(checkerboard(dest->width(), dest->height()).pixelColor(15, 15)));
    EXPECT_EQ(dest->Point(5 * 15, 5 * 15), green);
}

}  // namespace
