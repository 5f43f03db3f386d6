// The blank card picture and the layout templates shipped with it: the picture is one exact
// paper colour with a small palette and a free row for the credit line, and every check box,
// circle and text field of every template sits on its printed box, card or line, found the way
// the layout designer's auto-adjust finds them on the card shown at the reference size.
#include "app/layoutfile.h"
#include "forms/font.h"
#include "platform/textfile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

const QString Resources = QStringLiteral(VEK_SOURCE_DIR "/resources/");
constexpr int RefWidth = 1198;

const QImage& card() {
    static const QImage image = QImage(Resources + QStringLiteral("Convention card.gif")).convertToFormat(QImage::Format_RGB32);
    return image;
}

// The card as the program shows it at zoom factor 0.5: the reference size of the layouts.
const QImage& reference() {
    static const QImage image = card().scaled(RefWidth, int(card().height() * 0.5 + 0.5), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    return image;
}

bool ink(int x, int y) {
    const QImage& r = reference();
    if (x < 0 || y < 0 || x >= r.width() || y >= r.height()) return true;
    return r.pixel(x, y) != r.pixel(0, 0);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

app::LayoutFile readTemplate(int tpp) {
    auto in = platform::TextReader::fromBytes(bytesOf(Resources + QStringLiteral("Definitions.Ini.%1").arg(tpp)));
    QString version;
    return app::readLayout(in, version);
}

// Where the ink of a glyph lies inside its label, the way the program draws it at a density
// (its label is as wide and as high as the text; the glyph's top-left at the label's).
struct Glyph {
    int width, height, left, right, top, bottom;
};

Glyph measure(const QString& fontName, double points, bool bold, int tpp, int code) {
    forms::Font f;
    f.Name = fontName;
    f.Size = forms::realizedSize(points, tpp);
    f.Bold = bold;
    const QFont q = forms::toQFont(f, tpp);
    const QString text = forms::mapGlyphs(fontName, QString(QChar(code)));
    QFontMetricsF fm(q);
    Glyph g{int(std::lround(fm.horizontalAdvance(text))), int(std::lround(fm.height())), 1 << 20, -1, 1 << 20, -1};
    QImage im(g.width, g.height, QImage::Format_RGB32);
    im.fill(Qt::white);
    {
        QPainter p(&im);
        p.setFont(q);
        p.setPen(Qt::black);
        p.drawText(QPointF(0, fm.ascent()), text);
    }
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixel(x, y) != qRgb(255, 255, 255)) {
                g.left = std::min(g.left, x), g.right = std::max(g.right, x);
                g.top = std::min(g.top, y), g.bottom = std::max(g.bottom, y);
            }
    return g;
}

struct Metrics {
    Glyph check, circle, text[4];
    explicit Metrics(int tpp)
        : check(measure(QStringLiteral("Wingdings"), 18, true, tpp, 252)),
          // Circles are drawn at the medium mark size at 15 twips per pixel.
          circle(measure(QStringLiteral("Wingdings"), tpp == 15 ? 22 : 18, false, tpp, 161)),
          text{{}, measure(QStringLiteral("Arial"), 11, false, tpp, '['), measure(QStringLiteral("Arial"), 14, false, tpp, '['),
               measure(QStringLiteral("Arial"), 18, false, tpp, '[')} {}
};

// The line search of auto-adjust: from the glyph's lowest ink down (and, failing that, up) at
// one probe column; for a check box also the box's left line along a row above the line.
int findLine(int probe, int bottom, int from, int to) {
    for (int d = from; d <= to; ++d)
        if (ink(probe, bottom + d)) return ink(probe, bottom + d + 1) ? d + 1 : d;
    return 1000;
}
int findLeftLine(int x, int row, int half) {
    for (int d = 3; d >= -half; --d)
        if (ink(x + d, row)) return ink(x + d - 1, row) ? d - 1 : d;
    return 1000;
}

// 8-connected ink from a start pixel, as its bounding box.
QRect connected(QPoint start) {
    std::vector<QPoint> todo{start};
    QSet<quint64> seen{quint64(start.x()) << 32 | quint64(start.y())};
    QRect box(start, start);
    for (size_t at = 0; at < todo.size() && todo.size() < 5000; ++at)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QPoint n = todo[at] + QPoint(dx, dy);
                const quint64 key = quint64(n.x()) << 32 | quint64(n.y());
                if (seen.contains(key) || !ink(n.x(), n.y())) continue;
                seen.insert(key);
                todo.push_back(n);
                box |= QRect(n, n);
            }
    return box;
}
int centre(int a, int b) { return int(std::floor((a + b) / 2.0 + 0.25)); }

