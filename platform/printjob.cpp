/*
 * Renders a print job into a PDF file, then either sends that file to a CUPS queue or leaves it as
 * a PDF under a name of its own. The constructor copies a printer's layout, start opens the
 * painter on the file, the caller draws, and finish ends the painter and passes the file on, so
 * the calls must come in that order. The steps share file_, the path being rendered, and beside_,
 * set when that path is a temporary that can itself take the final name. A failure is reported
 * either as false with error_ set or as a thrown PrinterMessage.
 */
#include "platform/printjob.h"

#include "platform/ownfile.h"
#include "platform/printers.h"

#include <QFile>
#include <QFileInfo>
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

// For failures before a job exists on the server, where it is certain that nothing was printed.
// Both values go into one arg call, so a "%2" inside a printer's name stays as it is instead of
// being replaced by the document.
QString serverStoppedBefore(const QString& printer, const QString& document) {
    return QStringLiteral("The print server stopped before %2 reached the printer \"%1\", so %2 was not printed. "
                          "Please check that the printing service (CUPS) is running, then try again.")
        .arg(printer, document);
}

// For failures once the job exists: the wording says "may not have been printed" because the
// server may already hold some or all of the pages. silent picks between a server that gave no
// answer in time and one that went away.
QString serverStoppedWhileSending(const QString& printer, const QString& document, bool silent) {
    return QStringLiteral("The print server %1 while %3 was being sent to the printer \"%2\", so %3 may not have been "
                          "printed. Please check that the printing service (CUPS) is running, then try again.")
        .arg(silent ? QStringLiteral("stopped answering") : QStringLiteral("stopped"), printer, document);
}

}  // namespace

QString printerGoneMessage(const QString& printerName, const QString& document) {
    return QStringLiteral("The printer \"%1\" is no longer installed, so %2 was not printed. Please use "
                          "'Printer Setup...' to choose another printer, then try again.")
        .arg(printerName, document);
}

// Reads the flat list in pairs; a name left without a value at the end is dropped, so five entries
// give two options. A printer set to another output format, or one without an engine, gives an
// empty list.
JobOptions dialogJobOptions(QPrinter& configured) {
    JobOptions options;
    if (configured.outputFormat() != QPrinter::NativeFormat || !configured.printEngine()) return options;
    const QStringList list = configured.printEngine()->property(CupsOptionsKey).toStringList();
    for (int i = 0; i + 1 < list.size(); i += 2) options.append({list.at(i).toUtf8(), list.at(i + 1).toUtf8()});
    return options;
}

// Puts the printer's settings into CUPS option names, since the job is sent as a finished PDF and
// the settings of the QPrinter don't travel with it.
JobOptions printerChoices(const QPrinter& configured) {
    JobOptions options;
    auto add = [&](const char* name, const QByteArray& value) { options.append({QByteArray(name), value}); };
    // At least one copy is asked for, whatever the printer object reports.
    add("copies", QByteArray::number(std::max(1, configured.copyCount())));
    add("collate", configured.collateCopies() ? "true" : "false");
    const bool portrait = configured.pageLayout().orientation() == QPageLayout::Portrait;
    switch (configured.duplex()) {
    case QPrinter::DuplexNone: add("sides", "one-sided"); break;
    case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    // Automatic duplex has no "sides" keyword of its own, so the orientation decides: portrait
    // pages turn on the long edge, landscape pages on the short one.
    case QPrinter::DuplexAuto: add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge"); break;
    }
    return options;
}

// newPdfPrinter can raise PrintServerSilent, in which case no job object comes into being.
PrintJob::PrintJob(const QString& printerName, const QPrinter& layoutFrom)
    : printerName_(printerName), pdf_(newPdfPrinter()) {
    builtin_ = isBuiltinPrinter(printerName);
    // The same resolution and page layout keep device coordinates equal to those of layoutFrom: at
    // 600 dpi an inch is 600 units on both.
    pdf_->setResolution(layoutFrom.resolution());
    pdf_->setPageLayout(layoutFrom.pageLayout());
    pdf_->setColorMode(layoutFrom.colorMode());
    // Must follow setPageLayout, which would bring along a full-page mode from layoutFrom. With it
    // off, the painter's origin is the corner of the printable area, not of the paper.
    pdf_->setFullPage(false);
}

// Destroying dir_ removes the private folder with the rendered pages, so the job has to live until
// finish has returned.
PrintJob::~PrintJob() = default;

