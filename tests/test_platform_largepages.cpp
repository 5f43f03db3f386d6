// Surfaces in blocks of their own: Qt's row layout, pixels that read as zero, that live as long
// as the last copy of the image and never as long as a copy that was made from them.
#include "platform/largepages.h"

#include <QColor>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

struct Shape {
    const char* name;
    QSize size;
    QImage::Format format;
    qsizetype bytesPerLine;  // worked out by hand: width x bits rounded up to whole 32-bit words
};

class LargePageShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(LargePageShapes, HasQtsRowsInAnAlignedBlockThatReadsAsZero) {
    const Shape& s = GetParam();
    const QImage image = platform::largePageImage(s.size, s.format);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), s.size);
    EXPECT_EQ(image.format(), s.format);
    EXPECT_EQ(image.bytesPerLine(), s.bytesPerLine);
    EXPECT_EQ(image.bytesPerLine(), QImage(s.size, s.format).bytesPerLine()) << "not the rows Qt gives its own";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % (std::uintptr_t(2) << 20), 0u);
    const uchar* bits = image.constBits();
    qsizetype nonZero = 0;
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i) nonZero += bits[i] != 0;
    EXPECT_EQ(nonZero, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargePageShapes,
                         ::testing::Values(Shape{"CardAtOwnSize", {2396, 2488}, QImage::Format_RGB32, 9584},
                                           Shape{"OddWidthRgb888", {7, 3}, QImage::Format_RGB888, 24},
                                           Shape{"Indexed", {3, 2}, QImage::Format_Indexed8, 4},
                                           Shape{"Mono", {33, 1}, QImage::Format_Mono, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LargePageImage, EmptySizeGivesANullImage) {
    EXPECT_TRUE(platform::largePageImage(QSize(0, 10), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(platform::largePageImage(QSize(10, -1), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(platform::largePageImage(QSize(10, 10), QImage::Format_Invalid).isNull());
}

// The pixels go with the last copy, not the first: reading them through the one left would fault.
TEST(LargePageImage, PixelsLiveAsLongAsTheLastCopy) {
    QImage first = platform::largePageImage(QSize(640, 480), QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    first.fill(QColor(12, 34, 56));
    const QImage second = first;
    first = QImage();
    EXPECT_EQ(second.pixel(639, 479), qRgb(12, 34, 56));
}

TEST(LargePageCopy, CopiesPixelsAndWhatTheImageSaysOfItself) {
    QImage image(5, 4, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    image.fill(0);
    image.setPixel(3, 2, 1);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(7874);
    image.setText(QStringLiteral("Made"), QStringLiteral("here"));
    QImage copy = platform::largePageCopy(image);
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy, image);
    EXPECT_NE(copy.constBits(), image.constBits());
    EXPECT_EQ(copy.pixel(3, 2), qRgb(0, 0, 255));
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(copy.dotsPerMeterX(), 3937);
    EXPECT_EQ(copy.dotsPerMeterY(), 7874);
    EXPECT_EQ(copy.text(QStringLiteral("Made")), QStringLiteral("here"));
    // Drawing on the copy leaves the original as it was.
    copy.setPixel(0, 0, 1);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(platform::largePageCopy(QImage()).isNull());
}

TEST(LargePageCopy, ASharedCardSurfaceCopiesToTheSamePixels) {
    QImage surface(1078, 1120, QImage::Format_RGB32);
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) surface.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    const QImage kept = surface;  // as the kept card pictures share it
    const QImage copy = platform::largePageCopy(surface);
    EXPECT_EQ(copy, kept);
    EXPECT_EQ(copy.bytesPerLine(), kept.bytesPerLine());
    EXPECT_TRUE(copy.isDetached());
}

}  // namespace
