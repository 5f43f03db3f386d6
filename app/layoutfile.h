#pragma once
// The layout definition file "Definitions.Ini": where every mark and text field lies on the blank
// card, with the screen, fonts and glyph offsets it was written for, and the Tab order.
//
// This is the pure half: LayoutFile is the file's records as they stand in it, readLayout and
// writeLayout turn text into records and back. Building the marks and text fields from the records
// (and the records from the controls) is the main window's business; the arithmetic it needs to do
// so (px, the template choice, the template version check) is here too.
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace app {

inline constexpr char LayoutFileName[] = "Definitions.Ini";
inline constexpr char LayoutBackupName[] = "Definitions.old";
inline constexpr char LayoutSetAsideName[] = "Definitions.bad";  // a layout file that is no layout at all
inline constexpr char LayoutCheckpointName[] = "$$TempDef.Ini";
inline constexpr char LayoutCheckpointAsideName[] = "$$TempDef.bad";  // a checkpoint that was not the program's
// Layout files written by versions that sort before this text (a plain string comparison) have
// mark records of 8 items, without the bit-switches.
inline constexpr char FirstNineItemMarkVersion[] = "1.0.181";

// A run-time error raised while Initialize was at a given progress step, so that its error
// report can name the step.
class StepError : public platform::RuntimeError {
public:
    StepError(int step, int number, const QString& description)
        : platform::RuntimeError(number, description), step_(step) {}
    StepError(int step, const platform::RuntimeError& e);
    int step() const { return step_; }

    // Set when the file itself could not be read (a link, a folder, no permission): what is wrong
    // with it, as platform::FileError::message() says it.
    QString fileMessage;
    // Set when a line of the file holds what cannot be used: its number (from 1) and its key as written.
    int line = 0;
    QString key;

private:
    int step_;
};

// Trims blanks (character 32) at both ends; a tab is ordinary text.
QString trimBlanks(const QString& s);

// Skips comment lines (first character an apostrophe) and blank lines (empty or blanks only), so
// that the next read starts at a data line; returns true when no data line is left. Every line it
// looks at, the data line it stops at included, that contains "Program version:" sets fileVersion
// to the blank-trimmed text after that colon.
bool SkipComment(platform::TextReader& in, QString& fileVersion);

// Twips to whole screen pixels: the nearest pixel, a half going up (also for negative values).
// twipsPerPixel is the screen's horizontal twips per pixel as the system reports it; 0 when it is
// unusable.
float px(double twips, double twipsPerPixel);

// The installed template for a screen: 12 below 13 twips per pixel, 15 above, 13 at 13.
int templateNumber(int twipsPerPixel);
QString templateFileName(int twipsPerPixel);  // "Definitions.Ini.12" ...

// Version key of a layout file's bytes, for the template update check: the text after
// "program version:" (any case), a colon and one blank, up to the line's CR, cut before its second
// ".". Empty when the file has no version line; nullopt when the CR is missing or the text is empty
// (the check then changes nothing).
std::optional<QString> layoutVersionKey(const QByteArray& fileBytes);
// The template update check: true when the template's version key sorts above the layout's.
bool templateIsNewer(const QByteArray& layoutBytes, const QByteArray& templateBytes);
// Bytes that are no layout at all (empty, junk, binary): no version line, and the reader cannot
// get through them. Such a file is no older version to be updated.
bool isNoLayout(const QByteArray& fileBytes);

// A font size as the font records carry it: "#0.00" with the given decimal separator.
QString formatFontSize(double points, QChar decimalSeparator = QLatin1Char('.'));

// ---- the records ----

// Twips per pixel and width in twips of the screen the layout was written on.
struct ScreenRecord {
    int origtwips = 15;           // 16-bit
    long screenWidthTwips = 0;    // informative
    bool operator==(const ScreenRecord&) const = default;
};

// A font name and its small, medium and large sizes, as the quoted texts of the file (informative).
struct FontRecord {
    QString name;
    QString small, medium, large;
    bool operator==(const FontRecord&) const = default;
};

// The 18 glyph offsets in screen pixels, glyph kind (1 checkmark, 2 circle, 3 text) outermost, then
// size code (1 to 3), then edge (1 left, 2 bottom); then the trailing item, always 0.
struct CharOffsetsRecord {
    std::array<double, 18> values{};
    double trailing = 0;
    static int index(int kind, int sizeCode, int edge) { return (kind - 1) * 6 + (sizeCode - 1) * 2 + (edge - 1); }
    double at(int kind, int sizeCode, int edge) const { return values[index(kind, sizeCode, edge)]; }
    double& at(int kind, int sizeCode, int edge) { return values[index(kind, sizeCode, edge)]; }
    bool operator==(const CharOffsetsRecord&) const = default;
};

// Colour codes of the records.
enum ColorCode { ColorBlack = 1, ColorRed = 2, ColorBlue = 3 };
// Symbol codes of the mark records.
enum SymbolCode { SymbolCheckmark = 252, SymbolCircle = 161, SymbolFilledSquare = 110 };

// One mark as its record carries it; positions and sizes in layout pixels.
struct MarkRecord {
    int number = 0;  // as read; the writer writes the record's position instead
    double left = 0, top = 0, width = 0, height = 0;
    int color = ColorBlack;
    int sizeCode = 1;  // 16-bit
    int symbol = SymbolCheckmark;
    int bits = 0;           // read and not used
    bool hasBits = true;    // false for the 8-item records of old files
    bool operator==(const MarkRecord&) const = default;
};

// One text field as its record carries it.
struct TextRecord {
    int number = 0;
    double left = 0, top = 0, width = 0, height = 0;
    int color = ColorBlack;
    int sizeCode = 1;  // 16-bit
    int bits = 0;
    bool operator==(const TextRecord&) const = default;
};

struct LayoutFile {
    ScreenRecord screen;
    FontRecord textFont;
    FontRecord marksFont;
    CharOffsetsRecord charOffsets;
    std::vector<MarkRecord> marks;  // in file order; marks[i-1] is the record at position i
    std::vector<TextRecord> texts;
    // `TabSequence`, indexes 0 to its upper bound (at least element 0): the TabId the Tab key moves
    // to from each TabId, 0 for none.
    std::vector<int> TabSequence{0};
    bool operator==(const LayoutFile&) const = default;
};

// Upper bound of the numbers that count records or index the tab table: they are 16-bit.
inline constexpr int MaxLayoutIndex = 32767;

// Mark symbol as a reader takes it: 80 as the checkmark, 153 as the circle; with fill-in
// checkmarks on, checkmarks show the filled square.
int markSymbol(int symbolCode, bool fillIn);
// Colour code of a field's standard colour.
int colorCode(long standardColor, long penRed, long penBlue);

// ---- reading ----
// Every reader below calls SkipComment before each record. Errors raise StepError with the step of
// Initialize that was reading: 1500 screen record, 1505 text font, 1510 marks font, 1515 offsets,
// 1900 mark count, 2000 mark records, 2100 text count, 2200 text records, 2300 tab sequence.
// A record cut short, text where a number belongs (13), a number beyond its range (6), a field
// number that indexes nothing (9): the caller reports the step, never a crash.

// Step 1500: the screen record.
ScreenRecord readScreenRecord(platform::TextReader& in, QString& fileVersion);
// Steps 1505 to 1515: the two font records and the character offsets, into layout.
void readFontAndOffsetRecords(platform::TextReader& in, QString& fileVersion, LayoutFile& layout);
// Steps 1900 to 2300: the mark and text records and the tab table, into layout.
void readFieldRecords(platform::TextReader& in, QString& fileVersion, LayoutFile& layout);
// Steps 1505 to 2300: both of the above (layout's screen record is kept).
void readLayoutBody(platform::TextReader& in, QString& fileVersion, LayoutFile& layout);
// Both.
LayoutFile readLayout(platform::TextReader& in, QString& fileVersion);

// A mark record whose number n is not its position i: n below i overwrites the size code of field
// n and sets up no field; n above i cannot be read (StepError 9). Text records likewise against N.
// The builder checks these with the same rule.
bool recordInPlace(int number, int position);

// ---- writing ----

struct LayoutWriteContext {
    QString AppVersionText;
    QString Suitfont;  // named in a comment line only
};

// True when the layout has no mark and no text field: then nothing is written.
bool layoutIsEmpty(const LayoutFile& layout);
// The exact bytes of the file (CR LF lines, Windows-1252). Record i is written with field number i.
QByteArray writeLayout(const LayoutFile& layout, const LayoutWriteContext& context);
// Writes the file through a temporary file renamed over path. Returns false with *error filled
// when it failed (the old file is kept); writes nothing and returns true for an empty layout.
bool writeLayoutFile(const QString& path, const LayoutFile& layout, const LayoutWriteContext& context,
                     QString* error = nullptr);

}  // namespace app
