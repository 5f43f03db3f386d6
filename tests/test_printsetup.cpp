// Printer set-up on the real window against a private CUPS server: the program's own dialog with
// the server's printers, papers and trays, and the system dialog road; what each leaves behind.
#include "platform/printers.h"
#include "print/printing.h"
#include "print/printsetup.h"
#include "app/help.h"
#include "app/settings.h"
#include "support/case_names.h"
#include "support/cupsserver.h"
#include "support/ownerpermissions.h"
#include "support/window_fixture.h"
#include "test_print_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QProcess>
#include <QTimer>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>

using vektest::CupsServer;

namespace {

// The tray queue's trays, as its printer description names them.
const QStringList kTrayQueueTrays = {"Bypass Tray", "Tray 1", "Tray 2", "Tray 3",
                                     "Tray 4",      "Large Capacity Tray", "Auto Select"};

// Each test starts the window with one of the two set-up roads, runs the menu command and then
// compares the runtime's printer, Myprinter and the settings file. Print method 2 leads to the
// program's own dialog, method 3 to the system's.
class PrintSetupTest : public WindowTest {
protected:
    // The server comes first: the window takes its default printer at start-up.
    CupsServer cups;

    void startWindow(bool alternate) {
        start();
        ASSERT_FALSE(ended);
        // mPrintAlt_Click toggles, so it is clicked only when the method is not the wanted one:
        // with alternate true and method 3, true differs from false and one click gives 2.
        if (alternate != (win().PrintMethod == 2)) win().printing->mPrintAlt_Click();
        ASSERT_EQ(win().PrintMethod, alternate ? 2 : 3);
    }

    // Triggers the menu's action instead of calling a handler, so the link from menu to command is
    // tested as well.
    void runSetup() { win().menu(QStringLiteral("MPrintSetup")).action()->trigger(); }

    // Runs the set-up command with the own dialog shown, acting on it through body.
    void withDialog(const std::function<void(frmPrint&)>& body) {
        // Called while runSetup() below is still running, in place of a dialog waiting for the
        // user. What it returns is what the program gets as the dialog's result.
        prompts.script.dialogHandler = [&](QWidget& widget) {
            // A cast to a reference throws when another kind of dialog arrives, so body never
            // works on the wrong one.
            auto& dialog = dynamic_cast<frmPrint&>(widget);
            dialog.show();
            // The list rows have to be laid out on a visible window before mouse clicks can be
            // aimed at them.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            body(dialog);
            const int result = dialog.result();
            // body has to close the dialog with OK or Cancel. If it does not, the failure is
            // recorded and the dialog hidden, so that the command can still finish.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog.hide();
            }
            return result;
        };
        runSetup();
    }

    // Clicks with the mouse instead of setting the row, so that the dialog reacts as it does for a
    // user. The text must match exactly one entry, or the click could land on the wrong one.
    static void clickItem(forms::ListBox& list, const QString& text) {
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString() << " not in " << list.objectName().toStdString();
        // visualItemRect is in the viewport's coordinates, and the viewport is the widget that
        // receives the list's mouse events.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.first()).center());
    }

    static QStringList items(const forms::ListBox& list) {
        QStringList out;
        for (int i = 0; i < list.ListCount(); ++i) out << list.List(i);
        return out;
    }

    static QString selected(const forms::ListBox& list) { return list.List(list.ListIndex()); }

    QByteArray settingsFile() { return home.read(QStringLiteral("VEK.Ini")); }
};

// Myprinter field by field, for "nothing changed".
struct MyprinterCopy {
    // Copies the values out of the record, since the program changes the record in place. A field
    // added to PrinterRecord is compared only if it is added here too.
    explicit MyprinterCopy(const PrinterRecord& p)
        : hdc(p.hdc), x(p.PixPerInchx), y(p.PixPerInchy), ox(p.OffsetX), oy(p.OffsetY), pw(p.PageWidthInches),
          ph(p.PageHeightInches), bits(p.BitsPerPixel), name(p.Devicename), bin(p.PaperBin) {}
    long hdc;
    double x, y, ox, oy, pw, ph;
    int bits;
    QString name;
    int bin;
    bool operator==(const MyprinterCopy&) const = default;
};

// Found by googletest through the type's namespace, so a failed comparison prints readable values.
// It shows the main fields only, while the comparison covers them all.
void PrintTo(const MyprinterCopy& p, std::ostream* os) {
    *os << p.name.toStdString() << " " << p.pw << "x" << p.ph << " @" << p.x << " bin " << p.bin;
}

}  // namespace

TEST_F(PrintSetupTest, OwnDialogListsTheServersPrintersWithPapersAndTrays) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    withDialog([&](frmPrint& d) {
        EXPECT_EQ(d.windowTitle(), QString("Printer Setup"));
        const QStringList printers = items(*d.cbPrinter);
        for (const char* q : {"vektrays", "vekplain", "veknarrow"}) EXPECT_TRUE(printers.contains(q)) << q;
        EXPECT_EQ(printers.last(), QString("VEK PDF Printer"));
        // The three queues of the server and the built-in PDF printer, which comes last.
        EXPECT_EQ(printers.size(), 4);
        EXPECT_EQ(selected(*d.cbPrinter), QString("vektrays")) << "the current printer";
        EXPECT_EQ(items(*d.cbSource), kTrayQueueTrays);
        EXPECT_EQ(selected(*d.cbSource), QString("Bypass Tray"));
        const QStringList papers = items(*d.cbSize);
        for (const char* p : {"Letter", "Legal", "A4", "A5"}) EXPECT_TRUE(papers.contains(p)) << p;
        // No paper has been chosen yet, so the first entry is selected.
        EXPECT_EQ(d.cbSize->ListIndex(), 0);
        // Portrait is ticked, but neither orientation can be changed in this dialog.
        EXPECT_TRUE(d.rbOrientation(0).isChecked());
        EXPECT_FALSE(d.rbOrientation(0).isEnabled());
        EXPECT_FALSE(d.rbOrientation(1).isEnabled());
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
}

struct TrayChoiceCase {
    const char* name;
    const char* printer;
    const char* tray;        // entry clicked in the tray list ("" for none)
    QStringList trayList;    // what the tray list shows
    // Trays are numbered from 256 in list order, so "Tray 2", the third entry, is 258. "Auto
    // Select" has the fixed number 7 and not 262, and a queue without trays gives 0.
    int paperBin;            // the bin number afterwards
    const char* jobOption;   // the job option of that bin
    const char* jobKeyword;
};
VEK_ROW_NAMES(TrayChoiceCase, return std::string(row.name);)

class OwnDialogTray : public PrintSetupTest, public ::testing::WithParamInterface<TrayChoiceCase> {};

// OK keeps the tray and the paper: the runtime's printer, Myprinter, the settings file and the job option.
TEST_P(OwnDialogTray, OkKeepsTheChosenTrayAndPaper) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    const TrayChoiceCase& c = GetParam();
    withDialog([&](frmPrint& d) {
        // The printer comes first because the tray list belongs to it and is filled anew by the
        // choice; a tray clicked earlier would be one of the previous printer's.
        clickItem(*d.cbPrinter, c.printer);
        EXPECT_EQ(items(*d.cbSource), c.trayList);
        // An empty tray name means no click, for the queue whose list holds only "not applicable".
        if (*c.tray) clickItem(*d.cbSource, c.tray);
        clickItem(*d.cbSize, "A5");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        EXPECT_EQ(d.beeps, 0);
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    });
    MainWindow& w = win();
    EXPECT_EQ(w.Printer.DeviceName, QString::fromLatin1(c.printer));
    EXPECT_EQ(w.Printer.PaperBin, c.paperBin);
    EXPECT_EQ(w.Myprinter.PaperBin, c.paperBin);
    EXPECT_EQ(w.Printer.PaperSize, 11) << "A5";
    EXPECT_EQ(w.Printer.Orientation, 1);
    // Turns the bin number back into the option the print job carries: 258 on vektrays gives
    // InputSlot with 2Tray. A queue without trays gives two empty strings, so its job names no
    // tray.
    EXPECT_EQ(platform::trayJobOption(w.Printer.DeviceName, w.Printer.PaperBin),
              std::pair(QByteArray(c.jobOption), QByteArray(c.jobKeyword)));
    const QByteArray ini = settingsFile();
    EXPECT_TRUE(ini.contains("PaperBin=" + QByteArray::number(c.paperBin))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QByteArray("Printer=") + c.printer));
    // A new printer that knows nothing of the dialog, so the A5 page below can only come from what
    // the window kept.
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(setupRuntimePrinter(printer, w));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    // A5 is 420 points wide; less 18 on either side that leaves 384, and 384 / 72 is 5.33 inches.
    EXPECT_NEAR(w.Myprinter.PageWidthInches, 384 / 72.0, 0.01) << "A5 less its 18-point side margins";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnDialogTray,
    ::testing::Values(TrayChoiceCase{"SecondTray", "vektrays", "Tray 2", kTrayQueueTrays, 258, "InputSlot", "2Tray"},
                      TrayChoiceCase{"AutoSelect", "vektrays", "Auto Select", kTrayQueueTrays, 7, "InputSlot", "Auto"},
                      TrayChoiceCase{"QueueWithoutTrays", "vekplain", "", {"not applicable"}, 0, "", ""}),
    RowName());

