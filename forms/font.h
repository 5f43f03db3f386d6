#pragma once
// The font object of the controls. A size set on it reads back as the
// size the font really takes (whole screen pixels), and a name reads back as the face in use.
// The two symbol fonts the program names are not installed here: their few characters are
// mapped to Unicode glyphs of an installed font.
#include <QFont>
#include <QString>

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

}  // namespace forms
