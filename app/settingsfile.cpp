/*
 * Turns the program's options into the text of the settings file and back. Writing goes through
 * emitSettings, which prints Key=value lines with remarks, then a block of apostrophe lines with
 * facts on printer, screen and memory; writeSettings returns the bytes, writeSettingsFile commits
 * them to a path. Reading passes line after line to applyLine, which changes the caller's Settings
 * in place and queues handler calls in the result for the caller to run. Line order matters:
 * Printer and PaperBin lines count only while PrintAlt is on. A value that cannot be taken leaves
 * the reader as a StepError carrying the step.
 */
#include "app/settingsfile.h"

#include "platform/ownfile.h"

#include <algorithm>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

using platform::RuntimeError;
using platform::TextReader;
using platform::TextWriter;

namespace {

// The keys of the settings file, as the writer spells them; the reader takes them in any letter case.
namespace keys {
// Writer and reader share these names, so a renamed key makes the reader pass over that line in
// files already written.
constexpr QLatin1String Name("Name"), Number("Number"), Mono("Mono"), Color("Color"), Zoom("Zoom"), Fit("Fit"),
    FontSize("FontSize"), Bold("Bold"), PrintAlt("PrintAlt"), Printer("Printer"), PaperBin("PaperBin"),
    Normalfont("Normalfont"), Narrowfont("Narrowfont"), Symfont("Symfont"), Suitfont("Suitfont"),
    Fillincheckmarks("Fillincheckmarks"), ColorScheme("ColorScheme"), Trace("Trace");
// Read only: the small-text option of older files.
constexpr QLatin1String Smaller("Smaller");
}  // namespace keys

// "Key=" as a line of the file begins.
QString keyed(QLatin1String key) { return QString(key) + QLatin1Char('='); }
// Whether a key read from the file, in small letters, is this one.
bool isKey(const QString& lowered, QLatin1String key) { return lowered == QString(key).toLower(); }

// Callers rely on this not returning: settingsNumber, for one, goes straight on to a cast that is
// only defined for values in range.
[[noreturn]] void raiseOverflow() { platform::raise(platform::ErrOverflow, QStringLiteral("Overflow")); }

// A value that reaches the file as text stays on its own line.
QString oneLine(QString s) {
    // A line break inside a name or path would start a new line, and text after it such as
    // "Zoom=3" would then be read back as a setting.
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Print form of a single-precision value: its shortest form as a single, not as a double.
QString printSingle(float v) {
    // Seven significant digits are kept and read back as a double: 0.1f then prints as 0.1, where
    // a plain widening would show 0.1000000015 or so.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", double(v));
    return platform::printForm(std::strtod(buf, nullptr));
}
QString printWhole(double v) { return platform::printForm(v); }

// Format "#,##0".
QString grouped(quint64 v, QChar separator) {
    QString digits = QString::number(v);
    // Works from the right, so an inserted separator does not shift the places still to come:
    // 1234567 becomes 1234,567 and then 1,234,567. Three digits or fewer get none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return digits;
}

// Format "###0" of a byte count in megabytes.
QString megabytes(quint64 bytes) { return QString::number(std::llround(double(bytes) / 1048576.0)); }

// Hex or octal digits of "&H" / "&O": 16-bit while they fit, else 32-bit, as two's complement.
double radixNumber(const QString& s, qsizetype i, int radix) {
    // Digits are taken up to the first character that is not one in this radix, so "&O18" gives 1.
    quint64 v = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        const int d = QChar(s[i]).isDigit() ? s[i].unicode() - '0'
                      : (radix == 16 && s[i].toLower() >= QLatin1Char('a') && s[i].toLower() <= QLatin1Char('f'))
                          ? s[i].toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0 || d >= radix)
            break;
        v = v * radix + d;
        any = true;
        // Tested at each digit, so v stays far below the 64-bit limit however long the digit
        // string is. "&HFFFFFFFF" still passes, "&H100000000" raises.
        if (v > 0xFFFFFFFFull)
            raiseOverflow();
    }
    if (!any)
        return 0;
    // The value decides the width, not the count of digits: "&HFFFF" and "&H0000FFFF" both give
    // -1, while "&H10000" gives 65536.
    if (v <= 0xFFFF)
        return double(qint16(quint16(v)));
    return double(qint32(quint32(v)));
}

}  // namespace

