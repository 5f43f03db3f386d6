/*
 * Answers questions about printers, papers and trays and sets up QPrinter objects, for the queues
 * of CUPS and for a built-in printer that writes a PDF file. Work given to bounded() runs on a
 * thread of its own and is waited for only so long; once it goes unanswered inside an open
 * PrintServerCalls scope, foundSilent makes later bounded calls fail at once. Papers and trays are
 * known to callers by integer codes. Each query rebuilds its list, and a code is looked up in the
 * fresh one, so the numbering must come out the same for an unchanged printer.
 */
#include "platform/printers.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

// libcups's default connection of the calling thread, which every call without a connection of
// its own uses (Qt's included); exported by libcups, though not in its public headers.
extern "C" http_t* _cupsConnect(void);

namespace platform {

// ---------------------------------------------------------------------------------------------
// Bounded calls

namespace {

// Only the window's thread opens scopes and asks; the flags are atomic for the workers' sake.
std::atomic<int> openScopes{0};
// While this is set, bounded() throws without starting a thread. The end of the outermost scope
// clears it, and so does an answer in printServerState().
std::atomic<bool> foundSilent{false};

}  // namespace

// Outside a scope the finding is dropped: no scope's end would clear it, and one timeout would
// make later bounded calls fail too.
void detail::noteSilent() {
    if (openScopes > 0) foundSilent = true;
}

PrintServerSilent::PrintServerSilent()
    : PrinterMessage(QStringLiteral("The print server does not answer, so VEK cannot print or export the card now. "
                                    "Please check that the printing service (CUPS) is running, then try again.")) {}

int printServerTimeoutMs() { return 4000; }

PrintServerCalls::PrintServerCalls() { ++openScopes; }

// Scopes nest: with two open, the end of the inner one leaves the count at 1 and keeps the
// finding, and the end of the outer one brings it to 0 and forgets it.
PrintServerCalls::~PrintServerCalls() {
    if (--openScopes == 0) foundSilent = false;
}

bool printServerFoundSilent() { return foundSilent; }

namespace {

std::atomic<bool> dialogGaveUp{false};

// libcups calls this when a wait on the connection runs out; returning 0 tells it to give the
// request up, anything else to go on waiting. After the first full wait of 4 s, ten more
// unanswered waits cost about 0.5 s together instead of 40 s.
int giveUpInDialog(http_t* http, void*) {
    dialogGaveUp = true;
    // The server has not answered: the dialog's further questions are not waited for again.
    httpSetTimeout(http, 0.05, giveUpInDialog, nullptr);
    return 0;
}

// The default connection belongs to the calling thread, so this bounds only questions asked on
// that thread. The division is by 1000.0 to keep fractions of a second. With no connection there
// is nothing to bound.
void boundDefaultConnection() {
    if (http_t* http = _cupsConnect()) httpSetTimeout(http, printServerTimeoutMs() / 1000.0, giveUpInDialog, nullptr);
}

}  // namespace

BoundedDialogCalls::BoundedDialogCalls() {
    dialogGaveUp = false;
    boundDefaultConnection();
}

// When no wait ran out, the connection still has its whole bound and is left alone. The flag
// itself stays set until the next scope's constructor clears it.
BoundedDialogCalls::~BoundedDialogCalls() {
    // Back to the whole bound for the next question, now that the server may answer again.
    if (dialogGaveUp) boundDefaultConnection();
}

bool BoundedDialogCalls::gaveUp() const { return dialogGaveUp; }

namespace {
std::atomic<int> callsGivenUp{0};  // bounded calls the caller stopped waiting for, still going on
}  // namespace

int printServerCallsLeft() { return callsGivenUp; }

namespace detail {

// Runs work on a new thread and waits for it up to printServerTimeoutMs(). After a timeout work
// goes on while the caller has moved on, so it must own or share whatever it touches and never
// refer to the caller's locals.
void bounded(std::function<void()> work) {
    if (foundSilent) throw PrintServerSilent();
    // Shared by the waiting caller and the worker, and kept alive by whichever finishes last. The
    // mutex guards the other fields.
    struct Pending {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        bool givenUp = false;
        std::exception_ptr error;
    };
    auto pending = std::make_shared<Pending>();
    // Detached: a call the server never answers keeps only its own thread, and ends with it.
    std::thread([pending, work = std::move(work)]() mutable {
        // An exception that left the thread's function would end the program, so it is carried to
        // the caller instead.
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        work = nullptr;  // what it made goes on its own thread when nobody waits for it any more
        // Locked only now: held during work(), the mutex would keep the caller from returning at
        // its timeout, as wait_for has to take it again. The captures are already released by
        // then, so a caller that sees done shares them with nobody on this thread.
        const std::lock_guard<std::mutex> lock(pending->m);
        pending->error = error;
        pending->done = true;
        // givenUp is read and set under the same mutex, so each call counted in by the caller is
        // counted out once here: a call answered after 6 s adds one at 4 s and takes it away at 6
        // s.
        if (pending->givenUp) --callsGivenUp;
        pending->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(pending->m);
    // The predicate covers a worker that finished before the wait began, a spurious wake-up, and
    // an answer that arrives just as the time runs out, which still counts as an answer.
    if (!pending->cv.wait_for(lock, std::chrono::milliseconds(printServerTimeoutMs()), [&] { return pending->done; })) {
        pending->givenUp = true;
        ++callsGivenUp;
        detail::noteSilent();
        throw PrintServerSilent();
    }
    if (pending->error) std::rethrow_exception(pending->error);
}

}  // namespace detail

namespace {


// Three lists side by side: the same index means the same paper in each, so an entry must be added
// to all of them together.
struct PaperList {
    QStringList names;
    QList<int> codes;
    QList<QPageSize> sizes;
};

// A number once only: a repeated one (or none) becomes 256 + the entry's position.
int uniqueCode(int code, int index, const QList<int>& taken) {
    // Codes 9, 9 and 0 in that order become 9, 257 and 258.
    return code > 0 && !taken.contains(code) ? code : 256 + index;
}

PaperList papersNow(const QString& printerName) {
    PaperList list;
    // Answered without CUPS. The codes are Qt's Windows numbers for these sizes: 1, 5 and 9.
    if (isBuiltinPrinter(printerName)) {
        const std::pair<QPageSize::PageSizeId, const char*> builtin[] = {
            {QPageSize::Letter, "Letter"}, {QPageSize::Legal, "Legal"}, {QPageSize::A4, "A4"}};
        for (const auto& [id, name] : builtin) {
            const QPageSize size(id);
            list.names << QString::fromLatin1(name);
            list.codes << size.windowsId();
            list.sizes << size;
        }
        return list;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || info.isNull())
        return list;
    for (const QPageSize& size : info.supportedPageSizes()) {
        // The code is worked out before the name is added, while names.size() is still this
        // entry's own index; the other way round, every substitute number would shift by one.
        list.codes << uniqueCode(size.windowsId(), int(list.names.size()), list.codes);
        list.names << size.name();
        list.sizes << size;
    }
    return list;
}

PaperList papersOf(const QString& printerName) {
    if (isBuiltinPrinter(printerName)) return papersNow(printerName);
    return askPrintServer([printerName] { return papersNow(printerName); });
}

// Bin numbers for the tray keywords that have a Windows counterpart.
int binCode(const QString& keyword) {
    // The keys must be lower case, since the keyword is lowered before the search. A keyword not
    // found gives 0, which uniqueCode turns into a number by position.
    static const std::map<QString, int> bins = {
        {"top", 1},      {"upper", 1},    {"bottom", 2},         {"lower", 2},
        {"middle", 3},   {"manual", 4},   {"envelope", 5},       {"auto", 7},
        {"large-capacity", 11},           {"largecapacity", 11},
    };
    const auto it = bins.find(keyword.toLower());
    return it != bins.end() ? it->second : 0;
}

// Two keywords can share a bin number: "Upper" followed by "Top" gives 1 for the first and 257 for
// the second, as 1 is taken by then.
void appendTray(QList<TrayInfo>& trays, const QString& name, const QByteArray& option, const QByteArray& keyword) {
    QList<int> taken;
    for (const TrayInfo& t : trays)
        taken << t.code;
    const int index = int(trays.size());
    trays.append({name, uniqueCode(binCode(QString::fromUtf8(keyword)), index, taken), option, keyword});
}

// The printer description's InputSlot choices; false when CUPS has no description for the printer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
bool ppdTrays(const QByteArray& name, QList<TrayInfo>& trays) {
    const char* fetched = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData());
    if (!fetched)
        return false;
    // Copied because libcups reuses the buffer behind the returned name at its next such call.
    const QByteArray path(fetched);  // a temporary copy of the description
    ppd_file_t* ppd = ppdOpenFile(path.constData());
    // Removed before the result is looked at, so that no copy stays behind when the description
    // cannot be opened. ppdOpenFile has read it whole by now.
    unlink(path.constData());
    if (!ppd)
        return false;
    const bool latin1 = ppd->lang_encoding && qstrcmp(ppd->lang_encoding, "ISOLatin1") == 0;
    // A description without InputSlot still returns true, with no trays added.
    if (ppd_option_t* slot = ppdFindOption(ppd, "InputSlot")) {
        for (int i = 0; i < slot->num_choices; ++i) {
            const ppd_choice_t& c = slot->choices[i];
            const QString text = latin1 ? QString::fromLatin1(c.text) : QString::fromUtf8(c.text);
            appendTray(trays, text.isEmpty() ? QString::fromUtf8(c.choice) : text, "InputSlot", c.choice);
        }
    }
    ppdClose(ppd);
    return true;
}
#pragma GCC diagnostic pop

// The paper sources CUPS reports as "media-source" (printers without a description).
void ippTrays(const QByteArray& name, QList<TrayInfo>& trays) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
            for (int i = 0; i < ippGetCount(attr); ++i) {
                const char* keyword = ippGetString(attr, i, nullptr);
                if (!keyword)
                    continue;
                const char* label = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, "media-source", keyword);
                // The keyword stands in for a missing or empty label, and is kept beside it
                // because the job option needs the keyword, not the text shown.
                appendTray(trays, QString::fromUtf8(label && *label ? label : keyword), "media-source", keyword);
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
}

QList<TrayInfo> traysNow(const QString& printerName) {
    QList<TrayInfo> list;
    if (printerName.isEmpty() || QPrinterInfo::printerInfo(printerName).isNull())
        return list;
    const QByteArray name = printerName.toUtf8();
    // CUPS is asked for media-source only when no description could be fetched or opened; an empty
    // list from a description is final.
    if (!ppdTrays(name, list))
        ippTrays(name, list);
    return list;
}

}  // namespace

QList<TrayInfo> trays(const QString& printerName) {
    if (isBuiltinPrinter(printerName))
        return {{QStringLiteral("Automatically Select"), 7, QByteArray(), QByteArray()}};
    return askPrintServer([printerName] { return traysNow(printerName); });
}

// An empty pair means there is no option to pass on: for a bin of 0 or less, an unknown one, or
// the built-in printer's only tray, whose code 7 matches but whose option is empty.
std::pair<QByteArray, QByteArray> trayJobOption(const QString& printerName, int paperBin) {
    if (paperBin <= 0)
        return {};
    for (const TrayInfo& t : trays(printerName)) {
        if (t.code == paperBin && !t.option.isEmpty())
            return {t.option, t.keyword};
    }
    return {};
}

std::pair<QByteArray, QByteArray> paperJobOption(const QString& printerName, int paperCode) {
    if (paperCode <= 0 || isBuiltinPrinter(printerName))
        return {};
    const PaperList papers = papersOf(printerName);
    const int at = int(papers.codes.indexOf(paperCode));
    if (at < 0)
        return {};
    // The index found among the codes is valid for the sizes too. key() is the name the size has
    // in printer descriptions, such as "A4".
    return {QByteArrayLiteral("PageSize"), papers.sizes.at(at).key().toUtf8()};
}

// With the built-in printer switched off, its name is treated like that of any CUPS queue.
bool isBuiltinPrinter(const QString& name) { return builtinPrinterEnabled() && name == builtinPrinterName(); }

QString builtinPrinterName() { return QStringLiteral("VEK PDF Printer"); }

// Only the exact value "1" switches it off; unset, "0" or "true" leave it on.
bool builtinPrinterEnabled() { return qEnvironmentVariable("VEK_NO_DEFAULT_PRINTER") != QLatin1String("1"); }

QString builtinPdfOutputPath() {
    const QString configured = qEnvironmentVariable("VEK_PDF_OUTPUT");
    return configured.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("VEK printout.pdf")) : configured;
}

