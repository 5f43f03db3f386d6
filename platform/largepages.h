#pragma once
// Large surfaces in memory of their own, in 2 MiB pages where the system has them: fresh pixels
// are then faulted in a dozen times instead of thousands, which a print after idle time feels.
#include <QImage>
#include <QSize>

namespace platform {

// A block of at least `bytes`, aligned to 2 MiB and advised for large pages before anything
// touches it; its pages read as zero. Null when it cannot be mapped.
uchar* mapLargePages(qsizetype bytes);
void unmapLargePages(uchar* data, qsizetype bytes);

// An image whose pixels live in such a block and go with its last copy; its pixels are not set.
// A null image when the block cannot be mapped.
QImage largePageImage(QSize size, QImage::Format format);

// A copy of the image, pixels and metadata, in such a block; a plain copy where that cannot be.
QImage largePageCopy(const QImage& image);

}  // namespace platform