const QRgb PenRgb[4] = {0, qRgb(0, 0, 0), qRgb(195, 17, 25), qRgb(62, 153, 206)};

// The colour code of the strongest ink around a full-size pixel.
int printColour(int xFull, int yFull, int reach = 2) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QRgb c = card().pixel(std::clamp(xFull + dx, 0, card().width() - 1),
                                        std::clamp(yFull + dy, 0, card().height() - 1)) | 0xff000000u;
            for (int code = 1; code <= 3; ++code)
                if (c == PenRgb[code]) return code;
        }
    return 0;
}

// What each field of a template sits on: a check box's left line and bottom line, a text
// field's line, a circle's printed card.
struct Target {
    QString what;
    QRect where;
    bool operator==(const Target&) const = default;
};

std::vector<Target> targets(const app::LayoutFile& layout, int tpp, std::vector<std::string>* faults) {
    const Metrics m(tpp);
    std::vector<Target> out;
    auto fault = [&](const QString& s) { faults->push_back(QStringLiteral("[%1] %2").arg(tpp).arg(s).toStdString()); };
    for (size_t i = 0; i < layout.marks.size(); ++i) {
        const app::MarkRecord& r = layout.marks[i];
        const int left = int(r.left), top = int(r.top);
        if (r.symbol == app::SymbolCheckmark) {
            const int x = left + m.check.left, y = top + m.check.bottom;
            const int v = findLine(x + 3, y, -3, 6);
            const int h = v == 1000 ? 1000 : findLeftLine(x, y + v - 5, m.check.width / 2);
            // Auto-adjust leaves the ink 2 pixels above the line and 1 right of the left side.
            if (std::abs(v - 2) > 1 || std::abs(h + 1) > 1)
                fault(QStringLiteral("check mark %1 is not in a printed box (line %2, side %3)").arg(i + 1).arg(v).arg(h));
            out.push_back({QStringLiteral("box"), QRect(x + h, y + v, 1, 1)});
            // Its square's sides, and their print colour, at full size.
            const int side = x + h, bottom = y + v, colour = printColour(2 * side, 2 * bottom - 12);
            if (colour != r.color)
                fault(QStringLiteral("check mark %1 has colour %2, its box is printed in %3").arg(i + 1).arg(r.color).arg(colour));
            for (int k = 2; k <= 14; ++k)
                if (!ink(side, bottom - k) || !ink(side + k, bottom)) {
                    fault(QStringLiteral("check mark %1: its box has no left and bottom line").arg(i + 1));
                    break;
                }
        } else {
            if (r.symbol != app::SymbolCircle) fault(QStringLiteral("mark %1 has symbol %2").arg(i + 1).arg(r.symbol));
            const Glyph& g = m.circle;
            const int x1 = left + g.left, xr = left + g.right;
            const int y0 = int(std::floor(top + (g.top + g.bottom) / 2.0 + (1.5 * tpp - 1) / (2.0 * tpp)));
            QRect shape;
            for (int x = x1 + 4; x <= xr && shape.isNull(); ++x)
                if (ink(x, y0)) shape = connected(QPoint(x, y0));
            const QRect circle(x1, top + g.top, xr - x1 + 1, g.bottom - g.top + 1);
            if (shape.isNull() || !circle.contains(shape)) {
                fault(QStringLiteral("circle %1 has no printed card of its own inside it").arg(i + 1));
                out.push_back({QStringLiteral("circle"), QRect()});
                continue;
            }
            const int h = centre(shape.left(), shape.right()) - centre(x1, xr);
            const int v = centre(shape.top(), shape.bottom()) - y0;
            if (std::abs(h) > 1 || std::abs(v) > 1)
                fault(QStringLiteral("circle %1 is off its card's centre by %2,%3").arg(i + 1).arg(h).arg(v));
            const int colour = printColour(2 * shape.center().x(), 2 * shape.center().y(), 8);
            if (colour != r.color)
                fault(QStringLiteral("circle %1 has colour %2, its card is printed in %3").arg(i + 1).arg(r.color).arg(colour));
            out.push_back({QStringLiteral("circle"), shape});
        }
    }
    for (size_t i = 0; i < layout.texts.size(); ++i) {
        const app::TextRecord& r = layout.texts[i];
        const int s = r.sizeCode, left = int(r.left), width = int(r.width);
        const int y = int(r.top) + m.text[s].bottom;
        const int gap = s == 3 ? 6 : s == 2 ? 5 : 4;
        const int v = findLine(left + (s == 3 ? width / 3 : width / 2), y, -4, s == 3 ? 20 : 10);
        if (std::abs(v - gap) > 1)
            fault(QStringLiteral("text field %1 is not on a printed line (%2)").arg(i + 1).arg(v));
        const int row = y + v;
        int covered = 0;
        for (int x = left; x < left + width; ++x) covered += ink(x, row) || ink(x, row - 1);
        if (covered < width * 9 / 10)
            fault(QStringLiteral("text field %1 is wider than its line").arg(i + 1));
        const int colour = printColour(2 * (left + width / 2), 2 * row, 1);
        if (colour != r.color)
            fault(QStringLiteral("text field %1 has colour %2, its line is printed in %3").arg(i + 1).arg(r.color).arg(colour));
        out.push_back({QStringLiteral("line"), QRect(left, row, width, 1)});
    }
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = 0; i < v.size() && i < 20; ++i) s += v[i] + "\n";
    if (v.size() > 20) s += "... and " + std::to_string(v.size() - 20) + " more\n";
    return s;
}

}  // namespace

