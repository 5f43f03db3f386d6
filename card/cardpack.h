#pragma once
// The blank card picture in a packed form that reads back many times faster than its GIF: the
// picture's colours, then the pixels row after row as runs of one colour. Packed at build time
// from the GIF, so the program shows exactly the pixels the GIF holds.
#include <QByteArray>
#include <QImage>

namespace card {

// The packed form of a 32-bit picture of at most 256 colours; empty for any other picture.
QByteArray packPicture(const QImage& picture);
// The picture back; a null image when the bytes are not a whole packed picture.
QImage unpackPicture(const char* data, qsizetype size);
inline QImage unpackPicture(const QByteArray& bytes) { return unpackPicture(bytes.constData(), bytes.size()); }

// The blank card as built into the program; a null image when the build packed none.
QImage builtInCardPicture();

}  // namespace card
