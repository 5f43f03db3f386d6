#pragma once
// GIF files through giflib (Qt reads GIF but cannot write it).
#include <QImage>
#include <QString>

namespace platform {

// Writes image as a GIF file. A picture of at most 256 distinct colours keeps them exactly;
// a richer one is reduced to 256 colours by giflib's quantizer. The file is written under a
// temporary name and renamed over path only when complete, so a failure leaves an older file
// intact. Returns false and fills *error (when given) on failure.
bool writeGif(const QImage& image, const QString& path, QString* error = nullptr);

}  // namespace platform
