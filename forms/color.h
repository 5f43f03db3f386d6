#pragma once
// Colours travel as packed values: red + 256 x green + 65536 x blue.
#include <QColor>

namespace forms {

inline long RGB(int r, int g, int b) { return long(r & 255) + 256L * (g & 255) + 65536L * (b & 255); }
inline QColor toQColor(long c) { return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }
inline long fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

constexpr long vbWhite = 16777215;
constexpr long vbBlack = 0;

}  // namespace forms
