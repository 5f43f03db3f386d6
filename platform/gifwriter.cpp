#include "platform/gifwriter.h"

#include "platform/ownfile.h"

#include <QBuffer>
#include <QHash>
#include <gif_lib.h>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

int writeToDevice(GifFileType* gif, const GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return int(device->write(reinterpret_cast<const char*>(data), length));
}

void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

// How many of the most used colours a reduced picture keeps exactly; the rest of the palette goes
// to the remaining colours.
constexpr int ExactColours = 64;

// Smallest power of two, at least 2, that holds count colours (giflib's colour maps need one).
int mapSizeFor(int count) {
    int size = 2;
    while (size < count) size *= 2;
    return size;
}

// The exact palette and indexes, or false when the image has more than 256 colours.
bool exactPalette(const QImage& rgb, std::vector<QRgb>& palette, std::vector<GifByteType>& indexes) {
    QHash<QRgb, int> index;
    indexes.resize(size_t(rgb.width()) * size_t(rgb.height()));
    size_t at = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x] | 0xff000000u;
            auto it = index.constFind(c);
            if (it == index.constEnd()) {
                if (palette.size() == 256) return false;
                it = index.insert(c, int(palette.size()));
                palette.push_back(c);
            }
            indexes[at++] = GifByteType(*it);
        }
    }
    return true;
}

// Perceptual weights for the nearest palette colour: the eye is most sensitive to green, least to blue.
long distance(QRgb a, QRgb b) {
    const long dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// More than 256 colours: the most used colours stay exact (on a card these are the paper and the
// inks, so printed and typed text keeps its colours); the other colours share the rest of the
// palette, chosen by giflib's quantizer from those pixels alone; every pixel then takes its
// nearest palette colour, without dithering, so that edges stay clean.
bool quantized(const QImage& rgb, std::vector<QRgb>& palette, std::vector<GifByteType>& indexes,
               QString* error) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) ++counts[line[x] | 0xff000000u];
    }
    std::vector<std::pair<int, QRgb>> byUse;
    byUse.reserve(size_t(counts.size()));
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) byUse.emplace_back(it.value(), it.key());
    // Ties broken by the colour, so the same picture always gives the same file.
    std::sort(byUse.begin(), byUse.end(),
              [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });

    palette.clear();
    QHash<QRgb, int> slot;
    const size_t exact = std::min(byUse.size(), size_t(ExactColours));
    for (size_t i = 0; i < exact; ++i) {
        slot.insert(byUse[i].second, int(palette.size()));
        palette.push_back(byUse[i].second);
    }

    std::vector<GifByteType> r, g, b;
    for (size_t i = exact; i < byUse.size(); ++i)
        for (int n = 0; n < byUse[i].first; ++n) {
            r.push_back(GifByteType(qRed(byUse[i].second)));
            g.push_back(GifByteType(qGreen(byUse[i].second)));
            b.push_back(GifByteType(qBlue(byUse[i].second)));
        }
    if (!r.empty()) {
        int mapSize = 256 - int(palette.size());
        std::vector<GifColorType> map(256);
        std::vector<GifByteType> restIndexes(r.size());
        if (GifQuantizeBuffer(unsigned(r.size()), 1, &mapSize, r.data(), g.data(), b.data(), restIndexes.data(),
                              map.data()) != GIF_OK) {
            fail(error, QStringLiteral("The picture's colours could not be reduced to 256"));
            return false;
        }
        for (int i = 0; i < mapSize && palette.size() < 256; ++i) {
            const QRgb c = qRgb(map[i].Red, map[i].Green, map[i].Blue);
            if (slot.contains(c)) continue;
            slot.insert(c, int(palette.size()));
            palette.push_back(c);
        }
    }

    // Each distinct colour is matched once.
    QHash<QRgb, GifByteType> nearest;
    nearest.reserve(counts.size());
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const QRgb c = it.key();
        auto exactSlot = slot.constFind(c);
        int best = exactSlot == slot.constEnd() ? 0 : *exactSlot;
        if (exactSlot == slot.constEnd()) {
            long bestDistance = distance(c, palette[0]);
            for (size_t i = 1; i < palette.size(); ++i) {
                const long d = distance(c, palette[i]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = int(i);
                }
            }
        }
        nearest.insert(c, GifByteType(best));
    }
    indexes.resize(size_t(rgb.width()) * size_t(rgb.height()));
    size_t at = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) indexes[at++] = nearest.value(line[x] | 0xff000000u);
    }
    return true;
}

}  // namespace

bool writeGif(const QImage& image, QIODevice& device, QString* error) {
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) {
        fail(error, QStringLiteral("There is no picture to write, or it is too large for a GIF file"));
        return false;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);

    std::vector<QRgb> palette;
    std::vector<GifByteType> indexes;
    if (!exactPalette(rgb, palette, indexes)) {
        palette.clear();
        if (!quantized(rgb, palette, indexes, error)) return false;
    }

    const int mapSize = mapSizeFor(int(palette.size()));
    std::vector<GifColorType> colors(size_t(mapSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colors[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                 GifByteType(qBlue(palette[i]))};

    int code = 0;
    GifFileType* gif = EGifOpen(&device, writeToDevice, &code);
    if (!gif) {
        fail(error, QString::fromUtf8(GifErrorString(code)));
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
    bool ok = map && EGifPutScreenDesc(gif, rgb.width(), rgb.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < rgb.height(); ++y)
        ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(rgb.width()), rgb.width()) == GIF_OK;
    QString reason = ok ? QString() : QString::fromUtf8(GifErrorString(gif->Error));
    if (map) GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        ok = false;
        reason = QString::fromUtf8(GifErrorString(code));
    }
    if (!ok) {
        fail(error, reason);
        return false;
    }
    return true;
}

bool writeGif(const QImage& image, const QString& path, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writeGif(image, buffer, error)) return false;
    try {
        writeOwnFile(path, bytes);
    } catch (const FileError& e) {
        fail(error, e.message());
        return false;
    }
    return true;
}

}  // namespace platform
