#pragma once
// One print job. The pages are painted on printer() and rendered into a PDF in a private temporary
// folder; finish() hands that file to CUPS with the job's options (the paper tray among them), so a
// refused job is reported instead of being lost. The built-in printer writes its PDF file instead,
// under a new name beside the earlier ones, so that no printout replaces another: its pages are
// rendered straight into a temporary file beside it, which then takes that name.
#include "platform/ownfile.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct _http_s;  // libcups's connection

namespace platform {

using JobOptions = QList<QPair<QByteArray, QByteArray>>;

// The CUPS options a configured printer carries from the system print dialog (paper source and the
// like), as name and value pairs; empty for the built-in printer.
JobOptions dialogJobOptions(QPrinter& configured);
// The copies, collation and two-sided printing chosen for a printer in the print dialog, as CUPS job
// options.
JobOptions printerChoices(const QPrinter& configured);

// What the user is told when the printer of a job is no longer installed.
QString printerGoneMessage(const QString& printerName, const QString& document = QStringLiteral("the card"));

class PrintJob {
public:
    // The job prints on printerName with the page layout, resolution and colour mode of layoutFrom.
    // Raises PrintServerSilent when the print server does not answer.
    PrintJob(const QString& printerName, const QPrinter& layoutFrom);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // "" for no document name.
    QString title;
    // What the job prints, in the user's messages ("the card").
    QString document = QStringLiteral("the card");
    // The pages go into this file instead of to the printer (a file named in the print dialog): over
    // it when replaceFile is set, else under the first free name of its series ("card (2).pdf").
    QString toFile;
    bool replaceFile = false;
    JobOptions options;

    QPrinter& printer() { return *pdf_; }
    // False when the job cannot be started; error() says why. Raises PrinterMessage with the user's
    // message when its printer is no longer installed, or when the print server stopped or does not
    // answer, as finish() does.
    bool start(QPainter& painter);
    // Ends the painting and submits the job; false with error() when the printer refused it.
    // Raises PrinterMessage with the user's message when the printer is gone, or when the print
    // server stops or does not answer while the job is being handed over.
    bool finish(QPainter& painter);
    // Called as the handing over reaches a stage ("job created", "document sent").
    std::function<void(const QString& stage)> onStage;
    QString error() const { return error_; }
    int jobId() const { return jobId_; }
    // The error number of a file that could not be written (0 for other failures).
    int errorNumber() const { return errorNumber_; }
    QString printerName() const { return printerName_; }
    bool writesFile() const { return builtin_ || !toFile.isEmpty(); }
    // The file the pages went into, for the built-in printer and a job to a file; "" otherwise.
    QString outputFile() const { return outputFile_; }

private:
    bool writeFile();
    bool submit();
    int createJob(_http_s* http, const QByteArray& dest) const;

    QString printerName_;
    bool builtin_ = false;
    std::unique_ptr<QPrinter> pdf_;
    bool placeRendered();
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<OwnTemporary> beside_;  // the rendered file beside the file it becomes
    QString file_;
    QString error_;
    int jobId_ = 0;
    int errorNumber_ = 0;
    QString outputFile_;
};

}  // namespace platform
