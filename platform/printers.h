#pragma once
// The printer list. CUPS supplies the real printers; besides them the list holds one built-in
// printer that writes a PDF file, so that a default printer exists even where CUPS has none.
// VEK_NO_DEFAULT_PRINTER=1 switches the built-in printer off (for the no-printer path), and
// VEK_PDF_OUTPUT names the file it writes (else "VEK printout.pdf" in the current directory).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QPrinter;

namespace platform {

struct PrinterInfo {
    QString name;
    bool builtinPdf = false;
};

QString builtinPrinterName();  // "VEK PDF Printer"
bool builtinPrinterEnabled();
bool isBuiltinPrinter(const QString& name);  // the name is the built-in printer's, and it is on
QString builtinPdfOutputPath();
// The n-th name of a series of files: the path itself for 1, else "VEK printout (2).pdf" and so on.
QString numberedPath(const QString& path, int n);

// Whether the print server answers, asked with a bounded request on a connection of its own: a
// server that takes calls but never answers is found out within timeoutMs instead of freezing the
// window; Absent when there is no server to call (no printers then, at once).
enum class ServerState { Answers, Absent, Silent };
ServerState printServerState(int timeoutMs = 3000);

// The queue is stopped (disabled): it takes jobs but holds them.
bool printerPaused(const QString& name);

QList<PrinterInfo> printers();   // CUPS printers first, then the built-in one
QStringList printerNames();
QString defaultPrinterName();    // CUPS's default, else the built-in printer, else ""
bool printerExists(const QString& name);  // on the list right now

// Points a QPrinter at a printer of the list (PDF output for the built-in one) with the paper of the
// given paper number (see paperCodes), or the printer's own default paper for 0 or a number it does
// not have; false for an unknown name.
bool setupPrinter(QPrinter& printer, const QString& name, int paperCode = 0);
QString printerNameOf(const QPrinter& printer);  // the list name a configured QPrinter prints to

// A printer's measurements in device pixels.
struct PrinterCaps {
    int logPixelsX = 0, logPixelsY = 0;
    int physicalOffsetX = 0, physicalOffsetY = 0;  // the printable area's top-left within the paper
    int physicalWidth = 0, physicalHeight = 0;     // the whole paper
    int bitsPerPixel = 0;                          // 24 in colour, 8 in greyscale
};
PrinterCaps printerCaps(const QPrinter& printer);

// Paper sizes with their Windows paper numbers (1 Letter, 5 Legal, 9 A4, ...; 256 and up for sizes
// without one), and paper sources (trays) with their bin numbers (7 automatic, 1 upper, 2 lower,
// 4 manual, ...; 256 and up for others). Every number appears once in its list. Empty lists when the
// printer is unknown, has no trays, or CUPS does not answer.
QStringList paperNames(const QString& printerName);
QList<int> paperCodes(const QString& printerName);
QStringList trayNames(const QString& printerName);
QList<int> trayCodes(const QString& printerName);

// A tray with the CUPS job option that feeds from it: the printer description's InputSlot choice
// ("InputSlot", "2Tray" for "Tray 2"), or the IPP "media-source" keyword where the printer has no
// description; no option for the built-in printer.
struct TrayInfo {
    QString name;
    int code = 0;
    QByteArray option;   // "InputSlot" or "media-source"
    QByteArray keyword;  // the choice
};
QList<TrayInfo> trays(const QString& printerName);
// The job option for the tray with bin number paperBin; an empty pair for 0 or a bin the printer lacks.
std::pair<QByteArray, QByteArray> trayJobOption(const QString& printerName, int paperBin);
// The job option for the paper with the given number ("PageSize", "A5"); empty for 0 or an unknown number.
std::pair<QByteArray, QByteArray> paperJobOption(const QString& printerName, int paperCode);

}  // namespace platform
