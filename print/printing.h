#pragma once
// Printing, image export and the clipboard copy through one pipeline; printer set-up.
#include "platform/printjob.h"

#include <QPageLayout>
#include <QRgb>
#include <QString>
#include <functional>
#include <memory>

namespace platform { class RuntimeError; }
class ImageExport;
class MainWindow;
class QImage;
class QPainter;
class QPrinter;
class QRect;
namespace forms { class MenuItem; class PictureBox; }

class Printing {
public:
    explicit Printing(MainWindow& w);
    ~Printing();
    void MPrint_Click();
    void MPrintPartner_Click();
    void MPrintBoth_Click();
    void MPrintSetup_Click();
    void MMono_Click();
    void MColor_Click();
    void mPrintAlt_Click();
    // Export and clipboard: each sets its mode item and runs the pipeline for the own or the partner's card.
    void mPrintToDiskGIF_Click();
    void mPrintToDiskPNG_Click();
    void mPrintToDiskJPG_Click();
    void mPrintToDisk_Click();
    void mPrintToDiskPartnerGIF_Click();
    void mPrintToDiskPartnerPNG_Click();
    void mPrintToDiskPartnerJPG_Click();
    void mPrintToDiskPartner_Click();
    void mPrintToClipboard_Click();

    // The card picture with its labels to the clipboard, an image file or the printer. Height is not
    // read: each print method sizes the card from the page its job has.
    void PrintPictureBox(forms::PictureBox& Pic, double& X, double& Y, double& Height);
    void PrintImage(QPainter& painter, const QImage& picture, double& X, double& Y, double& W, double& H);
    void MakeGray(forms::PictureBox& Pic);

    // Printer measurement from the default printer at start-up; raises when there is none.
    void MeasureDefaultPrinter(int& step);
    // After the settings are read at start-up: with the alternate method, the printer they chose.
    void MeasureRememberedPrinter();
    // Measures the runtime's printer (MainWindow::Printer) as it stands; false when it is not installed.
    bool measureRuntimePrinter();
    // Fills Myprinter's measurements (resolution, offsets, printable size, colour depth) from a
    // printer, its page as printedPage gives it.
    void measure(const QPrinter& printer);
    // The page a printer's jobs are laid out on. A printer's unprintable edges are those of its sheet
    // standing upright, and a landscape page is turned onto that sheet: its margins are at least the
    // sheet's edges turned with it, so that nothing drawn falls where the printer cannot print.
    static QPageLayout printedPage(const QPrinter& printer);
    // Cancels a print job still open and releases the printer.
    void ReleasePrinter();
    // The printer the primary method prints on.
    QString primaryPrinterName() const;
    // A job on that printer, laid out on the page of its set-up, aimed at the file named there, and
    // carrying what its dialog offered and the paper.
    std::unique_ptr<platform::PrintJob> primaryJob();

    // The card's size on the page in device pixels: the printable width, at most 8.1 inches (8.1 when
    // the width is 2 inches or less and nothing else is known), made smaller on both axes when taller
    // than the printable height.
    struct PrintSize {
        double width = 0, height = 0;
    };
    static PrintSize printSize(double pageWidthInches, double pageHeightInches, double dpiX, double dpiY, double ratio,
                               double unknownWidth);
    static bool blackPrinting(bool mono, bool color, int bitsPerPixel);
    static bool greyConversion(bool anyOutputMode, bool mono);
    // The grey black printing gives a colour: each primary taken between a reference black of 0.01%
    // and a reference white of 99.99%, raised to the power 3.2767, then all colour taken out.
    static QRgb adjustedGrey(QRgb colour);
    // The names line of the partner's card.
    static QString partnerNamesLine(const QString& partnerName, const QString& partnerNumber, const QString& cardName,
                                    const QString& myName, const QString& current);

    // Tells the user, once in a run, the PDF file the built-in printer wrote and that later printouts
    // go beside it.
    void tellBuiltinFile(const QString& path);

    // The PDF file named in the system print dialog at the last set-up ("" when a printer was chosen);
    // aimAtSetUpFile points a job at it.
    QString setUpFile() const;
    void aimAtSetUpFile(platform::PrintJob& job) const;
    // Ends the job's pages and hands them over: to CUPS, or into a file under a name of its own (the
    // user told once in a run where the built-in printer's files go); raises the printer's refusal.
    void submit(platform::PrintJob& job, QPainter& painter);
    // The device context comes from the system print dialog, whose copies and sides go with each job.
    bool DialogChoices = false;
    // A printout has gone into the file of the last set-up (cleared by each set-up).
    bool SetUpFileWritten = false;
    // The user has been told that a printout went beside the file of the set-up.
    bool NumberedFileTold = false;

    // False, after telling the user, when the print server takes calls but does not answer them.
    bool printServerAnswers();
    // Tells the user that the card was not printed (exported, copied) because the layout in use
    // could not be written into the layout file, with what stood in the way.
    void tellNotLaidOut(const QString& notWritten);
    // The last run of the pipeline stopped so, and the user was told.
    bool NotLaidOut = false;
    // A printing failure told to the user in its own words; that the server does not answer is told
    // once in an action (newAction begins one). SilentTold: a message of this action told the user
    // of a server that does not answer, in these words or as a card lost while it stopped answering.
    void tell(const platform::RuntimeError& e);
    void newAction() { SilentTold = false; }
    bool SilentTold = false;
    // Start-up could not ask the print server for the default printer: the next print measures it
    // first, unless a set-up has chosen a printer by then.
    bool MeasurePending = false;

    // The narrow-page alert has been shown in this run.
    bool WidthAlertShown = false;
    // The user has been told where the built-in printer's files go.
    bool BuiltinFileTold = false;
    // The primary method's device context: the printer of the last set-up (Myprinter.hdc stands for it).
    std::unique_ptr<QPrinter> dc;
    // Writes the export buffer to the image file the user names.
    std::unique_ptr<ImageExport> exporter;
    // Told of every card picture drawn on a page, with the rectangle it fills there (in device
    // pixels) and the painter of that page: for those who look at what was printed.
    std::function<void(const QImage& picture, const QRect& target, QPainter& page)> onPrintImage;
    // Called as a named step of the print run begins ("rebuild at print size"), inside its trap.
    std::function<void(const QString& step)> onStep;

private:
    void toggleColour(forms::MenuItem& item, forms::MenuItem& other, const QString& name);
    void runInMode(forms::MenuItem& mode, bool partner);
    void exportCard(forms::PictureBox& Pic);
    bool printPrimary(forms::PictureBox& Pic, double X, double Y, int& PrintStep);
    void printSecondary(forms::PictureBox& Pic, double X, double Y, int& PrintStep);

    MainWindow& w;
};
