#pragma once
// A label's text laid out once and drawn as the painter's drawText(rect, flags, text) would draw
// it, pixel for pixel; laid out again only when its text, font or box size changes (the last few
// are kept). Painting the
// card draws a few hundred labels, and laying each one out again at every paint was most of it.
#include <QFont>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QRect;
class QTextLayout;

namespace forms {

class LaidOutText {
public:
    LaidOutText();
    ~LaidOutText();
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;

    // Draws text in r in the painter's font and pen. flags: Qt::AlignTop with one horizontal
    // alignment, and Qt::TextWordWrap or not.
    void draw(QPainter& p, const QRect& r, int flags, const QString& text);
    // Whether a text in a font is drawn from the kept layout: text that reads left to right, with no
    // control characters drawText treats apart, in a font without lines through or under it. Any
    // other text is handed to drawText itself at every paint.
    static bool keepable(const QString& text, const QFont& font);

private:
    struct Kept;
    static std::unique_ptr<QTextLayout> layOut(const QRect& r, int flags, const QString& text, const QFont& font,
                                               Qt::LayoutDirection direction);
    // The last few layouts, the most recent first: zooming back to a size seen before finds its
    // layout still here.
    std::vector<Kept> kept_;
};

}  // namespace forms
