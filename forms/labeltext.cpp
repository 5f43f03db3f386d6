#include "forms/labeltext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QtMath>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace forms {

bool keepableText(const QString& text, const QFont& font) {
    if (font.underline() || font.overline() || font.strikeOut()) return false;
    for (QChar c : text) {
        // Line ends, tabs and length variants are rewritten by drawText before it lays the text out;
        // a text of more than one line is kept apart by its box's size, so it is not kept at all.
        if (c.unicode() < 0x20 || c.unicode() == 0x9c || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
        switch (c.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
            case QChar::DirFSI:
            case QChar::DirPDF:
            case QChar::DirPDI:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirLRI:
                return false;
            default:
                break;
        }
    }
    return true;
}

namespace {

// What a layout depends on. The box's size matters to wrapped text only (where its lines break
// and where they stop); a single line is the same in any box. The alignment is not part of it:
// the lines are placed when they are drawn.
struct LayoutKey {
    QString text;
    QFont font;
    bool wrapped;
    int width, height, dpi;
    Qt::LayoutDirection direction;
    bool operator==(const LayoutKey& o) const {
        return text == o.text && wrapped == o.wrapped && width == o.width && height == o.height && dpi == o.dpi &&
               direction == o.direction && font == o.font;
    }
};

struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const {
        return qHash(k.text) ^ (qHash(k.font) << 1) ^ (std::size_t(k.wrapped) << 7) ^ (std::size_t(k.width) << 13) ^
               (std::size_t(k.height) << 29) ^ (std::size_t(k.dpi) << 41) ^ std::size_t(k.direction);
    }
};

// Lines as drawText lays them out: each line at a whole pixel below the one before it (plus the
// font's leading), as wide as the box when the text wraps, and no line below the box's bottom.
std::unique_ptr<QTextLayout> layOut(const QRect& r, int flags, const QString& text, const QFont& font,
                                    Qt::LayoutDirection direction) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);  // the alignment is applied when the lines are drawn
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal lineWidth = flags & Qt::TextWordWrap ? qMax<qreal>(0, r.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = qCeil(height);
        line.setPosition(QPointF(0., height));
        height += line.ascent() + line.descent();
        if (height >= r.height()) break;
    }
    layout->endLayout();
    return layout;
}

// A kept layout. A single line longer than its box keeps, instead of its whole layout, its advance
// and the glyphs that a box shows of it, found for each box width and alignment asked for: the whole
// layout of a long text is many times the text's size.
struct Kept {
    std::unique_ptr<QTextLayout> layout;
    qreal advance = 0;
    struct Shown {
        int width, alignment;
        QList<QGlyphRun> runs;
    };
    std::vector<Shown> shown;
};

Kept& keptEntry(const QRect& r, int flags, const QString& text, const QFont& font, int dpi,
                Qt::LayoutDirection direction) {
    static std::unordered_map<LayoutKey, Kept, LayoutKeyHash> kept;
    const bool wrapped = flags & Qt::TextWordWrap;
    LayoutKey key{text, font, wrapped, wrapped ? r.width() : 0, wrapped ? r.height() : 0, dpi, direction};
    auto it = kept.find(key);
    if (it != kept.end()) return it->second;
    // Bounded: a card at a few zoom levels needs a few thousand; texts typed over a long session
    // would add up.
    if (kept.size() >= 8192) kept.clear();
    return kept.emplace(std::move(key), Kept{layOut(r, flags, text, font, direction), 0, {}}).first->second;
}

const QTextLayout& keptLayout(const QRect& r, int flags, const QString& text, const QFont& font, int dpi,
                              Qt::LayoutDirection direction) {
    return *keptEntry(r, flags, text, font, dpi, direction).layout;
}

// Where a line is drawn in its box: a whole-pixel box and the line's advance, which is in 64ths of a
// pixel, so centring may leave half of one; the painter takes the start in 64ths, cut towards zero.
qreal lineStart(const QRectF& box, int flags, qreal advance) {
    qreal x = 0;
    if (flags & Qt::AlignRight)
        x = box.width() - advance;
    else if (flags & Qt::AlignHCenter)
        x = (box.width() - advance) / 2;
    return box.x() + x;
}

qreal in64ths(qreal x) { return std::trunc(x * 64) / 64; }

// A text this long on one line is drawn only where its box shows it.
constexpr qsizetype kLongLine = 400;
// Characters beyond the shown ones that are laid out with them, so that what joins or kerns across
// the cut lies outside the box.
constexpr qsizetype kSpare = 16;