// ---- numbers ----

double leadingNumber(const QString& text) {
    // Reads the number at the front of the text and ignores what follows, so "12abc" gives 12 and
    // text without a number gives 0. Blanks are dropped first wherever they stand, so "1 2" gives
    // 12.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            s.append(c);

    // A radix number takes no sign in front: "-&H10" misses this branch and gives 0, as no decimal
    // digit follows the minus.
    if (s.startsWith(QLatin1Char('&'))) {
        if (s.size() > 1 && s[1].toUpper() == QLatin1Char('H'))
            return radixNumber(s, 2, 16);
        if (s.size() > 1 && s[1].toUpper() == QLatin1Char('O'))
            return radixNumber(s, 2, 8);
        return 0;
    }

    QByteArray numeral;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        numeral.append(char(s[i++].unicode()));
    bool digits = false;
    while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
        numeral.append(char(s[i++].unicode()));
        digits = true;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        numeral.append('.');
        ++i;
        while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
            numeral.append(char(s[i++].unicode()));
            digits = true;
        }
    }
    // A sign or a dot alone is no number: "-." gives 0, while ".5" gives 0.5.
    if (!digits)
        return 0;
    // D marks an exponent just as E does and is rewritten as e for strtod: "1.5D2" gives 150. The
    // exponent is gathered apart and added only if it has a digit, so "5E" and "5E+" give 5.
    if (i < s.size() && QStringLiteral("EeDd").contains(s[i])) {
        qsizetype j = i + 1;
        QByteArray exponent = "e";
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exponent.append(char(s[j++].unicode()));
        bool expDigits = false;
        while (j < s.size() && s[j] >= QLatin1Char('0') && s[j] <= QLatin1Char('9')) {
            exponent.append(char(s[j++].unicode()));
            expDigits = true;
        }
        if (expDigits)
            numeral.append(exponent);
    }
    const double v = std::strtod(numeral.constData(), nullptr);
    // An exponent such as in "1E400" takes strtod to infinity, which is raised as an overflow
    // rather than passed on.
    if (!std::isfinite(v))
        raiseOverflow();
    return v;
}

// Turns a value of the file into a whole number in the 32-bit range, whatever the width of long.
// Rounding comes before the range test, so 2147483647.4 is accepted, while 2147483647.5 rounds up
// and raises.
long settingsNumber(const QString& text) {
    const double v = std::nearbyint(leadingNumber(text));  // halves to even
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        raiseOverflow();
    return long(v);
}

// ---- writing ----

