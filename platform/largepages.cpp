#include "platform/largepages.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>

namespace platform {

namespace {

constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;

std::size_t roundedUp(qsizetype bytes) { return (std::size_t(bytes) + kLarge - 1) / kLarge * kLarge; }

struct Block {
    uchar* data;
    qsizetype bytes;
};

void freeBlock(void* info) {
    auto* block = static_cast<Block*>(info);
    unmapLargePages(block->data, block->bytes);
    delete block;
}

}  // namespace

uchar* mapLargePages(qsizetype bytes) {
    if (bytes <= 0) return nullptr;
    // Mapped one large page over, so that an aligned start can be cut out of it.
    const std::size_t length = roundedUp(bytes);
    void* raw = mmap(nullptr, length + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLarge - 1) / kLarge * kLarge;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = start + length + kLarge - (aligned + length);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    // Only advice: where the system has no large pages, small ones serve.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<uchar*>(aligned);
}

void unmapLargePages(uchar* data, qsizetype bytes) {
    if (data && bytes > 0) munmap(data, roundedUp(bytes));
}

QImage largePageImage(QSize size, QImage::Format format) {
    const int depth = QImage(1, 1, format).depth();
    if (size.isEmpty() || depth <= 0) return QImage();
    // Rows padded to four bytes, as Qt's own images are.
    const qsizetype perLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const qsizetype bytes = perLine * size.height();
    uchar* data = mapLargePages(bytes);
    if (!data) return QImage();
    return QImage(data, size.width(), size.height(), perLine, format, &freeBlock, new Block{data, bytes});
}

QImage largePageCopy(const QImage& image) {
    if (image.isNull()) return QImage();
    QImage out = largePageImage(image.size(), image.format());
    if (out.isNull() || out.bytesPerLine() != image.bytesPerLine()) return image.copy();
    std::memcpy(out.bits(), image.constBits(), std::size_t(image.sizeInBytes()));
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB)
        out.setColorTable(image.colorTable());
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setOffset(image.offset());
    for (const QString& key : image.textKeys()) out.setText(key, image.text(key));
    return out;
}

}  // namespace platform
