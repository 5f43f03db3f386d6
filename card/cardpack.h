#pragma once
// The blank card picture in a packed form that reads back many times faster than its GIF: the
// picture's colours, then the pixels row after row as runs of one colour. Packed at build time
// from the GIF, so the program shows exactly the pixels the GIF holds.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <vector>

namespace card {

// The packed form of a 32-bit picture of at most 256 colours; empty for any other picture.
QByteArray packPicture(const QImage& picture);
// The picture back; a null image when the bytes are not a whole packed picture. With rowsBelow,
// the picture comes taller by that many rows of the colour below, under its own.
QImage unpackPicture(const char* data, qsizetype size, int rowsBelow = 0, QRgb below = 0xFFFFFFFF);
inline QImage unpackPicture(const QByteArray& bytes, int rowsBelow = 0, QRgb below = 0xFFFFFFFF) {
    return unpackPicture(bytes.constData(), bytes.size(), rowsBelow, below);
}
// Where each row begins among a packed picture's runs (the offset of the run covering the row's
// first pixel, and that run's first pixel): a part is then unpacked without reading the runs
// before it. Empty when the bytes are not a whole packed picture.
struct PackedRows {
    std::vector<qsizetype> offset;
    std::vector<quint64> runStart;
};
// The same into a 32-bit picture that has that size already, every pixel of it written; false
// (the pixels undefined) when the bytes are not a whole packed picture of that size. With the
// rows of these bytes, a large picture is unpacked in parts of rows on a few threads.
bool unpackPictureInto(QImage& picture, const char* data, qsizetype size, int rowsBelow = 0, QRgb below = 0xFFFFFFFF,
                       const PackedRows* rows = nullptr);
PackedRows packedRows(const QByteArray& bytes);
// The part of a packed picture inside a rectangle (cut to the picture), unpacked alone; a null
// image when the rectangle misses the picture or the bytes run out before its last row. With
// rows, the runs before the part are not read.
QImage unpackRect(const QByteArray& bytes, const QRect& rect, const PackedRows* rows = nullptr);
// The size of a packed picture, read from its head alone; empty when the head is not one.
QSize packedPictureSize(const QByteArray& bytes);

// A packed picture read row after row, each row as its runs of one colour cut at the row's ends;
// from a later row on, with rows, without reading the runs before it.
class PackedRowReader {
public:
    struct Run {
        int end;      // the column after the run's last
        int colour;   // its index among the picture's colours
        friend bool operator==(const Run&, const Run&) = default;
    };
    PackedRowReader(const QByteArray& bytes, int firstRow = 0, const PackedRows* rows = nullptr);
    bool ok() const { return ok_; }
    QSize size() const { return QSize(width_, height_); }
    QRgb colour(int index) const { return colours_[index]; }
    // The next row's runs, left to right; false after the last row and at bytes that end or go
    // wrong inside the row.
    bool nextRow(std::vector<Run>& runs);

private:
    const uchar* at_ = nullptr;
    const uchar* end_ = nullptr;
    int width_ = 0, height_ = 0, row_ = 0;
    int colourCount_ = 0;
    int pendingColour_ = 0;
    quint64 pending_ = 0;  // pixels of the current run still to come
    bool ok_ = false;
    QRgb colours_[256] = {};
};

// The blank card as built into the program, packed (the bytes are the program's own, not
// copied) and unpacked; empty or null when the build packed none.
QByteArray builtInCardPacked();
QImage builtInCardPicture();
// Gives the pages of the built-in packed card back to the system once it is unpacked: they are
// the program file's own and are read from it again when next needed.
void releaseBuiltInCardPages();
// The same for any bytes of the program file's read-only data (never for bytes that were written).
void releaseReadOnlyPages(const void* data, qsizetype size);

}  // namespace card