// On true the painter is active on the PDF and the caller may draw. An unknown printer raises a
// PrinterMessage, except that an empty name returns false with error_ set.
bool PrintJob::start(QPainter& painter) {
    error_.clear();
    if (!writesFile() && !printerExists(printerName_)) {
        error_ = QStringLiteral("the printer \"%1\" is not installed").arg(printerName_);
        if (printerName_.isEmpty()) return false;
        // With the server gone its printers are too: that is said as what it is.
        const ServerState state = printServerState();
        if (state == ServerState::Silent) throw PrintServerSilent();
        if (state == ServerState::Absent) throw PrinterMessage(serverStoppedBefore(printerName_, document));
        throw PrinterMessage(printerGoneMessage(printerName_, document));
    }
    // An empty file_ is the sign, further down, that no temporary was made and the private folder
    // is needed; a path from an earlier start must not hide that.
    file_.clear();
    if (writesFile()) {
        // A file's pages are rendered into the temporary file that then takes the file's name, so
        // they are written once; where none can be made there, the private folder below serves and
        // the file is written from it as before.
        try {
            beside_ = std::make_unique<OwnTemporary>(toFile.isEmpty() ? builtinPdfOutputPath() : toFile);
            file_ = beside_->name();
        } catch (const FileError&) {
            // Also decides the route in writeFile: without beside_ the bytes are copied out of the
            // private folder.
            beside_.reset();
        }
    }
    if (file_.isEmpty()) {
        // The pages go to a private folder first: a job that fails leaves nothing half written behind.
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) {
            error_ = QStringLiteral("no temporary folder for the print job: ") + dir_->errorString();
            return false;
        }
        file_ = dir_->filePath(QStringLiteral("job.pdf"));
    }
    // The file name has to be set before the painter begins, as QPrinter does not change it during
    // printing.
    pdf_->setOutputFileName(file_);
    pdf_->setDocName(title);
    if (!painter.begin(pdf_.get())) {
        error_ = QStringLiteral("the print job could not be started");
        return false;
    }
    return true;
}

// A painter the caller has already ended is accepted. Ending it completes the PDF, so this comes
// before the file is checked, read or renamed.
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
    return submit();
}

// Returns the new job's number, or 0 when the request failed or the answer holds no "job-id". The
// reason then stays in libcups's last error, which submit reads.
int PrintJob::createJob(http_t* http, const QByteArray& dest) const {
    // Made here rather than by cupsCreateJob, which looks the printer up on libcups's own
    // connection, where no bound holds.
    char uri[1024];
    // The coding flag escapes characters in the queue name that a URI can't hold as they are.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     dest.constData());
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const QByteArray name = title.toUtf8();
    if (!title.isEmpty()) ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.constData());
    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    for (const auto& [option, value] : options) {
        if (option.isEmpty()) continue;
        // cupsAddOption replaces an option of the same name, so with two "copies" entries the
        // later one in options wins.
        count = cupsAddOption(option.constData(), value.constData(), count, &cupsOptions);
    }
    // Each call encodes just the options that belong to its group, so the same list is passed
    // twice. The operation group goes first because IPP requires it ahead of the job attributes.
    cupsEncodeOptions2(request, count, cupsOptions, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, cupsOptions, IPP_TAG_JOB);
    cupsFreeOptions(count, cupsOptions);
    const QByteArray resource = "/printers/" + dest;
    // cupsDoRequest frees the request, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(http, request, resource.constData());
    int id = 0;
    if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* attr = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) id = ippGetInteger(attr, 0);
    }
    ippDelete(response);
    return id;
}

