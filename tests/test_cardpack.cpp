// The packed blank card: the built-in picture is the GIF's pixels exactly, and the packed form
// takes back only what it wrote.
#include "card/cardpack.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The GIF is the reference and the packed bytes must reproduce it, so a change to the GIF needs
// the card packed anew.
TEST(CardPack, TheBuiltInCardIsTheGifsPixels) {
    const QImage gif(QStringLiteral(VEK_SOURCE_DIR "/resources/Convention card.gif"));
    // QImage is null when the file cannot be found or decoded. Stopping here keeps that apart from
    // a real difference in the pixels.
    ASSERT_FALSE(gif.isNull());
    const QImage built = card::builtInCardPicture();
    ASSERT_FALSE(built.isNull());
    EXPECT_EQ(built.size(), QSize(2396, 2473));
    EXPECT_EQ(built.format(), gif.format());
    EXPECT_TRUE(built == gif);
    // Given back to the system, the packed bytes are read again as they were.
    card::releaseBuiltInCardPages();
    EXPECT_TRUE(card::builtInCardPicture() == gif);
}

// A small picture with runs of several lengths: bands of five pixels, one colour further on each
// row, and a single pixel at the end of each striped row, as 41 is 8 * 5 + 1. The white block is 5
// * 41 = 205 pixels without a break.
QImage stripes() {
    QImage img(41, 17, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(195, 17, 25), qRgb(62, 153, 206), qRgb(0, 0, 0)};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, colours[(x / 5 + y) % 4]);
    // One long run across rows: the bottom rows all white.
    for (int y = 12; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

TEST(CardPack, APictureComesBackAsItWasPacked) {
    const QImage img = stripes();
    const QByteArray packed = card::packPicture(img);
    ASSERT_FALSE(packed.isEmpty());
    const QImage back = card::unpackPicture(packed);
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_TRUE(back == img);
}

TEST(CardPack, RowsBelowComeInTheirColourUnderThePicture) {
    const QImage img = stripes();
    const QByteArray packed = card::packPicture(img);
    EXPECT_EQ(card::packedPictureSize(packed), img.size());
    // Asks for three rows more than were packed. They lie below the picture, so its own pixels
    // keep their places.
    const QImage tall = card::unpackPicture(packed, 3, qRgb(10, 20, 30));
    ASSERT_EQ(tall.size(), QSize(img.width(), img.height() + 3));
    EXPECT_TRUE(tall.copy(0, 0, img.width(), img.height()) == img);
    for (int y = img.height(); y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x) ASSERT_EQ(tall.pixel(x, y), qRgb(10, 20, 30)) << x << "," << y;
    EXPECT_TRUE(card::unpackPicture(packed, -1).isNull());
    EXPECT_TRUE(card::packedPictureSize(packed.left(10)).isEmpty());
    // Only the first four bytes differ from a good picture; the size must not be taken from bytes
    // without the right mark.
    EXPECT_TRUE(card::packedPictureSize(QByteArray("XKP1") + packed.mid(4)).isEmpty());
    EXPECT_EQ(card::packedPictureSize(card::builtInCardPacked()), QSize(2396, 2473));
}

TEST(CardPack, APartComesBackAsThatPartOfThePicture) {
    const QImage img = stripes();
    const QByteArray packed = card::packPicture(img);
    const card::PackedRows rows = card::packedRows(packed);
    ASSERT_EQ(rows.offset.size(), std::size_t(img.height()));
    // One missing byte at the end is enough to give no row offsets at all, not a shortened list.
    EXPECT_TRUE(card::packedRows(packed.left(packed.size() - 1)).offset.empty());
    // The last two reach outside the picture and are clipped to it: the one at 30,10 comes back 11
    // by 7, the one at -5,-5 as 4 by 3.
    for (const QRect rect : {QRect(0, 0, 41, 17), QRect(3, 2, 10, 5), QRect(0, 11, 41, 3), QRect(40, 16, 1, 1),
                             QRect(30, 10, 20, 20), QRect(-5, -5, 9, 8)}) {
        SCOPED_TRACE(std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
                     std::to_string(rect.height()));
        const QImage part = card::unpackRect(packed, rect);
        EXPECT_TRUE(part == img.copy(rect.intersected(img.rect())));
        // The row offsets are optional and must not change the result, only how the rows are
        // found.
        EXPECT_TRUE(card::unpackRect(packed, rect, &rows) == part);
    }
    // Column 41 is the first one outside, so nothing is left after clipping and the picture is
    // null.
    EXPECT_TRUE(card::unpackRect(packed, QRect(41, 0, 5, 5)).isNull());
    // Rows 15 and 16 are the last two, and the bytes that hold them are in the half cut off.
    EXPECT_TRUE(card::unpackRect(packed.left(packed.size() / 2), QRect(0, 15, 5, 2)).isNull());
    const QImage built = card::builtInCardPicture();
    const card::PackedRows builtRows = card::packedRows(card::builtInCardPacked());
    for (const QRect rect : {QRect(700, 1200, 800, 770), QRect(0, 0, 2396, 2473), QRect(1500, 1900, 2000, 2000)})
        EXPECT_TRUE(card::unpackRect(card::builtInCardPacked(), rect, &builtRows) == built.copy(rect.intersected(built.rect())));
}

// Large enough to be unpacked in four parts of rows on the thread pool (over four million
// pixels), with runs that cross from one part into the next: a white block over rows 500 to
// 1100 takes in the first part's end (row 525), and row 1049 is one run with the rows around it.
QImage partsPicture() {
    QImage img(2048, 2100, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(195, 17, 25), qRgb(62, 153, 206), qRgb(0, 0, 0)};
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) row[x] = colours[(x / 7 + y / 3) % 4];
    }
    for (int y = 500; y <= 1100; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(row, row + img.width(), colours[0]);
    }
    return img;
}

