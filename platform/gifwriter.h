#pragma once
// GIF files through giflib (Qt reads GIF but cannot write it).
#include <QIODevice>
#include <QImage>
#include <QString>

namespace platform {

// Writes image as a GIF file. A picture of at most 256 distinct colours keeps them exactly. A
// richer one (a smooth-scaled card with anti-aliased text) keeps its 64 most used colours exactly
// (the paper and the inks) and gives the rest of the palette to the other colours, chosen by
// giflib's quantizer; each pixel takes its nearest palette colour, undithered. The file is
// written as the program writes its own files (ownfile.h): under a temporary name renamed over
// path only when complete, so a failure leaves an older file intact, and only over a regular
// file. Returns false and fills *error (when given) on failure, with the words a card save uses
// when the file is the trouble ("'card.gif' in '/home/jo' is a link, not a file").
bool writeGif(const QImage& image, const QString& path, QString* error = nullptr);
// The same onto an open device; the caller commits or discards what was written.
bool writeGif(const QImage& image, QIODevice& device, QString* error = nullptr);

}  // namespace platform
