/*
 * Keeps a running trace of the program in one of two ways, chosen line by line by the TraceAll
 * flag. With the flag off, Traceit holds the latest stamped lines in memory, and a message that
 * begins with "error" makes dumpBlock append them all to the trace file. With it on, writeTraceAll
 * puts each line in the file as it comes. Both ways end in appendLines, and a failure there
 * becomes a trace line of its own.
 */
#include "app/tracelog.h"

#include "app/mainwindow.h"
#include "forms/picturebox.h"
#include "forms/twips.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/ownfile.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>

namespace {
constexpr int kBufferLines = 100;
const QString kTraceFile = QStringLiteral("Trace.txt");

// Date and time, then the version in the next 14-column print zone.
QString blockHeading(const QString& version) {
    QString when = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // Goes to the next multiple of 14 past the text, so at least one blank precedes the version:
    // 16 characters give column 28, and so do exactly 14.
    const int column = ((int(when.size()) / 14) + 1) * 14;
    return when.leftJustified(column, QLatin1Char(' ')) + version;
}

// Seconds since local midnight, to the millisecond, as the clock reads now. The time zone is
// looked up again at most once a second: the rebuild stamps a few hundred lines, and reading
// the zone for each of them was most of the cost of a line.
double localSecondsOfDay() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    static time_t zoneRead = 0;
    // localtime_r need not look the zone up itself, so without tzset a change of zone during the
    // run could be missed.
    if (now.tv_sec != zoneRead) {
        ::tzset();
        zoneRead = now.tv_sec;
    }
    tm local{};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    // Summed in whole milliseconds and divided once: 01:02:03.456 gives 3723456, then 3723.456.
    const long msecs = ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 1000L + now.tv_nsec / 1000000L;
    return double(msecs) / 1000.0;
}

// Only a regular file is written: a link, pipe or device named "Trace.txt" is left alone.
bool appendLines(const QString& path, const QStringList& lines, bool truncate) {
    QByteArray out;
    for (const QString& l : lines) out += platform::toCp1252(l) + "\r\n";
    try {
        platform::appendOwnFile(path, out, truncate);
        return true;
    } catch (const platform::FileError&) {
        return false;
    }
}
}  // namespace

// Pads with zeros to eight characters so that the messages line up: 3723.456 becomes "03723.46 ".
QString TraceLog::stamp(double seconds, const QString& message) {
    return QStringLiteral("%1 ").arg(seconds, 8, 'f', 2, QLatin1Char('0')) + message;
}

// Looks at the first five characters only, in either case, so "Errors found" counts and "An error"
// does not.
bool TraceLog::isErrorMessage(const QString& message) {
    return message.left(5).compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
}

void TraceLog::Traceit(const QString& message) {
    if (onLine) onLine(message);
    const QString line = stamp(localSecondsOfDay(), message);
    if (w.flags.TraceAll) {
        writeTraceAll(line);
        return;
    }
    // The newest line is at the front, so trimming at the back drops the oldest. The error line
    // goes in before the dump and is therefore the last trace line of its block.
    buffer_.push_front(line);
    while (buffer_.size() > kBufferLines) buffer_.pop_back();
    if (isErrorMessage(message)) dumpBlock();
}

void TraceLog::dumpBlock() {
    QStringList lines{QString(), blockHeading(w.version.AppVersionText)};
    for (auto it = buffer_.rbegin(); it != buffer_.rend(); ++it) lines << *it;
    long peak = 0;
    const long current = GetMemoryUsage(peak);
    lines << QStringLiteral("System Memory Load: ") + MemoryLoad();
    lines << QStringLiteral("VEK's Curr Memory usage:  ") + platform::groupThousands(current);
    lines << QStringLiteral("VEK's Peak Memory usage:  ") + platform::groupThousands(peak);
    // Emptied before the write, so that a dump made to report a failed write holds just that
    // report.
    buffer_.clear();
    // kTraceFile is a bare name here, so the working folder decides where the block lands.
    platform::setCurrentDirectory(w.paths.DataFolder);
    TraceFileOpen = true;
    const bool ok = appendLines(kTraceFile, lines, false);
    TraceFileOpen = false;
    // The report begins with "Error" and so can lead straight back into dumpBlock; the raised
    // count stops a second failure there from going round again.
    if (!ok && reporting_ == 0) {
        // Report the failure once; a failure while reporting it is dropped.
        ++reporting_;
        Traceit(QStringLiteral("Error in Traceit: #%1, %2").arg(platform::ErrPermission).arg(QStringLiteral("Permission denied")));
        --reporting_;
    }
}

QStringList TraceLog::header() const {
    QStringList lines{blockHeading(w.version.AppVersionText), QStringLiteral("Current path: ") + w.paths.DataFolder};
    return lines;
}

