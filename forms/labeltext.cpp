#include "forms/labeltext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QtMath>
#include <memory>
#include <unordered_map>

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

const QTextLayout& keptLayout(const QRect& r, int flags, const QString& text, const QFont& font, int dpi,
                              Qt::LayoutDirection direction) {
    static std::unordered_map<LayoutKey, std::unique_ptr<QTextLayout>, LayoutKeyHash> kept;
    const bool wrapped = flags & Qt::TextWordWrap;
    LayoutKey key{text, font, wrapped, wrapped ? r.width() : 0, wrapped ? r.height() : 0, dpi, direction};
    auto it = kept.find(key);
    if (it != kept.end()) return *it->second;
    // Bounded: a card at a few zoom levels needs a few thousand; texts typed over a long session
    // would add up.
    if (kept.size() >= 8192) kept.clear();
    return *kept.emplace(std::move(key), layOut(r, flags, text, font, direction)).first->second;
}

}  // namespace

void drawLaidOutText(QPainter& p, const QRect& r, int flags, const QString& text) {
    const QFont& font = p.font();
    const Qt::LayoutDirection direction = p.layoutDirection();
    const int handled = Qt::AlignTop | Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::TextWordWrap;
    if (text.isEmpty() || direction == Qt::RightToLeft || (flags & ~handled) || !keepableText(text, font)) {
        p.drawText(r, flags, text);
        return;
    }
    const int dpi = p.device() ? p.device()->logicalDpiY() : 0;
    const QTextLayout& layout = keptLayout(r, flags, text, font, dpi, direction);
    const QRectF box(r);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = box.width() - advance;
        else if (flags & Qt::AlignHCenter)
            x = (box.width() - advance) / 2;
        line.draw(&p, QPointF(box.x() + x, box.y()));
    }
}

}  // namespace forms