// Creates the job, then streams the PDF as its single document, all on one bounded connection.
// Until createJob succeeds, a failure means nothing was printed; afterwards the result may be
// uncertain.
bool PrintJob::submit() {
    // An earlier call of the same user action has already waited in vain, so this one doesn't wait
    // again.
    if (printServerFoundSilent()) throw PrintServerSilent();
    QFile pages(file_);
    if (!pages.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("the pages could not be rendered");
        return false;
    }
    BoundedConnection server;
    if (!server.http()) throw PrinterMessage(serverStoppedBefore(printerName_, document));
    // An instance ("queue/instance") is the user's own set of options for a queue: the queue takes its jobs.
    const QByteArray dest = printerName_.section(QLatin1Char('/'), 0, 0).toUtf8();
    jobId_ = createJob(server.http(), dest);
    // A job number that came with a wait given up on is not relied on; it is cleared so that the
    // branch below reports the silence.
    if (jobId_ > 0 && server.gaveUp()) jobId_ = 0;
    if (jobId_ <= 0) {
        if (server.gaveUp()) {
            // Makes later calls of the same action give up at once.
            detail::noteSilent();
            throw PrintServerSilent();
        }
        // Status and text are taken before printServerState, whose own request could replace
        // libcups's last error.
        const ipp_status_t status = cupsLastError();
        const char* why = cupsLastErrorString();
        error_ = why && *why ? QString::fromUtf8(why) : QStringLiteral("the printer refused the job");
        const ServerState state = printServerState();
        if (state == ServerState::Silent) throw PrintServerSilent();
        if (state == ServerState::Absent) throw PrinterMessage(serverStoppedBefore(printerName_, document));
        // The server answers but doesn't know the queue: the printer was removed after start had
        // found it.
        if (status == IPP_STATUS_ERROR_NOT_FOUND) throw PrinterMessage(printerGoneMessage(printerName_, document));
        return false;
    }
    if (onStage) onStage(QStringLiteral("job created"));
    // From here the job exists: a failure may leave it printed or not, and the user is told so.
    auto sendingFailed = [&]() -> bool {
        if (server.gaveUp()) {
            detail::noteSilent();
            throw PrinterMessage(serverStoppedWhileSending(printerName_, document, true));
        }
        // A connection error, or a server that no longer answers a fresh request, counts as
        // stopped; otherwise the server itself refused the document and its reason goes into
        // error_.
        if (httpError(server.http()) != 0 || printServerState() != ServerState::Answers)
            throw PrinterMessage(serverStoppedWhileSending(printerName_, document, false));
        const char* why = cupsLastErrorString();
        error_ = why && *why ? QString::fromUtf8(why) : QStringLiteral("the printer refused the job");
        return false;
    };
    const QByteArray docName = QFile::encodeName(QFileInfo(file_).fileName());
    // The final 1 marks this as the job's last document, so the server can start on it without
    // waiting for more. CUPS_FORMAT_AUTO leaves recognising the PDF to the server.
    if (cupsStartDocument(server.http(), dest.constData(), jobId_, docName.constData(), CUPS_FORMAT_AUTO, 1) !=
            HTTP_STATUS_CONTINUE ||
        server.gaveUp())
        return sendingFailed();
    // Sends pieces of 64 KiB, so a large printout is never held in memory whole: 150 KiB go as 64,
    // 64 and 22. After each piece HTTP_STATUS_CONTINUE means that more may follow.
    while (!pages.atEnd()) {
        const QByteArray chunk = pages.read(64 * 1024);
        if (chunk.isEmpty()) break;
        if (cupsWriteRequestData(server.http(), chunk.constData(), size_t(chunk.size())) != HTTP_STATUS_CONTINUE ||
            server.gaveUp())
            return sendingFailed();
    }
    if (onStage) onStage(QStringLiteral("document sent"));
    // A response given up on leaves the last status as it was: the give-up itself is the failure.
    if (cupsFinishDocument(server.http(), dest.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE || server.gaveUp())
        return sendingFailed();
    return true;
}

// Saves the printout under its final name and records that name in outputFile_. A FileError
// becomes false with error_ and errorNumber_ set; running out of names sets error_ alone.
bool PrintJob::writeFile() {
    if (beside_) return placeRendered();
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
        // If the base name and its "(2)" form are both taken, the third pass uses "(3)"; after
        // 9999 names it gives up.
        for (int n = 1; n < 10000; ++n) {
            const QString path = numberedPath(base, n);
            // Trying to create the file is itself the test for a free name, so there is no
            // separate check that another program could outrun.
            if (writeNewOwnFile(path, bytes)) {
                outputFile_ = path;
                return true;
            }
        }
        error_ = QStringLiteral("VEK could not find a free name for the PDF file beside '%1'.").arg(base);
    } catch (const FileError& e) {
        error_ = QStringLiteral("VEK could not save %1 as a PDF file: %2.").arg(document, e.message());
        errorNumber_ = e.number();
    }
    return false;
}

// The rendered file takes the name the bytes would have been written under, with the same checks.
bool PrintJob::placeRendered() {
    try {
        if (!toFile.isEmpty() && replaceFile) {
            // Only a name the user agreed to replace comes this way; sync runs before the file
            // takes the name.
            beside_->sync(toFile, ownFileToReplace(toFile));
            beside_->replace(toFile);
            outputFile_ = toFile;
            return true;
        }
        const QString base = toFile.isEmpty() ? builtinPdfOutputPath() : toFile;
        // Done once for the whole series, as the contents are the same whichever number is
        // claimed.
        beside_->sync(base, false);
        for (int n = 1; n < 10000; ++n) {
            const QString path = numberedPath(base, n);
            // A false result moves on to the next number, while a FileError ends the search.
            if (beside_->claimNew(path)) {
                outputFile_ = path;
                return true;
            }
        }
        error_ = QStringLiteral("VEK could not find a free name for the PDF file beside '%1'.").arg(base);
    } catch (const FileError& e) {
        error_ = QStringLiteral("VEK could not save %1 as a PDF file: %2.").arg(document, e.message());
        errorNumber_ = e.number();
    }
    return false;
}

}  // namespace platform
