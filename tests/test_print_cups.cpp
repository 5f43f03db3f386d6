// Printing to a private CUPS server: the job that arrives, the card's size on the page, the tray, and
// what the user is told when the printer is gone or refuses the job.
#include "support/cupsserver.h"
#include "test_print_fixture.h"

#include "app/help.h"
#include "platform/printers.h"

#include <QElapsedTimer>

#include "support/case_names.h"

using printtest::Snapshot;
using vektest::CupsServer;

// Holds a server for one test and lets the window find its queues. A test prints through the
// window's own click handlers and then compares three things: the prompts recorded by the script,
// the jobs the server lists, and the PDF that came out at the queue's device.
class PrintCupsTest : public PrintWindowTest {
protected:
    // The server first: the window picks its default printer at start-up.
    void startWithServer() {
        cups = std::make_unique<CupsServer>();
        // Without a working server the window is not started. The macro below checks the server
        // before a test goes on to use the window.
        if (!cups->ok()) return;
        startFilled();
    }
    // The PDF that reached the queue's device, written beside the test's files.
    QString receivedPdf(const char* queue) {
        const QString path = home.home() + QStringLiteral("/received.pdf");
        QFile f(path);
        // Truncating lets a test fetch the output again without remains of a longer file. The PDF
        // is cut out of the device's data, which also carries the tray command that pjlTray()
        // reads.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(CupsServer::pdfPart(cups->output(QString::fromLatin1(queue))));
        return path;
    }
    std::unique_ptr<CupsServer> cups;
};

// A macro, because its return must leave the test body itself. The last check is needed since an
// ASSERT that fails inside startWithServer() ends just that function. The server has to exist
// before *cups is used.
#define START_WITH_SERVER()      \
    startWithServer();           \
    VEK_REQUIRE_CUPS(*cups);     \
    if (HasFatalFailure()) return

TEST_F(PrintCupsTest, OwnCardArrivesAsOneJobOfOnePageAtThePrintableWidth) {
    START_WITH_SERVER();
    MainWindow& w = win();
    ASSERT_EQ(w.printing->primaryPrinterName(), QString::fromLatin1(CupsServer::TraysQueue));
    // Letter with the queue's margins: 8.0 by 10.0 inches printable, so no alert.
    EXPECT_NEAR(w.Myprinter.PageWidthInches, 8.0, 0.01);
    EXPECT_NEAR(w.Myprinter.PageHeightInches, 10.0, 0.01);
    const Snapshot before = snapshot();
    w.printing->MPrint_Click();
    // At the full 8.0 inches no width alert is due, so a message box here would be an error
    // report. Its text is printed to show which.
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    // The job finishes in the server's own time, so the test waits before it reads the job list or
    // the device's output.
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    const QList<CupsServer::Job> jobs = cups->completedJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].queue, QString::fromLatin1(CupsServer::TraysQueue));
    EXPECT_EQ(jobs[0].state, 9);
    const QString pdf = receivedPdf(CupsServer::TraysQueue);
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    const QSizeF drawn = printtest::drawnImageInches(pdf);
    // The card is drawn across the whole printable width, so its size in the PDF must match the
    // width measured above.
    EXPECT_NEAR(drawn.width(), 8.0, 0.02);
    expectUnchanged(before);
}

TEST_F(PrintCupsTest, NarrowQueueAsksTheAlertAndPrintsAtItsWidth) {
    START_WITH_SERVER();
    MainWindow& w = win();
    // A5 with the queue's margins: 384 points, 5.33 inches printable.
    w.printing->dc = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ASSERT_TRUE(platform::setupPrinter(*w.printing->dc, QString::fromLatin1(CupsServer::NarrowQueue)));
    w.printing->measure(*w.printing->dc);
    ASSERT_NEAR(w.Myprinter.PageWidthInches, 384 / 72.0, 0.01);
    // Yes to the width alert lets the printing go on. Without this entry the script would give its
    // default answer.
    prompts.script.msgAnswers = {platform::vbYes};
    w.printing->MPrint_Click();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    const QString pdf = receivedPdf(CupsServer::NarrowQueue);
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    EXPECT_NEAR(printtest::drawnImageInches(pdf).width(), 384 / 72.0, 0.02);
    // Once per run.
    w.printing->MPrint_Click();
    // The count still stands at 1 after a second click, so the alert was not asked again.
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
}