namespace {

// Prints the whole file into the writer without touching the disk. PrintAlt has to stay ahead of
// Printer and PaperBin, because the reader judges those two by the PrintAlt value it holds when it
// meets them.
void emitSettings(TextWriter& w, const Settings& s, const SettingsEnvironment& env) {
    // The column where the remarks start. The lambdas below hold it by reference, so widening it
    // for a long name moves the remarks of all later settings too.
    int column = SettingsCommentColumn;
    // leftJustified pads but does not cut, so a head longer than the column keeps its full value
    // and the remark follows directly. The two blanks that open each remark are what the reader
    // looks for to find the end of the value.
    const auto setting = [&](const QString& head, const QString& comment) {
        w.print(head.leftJustified(column) + comment);
    };
    const auto numberSetting = [&](QLatin1String key, long v, const QString& comment) {
        setting(keyed(key) + QString::number(v), comment);
    };
    // Returns the head instead of printing it, since the name and printer lines need its length
    // first.
    const auto textSetting = [&](QLatin1String key, const QString& v) { return keyed(key) + oneLine(v); };

    const QString stars = QStringLiteral("' ") + QString(87, QLatin1Char('*'));
    w.print(stars);
    w.print(QStringLiteral("' **       MODIFYING OR DELETING THIS FILE MAY PREVENT VEK FROM WORKING PROPERLY       **"));
    w.print(stars);
    w.print();
    w.print(QStringLiteral("' This contains the values you selected on the OPTIONS menu, local settings, and some "
                           "diagnostic data"));
    w.print(QStringLiteral("'Program version: ") + oneLine(env.AppVersionText));
    w.print();

    // An empty name writes no line, and on reading the name already in the Settings then stays.
    if (!s.MyName.isEmpty()) {
        const QString head = textSetting(keys::Name, s.MyName);
        if (head.size() > column)
            column = int(head.size());
        setting(head, "  'User name");
    }
    if (!s.MyNumber.isEmpty())
        setting(textSetting(keys::Number, s.MyNumber), "  'User's Dunvar ID number");
    numberSetting(keys::Mono, s.MMono ? 1 : 0, "  'forced Monochrome printing: 0=no, 1=yes");
    numberSetting(keys::Color, s.MColor ? 1 : 0, "  'forced Color printing: 0=no, 1=yes");
    numberSetting(keys::Zoom, s.ZoomIndex, "  'Zoom level.  If out of range, a valid default will be used");
    // Width wins if both flags are set.
    numberSetting(keys::Fit, s.MFitScreenWidth ? 1 : s.MFitScreenHeight ? 2 : 0,
                  "  'Fit to screen: 1=width; 2=height; 0=use zoom level");
    numberSetting(keys::FontSize, s.mSmallerTextFont ? 1 : s.mLargerTextFont ? 2 : s.mBigTextFont ? 3 : 0,
                  "  'Small text font control: 0=normal; 1=smaller, 2=larger, 3=big");
    numberSetting(keys::Bold, s.mBold ? 1 : 0, "  'Use Boldface by default: 0=no; 1=yes");
    numberSetting(keys::PrintAlt, s.mPrintAlt ? 1 : 0,
                  "  'Use secondary print method (if primary prints blank pages): 0=no; 1=yes");
    // Unlike a long name, a long printer name does not widen the column: a head that reaches the
    // column is left out of the file altogether. The environment block below still shows the name.
    const QString printerHead = textSetting(keys::Printer, env.printer.DeviceName);
    if (printerHead.size() < column)
        setting(printerHead, "  'Printer");
    numberSetting(keys::PaperBin, env.printer.PaperBin, "  'Paper Tray");
    w.print();
    setting(textSetting(keys::Normalfont, s.Normalfont), "  'Normal text font.  Change at your own risk.");
    setting(textSetting(keys::Narrowfont, s.Narrowfont), "  'Narrow text font.  Change at your own risk.");
    setting(textSetting(keys::Symfont, s.Symfont),
            "  'Marks font.  Just for checkmarks and circles.  Do not change.");
    setting(textSetting(keys::Suitfont, s.Suitfont), "  'Suits font.  Do not change.");
    w.print();
    numberSetting(keys::Fillincheckmarks, s.mFillIn ? 1 : 0,
                  "  'Use checkmarks or filled-in squares: 0=checkmarks (default), 1=filled-in");
    // Every negative scheme is written as -1, which the reader, taking only 0 to MaxColorValue,
    // turns into 0.
    setting(keyed(keys::ColorScheme) + QString::number(s.ColorScheme < 0 ? -1 : s.ColorScheme),
            QStringLiteral("  'Global color scheme: 0=Dunvar, 1=Black, 2-") + QString::number(MaxColorValue) +
                QStringLiteral("=actual value"));
    numberSetting(keys::Trace, s.TraceSetting ? 1 : 0,
                  "  'Trace program activities to a disk file (troubleshooting): 0=no, 1=yes");
    w.print();

    // The environment block: values start in column 26 (number labels carry the print form's blank).
    const auto text = [&](const char* label, const QString& value) {
        // One column wider than the number labels below, because a printed number brings its own
        // leading blank; this way both kinds of value line up.
        w.print(QString::fromLatin1(label).leftJustified(25) + oneLine(value));
    };
    const auto number = [&](const char* label, const QString& printed) {
        w.print(QString::fromLatin1(label).leftJustified(24) + printed);
    };
    // From here on each line begins with an apostrophe, so none can match a key when the file is
    // read.
    const PrinterFacts& p = env.printer;
    w.print(QStringLiteral("' Environment information (technical stuff for problem solving)..."));
    w.print(QStringLiteral("'   Printer:"));
    text("'     DeviceName:", p.DeviceName);
    number("'     hdc:", printWhole(double(p.hdc)));
    number("'     ColorMode:", printWhole(p.ColorMode));
    number("'     Copies", printWhole(p.Copies));
    number("'     Height:", printWhole(double(p.Height)));
    number("'     ScaleHeight:", printSingle(p.ScaleHeight));
    number("'     Width:", printWhole(double(p.Width)));
    number("'     ScaleWidth:", printSingle(p.ScaleWidth));
    number("'     Orientation:", printWhole(p.Orientation));
    number("'     PaperBin:", printWhole(p.PaperBin));
    number("'     PaperSize:", printWhole(p.PaperSize));
    number("'     TwipsX:", printSingle(p.TwipsX));
    w.print();
    const MyprinterFacts& m = env.Myprinter;
    w.print(QStringLiteral("'   Myprinter:"));
    text("'     Devicename:", m.Devicename);
    number("'     hdc:", printWhole(double(m.hdc)));
    number("'     BitsPerPixel:", printWhole(double(m.BitsPerPixel)));
    number("'     PageHeightInches:", printSingle(m.PageHeightInches));
    number("'     PageWidthInches:", printSingle(m.PageWidthInches));
    number("'     PixPerInchx:", printWhole(double(m.PixPerInchx)));
    number("'     PaperBin:", printWhole(m.PaperBin));
    w.print();
    w.print(QStringLiteral("'  Other:"));
    text("'    Windows version:", env.WinVer);
    // A scale of zero prints a size of 0 instead of dividing by it. Otherwise twips become pixels:
    // 28800 twips at 15 per pixel print as 1920.
    const float tpp = float(env.TwipsPerPixel);
    number("'    Screen resolution:",
           printSingle(tpp != 0 ? float(env.screenWidthTwips) / tpp : 0.0f) + QStringLiteral(" * ") +
               printSingle(tpp != 0 ? float(env.screenHeightTwips) / tpp : 0.0f) + QStringLiteral(" / ") +
               printWhole(env.TwipsPerPixel));
    number("'    Actual twips:", printSingle(env.actualTwipsX) + QStringLiteral(" * ") + printSingle(env.actualTwipsY));
    text("'    Application path:", env.applicationPath);
    text("'    Documents path:", env.DataFolder);
    text("'    Current path:", env.currentPath);
    // Bytes are divided by 1048576 and rounded to the nearest whole: 1572864 bytes, or 1.5 MB,
    // print as 2 MB.
    text("'    Physical Memory:", megabytes(env.physicalMemoryBytes) + QStringLiteral(" MB"));
    text("'    Total Memory:", megabytes(env.commitLimitBytes) + QStringLiteral(" MB"));
    text("'    Memory Load:", QString::number(env.memoryLoad) + QStringLiteral("%"));
    text("'    Curr Memory usage:", grouped(env.workingSetBytes, env.groupSeparator));
    text("'    Peak Memory usage:", grouped(env.peakWorkingSetBytes, env.groupSeparator));
}

}  // namespace