// Typing a character or pressing Delete in a list changes neither the list nor its selection.
TEST_F(PrintSetupTest, TypingInTheListsChangesNothing) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    withDialog([&](frmPrint& d) {
        // Kept to show that typing in the printer list does not pick another printer either,
        // because a pick there takes effect at once.
        const RuntimePrinter before = win().Printer;
        for (forms::ListBox* list : {d.cbPrinter, d.cbSize, d.cbSource}) {
            SCOPED_TRACE(list->objectName().toStdString());
            const QStringList itemsBefore = items(*list);
            const int rowBefore = list->ListIndex();
            list->setFocus();
            // The first letters of other entries, which a plain list would jump to.
            QString letters;
            // Letters equal to the selected entry's first letter are left out, as they prove less.
            // With vektrays selected the other queues share its small v, and only "VEK PDF
            // Printer" adds a letter, the capital V.
            for (const QString& item : itemsBefore)
                if (!item.startsWith(itemsBefore.at(rowBefore).at(0))) letters += item.at(0);
            ASSERT_FALSE(letters.isEmpty());
            // Up to three letters and then a space, which a plain list would take as part of the
            // search or as a selection key.
            QTest::keyClicks(list, letters.left(3) + " ");
            QTest::keyClick(list, Qt::Key_Delete);
            EXPECT_EQ(items(*list), itemsBefore);
            EXPECT_EQ(list->ListIndex(), rowBefore);
        }
        EXPECT_EQ(win().Printer.DeviceName, before.DeviceName);
        // The navigation keys still move the selection.
        d.cbSize->setFocus();
        // The paper list still stands at entry 0, so one step down gives 1.
        QTest::keyClick(d.cbSize, Qt::Key_Down);
        EXPECT_EQ(d.cbSize->ListIndex(), 1);
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
}

TEST_F(PrintSetupTest, OwnDialogCancelKeepsTheChosenPrinterAndStillMeasures) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    const QByteArray before = settingsFile();
    withDialog([&](frmPrint& d) {
        // Picking a printer is applied on the click itself, while the paper waits for OK. Cancel
        // therefore undoes the paper only, and the printer is measured as after OK.
        clickItem(*d.cbPrinter, "veknarrow");
        clickItem(*d.cbSize, "A5");
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
    });
    MainWindow& w = win();
    EXPECT_EQ(w.Printer.DeviceName, QString("veknarrow")) << "a printer picked in the list stays picked";
    EXPECT_EQ(w.Printer.PaperSize, 0) << "the paper is applied by OK only";
    EXPECT_EQ(w.Myprinter.Devicename, QString("User selected"));
    // The file changes in spite of Cancel, because the picked printer and its new measurements are
    // saved.
    EXPECT_NE(settingsFile(), before);
    EXPECT_TRUE(settingsFile().contains("Printer=veknarrow"));
}

