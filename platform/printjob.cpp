#include "platform/printjob.h"

#include "platform/ownfile.h"
#include "platform/printers.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrintEngine>

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {
// Where Qt's CUPS engine keeps the options chosen in its print dialog (name, value, name, value, ...).
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
}  // namespace

JobOptions dialogJobOptions(QPrinter& configured) {
    JobOptions options;
    if (configured.outputFormat() != QPrinter::NativeFormat || !configured.printEngine()) return options;
    const QStringList list = configured.printEngine()->property(CupsOptionsKey).toStringList();
    for (int i = 0; i + 1 < list.size(); i += 2) options.append({list.at(i).toUtf8(), list.at(i + 1).toUtf8()});
    return options;
}

JobOptions printerChoices(const QPrinter& configured) {
    JobOptions options;
    auto add = [&](const char* name, const QByteArray& value) { options.append({QByteArray(name), value}); };
    add("copies", QByteArray::number(std::max(1, configured.copyCount())));
    add("collate", configured.collateCopies() ? "true" : "false");
    const bool portrait = configured.pageLayout().orientation() == QPageLayout::Portrait;
    switch (configured.duplex()) {
    case QPrinter::DuplexNone: add("sides", "one-sided"); break;
    case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    case QPrinter::DuplexAuto: add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge"); break;
    }
    return options;
}

PrintJob::PrintJob(const QString& printerName, const QPrinter& layoutFrom) : printerName_(printerName) {
    builtin_ = isBuiltinPrinter(printerName);
    pdf_.setOutputFormat(QPrinter::PdfFormat);
    pdf_.setResolution(layoutFrom.resolution());
    pdf_.setPageLayout(layoutFrom.pageLayout());
    pdf_.setColorMode(layoutFrom.colorMode());
    pdf_.setFullPage(false);
}

PrintJob::~PrintJob() = default;

bool PrintJob::start(QPainter& painter) {
    error_.clear();
    if (!writesFile() && !printerExists(printerName_)) {
        error_ = QStringLiteral("the printer \"%1\" is not installed").arg(printerName_);
        return false;
    }
    // The pages go to a private folder first: a job that fails leaves nothing half written behind.
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) {
        error_ = QStringLiteral("no temporary folder for the print job: ") + dir_->errorString();
        return false;
    }
    file_ = dir_->filePath(QStringLiteral("job.pdf"));
    pdf_.setOutputFileName(file_);
    pdf_.setDocName(title);
    if (!painter.begin(&pdf_)) {
        error_ = QStringLiteral("the print job could not be started");
        return false;
    }
    return true;
}

bool PrintJob::finish(QPainter& painter) {
    if (painter.isActive() && !painter.end()) {
        error_ = QStringLiteral("the pages could not be rendered");
        return false;
    }
    if (file_.isEmpty() || !QFile::exists(file_)) {
        error_ = QStringLiteral("the pages could not be rendered");
        return false;
    }
    if (writesFile()) return writeFile();
    std::vector<QByteArray> keep;
    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    for (const auto& [name, value] : options) {
        if (name.isEmpty()) continue;
        count = cupsAddOption(name.constData(), value.constData(), count, &cupsOptions);
    }
    const QByteArray dest = printerName_.toUtf8();
    const QByteArray path = QFile::encodeName(file_);
    const QByteArray name = title.toUtf8();
    jobId_ = cupsPrintFile(dest.constData(), path.constData(), title.isEmpty() ? nullptr : name.constData(), count,
                           cupsOptions);
    cupsFreeOptions(count, cupsOptions);
    if (jobId_ <= 0) {
        const char* why = cupsLastErrorString();
        error_ = why && *why ? QString::fromUtf8(why) : QStringLiteral("the printer refused the job");
        return false;
    }
    return true;
}

bool PrintJob::writeFile() {
    QFile rendered(file_);
    if (!rendered.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("the pages could not be rendered");
        return false;
    }
    const QByteArray bytes = rendered.readAll();
    try {
        if (!toFile.isEmpty() && replaceFile) {
            // The file the user named in the print dialog, which asked before replacing it.
            writeOwnFile(toFile, bytes);
            outputFile_ = toFile;
            return true;
        }
        // Otherwise a printout never writes over a file: it takes the first free name of the series.
        const QString base = toFile.isEmpty() ? builtinPdfOutputPath() : toFile;
        for (int n = 1; n < 10000; ++n) {
            const QString path = numberedPath(base, n);
            if (writeNewOwnFile(path, bytes)) {
                outputFile_ = path;
                return true;
            }
        }
        error_ = QStringLiteral("VEK could not find a free name for the PDF file beside '%1'.").arg(base);
    } catch (const FileError& e) {
        error_ = QStringLiteral("VEK could not save the card as a PDF file: %1.").arg(e.message());
        errorNumber_ = e.number();
    }
    return false;
}

}  // namespace platform
