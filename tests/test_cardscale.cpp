// The packed card smoothed down straight from its runs: every pixel as Qt's own smooth scale of
// the unpacked picture gives it, at the card view's sizes and at odd ones.
#include "card/cardscale.h"

#include <QRandomGenerator>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string sizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// The first pixel that differs, for the message.
std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return "size or format " + sizeText(a.size()) + " against " + sizeText(b.size());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) +
                       " against " + std::to_string(b.pixel(x, y));
    return "none";
}

void expectAsQt(const QByteArray& packed, const QImage& picture, QSize size) {
    SCOPED_TRACE(sizeText(picture.size()) + " to " + sizeText(size));
    const QImage expected = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage got = card::smoothScaledPacked(packed, size);
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.format(), QImage::Format_RGB32);
    EXPECT_TRUE(got == expected) << firstDifference(got, expected);
}

TEST(CardScale, TheBuiltInCardAtEveryZoomLevelAndTheFitIsQtsSmoothScale) {
    const QByteArray packed = card::builtInCardPacked();
    const QImage card = card::builtInCardPicture();
    ASSERT_EQ(card.size(), QSize(2396, 2473));
    // The zoom levels below the full size, the fit to an 800-pixel screen, and the print sizes
    // of a 300-dpi and a 600-dpi page 8.1 inches wide at the most.
    const double factors[] = {0.2, 0.25, 1.0 / 3, 0.425, 0.5, 0.6, 2.0 / 3, 0.75, 0.8, 0.9, 796.0 / 2396};
    for (const double f : factors) expectAsQt(packed, card, QSize(qRound(2396 * f), qRound(2473 * f)));
    for (const QSize s : {QSize(2395, 2472), QSize(1198, 1237), QSize(797, 828), QSize(2, 2), QSize(1, 1), QSize(2395, 1),
                          QSize(1, 2472), QSize(1017, 2000), QSize(1500, 1500), QSize(2000, 2000)})
        expectAsQt(packed, card, s);
    // The row offsets found beforehand give the same pixels.
    const card::PackedRows rows = card::packedRows(packed);
    EXPECT_TRUE(card::smoothScaledPacked(packed, QSize(1018, 1051), &rows) ==
                card.scaled(1018, 1051, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// A picture of few colours in runs of every length, some across rows, some rows repeated.
QImage runsPicture(int width, int height, quint32 seed) {
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(195, 17, 25), qRgb(62, 153, 206), qRgb(0, 0, 0), qRgb(1, 254, 128)};
    QRgb c = colours[0];
    int left = 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        if (y > 0 && random.bounded(4) == 0) {
            std::copy_n(reinterpret_cast<const QRgb*>(img.constScanLine(y - 1)), width, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (left == 0) {
                c = colours[random.bounded(5)];
                left = random.bounded(3) == 0 ? int(random.bounded(1, 3 * width)) : int(random.bounded(1, 9));
            }
            row[x] = c;
            --left;
        }
    }
    return img;
}

TEST(CardScale, OddPicturesAtOddSizesAreQtsSmoothScale) {
    struct Case {
        QSize picture;
        QSize size;
    };
    const Case cases[] = {
        {{41, 17}, {40, 16}}, {{41, 17}, {7, 3}},     {{41, 17}, {1, 1}},     {{41, 17}, {20, 16}}, {{41, 17}, {40, 1}},
        {{997, 613}, {996, 612}}, {{997, 613}, {331, 203}}, {{997, 613}, {500, 1}}, {{997, 613}, {3, 611}},
        {{997, 613}, {13, 7}},  {{1201, 1333}, {600, 666}}, {{1201, 1333}, {1200, 17}}, {{2, 2}, {1, 1}},
        {{3, 1000}, {2, 999}},  {{1000, 3}, {999, 2}},
    };
    quint32 seed = 7;
    for (const Case& c : cases) {
        const QImage picture = runsPicture(c.picture.width(), c.picture.height(), seed++);
        const QByteArray packed = card::packPicture(picture);
        ASSERT_FALSE(packed.isEmpty());
        expectAsQt(packed, picture, c.size);
    }
}

// Into a larger image the card takes its top-left corner and leaves the rest as it was; into a
// smaller one it is cut to it.
TEST(CardScale, IntoAnImageItFillsTheCornerItHasRoomFor) {
    const QByteArray packed = card::builtInCardPacked();
    const QImage expected = card::builtInCardPicture().scaled(1018, 1051, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRgb mark = qRgb(1, 2, 3);
    for (const QSize room : {QSize(1018, 1051), QSize(1019, 1070), QSize(1017, 1051), QSize(600, 1100), QSize(1200, 7)}) {
        SCOPED_TRACE(sizeText(room));
        QImage into(room, QImage::Format_RGB32);
        into.fill(mark);
        ASSERT_TRUE(card::smoothScalePackedInto(packed, QSize(1018, 1051), into));
        const QRect corner = QRect(QPoint(0, 0), room).intersected(expected.rect());
        EXPECT_TRUE(into.copy(corner) == expected.copy(corner)) << firstDifference(into.copy(corner), expected.copy(corner));
        for (int y = 0; y < room.height(); ++y)
            for (int x = 0; x < room.width(); ++x) {
                if (!corner.contains(x, y)) {
                    ASSERT_EQ(into.pixel(x, y), mark) << x << "," << y;
                }
            }
    }
    QImage argb(100, 100, QImage::Format_ARGB32);
    EXPECT_FALSE(card::smoothScalePackedInto(packed, QSize(100, 100), argb));
    QImage none;
    EXPECT_FALSE(card::smoothScalePackedInto(packed, QSize(100, 100), none));
}

TEST(CardScale, InsideThePoolItScalesOnOneThreadToTheSamePixels) {
    const QByteArray packed = card::builtInCardPacked();
    // Large enough to be split over threads when asked for from outside the pool.
    const QImage expected = card::smoothScaledPacked(packed, QSize(2200, 2300));
    QImage got;
    QThreadPool pool;
    pool.start([&] { got = card::smoothScaledPacked(packed, QSize(2200, 2300)); });
    pool.waitForDone();
    ASSERT_FALSE(got.isNull());
    EXPECT_TRUE(got == expected);
}

TEST(CardScale, SizesNotSmallerAndDamagedBytesGiveNoPicture) {
    const QImage picture = runsPicture(60, 40, 3);
    const QByteArray packed = card::packPicture(picture);
    for (const QSize s : {QSize(60, 40), QSize(60, 20), QSize(30, 40), QSize(61, 20), QSize(0, 10), QSize(10, 0), QSize(-1, 5)})
        EXPECT_TRUE(card::smoothScaledPacked(packed, s).isNull()) << sizeText(s);
    EXPECT_FALSE(card::smoothScaledPacked(packed, QSize(59, 39)).isNull());
    EXPECT_TRUE(card::smoothScaledPacked(packed.left(packed.size() / 2), QSize(30, 20)).isNull());
    EXPECT_TRUE(card::smoothScaledPacked(QByteArray(), QSize(30, 20)).isNull());
    QByteArray wrongMagic = packed;
    wrongMagic[0] = 'X';
    EXPECT_TRUE(card::smoothScaledPacked(wrongMagic, QSize(30, 20)).isNull());
}

}  // namespace
