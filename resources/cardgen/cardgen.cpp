// vek-cardgen: draws the blank Dunvar convention card and writes, from the same table of
// sections and items, the layout templates that place every check box, circle and text field
// on it, plus the window's background tile and the card's drag pointer.
//
// Regenerate (the outputs are committed; nothing runs this at build time):
//   cmake --build <build> --target vek-cardgen
//   QT_QPA_PLATFORM=offscreen <build>/resources/cardgen/vek-cardgen <source>/resources [--preview <dir>]
// It writes "Convention card.gif", tile.gif, hand.png and Definitions.Ini.12/.13/.15 into the
// given folder; --preview also writes PNG views (the card, and the card at 1198 pixels with every
// field shown) for looking at the result. It exits non-zero when a field would not sit on its
// printed box, line or card the way the layout designer's auto-adjust finds them.
//
// Units: the card is drawn at 2396 x 2473 pixels ("full" pixels); the layout files count
// "layout" pixels of the card shown 1198 pixels wide, so one layout pixel is two full pixels.
// Every printed line and box side is two full pixels thick at an even position, so that it is
// exactly one pixel at the reference size.
#include "platform/gifwriter.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#ifndef VEK_VERSION_MAJOR
#define VEK_VERSION_MAJOR 1
#define VEK_VERSION_MINOR 1
#define VEK_VERSION_REVISION 2900
#endif

namespace {

constexpr int CardWidth = 2396;
constexpr int CardHeight = 2473;
constexpr int RefWidth = 1198;
constexpr int BoxSide = 20;      // layout pixels, both lines included
constexpr int CardPitch = 32;    // layout pixels between the printed cards of a lead combination

enum Ink { Black = 0, Red = 1, Blue = 2, InkCount = 3 };
const QRgb InkColors[InkCount] = {qRgb(0, 0, 0), qRgb(195, 17, 25), qRgb(62, 153, 206)};
const QRgb Paper = qRgb(255, 255, 255);

// ---------------------------------------------------------------------------------------------
// What the card holds, as the layout files need it

struct Box {      // a printed check box: its left line's column and bottom line's row
    int x, bottom;
    Ink ink;
};
struct TextLine { // a printed line a text field sits on
    int x1, x2, row;
    Ink ink;
    int sizeCode;
};
struct Card {     // a printed card (or value) a circle goes round
    QRectF fullRect;  // where its glyph was drawn, full pixels
    Ink ink;
    QString glyph;
    QRect shape;      // its connected ink at the reference size (filled in after drawing)
};
struct MarkRef {  // marks in the order they are numbered: boxes and cards as they were drawn
    bool circle;
    int index;
};
struct TabStop {  // the Tab walk: text fields and check boxes in reading order
    bool text;
    int index;  // into lines, or into marks
};

// ---------------------------------------------------------------------------------------------
// Drawing: one coverage layer per ink, composed at the end onto exactly one paper colour

class Sheet {
public:
    Sheet() {
        for (auto& layer : layers_) {
            layer = QImage(CardWidth, CardHeight, QImage::Format_RGB32);
            layer.fill(Qt::white);
        }
        for (int i = 0; i < InkCount; ++i) {
            painters_[i] = std::make_unique<QPainter>(&layers_[i]);
            painters_[i]->setRenderHint(QPainter::TextAntialiasing, true);
            painters_[i]->setRenderHint(QPainter::Antialiasing, true);
        }
    }

    QPainter& painter(Ink ink) { return *painters_[ink]; }
    bool covered(Ink ink, int xFull, int yFull) const {
        return layers_[ink].rect().contains(xFull, yFull) && qRed(layers_[ink].pixel(xFull, yFull)) < 128;
    }

    // Solid rectangle in full pixels (no smoothing: lines stay crisp).
    void fill(Ink ink, const QRect& full, bool knockout = false) {
        painter(ink).fillRect(full, knockout ? Qt::white : Qt::black);
    }
    // Layout-pixel lines, one layout pixel thick, ends included.
    void hline(Ink ink, int x1, int x2, int row) { fill(ink, QRect(2 * x1, 2 * row, 2 * (x2 - x1 + 1), 2)); }
    void vline(Ink ink, int col, int y1, int y2) { fill(ink, QRect(2 * col, 2 * y1, 2, 2 * (y2 - y1 + 1))); }
    void box(Ink ink, int x, int bottom) {
        const int top = bottom - BoxSide + 1, right = x + BoxSide - 1;
        hline(ink, x, right, bottom);
        hline(ink, x, right, top);
        vline(ink, x, top, bottom);
        vline(ink, right, top, bottom);
    }
    // Text with its baseline at a full-pixel row; returns its advance in layout pixels. Suit
    // symbols come from DejaVu Sans, whose suits are larger and clearer than the text font's.
    double text(Ink ink, double xLayout, double baselineFull, const QString& s, const QFont& font,
                bool knockout = false) {
        QPainter& p = painter(ink);
        p.setPen(knockout ? Qt::white : Qt::black);
        double x = 2 * xLayout;
        for (const auto& [run, suit] : runs(s)) {
            const QFont f = suit ? suitFont(font) : font;
            p.setFont(f);
            p.drawText(QPointF(x, baselineFull), run);
            x += QFontMetricsF(f).horizontalAdvance(run);
        }
        return (x - 2 * xLayout) / 2.0;
    }
    static double advance(const QString& s, const QFont& font) {
        double w = 0;
        for (const auto& [run, suit] : runs(s)) w += QFontMetricsF(suit ? suitFont(font) : font).horizontalAdvance(run);
        return w / 2.0;
    }
    static QFont suitFont(const QFont& font) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(font.pixelSize());
        f.setBold(font.bold());
        return f;
    }
    static std::vector<std::pair<QString, bool>> runs(const QString& s) {
        std::vector<std::pair<QString, bool>> out;
        for (QChar c : s) {
            const bool suit = c.unicode() >= 0x2660 && c.unicode() <= 0x2667;
            if (out.empty() || out.back().second != suit) out.push_back({QString(), suit});
            out.back().first += c;
        }
        return out;
    }

    // Each pixel takes the ink that covers it most, at one of three strengths; faint edges
    // become paper, so the paper stays a single colour and the palette stays small.
    QImage compose() {
        for (auto& p : painters_) p->end();
        QImage out(CardWidth, CardHeight, QImage::Format_RGB32);
        for (int y = 0; y < CardHeight; ++y) {
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            const QRgb* src[InkCount];
            for (int i = 0; i < InkCount; ++i) src[i] = reinterpret_cast<const QRgb*>(layers_[i].constScanLine(y));
            for (int x = 0; x < CardWidth; ++x) {
                int best = -1, cover = 0;
                for (int i = 0; i < InkCount; ++i) {
                    const int c = 255 - qRed(src[i][x]);
                    if (c > cover) cover = c, best = i;
                }
                dst[x] = best < 0 ? Paper : blend(InkColors[best], level(cover));
            }
        }
        return out;
    }

    static int level(int cover) {  // 0..255 coverage to 0..3
        if (cover < 77) return 0;
        if (cover < 140) return 1;
        if (cover < 204) return 2;
        return 3;
    }
    static QRgb blend(QRgb ink, int level) {
        if (level == 0) return Paper;
        auto mix = [&](int paper, int inkPart) { return paper + (inkPart - paper) * level / 3; };
        return qRgb(mix(255, qRed(ink)), mix(255, qGreen(ink)), mix(255, qBlue(ink)));
    }

private:
    QImage layers_[InkCount];
    std::unique_ptr<QPainter> painters_[InkCount];
};

