#include "forms/labeltext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>
#include <QRect>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace forms {

bool keepableText(const QString& text, const QFont& font) {
    if (font.underline() || font.overline() || font.strikeOut()) return false;
    for (QChar c : text) {
        // No character of Latin-1 from the blank on reads apart; most texts are made of them alone.
        if (c.unicode() >= 0x20 && c.unicode() <= 0xff && c.unicode() != 0x9c) continue;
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
                Qt::LayoutDirection direction, bool layOutNow = true) {
    static std::unordered_map<LayoutKey, Kept, LayoutKeyHash> kept;
    const bool wrapped = flags & Qt::TextWordWrap;
    LayoutKey key{text, font, wrapped, wrapped ? r.width() : 0, wrapped ? r.height() : 0, dpi, direction};
    auto it = kept.find(key);
    if (it != kept.end()) return it->second;
    // Bounded: a card at a few zoom levels needs a few thousand; texts typed over a long session
    // would add up.
    if (kept.size() >= 8192) kept.clear();
    return kept
        .emplace(std::move(key), Kept{layOutNow ? layOut(r, flags, text, font, direction) : nullptr, 0, {}})
        .first->second;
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

// Qt shapes a line of one script and direction in pieces of this many characters, each on its own,
// so nothing kerns across their ends.
constexpr qsizetype kShapedPiece = 4096;

// The advances of a font's Latin-1 characters and what each pair of them kerns, in 64ths of a pixel,
// measured as they come. In the card's fonts shaping goes no further than pairs, so a long line of
// them is as wide as its characters and pairs add up to, which is found without shaping it whole.
class PairAdvances {
public:
    explicit PairAdvances(const QFont& font) : metrics_(font), pairwise_(pairwiseFace(QRawFont::fromFont(font))) {
        single_.fill(0);
        inFont_.fill(-1);
        if (pairwise_) pairs_.assign(std::size_t(kSlots * kSlots), kUnknown);
    }

    bool pairwise() const { return pairwise_; }
    // The character's slot in the tables when the font draws it itself, with nothing that shapes it
    // apart (no fallback face, no script or direction of its own, no soft hyphen); else -1.
    int plainSlot(char16_t u) {
        int s = -1;
        if (u >= 0x20 && u < 0x7f)
            s = u - 0x20;
        else if (u >= 0xa0 && u <= 0xff && u != 0xad)
            s = u - 0xa0 + 0x5f;
        else
            return -1;
        signed char& in = inFont_[std::size_t(s)];
        if (in < 0) {
            in = metrics_.inFont(QChar(u)) ? 1 : 0;
            if (in) single_[std::size_t(s)] = qint32(qRound64(metrics_.horizontalAdvance(QString(QChar(u))) * 64));
        }
        return in ? s : -1;
    }
    // Of plain slots.
    qint64 single(int s) const { return single_[std::size_t(s)]; }
    qint64 kerning(int a, int b) {
        const qint32 v = pairs_[std::size_t(a * kSlots + b)];
        return v != kUnknown ? v : measurePair(a, b);
    }

private:
    static constexpr qint32 kUnknown = std::numeric_limits<qint32>::min();
    static constexpr int kSlots = 0x100 - 0x20 - 0x21;  // printable ASCII and Latin-1
    qint32 measurePair(int a, int b) {
        const QChar both[2] = {charOf(a), charOf(b)};
        return pairs_[std::size_t(a * kSlots + b)] =
                   qint32(qRound64(metrics_.horizontalAdvance(QString(both, 2)) * 64) - single(a) - single(b));
    }
    static QChar charOf(int s) { return QChar(char16_t(s < 0x5f ? s + 0x20 : s - 0x5f + 0xa0)); }
    // Whether the face's own shaping rules go no further than pairs: its substitutions put one glyph
    // for one wherever it stands (no ligatures, nothing that looks at neighbours) and its positioning
    // adjusts single glyphs and pairs. A face with ligatures, as many have for "ff" and "fi", is not
    // added up.
    static bool pairwiseFace(const QRawFont& face) {
        if (!face.isValid()) return false;
        for (const char* apart : {"morx", "mort", "kerx"})
            if (!face.fontTable(apart).isEmpty()) return false;
        const QByteArray gpos = face.fontTable("GPOS");
        if (gpos.isEmpty() && !face.fontTable("kern").isEmpty()) return false;
        return lookupsOnly(face.fontTable("GSUB"), {1}) && lookupsOnly(gpos, {1, 2});
    }
    // Whether every lookup of a substitution or positioning table is of one of the given types; an
    // absent table has none.
    static bool lookupsOnly(const QByteArray& table, std::initializer_list<int> types) {
        if (table.isEmpty()) return true;
        auto u16 = [&](qsizetype at) {
            return at >= 0 && at + 2 <= table.size() ? int(qFromBigEndian<quint16>(table.constData() + at)) : -1;
        };
        const int list = u16(8);
        const int count = u16(list);
        if (list < 0 || count < 0) return false;
        for (int i = 0; i < count; ++i) {
            const int offset = u16(list + 2 + 2 * i);
            if (offset < 0) return false;
            const int type = u16(list + offset);
            if (std::find(types.begin(), types.end(), type) == types.end()) return false;
        }
        return true;
    }

    QFontMetricsF metrics_;
    bool pairwise_;
    std::array<qint32, kSlots> single_;
    std::array<signed char, kSlots> inFont_;
    std::vector<qint32> pairs_;
};

PairAdvances& pairAdvances(const QFont& font, int dpi) {
    struct Key {
        QFont font;
        int dpi;
        bool operator==(const Key& o) const { return dpi == o.dpi && font == o.font; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return qHash(k.font) ^ (std::size_t(k.dpi) << 17); }
    };
    static std::unordered_map<Key, PairAdvances, KeyHash> fonts;
    Key key{font, dpi};
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    if (fonts.size() >= 32) fonts.clear();  // a few zoom levels of a few faces
    return fonts.emplace(std::move(key), PairAdvances(font)).first->second;
}

// Whether a font's lines are shaped as their characters and pairs are: spacing, capitals and the
// like change the text or its advances after shaping.
bool pairwiseFont(const QFont& font) {
    return font.capitalization() == QFont::MixedCase && font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
           font.letterSpacingType() == QFont::PercentageSpacing;
}

// What characters from..to of a line add up to, in 64ths of a pixel, from starts at a piece; -1 when
// a character is not plain in the font.
qint64 sumOf(QStringView line, qsizetype from, qsizetype to, PairAdvances& advances) {
    const char16_t* text = line.utf16();
    qint64 x = 0;
    for (qsizetype piece = from; piece < to; piece += kShapedPiece) {
        const qsizetype end = std::min(to, piece + kShapedPiece);
        int before = -1;
        for (qsizetype i = piece; i < end; ++i) {
            const int s = advances.plainSlot(text[i]);
            if (s < 0) return -1;
            if (before >= 0) x += advances.kerning(before, s);
            x += advances.single(s);
            before = s;
        }
    }
    return x;
}

// A line's advance added up, and where each of its pieces begins; -1 when it cannot be added up.
qint64 lineSums(QStringView text, PairAdvances& advances, std::vector<qint64>* pieceAt = nullptr) {
    if (!advances.pairwise()) return -1;
    qint64 x = 0;
    for (qsizetype piece = 0; piece < text.size(); piece += kShapedPiece) {
        if (pieceAt) pieceAt->push_back(x);
        const qint64 part = sumOf(text, piece, std::min(text.size(), piece + kShapedPiece), advances);
        if (part < 0) return -1;
        x += part;
    }
    return x;
}

// The character of a line that begins at or before x (64ths of a pixel), found from its pieces' starts.
qsizetype charAt(QStringView text, const std::vector<qint64>& pieceAt, qint64 x, PairAdvances& advances) {
    if (x <= 0 || pieceAt.empty()) return 0;
    const qsizetype k = qsizetype(std::upper_bound(pieceAt.begin(), pieceAt.end(), x) - pieceAt.begin()) - 1;
    qsizetype i = k * kShapedPiece;
    const qsizetype end = std::min(text.size(), i + kShapedPiece);
    qint64 at = pieceAt[std::size_t(k)];
    int before = -1;
    for (; i < end; ++i) {
        const int s = advances.plainSlot(text[i].unicode());
        qint64 next = at + advances.single(s);
        if (before >= 0) next += advances.kerning(before, s);
        if (next > x) return i;
        at = next;
        before = s;
    }
    return std::min(end, text.size() - 1);
}

// The glyphs of a long centred or right-aligned line that fall into its box, each where the whole
// line puts it, from the line's advance added up and only the shown part shaped: that part is
// shaped from the start of the piece it lies in, so it is shaped in the same pieces as the whole
// line. False when the text or font does not allow it, or when the shown part, once shaped, is not
// placed as the sums say.
bool shownRunsFromSums(Kept& k, const QRect& r, int flags, const QString& text, const QFont& font, int dpi) {
    if (!pairwiseFont(font)) return false;
    PairAdvances& advances = pairAdvances(font, dpi);
    std::vector<qint64> pieceAt;
    const qint64 advance = lineSums(text, advances, &pieceAt);
    if (advance < 0) return false;
    // A line this wide is broken into lines when it is laid out.
    if (advance >= qint64(0x00800000) * 64) return false;
    const qreal start = lineStart(QRectF(0, 0, r.width(), r.height()), flags, qreal(advance) / 64);
    const qreal room = overhang(font);
    auto charAtX = [&](qreal x) { return charAt(text, pieceAt, qint64(std::floor(x * 64)), advances); };
    const qsizetype from = std::max<qsizetype>(0, charAtX(-start - room) - kSpare);
    const qsizetype to = std::min<qsizetype>(text.size(), charAtX(r.width() - start + room) + 1 + kSpare);
    const qsizetype piece = from / kShapedPiece * kShapedPiece;
    const std::unique_ptr<QTextLayout> layout = layOut(r, flags, text.mid(piece, to - piece), font, Qt::LeftToRight);
    if (layout->lineCount() != 1) return false;
    const QTextLine line = layout->lineAt(0);
    // The shown part as shaped against the sums.
    if (qRound64(line.horizontalAdvance() * 64) != sumOf(QStringView(text), piece, to, advances)) return false;
    QList<QGlyphRun> runs = line.glyphRuns(int(from - piece), int(to - from));
    const qreal shift = qreal(pieceAt[std::size_t(piece / kShapedPiece)]) / 64;
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& pos : positions) pos.rx() += shift;
        run.setPositions(positions);
    }
    const int alignment = flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    k.advance = qreal(advance) / 64;
    if (k.shown.size() >= 8) k.shown.clear();
    k.shown.push_back({r.width(), alignment, std::move(runs)});
    return true;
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

qreal summedAdvance(const QString& text, const QFont& font, int dpi) {
    if (!pairwiseFont(font)) return -1;
    const qint64 advance = lineSums(text, pairAdvances(font, dpi));
    return advance < 0 ? -1 : qreal(advance) / 64;
}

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
    Kept& kept = keptEntry(r, flags, text, font, dpi, direction, !longLine);
    if (longLine && !kept.layout) {
        const int alignment = flags & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        const bool known = std::any_of(kept.shown.begin(), kept.shown.end(), [&](const Kept::Shown& s) {
            return s.width == r.width() && s.alignment == alignment;
        });
        if (!known && !shownRunsFromSums(kept, r, flags, text, font, dpi))
            kept.layout = layOut(r, flags, text, font, direction);
    }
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
