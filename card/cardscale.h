#pragma once
// A packed picture smoothed down to a smaller size straight from its runs, without unpacking it:
// the pixels are those of QImage::scaled with Qt::SmoothTransformation on the unpacked picture,
// whose box filter this repeats in the same integer steps.
#include "card/cardpack.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace card {

// The picture at `size`, split over the global thread pool; null when the size is not smaller
// than the picture's both ways, or when the bytes are not a packed picture or end or go wrong
// before the last row the size needs. With rows, the parts
// start at their first row without reading the runs before it.
QImage smoothScaledPacked(const QByteArray& packed, QSize size, const PackedRows* rows = nullptr);
// The same written into the top-left corner of an RGB32 image, cut to its size: the rows and
// columns past it are not worked out. False, with the image as it was or partly written, where
// smoothScaledPacked gives no picture or the image is not RGB32.
bool smoothScalePackedInto(const QByteArray& packed, QSize size, QImage& into, const PackedRows* rows = nullptr);

}  // namespace card