TEST_F(PrintCupsTest, BothCardsAreTwoJobs) {
    START_WITH_SERVER();
    win().printing->MPrintBoth_Click();
    ASSERT_TRUE(cups->waitForCompletedJobs(2));
    // The wait shows that two jobs were completed; this check shows that there was no third.
    EXPECT_EQ(cups->completedJobs().size(), 2);
}

TEST_F(PrintCupsTest, RefusedJobIsToldAndTheScreenIsRestored) {
    START_WITH_SERVER();
    MainWindow& w = win();
    // The queue still exists, so the printer can be set up and the failure comes when the job is
    // handed over. That is why this message differs from the one for a missing printer.
    ASSERT_TRUE(cups->refuseJobs(QString::fromLatin1(CupsServer::TraysQueue)));
    const Snapshot before = snapshot();
    w.printing->MPrint_Click();
    // Asserted before the text is examined: exactly one box, so the user is told once about one
    // failure.
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_TRUE(prompts.script.lastText().contains(QStringLiteral("Printer Error #"))) << prompts.script.lastText().toStdString();
    EXPECT_TRUE(prompts.script.lastText().contains(QStringLiteral("did not accept"))) << prompts.script.lastText().toStdString();
    expectUnchanged(before);
    // The refused attempt must leave no job behind on the server.
    EXPECT_TRUE(cups->jobs(false).isEmpty());
}

// A printer removed after it was set up (at start-up, as the default) is named to the user, and the
// card goes nowhere else: no job, no PDF file of the built-in printer, the earlier printout kept.
struct GoneCase {
    const char* name;
    bool alternate;
};
VEK_ROW_NAMES(GoneCase, return std::string(row.name);)

class PrinterGone : public PrintCupsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(PrinterGone, IsNamedAndNothingIsPrintedElsewhere) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    if (GetParam().alternate) w.printing->mPrintAlt_Click();
    w.printing->MPrint_Click();
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    const QByteArray earlier = cups->output(QString::fromLatin1(CupsServer::TraysQueue));
    ASSERT_FALSE(CupsServer::pdfPart(earlier).isEmpty());
    ASSERT_TRUE(cups->removeQueue(QString::fromLatin1(CupsServer::TraysQueue)));
    const Snapshot before = snapshot();
    w.printing->MPrint_Click();
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.lastText(),
              QStringLiteral("The printer \"vektrays\" is no longer installed, so the card was not printed. Please use "
                             "'Printer Setup...' to choose another printer, then try again."));
    expectUnchanged(before);
    EXPECT_FALSE(QFile::exists(pdf)) << "the card went to the built-in printer";
    EXPECT_TRUE(cups->jobs(false).isEmpty());
    EXPECT_EQ(cups->output(QString::fromLatin1(CupsServer::TraysQueue)), earlier) << "the earlier printout is kept";
}

INSTANTIATE_TEST_SUITE_P(Methods, PrinterGone,
                         ::testing::Values(GoneCase{"Primary", false}, GoneCase{"Alternate", true}), RowName());

TEST_F(PrintCupsTest, SecondaryMethodFeedsFromTheChosenTray) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->mPrintAlt_Click();
    ASSERT_EQ(w.PrintMethod, 2);
    // Zero marks a tray that was not found and is caught by the assertion after the loop. The code
    // is looked up by name, so the test does not depend on the bin numbers.
    int tray2 = 0;
    for (const platform::TrayInfo& t : platform::trays(QString::fromLatin1(CupsServer::TraysQueue)))
        if (t.name == QStringLiteral("Tray 2")) tray2 = t.code;
    ASSERT_GT(tray2, 0);
    // The secondary method takes its printer and tray from these fields, not from the set-up
    // printer the primary method uses.
    w.Printer.DeviceName = QString::fromLatin1(CupsServer::TraysQueue);
    w.Printer.PaperBin = tray2;
    w.printing->MPrint_Click();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    const QList<CupsServer::Job> jobs = cups->completedJobs();
    ASSERT_EQ(jobs.size(), 1);
    // One tray under several spellings: "Tray 2" in the list has bin 258, which becomes
    // InputSlot=2Tray in the job and Tray2 in the command sent to the device. Checking the last
    // one shows that the option had its effect.
    EXPECT_EQ(jobs[0].option(QStringLiteral("InputSlot")), QStringLiteral("2Tray"));
    EXPECT_EQ(CupsServer::pjlTray(cups->output(QString::fromLatin1(CupsServer::TraysQueue))), QStringLiteral("Tray2"));
    const QString pdf = receivedPdf(CupsServer::TraysQueue);
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    EXPECT_NEAR(printtest::drawnImageInches(pdf).width(), 8.0, 0.02);
}

