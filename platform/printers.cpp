#include "platform/printers.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <map>

namespace platform {

namespace {

struct Tray {
    QString name;
    int code;
};

bool isBuiltin(const QString& name) { return builtinPrinterEnabled() && name == builtinPrinterName(); }

struct PaperList {
    QStringList names;
    QList<int> codes;
};

PaperList papersOf(const QString& printerName) {
    PaperList list;
    if (isBuiltin(printerName))
        return {{QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("A4")}, {1, 5, 9}};
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || info.isNull())
        return list;
    for (const QPageSize& size : info.supportedPageSizes()) {
        list.names << size.name();
        const int id = size.windowsId();
        list.codes << (id > 0 ? id : 256);
    }
    return list;
}

// Bin numbers for the IPP media-source keywords that have a Windows counterpart.
int binCode(const QString& keyword, int index) {
    static const std::map<QString, int> bins = {
        {"top", 1},        {"upper", 1},          {"bottom", 2},         {"lower", 2},
        {"middle", 3},     {"manual", 4},         {"envelope", 5},       {"auto", 7},
        {"large-capacity", 11},
    };
    const auto it = bins.find(keyword);
    return it != bins.end() ? it->second : 256 + index;
}

// The paper sources CUPS reports as "media-source" (for a PPD queue cupsd derives them from InputSlot).
QList<Tray> cupsTrays(const QString& printerName) {
    QList<Tray> trays;
    const QByteArray name = printerName.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return trays;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
            for (int i = 0; i < ippGetCount(attr); ++i) {
                const char* keyword = ippGetString(attr, i, nullptr);
                if (!keyword)
                    continue;
                const char* label = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, "media-source", keyword);
                const QString key = QString::fromUtf8(keyword);
                trays.append({label && *label ? QString::fromUtf8(label) : key, binCode(key, i)});
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return trays;
}

QList<Tray> traysOf(const QString& printerName) {
    if (isBuiltin(printerName))
        return {{QStringLiteral("Automatically Select"), 7}};
    if (printerName.isEmpty() || QPrinterInfo::printerInfo(printerName).isNull())
        return {};
    return cupsTrays(printerName);
}

}  // namespace

QString builtinPrinterName() { return QStringLiteral("VEK PDF Printer"); }

bool builtinPrinterEnabled() { return qEnvironmentVariable("VEK_NO_DEFAULT_PRINTER") != QLatin1String("1"); }

QString builtinPdfOutputPath() {
    const QString configured = qEnvironmentVariable("VEK_PDF_OUTPUT");
    return configured.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("VEK printout.pdf")) : configured;
}

QList<PrinterInfo> printers() {
    QList<PrinterInfo> list;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        list.append({name, false});
    if (builtinPrinterEnabled())
        list.append({builtinPrinterName(), true});
    return list;
}

QStringList printerNames() {
    QStringList names;
    for (const PrinterInfo& p : printers())
        names << p.name;
    return names;
}

QString defaultPrinterName() {
    const QString cupsDefault = QPrinterInfo::defaultPrinterName();
    if (!cupsDefault.isEmpty())
        return cupsDefault;
    return builtinPrinterEnabled() ? builtinPrinterName() : QString();
}

bool setupPrinter(QPrinter& printer, const QString& name) {
    if (isBuiltin(name)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(builtinPdfOutputPath());
        return true;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull())
        return false;
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    // A printer keeps the paper it had: the queue's own paper, with its margins, is the one to use.
    const QPageSize paper = info.defaultPageSize();
    if (paper.isValid()) printer.setPageSize(paper);
    return true;
}

QString printerNameOf(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return builtinPrinterEnabled() ? builtinPrinterName() : QString();
    return printer.printerName();
}

PrinterCaps printerCaps(const QPrinter& printer) {
    PrinterCaps caps;
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    caps.logPixelsX = dpi;
    caps.logPixelsY = dpi;
    caps.physicalOffsetX = paint.left() - paper.left();
    caps.physicalOffsetY = paint.top() - paper.top();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    caps.bitsPerPixel = printer.colorMode() == QPrinter::Color ? 24 : 8;
    return caps;
}

QStringList paperNames(const QString& printerName) { return papersOf(printerName).names; }

QList<int> paperCodes(const QString& printerName) { return papersOf(printerName).codes; }

QStringList trayNames(const QString& printerName) {
    QStringList names;
    for (const Tray& t : traysOf(printerName))
        names << t.name;
    return names;
}

QList<int> trayCodes(const QString& printerName) {
    QList<int> codes;
    for (const Tray& t : traysOf(printerName))
        codes << t.code;
    return codes;
}

}  // namespace platform
