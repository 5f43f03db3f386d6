#include "forms/font.h"

#include "forms/twips.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <cmath>

namespace forms {

double realizedSize(double points, int tpp) {
    if (points <= 0) return 0;
    if (tpp <= 0) tpp = 15;
    // A point is 20 twips; a font takes a whole number of pixels.
    double pixels = std::max(1.0, std::round(points * 20.0 / tpp));
    double back = pixels * tpp / 20.0;
    return std::round(back * 10000.0) / 10000.0;
}

bool isSymbolFace(const QString& name) {
    return name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

namespace {

QString lookUpFace(const QString& requested);

}  // namespace

QString realizedFace(const QString& requested) {
    // The installed faces do not change while the program runs: each name is looked up once.
    static QHash<QString, QString> known;
    auto it = known.constFind(requested);
    if (it != known.constEnd()) return *it;
    const QString face = lookUpFace(requested);
    known.insert(requested, face);
    return face;
}

namespace {

QString lookUpFace(const QString& requested) {
    if (requested.isEmpty()) return QStringLiteral("Arial");
    // The face reads back in its own spelling, as the font system names it.
    if (requested.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0) return QStringLiteral("Wingdings");
    if (requested.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) return QStringLiteral("Symbol");
    struct StandIn {
        const char* face;
        const char* substitute;
    };
    static const StandIn standIns[] = {
        {"Arial", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    QFont probe(requested);
    probe.setStyleStrategy(QFont::NoFontMerging);
    const QString actual = QFontInfo(probe).family();
    for (const StandIn& s : standIns) {
        if (requested.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0 &&
            actual.compare(QLatin1String(s.substitute), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.face);
    }
    return actual;
}

}  // namespace

void Font::setSize(double points) { Size = realizedSize(points, twipsPerPixel()); }
void Font::setName(const QString& name) { Name = realizedFace(name); }

QString mapGlyphs(const QString& fontName, const QString& text) {
    if (!isSymbolFace(fontName)) return text;
    const bool wing = fontName.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (wing) {
            switch (u) {
                case 252: out += QChar(0x2714); break;  // check mark
                case 161: out += QChar(0x25EF); break;  // large circle
                case 110: out += QChar(0x25AA); break;  // filled square, on the baseline as the checkmark
                default: out += c;
            }
        } else {
            switch (u) {
                case 167: out += QChar(0x2663); break;  // club
                case 168: out += QChar(0x2666); break;  // diamond
                case 169: out += QChar(0x2665); break;  // heart
                case 170: out += QChar(0x2660); break;  // spade
                default: out += c;
            }
        }
    }
    return out;
}

namespace {

// The whole pixels a font is drawn at; the measures kept for it are keyed on the same number.
int pixelSize(const Font& f, int tpp) {
    if (tpp <= 0) tpp = 15;
    return std::max(1, int(std::lround(f.Size * 20.0 / tpp)));
}

}  // namespace

QFont toQFont(const Font& f, int tpp) {
    QFont q(isSymbolFace(f.Name) ? QStringLiteral("DejaVu Sans") : f.Name);
    if (isSymbolFace(f.Name)) q.setStyleStrategy(QFont::NoFontMerging);
    q.setPixelSize(pixelSize(f, tpp));
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    return q;
}

namespace {

// What decides a font's measures: what toQFont makes of it.
struct MeasureKey {
    QString name;
    int pixels;
    bool bold, italic, underline;
    bool operator==(const MeasureKey&) const = default;
};

struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& k) const {
        return qHash(k.name) ^ (std::size_t(k.pixels) << 3) ^ (k.bold ? 1u : 0u) ^ (k.italic ? 2u : 0u) ^
               (k.underline ? 4u : 0u);
    }
};

// The face is realized at once and held by both fonts kept here: a face nothing holds is let go
// by Qt's font cache and found again, through the font configuration, at the next use.
struct Measures {
    explicit Measures(const QFont& f) : font(f), metrics(f) {
        (void)metrics.height();
        (void)QFontMetricsF(font).height();
    }
    QFont font;
    QFontMetricsF metrics;
    QHash<QString, qreal> advances;
    QHash<QString, qreal> inkHeights;
    int wholeAscent = -1;
};

std::unordered_map<MeasureKey, Measures, MeasureKeyHash>& measuredFonts() {
    static std::unordered_map<MeasureKey, Measures, MeasureKeyHash> fonts;
    return fonts;
}

// What makes two fonts measure alike at a screen's twips per pixel.
MeasureKey measureKey(const Font& f, int tpp) {
    return MeasureKey{f.Name, pixelSize(f, tpp), f.Bold, f.Italic, f.Underline};
}

Measures& measuresOf(const Font& f, int tpp) {
    auto& fonts = measuredFonts();
    MeasureKey key = measureKey(f, tpp);
    auto it = fonts.find(key);
    if (it == fonts.end()) it = fonts.emplace(std::move(key), Measures(toQFont(f, tpp))).first;
    return it->second;
}

// A text's measure, measured once and kept; the table is bounded, as the texts typed into the
// fields are many over a long session.
template <class Measure>
qreal keptMeasure(QHash<QString, qreal>& table, qsizetype bound, const QString& text, Measure measure) {
    auto it = table.constFind(text);
    if (it != table.constEnd()) return *it;
    if (table.size() > bound) table.clear();
    const qreal value = measure();
    table.insert(text, value);
    return value;
}

struct LoggedKey {
    MeasureKey font;
    int kind;
    QString text;
    bool operator==(const LoggedKey&) const = default;
};

struct LoggedKeyHash {
    std::size_t operator()(const LoggedKey& k) const {
        return MeasureKeyHash()(k.font) ^ (std::size_t(k.kind) << 7) ^ (qHash(k.text) * 31);
    }
};

struct MeasureLog {
    bool on = false;
    std::vector<MeasureRequest> requests;
    std::unordered_set<LoggedKey, LoggedKeyHash> seen;
};

MeasureLog& measureLog() {
    static MeasureLog log;
    return log;
}

void logRequest(const Font& f, int tpp, MeasureRequest::Kind kind, const QString& text = QString()) {
    MeasureLog& log = measureLog();
    if (!log.on) return;
    if (!log.seen.insert(LoggedKey{measureKey(f, tpp), int(kind), text}).second) return;
    log.requests.push_back(MeasureRequest{f, kind, text});
}

}  // namespace

void startMeasureLog() {
    MeasureLog& log = measureLog();
    log.requests.clear();
    log.seen.clear();
    log.on = true;
}

std::vector<MeasureRequest> takeMeasureLog() {
    MeasureLog& log = measureLog();
    log.on = false;
    log.seen.clear();
    return std::exchange(log.requests, {});
}

void measureAgain(const MeasureRequest& r, int tpp) {
    MeasureLog& log = measureLog();
    const bool wasOn = std::exchange(log.on, false);
    switch (r.kind) {
    case MeasureRequest::Advance: textAdvancePx(r.font, tpp, r.text); break;
    case MeasureRequest::InkHeight: inkHeightPx(r.font, tpp, r.text); break;
    case MeasureRequest::WholeAscent: wholeAscentPx(r.font, tpp); break;
    case MeasureRequest::LineHeight: lineHeightPx(r.font, tpp); break;
    case MeasureRequest::Drawing: drawingFont(r.font, tpp); break;
    }
    log.on = wasOn;
}

bool measuresMade(const Font& f, int tpp) {
    return measuredFonts().count(measureKey(f, tpp)) > 0;
}

void forgetMeasures() { measuredFonts().clear(); }

double textAdvancePx(const Font& f, int tpp, const QString& text) {
    logRequest(f, tpp, MeasureRequest::Advance, text);
    Measures& m = measuresOf(f, tpp);
    return keptMeasure(m.advances, 8192, text, [&] { return m.metrics.horizontalAdvance(text); });
}

double inkHeightPx(const Font& f, int tpp, const QString& text) {
    logRequest(f, tpp, MeasureRequest::InkHeight, text);
    Measures& m = measuresOf(f, tpp);
    return keptMeasure(m.inkHeights, 1024, text, [&] { return m.metrics.tightBoundingRect(text).height(); });
}

int wholeAscentPx(const Font& f, int tpp) {
    logRequest(f, tpp, MeasureRequest::WholeAscent);
    Measures& m = measuresOf(f, tpp);
    if (m.wholeAscent < 0) m.wholeAscent = QFontMetrics(m.font).ascent();
    return m.wholeAscent;
}

const QFont& drawingFont(const Font& f, int tpp) {
    logRequest(f, tpp, MeasureRequest::Drawing);
    return measuresOf(f, tpp).font;
}

double lineHeightPx(const Font& f, int tpp) {
    logRequest(f, tpp, MeasureRequest::LineHeight);
    return measuresOf(f, tpp).metrics.height();
}

}  // namespace forms
