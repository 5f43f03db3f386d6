/*
 * Turns the text of a layout definition into records and back. Reading runs in the file's order:
 * screen, text font, marks font, character offsets, marks, text fields, tab table. Before each
 * record, and once more before the tab pairs, SkipComment passes over comments and blank lines and
 * updates the caller's fileVersion, which later decides how many items a mark record has. Each
 * stage runs inside atStep, so a run-time error comes out as a StepError with that stage's number.
 * emitLayout writes the same order, so a change to a record's items must be made in both the
 * reader and the writer.
 */
#include "app/layoutfile.h"

#include "platform/ownfile.h"

#include <cmath>

namespace app {

StepError::StepError(int step, const platform::RuntimeError& e) : StepError(step, e.number(), e.description()) {
    // The pointer form of dynamic_cast gives null for any other kind of error, so fileMessage then
    // stays empty; the delegated constructor has kept the number and description.
    if (const auto* f = dynamic_cast<const platform::FileError*>(&e)) fileMessage = f->message();
}

using platform::RuntimeError;
using platform::TextReader;
using platform::TextWriter;

namespace {

bool isBlankLine(QStringView line) {
    for (QChar c : line)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

[[noreturn]] void raiseOverflow() { platform::raise(platform::ErrOverflow, QStringLiteral("Overflow")); }
[[noreturn]] void raiseSubscript() { platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range")); }

// A number item. The text reader takes "inf" and "nan" as numbers; the file's numbers never are.
double readNumber(TextReader& in) {
    const double v = in.inputNumber();
    // This test has to come before the range test: a NaN compares false with everything and would
    // pass that one.
    if (!std::isfinite(v))
        platform::raise(platform::ErrTypeMismatch, QStringLiteral("Type mismatch"));
    if (std::fabs(v) > 2147483647.0)
        raiseOverflow();
    return v;
}

// A 16-bit whole-number item (counts, field numbers, codes, TabIds).
int readInteger(TextReader& in) {
    const long v = in.inputLong();
    // The value is read as a long first, so 32768 raises Overflow here instead of wrapping to a
    // negative number.
    if (v < -32768 || v > 32767)
        raiseOverflow();
    return int(v);
}

// Runs one step of the reading; an error leaves it carrying the step's number.
template <class F>
auto atStep(int step, F&& f) {
    // StepError is itself a RuntimeError, so its handler must stand first. In the other order, an
    // error that already names its step would be wrapped again with the number of an outer step.
    try {
        return f();
    } catch (const StepError&) {
        throw;
    } catch (const RuntimeError& e) {
        throw StepError(step, e);
    }
}

// The items marks and text fields share: number, rectangle, colour code and size code.
template <class Record>
void readPlacement(TextReader& in, Record& r) {
    // These calls are in the order of the items on the line, so they cannot be rearranged. The
    // caller goes on with the items that follow the size code.
    r.number = readInteger(in);
    r.left = readNumber(in);
    r.top = readNumber(in);
    r.width = readNumber(in);
    r.height = readNumber(in);
    r.color = readInteger(in);
    r.sizeCode = readInteger(in);
}

FontRecord readFontRecord(TextReader& in) {
    FontRecord r;
    r.name = in.inputString();
    r.small = in.inputString();
    r.medium = in.inputString();
    r.large = in.inputString();
    return r;
}

}  // namespace

QString trimBlanks(const QString& s) { return platform::trimBlanks(s).toString(); }

// The version is looked for before the line is judged, so a data line can supply it too.
// fileVersion is left alone when no marker is found, so a version read near the top still holds
// when the mark records are reached.
bool SkipComment(TextReader& in, QString& fileVersion) {
    static const QString marker = QStringLiteral("Program version:");
    while (!in.atEnd()) {
        if (const auto version = in.blankTrimmedAfter(marker))  // exact case
            fileVersion = *version;
        const QStringView line = in.restOfLine();
        if (!line.startsWith(QLatin1Char('\'')) && !isBlankLine(line))
            return false;
        in.lineInput();
    }
    return true;
}

float px(double twips, double twipsPerPixel) {
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // values.
    if (!(twipsPerPixel > 0) || !std::isfinite(twipsPerPixel) || !std::isfinite(twips))
        return 0;
    // At 15 twips per pixel, 22 twips give floor(29.5 / 15) = 1 and 23 give floor(30.5 / 15) = 2.
    // For negative input, -7.5 gives 0 and -8 gives -1.
    const double v = std::floor((twips + twipsPerPixel / 2) / twipsPerPixel);
    // Keeps the result inside the range of a float, since converting a larger double is undefined.
    if (std::fabs(v) > 3.0e38)
        return 0;
    return float(v);
}

int templateNumber(int twipsPerPixel) {
    if (twipsPerPixel < 13)
        return 12;
    if (twipsPerPixel > 13)
        return 15;
    return 13;
}

QString templateFileName(int twipsPerPixel) {
    return QLatin1String(LayoutFileName) + QLatin1Char('.') + QString::number(templateNumber(twipsPerPixel));
}

// Finds the first version text in any letter case, unlike SkipComment, which needs the exact case.
// A line ending in "Program version: 1.0.181" gives the key "1.0", so two versions that differ
// only after the second dot have equal keys and lead to no update.
std::optional<QString> layoutVersionKey(const QByteArray& fileBytes) {
    const QString text = platform::fromCp1252(fileBytes);
    const qsizetype at = text.toLower().indexOf(QLatin1String("program version:"));
    if (at < 0)
        return QString();
    // The position found in the lowercased copy is used on the original text. Adding 2 steps over
    // the colon and the one blank after it.
    const qsizetype start = text.indexOf(QLatin1Char(':'), at) + 2;
    const qsizetype cr = start < text.size() ? text.indexOf(QLatin1Char('\r'), start) : -1;
    if (cr < 0 || cr == start)
        return std::nullopt;
    QString key = text.mid(start, cr - start);
    const qsizetype first = key.indexOf(QLatin1Char('.'));
    if (first >= 0) {
        const qsizetype second = key.indexOf(QLatin1Char('.'), first + 1);
        if (second >= 0)
            key.truncate(second);
    }
    return key;
}

// A layout without a version line has an empty key, which sorts below any other, so a template
// with a version counts as newer. Equal keys do not. A template without a usable version never
// replaces anything.
bool templateIsNewer(const QByteArray& layoutBytes, const QByteArray& templateBytes) {
    const auto mine = layoutVersionKey(layoutBytes);
    if (!mine)
        return false;
    const auto shipped = layoutVersionKey(templateBytes);
    if (!shipped || shipped->isEmpty())
        return false;
    return QString::compare(*shipped, *mine, Qt::CaseSensitive) > 0;
}

bool isNoLayout(const QByteArray& fileBytes) {
    const auto key = layoutVersionKey(fileBytes);
    // A version line, even one whose text cannot be used (nullopt), is enough to count as a
    // layout; only files without one go through the trial read.
    if (!key || !key->isEmpty())
        return false;
    try {
        TextReader in = TextReader::fromBytes(fileBytes);
        QString version;
        // With no version line, version stays empty and sorts before FirstNineItemMarkVersion, so
        // the trial read expects mark records of 8 items. The records are thrown away; only
        // whether the reading raises an error matters.
        readLayout(in, version);
        return false;
    } catch (const RuntimeError&) {
        return true;
    }
}

QString formatFontSize(double points, QChar decimalSeparator) {
    // QString::number writes a point whatever the locale, so replacing the point is enough: 8.5
    // with a comma as separator gives "8,50".
    QString s = QString::number(points, 'f', 2);
    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

// The fill-in choice overrides the stored code in both directions: 80 becomes 252 and then 110
// with fill-in on, while a stored 110 becomes 252 with it off. Codes not named here pass through
// unchanged, so the caller has to check their range.
int markSymbol(int symbolCode, bool fillIn) {
    int s = symbolCode == 80 ? int(SymbolCheckmark) : symbolCode;
    if (s == SymbolCheckmark || s == SymbolFilledSquare)
        s = fillIn ? SymbolFilledSquare : SymbolCheckmark;
    if (s == 153)
        s = SymbolCircle;
    return s;
}

int colorCode(long standardColor, long penRed, long penBlue) {
    // Red is tested first, so it wins if both pens have the same colour. Any colour that is
    // neither pen counts as black.
    if (standardColor == penRed)
        return ColorRed;
    if (standardColor == penBlue)
        return ColorBlue;
    return ColorBlack;
}

bool recordInPlace(int number, int position) { return number == position; }

// ---- reading ----

ScreenRecord readScreenRecord(TextReader& in, QString& fileVersion) {
    return atStep(1500, [&] {
        SkipComment(in, fileVersion);
        ScreenRecord r;
        r.origtwips = readInteger(in);
        // Read without the 16-bit limit, because a width in twips soon exceeds it: 2560 pixels at
        // 15 twips are 38400.
        r.screenWidthTwips = in.inputLong();
        return r;
    });
}

void readFontAndOffsetRecords(TextReader& in, QString& fileVersion, LayoutFile& layout) {
    atStep(1505, [&] {
        SkipComment(in, fileVersion);
        layout.textFont = readFontRecord(in);
    });
    atStep(1510, [&] {
        SkipComment(in, fileVersion);
        layout.marksFont = readFontRecord(in);
    });
    atStep(1515, [&] {
        SkipComment(in, fileVersion);
        // Fills the array in storage order, which must agree with CharOffsetsRecord::index: the
        // eighth item lands at index 7, the bottom edge of a small circle (6 + 0 + 1).
        for (double& v : layout.charOffsets.values)
            v = readNumber(in);
        layout.charOffsets.trailing = readNumber(in);
    });
}

void readFieldRecords(TextReader& in, QString& fileVersion, LayoutFile& layout) {
    const int markCount = atStep(1900, [&] {
        SkipComment(in, fileVersion);
        return readInteger(in);
    });
    // The records are appended below, so a layout used before must be emptied first. If a record
    // fails, those read before it stay in the list. A negative count reads as no marks, unlike the
    // text count, which raises an error.
    layout.marks.clear();
    atStep(2000, [&] {
        for (int i = 1; i <= markCount; ++i) {
            SkipComment(in, fileVersion);
            MarkRecord r;
            // Version "1.0.180" means 8 items and "1.0.181" means 9. A wrong choice would take the
            // next record's number as the bit-switches, or leave them to be read as a number, and
            // shift everything after it.
            r.hasBits = !(fileVersion < QLatin1String(FirstNineItemMarkVersion));
            readPlacement(in, r);
            r.symbol = readInteger(in);
            r.bits = r.hasBits ? readInteger(in) : 0;
            // The size-code table reaches only as far as this record's position.
            if (r.number < 0 || r.number > i)
                raiseSubscript();
            // The mark's caption is one character of the marks font.
            if (recordInPlace(r.number, i) && (markSymbol(r.symbol, false) < 0 || markSymbol(r.symbol, false) > 255))
                platform::raise(platform::ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
            // A record whose number is not its position is stored as well, so that marks[i-1]
            // remains the record at position i.
            layout.marks.push_back(r);
        }
    });

    const int textCount = atStep(2100, [&] {
        SkipComment(in, fileVersion);
        const int n = readInteger(in);
        if (n < 0)
            raiseSubscript();
        return n;
    });
    layout.texts.clear();
    atStep(2200, [&] {
        for (int i = 1; i <= textCount; ++i) {
            SkipComment(in, fileVersion);
            TextRecord r;
            readPlacement(in, r);
            r.bits = readInteger(in);
            // The limit is the total here, not the position as for marks: with 10 text fields,
            // record 2 may carry number 5, while mark record 2 with number 5 raises an error.
            if (r.number < 0 || r.number > textCount)
                raiseSubscript();
            layout.texts.push_back(r);
        }
    });

    // Element 0 exists from the start, so the table is valid even when the file ends before the
    // tab sequence, which is accepted as no Tab order.
    layout.TabSequence.assign(1, 0);
    atStep(2300, [&] {
        if (SkipComment(in, fileVersion))
            return;
        const int upper = readInteger(in);
        // The table is sized from the largest index and filled with 0, so indexes the file leaves
        // out mean no target.
        if (upper > 0)
            layout.TabSequence.assign(std::size_t(upper) + 1, 0);
        SkipComment(in, fileVersion);
        // upper is the largest index, not the number of pairs, and serves only as a ceiling. With
        // an upper of 1005 and three pairs, the loop ends at the end of the file.
        for (int k = 0; k < upper; ++k) {
            if (in.atEnd())
                break;  // nothing more to read: the file ends after the last pair
            const int from = readInteger(in);
            const int to = readInteger(in);
            // The negative test comes first because the cast would turn -1 into a huge index. Only
            // from indexes the table, so only from is checked here.
            if (from < 0 || std::size_t(from) >= layout.TabSequence.size())
                raiseSubscript();
            layout.TabSequence[std::size_t(from)] = to;
        }
    });
}

void readLayoutBody(TextReader& in, QString& fileVersion, LayoutFile& layout) {
    readFontAndOffsetRecords(in, fileVersion, layout);
    readFieldRecords(in, fileVersion, layout);
}

LayoutFile readLayout(TextReader& in, QString& fileVersion) {
    LayoutFile layout;
    layout.screen = readScreenRecord(in, fileVersion);
    readLayoutBody(in, fileVersion, layout);
    return layout;
}

// ---- writing ----

bool layoutIsEmpty(const LayoutFile& layout) { return layout.marks.size() + layout.texts.size() == 0; }

namespace {

QString num(double v) { return TextWriter::number(v); }

// Explanatory lines must begin with an apostrophe or be blank, or the reader would take them for
// data.
void emitLayout(TextWriter& w, const LayoutFile& layout, const LayoutWriteContext& context) {
    const QString banner = QStringLiteral("' ") + QString(71, QLatin1Char('*'));
    const QString frame = QStringLiteral("' **") + QString(67, QLatin1Char(' ')) + QStringLiteral("**");
    const QString pad(17, QLatin1Char(' '));
    const QString ruleLine = QStringLiteral(
        "' The field numbers are not in horizontal or vertical order.  They're in the sequence in which "
        "they were added during design.");

    w.print(banner);
    w.print(banner);
    w.print(frame);
    w.print(QStringLiteral("' **") + pad + QStringLiteral("DO NOT MODIFY OR DELETE THIS FILE") + pad + QStringLiteral("**"));
    w.print(frame);
    w.print(banner);
    w.print(banner);
    w.print();
    w.print(QStringLiteral("' It defines the locations and default styles of the checkmark, circle, and text areas on the "
                           "Convention card."));
    w.print(QStringLiteral("' Individual card files (xxx.vek) only indicate which marks and what text should be shown; not "
                           "where.  Those"));
    w.print(QStringLiteral("' files reference the field numbers in this file, so changing this file will affect the "
                           "appearance of all cards."));
    w.print();
    w.print(QStringLiteral("' The next few lines describe the environment in which this file was created"));
    // Both version readers depend on this wording: SkipComment on its exact case, layoutVersionKey
    // on the single blank after the colon. It must also come before the mark records, whose item
    // count the reader derives from it.
    w.print(QStringLiteral("' Program version: ") + context.AppVersionText);
    w.print();
    w.print(QStringLiteral("' Screen TwipsPerPixel (usually 15, 13, or 12) and Screen Width in twips"));
    w.writeFields({num(layout.screen.origtwips), num(double(layout.screen.screenWidthTwips))});
    w.print();
    w.print(QStringLiteral("' Text font name; small, medium, and large text font sizes - all in points"));
    const auto fontFields = [](const FontRecord& f) {
        return QStringList{TextWriter::quoted(f.name), TextWriter::quoted(f.small), TextWriter::quoted(f.medium),
                           TextWriter::quoted(f.large)};
    };
    w.writeFields(fontFields(layout.textFont));
    w.print();
    w.print(QStringLiteral("' Symbol font name (for checkmarks and circles); small, medium, and large Symbol font sizes - "
                           "all in points"));
    w.writeFields(fontFields(layout.marksFont));
    w.print(QStringLiteral("' Symbol font name for Suit Symbols: ") + context.Suitfont);
    w.print();
    w.print(QStringLiteral("' # of pixels by which characters are offset from the left and from the bottom within their "
                           "positions"));
    w.print(QStringLiteral("' These values are used by the Auto-Adjust feature to fine-tune positions, especially in tight "
                           "spaces"));
    w.print();
    QStringList offsets;
    for (double v : layout.charOffsets.values)
        offsets << num(v);
    // The reader expects this nineteenth item. It is written as 0, whatever charOffsets.trailing
    // holds.
    offsets << num(0);
    w.writeFields(offsets);
    w.print();
    w.print(QStringLiteral("' # of mark-fields (checkmarks and circles) defined in this layout"));
    w.writeFields({num(double(layout.marks.size()))});
    w.print();
    w.print(ruleLine);
    w.print(QStringLiteral("' For each one, 9 values: field#, position in pixels (left, top, width, height); color (1=black, "
                           "2=red, 3=blue); symbol font size (1=small, 2=medium, 3=large); symbol: 252=checkmark, "
                           "161=circle; bit-switches (unused)"));
    w.print();
    for (std::size_t i = 0; i < layout.marks.size(); ++i) {
        const MarkRecord& m = layout.marks[i];
        // Numbering by position makes each record satisfy recordInPlace when read back. The stored
        // number and bits are not carried over, and the last item is written as 0.
        w.writeFields({num(double(i + 1)), num(m.left), num(m.top), num(m.width), num(m.height), num(m.color),
                       num(m.sizeCode), num(m.symbol), num(0)});
    }
    w.print();
    w.print(QStringLiteral("' # of text-fields defined in this layout"));
    w.writeFields({num(double(layout.texts.size()))});
    w.print();
    w.print(ruleLine);
    w.print(QStringLiteral("' For each one, 8 values: field#, position in pixels (left, top, width, height); color (1=black, "
                           "2=red, 3=blue); text font size (1=small, 2=medium, 3=large); bit-switches (unused)"));
    w.print();
    for (std::size_t i = 0; i < layout.texts.size(); ++i) {
        const TextRecord& t = layout.texts[i];
        w.writeFields({num(double(i + 1)), num(t.left), num(t.top), num(t.width), num(t.height), num(t.color),
                       num(t.sizeCode), num(0)});
    }
    w.print();
    w.print(QStringLiteral("' Largest tab sequence value; undefined values are omitted, so the list is far smaller than "
                           "this number"));
    // An empty table needs its own case, because size() - 1 is unsigned and would wrap to a huge
    // bound.
    const std::size_t upper = layout.TabSequence.empty() ? 0 : layout.TabSequence.size() - 1;
    w.writeFields({num(double(upper))});
    w.print();
    w.print(QStringLiteral("' The tab sequences flow across/down each boxed area of the card.  They apply to Text and "
                           "Checkmarks, not Circles."));
    w.print(QStringLiteral("' For each one: Field # (they're in sequence); Field # to which the TAB key moves the cursor."));
    w.print(QStringLiteral("' If the number is larger than ") + QString::number(1000) +
            QStringLiteral(", it refers to a Checkmark; otherwise, to Text."));
    w.print();
    // Element 0 is never written, and zero entries are left out because the reader fills them in.
    // A table of six elements with 3 at index 2 and 1 at index 5 gives the bound 5 and the pairs
    // 2,3 and 5,1.
    for (std::size_t i = 1; i <= upper; ++i)
        if (layout.TabSequence[i] != 0)
            w.writeFields({num(double(i)), num(layout.TabSequence[i])});
}

}  // namespace

QByteArray writeLayout(const LayoutFile& layout, const LayoutWriteContext& context) {
    if (layoutIsEmpty(layout))
        return {};
    TextWriter w;
    emitLayout(w, layout, context);
    return w.bytes();
}

bool writeLayoutFile(const QString& path, const LayoutFile& layout, const LayoutWriteContext& context, QString* error) {
    // An empty layout counts as success without touching path, so true does not prove that a file
    // was written. This keeps an existing layout file from being replaced by one without fields.
    if (layoutIsEmpty(layout))
        return true;
    TextWriter w;
    emitLayout(w, layout, context);
    return w.commit(path, error);
}

}  // namespace app