// Gives the text in memory only; IniWrite hands these bytes to platform::writeOwnFileUnlessHeld.
QByteArray writeSettings(const Settings& settings, const SettingsEnvironment& env) {
    TextWriter w;
    emitSettings(w, settings, env);
    return w.bytes();
}

bool writeSettingsFile(const QString& path, const Settings& settings, const SettingsEnvironment& env,
                       QString* error) {
    TextWriter w;
    emitSettings(w, settings, env);
    return w.commit(path, error);
}

// ---- reading ----

namespace {

// Applies one line to the settings. A line without "=" or with an unknown key changes nothing, and
// where a key sets a plain value, a later line with the same key replaces the earlier one.
void applyLine(const QString& line, Settings& s, const SettingsReadContext& ctx, SettingsReadResult& result) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    const QString key = trimBlanks(line.left(eq).toLower());
    QString value = trimBlanks(line.mid(eq + 1));
    // With no value before the remark, trimming has removed the blanks in front of the apostrophe,
    // so the search for two blanks below would miss it and take the remark as the value.
    if (value.startsWith(QLatin1Char('\''))) {
        value.clear();
    } else {
        // Two blanks must stand before the apostrophe, so a name like O'Brien stays whole. In "5
        // 'Zoom level" the match is at the last two blanks, and the trim removes the rest of the
        // padding.
        const qsizetype comment = value.indexOf(QLatin1String("  '"));
        if (comment >= 0)
            value = trimBlanks(value.left(comment));
    }

