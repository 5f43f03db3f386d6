// The GIF writer: exact colours when there are few, close colours when there are many, and no
// damage to an existing file when a write fails.
#include "platform/gifwriter.h"
#include "support/notafile.h"
#include "support/printto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

using platform::writeGif;

namespace {

// Each step right moves the colour index by 7 % 5 = 2 and each step down by 3, so side-by-side and
// stacked pixels always differ. A shifted row or a swapped pair of colours would show in the
// comparison.
QImage fewColours() {
    QImage image(37, 23, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(195, 17, 25), qRgb(62, 153, 206), qRgb(0, 0, 0),
                            qRgb(128, 128, 128)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colours[(x * 7 + y * 3) % 5]);
    return image;
}

// Red gives x and green gives y, so all 64 x 64 = 4096 pixels differ in colour. The largest
// channel value is 252, for example (63 + 63) * 2, so nothing wraps.
QImage manyColours() {
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return image;
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(GifWriter, FewColoursReadBackExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("few.gif"));
    QString error;
    ASSERT_TRUE(writeGif(fewColours(), path, &error)) << error.toStdString();
    QImage back(path);
    ASSERT_FALSE(back.isNull());
    const QImage expected = fewColours();
    ASSERT_EQ(back.size(), expected.size());
    // The expected pixels come from qRgb and carry alpha 255, so alpha is forced to opaque on the
    // read side and only the colour counts.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(back.pixel(x, y) | 0xff000000u, expected.pixel(x, y)) << x << "," << y;
}

// A GIF colour table has at least two entries, so a single colour is the smallest case the table
// has to handle.
TEST(GifWriter, OneColourPictureIsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.gif"));
    QImage plain(5, 4, QImage::Format_RGB32);
    plain.fill(qRgb(220, 232, 255));
    ASSERT_TRUE(writeGif(plain, path));
    QImage back(path);
    ASSERT_EQ(back.size(), plain.size());
    // Pixel (4, 3) is the last of the 5 x 4 picture, so the data must decode right to its end.
    EXPECT_EQ(back.pixel(4, 3) | 0xff000000u, qRgb(220, 232, 255));
}

TEST(GifWriter, ManyColoursAreReducedCloseToTheOriginal) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.gif"));
    const QImage image = manyColours();
    QString error;
    ASSERT_TRUE(writeGif(image, path, &error)) << error.toStdString();
    QImage back(path);
    ASSERT_EQ(back.size(), image.size());
    int worst = 0;
    long total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = back.pixel(x, y);
            const int d[] = {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))};
            worst = std::max({worst, d[0], d[1], d[2]});
            total += d[0] + d[1] + d[2];
        }
    // 4096 colours in 256: each channel stays near, on average much nearer.
    EXPECT_LE(worst, 64);
    // The division is in whole numbers: 3 * 64 * 64 = 12288 channel values, so a total up to
    // 159743, just under 13 per channel, still passes.
    EXPECT_LE(total / (3 * 64 * 64), 12);
}

TEST(GifWriter, UnwritablePathFailsWithAReason) {
    QTemporaryDir dir;
    // The parent of the target is a plain file, so nothing can be created there.
    const QString blocker = dir.filePath(QStringLiteral("plainfile"));
    {
        // The inner block closes the file, and so flushes it, before the writer is given a path
        // below it.
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString error;
    EXPECT_FALSE(writeGif(fewColours(), blocker + QStringLiteral("/card.gif"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GifWriter, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.gif"));
    ASSERT_TRUE(writeGif(fewColours(), path));
    const QByteArray before = bytesOf(path);
    QString error;
    // The first write proved the path usable, so here the null picture is what makes the call
    // fail. Bytes are compared rather than pixels, so even a rewrite of the same picture in
    // another encoding would be noticed.
    EXPECT_FALSE(writeGif(QImage(), path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytesOf(path), before);
}

TEST(GifWriter, ManyColoursKeepTheMostUsedOnesExactly) {
    // Four colours cover most of the picture; a band of 4096 others is reduced around them.
    QImage image(128, 160, QImage::Format_RGB32);
    const QRgb main[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(195, 17, 25), qRgb(62, 153, 206)};
    // The top 128 rows are 8 x 8 blocks that give each main colour 4096 pixels. In the 32 rows
    // below, every pixel has a colour of its own, so use counts separate the two groups sharply.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 128; ++x)
            image.setPixel(x, y, y < 128 ? main[(x / 8 + y / 8) % 4] : qRgb((x * 2) & 255, (y - 128) * 8, (x * 7) & 255));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mixed.gif"));
    ASSERT_TRUE(writeGif(image, path));
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), image.size());
    // Only the block rows must be exact; the band may change.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST(GifWriter, OnlyAFileIsReplacedAndARefusalSaysWhatStandsThere) {
    for (const StandingRow& r : kStandingRows) {
        SCOPED_TRACE(standingName(r.standing));
        if (standingSkipReason(r.standing)) continue;  // the other kinds still count
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("card.gif"));
        const QString other = dir.filePath(QStringLiteral("elsewhere/card.gif"));
        ASSERT_TRUE(putStanding(path, r.standing, other, "someone else's file"));
        QString error;
        const bool written = writeGif(fewColours(), path, &error);
        EXPECT_EQ(platform::fileType(path), r.type);
        // An empty problem text marks a kind that must be replaced; any other text is the end of
        // the expected error message.
        if (r.problem[0]) {
            EXPECT_FALSE(written);
            EXPECT_EQ(error, QStringLiteral("'card.gif' in '%1' %2").arg(dir.path(), QString::fromLatin1(r.problem)));
        } else {
            EXPECT_TRUE(written) << error.toStdString();
            EXPECT_EQ(QImage(path).size(), fewColours().size());
        }
        // Writing through the link would change the other file's bytes; replacing the entry at the
        // path leaves them alone.
        if (r.standing == Standing::Link || r.standing == Standing::HardLinked) {
            EXPECT_EQ(bytesOf(other), QByteArray("someone else's file"));
        }
        // Here, following the link would create its missing target.
        if (r.standing == Standing::DanglingLink) {
            EXPECT_FALSE(QFileInfo::exists(other));
        }
        // Hidden catches leftovers whose names start with a dot, and System lists dangling links
        // and special files, which would otherwise be missing from the result.
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral("elsewhere"));
        EXPECT_EQ(left, QStringList{QStringLiteral("card.gif")}) << "no temporary file is left";
    }
}