// ---- the picture ----

TEST(CardArt, PictureHasTheCardSize) {
    ASSERT_FALSE(card().isNull()) << "cannot read the blank card picture";
    EXPECT_EQ(card().width(), 2396);
    EXPECT_EQ(card().height(), 2473);
}

TEST(CardArt, PaperIsOneExactColourAndThePaletteIsSmall) {
    ASSERT_FALSE(card().isNull());
    const QRgb paper = card().pixel(0, 0);
    EXPECT_EQ(paper | 0xff000000u, qRgb(255, 255, 255));
    std::map<QRgb, long> counts;
    for (int y = 0; y < card().height(); ++y)
        for (int x = 0; x < card().width(); ++x) ++counts[card().pixel(x, y)];
    EXPECT_LE(counts.size(), 256u);
    // Auto-adjust takes every colour but the paper's as ink: no near-white may stand in for paper.
    for (const auto& [colour, n] : counts) {
        if (colour == paper) continue;
        EXPECT_LT(std::min({qRed(colour), qGreen(colour), qBlue(colour)}), 230)
            << "a near-paper colour " << std::hex << colour << " on " << std::dec << n << " pixels";
    }
    // Most of the card is paper.
    EXPECT_GT(counts[paper], long(card().width()) * card().height() / 2);
}

