#pragma once
// The printer list. CUPS supplies the real printers; besides them the list holds one built-in
// printer that writes a PDF file, so that a default printer exists even where CUPS has none.
// VEK_NO_DEFAULT_PRINTER=1 switches the built-in printer off (for the no-printer path), and
// VEK_PDF_OUTPUT names the file it writes (else "VEK printout.pdf" in the current directory).
#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPrinter;
struct _http_s;  // libcups's connection

namespace platform {

// A printing failure whose description is the message for the user as it stands.
class PrinterMessage : public RuntimeError {
public:
    explicit PrinterMessage(const QString& message) : RuntimeError(ErrNoPrinter, message) {}
};

// The print server takes calls but does not answer them (stopped or hung).
class PrintServerSilent : public PrinterMessage {
public:
    PrintServerSilent();
};

// Every call into the print server waits at most this long for its answer, then gives up and
// raises PrintServerSilent instead of freezing the window: the libcups and Qt calls that can block
// run on a thread of their own (what they work on is theirs, so one that never ends harms
// nothing), and the program's own requests go on connections with this timeout.
int printServerTimeoutMs();

// A connection of its own to the print server whose every wait ends within timeoutMs: a server
// that stops answering is given up on instead of being waited for again and again. No connection
// (null http()) when the server cannot be reached.
class BoundedConnection {
public:
    explicit BoundedConnection(int timeoutMs = printServerTimeoutMs());
    ~BoundedConnection();
    BoundedConnection(const BoundedConnection&) = delete;
    BoundedConnection& operator=(const BoundedConnection&) = delete;
    _http_s* http() const { return http_; }
    // A wait ran out.
    bool gaveUp() const { return gaveUp_; }

private:
    static int giveUp(_http_s*, void* self);
    _http_s* http_ = nullptr;
    bool gaveUp_ = false;
};

// One user action's calls into the print server: once one of them finds the server silent, the
// later ones give up at once instead of each waiting again; the next action asks afresh. Outside
// such a scope each call waits on its own.
class PrintServerCalls {
public:
    PrintServerCalls();
    ~PrintServerCalls();
    PrintServerCalls(const PrintServerCalls&) = delete;
    PrintServerCalls& operator=(const PrintServerCalls&) = delete;
};
// A call of the current action has found the server silent.
bool printServerFoundSilent();

// While one lives, the window thread's own libcups connection, on which Qt's print dialog asks the
// server, gives up each wait within the bound instead of waiting on; gaveUp() says whether a wait
// was given up, so that what the dialog then offers is not taken as the server's.
class BoundedDialogCalls {
public:
    BoundedDialogCalls();
    ~BoundedDialogCalls();
    BoundedDialogCalls(const BoundedDialogCalls&) = delete;
    BoundedDialogCalls& operator=(const BoundedDialogCalls&) = delete;
    bool gaveUp() const;
};

// Calls given up on that have not ended yet: their threads may still be inside the printing
// libraries, so the program must not take down the application object under them at exit.
int printServerCallsLeft();

namespace detail {
// Runs work on a thread of its own and waits for it within the bound; raises PrintServerSilent
// when it does not end in time, and what work raises when it does.
void bounded(std::function<void()> work);
// A call of the program's own has found the server silent (counts as bounded does).
void noteSilent();
}  // namespace detail

// The result of f, asked of the print server within the bound. f must own everything it uses: it
// may go on after the caller has given up on it.
template <class F>
auto askPrintServer(F f) -> decltype(f()) {
    using T = decltype(f());
    auto result = std::make_shared<std::optional<T>>();
    detail::bounded([result, f = std::move(f)]() mutable { result->emplace(f()); });
    return std::move(**result);
}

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

// The calls below ask the print server within the bound and raise PrintServerSilent when it does
// not answer.
QList<PrinterInfo> printers();   // CUPS printers first, then the built-in one
QStringList printerNames();
QString defaultPrinterName();    // CUPS's default, else the built-in printer, else ""
bool printerExists(const QString& name);  // on the list right now

// Points a QPrinter at a printer of the list (PDF output for the built-in one) with the paper of the
// given paper number (see paperCodes), or the printer's own default paper for 0 or a number it does
// not have; false for an unknown name.
// This one asks the server without a bound, on the caller's thread; the window uses newPrinter.
bool setupPrinter(QPrinter& printer, const QString& name, int paperCode = 0);
// A printer set up as setupPrinter does, made within the bound; null for an unknown name.
std::unique_ptr<QPrinter> newPrinter(const QString& name, int paperCode = 0);
// A PDF printer (the output format of print jobs), made within the bound.
std::unique_ptr<QPrinter> newPdfPrinter();
// The printer Qt's printer object chooses by itself (the system's default), made within the bound.
std::unique_ptr<QPrinter> newDefaultPrinter();
// The printer prints in colour by default (true for the built-in printer and an unknown name).
bool printsInColour(const QString& name);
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
