// The private CUPS server the printing tests use: its queues are seen by the program's printer
// list, and a job sent to it arrives with its options and its tray.
#include "platform/printers.h"
#include "support/case_names.h"
#include "support/cupsserver.h"

#include <QPainter>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <signal.h>

using vektest::CupsServer;

namespace {

// Writes the page and returns its path. The painter is destroyed before the writer, being declared
// after it, and that order completes the file before the caller can use it. The folder belongs to
// the caller and must outlive the print call.
QString onePagePdf(const QTemporaryDir& dir) {
    const QString path = dir.filePath("page.pdf");
    QPdfWriter pdf(path);
    QPainter painter(&pdf);
    painter.drawText(100, 100, "One page");
    return path;
}

// Sends a file with one option; returns the job id (0 when refused).
int submit(const char* queue, const QString& file, const char* option, const char* value) {
    cups_option_t* options = nullptr;
    int n = 0;
    // cupsAddOption() may allocate the array anew and returns the new count, so both are taken
    // back. A null option leaves the count at 0 and the array null, which is how a job without
    // options is sent.
    if (option) n = cupsAddOption(option, value, n, &options);
    const int id = cupsPrintFile(queue, file.toLocal8Bit().constData(), "cups fixture test", n, options);
    // The array belongs to this function and is released only after the job has been handed over.
    cupsFreeOptions(n, options);
    return id;
}

}  // namespace

TEST(CupsServer, QueuesAreListedAndTheTrayQueueIsTheDefault) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    const QStringList names = platform::printerNames();
    for (const char* q : {CupsServer::TraysQueue, CupsServer::PlainQueue, CupsServer::NarrowQueue})
        EXPECT_TRUE(names.contains(QString::fromLatin1(q))) << q << " missing from " << names.join(", ").toStdString();
    // The default is asked for twice, through Qt and through the program's own layer, which must
    // agree.
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), QString("vektrays"));
    EXPECT_EQ(platform::defaultPrinterName(), QString("vektrays"));
}

// What each queue's printer description says: paper, resolution.
struct QueuePaperCase {
    const char* queue;
    QPageSize::PageSizeId paper;
    double widthInches;
};
// Each row is named after its queue, so a failure shows which queue is meant.
VEK_ROW_NAMES(QueuePaperCase, return caseName(row.queue);)

class CupsServerPaper : public ::testing::TestWithParam<QueuePaperCase> {};

// A QPrinter keeps its own paper when pointed at a queue; the queue's default comes from QPrinterInfo.
TEST_P(CupsServerPaper, QtSeesTheQueuesDefaultPaper) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLatin1(GetParam().queue));
    ASSERT_FALSE(info.isNull());
    // The id and the width are checked separately, because a wrong size in the description could
    // still be matched to a named paper.
    EXPECT_EQ(info.defaultPageSize().id(), GetParam().paper);
    EXPECT_NEAR(info.defaultPageSize().size(QPageSize::Inch).width(), GetParam().widthInches, 0.01);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromLatin1(GetParam().queue));
    ASSERT_TRUE(printer.isValid());
    EXPECT_EQ(printer.resolution(), 1200) << "a high-resolution printer takes the best the queue offers";
}

// A5 is given in millimetres: 148 / 25.4 is about 5.83 inches, and the test allows 0.01 either
// way.
INSTANTIATE_TEST_SUITE_P(Queues, CupsServerPaper,
                         ::testing::Values(QueuePaperCase{"vektrays", QPageSize::Letter, 8.5},
                                           QueuePaperCase{"vekplain", QPageSize::Letter, 8.5},
                                           QueuePaperCase{"veknarrow", QPageSize::A5, 148 / 25.4}),
                         RowName());

TEST(CupsServer, QueueAddedLaterAndRemovedIsSeenAtOnce) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    // The name must be absent first, or the check after addQueue() would prove nothing. No waiting
    // is done between the steps, so a cached list of printers would fail here.
    EXPECT_FALSE(QPrinterInfo::availablePrinterNames().contains("veklate"));
    ASSERT_TRUE(cups.addQueue("veklate", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd")) << cups.error().toStdString();
    EXPECT_TRUE(QPrinterInfo::availablePrinterNames().contains("veklate"));
    ASSERT_TRUE(cups.removeQueue("veklate"));
    EXPECT_FALSE(QPrinterInfo::availablePrinterNames().contains("veklate"));
}

TEST(CupsServer, StoppedServerLeavesNoQueues) {
    {
        // The inner block ends the server's life before the last check, and the assertion inside
        // proves that the queue was there until then.
        CupsServer cups;
        VEK_REQUIRE_CUPS(cups);
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains("vektrays"));
    }
    EXPECT_FALSE(QPrinterInfo::availablePrinterNames().contains("vektrays"));
}