TEST(CardPack, APictureUnpackedInPartsIsThePictureUnpackedInOne) {
    const QImage img = partsPicture();
    const QByteArray packed = card::packPicture(img);
    ASSERT_FALSE(packed.isEmpty());
    const card::PackedRows rows = card::packedRows(packed);
    ASSERT_EQ(rows.offset.size(), std::size_t(img.height()));
    QImage parts(img.width(), img.height() + 15, QImage::Format_RGB32);
    parts.fill(qRgb(1, 1, 1));
    ASSERT_TRUE(card::unpackPictureInto(parts, packed.constData(), packed.size(), 15, qRgb(10, 20, 30), &rows));
    EXPECT_TRUE(parts.copy(0, 0, img.width(), img.height()) == img);
    EXPECT_TRUE(parts.copy(0, img.height(), img.width(), 15) == [] {
        QImage below(2048, 15, QImage::Format_RGB32);
        below.fill(qRgb(10, 20, 30));
        return below;
    }());

    // The built-in card, as a print unpacks it with the strip below.
    const QByteArray& built = card::builtInCardPacked();
    const card::PackedRows builtRows = card::packedRows(built);
    QImage card(2396, 2473 + 15, QImage::Format_RGB32);
    ASSERT_TRUE(card::unpackPictureInto(card, built.constData(), built.size(), 15, qRgb(255, 255, 255), &builtRows));
    EXPECT_TRUE(card.copy(0, 0, 2396, 2473) == card::builtInCardPicture());

    // Rows of other bytes are not used: the picture still comes back whole.
    const card::PackedRows otherRows = card::packedRows(card::packPicture(stripes()));
    QImage alone(img.width(), img.height(), QImage::Format_RGB32);
    ASSERT_TRUE(card::unpackPictureInto(alone, packed.constData(), packed.size(), 0, 0, &otherRows));
    EXPECT_TRUE(alone == img);
}

TEST(CardPack, DamageInALaterPartGivesNoPicture) {
    const QImage img = partsPicture();
    const QByteArray packed = card::packPicture(img);
    const card::PackedRows rows = card::packedRows(packed);
    ASSERT_EQ(rows.offset.size(), std::size_t(img.height()));
    QImage into(img.width(), img.height(), QImage::Format_RGB32);
    // A colour the picture does not have, in the run that starts the fourth part's row 1700.
    QByteArray badColour = packed;
    badColour[rows.offset[1700]] = char(200);
    EXPECT_FALSE(card::unpackPictureInto(into, badColour.constData(), badColour.size(), 0, 0, &rows));
    // The last byte gone: the last run is cut short.
    const QByteArray cut = packed.left(packed.size() - 1);
    EXPECT_FALSE(card::unpackPictureInto(into, cut.constData(), cut.size(), 0, 0, &rows));
    // Bytes left over after the last run.
    const QByteArray longer = packed + QByteArray(1, char(0));
    EXPECT_FALSE(card::unpackPictureInto(into, longer.constData(), longer.size(), 0, 0, &rows));
}

TEST(CardPack, PicturesItCannotHoldAreNotPacked) {
    QImage many(300, 1, QImage::Format_RGB32);
    // Gives 300 different colours: red starts again at 256, but green has then moved on from 0 to
    // 1.
    for (int x = 0; x < 300; ++x) many.setPixel(x, 0, qRgb(x % 256, x / 256, 7));
    EXPECT_TRUE(card::packPicture(many).isEmpty());
    // The pixels are the same as in a picture that packs well; the format with alpha alone is the
    // reason for the refusal.
    EXPECT_TRUE(card::packPicture(stripes().convertToFormat(QImage::Format_ARGB32)).isEmpty());
    EXPECT_TRUE(card::packPicture(QImage()).isEmpty());
}

TEST(CardPack, DamagedBytesGiveNoPicture) {
    const QByteArray packed = card::packPicture(stripes());
    ASSERT_GT(packed.size(), 40);
    EXPECT_TRUE(card::unpackPicture(packed.left(packed.size() - 1)).isNull());  // a run cut short
    EXPECT_TRUE(card::unpackPicture(packed + char(0) + char(1)).isNull());       // pixels past the end
    EXPECT_TRUE(card::unpackPicture(packed.left(10)).isNull());                   // the head cut
    QByteArray wrongMagic = packed;
    wrongMagic[0] = 'X';
    EXPECT_TRUE(card::unpackPicture(wrongMagic).isNull());
    // The first run's colour is past the colours listed.
    QByteArray badColour = packed;
    // Read as unsigned, so that a count above 127 would not turn negative and spoil the position
    // below.
    const int colours = int(uchar(packed[12]));
    // The runs begin after a head of 16 bytes and four bytes for each colour: with the four
    // colours of stripes that is byte 32. Colour 200 is far past those listed.
    badColour[16 + 4 * colours] = char(200);
    EXPECT_TRUE(card::unpackPicture(badColour).isNull());
    EXPECT_TRUE(card::unpackPicture(QByteArray()).isNull());
}

}  // namespace