// ---------------------------------------------------------------------------------------------
// Fonts of the printed card (full-pixel sizes)

QFont cardFont(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QString Sans = QStringLiteral("Liberation Sans");
const QString Narrow = QStringLiteral("Liberation Sans Narrow");

struct Fonts {
    QFont body = cardFont(Sans, 26);
    QFont bodyBold = cardFont(Sans, 26, true);
    QFont smallBold = cardFont(Sans, 22, true);
    QFont narrowSmall = cardFont(Narrow, 23);
    QFont heading = cardFont(Sans, 28, true);
    QFont note = cardFont(Sans, 22, false);
    QFont title = cardFont(Sans, 50, true);
    QFont subtitle = cardFont(Sans, 24, true);
    QFont cardGlyph = cardFont(Sans, 30, true);
};

QString suits(QString s) {
    s.replace(QLatin1String("^c"), QString(QChar(0x2663)));
    s.replace(QLatin1String("^d"), QString(QChar(0x2666)));
    s.replace(QLatin1String("^h"), QString(QChar(0x2665)));
    s.replace(QLatin1String("^s"), QString(QChar(0x2660)));
    return s;
}

// ---------------------------------------------------------------------------------------------
// The card as a table: a column is a list of sections; a section a heading and rows; a row a
// short string of items:
//   text        printed words (^c ^d ^h ^s are the suit symbols)
//   []          a check box in the current ink;  [r] [b] [k]  one in red, blue, black
//   _N  _*      a text line N layout pixels long, or to the column's end;  _N:2  of size code 2
//   {r} {b} {k} {}   ink for what follows (red, blue, black, the row's own)
//   <A K x>     a lead combination: each card a circle target;  <4> <0-2>  a value to circle
//   |           a wider gap between groups;  @N  continue at N layout pixels into the column
//   ~           bold on/off for the printed words

struct Row {
    QString items;
    Ink ink = Black;
};
struct Section {
    QString heading;
    Ink ink = Black;
    QString note;  // small words at the right of the heading band
    std::vector<Row> rows;
    std::function<void(class Layout&)> custom;  // for the table of two-level openings
};

class Layout {
public:
    Layout(Sheet& sheet, const Fonts& fonts) : sheet_(sheet), fonts_(fonts) {}

    std::vector<Box> boxes;
    std::vector<TextLine> lines;
    std::vector<Card> cards;
    std::vector<MarkRef> marks;
    std::vector<TabStop> tabs;
    QStringList warnings;

    Sheet& sheet() { return sheet_; }
    const Fonts& fonts() const { return fonts_; }

    void setColumn(int x0, int x1, int top) {
        x0_ = x0;
        x1_ = x1;
        y_ = top;
        firstSection_ = true;
    }
    int x0() const { return x0_; }
    int x1() const { return x1_; }
    int y() const { return y_; }
    void setY(int y) { y_ = y; }

    void heading(const QString& title, Ink ink, const QString& note) {
        if (!firstSection_) y_ += 4;
        firstSection_ = false;
        const int top = y_, bottom = y_ + 19;
        sheet_.fill(ink, QRect(2 * x0_, 2 * top, 2 * (x1_ - x0_ + 1), 2 * (bottom - top + 1)));
        sheet_.text(ink, x0_ + 6, 2 * top + 29, suits(title), fonts_.heading, true);
        if (!note.isEmpty()) {
            const QString n = suits(note);
            const double w = Sheet::advance(n, fonts_.note);
            sheet_.text(ink, x1_ - 6 - w, 2 * top + 28, n, fonts_.note, true);
        }
        y_ = bottom + 1;
    }

    // A row of items; returns its baseline row.
    int row(const Row& r) {
        const bool hasCards = r.items.contains(QLatin1Char('<'));
        const int above = hasCards ? 22 : 21, below = hasCards ? 12 : 3;
        const int base = y_ + above;
        runRow(r, base);
        y_ = base + below;
        return base;
    }

    // The items of one row at a given baseline, from x (layout pixels).
    double runRow(const Row& r, int base, double x = -1) {
        if (x < 0) x = x0_ + 4;
        Ink ink = r.ink;
        bool bold = false;
        enum Prev { None, Label, BoxItem, LineItem, CardItem, Gap } prev = None;
        QString label;
        const QString& s = r.items;

        auto gapBefore = [&](Prev next) -> double {
            switch (prev) {
                case None: case Gap: return 0;
                case Label: return next == BoxItem ? 6 : 5;
                case BoxItem: return next == BoxItem ? 5 : 10;
                case LineItem: return next == Label ? 6 : 9;
                case CardItem: return next == CardItem ? 14 : 8;
            }
            return 0;
        };
        auto flush = [&]() {
            const QString t = label.trimmed();
            label.clear();
            if (t.isEmpty()) return;
            x += gapBefore(Label);
            x += sheet_.text(ink, x, 2 * base + 2, suits(t), bold ? fonts_.bodyBold : fonts_.body);
            prev = Label;
        };
        auto inkOf = [&](QChar c, Ink fallback) {
            if (c == QLatin1Char('r')) return Red;
            if (c == QLatin1Char('b')) return Blue;
            if (c == QLatin1Char('k')) return Black;
            return fallback;
        };

        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char('[')) {
                flush();
                const qsizetype end = s.indexOf(QLatin1Char(']'), i);
                const QString inner = s.mid(i + 1, end - i - 1);
                const Ink boxInk = inner.isEmpty() ? ink : inkOf(inner[0], ink);
                x += gapBefore(BoxItem);
                addBox(int(std::lround(x)), base, boxInk);
                x = std::lround(x) + BoxSide;
                prev = BoxItem;
                i = end;
            } else if (c == QLatin1Char('_')) {
                flush();
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('*'))) ++j;
                const QString len = s.mid(i + 1, j - i - 1);
                int size = 1;
                if (j + 1 < s.size() && s[j] == QLatin1Char(':') && s[j + 1].isDigit()) {
                    size = s[j + 1].digitValue();
                    j += 2;
                }
                x += gapBefore(LineItem);
                const int x1 = int(std::lround(x));
                const int x2 = len == QLatin1String("*") ? x1_ - 4 : x1 + len.toInt() - 1;
                addLine(x1, x2, base, ink, size);
                x = x2 + 1;
                prev = LineItem;
                i = j - 1;
            } else if (c == QLatin1Char('{')) {
                flush();
                const qsizetype end = s.indexOf(QLatin1Char('}'), i);
                const QString inner = s.mid(i + 1, end - i - 1);
                ink = inner.isEmpty() ? r.ink : inkOf(inner[0], r.ink);
                i = end;
            } else if (c == QLatin1Char('<')) {
                flush();
                const qsizetype end = s.indexOf(QLatin1Char('>'), i);
                const QStringList glyphs = s.mid(i + 1, end - i - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                x += gapBefore(CardItem);
                for (const QString& g : glyphs) {
                    addCard(x + CardPitch / 2.0, base, g, ink);
                    x += CardPitch;
                }
                prev = CardItem;
                i = end;
            } else if (c == QLatin1Char('|')) {
                flush();
                x += 16;
                prev = Gap;
            } else if (c == QLatin1Char('@')) {
                flush();
                qsizetype j = i + 1;
                while (j < s.size() && s[j].isDigit()) ++j;
                x = x0_ + s.mid(i + 1, j - i - 1).toInt();
                prev = Gap;
                i = j - 1;
            } else if (c == QLatin1Char('~')) {
                flush();
                bold = !bold;
            } else {
                label += c;
            }
        }
        flush();
        if (x > x1_ + 0.5)
            warnings << QStringLiteral("row runs %1 pixels past its column: %2").arg(x - x1_).arg(s);
        return x;
    }

    void addBox(int x, int bottom, Ink ink) {
        sheet_.box(ink, x, bottom);
        boxes.push_back({x, bottom, ink});
        marks.push_back({false, int(boxes.size()) - 1});
        tabs.push_back({false, int(marks.size()) - 1});
    }
    void addLine(int x1, int x2, int row, Ink ink, int size) {
        sheet_.hline(ink, x1, x2, row);
        lines.push_back({x1, x2, row, ink, size});
        tabs.push_back({true, int(lines.size()) - 1});
    }
    // A card glyph centred on centreX (layout), sitting on the baseline; a value such as "0-2"
    // is drawn as one joined shape so that a circle can be centred on it.
    void addCard(double centreX, int base, const QString& glyph, Ink ink) {
        const QFont& f = fonts_.cardGlyph;
        QFontMetricsF fm(f);
        const double baseline = 2 * base + 2;
        QRectF drawn;
        if (glyph.contains(QLatin1Char('-'))) {
            const QStringList ends = glyph.split(QLatin1Char('-'));
            const double wa = fm.horizontalAdvance(ends[0]), wb = fm.horizontalAdvance(ends[1]);
            const double gap = 8, total = wa + gap + wb;
            const double left = 2 * centreX - total / 2;
            sheet_.text(ink, left / 2, baseline, ends[0], f);
            sheet_.text(ink, (left + wa + gap) / 2, baseline, ends[1], f);
            // The joining dash runs from the first digit's stroke to the second's, so that the
            // value prints as one connected shape.
            const QRectF ra = fm.tightBoundingRect(ends[0]).translated(left, baseline);
            const QRectF rb = fm.tightBoundingRect(ends[1]).translated(left + wa + gap, baseline);
            const int dashY = int(std::lround(baseline - fm.capHeight() * 0.40));
            int from = int(ra.right()), to = int(rb.left());
            while (from > ra.left() && !sheet_.covered(ink, from, dashY)) --from;
            while (to < rb.right() && !sheet_.covered(ink, to, dashY)) ++to;
            sheet_.fill(ink, QRect(from - 1, dashY - 2, to - from + 3, 5));
            drawn = ra.united(rb);
        } else {
            const double w = fm.horizontalAdvance(glyph);
            const double left = 2 * centreX - w / 2;
            sheet_.text(ink, left / 2, baseline, glyph, f);
            drawn = fm.tightBoundingRect(glyph).translated(left, baseline);
        }
        cards.push_back({drawn, ink, glyph, QRect()});
        marks.push_back({true, int(cards.size()) - 1});
    }

    void section(const Section& s) {
        heading(s.heading, s.ink, s.note);
        if (s.custom) s.custom(*this);
        for (const Row& r : s.rows) row(r);
    }