    // Keys with text values take no number, so a long digit string there (a member number) is no error.
    if (isKey(key, keys::Name)) {
        s.MyName = value;
        return;
    }
    if (isKey(key, keys::Number)) {
        s.MyNumber = value;
        return;
    }
    if (isKey(key, keys::Printer)) {
        // Counts only if the alternate print method is already on, from an earlier line or from
        // the settings passed in.
        if (s.mPrintAlt && !value.isEmpty())
            s.Myprinter.Devicename = value;
        return;
    }
    if (isKey(key, keys::Normalfont) || isKey(key, keys::Narrowfont) || isKey(key, keys::Suitfont)) {
        // Without a fontTest in the context no font is taken from the file. A name that fails the
        // test leaves the font as it was, with no error.
        if (ctx.fontTest && ctx.fontTest(value)) {
            QString& field = isKey(key, keys::Normalfont)   ? s.Normalfont
                             : isKey(key, keys::Narrowfont) ? s.Narrowfont
                                                            : s.Suitfont;
            field = value;
        }
        return;
    }
    if (isKey(key, keys::Symfont))
        return;  // the marks font is never taken from the file

    static const QLatin1String numericKeys[] = {keys::Mono,     keys::Color,   keys::Zoom,     keys::Fit,
                                                keys::FontSize, keys::Smaller, keys::Bold,     keys::PrintAlt,
                                                keys::PaperBin, keys::Fillincheckmarks, keys::ColorScheme, keys::Trace};
    // Stands before the conversion so that an unknown key with a huge number is passed over
    // instead of raising an overflow.
    if (std::none_of(std::begin(numericKeys), std::end(numericKeys), [&](QLatin1String k) { return isKey(key, k); }))
        return;
    // Text without a number counts as 0, so "Mono=yes" switches the option off.
    const long n = settingsNumber(value);

    if (isKey(key, keys::Mono)) {
        s.MMono = n == 1;
    } else if (isKey(key, keys::Color)) {
        s.MColor = n == 1;
    } else if (isKey(key, keys::Zoom)) {
        // An index out of range keeps the zoom level already in the settings.
        if (n >= 1 && n <= ZoomCount)
            s.ZoomIndex = int(n);
    } else if (isKey(key, keys::Fit)) {
        // A 0 clears neither flag; both keep what the caller passed in.
        if (n == 1) {
            s.MFitScreenWidth = true;
            result.calls.push_back({SettingsHandlerCall::FitScreenWidth, 0, 0});
        } else if (n == 2) {
            s.MFitScreenHeight = true;
            result.calls.push_back({SettingsHandlerCall::FitScreenHeight, 0, 0});
        }
    } else if (isKey(key, keys::FontSize)) {
        s.mNormalTextFont = false;
        if (n == 1)
            s.mSmallerTextFont = true;
        else if (n == 2)
            s.mLargerTextFont = true;
        else if (n == 3)
            s.mBigTextFont = true;
        else
            s.mNormalTextFont = true;
    } else if (isKey(key, keys::Smaller)) {
        s.mSmallerTextFont = n == 1;
    } else if (isKey(key, keys::Bold)) {
        s.mBold = n == 1;
    } else if (isKey(key, keys::PrintAlt)) {
        // Printer and PaperBin lines further down are judged by this value.
        s.mPrintAlt = n == 1;
        s.PrintMethod = n == 1 ? 2 : 3;
    } else if (isKey(key, keys::PaperBin)) {
        if (s.mPrintAlt && n > 0) {
            // The bin must fit 16 bits. A larger number is an error, while 0 or less is passed
            // over.
            if (n > 32767)
                raiseOverflow();
            s.Myprinter.PaperBin = int(n);
        }
    } else if (isKey(key, keys::Fillincheckmarks)) {
        s.mFillIn = n == 1;
    } else if (isKey(key, keys::ColorScheme)) {
        // The range is tested on the unrounded number, so -0.4 is out of range although it rounds
        // to 0.
        const double real = leadingNumber(value);
        QString schemeText = value;
        if (real >= 0 && real <= double(MaxColorValue)) {
            s.ColorScheme = n;
        } else {
            s.ColorScheme = 0;
            schemeText = QStringLiteral("0");
        }
        bool ok = false;
        // The whole text must be a number here, not just its front: "5abc" passes the range test
        // as 5 but raises a type mismatch, and so does an empty value.
        const double asNumber = ctx.locale.toDouble(schemeText, &ok);
        if (!ok)
            platform::raise(platform::ErrTypeMismatch, QStringLiteral("Type mismatch"));
        int index;
        // Actual colour values lie above the menu's entries, so anything beyond the custom entry's
        // index selects the custom entry. The colour itself travels in the call's colorScheme.
        if (asNumber > ctx.CustomSchemeIndex) {
            index = ctx.CustomSchemeIndex;
        } else {
            const double whole = std::nearbyint(asNumber);
            if (whole < -32768)
                raiseOverflow();
            index = int(whole);
        }
        result.calls.push_back({SettingsHandlerCall::ColorScheme, index, s.ColorScheme});
    } else if (isKey(key, keys::Trace)) {
        // Only a 1 acts; a 0 does not switch off tracing that is already on.
        if (n == 1) {
            s.TraceSetting = true;
            result.TraceAll = true;
        }
    }
}

}  // namespace

