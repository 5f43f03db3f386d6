#pragma once
// Large surfaces in memory of their own, in 2 MiB pages where the system has them: fresh pixels
// are then faulted in a dozen times instead of thousands, which a print after idle time feels.
// A surface's memory, once let go of, is kept for the next one of its size: held as it is until
// the owner says the program is idle, then given to the system for whenever it needs it, still
// mapped, so that the next surface costs nothing unless the system took the pages meanwhile.
#include <QImage>
#include <QSize>
#include <functional>

namespace platform {

// An image whose pixels live in such a block and go with its last copy; its pixels are not set.
// A null image when no block can be mapped.
QImage largePageImage(QSize size, QImage::Format format);

// A copy of the image, pixels and metadata, in such a block; a plain copy where that cannot be.
QImage largePageCopy(const QImage& image);

// Gives the blocks kept since the last call to the system for whenever it needs them.
void letGoOfSpareBlocks();
// Whether a block let go of is held as it was, not yet given to the system.
bool holdsSpareBlock();
// Called, on the thread that let go of it, whenever a block is kept: the owner's listener, until
// that owner sets another or none.
void onSpareBlockKept(const void* owner, std::function<void()> listener);

}  // namespace platform
