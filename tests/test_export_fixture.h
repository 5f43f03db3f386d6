#pragma once
// Pictures and checks for the image files: a filled card made apart from the program (the blank
// card smooth-scaled to 1198 pixels wide, ticks and typed text anti-aliased in the three inks,
// a highlight strip), so it has far more than 256 colours; and readers of what was written.
#include <QColor>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "support/printto.h"

namespace exporttest {

// The program's inks and the paper: black, red (alertable), blue (no trump), white.
inline const std::vector<QRgb>& inks() {
    static const std::vector<QRgb> v = {qRgb(0, 0, 0), qRgb(195, 17, 25), qRgb(62, 153, 206), qRgb(255, 255, 255)};
    return v;
}

inline QImage filledCard() {
    QImage blank(QStringLiteral(":/card.gif"));
    EXPECT_FALSE(blank.isNull()) << "the blank card picture is in the resources";
    QImage card = blank.convertToFormat(QImage::Format_RGB32).scaledToWidth(1198, Qt::SmoothTransformation);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRect(300, 250, 260, 22), QColor(255, 255, 0));
    QFont text(QStringLiteral("Liberation Sans"));
    text.setPixelSize(17);
    QFont marks(QStringLiteral("DejaVu Sans"));
    marks.setPixelSize(20);
    const QColor colours[] = {QColor(0, 0, 0), QColor(195, 17, 25), QColor(62, 153, 206)};
    for (int row = 0; row < 30; ++row) {
        p.setPen(colours[row % 3]);
        p.setFont(text);
        p.drawText(QPointF(310 + 300 * (row % 3), 268 + 36 * row), QStringLiteral("1NT 15-17, Stayman %1").arg(row));
        p.setFont(marks);
        p.drawText(QPointF(250 + 300 * (row % 3), 268 + 36 * row), QString(QChar(0x2714)));
    }
    p.end();
    return card;
}

inline int colourCount(const QImage& image) {
    QHash<QRgb, bool> seen;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) seen.insert(rgb.pixel(x, y), true);
    return int(seen.size());
}

// How many of the source's pixels of exactly this colour have exactly it in the copy.
struct InkKept {
    long pixels = 0, exact = 0;
};
inline InkKept inkKept(const QImage& source, const QImage& copy, QRgb ink) {
    InkKept k;
    const QImage a = source.convertToFormat(QImage::Format_RGB32), b = copy.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) == ink) {
                ++k.pixels;
                if (b.pixel(x, y) == ink) ++k.exact;
            }
    return k;
}

// The mean difference per channel over all pixels, and over the dark (text and line) pixels.
struct Difference {
    double mean = 0, dark = 0;
};
inline Difference difference(const QImage& source, const QImage& copy) {
    const QImage a = source.convertToFormat(QImage::Format_RGB32), b = copy.convertToFormat(QImage::Format_RGB32);
    double all = 0, dark = 0;
    long darkCount = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const double d = (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                              std::abs(qBlue(p) - qBlue(q))) / 3.0;
            all += d;
            if (qGray(p) < 160) {
                dark += d;
                ++darkCount;
            }
        }
    return {all / (double(a.width()) * a.height()), darkCount ? dark / double(darkCount) : 0.0};
}

// A GIF file as giflib itself reads it: its size and its picture through the global colour map.
struct GifContent {
    bool ok = false;
    int width = 0, height = 0, colours = 0;
    QImage picture;
};
inline GifContent readGif(const QString& path) {
    GifContent g;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif) return g;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1 && gif->SColorMap) {
        g.width = gif->SWidth;
        g.height = gif->SHeight;
        g.colours = gif->SColorMap->ColorCount;
        const SavedImage& image = gif->SavedImages[0];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        g.picture = QImage(image.ImageDesc.Width, image.ImageDesc.Height, QImage::Format_RGB32);
        for (int y = 0; y < image.ImageDesc.Height; ++y)
            for (int x = 0; x < image.ImageDesc.Width; ++x) {
                const GifColorType c = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
                g.picture.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
            }
        g.ok = true;
    }
    DGifCloseFile(gif, &error);
    return g;
}

inline QImage readImage(const QString& path, const QByteArray& format = QByteArray()) {
    QImageReader reader(path, format);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

}  // namespace exporttest