void TraceLog::writeTraceAll(const QString& line) {
    platform::setCurrentDirectory(w.paths.DataFolder);
    // Compared as real paths, so a Documents folder reached through a link still counts as entered.
    QString folder = QDir::currentPath();
    const QString data = QFileInfo(w.paths.DataFolder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, which must not pass as a match.
    if (data.isEmpty() || QDir::current().canonicalPath().compare(data, Qt::CaseInsensitive) != 0) {
        // The log goes to the program folder then, but the working folder stays where the
        // program's files are opened.
        folder = w.paths.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : w.paths.ProgramFolder;
    }
    QStringList lines;
    bool truncate = false;
    if (!HeaderDone) {
        HeaderDone = true;
        // The first line written starts the file afresh; later ones are added to it.
        truncate = true;
        lines << header();
        // Field 1 is measured below, so the fields must have been loaded. The test box takes on
        // that field's font, then changes the name alone, so both heights are for the same size
        // and weight.
        if (w.ui && w.ui->AText->UBound() > 0 && !DimsDone) {
            DimsDone = true;
            forms::PictureBox& t = *w.ui->Testtext;
            const forms::Label& a1 = (*w.ui->AText)(1);
            t.font().Name = a1.font().Name;
            t.font().Size = a1.font().Size;
            t.font().Bold = a1.font().Bold;
            lines << QStringLiteral("Dimensions:");
            lines << QStringLiteral("    AText(1) font name, size, height, textheight: ") + t.font().Name + QStringLiteral(" ") +
                         platform::printForm(t.font().Size) + platform::printForm(a1.Height()) +
                         platform::printForm(t.TextHeight(QStringLiteral("|")));
            t.font().setName(w.fonts.Narrowfont);
            lines << QStringLiteral("    Test font name, size, textheight: ") + t.font().Name + QStringLiteral(" ") +
                         platform::printForm(t.font().Size) + platform::printForm(t.TextHeight(QStringLiteral("|")));
            lines << QStringLiteral("    Scalemodes - Form,P1,P2,P3: ") + platform::printForm(1) + platform::printForm(1) +
                         platform::printForm(1) + platform::printForm(1);
            long peak = 0;
            const long current = GetMemoryUsage(peak);
            lines << QStringLiteral("System Memory Load: ") + MemoryLoad();
            lines << QStringLiteral("VEK's Curr Memory usage:  ") + platform::groupThousands(current);
            lines << QStringLiteral("VEK's Peak Memory usage:  ") + platform::groupThousands(peak);
        }
    }
    lines << line;
    TraceFileOpen = true;
    const bool ok = appendLines(folder + QLatin1Char('/') + kTraceFile, lines, truncate);
    TraceFileOpen = false;
    if (!ok && reporting_ == 0) {
        ++reporting_;
        // Put straight into the buffer, because Traceit would come back here while TraceAll is on.
        // It reaches the file with the next dumped block.
        buffer_.push_front(stamp(localSecondsOfDay(),
                                 QStringLiteral("Error in Traceit: #%1, %2").arg(platform::ErrPermission).arg(QStringLiteral("Permission denied"))));
        --reporting_;
    }
}

QString TraceLog::MemoryLoad() { return platform::memoryLoadText(); }

QString TraceLog::WinVer() {
    Traceit(QStringLiteral("WinVer"));
    return platform::winVerText();
}

long TraceLog::GetMemoryUsage(long& peak) {
    // The caller's peak goes in as the starting value. The local is needed because long and qint64
    // can be different types, whose pointers do not convert.
    qint64 p = peak;
    const qint64 now = platform::ownMemory(&p);
    peak = long(p);
    return long(now);
}

void TraceLog::TestBlankPage(const QString& label, forms::PictureBox& box) {
    if (!w.flags.TraceAll) return;
    Traceit(QStringLiteral("TestBlankPage"));
    // Both loops step by this value, so a zero would keep them from ending.
    const int tpp = w.scale.TwipsPerPixel > 0 ? w.scale.TwipsPerPixel : forms::twipsPerPixel();
    long colour = forms::vbWhite;
    bool stop = false;
    // Samples every fifth pixel row from 0 to 200, at each pixel across, up to the first point
    // that is not white. At 15 twips per pixel, y runs from 0 to 3000 in steps of 75.
    for (int y = 0; y <= 200 * tpp && !stop; y += 5 * tpp) {
        for (double x = 0; x < box.ScaleWidth(); x += tpp) {
            colour = box.Point(x, y);
            if (colour != forms::vbWhite) {
                stop = true;
                break;
            }
        }
    }
    // The negative case comes first, since such a value also differs from white. A box of no width
    // yields no sample and counts as blank.
    const QString verdict = colour < 0 ? QStringLiteral("untestable")
                            : colour != forms::vbWhite ? QStringLiteral("not blank")
                                                       : QStringLiteral("blank");
    Traceit(QStringLiteral("  %1 TestBlankPage: page is %2; MemoryLoad=%3").arg(label, verdict, MemoryLoad()));
}