TEST(CardArt, CreditLineRowAtTheFootIsFree) {
    ASSERT_FALSE(card().isNull());
    // Without a mark of size code 3 the credit line and the time stamp sit one line of text
    // above the foot of the card (at every zoom that is below full-size row 2430).
    for (int tpp : {12, 13, 15})
        for (const app::MarkRecord& m : readTemplate(tpp).marks) ASSERT_NE(m.sizeCode, 3) << tpp;
    const QRgb paper = card().pixel(0, 0);
    for (int y = 2400; y < card().height(); ++y)
        for (int x = 0; x < card().width(); ++x) ASSERT_EQ(card().pixel(x, y), paper) << x << "," << y;
}

TEST(CardArt, BackgroundTileAndPointer) {
    const QImage tile(Resources + QStringLiteral("tile.gif"));
    ASSERT_EQ(tile.size(), QSize(324, 324));
    EXPECT_EQ(tile.pixel(0, 0) | 0xff000000u, qRgb(220, 232, 255));
    // Each quarter holds its suit in its colour at the centre.
    EXPECT_EQ(tile.pixel(81, 90) | 0xff000000u, qRgb(183, 183, 183));   // spade
    EXPECT_EQ(tile.pixel(243, 81) | 0xff000000u, qRgb(243, 183, 183));  // heart
    EXPECT_EQ(tile.pixel(81, 243) | 0xff000000u, qRgb(243, 183, 183));  // diamond
    EXPECT_EQ(tile.pixel(243, 236) | 0xff000000u, qRgb(183, 183, 183)); // club
    const QImage hand(Resources + QStringLiteral("hand.png"));
    ASSERT_EQ(hand.size(), QSize(32, 32));
    EXPECT_TRUE(hand.hasAlphaChannel());
    EXPECT_EQ(qAlpha(hand.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(hand.pixel(16, 14)), 0);  // the hot spot is on the hand
}

// ---- the templates ----

TEST(CardArt, TemplatesAreWrittenTheWayTheLayoutWriterWritesThem) {
    for (int tpp : {12, 13, 15}) {
        const QByteArray bytes = bytesOf(Resources + QStringLiteral("Definitions.Ini.%1").arg(tpp));
        ASSERT_FALSE(bytes.isEmpty()) << tpp;
        auto in = platform::TextReader::fromBytes(bytes);
        QString version;
        const app::LayoutFile layout = app::readLayout(in, version);
        EXPECT_EQ(layout.screen.origtwips, tpp);
        app::LayoutWriteContext context;
        context.AppVersionText = version;
        context.Suitfont = QStringLiteral("Symbol");
        EXPECT_EQ(app::writeLayout(layout, context), bytes) << tpp;
    }
}

TEST(CardArt, TemplatesHoldTheWholeCard) {
    for (int tpp : {12, 13, 15}) {
        const app::LayoutFile layout = readTemplate(tpp);
        int checks = 0, circles = 0;
        for (const app::MarkRecord& m : layout.marks) (m.symbol == app::SymbolCheckmark ? checks : circles)++;
        EXPECT_GT(checks, 100) << tpp;
        EXPECT_GT(circles, 80) << tpp;
        EXPECT_GT(layout.texts.size(), 80u) << tpp;
        // The names line: the first text field of size code 3, in the heading of the card.
        auto names = std::find_if(layout.texts.begin(), layout.texts.end(), [](auto& t) { return t.sizeCode == 3; });
        ASSERT_NE(names, layout.texts.end());
        EXPECT_EQ(names - layout.texts.begin(), 0);
        EXPECT_LT(names->top, 60);
        EXPECT_GT(names->width, 500);
        for (size_t i = 0; i < layout.marks.size(); ++i) {
            const auto& m = layout.marks[i];
            EXPECT_EQ(m.number, int(i) + 1);
            EXPECT_TRUE(m.left >= 0 && m.top >= 0 && m.left + m.width <= RefWidth && m.top + m.height <= 1236)
                << "mark " << i + 1 << " lies outside the card";
        }
        for (size_t i = 0; i < layout.texts.size(); ++i) {
            const auto& t = layout.texts[i];
            EXPECT_EQ(t.number, int(i) + 1);
            EXPECT_TRUE(t.left >= 0 && t.top >= 0 && t.left + t.width <= RefWidth && t.top + t.height <= 1236)
                << "text field " << i + 1 << " lies outside the card";
        }
    }
}

TEST(CardArt, TabWalkVisitsEveryTextFieldAndCheckMarkOnce) {
    for (int tpp : {12, 13, 15}) {
        const app::LayoutFile layout = readTemplate(tpp);
        const int n = int(layout.texts.size()), m = int(layout.marks.size());
        auto valid = [&](int id) {
            if (id >= 1 && id <= n) return true;
            return id > 1000 && id <= 1000 + m && layout.marks[size_t(id - 1001)].symbol == app::SymbolCheckmark;
        };
        std::set<int> stops;
        for (size_t id = 1; id < layout.TabSequence.size(); ++id) {
            const int to = layout.TabSequence[id];
            if (to == 0) continue;
            EXPECT_TRUE(valid(int(id))) << "tab entry " << id;
            EXPECT_TRUE(valid(to)) << "tab link " << id << " -> " << to;
            stops.insert(int(id));
        }
        int checks = 0;
        for (const auto& mk : layout.marks) checks += mk.symbol == app::SymbolCheckmark;
        EXPECT_EQ(int(stops.size()), n + checks) << tpp;
        // One cycle through all of them, starting at the names line.
        int at = 1, steps = 0;
        do {
            at = layout.TabSequence[size_t(at)];
            ++steps;
        } while (at != 1 && steps <= n + checks);
        EXPECT_EQ(steps, n + checks) << tpp;
    }
}

TEST(CardArt, EveryFieldSitsOnItsPrintedBoxCardOrLine) {
    ASSERT_FALSE(card().isNull());
    for (int tpp : {12, 13, 15}) {
        std::vector<std::string> faults;
        targets(readTemplate(tpp), tpp, &faults);
        EXPECT_TRUE(faults.empty()) << joined(faults);
    }
}

TEST(CardArt, TheThreeTemplatesPlaceEachFieldOnTheSamePrintedItem) {
    ASSERT_FALSE(card().isNull());
    std::vector<std::string> faults;
    const auto t15 = targets(readTemplate(15), 15, &faults);
    for (int tpp : {12, 13}) {
        const auto other = targets(readTemplate(tpp), tpp, &faults);
        ASSERT_EQ(other.size(), t15.size()) << tpp;
        for (size_t i = 0; i < t15.size(); ++i)
            EXPECT_EQ(other[i].what.toStdString() + " " + std::to_string(other[i].where.x()) + "," +
                          std::to_string(other[i].where.y()),
                      t15[i].what.toStdString() + " " + std::to_string(t15[i].where.x()) + "," +
                          std::to_string(t15[i].where.y()))
                << "field " << i + 1 << " at " << tpp;
    }
}

TEST(CardArt, NoTwoMarksOverlap) {
    for (int tpp : {12, 13, 15}) {
        const app::LayoutFile layout = readTemplate(tpp);
        const Metrics m(tpp);
        std::vector<QRect> ink;
        for (const auto& r : layout.marks) {
            const Glyph& g = r.symbol == app::SymbolCheckmark ? m.check : m.circle;
            ink.push_back(QRect(int(r.left) + g.left, int(r.top) + g.top, g.right - g.left + 1, g.bottom - g.top + 1));
        }
        for (size_t a = 0; a < ink.size(); ++a)
            for (size_t b = a + 1; b < ink.size(); ++b)
                EXPECT_FALSE(ink[a].intersects(ink[b])) << "marks " << a + 1 << " and " << b + 1 << " at " << tpp;
    }
}
