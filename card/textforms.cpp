#include "card/textforms.h"

namespace card {

// The texts below are copied a stretch at a time between the characters they change: a field may
// hold megabytes.
QString AmpAdd(const QString& text) {
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0) return text;
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; amp >= 0; amp = text.indexOf(u'&', i)) {
        out.append(QStringView(text).mid(i, amp - i));
        // A pair stays a pair; a lone "&" gets its partner. Either way the scan goes on past the pair.
        out.append(QLatin1String("&&"));
        i = amp + 1;
        if (i < n && text[i] == u'&') ++i;
    }
    out.append(QStringView(text).mid(i));
    return out;
}

QString AmpRem(const QString& text) {
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; amp >= 0; amp = text.indexOf(u'&', i)) {
        out.append(QStringView(text).mid(i, amp + 1 - i));  // through the first "&" of the run
        i = amp + 1;
        while (i < n && text[i] == u'&') ++i;
    }
    out.append(QStringView(text).mid(i));
    return out;
}

std::optional<Suit> suitOfLetter(QChar letter) {
    switch (letter.toLower().unicode()) {
    case u'c': return Suit::Club;
    case u'd': return Suit::Diamond;
    case u'h': return Suit::Heart;
    case u's': return Suit::Spade;
    default: return std::nullopt;
    }
}

QChar suitChar(Suit suit) { return QChar(char16_t(167 + static_cast<int>(suit))); }

bool isRedSuit(Suit suit) { return suit == Suit::Diamond || suit == Suit::Heart; }

DisplayForm displayForm(const QString& source) {
    DisplayForm form;
    qsizetype caret = source.indexOf(u'^');
    if (caret < 0) {
        form.caption = source;
        return form;
    }
    form.caption.reserve(source.size() + 8);
    const qsizetype n = source.size();
    qsizetype i = 0;
    for (; caret >= 0; caret = source.indexOf(u'^', i)) {
        form.caption.append(QStringView(source).mid(i, caret - i));
        i = caret + 1;
        // Every caret takes the next character with it, whatever it is, so a stray caret never shows.
        SuitEscape escape;
        escape.index = form.caption.size();
        if (i < n) {
            escape.letter = source[i].toLower();
            escape.suit = suitOfLetter(escape.letter);
            ++i;
        }
        form.caption += QString(3, QChar(SymbolBlank));
        form.escapes.push_back(escape);
    }
    form.caption.append(QStringView(source).mid(i));
    return form;
}

QString shownText(const QString& caption) {
    qsizetype amp = caption.indexOf(u'&');
    if (amp < 0) return caption;
    QString out;
    out.reserve(caption.size());
    qsizetype i = 0;
    for (; amp >= 0; amp = caption.indexOf(u'&', i)) {
        out.append(QStringView(caption).mid(i, amp - i));
        if (amp + 1 >= caption.size()) return out;  // a trailing lone "&" shows nothing
        out.append(caption[amp + 1]);                // the character after an "&" shows, an "&" too
        i = amp + 2;
    }
    out.append(QStringView(caption).mid(i));
    return out;
}

std::vector<SymbolPlacement> placeSymbols(const DisplayForm& form, double fieldWidth, bool centred,
                                          const TextWidth& width) {
    std::vector<SymbolPlacement> placements;
    if (!width) return placements;
    // Measure what the label really shows, so that a literal "&" before an escape (two characters
    // in the caption, one on the card) does not push the symbol off its blanks.
    const QString shown = shownText(form.caption);
    const double margin = centred ? (fieldWidth - width(shown)) / 2 : 0.0;
    // The text before each escape is measured in pieces cut between the first and the second of an
    // escape's blanks, where text neither kerns nor changes what it shows, so a field full of escapes
    // is measured once over rather than once per escape. A text that holds the string-variant
    // separator is measured only up to it: there every prefix is measured whole.
    const bool inPieces = !shown.contains(QChar(0x9C));
    double throughFirstBlank = 0;  // the width of the caption up to the previous escape's first blank
    qsizetype pieceStart = 0;
    for (const SuitEscape& escape : form.escapes) {
        const QStringView piece = QStringView(form.caption).mid(pieceStart, escape.index - pieceStart);
        if (escape.suit) {
            SymbolPlacement p;
            p.suit = *escape.suit;
            p.index = escape.index;
            p.left = (inPieces ? throughFirstBlank + width(shownText(piece.toString()))
                               : width(shownText(form.caption.left(escape.index)))) +
                     margin;
            p.width = width(QStringLiteral("^") + escape.letter);
            placements.push_back(p);
        }
        if (inPieces && &escape != &form.escapes.back()) {
            throughFirstBlank += width(shownText(QStringView(form.caption).mid(pieceStart, escape.index + 1 - pieceStart).toString()));
            pieceStart = escape.index + 1;
        }
    }
    return placements;
}

SymbolFit fitSymbol(double fieldSize, int fieldAscent, const std::function<int(double)>& ascent,
                    const std::function<double(double)>& inkHeight) {
    SymbolFit fit;
    fit.size = fieldSize + SymbolExtraPoints;
    while (fit.size - 0.5 >= fieldSize && inkHeight(fit.size) > fieldAscent) fit.size -= 0.5;
    fit.raisePixels = ascent(fit.size) - fieldAscent;
    return fit;
}

}  // namespace card
