#include "platform/largepages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace platform {

namespace {

constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
// Enough for the card at its own size and the screen card frozen beside it during a print.
constexpr std::size_t kKeptBlocks = 2;

std::size_t roundedUp(qsizetype bytes) { return (std::size_t(bytes) + kLarge - 1) / kLarge * kLarge; }

struct Block {
    uchar* data;
    std::size_t length;  // whole large pages
    bool given;          // the pages are the system's to take
};

struct Spares {
    std::mutex lock;
    std::vector<Block> blocks;  // the most recent last
    const void* owner = nullptr;
    std::function<void()> listener;
};

Spares& spares() {
    // Never destroyed: images may let go of their pixels during exit.
    static auto* s = new Spares;
    return *s;
}

uchar* mapBlock(std::size_t length) {
    // Mapped one large page over, so that an aligned start can be cut out of it.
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

uchar* takeBlock(std::size_t length) {
    Spares& s = spares();
    std::lock_guard<std::mutex> hold(s.lock);
    for (auto it = s.blocks.rbegin(); it != s.blocks.rend(); ++it) {
        if (it->length != length) continue;
        uchar* data = it->data;
        s.blocks.erase(std::next(it).base());
        return data;
    }
    return nullptr;
}

void keepBlock(void* info) {
    auto* block = static_cast<Block*>(info);
    Spares& s = spares();
    std::vector<Block> dropped;
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.blocks.push_back(Block{block->data, block->length, false});
        // The oldest go first, those given to the system before those held.
        while (s.blocks.size() > kKeptBlocks) {
            auto given = std::find_if(s.blocks.begin(), s.blocks.end(), [](const Block& b) { return b.given; });
            auto victim = given != s.blocks.end() ? given : s.blocks.begin();
            dropped.push_back(*victim);
            s.blocks.erase(victim);
        }
        listener = s.listener;
    }
    delete block;
    for (const Block& b : dropped) munmap(b.data, b.length);
    if (listener) listener();
}

}  // namespace

QImage largePageImage(QSize size, QImage::Format format) {
    const int depth = QImage(1, 1, format).depth();
    if (size.isEmpty() || depth <= 0) return QImage();
    // Rows padded to four bytes, as Qt's own images are.
    const qsizetype perLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const std::size_t length = roundedUp(perLine * size.height());
    uchar* data = takeBlock(length);
    if (!data) data = mapBlock(length);
    if (!data) return QImage();
    return QImage(data, size.width(), size.height(), perLine, format, &keepBlock, new Block{data, length, false});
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

void letGoOfSpareBlocks() {
    Spares& s = spares();
    std::lock_guard<std::mutex> hold(s.lock);
    for (Block& b : s.blocks) {
        if (b.given) continue;
        // A system without lazily freed pages takes them at once.
        if (madvise(b.data, b.length, MADV_FREE) != 0) madvise(b.data, b.length, MADV_DONTNEED);
        b.given = true;
    }
}

bool holdsSpareBlock() {
    Spares& s = spares();
    std::lock_guard<std::mutex> hold(s.lock);
    return std::any_of(s.blocks.begin(), s.blocks.end(), [](const Block& b) { return !b.given; });
}

void onSpareBlockKept(const void* owner, std::function<void()> listener) {
    Spares& s = spares();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!listener && s.owner != owner) return;
    s.owner = listener ? owner : nullptr;
    s.listener = std::move(listener);
}

}  // namespace platform
