#pragma once
// Label texts laid out once and drawn as the painter's drawText(rect, flags, text) would draw them,
// pixel for pixel. The layouts are kept by text, font and (for wrapped text) box size, and shared
// by every label that shows the same: painting the card draws a few hundred labels, most of them
// the same few suit symbols, and laying each out again at every paint was most of the paint.
#include <QString>

class QFont;
class QPainter;
class QRect;

namespace forms {

// Draws text in r in the painter's font and pen, the painter clipped to r (as a picture box clips
// each label it draws). flags: Qt::AlignTop with one horizontal alignment, and Qt::TextWordWrap or
// not; other flags are handed to drawText.
void drawLaidOutText(QPainter& p, const QRect& r, int flags, const QString& text);
// Whether a text in a font is drawn from a kept layout: text that reads left to right, with no
// control characters drawText treats apart, in a font without lines through or under it. Any
// other text is handed to drawText itself at every paint.
bool keepableText(const QString& text, const QFont& font);
// The advance of a line of text in a font laid out at dpi, in pixels, added up from its characters
// and the pairs they make instead of shaping it whole; negative for a text or font whose advance is
// not found so (characters beyond Latin-1 or not in the font, spacing or capitals set on the font).
qreal summedAdvance(const QString& text, const QFont& font, int dpi);

}  // namespace forms