TEST_F(PrintSetupTest, SecondShowingKeepsTheListAndTheSelections) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    withDialog([&](frmPrint& d) {
        clickItem(*d.cbPrinter, "vekplain");
        clickItem(*d.cbSize, "A5");
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    // Added between the two showings, so the dialog would list it only if it read the printers
    // again.
    ASSERT_TRUE(cups.addQueue("veklate", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"));
    frmPrint* first = nullptr;
    withDialog([&](frmPrint& d) {
        first = &d;
        EXPECT_FALSE(items(*d.cbPrinter).contains("veklate")) << "the list was rebuilt";
        EXPECT_EQ(selected(*d.cbPrinter), QString("vekplain"));
        // The paper was never applied, since the first showing was cancelled, yet the list keeps
        // its selection because the dialog object lives on.
        EXPECT_EQ(selected(*d.cbSize), QString("A5"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_EQ(first, &frmPrint::instance(win())) << "one dialog for the run";
    EXPECT_EQ(prompts.script.count("dialog"), 2);
}

TEST_F(PrintSetupTest, NoMatchingPrinterSelectsTheFirst) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    // Set after start-up, so the dialog opens with a name that matches no entry. It then selects
    // the first entry and makes it the runtime's printer, so that list and printer agree.
    win().Printer.DeviceName = QStringLiteral("a printer that is not installed");
    withDialog([&](frmPrint& d) {
        EXPECT_EQ(d.cbPrinter->ListIndex(), 0);
        EXPECT_EQ(win().Printer.DeviceName, d.cbPrinter->List(0));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
}

TEST_F(PrintSetupTest, PrinterThatDisappearsBeforeItIsChosenIsTold) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    withDialog([&](frmPrint& d) {
        // Removed while the dialog is open. The list still holds the name, so the click reaches a
        // queue the server no longer has.
        ASSERT_TRUE(cups.removeQueue("vekplain"));
        clickItem(*d.cbPrinter, "vekplain");
        ASSERT_EQ(prompts.script.count("msgbox"), 1);
        EXPECT_TRUE(prompts.script.lastText().contains("\"vekplain\" is no longer installed"))
            << prompts.script.lastText().toStdString();
        // A failed choice changes nothing: the runtime's printer stays, the selection goes back to
        // it and the tray list still shows its trays.
        EXPECT_EQ(win().Printer.DeviceName, QString("vektrays"));
        EXPECT_EQ(selected(*d.cbPrinter), QString("vektrays"));
        EXPECT_EQ(items(*d.cbSource), kTrayQueueTrays);
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    // OK applied the selected tray, and the first tray has number 256.
    EXPECT_EQ(win().Printer.PaperBin, 256) << "the first tray of the printer still chosen";
}

TEST_F(PrintSetupTest, OkWithTheChosenPrinterGoneIsToldAndStaysOpen) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    withDialog([&](frmPrint& d) {
        // Chosen while it still exists, so the choice itself succeeds and only OK meets the
        // missing queue.
        clickItem(*d.cbPrinter, "vekplain");
        ASSERT_TRUE(cups.removeQueue("vekplain"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(prompts.script.count("msgbox"), 1);
        // The refused OK leaves the dialog open, so Cancel has to close it; withDialog() reports a
        // dialog that is still visible.
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_EQ(win().Printer.PaperSize, 0);
}

// Positions in twips at 15 twips per pixel, worked out by hand: twips / 15, halves up.
struct GeometryCase {
    const char* control;
    QRect pixels;
};

TEST_F(PrintSetupTest, ControlsStandWhereTheFormPutsThem) {
    VEK_REQUIRE_CUPS(cups);
    // Set before the window and the dialog are created, so that the expected pixels do not depend
    // on the screen the test runs on.
    forms::setTwipsPerPixelOverride(15);
    startWindow(true);
    frmPrint& d = frmPrint::instance(win());
    EXPECT_EQ(d.size(), QSize(551, 293));
    const GeometryCase cases[] = {
        {"Label1", {20, 8, 233, 17}},     {"cbPrinter", {20, 28, 233, 155}}, {"Label2", {272, 12, 120, 17}},
        {"cbSize", {272, 28, 120, 246}},  {"Label3", {412, 8, 120, 17}},     {"cbSource", {412, 28, 120, 155}},
        {"cmdOK", {432, 200, 85, 33}},    {"cmdCancel", {432, 244, 85, 33}},
    };
    for (const GeometryCase& c : cases) {
        // Looks the control up by its object name, so the names in the table have to match those
        // the dialog gives its widgets.
        auto* widget = d.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(widget, nullptr) << c.control;
        EXPECT_EQ(widget->geometry(), c.pixels) << c.control;
    }
    EXPECT_EQ(d.rbOrientation(0).geometry(), QRect(92, 208, 89, 25));
    EXPECT_EQ(d.rbOrientation(1).geometry(), QRect(92, 236, 89, 25));
    EXPECT_EQ(d.Label1->text(), QString("Printer"));
    EXPECT_EQ(d.Label2->text(), QString("Paper Size"));
    EXPECT_EQ(d.Label3->text(), QString("Paper Tray"));
    EXPECT_TRUE(d.Label1->font().bold());
    EXPECT_EQ(d.cmdOK->text(), QString("&OK"));
    EXPECT_EQ(d.cmdCancel->text(), QString("&Cancel"));
    EXPECT_EQ(d.rbOrientation(0).text(), QString("Portrait"));
    EXPECT_EQ(d.rbOrientation(1).text(), QString("Landscape"));
    // Tab order: the controls as the focus chain meets them, from the printer list on.
    const QList<QWidget*> order = {d.cbPrinter, d.cbSize, d.cbSource, &d.rbOrientation(0), &d.rbOrientation(1), d.cmdOK,
                                   d.cmdCancel};
    QList<QWidget*> met;
    // The focus chain is a ring that also holds widgets outside the list, such as the dialog
    // itself, so only the expected ones are collected, each at its first meeting.
    for (QWidget* at = d.cbPrinter; met.size() < order.size(); at = at->nextInFocusChain()) {
        if (order.contains(at) && !met.contains(at)) met << at;
        // Stops after one full round. A control missing from the chain then gives a shorter list
        // and a failed comparison instead of an endless loop.
        if (at->nextInFocusChain() == d.cbPrinter) break;
    }
    EXPECT_EQ(met, order);
}

// ---- The system dialog road ----

// Records what the window shows while the system dialog is open.
class WatchingPrompts : public platform::ScriptedPrompts {
public:
    explicit WatchingPrompts(MainWindow& w) : w(w) {}
    bool waitShown = false, hourglass = false, appWide = true;
    QString printerOffered;
    bool printDialog(QPrinter& printer) override {
        waitShown = w.ui->PleaseWait->isVisible();
        // The hourglass is the main window's: the dialog keeps its own pointer.
        hourglass = w.cursor().shape() == Qt::WaitCursor;
        appWide = QGuiApplication::overrideCursor() != nullptr;
        printerOffered = platform::printerNameOf(printer);
        return ScriptedPrompts::printDialog(printer);
    }
    MainWindow& w;
};

TEST_F(PrintSetupTest, SystemDialogCancelChangesNothing) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    WatchingPrompts watch(win());
    platform::setPrompts(&watch);
    watch.printAnswers = {false};
    const MyprinterCopy before(win().Myprinter);
    const QByteArray ini = settingsFile();
    runSetup();
    platform::setPrompts(&prompts.script);
    EXPECT_EQ(watch.count("printdialog"), 1);
    EXPECT_TRUE(watch.waitShown) << "\"Finding Printers...\" while the dialog is open";
    EXPECT_TRUE(watch.hourglass);
    EXPECT_FALSE(watch.appWide) << "the hourglass covers the dialog too";
    EXPECT_NE(win().cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(MyprinterCopy(win().Myprinter), before);
    EXPECT_EQ(settingsFile(), ini);
    EXPECT_FALSE(win().ui->PleaseWait->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(watch.count("msgbox"), 0);
}

struct MeasureCase {
    const char* name;
    const char* defaultQueue;
    bool alternate;           // the own dialog instead of the system one
    double pageWidthInches;   // the printable width of the queue's paper
    bool narrow;              // under 8 inches: the next print asks
};
VEK_ROW_NAMES(MeasureCase, return std::string(row.name);)

class SetupMeasures : public PrintSetupTest, public ::testing::WithParamInterface<MeasureCase> {};

// After a set-up the printer of that set-up is measured: Letter is 576 points wide printable, A5 384.
TEST_P(SetupMeasures, PrinterIsMeasuredAsUserSelected) {
    VEK_REQUIRE_CUPS(cups);
    const MeasureCase& c = GetParam();
    // Comes before the window starts, because the window takes its default printer only then.
    ASSERT_TRUE(cups.setDefault(c.defaultQueue));
    startWindow(c.alternate);
    if (c.alternate) {
        withDialog([&](frmPrint& d) {
            EXPECT_EQ(selected(*d.cbPrinter), QString::fromLatin1(c.defaultQueue));
            // The narrow queue is measured on A5 and the others on Letter. std::string makes this
            // a comparison of text; two char pointers would compare addresses.
            clickItem(*d.cbSize, std::string(c.defaultQueue) == "veknarrow" ? "A5" : "Letter");
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
    } else {
        runSetup();
        ASSERT_EQ(prompts.script.count("printdialog"), 1);
    }
    const PrinterRecord& my = win().Myprinter;
    EXPECT_EQ(my.Devicename, QString("User selected"));
    EXPECT_EQ(my.PixPerInchx, 1200);
    // 18 points are a quarter of an inch, and a quarter of 1200 is 300.
    EXPECT_EQ(my.OffsetX, 300) << "18 points at 1200 dpi";
    EXPECT_NEAR(my.PageWidthInches, c.pageWidthInches, 0.01);
    // Letter is 612 points wide less twice 18, which is 576 points or exactly 8 inches. The limit
    // is "less than 8", so Letter is not narrow, while A5 with 5.33 inches is.
    EXPECT_EQ(my.PageWidthInches < 8.0, c.narrow);
    EXPECT_EQ(my.BitsPerPixel, 24);
    EXPECT_TRUE(settingsFile().contains("User selected"));
    EXPECT_FALSE(win().ui->PleaseWait->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupMeasures,
                         ::testing::Values(MeasureCase{"SystemDialogLetter", "vektrays", false, 8.0, false},
                                           MeasureCase{"SystemDialogNarrow", "veknarrow", false, 384 / 72.0, true},
                                           MeasureCase{"OwnDialogLetter", "vekplain", true, 8.0, false},
                                           MeasureCase{"OwnDialogNarrow", "veknarrow", true, 384 / 72.0, true}),
                         RowName());

// The system dialog's printer is the one the primary method prints on afterwards.
TEST_F(PrintSetupTest, SystemDialogPrinterBecomesThePrimaryPrinter) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    WatchingPrompts watch(win());
    platform::setPrompts(&watch);
    runSetup();
    EXPECT_EQ(watch.printerOffered, QString("vektrays")) << "the dialog opens on the current printer";
    // A second set-up opens on the printer the first one left.
    ASSERT_TRUE(win().printing->dc);
    // Stands in for a user picking another printer in the dialog. It changes the printer the
    // window holds, so the next set-up shows whether the dialog opens on that one or on the
    // server's default.
    platform::setupPrinter(*win().printing->dc, QStringLiteral("vekplain"));
    runSetup();
    platform::setPrompts(&prompts.script);
    EXPECT_EQ(watch.printerOffered, QString("vekplain"));
    // The name the primary method reports must follow the same printer, with no part of the own
    // dialog involved.
    EXPECT_EQ(win().printing->primaryPrinterName(), QString("vekplain"));
}

// After a set-up in the own dialog the primary method prints on the printer just set up, on its paper.
TEST_F(PrintSetupTest, OwnDialogPrinterPrintsWithThePrimaryMethodToo) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    withDialog([&](frmPrint& d) {
        clickItem(*d.cbPrinter, "veknarrow");
        clickItem(*d.cbSize, "A5");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    MainWindow& w = win();
    w.printing->mPrintAlt_Click();
    ASSERT_EQ(w.PrintMethod, 3);
    EXPECT_EQ(w.printing->primaryPrinterName(), QString("veknarrow"));
    w.printing->WidthAlertShown = true;
    w.printing->MPrint_Click();
    EXPECT_EQ(prompts.script.count("msgbox"), 0) << prompts.script.lastText().toStdString();
    ASSERT_TRUE(cups.waitForCompletedJobs(1));
    const QList<CupsServer::Job> jobs = cups.completedJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].queue, QString("veknarrow"));
}

// ---- The next start ----

// The own dialog's printer, remembered in the settings file, is the one the alternate method prints
// on after a restart: that printer is measured, on its own paper. A4 on the tray queue's description
// is printable from 18 to 577 points across and 36 to 806 down: 559 / 72 = 7.764 by 770 / 72 =
// 10.694 inches, under 8 inches, so the first print asks the alert. The default printer is Letter,
// 8.0 inches printable.
TEST_F(PrintSetupTest, RememberedPrinterIsMeasuredOnItsOwnPaperAtTheNextStart) {
    VEK_REQUIRE_CUPS(cups);
    ASSERT_TRUE(cups.addQueue("veka4", "/usr/share/ppd/cupsfilters/Ricoh-PDF_Printer-PDF.ppd", {"PageSize=A4"}));
    startWindow(true);
    withDialog([&](frmPrint& d) {
        clickItem(*d.cbPrinter, "veka4");
        clickItem(*d.cbSize, "A4");
        clickItem(*d.cbSource, "Tray 2");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ASSERT_EQ(win().Printer.DeviceName, QString("veka4"));
    ASSERT_NEAR(win().Myprinter.PageWidthInches, 559 / 72.0, 0.01);

    // The next start.
    w->Ended = true;
    w->close();
    w.reset();
    start();
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    EXPECT_EQ(m.PrintMethod, 2);
    EXPECT_EQ(m.Printer.DeviceName, QString("veka4"));
    EXPECT_EQ(m.Printer.PaperBin, 258) << "Tray 2";
    EXPECT_NEAR(m.Myprinter.PageWidthInches, 559 / 72.0, 0.01);
    EXPECT_NEAR(m.Myprinter.PageHeightInches, 770 / 72.0, 0.01);
    // The diagnostics tell the same: the page in twips, 595 by 842 points of 20 twips (numbers are
    // printed with a blank for their sign).
    m.settings->IniWrite();
    const QByteArray ini = settingsFile();
    EXPECT_TRUE(ini.contains("'     Width:             11900 ")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("'     Height:            16840 ")) << ini.toStdString();
    prompts.script.msgAnswers = {platform::vbNo};
    m.printing->MPrint_Click();
    ASSERT_EQ(prompts.script.count("msgbox"), 1);
    EXPECT_TRUE(prompts.script.lastText().startsWith("Printer's page width is less than 8 inches."))
        << prompts.script.lastText().toStdString();
}

// Paper and tray names are shown whole, however long the printer names them ("Letter (Borderless)",
// "Large Capacity Tray"): every entry's text fits its list without a sideways scroll bar, the lists
// stand side by side without overlapping, and the dialog holds them all.
TEST_F(PrintSetupTest, EveryPaperAndTrayNameShowsWhole) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    for (const char* printer : {"vektrays", "vekplain", "VEK PDF Printer"}) {
        SCOPED_TRACE(printer);
        withDialog([&](frmPrint& d) {
            clickItem(*d.cbPrinter, printer);
            for (forms::ListBox* list : {d.cbSize, d.cbSource}) {
                SCOPED_TRACE(list->objectName().toStdString());
                ASSERT_GT(list->ListCount(), 0);
                const QFontMetrics metrics(list->font());
                for (int i = 0; i < list->ListCount(); ++i)
                    EXPECT_LE(metrics.horizontalAdvance(list->List(i)), list->viewport()->width() - 6)
                        << list->List(i).toStdString();
                EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
                EXPECT_TRUE(d.rect().contains(list->geometry()));
            }
            EXPECT_LT(d.cbPrinter->geometry().right(), d.cbSize->geometry().left());
            EXPECT_LT(d.cbSize->geometry().right(), d.cbSource->geometry().left());
            EXPECT_LT(d.cbSize->geometry().right(), d.cmdOK->geometry().left());
            EXPECT_EQ(d.Label2->x(), d.cbSize->x());
            EXPECT_EQ(d.Label3->x(), d.cbSource->x());
            EXPECT_TRUE(d.rect().contains(d.cmdOK->geometry()));
            EXPECT_TRUE(d.rect().contains(d.cmdCancel->geometry()));
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
    }
}

// ---- The real system dialog, driven as a user does ----

// The pages of a PDF file, as poppler counts them; -1 when it cannot tell.
int printtestPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000)) return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Shows the real print dialog of the set-up command; body acts on it once it is up and closes it.
class RealDialogPrompts : public platform::ScriptedPrompts {
public:
    std::function<void(QPrintDialog&)> body;
    QString title, okText;
    bool printDialog(QPrinter& printer) override {
        asked.push_back({QStringLiteral("printdialog"), printer.printerName(), 0, QString()});
        QTimer::singleShot(0, [this] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no print dialog is up";
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            title = d->windowTitle();
            okText = okButton(*d)->text();
            // Whatever happens, the dialog does not stay up.
            QTimer::singleShot(20000, d, [d] { d->reject(); });
            body(*d);
        });
        return platform::screenPrompts().printDialog(printer);
    }
    static QPushButton* okButton(QPrintDialog& d) {
        return d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }
    // The extra choices are behind "Options >>".
    static void showOptions(QPrintDialog& d) {
        for (QPushButton* b : d.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("Options")) && b->text().contains(QStringLiteral(">>"))) QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(50);
    }
    // Brings the tab holding a widget to the front, as a click on its tab does.
    static void showTabOf(QPrintDialog& d, QWidget* widget) {
        auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("tabs"));
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->widget(i)->isAncestorOf(widget)) continue;
            QTabBar* bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        }
        ASSERT_TRUE(widget->isVisible());
        QTest::qWait(50);  // laid out before it is clicked
    }
    static void choosePrinter(QPrintDialog& d, const QString& name) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(combo, nullptr);
        const int at = combo->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        combo->setFocus();
        while (combo->currentIndex() != at) QTest::keyClick(combo, combo->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
    }
    // Chooses the paper, and landscape when asked, in the printer's Properties window, as a user
    // does: the Properties button, the Page tab, the paper list, the Landscape button, OK.
    static void choosePage(QPrintDialog& d, const QString& paper, bool landscape) {
        auto* properties = d.findChild<QPushButton*>(QStringLiteral("properties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled());
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            auto* turn = window ? window->findChild<QRadioButton*>(QStringLiteral("landscape")) : nullptr;
            auto* sizes = window ? window->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")) : nullptr;
            if (turn && sizes) {
                showTab(*window, sizes);
                const int at = sizes->findText(paper);
                sizes->setFocus();
                while (at >= 0 && sizes->currentIndex() != at)
                    QTest::keyClick(sizes, sizes->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
                // The button reacts on its circle and caption, not across its whole width.
                if (landscape) QTest::mouseClick(turn, Qt::LeftButton, {}, QPoint(8, turn->height() / 2));
                chosen = turn->isChecked() == landscape && sizes->currentText() == paper;
            }
            if (auto* buttons = window ? window->findChild<QDialogButtonBox*>() : nullptr)
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            else if (window)
                window->close();
        });
        QTest::mouseClick(properties, Qt::LeftButton);
        QTest::qWait(50);
        ASSERT_TRUE(chosen) << "the Properties window did not offer " << paper.toStdString()
                            << (landscape ? " in landscape" : "");
    }
    // Brings the tab of a window's tab widget that holds the widget to the front, by a click on it.
    static void showTab(QWidget& window, QWidget* widget) {
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->widget(i)->isAncestorOf(widget)) continue;
                QTabBar* bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            }
        }
        QTest::qWait(50);
    }
    static void typeInto(QLineEdit* edit, const QString& text) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};

class RealPrintDialogTest : public PrintSetupTest {
protected:
    void setUpWith(const std::function<void(QPrintDialog&)>& body) {
        real.body = body;
        platform::setPrompts(&real);
        runSetup();
        platform::setPrompts(&prompts.script);
    }
    void print() {
        win().printing->WidthAlertShown = true;
        platform::setPrompts(&real);
        win().printing->MPrint_Click();
        platform::setPrompts(&prompts.script);
    }
    // After a print that failed the window is as it was: the card of the user's size on show, the
    // same caption, the normal pointer.
    void expectRestored(int zoom, const QString& caption) {
        MainWindow& m = win();
        EXPECT_FALSE(m.flags.Printing);
        EXPECT_EQ(m.zoom.ZoomIndex, zoom);
        EXPECT_EQ(m.windowTitle(), caption);
        EXPECT_TRUE(m.ui->P1->isVisible());
        EXPECT_FALSE(m.ui->P2->isVisible());
        EXPECT_NE(m.cursor().shape(), Qt::WaitCursor);
    }
    // "Print to File (PDF)" chosen in the set-up with a file named there.
    void setUpPrintToFile(const QString& named) {
        setUpWith([&](QPrintDialog& d) {
            RealDialogPrompts::choosePrinter(d, QStringLiteral("Print to File (PDF)"));
            RealDialogPrompts::typeInto(d.findChild<QLineEdit*>(QStringLiteral("filename")), named);
            QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
        });
    }
    // Prints the help list as a user does: the list shown, a right-button press on its first line.
    void printHelp() {
        win().help->MHelp_Click();
        forms::ListBox& list = *win().ui->THelp;
        ASSERT_TRUE(list.isVisible());
        platform::setPrompts(&real);
        QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 3));
        QTest::mouseRelease(list.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 3));
        platform::setPrompts(&prompts.script);
    }
    // The PDF part of what a queue's device received last, as a file of the test.
    QString received(const QString& queue, const QString& name) {
        const QString path = home.home() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(CupsServer::pdfPart(cups.output(queue)));
        return path;
    }
    RealDialogPrompts real;
};

// The set-up form says what it is: its title and its button; the only page is the card's.
TEST_F(RealPrintDialogTest, DialogIsThePrinterSetUpForm) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    int lastPage = 0;
    setUpWith([&](QPrintDialog& d) {
        RealDialogPrompts::showOptions(d);
        lastPage = std::max(d.findChild<QSpinBox*>(QStringLiteral("from"))->maximum(),
                            d.findChild<QSpinBox*>(QStringLiteral("to"))->maximum());
        QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
    });
    EXPECT_EQ(real.title, QStringLiteral("Printer Setup"));
    EXPECT_EQ(real.okText, QStringLiteral("&OK"));
    EXPECT_EQ(lastPage, 1) << "the card has one page";
    EXPECT_EQ(win().Myprinter.Devicename, QStringLiteral("User selected"));
}

// "Print to File (PDF)" with a file named in the dialog: the card goes into that file, a second
// printout beside it, and nothing reaches a queue or the built-in printer's file.
TEST_F(RealPrintDialogTest, PrintToFileSendsTheCardToTheNamedFile) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    const QString named = home.home() + QStringLiteral("/my card.pdf");
    setUpPrintToFile(named);
    ASSERT_EQ(win().printing->setUpFile(), named);
    print();
    EXPECT_EQ(real.count(QStringLiteral("msgbox")), 0) << real.lastText().toStdString();
    ASSERT_TRUE(QFile::exists(named));
    EXPECT_EQ(printtestPages(named), 1);
    EXPECT_FALSE(home.exists(QStringLiteral("VEK printout.pdf")));
    // The next printout goes beside it, and the user is told so once.
    print();
    const QString second = home.home() + QStringLiteral("/my card (2).pdf");
    ASSERT_TRUE(QFile::exists(second));
    ASSERT_EQ(real.count(QStringLiteral("msgbox")), 1);
    EXPECT_TRUE(real.lastText().contains(QStringLiteral("'my card (2).pdf'"))) << real.lastText().toStdString();
    print();
    EXPECT_TRUE(QFile::exists(home.home() + QStringLiteral("/my card (3).pdf")));
    EXPECT_EQ(real.count(QStringLiteral("msgbox")), 1);
    EXPECT_TRUE(cups.jobs(false).isEmpty());
}

// Copies and two-sided printing chosen in the dialog reach the job.
TEST_F(RealPrintDialogTest, CopiesAndSidesChosenInTheDialogGoWithTheJob) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    setUpWith([&](QPrintDialog& d) {
        RealDialogPrompts::choosePrinter(d, QString::fromLatin1(CupsServer::TraysQueue));
        RealDialogPrompts::showOptions(d);
        auto* copies = d.findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_NE(copies, nullptr);
        RealDialogPrompts::showTabOf(d, copies);
        RealDialogPrompts::typeInto(copies->findChild<QLineEdit*>(), QStringLiteral("3"));
        auto* off = d.findChild<QRadioButton*>(QStringLiteral("noDuplex"));
        ASSERT_NE(off, nullptr);
        ASSERT_TRUE(off->isEnabled());
        RealDialogPrompts::showTabOf(d, off);
        off->setFocus();
        QTest::keyClick(off, Qt::Key_Space);
        ASSERT_TRUE(off->isChecked());
        QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
    });
    print();
    ASSERT_TRUE(cups.waitForCompletedJobs(1));
    const QList<CupsServer::Job> jobs = cups.completedJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].option(QStringLiteral("copies")), QStringLiteral("3"));
    EXPECT_EQ(jobs[0].option(QStringLiteral("sides")), QStringLiteral("one-sided"));
    const QByteArray pjl = CupsServer::pjlHeader(cups.output(QString::fromLatin1(CupsServer::TraysQueue)));
    EXPECT_TRUE(pjl.contains("@PJL SET DUPLEX=OFF")) << pjl.toStdString();
}