// For n = 3, "out/card.v2.pdf" becomes "out/card.v2 (3).pdf": only the last suffix is split off. A
// bare "card.pdf" with n = 2 becomes "./card (2).pdf".
QString numberedPath(const QString& path, int n) {
    if (n <= 1) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix;
}

BoundedConnection::BoundedConnection(int timeoutMs) {
    int cancel = 0;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, &cancel);
    // The connection keeps a pointer to this object for giveUp, so the object must stay where it
    // is until the connection is closed.
    if (http_) httpSetTimeout(http_, timeoutMs / 1000.0, &BoundedConnection::giveUp, this);
}

BoundedConnection::~BoundedConnection() {
    if (http_) httpClose(http_);
}

int BoundedConnection::giveUp(http_t*, void* self) {
    static_cast<BoundedConnection*>(self)->gaveUp_ = true;
    return 0;
}

ServerState printServerState(int timeoutMs) {
    const BoundedConnection server(timeoutMs);
    // No connection at all is Absent, not Silent, and leaves foundSilent as it was.
    if (!server.http()) return ServerState::Absent;
    // cupsDoRequest takes over the request and frees it, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(server.http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const ipp_status_t status = cupsLastError();
    // A refusal is an answer too: any response counts, and so does a status below the server
    // errors when no response came, for instance "not found" from a server without a default
    // printer.
    const bool answered = response != nullptr || status < IPP_STATUS_ERROR_INTERNAL;
    ippDelete(response);
    // A fresh answer: the action that asked starts with a server that answers.
    if (answered) foundSilent = false;
    else detail::noteSilent();
    return answered ? ServerState::Answers : ServerState::Silent;
}