private:
    Sheet& sheet_;
    const Fonts& fonts_;
    int x0_ = 0, x1_ = 0, y_ = 0;
    bool firstSection_ = true;
};

// ---------------------------------------------------------------------------------------------
// The content of our card

constexpr int NotesEnd = 1170;  // the notes lines fill the left column down to here

// Lead combinations, row by row: each card is circled by the player to show the card led.
const std::vector<QStringList> SuitLeads = {
    {QStringLiteral("x x"), QStringLiteral("x x x"), QStringLiteral("x x x x"), QStringLiteral("X x x"),
     QStringLiteral("A K x")},
    {QStringLiteral("K Q x"), QStringLiteral("Q J x"), QStringLiteral("J T x"), QStringLiteral("T 9 x"),
     QStringLiteral("K Q T x")},
    {QStringLiteral("K J T x"), QStringLiteral("Q T 9 x"), QStringLiteral("A J T x"), QStringLiteral("A Q J x")},
};
const std::vector<QStringList> NotrumpLeads = {
    {QStringLiteral("x x"), QStringLiteral("x x x"), QStringLiteral("x x x x"), QStringLiteral("X x x x"),
     QStringLiteral("T 9 x")},
    {QStringLiteral("A K J x"), QStringLiteral("A Q J x"), QStringLiteral("K Q J x"), QStringLiteral("K Q T x")},
    {QStringLiteral("Q J T x"), QStringLiteral("J T 9 x"), QStringLiteral("A J T x"), QStringLiteral("K J T x")},
};

// A small label line, then the rows of combinations.
void leadRows(Layout& l, const QString& label, const std::vector<QStringList>& rows, Ink ink) {
    const Fonts& f = l.fonts();
    l.sheet().text(ink, l.x0() + 4, 2 * (l.y() + 13), label, f.smallBold);
    int base = l.y() + 14 + 22;
    for (const QStringList& combos : rows) {
        QString items;
        for (const QString& combo : combos) items += QLatin1Char('<') + combo + QLatin1Char('>');
        l.runRow(Row{items, ink}, base);
        base += 33;
    }
    l.setY(base - 33 + 12);
}

// The table of two-level openings: one row per opening, columns of boxes under small headings.
void twoLevelTable(Layout& l) {
    const Fonts& f = l.fonts();
    struct Col { int at; QString top, bottom; Ink ink; };
    // Column centres relative to the column's left edge; the boxes of a row sit under them.
    const std::vector<Col> cols = {
        {68, QStringLiteral("HCP"), QString(), Black},
        {132, QStringLiteral("very"), QStringLiteral("strong"), Black},
        {168, QString(), QStringLiteral("strong"), Black},
        {204, QStringLiteral("inter-"), QStringLiteral("mediate"), Black},
        {240, QString(), QStringLiteral("weak"), Black},
        {276, QStringLiteral("conven-"), QStringLiteral("tional"), Red},
        {326, QString(), QStringLiteral("meaning"), Red},
        {378, QStringLiteral("2NT"), QStringLiteral("forcing"), Black},
        {417, QStringLiteral("2NT"), QStringLiteral("shows"), Black},
        {458, QStringLiteral("new suit"), QStringLiteral("forcing"), Black},
        {526, QStringLiteral("other"), QString(), Black},
    };
    const int top = l.y() + 2;
    for (const Col& c : cols) {
        auto centred = [&](const QString& t, int baselineFull) {
            if (t.isEmpty()) return;
            const double w = Sheet::advance(t, f.narrowSmall);
            l.sheet().text(c.ink, l.x0() + c.at - w / 2, baselineFull, t, f.narrowSmall);
        };
        centred(c.top, 2 * top + 17);
        centred(c.bottom, 2 * top + 35);
    }
    l.setY(top + 19);
    const char* openings[] = {"2^c", "2^d", "2^h", "2^s"};
    for (const char* o : openings) {
        const QString items = QStringLiteral("~%1~ @32 _26 to _26 @122 [] @158 [] @194 [] @230 [] {r}@266 [] _62 {} "
                                            "@368 [] _40 @448 [] _*")
                                 .arg(QLatin1String(o));
        l.row(Row{items, Black});
    }
    l.row(Row{QStringLiteral("~2NT~ @32 _26 to _26 HCP"), Blue});
}