// Landscape chosen in the printer's Properties window: the server turns the page onto its sheet, and
// the card keeps its own proportions inside the part of the sheet the printer prints. By hand from
// the tray queue's description: every paper has 18 points unprintable at the sides and 36 at the top
// and bottom; turned, those are 36 at the sides and 18 at the top and bottom of the landscape page.
// The card is 2396 by 2488 pixels, at most 8.1 inches (583.2 points) wide, and made smaller when
// taller than the page's printable height.
struct LandscapeCase {
    const char* paper;
    double sheetWidth, sheetHeight;  // the portrait sheet the server prints on, in points
    double cardWidth, cardHeight;    // the card on the landscape page, in inches
};
VEK_ROW_NAMES(LandscapeCase, return std::string(row.paper);)

class LandscapeThroughProperties : public RealPrintDialogTest, public ::testing::WithParamInterface<LandscapeCase> {};

TEST_P(LandscapeThroughProperties, CardKeepsItsProportionsInsideThePrintableArea) {
    VEK_REQUIRE_CUPS(cups);
    const LandscapeCase& c = GetParam();
    startWindow(false);
    setUpWith([&](QPrintDialog& d) {
        RealDialogPrompts::choosePrinter(d, QString::fromLatin1(CupsServer::TraysQueue));
        RealDialogPrompts::choosePage(d, QString::fromLatin1(c.paper), true);
        QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
    });
    print();
    EXPECT_EQ(real.count(QStringLiteral("msgbox")), 0) << real.lastText().toStdString();
    ASSERT_TRUE(cups.waitForCompletedJobs(1));
    const QString pdf = received(QString::fromLatin1(CupsServer::TraysQueue), QStringLiteral("received.pdf"));
    // The sheet as it leaves the printer, read back at 50 dots per inch.
    const int dpi = 50;
    const QImage sheet = printtest::rasterise(pdf, dpi);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_NEAR(sheet.width(), c.sheetWidth / 72 * dpi, 1.0);
    EXPECT_NEAR(sheet.height(), c.sheetHeight / 72 * dpi, 1.0);
    const QRect ink = printtest::inkBounds(sheet);
    ASSERT_TRUE(ink.isValid());
    // Turned onto the sheet, the card's height runs across it and its width down it. Its ink stops
    // a few hundredths of an inch inside the picture.
    const double across = ink.width() / double(dpi), down = ink.height() / double(dpi);
    EXPECT_NEAR(across, c.cardHeight, 0.1) << across << " x " << down;
    EXPECT_NEAR(down, c.cardWidth, 0.1) << across << " x " << down;
    // Nothing of it falls where the printer cannot print (a card that fills the printable width
    // shades the pixel at its edge).
    const QRectF printable(18.0 / 72 * dpi, 36.0 / 72 * dpi, (c.sheetWidth - 36) / 72 * dpi, (c.sheetHeight - 72) / 72 * dpi);
    EXPECT_TRUE(printable.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                                 << ink.height() << " on a sheet of " << sheet.width() << "x" << sheet.height();
}

// Letter and Legal turned: 720 or 936 by 576 points printable, so the card is 8.0 inches high and
// 8.0 / 1.0384 = 7.70 wide. A4 turned: 770 by 559, 7.76 high and 7.48 wide. A5 turned: 523 by 384,
// 5.33 high and 5.14 wide.
INSTANTIATE_TEST_SUITE_P(Papers, LandscapeThroughProperties,
                         ::testing::Values(LandscapeCase{"Letter", 612, 792, 7.70, 8.0},
                                           LandscapeCase{"Legal", 612, 1008, 7.70, 8.0},
                                           LandscapeCase{"A4", 595, 842, 7.48, 7.76},
                                           LandscapeCase{"A5", 420, 595, 5.14, 5.33}),
                         RowName());

// The printer set up in the system dialog, with the paper chosen there, is the one that prints after
// the alternate method is ticked, and the printed help goes there too. The default printer is the
// tray queue, on Letter; A5 is 420 by 595 points.
struct SetUpPrinterCase {
    const char* name;
    const char* queue;
    const char* paper;  // chosen in the Properties window; "" keeps the queue's own (A5 on the narrow queue)
};
VEK_ROW_NAMES(SetUpPrinterCase, return std::string(row.name);)

class SystemSetUpPrints : public RealPrintDialogTest, public ::testing::WithParamInterface<SetUpPrinterCase> {};

TEST_P(SystemSetUpPrints, WithTheAlternateMethodAndForTheHelp) {
    VEK_REQUIRE_CUPS(cups);
    const SetUpPrinterCase& c = GetParam();
    const QString queue = QString::fromLatin1(c.queue);
    startWindow(false);
    setUpWith([&](QPrintDialog& d) {
        RealDialogPrompts::choosePrinter(d, queue);
        if (*c.paper) RealDialogPrompts::choosePage(d, QString::fromLatin1(c.paper), false);
        QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
    });
    win().printing->mPrintAlt_Click();
    ASSERT_EQ(win().PrintMethod, 2);
    // The n-th job of the server went to the set-up queue, on A5, without a message; its PDF.
    auto arrived = [&](int n, const char* file) {
        EXPECT_EQ(real.count(QStringLiteral("msgbox")), 0) << real.lastText().toStdString();
        EXPECT_TRUE(cups.waitForCompletedJobs(n));
        const QList<CupsServer::Job> jobs = cups.completedJobs();
        EXPECT_EQ(jobs.size(), n);
        if (jobs.size() >= n) {
            EXPECT_EQ(jobs[n - 1].queue, queue);
        }
        const QString pdf = received(queue, QString::fromLatin1(file));
        const QString info = QString::fromLatin1(printtest::run(QStringLiteral("pdfinfo"), {pdf}));
        EXPECT_TRUE(info.contains(QStringLiteral("420 x 595"))) << file << ": " << info.toStdString();
        return pdf;
    };
    print();
    arrived(1, "card.pdf");
    printHelp();
    const QString help = arrived(2, "help.pdf");
    EXPECT_TRUE(QString::fromLatin1(printtest::run(QStringLiteral("pdftotext"), {help, QStringLiteral("-")}))
                    .contains(QStringLiteral("REPORTING PROBLEMS")));
}

INSTANTIATE_TEST_SUITE_P(Printers, SystemSetUpPrints,
                         ::testing::Values(SetUpPrinterCase{"NarrowQueue", CupsServer::NarrowQueue, ""},
                                           SetUpPrinterCase{"TrayQueueOnA5", CupsServer::TraysQueue, "A5"}),
                         RowName());

// A file named under "Print to File (PDF)" gets the card with the alternate method ticked too.
TEST_F(RealPrintDialogTest, PrintToFileHoldsWithTheAlternateMethod) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    const QString named = home.home() + QStringLiteral("/my card.pdf");
    setUpPrintToFile(named);
    win().printing->mPrintAlt_Click();
    ASSERT_EQ(win().PrintMethod, 2);
    print();
    EXPECT_EQ(real.count(QStringLiteral("msgbox")), 0) << real.lastText().toStdString();
    ASSERT_TRUE(QFile::exists(named));
    EXPECT_EQ(printtestPages(named), 1);
    EXPECT_FALSE(home.exists(QStringLiteral("VEK printout.pdf")));
    EXPECT_TRUE(cups.jobs(false).isEmpty());
}