bool printerPaused(const QString& name) {
    if (name.isEmpty() || isBuiltinPrinter(name)) return false;
    return askPrintServer([name = name.toUtf8()] {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
        // A queue that CUPS does not know is reported as not paused.
        if (!dest) return false;
        // IPP printer-state 5 is "stopped".
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        const bool paused = state && qstrcmp(state, "5") == 0;
        cupsFreeDests(1, dest);
        return paused;
    });
}

QList<PrinterInfo> printers() {
    QList<PrinterInfo> list;
    for (const QString& name : askPrintServer([] { return QPrinterInfo::availablePrinterNames(); }))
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
    const QString cupsDefault = askPrintServer([] { return QPrinterInfo::defaultPrinterName(); });
    if (!cupsDefault.isEmpty())
        return cupsDefault;
    return builtinPrinterEnabled() ? builtinPrinterName() : QString();
}

bool printerExists(const QString& name) { return !name.isEmpty() && printerNames().contains(name); }

namespace {

bool setupPrinterNow(QPrinter& printer, const QString& name, int paperCode) {
    // The paper list is asked of CUPS only when a paper is chosen (start-up measures without one).
    const PaperList papers = paperCode > 0 ? papersNow(name) : PaperList{};
    // With no paper chosen the list is empty and this is -1, the same as for a code the printer
    // does not offer.
    const int chosen = int(papers.codes.indexOf(paperCode));
    if (isBuiltinPrinter(name)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(builtinPdfOutputPath());
        if (chosen >= 0)
            printer.setPageSize(papers.sizes.at(chosen));
        return true;
    }
    // An unknown queue is refused before any setting is touched, so the printer stays as it was.
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull())
        return false;
    // Clearing the file name keeps a printer that was set up for PDF before from still writing to
    // its file.
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    // A printer keeps the paper it had: the chosen paper, else the queue's own, with its margins.
    const QPageSize paper = chosen >= 0 ? papers.sizes.at(chosen) : info.defaultPageSize();
    if (paper.isValid())
        printer.setPageSize(paper);
    return true;
}

}  // namespace

