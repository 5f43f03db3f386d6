#pragma once
// The three forms of a text field's text and the conversions between them:
//   plain text  - what the user edits and the card file stores; runs of "&" mean one "&";
//   source text - what the field keeps in its Tag; a literal "&" is written "&&", suits as "^c" "^d" "^h" "^s";
//   display     - the caption the label shows; every "^" and the character after it become three
//                 non-breaking spaces, over which a suit-symbol label is laid.
// Everything here is pure; the labels themselves are placed by the card view.
#include <QChar>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace card {

// Plain text to source text: every "&" that is not part of a pair is doubled (a run of n stays n
// long when n is even and becomes n + 1 when n is odd).
QString AmpAdd(const QString& text);
// Source text to plain text: every run of "&" becomes one "&".
QString AmpRem(const QString& text);

// The blank that stands in for an escape in the display caption.
inline constexpr char16_t SymbolBlank = 160;

enum class Suit { Club = 0, Diamond = 1, Heart = 2, Spade = 3 };

// The suit an escape letter names, in either case ("cdhs"); nothing for any other character.
std::optional<Suit> suitOfLetter(QChar letter);
// The suit's character of the suit typeface (167 club, 168 diamond, 169 heart, 170 spade).
QChar suitChar(Suit suit);
// Diamonds and hearts are drawn in the red pen, clubs and spades in black.
bool isRedSuit(Suit suit);

// One "^" of the source text as it stands in the display caption.
struct SuitEscape {
    qsizetype index = 0;        // caption index of the first of its three blanks
    QChar letter;               // the lower-cased character after the "^"; null when the "^" ended the text
    std::optional<Suit> suit;   // nothing when that character is not a suit letter: no symbol is drawn
};

struct DisplayForm {
    QString caption;                  // the source with each escape replaced by three blanks
    std::vector<SuitEscape> escapes;  // in text order
};

// Source text to display caption, with every escape it held.
DisplayForm displayForm(const QString& source);

// What a label shows of a caption: "&&" is one "&", and a lone "&" only underlines the next
// character, so it takes no room.
QString shownText(const QString& caption);

using TextWidth = std::function<double(const QString& text)>;

// Where one suit symbol goes, relative to the field's left edge, in the units of the width function.
struct SymbolPlacement {
    Suit suit = Suit::Club;
    qsizetype index = 0;  // the escape's caption index
    double left = 0;      // width of the text shown before the escape, plus the centring margin
    double width = 0;     // width of the "^" and its letter in the field's font; the symbol is centred in it
};

// The symbols to lay over a display caption. `width` measures in the field's font (name, size, bold,
// italic); fieldWidth is the label's width in the same units; centred is the label's alignment.
// Escapes without a suit get no placement.
std::vector<SymbolPlacement> placeSymbols(const DisplayForm& form, double fieldWidth, bool centred,
                                          const TextWidth& width);

// A suit symbol is a few points larger than its field's text.
inline constexpr double SymbolExtraPoints = 4.0;
// Room its label keeps below the text's baseline, in screen pixels.
inline constexpr int SymbolBelowPixels = 2;

// The size of a field's suit symbols and how many pixels above the field's top their labels start.
// The symbol takes the field's size plus SymbolExtraPoints, less half a point at a time (never below
// the field's own size) while its ink is taller than the text's ascent, so that it stays on the line
// of text at every zoom level; its baseline is the text's. Measurements in pixels: the field font's
// ascent, and for a symbol size its font's ascent and the symbol's ink height.
struct SymbolFit {
    double size = 0;
    int raisePixels = 0;
};
SymbolFit fitSymbol(double fieldSize, int fieldAscent, const std::function<int(double size)>& ascent,
                    const std::function<double(double size)>& inkHeight);

}  // namespace card
