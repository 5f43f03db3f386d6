#pragma once
// The blank card picture in a packed form that reads back many times faster than its GIF: the
// picture's colours, then the pixels row after row as runs of one colour. Packed at build time
// from the GIF, so the program shows exactly the pixels the GIF holds.
#include <QByteArray>
#include <QImage>

namespace card {

// The packed form of a 32-bit picture of at most 256 colours; empty for any other picture.
QByteArray packPicture(const QImage& picture);
// The picture back; a null image when the bytes are not a whole packed picture. With rowsBelow,
// the picture comes taller by that many rows of the colour below, under its own.
QImage unpackPicture(const char* data, qsizetype size, int rowsBelow = 0, QRgb below = 0xFFFFFFFF);
inline QImage unpackPicture(const QByteArray& bytes, int rowsBelow = 0, QRgb below = 0xFFFFFFFF) {
    return unpackPicture(bytes.constData(), bytes.size(), rowsBelow, below);
}
// The size of a packed picture, read from its head alone; empty when the head is not one.
QSize packedPictureSize(const QByteArray& bytes);

// The blank card as built into the program, packed (the bytes are the program's own, not
// copied) and unpacked; empty or null when the build packed none.
QByteArray builtInCardPacked();
QImage builtInCardPicture();

}  // namespace card
