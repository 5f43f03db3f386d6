#include "forms/labeltext.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace forms {

struct LaidOutText::Kept {
    QString text;
    QFont font;
    int flags, width, height, dpi;
    Qt::LayoutDirection direction;
    std::unique_ptr<QTextLayout> layout;
};

LaidOutText::LaidOutText() = default;
LaidOutText::~LaidOutText() = default;

bool LaidOutText::keepable(const QString& text, const QFont& font) {
    if (font.underline() || font.overline() || font.strikeOut()) return false;
    for (QChar c : text) {
        // Line ends, tabs and length variants are rewritten by drawText before it lays the text out.
        if (c == u'\r' || c == u'\n' || c == u'\t' || c.unicode() == 0x9c) return false;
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

// Lines as drawText lays them out: each line at a whole pixel below the one before it (plus the
// font's leading), as wide as the box when the text wraps, and no line below the box's bottom.
std::unique_ptr<QTextLayout> LaidOutText::layOut(const QRect& r, int flags, const QString& text, const QFont& font,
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

void LaidOutText::draw(QPainter& p, const QRect& r, int flags, const QString& text) {
    const QFont& font = p.font();
    const Qt::LayoutDirection direction = p.layoutDirection();
    const int handled = Qt::AlignTop | Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::TextWordWrap;
    if (text.isEmpty() || direction == Qt::RightToLeft || (flags & ~handled) || !keepable(text, font)) {
        p.drawText(r, flags, text);
        return;
    }
    const int dpi = p.device() ? p.device()->logicalDpiY() : 0;
    // The box's width only matters to wrapped text, its height to where the lines stop.
    auto same = [&](const Kept& k) {
        return k.text == text && k.font == font && k.flags == flags && k.width == r.width() && k.height == r.height() &&
               k.dpi == dpi && k.direction == direction;
    };
    auto it = std::find_if(kept_.begin(), kept_.end(), same);
    if (it == kept_.end()) {
        constexpr std::size_t kKept = 3;
        if (kept_.size() >= kKept) kept_.pop_back();
        kept_.insert(kept_.begin(), Kept{text, font, flags, r.width(), r.height(), dpi, direction,
                                         layOut(r, flags, text, font, direction)});
    } else if (it != kept_.begin()) {
        std::rotate(kept_.begin(), it, it + 1);
    }
    const QTextLayout& layout = *kept_.front().layout;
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
