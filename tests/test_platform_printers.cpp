// The printer list with its built-in PDF printer, measurements and paper lists.
#include "platform/printers.h"
#include "platform/printjob.h"
#include "support/cupsserver.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace platform;

namespace {

// Runs a test with the printer environment variables set as given, restoring them afterwards.
class PrinterEnv : public ::testing::Test {
protected:
    // Runs after each test of the fixture, also when an ASSERT has ended it early, so a variable
    // set in one test does not reach the next in the same process.
    void TearDown() override {
        qunsetenv("VEK_NO_DEFAULT_PRINTER");
        qunsetenv("VEK_PDF_OUTPUT");
    }
    static bool cupsHasPrinters() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }
};

}  // namespace

TEST_F(PrinterEnv, BuiltinPrinterIsTheDefaultWithoutCups) {
    qunsetenv("VEK_NO_DEFAULT_PRINTER");
    EXPECT_TRUE(printerNames().contains("VEK PDF Printer"));
    // The built-in printer stands after the system's own printers, so it is last however many
    // there are. A default set in the system still wins over it.
    EXPECT_TRUE(printers().last().builtinPdf);
    if (QPrinterInfo::defaultPrinterName().isEmpty())
        EXPECT_EQ(defaultPrinterName(), QString("VEK PDF Printer"));
    else
        EXPECT_EQ(defaultPrinterName(), QPrinterInfo::defaultPrinterName());
}

TEST_F(PrinterEnv, SwitchedOffBuiltinLeavesNoDefault) {
    qputenv("VEK_NO_DEFAULT_PRINTER", "1");
    EXPECT_FALSE(printerNames().contains("VEK PDF Printer"));
    if (!cupsHasPrinters()) {
        EXPECT_TRUE(printerNames().isEmpty());
        EXPECT_EQ(defaultPrinterName(), QString());
    }
    QPrinter printer;
    EXPECT_FALSE(setupPrinter(printer, "VEK PDF Printer"));
    EXPECT_TRUE(paperNames("VEK PDF Printer").isEmpty());
}

TEST_F(PrinterEnv, BuiltinPrinterWritesAPdf) {
    QTemporaryDir dir;
    const QString out = dir.filePath("page.pdf");
    qputenv("VEK_PDF_OUTPUT", out.toLocal8Bit());
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(setupPrinter(printer, "VEK PDF Printer"));
    EXPECT_EQ(printerNameOf(printer), QString("VEK PDF Printer"));
    {
            // The inner block ends the painter before the file is read, as Qt completes the PDF
            // only when painting ends.
            QPainter painter;
            ASSERT_TRUE(painter.begin(&printer));
            painter.drawText(100, 100, "One page");
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4) == "%PDF");
}

TEST_F(PrinterEnv, DefaultOutputFileIsInTheCurrentDirectory) {
    qunsetenv("VEK_PDF_OUTPUT");
    EXPECT_TRUE(builtinPdfOutputPath().endsWith("/VEK printout.pdf"));
}

TEST(PrinterNames, NumberedPathsOfASeries) {
    // Number 1 keeps the path as it is. From 2 on the number goes before the last dot, as a.b.pdf
    // becomes a.b (3).pdf, or to the end when there is no extension.
    EXPECT_EQ(numberedPath("/d/VEK printout.pdf", 1), QString("/d/VEK printout.pdf"));
    EXPECT_EQ(numberedPath("/d/VEK printout.pdf", 2), QString("/d/VEK printout (2).pdf"));
    EXPECT_EQ(numberedPath("/d/VEK printout.pdf", 12), QString("/d/VEK printout (12).pdf"));
    EXPECT_EQ(numberedPath("/d/a.b.pdf", 3), QString("/d/a.b (3).pdf"));
    EXPECT_EQ(numberedPath("/d/out", 2), QString("/d/out (2)"));
}

TEST_F(PrinterEnv, BuiltinPaperAndTrayLists) {
    // Names and codes are parallel lists: the same index gives Letter 1, Legal 5 and A4 9, so a
    // change of order in one must be made in the other.
    EXPECT_EQ(paperNames("VEK PDF Printer").join('|'), QString("Letter|Legal|A4"));
    EXPECT_EQ(paperCodes("VEK PDF Printer"), (QList<int>{1, 5, 9}));
    EXPECT_EQ(trayNames("VEK PDF Printer").join('|'), QString("Automatically Select"));
    EXPECT_EQ(trayCodes("VEK PDF Printer"), QList<int>{7});
}