// The printed help on the papers of the private queues, at their margins, and of the built-in
// printer: no page holds only a part's closing lines (blank lines, the "(End of normal
// instructions)" remark, the rule), the designer's part starts a page of its own, and no line runs
// past the printable area (its right edge from the queue's description; the paper's edge for the
// built-in printer, whose pages are wide enough for every line at full size). On the
// queue's Letter (720 points printable) the first part's closing lines would take the second page,
// and on its ISO B5 (636 points) the list's last blank line a fourth; Executive (Borderless) has no
// margins at all.
struct HelpPaperCase {
    const char* name;
    const char* printer;
    const char* paper;
    double rightEdge;  // where the printable area ends across the page, in points from its left edge
};
VEK_ROW_NAMES(HelpPaperCase, return std::string(row.name);)

class HelpOnPaper : public RealPrintDialogTest, public ::testing::WithParamInterface<HelpPaperCase> {};

TEST_P(HelpOnPaper, LinesAreWholeAndNoPageHoldsClosingLinesAlone) {
    VEK_REQUIRE_CUPS(cups);
    const HelpPaperCase& c = GetParam();
    const QString printer = QString::fromLatin1(c.printer);
    startWindow(false);
    MainWindow& w = win();
    const qsizetype at = platform::paperNames(printer).indexOf(QString::fromLatin1(c.paper));
    ASSERT_GE(at, 0) << c.paper;
    ASSERT_TRUE(platform::setupPrinter(*w.printing->dc, printer, platform::paperCodes(printer).at(at)));
    printHelp();
    QString pdf;
    if (platform::isBuiltinPrinter(printer)) {
        pdf = home.data() + QStringLiteral("/VEK printout.pdf");
    } else {
        ASSERT_TRUE(cups.waitForCompletedJobs(1));
        pdf = cups.completedJobs().at(0).documentPath;
    }
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    const QString text = QString::fromUtf8(printtest::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();  // after the last page's end
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        bool content = false;
        for (const QString& line : pages[i].split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.isEmpty() || t.startsWith(QStringLiteral("__")) || (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))))
                continue;
            content = true;
        }
        EXPECT_TRUE(content) << "page " << i + 1 << " of " << pages.size() << " holds: " << pages[i].simplified().toStdString();
    }
    int design = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].contains(QStringLiteral("CHANGING THE CARD LAYOUT WITH THE 'DESIGN' MENU"))) design = i;
    ASSERT_GT(design, 0);
    EXPECT_TRUE(pages[design].trimmed().startsWith(QStringLiteral("CHANGING THE CARD LAYOUT")));
    EXPECT_TRUE(pages[design - 1].contains(QStringLiteral("MORE INFORMATION")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Website (click here)")));
    // Every word where it can be printed: poppler gives each word's box in points.
    const QString boxes = QString::fromUtf8(printtest::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    int words = 0;
    double right = 0;
    QString rightmost;
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto hit = m.next();
        ++words;
        if (hit.captured(2).toDouble() > right) {
            right = hit.captured(2).toDouble();
            rightmost = hit.captured(3);
        }
    }
    EXPECT_GT(words, 500);
    EXPECT_LE(right, c.rightEdge + 0.5) << "'" << rightmost.toStdString() << "' runs past the printable area";
}

INSTANTIATE_TEST_SUITE_P(Papers, HelpOnPaper,
                         ::testing::Values(HelpPaperCase{"QueueLetter", CupsServer::PlainQueue, "Letter", 594},
                                           HelpPaperCase{"QueueA4", CupsServer::PlainQueue, "A4", 577},
                                           HelpPaperCase{"QueueA5", CupsServer::PlainQueue, "A5", 402},
                                           HelpPaperCase{"QueueLegal", CupsServer::PlainQueue, "Legal", 594},
                                           HelpPaperCase{"QueueIsoB5", CupsServer::PlainQueue, "ISO B5", 480},
                                           HelpPaperCase{"QueueExecutiveBorderless", CupsServer::PlainQueue,
                                                         "Executive (Borderless)", 522},
                                           HelpPaperCase{"BuiltinLetter", "VEK PDF Printer", "Letter", 612},
                                           HelpPaperCase{"BuiltinA4", "VEK PDF Printer", "A4", 595},
                                           HelpPaperCase{"BuiltinLegal", "VEK PDF Printer", "Legal", 612}),
                         RowName());
// A server that stops while the own dialog is open: the choice that asks it is told within seconds,
// the dialog closes as by Cancel, and the window is the user's again.
TEST_F(PrintSetupTest, OwnDialogWithTheServerStoppingIsToldAndCloses) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    bool rescued = false;
    withDialog([&](frmPrint& d) {
        ASSERT_TRUE(cups.pause());
        rescued = vektest::ServerRescue::around(cups, [&] { clickItem(*d.cbPrinter, "vekplain"); });
    });
    cups.resume();
    EXPECT_FALSE(rescued) << "the dialog waited for the stopped server";
    ASSERT_EQ(prompts.script.count("msgbox"), 1);
    EXPECT_EQ(prompts.script.lastText(),
              QStringLiteral("The print server does not answer, so VEK cannot print or export the card now. Please "
                             "check that the printing service (CUPS) is running, then try again."));
}