TEST_F(PrintCupsTest, NoTrayChosenSendsNoTrayOption) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->mPrintAlt_Click();
    w.Printer.DeviceName = QString::fromLatin1(CupsServer::TraysQueue);
    // Bin 0 means that no tray was chosen. The job then names no slot and leaves the choice to the
    // queue.
    w.Printer.PaperBin = 0;
    w.printing->MPrint_Click();
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    EXPECT_TRUE(cups->completedJobs()[0].option(QStringLiteral("InputSlot")).isEmpty());
}

TEST_F(PrintCupsTest, SecondaryMethodPrintsOnThePaperChosenForThePrinter) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->mPrintAlt_Click();
    // A5 is narrower than the card's usual width, as the narrow queue shows. Marking the alert as
    // shown keeps it from interrupting this test.
    w.printing->WidthAlertShown = true;
    const QString queue = QString::fromLatin1(CupsServer::TraysQueue);
    const QStringList names = platform::paperNames(queue);
    const QList<int> codes = platform::paperCodes(queue);
    const qsizetype a5 = names.indexOf(QStringLiteral("A5"));
    ASSERT_GE(a5, 0) << names.join(", ").toStdString();
    w.Printer.DeviceName = queue;
    // Names and codes run in parallel, so the position of "A5" gives its number. The assertion
    // above rules out -1.
    w.Printer.PaperSize = codes.at(a5);
    w.printing->MPrint_Click();
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    const QString pdf = receivedPdf(CupsServer::TraysQueue);
    // Reads the page size from the finished PDF, so the paper is checked as it reached the device
    // and not as it was requested.
    const QString info = QString::fromLatin1(printtest::run(QStringLiteral("pdfinfo"), {pdf}));
    // A5 is 420 by 595 points.
    EXPECT_TRUE(info.contains(QStringLiteral("420 x 595"))) << info.toStdString();
}

TEST_F(PrintCupsTest, PrimaryMethodPrintsOnThePaperOfTheSetUp) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    // As the system dialog leaves it: the tray queue with A5 paper.
    ASSERT_TRUE(w.printing->dc);
    // Here the paper is set on the printer object itself, while the secondary method gets it as a
    // number in PaperSize. Measuring again afterwards brings the page width in line with A5 before
    // the card is drawn.
    w.printing->dc->setPageSize(QPageSize(QPageSize::A5));
    w.printing->measure(*w.printing->dc);
    w.printing->MPrint_Click();
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    const QString pdf = receivedPdf(CupsServer::TraysQueue);
    const QString info = QString::fromLatin1(printtest::run(QStringLiteral("pdfinfo"), {pdf}));
    EXPECT_TRUE(info.contains(QStringLiteral("420 x 595"))) << info.toStdString();
}

// The alternate method prints on the runtime's printer, which need not be the printer measured last
// (a set-up with the other method measures its own printer): the card takes the width of the page
// its job really has. Printable widths by hand from the queues' descriptions: A5 is 402 - 18 = 384
// points, 5.33 inches; Letter is 594 - 18 = 576 points, 8.0 inches.
struct JobPageCase {
    const char* name;
    const char* measured;  // the queue last measured into the printer record
    const char* printsOn;  // the runtime's printer
    double measuredWidth;
    double drawnWidth;
};
VEK_ROW_NAMES(JobPageCase, return std::string(row.name);)

