/*
 * Turns a CardData into the text of a card file and back. cardBytes and saveCardFile share
 * writeCard, and readCard and readCardFile share readFrom, so both routes in each direction keep
 * one format. A read starts from blankCard, which gives the mark and text lists their sizes, and
 * then takes partner, marks and texts in file order. The version comment matters to the reader:
 * skipComment picks it up on the way, and isOlderFormat uses it to choose how each record is laid
 * out. Parsing errors come back in the CardReadResult with the stage and line reached.
 */
#include "files/cardfile.h"

#include "card/textforms.h"
#include "platform/errors.h"
#include "platform/ownfile.h"

#include <QFileInfo>

#include <algorithm>

namespace files {

namespace {

// A double quote cannot stand inside a quoted value, so the file carries this character instead.
constexpr char16_t QuoteStandIn = 178;

const QString kStars = QStringLiteral("' ") + QString(72, QLatin1Char('*'));

// The two work as a pair around the file: in 6" pipe the double quote is written as character 178
// and turned back on reading. quotesIn changes every 178, whether or not quotesOut put it there.
QString quotesOut(QString s) { return s.replace(QLatin1Char('"'), QChar(QuoteStandIn)); }
QString quotesIn(QString s) { return s.replace(QChar(QuoteStandIn), QLatin1Char('"')); }

QString integer(long v) { return QString::number(v); }

// Reads past blank lines and comment lines, keeping the last version text passed.
void skipComment(platform::TextReader& in, QString& fileVersion) {
    static const QString marker = QStringLiteral("Program version:");
    while (!in.atEnd()) {
        // Looks no further along a data line than its first character that is not white space.
        const QStringView rest = in.restOfLine();
        // The test is true for an empty line, so that counts as blank. An apostrophe marks a
        // comment only as the first character; after leading blanks the line is data.
        const bool blank = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); });
        if (!blank && !rest.startsWith(QLatin1Char('\'')))
            return;
        const QString line = in.lineInput();
        const qsizetype at = line.indexOf(marker);
        // The comment "' Program version: 4.2" gives "4.2". A later version comment replaces an
        // earlier one, and other comments leave the value alone.
        if (at >= 0)
            fileVersion = line.mid(at + marker.size()).trimmed();
    }
}

// The older format keeps a text's style as flag letters after the first pair of backslashes,
// when the text ends with a pair.
struct OldStyle {
    bool present = false;
    QString text;
    QString flags;
};

OldStyle splitOldStyle(const QString& raw) {
    static const QString pair = QStringLiteral("\\\\");
    OldStyle s;
    s.text = raw;
    // Writing P for a pair of backslashes, SmithPBIP ends in a pair and splits at the first one
    // into the text Smith and the flags PBIP. Without a pair at the end the whole string stays
    // text, even if one stands inside it.
    if (!raw.endsWith(pair))
        return s;
    const qsizetype first = raw.indexOf(pair);
    s.present = true;
    s.text = raw.left(first);
    s.flags = raw.mid(first);
    return s;
}

}  // namespace

int TextEntry::bits() const {
    return (bold ? Bold : 0) | (italic ? Italic : 0) | (leftJustified ? LeftJustify : 0) |
           (highlighted ? Highlight : 0);
}

QString cardFileName(const QString& cardName) { return cardName + QLatin1String(CardExtension); }

QString normaliseCardName(const QString& name) {
    // Takes off at most one leading backslash and one extension, the extension only in its exact
    // letter case; a name with neither comes back unchanged.
    QString n = name;
    if (n.startsWith(QLatin1Char('\\')))
        n.remove(0, 1);
    if (n.endsWith(QLatin1String(CardExtension), Qt::CaseSensitive))
        n.chop(int(qstrlen(CardExtension)));
    return n;
}

bool isOlderFormat(const QString& fileVersion) {
    // Compares as text, character by character, not as numbers. A file without a version comment
    // has an empty version, which sorts first and so counts as older.
    return fileVersion.compare(QLatin1String(FirstCurrentFormatVersion), Qt::CaseSensitive) < 0;
}

CardData blankCard(int highestMark, int highestText, bool boldface) {
    CardData c;
    c.marks.assign(std::size_t(qMax(0, highestMark)), false);
    TextEntry blank;
    blank.bold = boldface;
    c.texts.assign(std::size_t(qMax(0, highestText)), blank);
    return c;
}