// "Print to File (PDF)" needs no queue: with the queues removed after the set-up the card still goes
// into the file's series, and the earlier printout is kept as it was.
TEST_F(RealPrintDialogTest, PrintToFileGoesOnWhenTheQueuesAreRemoved) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    const QString named = home.home() + QStringLiteral("/my card.pdf");
    setUpPrintToFile(named);
    print();
    ASSERT_TRUE(QFile::exists(named));
    const QByteArray first = home.read(QStringLiteral("my card.pdf"));
    for (const char* queue : {CupsServer::TraysQueue, CupsServer::PlainQueue, CupsServer::NarrowQueue})
        ASSERT_TRUE(cups.removeQueue(QString::fromLatin1(queue)));
    print();
    ASSERT_EQ(real.count(QStringLiteral("msgbox")), 1) << real.lastText().toStdString();
    EXPECT_TRUE(real.lastText().contains(QStringLiteral("'my card (2).pdf'"))) << real.lastText().toStdString();
    EXPECT_EQ(printtestPages(home.home() + QStringLiteral("/my card (2).pdf")), 1);
    EXPECT_EQ(home.read(QStringLiteral("my card.pdf")), first) << "the earlier printout is kept";
    EXPECT_TRUE(cups.jobs(false).isEmpty());
}