class SecondaryJobPage : public PrintCupsTest, public ::testing::WithParamInterface<JobPageCase> {};

TEST_P(SecondaryJobPage, CardTakesThePrintableWidthOfTheJobsPage) {
    START_WITH_SERVER();
    const JobPageCase& c = GetParam();
    MainWindow& w = win();
    QPrinter measured(QPrinter::HighResolution);
    ASSERT_TRUE(platform::setupPrinter(measured, QString::fromLatin1(c.measured)));
    w.printing->measure(measured);
    ASSERT_NEAR(w.Myprinter.PageWidthInches, c.measuredWidth, 0.01);
    w.printing->mPrintAlt_Click();
    ASSERT_EQ(w.PrintMethod, 2);
    w.printing->WidthAlertShown = true;
    w.Printer.DeviceName = QString::fromLatin1(c.printsOn);
    w.Printer.PaperSize = 0;
    w.Printer.PaperBin = 0;
    w.printing->MPrint_Click();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    const QString pdf = receivedPdf(c.printsOn);
    EXPECT_EQ(printtest::pdfPages(pdf), 1);
    EXPECT_NEAR(printtest::drawnImageInches(pdf).width(), c.drawnWidth, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SecondaryJobPage,
    ::testing::Values(JobPageCase{"LetterMeasuredA5Printed", CupsServer::PlainQueue, CupsServer::NarrowQueue, 8.0, 384 / 72.0},
                      JobPageCase{"A5MeasuredLetterPrinted", CupsServer::NarrowQueue, CupsServer::PlainQueue, 384 / 72.0, 8.0}),
    RowName());

// A landscape page set up in the system dialog still gets the card in its own proportions: as wide
// as it may be (8.1 inches) unless the page's 8.0 printable inches of height hold it smaller.
TEST_F(PrintCupsTest, LandscapePageKeepsTheCardsProportions) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    ASSERT_TRUE(w.printing->dc);
    w.printing->dc->setPageOrientation(QPageLayout::Landscape);
    w.printing->measure(*w.printing->dc);
    // Letter turned: 11 by 8.5 inches less the queue's margins turned with the page, a quarter inch
    // at the top and bottom and half an inch at the sides (the sheet's top and bottom).
    ASSERT_NEAR(w.Myprinter.PageWidthInches, 10.0, 0.01);
    ASSERT_NEAR(w.Myprinter.PageHeightInches, 8.0, 0.01);
    const double ratio = double(w.ui->P1->Height()) / w.ui->P1->Width();
    w.printing->MPrint_Click();
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    const QString pdf = receivedPdf(CupsServer::TraysQueue);
    const QSizeF drawn = printtest::drawnImageInches(pdf);
    EXPECT_NEAR(drawn.height() / drawn.width(), ratio, 0.01) << drawn.width() << " x " << drawn.height();
    EXPECT_NEAR(drawn.height(), std::min(8.0, 8.1 * ratio), 0.02);
}

// A print server that takes calls but answers none (stopped) is told to the user within a bound,
// for a print, an export and the printer set-up, and the screen is as it was.
TEST_F(PrintCupsTest, ServerThatDoesNotAnswerIsToldWithinABound) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    const Snapshot before = snapshot();
    ASSERT_TRUE(cups->pause());
    QElapsedTimer clock;
    clock.start();
    w.printing->MPrint_Click();
    w.printing->mPrintToClipboard_Click();
    w.printing->MPrintSetup_Click();
    const qint64 took = clock.elapsed();
    cups->resume();
    EXPECT_LT(took, 30000);
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 3);
    for (const auto& asked : prompts.script.asked)
        EXPECT_TRUE(asked.text.startsWith(QStringLiteral("The print server does not answer"))) << asked.text.toStdString();
    EXPECT_EQ(prompts.script.count(QStringLiteral("printdialog")), 0);
    expectUnchanged(before);
}

