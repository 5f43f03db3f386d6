#include "platform/gifwriter.h"

#include <QHash>
#include <QSaveFile>
#include <gif_lib.h>
#include <vector>

namespace platform {

namespace {

int writeToSaveFile(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<QSaveFile*>(gif->UserData);
    return int(file->write(reinterpret_cast<const char*>(data), length));
}

void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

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

bool quantized(const QImage& rgb, std::vector<QRgb>& palette, std::vector<GifByteType>& indexes,
               QString* error) {
    const size_t count = size_t(rgb.width()) * size_t(rgb.height());
    std::vector<GifByteType> r(count), g(count), b(count);
    size_t at = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x, ++at) {
            r[at] = GifByteType(qRed(line[x]));
            g[at] = GifByteType(qGreen(line[x]));
            b[at] = GifByteType(qBlue(line[x]));
        }
    }
    int mapSize = 256;
    std::vector<GifColorType> map(256);
    indexes.resize(count);
    if (GifQuantizeBuffer(unsigned(rgb.width()), unsigned(rgb.height()), &mapSize, r.data(), g.data(), b.data(),
                          indexes.data(), map.data()) != GIF_OK) {
        fail(error, QStringLiteral("The picture's colours could not be reduced to 256"));
        return false;
    }
    palette.clear();
    for (int i = 0; i < mapSize; ++i) palette.push_back(qRgb(map[i].Red, map[i].Green, map[i].Blue));
    return true;
}

}  // namespace

bool writeGif(const QImage& image, const QString& path, QString* error) {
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

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, file.errorString());
        return false;
    }

    const int mapSize = mapSizeFor(int(palette.size()));
    std::vector<GifColorType> colors(size_t(mapSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colors[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                 GifByteType(qBlue(palette[i]))};

    int code = 0;
    GifFileType* gif = EGifOpen(&file, writeToSaveFile, &code);
    if (!gif) {
        fail(error, QString::fromUtf8(GifErrorString(code)));
        file.cancelWriting();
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
        file.cancelWriting();
        fail(error, reason.isEmpty() ? file.errorString() : reason);
        return false;
    }
    if (!file.commit()) {
        fail(error, file.errorString());
        return false;
    }
    return true;
}

}  // namespace platform
