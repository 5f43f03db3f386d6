#pragma once
// The printer list. CUPS supplies the real printers; besides them the list holds one built-in
// printer that writes a PDF file, so that a default printer exists even where CUPS has none.
// VEK_NO_DEFAULT_PRINTER=1 switches the built-in printer off (for the no-printer path), and
// VEK_PDF_OUTPUT names the file it writes (else "VEK printout.pdf" in the current directory).
#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

namespace platform {

struct PrinterInfo {
    QString name;
    bool builtinPdf = false;
};

QString builtinPrinterName();  // "VEK PDF Printer"
bool builtinPrinterEnabled();
QString builtinPdfOutputPath();

QList<PrinterInfo> printers();   // CUPS printers first, then the built-in one
QStringList printerNames();
QString defaultPrinterName();    // CUPS's default, else the built-in printer, else ""

// Points a QPrinter at a printer of the list (PDF output for the built-in one); false for an unknown name.
bool setupPrinter(QPrinter& printer, const QString& name);
QString printerNameOf(const QPrinter& printer);  // the list name a configured QPrinter prints to

// A printer's measurements in device pixels.
struct PrinterCaps {
    int logPixelsX = 0, logPixelsY = 0;
    int physicalOffsetX = 0, physicalOffsetY = 0;  // the printable area's top-left within the paper
    int physicalWidth = 0, physicalHeight = 0;     // the whole paper
    int bitsPerPixel = 0;                          // 24 in colour, 8 in greyscale
};
PrinterCaps printerCaps(const QPrinter& printer);

// Paper sizes with their Windows paper numbers (1 Letter, 5 Legal, 9 A4, ...; 256 for a custom size),
// and paper sources with their bin numbers (7 automatic, 1 upper, 2 lower, 4 manual, ...; 256 and up
// for others). Empty lists when the printer is unknown or CUPS does not answer.
QStringList paperNames(const QString& printerName);
QList<int> paperCodes(const QString& printerName);
QStringList trayNames(const QString& printerName);
QList<int> trayCodes(const QString& printerName);

}  // namespace platform