// Room beyond the box's edges where a glyph may still put ink into it (a slanted or overhanging
// letter): an em and a half of the font.
qreal overhang(const QFont& font) { return 1.5 * QFontMetricsF(font).height(); }

// The beginning of a long line that fills a left-aligned box: a line laid out left to right is drawn
// glyph for glyph the same, as far as its ink reaches into the box, from the characters it begins with.
qsizetype shownBeginning(const QRect& r, const QString& text, const QFont& font, int dpi,
                         Qt::LayoutDirection direction) {
    const qreal reach = r.width() + overhang(font);
    for (qsizetype n = 256; n < text.size(); n *= 2) {
        const QTextLayout& part = keptLayout(r, Qt::AlignLeft, text.left(n), font, dpi, direction);
        if (part.lineCount() == 1 && part.lineAt(0).cursorToX(int(n - kSpare)) >= reach) return n;
    }
    return text.size();
}

// The glyphs of a long line that fall into its box, with their places on the whole line; the line
// is laid out again only for a box of another width or alignment.
const QList<QGlyphRun>& shownRuns(Kept& k, const QRect& r, int flags, const QString& text, const QFont& font) {
    const int alignment = flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    for (const Kept::Shown& s : k.shown)
        if (s.width == r.width() && s.alignment == alignment) return s.runs;
    if (!k.layout) k.layout = layOut(r, flags, text, font, Qt::LeftToRight);
    const QTextLine line = k.layout->lineAt(0);
    k.advance = line.horizontalAdvance();
    const qreal start = lineStart(QRectF(0, 0, r.width(), r.height()), flags, k.advance);
    const qreal room = overhang(font);
    const int from = std::max(0, line.xToCursor(-start - room) - int(kSpare));
    const int to = std::min(line.textLength(), line.xToCursor(r.width() - start + room) + int(kSpare));
    if (k.shown.size() >= 8) k.shown.clear();
    k.shown.push_back({r.width(), alignment, line.glyphRuns(from, to - from)});
    k.layout.reset();
    return k.shown.back().runs;
}

// keepableText for a long text, answered once for the string itself: a label's shown text is the
// same string from paint to paint, and reading all of a long one at every paint was most of the paint.
bool keepableLong(const QString& text, const QFont& font) {
    if (text.size() <= kLongLine) return keepableText(text, font);
    if (font.underline() || font.overline() || font.strikeOut()) return false;
    struct Seen {
        QString text;  // held, so that the characters at its address stay these
        bool keepable;
    };
    static std::unordered_map<const QChar*, Seen> seen;
    auto it = seen.find(text.constData());
    if (it != seen.end() && it->second.text.size() == text.size()) return it->second.keepable;
    if (seen.size() >= 4096) seen.clear();
    const bool keepable = keepableText(text, QFont());
    seen[text.constData()] = Seen{text, keepable};
    return keepable;
}

}  // namespace

void drawLaidOutText(QPainter& p, const QRect& r, int flags, const QString& text) {
    const QFont& font = p.font();
    const Qt::LayoutDirection direction = p.layoutDirection();
    const int handled = Qt::AlignTop | Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::TextWordWrap;
    if (text.isEmpty() || direction == Qt::RightToLeft || (flags & ~handled) || !keepableLong(text, font)) {
        p.drawText(r, flags, text);
        return;
    }
    const int dpi = p.device() ? p.device()->logicalDpiY() : 0;
    const QRectF box(r);
    const bool longLine = !(flags & Qt::TextWordWrap) && text.size() > kLongLine;
    if (longLine && !(flags & (Qt::AlignRight | Qt::AlignHCenter))) {
        // Left-aligned: its beginning is all that shows.
        const qsizetype n = shownBeginning(r, text, font, dpi, direction);
        keptLayout(r, flags, n < text.size() ? text.left(n) : text, font, dpi, direction)
            .lineAt(0)
            .draw(&p, box.topLeft());
        return;
    }
    Kept& kept = keptEntry(r, flags, text, font, dpi, direction);
    if (longLine && (!kept.layout || kept.layout->lineCount() == 1)) {
        // Centred or right-aligned: the glyphs in the box, each where the whole line puts it.
        const QList<QGlyphRun>& runs = shownRuns(kept, r, flags, text, font);
        const QPointF at(in64ths(lineStart(box, flags, kept.advance)), box.y());
        for (const QGlyphRun& run : runs) p.drawGlyphRun(at, run);
        return;
    }
    const QTextLayout& layout = *kept.layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        line.draw(&p, QPointF(lineStart(box, flags, line.horizontalAdvance()), box.y()));
    }
}

}  // namespace forms