// ---- Bad input ----

// The file named under "Print to File (PDF)" cannot be written by the time the card is printed: its
// folder is gone, is a regular file now, or takes no new files (root too). The user is told what
// went wrong and where, the window is as before, and the printout already in the folder is kept.
void removeFolder(const QString& f) { QDir(f).removeRecursively(); }
void folderBecomesAFile(const QString& f) {
    QDir().rename(f, f + QStringLiteral(".moved"));
    QFile file(f);
    if (file.open(QIODevice::WriteOnly)) file.write("not a folder");
}
void folderReadOnly(const QString& f) { QFile::setPermissions(f, QFile::ReadOwner | QFile::ExeOwner); }

struct UnwritableCase {
    const char* name;
    void (*spoil)(const QString& folder);
    const char* earlierIn;  // the folder that holds the earlier printout afterwards; none when it went
    bool help;              // the help is printed instead of the card
};
VEK_ROW_NAMES(UnwritableCase, return std::string(row.name);)

class UnwritableSetUpFile : public RealPrintDialogTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableSetUpFile, IsToldAndKeepsTheEarlierPrintout) {
    VEK_REQUIRE_CUPS(cups);
    const UnwritableCase& c = GetParam();
    startWindow(false);
    const QString folder = home.home() + QStringLiteral("/printouts");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString named = folder + QStringLiteral("/my card.pdf");
    setUpPrintToFile(named);
    print();
    ASSERT_TRUE(QFile::exists(named));
    QFile first(named);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray earlier = first.readAll();
    first.close();
    c.spoil(folder);
    MainWindow& w = win();
    const int zoom = w.zoom.ZoomIndex;
    const QString caption = w.windowTitle();
    {
        // Root meets the folder's owner bits like any user.
        OwnerPermissionsOnly asUser;
        ASSERT_TRUE(asUser.ok());
        if (c.help)
            printHelp();
        else
            print();
    }
    ASSERT_EQ(real.count(QStringLiteral("msgbox")), 1);
    const QString told = real.lastText();
    // It names what was printed, the file it meant to write (the named one, or the next of its
    // series) and its folder.
    EXPECT_TRUE(told.startsWith(QStringLiteral("VEK could not save ") + (c.help ? "the help" : "the card") +
                                QStringLiteral(" as a PDF file: 'my card")) &&
                told.contains(QStringLiteral(".pdf' in '") + folder + QStringLiteral("' could not be written")))
        << told.toStdString();
    expectRestored(zoom, caption);
    // The earlier printout is whole, and nothing else was left beside it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!c.earlierIn) return;
    const QString holder = home.home() + QLatin1Char('/') + QString::fromLatin1(c.earlierIn);
    QFile again(holder + QStringLiteral("/my card.pdf"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), earlier);
    EXPECT_EQ(QDir(holder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("my card.pdf")});
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableSetUpFile,
                         ::testing::Values(UnwritableCase{"FolderRemoved", removeFolder, nullptr, false},
                                           UnwritableCase{"FolderIsAFile", folderBecomesAFile, "printouts.moved", false},
                                           UnwritableCase{"FolderReadOnly", folderReadOnly, "printouts", false},
                                           UnwritableCase{"HelpFolderRemoved", removeFolder, nullptr, true},
                                           UnwritableCase{"HelpFolderIsAFile", folderBecomesAFile, "printouts.moved", true},
                                           UnwritableCase{"HelpFolderReadOnly", folderReadOnly, "printouts", true}),
                         RowName());

