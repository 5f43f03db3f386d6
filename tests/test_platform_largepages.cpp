// Surfaces in blocks of their own: Qt's row layout, pixels that live as long as the last copy of
// the image, a block kept for the next surface of its size, given to the system when told.
#include "platform/largepages.h"

#include <QColor>
#include <QFile>
#include <QRegularExpression>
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

TEST_P(LargePageShapes, HasQtsRowsInAnAlignedBlock) {
    const Shape& s = GetParam();
    const QImage image = platform::largePageImage(s.size, s.format);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), s.size);
    EXPECT_EQ(image.format(), s.format);
    EXPECT_EQ(image.bytesPerLine(), s.bytesPerLine);
    EXPECT_EQ(image.bytesPerLine(), QImage(s.size, s.format).bytesPerLine()) << "not the rows Qt gives its own";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % (std::uintptr_t(2) << 20), 0u);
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

// What /proc/self/smaps says of the mapping that holds the address: its size and the part of it
// the system may take, in kB.
struct Mapping {
    qint64 sizeKb = -1;
    qint64 lazyFreeKb = -1;
};
Mapping mappingOf(const void* address) {
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto at = quint64(reinterpret_cast<std::uintptr_t>(address));
    static const QRegularExpression range(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) "));
    bool inside = false;
    Mapping m;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const auto r = range.match(line);
        if (r.hasMatch()) {
            if (inside) break;
            inside = r.captured(1).toULongLong(nullptr, 16) <= at && at < r.captured(2).toULongLong(nullptr, 16);
            continue;
        }
        if (!inside) continue;
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.size() < 2) continue;
        if (parts[0] == QLatin1String("Size:")) m.sizeKb = parts[1].toLongLong();
        if (parts[0] == QLatin1String("LazyFree:")) m.lazyFreeKb = parts[1].toLongLong();
    }
    return m;
}

// The next surface of a size takes the block the last one let go of; once told, the system may
// take its pages, and until then they are the program's.
TEST(SpareBlocks, TheNextSurfaceOfItsSizeTakesTheBlockAndTheSystemMayTakeItOnceTold) {
    platform::letGoOfSpareBlocks();
    int kept = 0;
    platform::onSpareBlockKept(&kept, [&kept] { ++kept; });
    const QSize card(2396, 2488);  // 23,846,912 bytes: twelve large pages, 24,576 kB
    const uchar* first = nullptr;
    {
        QImage surface = platform::largePageImage(card, QImage::Format_RGB32);
        ASSERT_FALSE(surface.isNull());
        surface.fill(Qt::white);  // every page written, as a print writes them
        first = surface.constBits();
    }
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(platform::holdsSpareBlock());
    Mapping held = mappingOf(first);
    EXPECT_EQ(held.sizeKb, 24576);
    EXPECT_EQ(held.lazyFreeKb, 0) << "given to the system before it was told";

    platform::letGoOfSpareBlocks();
    EXPECT_FALSE(platform::holdsSpareBlock());
    const Mapping given = mappingOf(first);
    EXPECT_EQ(given.sizeKb, 24576) << "the block should stay mapped for the next surface";
    // The part the system has not taken yet: all of it, unless memory ran short meanwhile.
    EXPECT_GT(given.lazyFreeKb, 0);

    {
        QImage again = platform::largePageImage(card, QImage::Format_RGB32);
        EXPECT_EQ(again.constBits(), first);
        again.fill(QColor(1, 2, 3));
        EXPECT_EQ(again.pixel(2395, 2487), qRgb(1, 2, 3));
        // Another size does not take it.
        const QImage other = platform::largePageImage(QSize(100, 100), QImage::Format_RGB32);
        EXPECT_NE(other.constBits(), first);
    }
    EXPECT_EQ(kept, 3) << "each of the three surfaces kept its block as it went";
    platform::onSpareBlockKept(&kept, nullptr);
    { const QImage after = platform::largePageImage(QSize(10, 10), QImage::Format_RGB32); }
    EXPECT_EQ(kept, 3) << "the listener was still called once cleared";
    platform::letGoOfSpareBlocks();
}

// At most two blocks are kept: a third let go of unmaps the oldest.
TEST(SpareBlocks, AtMostTwoAreKept) {
    platform::letGoOfSpareBlocks();
    std::vector<const uchar*> at;
    {
        std::vector<QImage> images;
        for (int i = 0; i < 3; ++i) {
            images.push_back(platform::largePageImage(QSize(1000 + i, 1000), QImage::Format_RGB32));
            ASSERT_FALSE(images.back().isNull());
            at.push_back(images.back().constBits());
        }
    }
    EXPECT_EQ(mappingOf(at[0]).sizeKb, -1) << "the oldest block is still mapped";
    EXPECT_EQ(mappingOf(at[1]).sizeKb, 4096);
    EXPECT_EQ(mappingOf(at[2]).sizeKb, 4096);
    platform::letGoOfSpareBlocks();
}

}  // namespace
