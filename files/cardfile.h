#pragma once
// The card file: which marks are ticked, the text and style of every text field, and the
// partner's name and number, by field number. The layout itself is not in it.
//
// This is the pure half of saving and opening a card: CardData is the card as the file carries
// it, writeCard/readCard turn it into lines and back. Moving it in and out of the marks and text
// fields is the main window's business.
#include "platform/ownfile.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace files {

// The card file extension, added to the card name.
inline constexpr char CardExtension[] = ".vek";
// The card that carries the open card across a rebuild of the view.
inline constexpr char TempCardName[] = "$$Tempcard";
// Files written by versions that sort before this text (a plain string comparison) carry the style
// of a text as flag letters at its end, and two values per line instead of three.
inline constexpr char FirstCurrentFormatVersion[] = "1.0.181";

// One text field as the card file carries it.
struct TextEntry {
    QString text;  // the source text, as the field's Tag holds it: a literal "&" doubled, suits as "^c" ...
    bool bold = false;
    bool italic = false;
    bool leftJustified = false;  // false: centred
    bool highlighted = false;

    enum Bits { Bold = 1, Italic = 2, LeftJustify = 4, Highlight = 8 };
    int bits() const;
    bool operator==(const TextEntry&) const = default;
};

struct CardData {
    // Writing: the writing program's version text. Reading: the last "Program version:" text
    // passed before the data ("" when the file has none).
    QString version;
    QString partnerName;
    QString partnerNumber;
    std::vector<bool> marks;       // marks[k]: mark field k + 1 is ticked
    std::vector<TextEntry> texts;  // texts[k]: text field k + 1

    bool operator==(const CardData&) const = default;
};

// The file's name for a card name: the name and the card extension.
QString cardFileName(const QString& cardName);

// The name a card is opened under: one leading "\" and a trailing ".vek" (exact case) dropped.
QString normaliseCardName(const QString& name);

// True when a file of this version is in the older format.
bool isOlderFormat(const QString& fileVersion);

// ---- Writing ----

// The exact lines of the card file, every field written, into `out`. cardName fills the header
// comment; card.version the version comment.
void writeCard(platform::TextWriter& out, const CardData& card, const QString& cardName);
QByteArray cardBytes(const CardData& card, const QString& cardName);

// Writes the card file at `path` through a temporary file renamed over it, so that a failure
// leaves any previous file as it was. Raises platform::RuntimeError (number and description) when
// the file cannot be written. A scratch card (read back and removed at once) need not reach the disk.
void saveCardFile(const QString& path, const CardData& card, const QString& cardName,
                  platform::WriteSync sync = platform::WriteSync::ToDisk);

// ---- Reading ----

struct ReadOptions {
    int highestMark = 0;      // the layout's highest mark field number: lines for others are ignored
    int highestText = 0;      // the same for text fields
    bool boldface = false;    // the Boldface option: every text is bold, whatever the file says
};

struct CardReadResult {
    enum class Status {
        Ok,
        NoFile,          // nothing at the path: the card name is to be cleared, no message
        BadMarkCount,    // the mark count is below 1: only the partner was taken
        BadTextCount,    // the text count is below 1: partner and marks were taken
        ReadError,       // a line could not be read (cut short, not a number, out of range)
        NotReadable,     // the file itself could not be read (a link, a folder, no permission): see fileMessage
    };
    enum class Stage { Partner, MarkCount, Marks, TextCount, Texts, Done };

    Status status = Status::Ok;
    // The card as far as it was read, sized to the layout; fields not (yet) read keep the blank
    // card's state: unticked, empty, bold only with the Boldface option, centred, not highlighted.
    CardData card;
    Stage stage = Stage::Partner;   // the step reached (where the failure happened)
    int line = 0;                   // the file line the failure happened on (1-based; 0 when no failure)
    int marksRead = 0;              // mark lines read, applied or ignored
    int textsRead = 0;              // text lines read, applied or ignored
    int errorNumber = 0;            // ReadError: the run-time error
    QString errorDescription;
    QString fileMessage;            // NotReadable: what is wrong with the file, as platform::FileError says it

    bool ok() const { return status == Status::Ok; }
    // True for the failures the user is told about ("This card file contains errors and cannot be used").
    bool damaged() const { return status != Status::Ok && status != Status::NoFile && status != Status::NotReadable; }
    // The trace line of the failure; empty when there is none to write.
    QString traceLine(const QString& path) const;
};

// The message shown for a damaged card file.
QString damagedCardMessage();

// Reads a card file held in memory. Never throws: every failure is in the result.
CardReadResult readCard(const QByteArray& bytes, const ReadOptions& options);
// Reads the card file at `path`; Status::NoFile when there is none.
CardReadResult readCardFile(const QString& path, const ReadOptions& options);

// A blank card of the layout's size, as New leaves it.
CardData blankCard(int highestMark, int highestText, bool boldface);

}  // namespace files
