#include "print/printing.h"

#include "app/mainwindow.h"
#include "platform/errors.h"
#include "platform/printers.h"

#include <QPrinter>

void Printing::MPrint_Click() { w.Traceit(QStringLiteral("MPrint_Click")); }
void Printing::MPrintPartner_Click() { w.Traceit(QStringLiteral("MPrintPartner_Click")); }
void Printing::MPrintBoth_Click() { w.Traceit(QStringLiteral("MPrintBoth_Click")); }
void Printing::MPrintSetup_Click() { w.Traceit(QStringLiteral("MPrintSetup_Click")); }
void Printing::MMono_Click() { w.Traceit(QStringLiteral("MMono_Click")); }
void Printing::MColor_Click() { w.Traceit(QStringLiteral("MColor_Click")); }
void Printing::mPrintAlt_Click() { w.Traceit(QStringLiteral("mPrintAlt_Click")); }
void Printing::mPrintToDisk_Click(int index) { w.Traceit(QStringLiteral("mPrintToDisk_Click %1").arg(index)); }
void Printing::mPrintToClipboard_Click() { w.Traceit(QStringLiteral("mPrintToClipboard_Click")); }

void Printing::MeasureDefaultPrinter(int& step) {
    step = 2000;
    const QString name = platform::defaultPrinterName();
    if (name.isEmpty()) {
        w.Myprinter.hdc = 0;
        platform::raise(platform::ErrNoPrinter, QStringLiteral("Printer error"));
    }
    QPrinter printer(QPrinter::HighResolution);
    platform::setupPrinter(printer, name);
    w.Myprinter.hdc = 1;  // a printer is in hand
    step = 2010;
    const platform::PrinterCaps caps = platform::printerCaps(printer);
    w.Myprinter.Devicename = name;
    w.Myprinter.PixPerInchx = caps.logPixelsX;
    w.Myprinter.PixPerInchy = caps.logPixelsY;
    w.Myprinter.OffsetX = caps.physicalOffsetX;
    w.Myprinter.OffsetY = caps.physicalOffsetY;
    if (caps.logPixelsX > 0)
        w.Myprinter.PageWidthInches = (caps.physicalWidth - 2.0 * caps.physicalOffsetX) / caps.logPixelsX;
    if (caps.logPixelsY > 0)
        w.Myprinter.PageHeightInches = (caps.physicalHeight - 2.0 * caps.physicalOffsetY) / caps.logPixelsY;
    w.Myprinter.BitsPerPixel = caps.bitsPerPixel;
}

void Printing::ReleasePrinter() {
    if (w.PrintMethod == 3) w.Myprinter.hdc = 0;
}