// ---- Writing ----

void writeCard(platform::TextWriter& out, const CardData& card, const QString& cardName) {
    using platform::TextWriter;
    out.print(kStars);
    out.print(QStringLiteral("' **           DO NOT MODIFY THIS FILE (it's OK to delete it)           **"));
    out.print(kStars);
    out.print();
    out.print(QStringLiteral("' This contains the settings for the card called: ") + cardName);
    out.print(QStringLiteral("' You may delete it from your computer if you no longer need it"));
    // skipComment looks for this wording, and the line has to come before the first mark record,
    // where the version is first needed.
    out.print(QStringLiteral("' Program version: ") + card.version);
    out.print();
    out.print(QStringLiteral("' Partner's name and Dunvar ID number (both are optional)"));
    out.writeFields({TextWriter::quoted(quotesOut(card.partnerName)),
                     TextWriter::quoted(quotesOut(card.partnerNumber))});
    out.print();
    out.print(QStringLiteral("' # of mark-fields to follow"));
    out.writeFields({integer(long(card.marks.size()))});
    out.print();
    out.print(QStringLiteral("' For each, 3 values: its field-number; whether or not it was selected (1=yes, 0=no); "
                             "bit-switches (unused)"));
    out.print(QStringLiteral("'           The field numbers correspond to the ones in the 'Definitions.Ini' file"));
    // Field numbers start at 1 while the vector starts at 0. The third value is always 0, but
    // readFrom consumes three values per mark in the current format, so it has to be written.
    for (std::size_t k = 0; k < card.marks.size(); ++k)
        out.writeFields({integer(long(k + 1)), integer(card.marks[k] ? 1 : 0), integer(0)});
    out.print();
    out.print(QStringLiteral("' # of text-fields to follow"));
    out.writeFields({integer(long(card.texts.size()))});
    out.print();
    out.print(QStringLiteral("' For each, 3 values: its field-number; the text it contains; "
                             "bit-switches (1=Bold, 2=Italic, 4=Left-justify)"));
    for (std::size_t k = 0; k < card.texts.size(); ++k) {
        const TextEntry& t = card.texts[k];
        out.writeFields({integer(long(k + 1)), TextWriter::quoted(quotesOut(card::AmpRem(t.text))),
                         integer(t.bits())});
    }
}

QByteArray cardBytes(const CardData& card, const QString& cardName) {
    platform::TextWriter out;
    writeCard(out, card, cardName);
    return out.bytes();
}

void saveCardFile(const QString& path, const CardData& card, const QString& cardName, platform::WriteSync sync) {
    platform::TextWriter out;
    writeCard(out, card, cardName);
    // Raises platform::FileError with the system's reason; the old card is kept whole.
    platform::writeOwnFile(path, out.bytes(), sync);
}

// ---- Reading ----

QString damagedCardMessage() { return QStringLiteral("This card file contains errors and cannot be used"); }

QString CardReadResult::traceLine(const QString& path) const {
    switch (status) {
    case Status::BadTextCount:
        return QStringLiteral("Error in GetCardFile - bad card: ") + path + QStringLiteral(", 0, ");
    case Status::ReadError:
        return QStringLiteral("Error in GetCardFile ") + QString::number(errorNumber) + QStringLiteral(", ") +
               errorDescription;
    default:
        return QString();
    }
}