std::vector<Section> leftColumn() {
    std::vector<Section> s;
    s.push_back({QStringLiteral("OUR SYSTEM"), Black, QString(),
                 {{QStringLiteral("General approach _*")},
                  {QStringLiteral("_*")},
                  {QStringLiteral("Very light:  openings [] | third hand [] | overcalls [] | preempts []")},
                  {QStringLiteral("{r}Forcing opening:  1^c [] 2^c [] other _60 {} | {b}1NT range _30 to _30 HCP")}},
                 nullptr});
    s.push_back({QStringLiteral("ONE NOTRUMP AND TWO NOTRUMP"), Blue, QString(),
                 {{QStringLiteral("1NT _30 to _30 HCP | five-card major common [] | system on over _*"), Blue},
                  {QStringLiteral("2^c:  Stayman [] Puppet [] _70 | 2^d:  transfer to ^h [] other _*"), Blue},
                  {QStringLiteral("2^h:  transfer to ^s [] _70 | {r}2^s _70 {} | 2NT _*"), Blue},
                  {QStringLiteral("3^c _92 | 3^d _92 | 3^h _92 | 3^s _*"), Blue},
                  {QStringLiteral("{r}4^d/4^h transfer [] {} | Smolen [] Lebensohl [] Texas [] | other _*"), Blue},
                  {QStringLiteral("2NT _30 to _30 HCP | Puppet [] transfers [] | 3NT _30 to _30 | {r}gambling []"),
                   Blue},
                  {QStringLiteral("Defence against interference _*"), Blue}},
                 nullptr});
    s.push_back({QStringLiteral("ONE OF A MAJOR"), Black, QString(),
                 {{QStringLiteral("Expected minimum length:  1st/2nd seat <4> <5> | 3rd/4th seat <4> <5>")},
                  {QStringLiteral("Double raise:  forcing [] inv. [] weak [] | after overcall:  forcing [] inv. [] "
                                  "weak []")},
                  {QStringLiteral("Conventional raise:  {r}2NT [] 3NT [] splinter [] {} | other _*")},
                  {QStringLiteral("1NT:  {b}forcing [] semi-forcing [] {} | 2NT:  forcing [] invitational [] _*")},
                  {QStringLiteral("3NT _70 | {r}Drury [] {} reverse [] | {r}fit-showing jumps [] {} | other _*")}},
                 nullptr});
    s.push_back({QStringLiteral("ONE OF A MINOR"), Black, QString(),
                 {{QStringLiteral("Expected minimum length:  1^c <4> <3> {r}<0-2> {} | 1^d <4> <3> {r}<0-2>")},
                  {QStringLiteral("Double raise:  forcing [] inv. [] weak [] | {r}single raise invitational+ []")},
                  {QStringLiteral("{r}Frequently bypass 4+ ^d [] {} | 1NT/1^c _60 | 2NT _60 | 3NT _*")},
                  {QStringLiteral("{r}Inverted minors [] {} | other _*")}},
                 nullptr});
    s.push_back({QStringLiteral("TWO-LEVEL OPENINGS"), Black, QStringLiteral("responses"), {}, twoLevelTable});
    s.push_back({QStringLiteral("CONVENTIONS AND TREATMENTS"), Red, QString(),
                 {{QStringLiteral("_*"), Red}, {QStringLiteral("_*"), Red}, {QStringLiteral("_*"), Red},
                  {QStringLiteral("_*"), Red}},
                 nullptr});
    s.push_back({QStringLiteral("NOTES"), Black, QString(), {}, [](Layout& l) {
                     // As many lines as the column has room for.
                     while (l.y() + 24 <= NotesEnd) l.row(Row{QStringLiteral("_*")});
                 }});
    return s;
}

std::vector<Section> rightColumn() {
    std::vector<Section> s;
    s.push_back({QStringLiteral("COMPETITIVE DOUBLES"), Black, QString(),
                 {{QStringLiteral("After overcall:  penalty [] {r}negative [] through _50 {} | {r}responsive [] "
                                  "maximal []")},
                  {QStringLiteral("{r}Support double [] redouble [] through _50 {} | {r}card-showing []")},
                  {QStringLiteral("Minimum off-shape takeout [] | other _*")}},
                 nullptr});
    s.push_back({QStringLiteral("OUR NOTRUMP OVERCALLS"), Blue, QString(),
                 {{QStringLiteral("Direct _30 to _30 | systems on [] | {r}conventional [] _*"), Blue},
                  {QStringLiteral("Balancing _30 to _30 | jump to 2NT:  {r}minors [] two lowest [] _*"), Blue}},
                 nullptr});
    s.push_back({QStringLiteral("SUIT OVERCALLS"), Black, QString(),
                 {{QStringLiteral("1 level _30 to _30 HCP | often 4 cards [] | very light style []")},
                  {QStringLiteral("Responses:  new suit forcing [] | non-forcing constructive [] | non-forcing []")},
                  {QStringLiteral("Jump raise:  forcing [] inv. [] {r}weak [] {} | cuebid _*")},
                  {QStringLiteral("Jump overcalls:  strong [] intermediate [] weak [] | {r}conventional [] _*")}},
                 nullptr});
    s.push_back({QStringLiteral("CUEBIDS OF THEIR SUIT"), Black, QString(),
                 {{QStringLiteral("Over a minor:  natural [] strong takeout [] {r}Michaels [] _*")},
                  {QStringLiteral("Over a major:  natural [] strong takeout [] {r}Michaels [] _*")}},
                 nullptr});
    s.push_back({QStringLiteral("PREEMPTS"), Black, QString(),
                 {{QStringLiteral("Ours:  sound [] light [] very light [] | 3/4 bids _80 | {r}conventional _*")},
                  {QStringLiteral("Against theirs, double is:  takeout [] through _50 | penalty []")},
                  {QStringLiteral("Conventional takeout _80 | {r}Lebensohl 2NT response [] {} | other _*")}},
                 nullptr});
    s.push_back({QStringLiteral("AGAINST THEIR NOTRUMP"), Black, QString(),
                 {{QStringLiteral("vs: _60 | {r}2^c _76 2^d _76 2^h _76 2^s _*")},
                  {QStringLiteral("{r}Double _150 {} | other _*")}},
                 nullptr});
    s.push_back({QStringLiteral("AFTER THEIR TAKEOUT DOUBLE"), Black, QString(),
                 {{QStringLiteral("New suit forcing:  1 level [] 2 level [] | jump shift:  forcing [] {r}inv. [] "
                                  "weak []")},
                  {QStringLiteral("{r}Redouble implies no fit [] {} | 2NT over majors:  {r}limit+ [] limit [] {} "
                                  "weak [] | other _*")}},
                 nullptr});
    s.push_back({QStringLiteral("SLAM TOOLS"), Black, QString(),
                 {{QStringLiteral("{r}Gerber [] {} _70 | 4NT:  Blackwood [] RKC [] {r}1430 [] {} 3014 [] _*")},
                  {QStringLiteral("vs interference:  DOPI [] DEPO [] ROPI [] level _40 | other _*")}},
                 nullptr});
    s.push_back({QStringLiteral("OPENING LEADS"), Black, QStringLiteral("circle the card you lead"), {},
                 [](Layout& l) {
                     leadRows(l, QStringLiteral("Versus suits"), SuitLeads, Black);
                     leadRows(l, QStringLiteral("Versus notrump"), NotrumpLeads, Blue);
                 }});
    s.back().rows = {
        {QStringLiteral("Length leads:  4th best [] [b] | 3rd/5th [] [b] | attitude [] [b] | other _*")},
        {QStringLiteral("Primary signal to partner's leads:  attitude [] [b] count [] [b] suit pref. [] [b]")}};
    s.push_back({QStringLiteral("SIGNALS AND DISCARDS"), Black, QStringLiteral("box pairs: vs suits, vs notrump"),
                 {{QStringLiteral("Standard [] [b] | {r}upside-down count and attitude [] [] {} | exceptions _*")},
                  {QStringLiteral("First discard:  standard [] [b] Lavinthal [] [b] odd-even [] [b] | other _*")},
                  {QStringLiteral("Signals (incl. trumps) _120 | {r}Smith echo [] trump suit preference []")}},
                 nullptr});
    return s;
}

