#pragma once
// The settings file "VEK.Ini": the Options menu's choices, the user's name and number, the font
// names, the secondary print method's printer and the trace option, then a commented block of
// environment facts for troubleshooting that nothing reads back.
//
// This is the pure half: Settings holds the options as the menus and fields keep them,
// writeSettings makes the file's exact text from them and readSettings applies a file to them.
// Moving them in and out of the window (menu check marks, handler calls) is the main window's
// business; the reader records the handler calls for it.
#include "app/layoutfile.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

namespace app {

inline constexpr char SettingsFileName[] = "VEK.Ini";
inline constexpr int ZoomCount = 11;
// The column the comments of the setting lines start at, unless a long user name widens it.
inline constexpr int SettingsCommentColumn = 35;
inline constexpr long MaxColorValue = 16777215;

// Every option the file carries, under the names of the menu items and fields that hold them.
// Defaults are those in force before the first read.
struct Settings {
    QString MyName;
    QString MyNumber;
    bool MMono = false;   // "Print in Black"
    bool MColor = false;  // "Print in Color"
    int ZoomIndex = 4;
    bool MFitScreenWidth = false;
    bool MFitScreenHeight = false;
    bool mSmallerTextFont = false;
    bool mNormalTextFont = true;
    bool mLargerTextFont = false;
    bool mBigTextFont = false;
    bool mBold = false;
    bool mPrintAlt = false;  // "Use alternate print method"
    int PrintMethod = 3;     // 3 primary, 2 secondary
    // What the reader takes into `Myprinter` (only with the alternate print method). The writer
    // writes the current printer's name and bin instead, from SettingsEnvironment::printer.
    struct PrinterChoice {
        QString Devicename;
        int PaperBin = 0;  // 16-bit; 0 = not set
        bool operator==(const PrinterChoice&) const = default;
    } Myprinter;
    QString Normalfont = QStringLiteral("Arial");
    QString Narrowfont = QStringLiteral("Arial Narrow");
    QString Symfont = QStringLiteral("Wingdings");
    QString Suitfont = QStringLiteral("Symbol");
    bool mFillIn = false;  // "Fill-in Checkmarks"
    long ColorScheme = -1;  // -1 until read
    bool TraceSetting = false;
    bool operator==(const Settings&) const = default;
};

// ---- writing ----

// The forms runtime's current printer, as its printer object reports it.
struct PrinterFacts {
    QString DeviceName;
    long hdc = 0;
    int ColorMode = 0;
    int Copies = 1;
    long Height = 0;          // twips
    float ScaleHeight = 0;
    long Width = 0;           // twips
    float ScaleWidth = 0;
    int Orientation = 1;
    int PaperBin = 0;
    int PaperSize = 0;
    float TwipsX = 0;         // twips per printer pixel
};

// The program's own printer record.
struct MyprinterFacts {
    QString Devicename;
    long hdc = 0;
    long BitsPerPixel = 0;
    float PageHeightInches = 0;
    float PageWidthInches = 0;
    long PixPerInchx = 0;
    int PaperBin = 0;
};

// What the writer needs besides the options: the version text and the environment facts.
struct SettingsEnvironment {
    QString AppVersionText;
    PrinterFacts printer;  // also the source of "Printer=" and "PaperBin="
    MyprinterFacts Myprinter;
    QString WinVer;
    double screenWidthTwips = 0;
    double screenHeightTwips = 0;
    int TwipsPerPixel = 15;
    float actualTwipsX = 15, actualTwipsY = 15;  // the screen's twips per pixel as the system reports them
    QString applicationPath;
    QString DataFolder;
    QString currentPath;
    quint64 physicalMemoryBytes = 0;
    quint64 commitLimitBytes = 0;  // total size of the page file
    int memoryLoad = 0;            // per cent
    quint64 workingSetBytes = 0;
    quint64 peakWorkingSetBytes = 0;
    QChar groupSeparator = QLatin1Char(',');  // of the "#,##0" memory figures
};

// The exact bytes of the file (Windows-1252, CR LF). Texts lose any line break, so that no value
// can start a line of its own.
QByteArray writeSettings(const Settings& settings, const SettingsEnvironment& env);
// Writes the file through a temporary file renamed over path; false with *error filled on failure
// (the old file is kept).
bool writeSettingsFile(const QString& path, const Settings& settings, const SettingsEnvironment& env,
                       QString* error = nullptr);

// ---- reading ----

// A number in the runtime's numeric-prefix form: blanks skipped anywhere; sign, digits, "." and
// digits, exponent (E or D); "&H" hex and "&O" octal (up to 4 digits' worth 16-bit, then 32-bit
// signed); 0 when there is no numeral. Raises 6 when the value is beyond range.
double leadingNumber(const QString& text);
// leadingNumber brought to the nearest 32-bit whole number, halves to even; raises 6 beyond range.
long settingsNumber(const QString& text);

struct SettingsReadContext {
    // The font test: true when the measuring box, asked for a font of this name, reports exactly
    // this name back. Left empty, no font name is taken.
    std::function<bool(const QString&)> fontTest;
    int CustomSchemeIndex = 1;   // the last item of the colour-scheme menu, "Custom..."
    QLocale locale = QLocale::system();  // for the colour-scheme item
};

// A menu handler the reader calls, in file order, for the window to run.
struct SettingsHandlerCall {
    enum Handler { FitScreenWidth, FitScreenHeight, ColorScheme } handler = FitScreenWidth;
    int index = 0;         // ColorScheme: the item index passed to `mColorScheme_Click`
    long colorScheme = 0;  // ColorScheme: the `ColorScheme` value the line set just before the call
    bool operator==(const SettingsHandlerCall&) const = default;
};

struct SettingsReadResult {
    bool fileMissing = false;   // no settings file: the start is a first run
    std::vector<int> steps;     // the progress steps of Initialize passed, in order
    QString FileVersion;
    std::vector<SettingsHandlerCall> calls;
    bool TraceAll = false;      // a "trace" line of 1 was read: verbose tracing goes on
    // Step 550 has work: the alternate print method is on and a printer name is set.
    bool printerSelection = false;
};

// Applies the lines of an open settings file to settings (keys the file lacks leave their
// option as it was). Errors raise StepError at step 310.
SettingsReadResult readSettings(platform::TextReader& in, Settings& settings, const SettingsReadContext& context);
// Steps 200 to 550 on a file by path: a missing file gives fileMissing (steps 200, 490, 500);
// a file that cannot be opened raises StepError 300.
SettingsReadResult readSettingsFile(const QString& path, Settings& settings, const SettingsReadContext& context);

}  // namespace app