namespace {

// The lists in r.card must already hold options.highestMark and options.highestText entries,
// because field numbers are checked against the options and not against the vectors. After a
// failure r still carries whatever was read before it.
CardReadResult readFrom(platform::TextReader& in, CardReadResult r, const ReadOptions& options) {
    using Status = CardReadResult::Status;
    using Stage = CardReadResult::Stage;

    QString fileVersion;
    // Each data line is found past the comments before it, so its line number is known on failure.
    auto nextData = [&] {
        skipComment(in, fileVersion);
        r.line = in.lineNumber();
    };

    try {
        r.stage = Stage::Partner;
        nextData();
        r.card.partnerName = quotesIn(in.inputString());
        r.card.partnerNumber = quotesIn(in.inputString());

        r.stage = Stage::MarkCount;
        nextData();
        const long markCount = in.inputLong();
        // A count below 1 ends the read here. The partner values already read stay in the card,
        // and the version is set because this return skips the assignment at the end.
        if (markCount < 1) {
            r.status = Status::BadMarkCount;
            r.card.version = fileVersion;
            return r;
        }

        r.stage = Stage::Marks;
        for (long k = 0; k < markCount; ++k) {
            nextData();
            // Asked anew for each mark, since nextData may just have passed a version comment. An
            // older record is "5, 1" and a current one "5, 1, 0"; asking an older one for a third
            // value would run into the next record.
            const bool older = isOlderFormat(fileVersion);
            const long field = in.inputLong();
            const double ticked = in.inputNumber();
            if (!older)
                in.inputNumber();  // the unused bit-switches
            // A field number outside the layout is read and counted but not stored. With
            // highestMark 40, field 40 goes to index 39 and field 41 is dropped.
            if (field >= 1 && field <= options.highestMark)
                r.card.marks[std::size_t(field - 1)] = ticked != 0;
            ++r.marksRead;
        }

        r.stage = Stage::TextCount;
        nextData();
        const long textCount = in.inputLong();
        if (textCount < 1) {
            r.status = Status::BadTextCount;
            r.card.version = fileVersion;
            return r;
        }

        r.stage = Stage::Texts;
        for (long k = 0; k < textCount; ++k) {
            nextData();
            const bool older = isOlderFormat(fileVersion);
            const long field = in.inputLong();
            QString text = in.inputString();
            const long bits = older ? 0 : in.inputLong();
            ++r.textsRead;
            // The record's values have all been consumed by now, so skipping an unknown field
            // leaves the reader ready for the next record.
            if (field < 1 || field > options.highestText)
                continue;
            TextEntry& t = r.card.texts[std::size_t(field - 1)];
            if (!older) {
                t.bold = (bits & TextEntry::Bold) || options.boldface;
                t.italic = bits & TextEntry::Italic;
                t.leftJustified = bits & TextEntry::LeftJustify;
                t.highlighted = bits & TextEntry::Highlight;
            } else {
                const OldStyle style = splitOldStyle(text);
                if (style.present) {
                    text = style.text;
                    // Style letters are looked for in the flags only, so a B in the text itself
                    // does not make it bold. With boldface on, the bold set by blankCard stays.
                    if (!options.boldface)
                        t.bold = style.flags.contains(QLatin1Char('B'));
                    t.italic = style.flags.contains(QLatin1Char('I'));
                    t.leftJustified = style.flags.contains(QLatin1Char('L'));
                }
            }
            t.text = card::AmpAdd(card::AmpRem(quotesIn(text)));
        }
        r.stage = Stage::Done;
        r.line = 0;
    } catch (const platform::RuntimeError& e) {
        r.status = Status::ReadError;
        r.errorNumber = e.number();
        r.errorDescription = e.description();
    }
    r.card.version = fileVersion;
    return r;
}

}  // namespace

CardReadResult readCard(const QByteArray& bytes, const ReadOptions& options) {
    CardReadResult r;
    r.card = blankCard(options.highestMark, options.highestText, options.boldface);
    platform::TextReader in = platform::TextReader::fromBytes(bytes);
    return readFrom(in, std::move(r), options);
}

CardReadResult readCardFile(const QString& path, const ReadOptions& options) {
    CardReadResult r;
    r.card = blankCard(options.highestMark, options.highestText, options.boldface);
    if (platform::fileType(path) == platform::FileType::Missing) {
        r.status = CardReadResult::Status::NoFile;
        return r;
    }
    try {
        // Opening comes before r is moved into readFrom, so when it fails the handlers still have
        // the blank card to return.
        platform::TextReader in = platform::TextReader::openFile(path);
        return readFrom(in, std::move(r), options);
    } catch (const platform::FileError& e) {
        r.status = CardReadResult::Status::NotReadable;
        r.errorNumber = e.number();
        r.errorDescription = e.description();
        r.fileMessage = e.message();
        return r;
    } catch (const platform::RuntimeError& e) {
        r.status = CardReadResult::Status::ReadError;
        r.errorNumber = e.number();
        r.errorDescription = e.description();
        return r;
    }
}

}  // namespace files