// Layout of the sheet (layout pixels)
constexpr int FrameLeft = 8, FrameRight = 1189, FrameTop = 8, FrameBottom = 1190;
constexpr int HeaderRule = 92;
constexpr int LeftX0 = 14, LeftX1 = 592, RightX0 = 606, RightX1 = 1183, Divider = 599;
constexpr int BodyTop = 97;

void drawHeader(Layout& l) {
    Sheet& s = l.sheet();
    const Fonts& f = l.fonts();
    l.setColumn(LeftX0, RightX1, 0);
    double x = LeftX0 + 2;
    x += s.text(Black, x, 2 * 44 + 2, QStringLiteral("DUNVAR"), f.title) + 5;
    x += s.text(Black, x, 2 * 44 + 2, QStringLiteral("CONVENTION CARD"), f.subtitle);
    l.runRow(Row{QStringLiteral("~NAMES~ _*:3"), Black}, 50, x + 40);
    l.runRow(Row{QStringLiteral("Dunvar ID numbers _110:2 and _110:2 | Event _300:2"), Black}, 84, LeftX0 + 2);
    // What the two print colours mean, at the right end of the second line.
    const QString red = QStringLiteral("Red: alert"), blue = QStringLiteral("Blue: notrump");
    const double wb = Sheet::advance(blue, f.bodyBold), wr = Sheet::advance(red, f.bodyBold);
    s.text(Blue, RightX1 - 4 - wb, 2 * 84 + 2, blue, f.bodyBold);
    s.text(Red, RightX1 - 4 - wb - 14 - wr, 2 * 84 + 2, red, f.bodyBold);
    s.hline(Black, FrameLeft, FrameRight, HeaderRule);
}

void drawFrame(Sheet& s) {
    // Outer frame two layout pixels thick.
    for (int k = 0; k < 2; ++k) {
        s.hline(Black, FrameLeft, FrameRight, FrameTop + k);
        s.hline(Black, FrameLeft, FrameRight, FrameBottom - k);
        s.vline(Black, FrameLeft + k, FrameTop, FrameBottom);
        s.vline(Black, FrameRight - k, FrameTop, FrameBottom);
    }
    s.vline(Black, Divider, HeaderRule, FrameBottom);
}

// ---------------------------------------------------------------------------------------------
// Glyph metrics as the program measures them: the glyph drawn at the top-left of a box as wide
// and as high as its text, and the ink found in that box.

struct GlyphBox {
    int width = 0, height = 0;   // the label's size, pixels
    int left = 0, right = 0, top = 0, bottom = 0;  // ink columns and rows inside it
};

GlyphBox measureGlyph(const QFont& font, const QString& text) {
    QFontMetricsF fm(font);
    GlyphBox g;
    g.width = int(std::lround(fm.horizontalAdvance(text)));
    g.height = int(std::lround(fm.height()));
    QImage im(std::max(1, g.width), std::max(1, g.height), QImage::Format_RGB32);
    im.fill(Qt::white);
    {
        QPainter p(&im);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(0, fm.ascent()), text);
    }
    g.left = im.width(), g.right = -1, g.top = im.height(), g.bottom = -1;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixel(x, y) != qRgb(255, 255, 255)) {
                g.left = std::min(g.left, x);
                g.right = std::max(g.right, x);
                g.top = std::min(g.top, y);
                g.bottom = std::max(g.bottom, y);
            }
    return g;
}

// Point sizes the fonts really take at a density: whole pixels.
double realized(double points, int tpp) {
    const double pixels = std::max(1.0, std::round(points * 20.0 / tpp));
    return std::round(pixels * tpp / 20.0 * 10000.0) / 10000.0;
}
int pixelsOf(double points, int tpp) { return int(std::lround(points * 20.0 / tpp)); }

QFont markFont(double points, int tpp, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setPixelSize(std::max(1, pixelsOf(points, tpp)));
    f.setBold(bold);
    return f;
}
QFont textFont(const QString& family, double points, int tpp, bool bold) {
    QFont f(family);
    f.setPixelSize(std::max(1, pixelsOf(points, tpp)));
    f.setBold(bold);
    return f;
}

const QString CheckGlyph = QString(QChar(0x2714));
const QString CircleGlyph = QString(QChar(0x25EF));

struct Density {
    int tpp;
    double textPoints[4], symbolPoints[4];   // index = size code
    GlyphBox check[4], circle[4], text[4];   // index = size code
    int textHeight[4];                       // text label height, pixels
    int circleSize = 1;                      // the size a circle is drawn at (medium at 15)

    explicit Density(int t) : tpp(t) {
        const double tp[4] = {0, 11, 14, 18}, sp[4] = {0, 18, 22, 30};
        for (int s = 1; s <= 3; ++s) {
            textPoints[s] = realized(tp[s], tpp);
            symbolPoints[s] = realized(sp[s], tpp);
            check[s] = measureGlyph(markFont(symbolPoints[s], tpp, true), CheckGlyph);
            circle[s] = measureGlyph(markFont(symbolPoints[s], tpp, false), CircleGlyph);
            text[s] = measureGlyph(textFont(Sans, textPoints[s], tpp, false), QStringLiteral("["));
            const bool bold = textPoints[s] > textPoints[1] + 2;
            const double h1 = QFontMetricsF(textFont(Sans, textPoints[s], tpp, bold)).height();
            const double h2 = QFontMetricsF(textFont(Narrow, textPoints[s], tpp, bold)).height();
            textHeight[s] = int(std::floor(std::max(h1, h2) + 0.5));
        }
        circleSize = tpp == 15 ? 2 : 1;
    }
    // What auto-adjust and the layout build expect above a line: 4, 5 or 6 pixels from the
    // bracket's lowest ink down to the line.
    static int textGap(int size) { return size == 3 ? 6 : size == 2 ? 5 : 4; }
};

// ---------------------------------------------------------------------------------------------
// The reference-size picture and the searches the layout designer's auto-adjust makes on it.

class Reference {
public:
    explicit Reference(const QImage& card)
        : image_(card.scaled(RefWidth, int(std::lround(card.height() * 0.5)), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32)),
          bg_(image_.pixel(0, 0)) {}
    const QImage& image() const { return image_; }
    bool ink(int x, int y) const {
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return true;
        return image_.pixel(x, y) != bg_;
    }
    // 8-connected ink around a start pixel, as a bounding box; empty when it runs away.
    QRect fill(QPoint start, int limit = 4000) const {
        std::vector<QPoint> todo{start};
        std::vector<char> seen(size_t(image_.width()) * image_.height(), 0);
        auto mark = [&](QPoint p) { seen[size_t(p.y()) * image_.width() + p.x()] = 1; };
        auto isSeen = [&](QPoint p) { return seen[size_t(p.y()) * image_.width() + p.x()] != 0; };
        mark(start);
        QRect box(start, start);
        size_t at = 0;
        while (at < todo.size()) {
            const QPoint c = todo[at++];
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const QPoint n(c.x() + dx, c.y() + dy);
                    if (n.x() < 0 || n.y() < 0 || n.x() >= image_.width() || n.y() >= image_.height()) return {};
                    if (isSeen(n) || !ink(n.x(), n.y())) continue;
                    mark(n);
                    todo.push_back(n);
                    box = box.united(QRect(n, n));
                    if (int(todo.size()) > limit) return {};
                }
        }
        return box;
    }