// A paused queue takes the job and holds it: the user is told so.
TEST_F(PrintCupsTest, PausedQueueIsTold) {
    START_WITH_SERVER();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    ASSERT_TRUE(cups->run(QStringLiteral("cupsdisable"), {QString::fromLatin1(CupsServer::TraysQueue)}));
    w.printing->MPrint_Click();
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.lastText(), QStringLiteral("The printer \"vektrays\" is paused: the card waits in its queue "
                                                        "and is printed when the printer is resumed."));
    EXPECT_EQ(cups->jobs(false).size(), 1) << "the job is kept";
}

// The printed help in a paused queue is told as the help, not as a card.
TEST_F(PrintCupsTest, HelpInAPausedQueueIsToldAsTheHelp) {
    START_WITH_SERVER();
    MainWindow& w = win();
    ASSERT_TRUE(cups->run(QStringLiteral("cupsdisable"), {QString::fromLatin1(CupsServer::TraysQueue)}));
    w.help->THelp_MouseDown(forms::MouseArgs{2, 0, 20, 0});
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.lastText(), QStringLiteral("The printer \"vektrays\" is paused: the help waits in its queue "
                                                        "and is printed when the printer is resumed."));
    EXPECT_EQ(cups->jobs(false).size(), 1) << "the job is kept";
}

// ---- A print server that stops during a print ----

namespace {

const char* const kSilentMessage =
    "The print server does not answer, so VEK cannot print or export the card now. Please check that the printing "
    "service (CUPS) is running, then try again.";
const char* const kSilentWhileSending =
    "The print server stopped answering while the card was being sent to the printer \"vektrays\", so the card may "
    "not have been printed. Please check that the printing service (CUPS) is running, then try again.";

}  // namespace

// The server stops at one point of the print: the window comes back while it is still stopped,
// with the screen as it was and the user told what became of the card.
struct StopCase {
    const char* name;
    const char* step;     // the point of the print at which the server stops
    const char* message;  // nullptr: nothing to tell, the card was handed over
    bool printed;         // the card is printed once the server goes on
    bool alternate = false;  // the alternate method, whose rebuilds look its printer up
};
VEK_ROW_NAMES(StopCase, return std::string(row.name);)