// Lines are applied as they are read, so after an error the settings hold the lines before it.
// IniRead therefore passes a local copy and applies it to the window only on success.
SettingsReadResult readSettings(TextReader& in, Settings& settings, const SettingsReadContext& context) {
    SettingsReadResult result;
    result.steps = {310};
    int line = 0;
    // Declared outside the try so that the handler can name the key of the failing line.
    QString key;
    try {
        while (!SkipComment(in, result.FileVersion)) {
            line = in.lineNumber();
            const QString text = in.lineInput();
            // No line the program writes holds a control character: such bytes are a damaged file, not
            // a line to pass over, so that the file is set aside rather than written over.
            const bool binary = std::any_of(text.cbegin(), text.cend(), [](QChar ch) {
                // A tab, a lone carriage return or the old end-of-file mark (Ctrl+Z) can stand in text.
                const char16_t c = ch.unicode();
                return (c < 0x20 && c != u'\t' && c != u'\r' && c != 0x1a) || c == 0x7f;
            });
            if (binary) {
                // Otherwise the error would name the key of the line before.
                key.clear();
                platform::raise(platform::ErrBadFileMode, QStringLiteral("Bad file mode"));
            }
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            key = eq < 0 ? QString() : trimBlanks(text.left(eq));
            applyLine(text, settings, context, result);
        }
    } catch (const RuntimeError& e) {
        // Named as the user sees it in the file, so that the one wrong line can be mended.
        StepError error(310, e);
        error.line = line;
        error.key = key;
        throw error;
    }
    result.steps.push_back(400);
    result.steps.push_back(550);
    // Asks the caller to select the printer, only when the alternate method is on and a printer is
    // named.
    result.printerSelection = settings.mPrintAlt && !settings.Myprinter.Devicename.isEmpty();
    return result;
}

SettingsReadResult readSettingsFile(const QString& path, Settings& settings, const SettingsReadContext& context) {
    // Anything standing under the name, a dangling link too, is the user's and is not taken for a first run.
    if (platform::fileType(path) == platform::FileType::Missing) {
        SettingsReadResult missing;
        // The settings stay untouched, yet printerSelection is still worked out from them, as
        // IniRead selects the printer on this path too.
        missing.fileMissing = true;
        missing.steps = {200, 490, 500, 550};
        missing.printerSelection = settings.mPrintAlt && !settings.Myprinter.Devicename.isEmpty();
        return missing;
    }
    TextReader in;
    try {
        in = TextReader::openFile(path);
    } catch (const RuntimeError& e) {
        // A failure to open carries step 300 and one while reading 310; IniRead uses the
        // difference to trace "opened successfully" only when that is so.
        throw StepError(300, e);
    }
    SettingsReadResult result = readSettings(in, settings, context);
    // readSettings starts its list at 310, so the steps for finding and opening the file go in
    // front: 200, 300, 310, 400, 550.
    result.steps.insert(result.steps.begin(), {200, 300});
    return result;
}

}  // namespace app