// When the shell that started a run exits, the kernel tells every process of the run's process
// group to go on (SIGCONT) and hang up: a paused server must not take that as its own, or a test
// of a server that does not answer finds one that does. Only the continue is sent here.
TEST(CupsServer, PausedServerStaysPausedWhenTheTestsGroupIsToldToGoOn) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    ASSERT_EQ(platform::printServerState(2000), platform::ServerState::Answers);
    ASSERT_TRUE(cups.pause());
    ASSERT_EQ(::kill(0, SIGCONT), 0);
    EXPECT_EQ(platform::printServerState(1000), platform::ServerState::Silent);
    cups.resume();
    EXPECT_EQ(platform::printServerState(5000), platform::ServerState::Answers);
}

// The trays as the tray queue's printer description writes them into the PJL header.
struct TrayCase {
    const char* name;
    const char* slot;     // the InputSlot choice sent with the job
    const char* pjlTray;  // what the queue's output then says
};
VEK_ROW_NAMES(TrayCase, return caseName(row.name);)

class CupsServerTray : public ::testing::TestWithParam<TrayCase> {};

TEST_P(CupsServerTray, JobArrivesWithItsTray) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    QTemporaryDir dir;
    ASSERT_GT(submit(CupsServer::TraysQueue, onePagePdf(dir), "InputSlot", GetParam().slot), 0) << cupsLastErrorString();
    // cupsPrintFile() returns as soon as the job is accepted, so the output is complete only after
    // this wait.
    ASSERT_TRUE(cups.waitForCompletedJobs(1));
    const auto jobs = cups.completedJobs();
    // Fatal, because the lines below index the first job.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].queue, QString("vektrays"));
    // 9 is the IPP value for a completed job, as opposed to one cancelled or aborted.
    EXPECT_EQ(jobs[0].state, 9) << "job state";
    EXPECT_EQ(jobs[0].title, QString("cups fixture test"));
    EXPECT_EQ(jobs[0].option("InputSlot"), QString::fromLatin1(GetParam().slot));
    EXPECT_TRUE(jobs[0].document().startsWith("%PDF-"));
    // The document above is the file as submitted. This is what the queue produced from it, with
    // the PJL header in front of the PDF.
    const QByteArray out = cups.output(CupsServer::TraysQueue);
    EXPECT_EQ(CupsServer::pjlTray(out), QString::fromLatin1(GetParam().pjlTray));
    EXPECT_TRUE(CupsServer::pdfPart(out).startsWith("%PDF-"));
}

INSTANTIATE_TEST_SUITE_P(Trays, CupsServerTray,
                         ::testing::Values(TrayCase{"SecondTray", "2Tray", "Tray2"},
                                           TrayCase{"LargeCapacity", "5Tray", "LCT"},
                                           TrayCase{"Bypass", "MultiTray", "BYPASS"}),
                         RowName());

TEST(CupsServer, PlainQueueWritesAPdfWithoutTray) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    QTemporaryDir dir;
    ASSERT_GT(submit(CupsServer::PlainQueue, onePagePdf(dir), nullptr, nullptr), 0) << cupsLastErrorString();
    ASSERT_TRUE(cups.waitForCompletedJobs(1));
    const QByteArray out = cups.output(CupsServer::PlainQueue);
    // Qt treats a null and an empty string as equal, so this holds for either.
    EXPECT_EQ(CupsServer::pjlTray(out), QString());
    EXPECT_TRUE(CupsServer::pdfPart(out).startsWith("%PDF-"));
}

TEST(CupsServer, RefusingQueueRejectsTheJob) {
    CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    ASSERT_TRUE(cups.refuseJobs(CupsServer::PlainQueue));
    QTemporaryDir dir;
    // submit() passes on the job id from CUPS, where 0 means that no job was created.
    EXPECT_EQ(submit(CupsServer::PlainQueue, onePagePdf(dir), nullptr, nullptr), 0);
}

TEST(CupsServer, OutputPartsOfAPjlStream) {
    // The hex escape ends at the percent sign, which is no hex digit. No server is needed, as the
    // helpers work on the bytes alone.
    const QByteArray out = "\x1b%-12345X@PJL JOB\r\n@PJL SET TRAY = Tray3\n@PJL ENTER LANGUAGE = PDF\n%PDF-1.4\nrest";
    EXPECT_EQ(CupsServer::pjlTray(out), QString("Tray3"));
    EXPECT_EQ(CupsServer::pdfPart(out), QByteArray("%PDF-1.4\nrest"));
    // The header runs through the line break after the ENTER LANGUAGE line and the PDF part starts
    // right behind it, so the split loses no byte.
    EXPECT_TRUE(CupsServer::pjlHeader(out).endsWith("PDF\n"));
    EXPECT_EQ(CupsServer::pjlTray("%PDF-1.4"), QString());
    EXPECT_EQ(CupsServer::pdfPart("no pdf here"), QByteArray());
}