class ServerStops : public PrintCupsTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ServerStops, WindowComesBackAndTheUserIsTold) {
    START_WITH_SERVER();
    const StopCase& c = GetParam();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    if (c.alternate) w.printing->mPrintAlt_Click();
    const Snapshot before = snapshot();
    QStringList steps;
    w.printing->onStep = [&](const QString& step) {
        steps << step;
        if (step == QLatin1String(c.step)) cups->pause();
    };
    const bool rescued = vektest::ServerRescue::around(*cups, [&] { w.printing->MPrint_Click(); });
    w.printing->onStep = nullptr;
    cups->resume();
    EXPECT_FALSE(rescued) << "the print waited for the stopped server";
    ASSERT_TRUE(steps.contains(QLatin1String(c.step))) << steps.join(", ").toStdString();
    if (c.message) {
        ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
        EXPECT_EQ(prompts.script.lastText(), QString::fromLatin1(c.message));
    } else {
        EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    }
    expectUnchanged(before);
    EXPECT_FALSE(QFile::exists(pdf)) << "the card went to the built-in printer";
    if (c.printed) {
        ASSERT_TRUE(cups->waitForCompletedJobs(1));
        EXPECT_EQ(cups->completedJobs()[0].state, 9);
    } else if (!c.message || QString::fromLatin1(c.message) == QLatin1String(kSilentMessage)) {
        EXPECT_TRUE(cups->jobs(false).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, ServerStops,
    ::testing::Values(StopCase{"InTheRebuildAtPrintSize", "rebuild at print size", kSilentMessage, false},
                      StopCase{"AsTheJobStarts", "start the print job", kSilentMessage, false},
                      StopCase{"AfterTheJobIsCreated", "job created", kSilentWhileSending, false},
                      StopCase{"AfterTheCardIsSent", "document sent", kSilentWhileSending, false},
                      StopCase{"InTheRebuildAtTheUsersSize", "rebuild at the user's size", nullptr, true},
                      StopCase{"AlternateInTheRebuildAtPrintSize", "rebuild at print size", kSilentMessage, false, true},
                      StopCase{"AlternateAsTheJobStarts", "start the print job", kSilentMessage, false, true},
                      StopCase{"AlternateInTheRebuildAtTheUsersSize", "rebuild at the user's size", nullptr, true, true}),
    RowName());

// "Print two cards" with a server that stops before or during the own card: the partner's card is
// not tried, since it would wait for the same server in vain, and the user is told once.
struct BothStopCase {
    const char* name;
    const char* step;       // nullptr: stopped before the print
    const char* message;    // the one message the user sees
    int startWaits;         // how often the print found at its start that the server does not answer
    int ownPrinted;         // own cards printed once the server goes on
    bool alternate = false;
};
VEK_ROW_NAMES(BothStopCase, return std::string(row.name);)

class BothCardsServerStops : public PrintCupsTest, public ::testing::WithParamInterface<BothStopCase> {};

TEST_P(BothCardsServerStops, PartnersCardIsNotTriedAndTheUserIsToldOnce) {
    START_WITH_SERVER();
    const BothStopCase& c = GetParam();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    if (c.alternate) w.printing->mPrintAlt_Click();
    const Snapshot before = snapshot();
    if (!c.step) {
        ASSERT_TRUE(cups->pause());
    }
    w.printing->onStep = [&](const QString& step) {
        if (c.step && step == QLatin1String(c.step)) cups->pause();
    };
    QStringList traced;
    w.trace->onLine = [&](const QString& line) { traced << line; };
    const bool rescued = vektest::ServerRescue::around(*cups, [&] { w.printing->MPrintBoth_Click(); });
    w.printing->onStep = nullptr;
    w.trace->onLine = nullptr;
    cups->resume();
    EXPECT_FALSE(rescued) << "the print waited for the stopped server";
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1) << prompts.script.lastText().toStdString();
    EXPECT_EQ(prompts.script.lastText(), QString::fromLatin1(c.message));
    EXPECT_EQ(traced.count(QStringLiteral("  the print server does not answer")), c.startWaits);
    EXPECT_FALSE(traced.contains(QStringLiteral("MPrintPartner_Click"))) << "the partner's card was tried";
    expectUnchanged(before);
    EXPECT_FALSE(QFile::exists(pdf)) << "a card went to the built-in printer";
    if (c.ownPrinted > 0) {
        ASSERT_TRUE(cups->waitForCompletedJobs(c.ownPrinted));
        EXPECT_EQ(cups->completedJobs().size(), c.ownPrinted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, BothCardsServerStops,
    ::testing::Values(BothStopCase{"StoppedBefore", nullptr, kSilentMessage, 1, 0},
                      BothStopCase{"AsTheOwnJobStarts", "start the print job", kSilentMessage, 0, 0},
                      BothStopCase{"AfterTheOwnJobIsCreated", "job created", kSilentWhileSending, 0, 0},
                      // The own card is handed over and nothing is told of it; the partner's is not
                      // printed, and that is what the user learns.
                      BothStopCase{"AlternateInTheOwnRebuildAtTheUsersSize", "rebuild at the user's size",
                                   kSilentMessage, 0, 1, true}),
    RowName());

// The server is killed at one point of the print: the user is told in plain words, not with the
// error text of the failed call.
struct ServerKillCase {
    const char* name;
    const char* step;
    const char* message;
};
VEK_ROW_NAMES(ServerKillCase, return std::string(row.name);)

class ServerKilled : public PrintCupsTest, public ::testing::WithParamInterface<ServerKillCase> {};

TEST_P(ServerKilled, IsToldInTheUsersWords) {
    START_WITH_SERVER();
    const ServerKillCase& c = GetParam();
    MainWindow& w = win();
    w.printing->WidthAlertShown = true;
    const Snapshot before = snapshot();
    w.printing->onStep = [&](const QString& step) {
        if (step == QLatin1String(c.step)) cups->kill();
    };
    w.printing->MPrint_Click();
    w.printing->onStep = nullptr;
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.lastText(), QString::fromLatin1(c.message));
    expectUnchanged(before);
    EXPECT_FALSE(QFile::exists(pdf)) << "the card went to the built-in printer";
}

INSTANTIATE_TEST_SUITE_P(
    Points, ServerKilled,
    ::testing::Values(
        ServerKillCase{"AsTheJobStarts", "start the print job",
                 "The print server stopped before the card reached the printer \"vektrays\", so the card was not "
                 "printed. Please check that the printing service (CUPS) is running, then try again."},
        ServerKillCase{"AfterTheJobIsCreated", "job created",
                 "The print server stopped while the card was being sent to the printer \"vektrays\", so the card may "
                 "not have been printed. Please check that the printing service (CUPS) is running, then try again."}),
    RowName());

// A print server that does not answer when the program starts does not hold the start up: the
// default printer is measured at the first print, once the server answers, and that print goes to
// it (Letter with the queue's margins: 8.0 by 10.0 inches printable, so no alert).
TEST_F(PrintCupsTest, StartWithASilentServerMeasuresThePrinterAtTheFirstPrint) {
    cups = std::make_unique<CupsServer>();
    VEK_REQUIRE_CUPS(*cups);
    ASSERT_TRUE(cups->pause());
    const bool rescued = vektest::ServerRescue::around(*cups, [&] { startFilled(); });
    cups->resume();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(rescued) << "the start waited for the stopped server";
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    MainWindow& w = win();
    w.printing->MPrint_Click();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0) << prompts.script.lastText().toStdString();
    EXPECT_NEAR(w.Myprinter.PageWidthInches, 8.0, 0.01);
    EXPECT_NEAR(w.Myprinter.PageHeightInches, 10.0, 0.01);
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    EXPECT_EQ(cups->completedJobs()[0].queue, QString::fromLatin1(CupsServer::TraysQueue));
    EXPECT_FALSE(QFile::exists(pdf)) << "the card went to the built-in printer";
}

// The printed help asks the server within the same bounds, and is told in the same words.
TEST_F(PrintCupsTest, HelpPrintWithTheServerStoppedIsTold) {
    START_WITH_SERVER();
    MainWindow& w = win();
    ASSERT_TRUE(cups->pause());
    const bool rescued =
        vektest::ServerRescue::around(*cups, [&] { w.help->THelp_MouseDown(forms::MouseArgs{2, 0, 20, 0}); });
    cups->resume();
    EXPECT_FALSE(rescued) << "the help print waited for the stopped server";
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.lastText(), QString::fromLatin1(kSilentMessage));
}

