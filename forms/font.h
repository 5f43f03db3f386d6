#pragma once
// The font object of the controls. A size set on it reads back as the
// size the font really takes (whole screen pixels), and a name reads back as the face in use.
// The two symbol fonts the program names are not installed here: their few characters are
// mapped to Unicode glyphs of an installed font.
#include <QFont>
#include <QString>
#include <vector>

namespace forms {

struct Font {
    QString Name = QStringLiteral("Arial");
    double Size = 8.25;  // points, as realized
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    // Sets the size the way the font system does: rounded to whole pixels at the screen density.
    void setSize(double points);
    // Sets the name; reads back as the face really used (a metric-compatible stand-in counts as the face asked for).
    void setName(const QString& name);

    bool operator==(const Font&) const = default;
};

double realizedSize(double points, int twipsPerPixel);
QString realizedFace(const QString& requested);
bool isSymbolFace(const QString& name);          // "Wingdings" or "Symbol"
// The character as it is drawn: a symbol-font character becomes its Unicode glyph.
QString mapGlyphs(const QString& fontName, const QString& text);
// A QFont for drawing at the given twips-per-pixel density (pixel size from points).
QFont toQFont(const Font& f, int twipsPerPixel);

// Measures of a font at a density, in pixels, kept once asked for: the layout build and the text
// fitting ask for the same few fonts and texts at every rebuild. The text is measured as given
// (symbol characters already mapped).
double textAdvancePx(const Font& f, int twipsPerPixel, const QString& text);
// The same QFont as toQFont gives, kept: drawing with it finds its realized face at once.
const QFont& drawingFont(const Font& f, int twipsPerPixel);
double lineHeightPx(const Font& f, int twipsPerPixel);
// The ascent in whole pixels, as QFontMetrics gives it.
int wholeAscentPx(const Font& f, int twipsPerPixel);
// The height of the ink of a text (its tight bounding rectangle).
double inkHeightPx(const Font& f, int twipsPerPixel, const QString& text);

// What the measures above were asked for while a log is kept: a build of the card asks for the
// same kinds of fonts and texts at every size, so the fonts of another size can be made ready
// from the log of this one while the program is idle.
struct MeasureRequest {
    enum Kind { Advance, InkHeight, WholeAscent, LineHeight, Drawing };
    Font font;
    Kind kind = Advance;
    QString text;
};
// Starts a log afresh; each different request is logged once.
void startMeasureLog();
// Ends the log and hands over what it holds.
std::vector<MeasureRequest> takeMeasureLog();
// Asks for a measure as the request did (never logged); the answer is kept as any other.
void measureAgain(const MeasureRequest& request, int twipsPerPixel);
// Whether the font's measures are made already.
bool measuresMade(const Font& f, int twipsPerPixel);
// Lets go of every font's measures; each is made again when next asked for.
void forgetMeasures();

}  // namespace forms