TEST_F(PrinterEnv, UnknownPrinterHasEmptyLists) {
    EXPECT_TRUE(paperNames("No Such Printer").isEmpty());
    EXPECT_TRUE(trayNames("No Such Printer").isEmpty());
    EXPECT_TRUE(trayCodes("").isEmpty());
    QPrinter printer;
    EXPECT_FALSE(setupPrinter(printer, "No Such Printer"));
}

TEST_F(PrinterEnv, MeasurementsOfAPdfPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(setupPrinter(printer, "VEK PDF Printer"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch);
    const PrinterCaps caps = printerCaps(printer);
    EXPECT_EQ(caps.logPixelsX, printer.resolution());
    EXPECT_EQ(caps.logPixelsY, printer.resolution());
    // Letter is 8.5 by 11 inches. Multiplying by 17 before halving keeps the half inch in whole
    // numbers: at 1200 dots per inch the width is 10200, while 17 / 2 on its own would be 8. The
    // margins then give offsets of 300 and 600.
    EXPECT_EQ(caps.physicalWidth, printer.resolution() * 17 / 2);
    EXPECT_EQ(caps.physicalHeight, printer.resolution() * 11);
    EXPECT_EQ(caps.physicalOffsetX, printer.resolution() / 4);
    EXPECT_EQ(caps.physicalOffsetY, printer.resolution() / 2);
    EXPECT_EQ(caps.bitsPerPixel, 24);
    printer.setColorMode(QPrinter::GrayScale);
    EXPECT_EQ(printerCaps(printer).bitsPerPixel, 8);
}

// ---- Bounded calls into the print server ----

namespace {

// A call the server never answers: it waits until the test lets it go.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m; calls is atomic instead, because the test reads it without taking the lock.
    bool open = false;
    std::atomic<int> calls{0};
    void release() {
        {
            // The flag must change under the lock. Otherwise a waiter could find it false, miss a
            // notification sent just before it sleeps, and wait for good.
            const std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

int blockedCall(const std::shared_ptr<Gate>& gate) {
    // The closure holds its own shared_ptr because the call runs on in its thread after
    // askPrintServer has given up, possibly past the end of the test. Once the gate is open, the
    // wait ends at once and the answer is 1.
    return askPrintServer([gate] {
        ++gate->calls;
        std::unique_lock<std::mutex> lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->open; });
        return 1;
    });
}

}  // namespace

TEST(BoundedCalls, AnswerAndErrorComeBackAsTheCallGaveThem) {
    EXPECT_EQ(askPrintServer([] { return QStringLiteral("vektrays"); }), QStringLiteral("vektrays"));
    EXPECT_THROW(askPrintServer([]() -> int { raise(ErrPathNotFound, QStringLiteral("gone")); }), RuntimeError);
}

TEST(BoundedCalls, CallNotAnsweredGivesUpAndLaterCallsOfTheActionGiveUpAtOnce) {
    auto gate = std::make_shared<Gate>();
    {
            // The server's silence is remembered for as long as this object lives; leaving the
            // block forgets it.
            const PrintServerCalls action;
            EXPECT_THROW(blockedCall(gate), PrintServerSilent);
            EXPECT_TRUE(printServerFoundSilent());
            // The next call of the same action does not wait again: it is not even made.
            EXPECT_THROW(blockedCall(gate), PrintServerSilent);
            EXPECT_EQ(gate->calls, 1);
    }
    // The next action asks afresh.
    EXPECT_FALSE(printServerFoundSilent());
    gate->release();
    EXPECT_EQ(blockedCall(gate), 1);
    EXPECT_EQ(gate->calls, 2);
}

// A call given up on counts as left until its thread ends, whenever that is; one that answered in
// time never counts.
TEST(BoundedCalls, ACallGivenUpOnIsLeftUntilItEnds) {
    // The count belongs to the whole process, so the test compares with its value at the start and
    // not with 0.
    const int before = printServerCallsLeft();
    EXPECT_EQ(askPrintServer([] { return 7; }), 7);
    EXPECT_EQ(printServerCallsLeft(), before);
    auto gate = std::make_shared<Gate>();
    EXPECT_THROW(blockedCall(gate), PrintServerSilent);
    EXPECT_EQ(printServerCallsLeft(), before + 1);
    gate->release();
    // The release only wakes the waiting thread, which ends a little later, so the count is polled
    // for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return printServerCallsLeft() == before; }, 5000));
}

TEST(BoundedCalls, OutsideAnActionEachCallWaitsOnItsOwn) {
    auto gate = std::make_shared<Gate>();
    EXPECT_THROW(blockedCall(gate), PrintServerSilent);
    // Without a PrintServerCalls object the silence is not remembered, so the next call is really
    // made.
    EXPECT_FALSE(printServerFoundSilent());
    gate->release();
    EXPECT_EQ(blockedCall(gate), 1);
}

// ---- A print job that writes a file ----

// A job whose rendered pages cannot take the file's name, as when a folder was put there while the
// pages were drawn, names what it printed in its message.
TEST_F(PrinterEnv, AFileThatCannotTakeItsNameIsToldAsTheDocumentItHolds) {
    QTemporaryDir dir;
    qputenv("VEK_PDF_OUTPUT", dir.filePath("printout.pdf").toLocal8Bit());
    const QString target = dir.filePath("help.pdf");
    QPrinter layout(QPrinter::HighResolution);
    ASSERT_TRUE(setupPrinter(layout, builtinPrinterName()));
    {
        PrintJob job(builtinPrinterName(), layout);
        job.document = QStringLiteral("the help");
        job.toFile = target;
        job.replaceFile = true;
        QPainter painter;
        ASSERT_TRUE(job.start(painter)) << job.error().toStdString();
        painter.drawText(100, 100, QStringLiteral("Help"));
        // The folder is made after start has succeeded, so it is finish that meets it. Even with
        // replaceFile set, a folder is not replaced: finish returns false and the file's problem
        // ends the message.
        ASSERT_TRUE(QDir().mkdir(target));
        EXPECT_FALSE(job.finish(painter));
        EXPECT_EQ(job.error().toStdString(),
                  QStringLiteral("VEK could not save the help as a PDF file: 'help.pdf' in '%1' is a folder, not a file.")
                      .arg(dir.path())
                      .toStdString());
    }
    // Once the job is over, nothing but the folder is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("help.pdf")});
}

// A printer instance of the user's own (a queue's name and an instance) prints on its queue.
TEST(PrintJobCups, AJobForAnInstanceGoesToItsQueue) {
    QTemporaryDir home;
    struct HomeBack {
        // homeBack is declared after home, so HOME is put back before the temporary folder is
        // removed, also when an ASSERT leaves the test early.
        QByteArray old = qgetenv("HOME");
        ~HomeBack() { qputenv("HOME", old); }
    } homeBack;
    qputenv("HOME", home.path().toLocal8Bit());
    QDir().mkpath(home.filePath(".cups"));
    {
        QFile options(home.filePath(".cups/lpoptions"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        // CUPS reads a user's instances from this file: the queue's name, a slash and the
        // instance's name. The inner block closes the file, so the line is written out before the
        // printers are listed.
        options.write("Dest vekplain/draft\n");
    }
    vektest::CupsServer cups;
    VEK_REQUIRE_CUPS(cups);
    const QString instance = QStringLiteral("vekplain/draft");
    ASSERT_TRUE(printerNames().contains(instance)) << "the instance is not among the printers";
    const std::unique_ptr<QPrinter> layout = newPrinter(instance);
    ASSERT_TRUE(layout);
    PrintJob job(instance, *layout);
    QPainter painter;
    ASSERT_TRUE(job.start(painter)) << job.error().toStdString();
    painter.drawText(100, 100, QStringLiteral("Card"));
    // Trouble in finish shows as false or as a thrown PrinterMessage. After an exception
    // handedOver is still false, which stops the test before it waits for a job that may not come.
    bool handedOver = false;
    try {
        handedOver = job.finish(painter);
    } catch (const PrinterMessage& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    ASSERT_TRUE(handedOver) << job.error().toStdString();
    // Handing over is not completing: the server works on the job afterwards. The wait also makes
    // sure that there is a first job for front() to return.
    ASSERT_TRUE(cups.waitForCompletedJobs(1));
    EXPECT_EQ(cups.completedJobs().front().queue, QStringLiteral("vekplain"));
}