TEST_F(PrintCupsTest, HelpPrintToAPrinterRemovedSinceStartNamesIt) {
    START_WITH_SERVER();
    MainWindow& w = win();
    ASSERT_TRUE(cups->removeQueue(QString::fromLatin1(CupsServer::TraysQueue)));
    w.help->THelp_MouseDown(forms::MouseArgs{2, 0, 20, 0});
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.lastText(),
              QStringLiteral("The printer \"vektrays\" is no longer installed, so the help was not printed. Please use "
                             "'Printer Setup...' to choose another printer, then try again."));
    EXPECT_FALSE(QFile::exists(pdf)) << "the help went to the built-in printer";
}

// A printer set up after such a start is the one printed on: the default printer that start-up
// could not measure does not replace it. A5 with the queue's margins is 384 points printable.
TEST_F(PrintCupsTest, PrinterSetUpAfterASilentStartIsTheOnePrintedOn) {
    cups = std::make_unique<CupsServer>();
    VEK_REQUIRE_CUPS(*cups);
    ASSERT_TRUE(cups->pause());
    vektest::ServerRescue::around(*cups, [&] { startFilled(); });
    cups->resume();
    ASSERT_FALSE(HasFatalFailure());
    MainWindow& w = win();
    w.printing->dc = platform::newPrinter(QString::fromLatin1(CupsServer::NarrowQueue));
    ASSERT_TRUE(w.printing->dc);
    w.printing->measure(*w.printing->dc);
    prompts.script.msgAnswers = {platform::vbYes};
    w.printing->MPrint_Click();
    EXPECT_NEAR(w.Myprinter.PageWidthInches, 384 / 72.0, 0.01);
    ASSERT_TRUE(cups->waitForCompletedJobs(1));
    EXPECT_EQ(cups->completedJobs()[0].queue, QString::fromLatin1(CupsServer::NarrowQueue));
}