// A queue that rejects jobs, found out only when the card or the help is sent: the user is told, by
// either print method, and the window is as before.
// The server's reason ("Destination "vekplain" is not accepting jobs.") ends the sentence.
struct RejectingCase {
    const char* name;
    bool alternate;
    bool help;
};
VEK_ROW_NAMES(RejectingCase, return std::string(row.name);)

class RejectingQueue : public RealPrintDialogTest, public ::testing::WithParamInterface<RejectingCase> {};

TEST_P(RejectingQueue, IsToldAndTheWindowIsRestored) {
    VEK_REQUIRE_CUPS(cups);
    const RejectingCase& c = GetParam();
    startWindow(false);
    setUpWith([&](QPrintDialog& d) {
        RealDialogPrompts::choosePrinter(d, QString::fromLatin1(CupsServer::PlainQueue));
        QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
    });
    if (c.alternate) win().printing->mPrintAlt_Click();
    ASSERT_TRUE(cups.refuseJobs(QString::fromLatin1(CupsServer::PlainQueue)));
    MainWindow& w = win();
    const int zoom = w.zoom.ZoomIndex;
    const QString caption = w.windowTitle();
    if (c.help)
        printHelp();
    else
        print();
    ASSERT_EQ(real.count(QStringLiteral("msgbox")), 1);
    // What was refused, and the server's reason, which names the queue, as one sentence.
    const QString told = real.lastText();
    EXPECT_TRUE(told.startsWith(QStringLiteral("The printer did not accept the ") + (c.help ? "help" : "card") +
                                QStringLiteral(": Destination \"vekplain\" is not accepting jobs. Printer Error #")))
        << told.toStdString();
    expectRestored(zoom, caption);
    EXPECT_TRUE(cups.jobs(false).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, RejectingQueue,
                         ::testing::Values(RejectingCase{"PrimaryMethod", false, false},
                                           RejectingCase{"AlternateMethod", true, false},
                                           RejectingCase{"Help", false, true}),
                         RowName());

// A server that stops while the system dialog is open: choosing a printer there gives up within
// seconds instead of freezing the window, the user is told, and the set-up is not taken.
TEST_F(RealPrintDialogTest, ServerStoppingWhileTheDialogIsOpenIsToldAndChangesNothing) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(false);
    ASSERT_TRUE(win().printing->dc);
    const QString before = platform::printerNameOf(*win().printing->dc);
    const bool rescued = vektest::ServerRescue::around(cups, [&] {
        setUpWith([&](QPrintDialog& d) {
            ASSERT_TRUE(cups.pause());
            RealDialogPrompts::choosePrinter(d, QStringLiteral("vekplain"));
            QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
        });
    });
    cups.resume();
    EXPECT_FALSE(rescued) << "the dialog waited for the stopped server";
    ASSERT_EQ(real.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(real.lastText(),
              QStringLiteral("The print server does not answer, so VEK cannot print or export the card now. Please "
                             "check that the printing service (CUPS) is running, then try again."));
    ASSERT_TRUE(win().printing->dc);
    EXPECT_EQ(platform::printerNameOf(*win().printing->dc), before);
    EXPECT_NE(win().Myprinter.Devicename, QStringLiteral("User selected"));
}

// The own dialog shown again after the system dialog set up another printer shows that printer, with
// its own papers and trays, so that its OK gives the printer a paper of its own.
TEST_F(RealPrintDialogTest, OwnDialogAfterASystemSetUpShowsThatPrinter) {
    VEK_REQUIRE_CUPS(cups);
    startWindow(true);
    withDialog([&](frmPrint& d) {
        clickItem(*d.cbPrinter, "vektrays");
        clickItem(*d.cbSize, "Legal");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    win().printing->mPrintAlt_Click();
    ASSERT_EQ(win().PrintMethod, 3);
    setUpWith([&](QPrintDialog& d) {
        RealDialogPrompts::choosePrinter(d, QString::fromLatin1(CupsServer::NarrowQueue));
        QTest::mouseClick(RealDialogPrompts::okButton(d), Qt::LeftButton);
    });
    win().printing->mPrintAlt_Click();
    ASSERT_EQ(win().PrintMethod, 2);
    const QString narrow = QString::fromLatin1(CupsServer::NarrowQueue);
    withDialog([&](frmPrint& d) {
        EXPECT_EQ(selected(*d.cbPrinter), narrow);
        EXPECT_EQ(items(*d.cbSize), platform::paperNames(narrow));
        EXPECT_EQ(items(*d.cbSource), QStringList{QStringLiteral("not applicable")});
        clickItem(*d.cbSize, "A5");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    const PrinterRecord& my = win().Myprinter;
    EXPECT_EQ(win().Printer.DeviceName, narrow);
    EXPECT_EQ(win().Printer.PaperSize, platform::paperCodes(narrow).at(platform::paperNames(narrow).indexOf("A5")));
    EXPECT_NEAR(my.PageWidthInches, 384 / 72.0, 0.01);
}