private:
    QImage image_;
    QRgb bg_;
};

// The line search for a check box (returns the vertical move and, in h, the horizontal one) or
// a text field, in pixels at the reference size; positions are the label's, pixels.
int lineSearch(const Reference& ref, int inkLeft, int inkBottom, int width, bool check, int size, int* h) {
    const int a = check ? (size == 3 ? -5 : -3) : -4;
    const int b = check ? 6 : (size == 3 ? 20 : 10);
    const int probe = check ? inkLeft + 3 : inkLeft + (size == 3 ? width / 3 : width / 2);
    int v = 0;
    bool found = false;
    for (int d = a; d <= b; ++d)
        if (ref.ink(probe, inkBottom + d)) {
            v = ref.ink(probe, inkBottom + d + 1) ? d + 1 : d;
            found = true;
            break;
        }
    if (!found)
        for (int d = 1; d >= -6; --d)
            if (ref.ink(probe, inkBottom + d)) {
                v = d <= 0 ? d - 1 : d;
                found = true;
                break;
            }
    if (check && h) {
        const int row = inkBottom + v - 5, half = width / 2;
        *h = 0;
        bool got = false;
        for (int d = 3; d >= -half; --d)
            if (ref.ink(inkLeft + d, row)) {
                *h = ref.ink(inkLeft + d - 1, row) ? d - 1 : d;
                got = true;
                break;
            }
        if (!got)
            for (int d = 3; d <= half; ++d)
                if (ref.ink(inkLeft + d, row)) {
                    *h = d > 0 ? d + 1 : d;
                    break;
                }
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Placing the fields at one density

struct MarkOut {
    int left, top, width, height, color, size, symbol;
};
struct TextOut {
    int left, top, width, height, color, size;
};

int colorCode(Ink ink) { return ink == Red ? 2 : ink == Blue ? 3 : 1; }

// Circle centre as auto-adjust computes it: the midpoint of two edges plus a quarter pixel,
// rounded down; for the glyph's own edges the bottom lies one twip short of a whole pixel.
int centreOf(int a, int b) { return int(std::floor((a + b) / 2.0 + 0.25)); }
int glyphCentreY(int top, int bottom, int tpp) {
    const double p = tpp;
    return int(std::floor((top + bottom) / 2.0 + (1.5 * p - 1) / (2 * p)));
}

struct Placement {
    std::vector<MarkOut> marks;
    std::vector<TextOut> texts;
    QStringList problems;
};

Placement place(const Layout& l, const Density& d, const Reference& ref) {
    Placement out;
    const GlyphBox& ck = d.check[1];
    const GlyphBox& ci = d.circle[d.circleSize];
    for (size_t m = 0; m < l.marks.size(); ++m) {
        const MarkRef& r = l.marks[m];
        if (!r.circle) {
            const Box& b = l.boxes[r.index];
            MarkOut o{b.x + 1 - ck.left, b.bottom - 2 - ck.bottom, ck.width, ck.height, colorCode(b.ink), 1, 252};
            // The box's lines as auto-adjust finds them at the reference size may lie a pixel off
            // the drawn geometry (the picture's smoothing); the template takes its result.
            for (int pass = 0; pass < 2; ++pass) {
                int h = 0;
                const int v = lineSearch(ref, o.left + ck.left, o.top + ck.bottom, ck.width, true, 1, &h);
                const int mx = h + 1, my = v - 2;
                if (mx == 0 && my == 0) break;
                if (pass == 1 || std::abs(mx) > 1 || std::abs(my) > 1) {
                    out.problems << QStringLiteral("check %1 at %2,%3 would move %4,%5")
                                        .arg(m + 1).arg(o.left).arg(o.top).arg(mx).arg(my);
                    break;
                }
                o.left += mx;
                o.top += my;
            }
            out.marks.push_back(o);
        } else {
            const Card& c = l.cards[r.index];
            const QRect& s = c.shape;
            const int cx = centreOf(s.left(), s.right()), cy = centreOf(s.top(), s.bottom());
            const int left = cx - int(std::floor((ci.left + ci.right) / 2.0 + 0.25));
            const int top = cy - glyphCentreY(ci.top, ci.bottom, d.tpp);
            MarkOut o{left, top, ci.width, ci.height, colorCode(c.ink), 1, 161};
            // Check it the way auto-adjust will: the first ink right of the circle's left ink
            // on its centre row, filled, and the two centres compared.
            const int y0 = top + glyphCentreY(ci.top, ci.bottom, d.tpp);
            QRect found;
            for (int x = left + ci.left + 4; x <= left + ci.right; ++x)
                if (ref.ink(x, y0)) {
                    found = ref.fill(QPoint(x, y0));
                    break;
                }
            const int h = found.isNull() ? 999 : centreOf(found.left(), found.right()) -
                                                      centreOf(left + ci.left, left + ci.right);
            const int v = found.isNull() ? 999 : centreOf(found.top(), found.bottom()) -
                                                      glyphCentreY(top + ci.top, top + ci.bottom, d.tpp);
            if (found != s || h != 0 || v != 0)
                out.problems << QStringLiteral("circle %1 (%2) would move %3,%4").arg(m + 1).arg(c.glyph).arg(h).arg(v);
            out.marks.push_back(o);
        }
    }
    for (size_t t = 0; t < l.lines.size(); ++t) {
        const TextLine& ln = l.lines[t];
        const GlyphBox& g = d.text[ln.sizeCode];
        TextOut o{ln.x1, ln.row - Density::textGap(ln.sizeCode) - g.bottom, ln.x2 - ln.x1 + 1,
                  d.textHeight[ln.sizeCode], colorCode(ln.ink), ln.sizeCode};
        for (int pass = 0; pass < 2; ++pass) {
            const int move =
                lineSearch(ref, o.left, o.top + g.bottom, o.width, false, ln.sizeCode, nullptr) -
                Density::textGap(ln.sizeCode);
            if (move == 0) break;
            if (pass == 1 || std::abs(move) > 1) {
                out.problems << QStringLiteral("text %1 would move %2").arg(t + 1).arg(move);
                break;
            }
            o.top += move;
        }
        out.texts.push_back(o);
    }
    // No two marks may cover each other.
    auto inkRect = [&](size_t m) {
        const MarkOut& o = out.marks[m];
        const GlyphBox& g = l.marks[m].circle ? ci : ck;
        return QRect(o.left + g.left, o.top + g.top, g.right - g.left + 1, g.bottom - g.top + 1);
    };
    for (size_t a = 0; a < out.marks.size(); ++a)
        for (size_t b = a + 1; b < out.marks.size(); ++b)
            if (inkRect(a).intersects(inkRect(b)))
                out.problems << QStringLiteral("marks %1 and %2 overlap").arg(a + 1).arg(b + 1);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The layout file, as the program's layout writer would write it at zoom 0.5

QString appVersionText() {
    QString rev = QString::number(VEK_VERSION_REVISION);
    if (rev.size() == 4) rev = rev.left(2) + QLatin1Char('(') + rev.right(2) + QLatin1Char(')');
    return QStringLiteral("%1.%2.%3").arg(VEK_VERSION_MAJOR).arg(VEK_VERSION_MINOR).arg(rev);
}

QString sizeText(double points) { return QStringLiteral("\"%1\"").arg(points, 0, 'f', 2); }

// Offsets as the writer stores them: whole pixels of the twips values; a bottom edge lies one
// twip short of the next pixel, which rounds up.
int pxLeft(int col) { return col; }
int pxBottom(int row) { return row + 1; }

QByteArray layoutFile(const Layout& l, const Density& d, const Placement& p) {
    QStringList out;
    const QString stars = QStringLiteral("' ") + QString(71, QLatin1Char('*'));
    const QString frame = QStringLiteral("' **") + QString(67, QLatin1Char(' ')) + QStringLiteral("**");
    out << stars << stars << frame
        << QStringLiteral("' **") + QString(17, QLatin1Char(' ')) + QStringLiteral("DO NOT MODIFY OR DELETE THIS FILE") +
               QString(17, QLatin1Char(' ')) + QStringLiteral("**")
        << frame << stars << stars << QString()
        << QStringLiteral("' It defines the locations and default styles of the checkmark, circle, and text areas on "
                          "the Convention card.")
        << QStringLiteral("' Individual card files (xxx.vek) only indicate which marks and what text should be shown; "
                          "not where.  Those")
        << QStringLiteral("' files reference the field numbers in this file, so changing this file will affect the "
                          "appearance of all cards.")
        << QString() << QStringLiteral("' The next few lines describe the environment in which this file was created")
        << QStringLiteral("' Program version: ") + appVersionText() << QString()
        << QStringLiteral("' Screen TwipsPerPixel (usually 15, 13, or 12) and Screen Width in twips")
        << QStringLiteral("%1,%2").arg(d.tpp).arg(1920 * d.tpp) << QString()
        << QStringLiteral("' Text font name; small, medium, and large text font sizes - all in points")
        << QStringLiteral("\"Arial\",%1,%2,%3")
               .arg(sizeText(d.textPoints[1]), sizeText(d.textPoints[2]), sizeText(d.textPoints[3]))
        << QString()
        << QStringLiteral("' Symbol font name (for checkmarks and circles); small, medium, and large Symbol font sizes "
                          "- all in points")
        << QStringLiteral("\"Wingdings\",%1,%2,%3")
               .arg(sizeText(d.symbolPoints[1]), sizeText(d.symbolPoints[2]), sizeText(d.symbolPoints[3]))
        << QStringLiteral("' Symbol font name for Suit Symbols: Symbol") << QString()
        << QStringLiteral("' # of pixels by which characters are offset from the left and from the bottom within their "
                          "positions")
        << QStringLiteral("' These values are used by the Auto-Adjust feature to fine-tune positions, especially in "
                          "tight spaces")
        << QString();
    QStringList offsets;
    for (const GlyphBox* kind : {d.check, d.circle, d.text})
        for (int s = 1; s <= 3; ++s)
            offsets << QString::number(pxLeft(kind[s].left)) << QString::number(pxBottom(kind[s].bottom));
    offsets << QStringLiteral("0");
    out << offsets.join(QLatin1Char(',')) << QString()
        << QStringLiteral("' # of mark-fields (checkmarks and circles) defined in this layout")
        << QString::number(p.marks.size()) << QString();
    const QString order = QStringLiteral("' The field numbers are not in horizontal or vertical order.  They're in the "
                                         "sequence in which they were added during design.");
    out << order
        << QStringLiteral("' For each one, 9 values: field#, position in pixels (left, top, width, height); color "
                          "(1=black, 2=red, 3=blue); symbol font size (1=small, 2=medium, 3=large); symbol: "
                          "252=checkmark, 161=circle; bit-switches (unused)")
        << QString();
    for (size_t i = 0; i < p.marks.size(); ++i) {
        const MarkOut& m = p.marks[i];
        out << QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,0")
                   .arg(i + 1).arg(m.left).arg(m.top).arg(m.width).arg(m.height).arg(m.color).arg(m.size).arg(m.symbol);
    }
    out << QString() << QStringLiteral("' # of text-fields defined in this layout") << QString::number(p.texts.size())
        << QString() << order
        << QStringLiteral("' For each one, 8 values: field#, position in pixels (left, top, width, height); color "
                          "(1=black, 2=red, 3=blue); text font size (1=small, 2=medium, 3=large); bit-switches "
                          "(unused)")
        << QString();
    for (size_t i = 0; i < p.texts.size(); ++i) {
        const TextOut& t = p.texts[i];
        out << QStringLiteral("%1,%2,%3,%4,%5,%6,%7,0")
                   .arg(i + 1).arg(t.left).arg(t.top).arg(t.width).arg(t.height).arg(t.color).arg(t.size);
    }
    // The Tab walk: every text field and check box in reading order, the last back to the first.
    auto tabId = [&](const TabStop& s) { return s.text ? s.index + 1 : 1000 + s.index + 1; };
    std::vector<int> next(1, 0);
    int top = 0;
    for (size_t i = 0; i < l.tabs.size(); ++i) {
        const int from = tabId(l.tabs[i]), to = tabId(l.tabs[(i + 1) % l.tabs.size()]);
        if (from >= int(next.size())) next.resize(size_t(from) + 1, 0);
        next[size_t(from)] = to;
        top = std::max(top, from);
    }
    out << QString()
        << QStringLiteral("' Largest tab sequence value; undefined values are omitted, so the list is far smaller "
                          "than this number")
        << QString::number(top) << QString()
        << QStringLiteral("' The tab sequences flow across/down each boxed area of the card.  They apply to Text and "
                          "Checkmarks, not Circles.")
        << QStringLiteral("' For each one: Field # (they're in sequence); Field # to which the TAB key moves the "
                          "cursor.")
        << QStringLiteral("' If the number is larger than 1000, it refers to a Checkmark; otherwise, to Text.")
        << QString();
    for (int i = 1; i <= top; ++i)
        if (next[size_t(i)] != 0) out << QStringLiteral("%1,%2").arg(i).arg(next[size_t(i)]);
    QByteArray bytes;
    for (const QString& line : out) bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The background tile and the drag pointer

QImage drawTile() {
    const int size = 324, cell = size / 2;
    const QRgb ground = qRgb(220, 232, 255), grey = qRgb(183, 183, 183), pink = qRgb(243, 183, 183);
    struct Suit { QChar glyph; int col, row; QRgb color; };
    const Suit suitsOnTile[] = {{QChar(0x2660), 0, 0, grey}, {QChar(0x2665), 1, 0, pink},
                                {QChar(0x2666), 0, 1, pink}, {QChar(0x2663), 1, 1, grey}};
    QImage out(size, size, QImage::Format_RGB32);
    out.fill(ground);
    for (const Suit& s : suitsOnTile) {
        QImage cover(cell, cell, QImage::Format_RGB32);
        cover.fill(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(118);
        QPainterPath path;
        path.addText(0, 0, f, QString(s.glyph));
        // Every suit the same height, centred in its quarter.
        const QRectF r = path.boundingRect();
        QTransform fit;
        fit.translate(cell / 2.0, cell / 2.0);
        fit.scale(100.0 / r.height(), 100.0 / r.height());
        fit.translate(-r.center().x(), -r.center().y());
        path = fit.map(path);
        {
            QPainter p(&cover);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(path, Qt::black);
        }
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const int level = (255 - qRed(cover.pixel(x, y)) + 16) / 32;  // 0..8
                if (level == 0) continue;
                auto mix = [&](int a, int b) { return a + (b - a) * level / 8; };
                out.setPixel(s.col * cell + x, s.row * cell + y,
                             qRgb(mix(qRed(ground), qRed(s.color)), mix(qGreen(ground), qGreen(s.color)),
                                  mix(qBlue(ground), qBlue(s.color))));
            }
    }
    return out;
}

// An open hand, palm towards the viewer; the pointer's hot spot (16, 14) sits where the
// fingers meet the palm. The fingers stand a little apart, so the outline runs down between them.
QImage drawHand() {
    QImage out(32, 32, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    auto rounded = [](QRectF r, double radius) {
        QPainterPath p;
        p.addRoundedRect(r, radius, radius);
        return p;
    };
    QPainterPath hand = rounded(QRectF(8.5, 13.5, 16.5, 15), 5);
    const double tops[] = {6.0, 3.5, 4.5, 7.5};
    for (int i = 0; i < 4; ++i) hand = hand.united(rounded(QRectF(8.5 + i * 4.2, tops[i], 3.7, 17 - tops[i]), 1.8));
    QPainterPath thumb = rounded(QRectF(-1.9, -1, 3.8, 11), 1.9);
    QTransform t;
    t.translate(6.0, 14.5);
    t.rotate(-40);
    hand = hand.united(t.map(thumb));
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.3));
    p.setBrush(Qt::white);
    p.drawPath(hand.simplified());
    return out;
}

// ---------------------------------------------------------------------------------------------

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The reference-size card with every field shown the way the program draws it, for looking at.
QImage preview(const Reference& ref, const Layout& l, const Density& d, const Placement& p) {
    QImage out = ref.image().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    for (size_t i = 0; i < p.marks.size(); ++i) {
        const MarkOut& m = p.marks[i];
        const bool circle = l.marks[i].circle;
        const double pts = circle ? d.symbolPoints[d.circleSize] : d.symbolPoints[1];
        const QFont f = markFont(pts, d.tpp, !circle);
        painter.setFont(f);
        painter.setPen(QColor(InkColors[m.color - 1]));
        const GlyphBox& g = circle ? d.circle[d.circleSize] : d.check[1];
        painter.setClipRect(QRect(m.left, m.top, g.width, g.height));
        painter.drawText(QPointF(m.left, m.top + QFontMetricsF(f).ascent()), circle ? CircleGlyph : CheckGlyph);
        painter.setClipping(false);
    }
    for (size_t i = 0; i < p.texts.size(); ++i) {
        const TextOut& t = p.texts[i];
        const bool bold = t.size > 1;
        painter.setFont(textFont(Sans, d.textPoints[t.size], d.tpp, bold));
        painter.setPen(QColor(InkColors[t.color - 1]));
        painter.drawText(QRect(t.left, t.top, t.width, t.height), Qt::AlignTop | Qt::AlignHCenter,
                         i == 0 ? QStringLiteral("Ann Example & Bob Sample") : QString::number(i + 1));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vek-cardgen <resources folder> [--preview <folder>]\n");
        return 2;
    }
    const QDir outDir(args[1]);
    QString previewDir;
    if (args.size() >= 4 && args[2] == QLatin1String("--preview")) previewDir = args[3];

    Sheet sheet;
    Fonts fonts;
    Layout layout(sheet, fonts);
    drawFrame(sheet);
    drawHeader(layout);
    layout.setColumn(LeftX0, LeftX1, BodyTop);
    for (const Section& s : leftColumn()) layout.section(s);
    const int leftEnd = layout.y();
    layout.setColumn(RightX0, RightX1, BodyTop);
    for (const Section& s : rightColumn()) layout.section(s);
    const int rightEnd = layout.y();
    std::printf("columns end at %d and %d (frame bottom %d)\n", leftEnd, rightEnd, FrameBottom);

    const QImage card = sheet.compose();
    const Reference ref(card);

    // Each printed card must be one connected shape, alone.
    QStringList problems = layout.warnings;
    for (Card& c : layout.cards) {
        const QRect area = QRectF(c.fullRect.left() / 2, c.fullRect.top() / 2, c.fullRect.width() / 2,
                                  c.fullRect.height() / 2)
                               .toAlignedRect();
        const int midRow = area.center().y();
        QRect shape;
        for (int x = area.left() - 1; x <= area.right() + 1 && shape.isNull(); ++x)
            if (ref.ink(x, midRow)) shape = ref.fill(QPoint(x, midRow));
        int stray = 0;
        for (int y = area.top() - 1; y <= area.bottom() + 1; ++y)
            for (int x = area.left() - 1; x <= area.right() + 1; ++x)
                if (ref.ink(x, y) && !shape.contains(x, y)) ++stray;
        if (shape.isNull() || stray > 0 || !shape.adjusted(-2, -2, 2, 2).contains(area.adjusted(1, 1, -1, -1)) ||
            !area.adjusted(-3, -3, 3, 3).contains(shape))
            problems << QStringLiteral("card %1 at %2,%3 is not one shape of its own").arg(c.glyph).arg(area.x()).arg(area.y());
        c.shape = shape;
    }

    // The credit line and time stamp row must stay paper.
    for (int y = 2400; y < CardHeight; ++y)
        for (int x = 0; x < CardWidth; ++x)
            if (card.pixel(x, y) != Paper) {
                problems << QStringLiteral("ink in the credit row at %1,%2").arg(x).arg(y);
                y = CardHeight;
                break;
            }

    QString error;
    if (!platform::writeGif(card, outDir.filePath(QStringLiteral("Convention card.gif")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!platform::writeGif(drawTile(), outDir.filePath(QStringLiteral("tile.gif")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!drawHand().save(outDir.filePath(QStringLiteral("hand.png")))) {
        std::fprintf(stderr, "cannot write hand.png\n");
        return 1;
    }

    int checks = 0, circles = 0;
    for (const MarkRef& m : layout.marks) (m.circle ? circles : checks)++;
    std::printf("%d check boxes, %d circles, %d text fields, %d tab stops\n", checks, circles,
                int(layout.lines.size()), int(layout.tabs.size()));

    for (int tpp : {12, 13, 15}) {
        const Density d(tpp);
        const Placement p = place(layout, d, ref);
        for (const QString& s : p.problems) problems << QStringLiteral("[%1] %2").arg(tpp).arg(s);
        if (!writeBytes(outDir.filePath(QStringLiteral("Definitions.Ini.%1").arg(tpp)), layoutFile(layout, d, p)))
            return 1;
        if (!previewDir.isEmpty())
            preview(ref, layout, d, p).save(QDir(previewDir).filePath(QStringLiteral("preview-%1.png").arg(tpp)));
    }
    if (!previewDir.isEmpty()) {
        card.save(QDir(previewDir).filePath(QStringLiteral("card.png")));
        ref.image().save(QDir(previewDir).filePath(QStringLiteral("card-1198.png")));
    }
    for (const QString& s : problems) std::fprintf(stderr, "%s\n", qPrintable(s));
    return problems.isEmpty() ? 0 : 3;
}