bool setupPrinter(QPrinter& printer, const QString& name, int paperCode) { return setupPrinterNow(printer, name, paperCode); }

// Null when no printer has this name.
std::unique_ptr<QPrinter> newPrinter(const QString& name, int paperCode) {
    // Made on the worker: QPrinter's constructor itself asks CUPS for the default printer.
    return askPrintServer([name, paperCode]() -> std::unique_ptr<QPrinter> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!setupPrinterNow(*printer, name, paperCode)) return nullptr;
        return printer;
    });
}

std::unique_ptr<QPrinter> newDefaultPrinter() {
    return askPrintServer([] { return std::make_unique<QPrinter>(QPrinter::HighResolution); });
}

// The output file name is left for the caller to set.
std::unique_ptr<QPrinter> newPdfPrinter() {
    return askPrintServer([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    });
}

bool printsInColour(const QString& name) {
    if (isBuiltinPrinter(name)) return true;
    return askPrintServer([name] {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        // A printer that is not found counts as one that prints in colour.
        return info.isNull() || info.defaultColorMode() == QPrinter::Color;
    });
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
    // The offset is the unprintable margin in device pixels: with a paintable area that starts at
    // 100 on a sheet that starts at 0, it is 100. Width and height below are those of the whole
    // sheet.
    caps.physicalOffsetX = paint.left() - paper.left();
    caps.physicalOffsetY = paint.top() - paper.top();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    caps.bitsPerPixel = printer.colorMode() == QPrinter::Color ? 24 : 8;
    return caps;
}

QStringList paperNames(const QString& printerName) { return papersOf(printerName).names; }

// Names and codes come from separate queries, so an index in one list fits the other only while
// the queue's papers stay the same; trayNames and trayCodes pair up the same way.
QList<int> paperCodes(const QString& printerName) { return papersOf(printerName).codes; }

QStringList trayNames(const QString& printerName) {
    QStringList names;
    for (const TrayInfo& t : trays(printerName))
        names << t.name;
    return names;
}

QList<int> trayCodes(const QString& printerName) {
    QList<int> codes;
    for (const TrayInfo& t : trays(printerName))
        codes << t.code;
    return codes;
}

}  // namespace platform
