#include "print/printsetup.h"

#include "app/mainwindow.h"
#include "app/settings.h"
#include "forms/font.h"
#include "forms/geometry.h"
#include "platform/errors.h"
#include "platform/printers.h"
#include "platform/printjob.h"
#include "platform/prompts.h"
#include "print/busypointer.h"
#include "print/printing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace {

// A key code as KeyDown receives it; among the characters KeyPress receives, 46 would be a full
// stop.
const int KeyDelete = 46;

// The runtime's printer when it is replaced by another: that printer's own paper, tray and colour.
void takePrinter(RuntimePrinter& p, const QString& name) {
    if (p.DeviceName == name) return;
    p.DeviceName = name;
    p.PaperBin = 0;
    p.PaperSize = 0;
    p.Orientation = 1;
    p.ColorMode = platform::printsInColour(name) ? 2 : 1;
}

// The orientation and colour mode of the runtime's printer.
void applyRuntimeChoices(QPrinter& printer, const MainWindow& w) {
    printer.setPageOrientation(w.Printer.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (w.Printer.ColorMode == 2)
        printer.setColorMode(QPrinter::Color);
    else if (w.Printer.ColorMode == 1)
        printer.setColorMode(QPrinter::GrayScale);
}

// The runtime's printer becomes the one the system dialog set up, with its paper, tray, orientation
// and colour, so that the alternate method prints there too.
void takeDialogPrinter(RuntimePrinter& p, QPrinter& chosen) {
    const QString name = platform::printerNameOf(chosen);
    if (name.isEmpty()) return;
    takePrinter(p, name);
    const QString paper = chosen.pageLayout().pageSize().name();
    const QStringList papers = platform::paperNames(name);
    const QList<int> codes = platform::paperCodes(name);
    // By name, which tells a paper's variants apart, else by its paper number.
    qsizetype at = papers.indexOf(paper);
    const int number = chosen.pageLayout().pageSize().windowsId();
    if (at < 0 && number > 0) at = codes.indexOf(number);
    p.PaperSize = at >= 0 && at < codes.size() ? codes.at(at) : 0;
    p.PaperBin = 0;
    const platform::JobOptions options = platform::dialogJobOptions(chosen);
    for (const platform::TrayInfo& tray : platform::trays(name))
        for (const auto& [option, value] : options)
            if (option == tray.option && value == tray.keyword) p.PaperBin = tray.code;
    p.Orientation = chosen.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    p.ColorMode = chosen.colorMode() == QPrinter::Color ? 2 : 1;
}

}  // namespace

QString runtimePrinterName(const MainWindow& w) {
    // An empty name stands for the default printer, which is looked up at every call and not
    // stored here.
    return w.Printer.DeviceName.isEmpty() ? platform::defaultPrinterName() : w.Printer.DeviceName;
}

bool setupRuntimePrinter(QPrinter& printer, const MainWindow& w) {
    if (!platform::setupPrinter(printer, runtimePrinterName(w), w.Printer.PaperSize)) return false;
    applyRuntimeChoices(printer, w);
    return true;
}

std::unique_ptr<QPrinter> newRuntimePrinter(const MainWindow& w) {
    std::unique_ptr<QPrinter> printer = platform::newPrinter(runtimePrinterName(w), w.Printer.PaperSize);
    if (printer) applyRuntimeChoices(*printer, w);
    return printer;
}

// ---------------------------------------------------------------------------------------------
// The dialog

frmPrint& frmPrint::instance(MainWindow& w) {
    // The lookup matches the object name that the constructor sets; if the two differed, every
    // call would build another dialog.
    if (auto* f = w.findChild<frmPrint*>(QStringLiteral("frmPrint"), Qt::FindDirectChildrenOnly)) return *f;
    return *new frmPrint(w);
}

// Builds the controls and leaves the three lists empty for Form_Load. In the initialiser the outer
// w is the member and the inner one the parameter.
frmPrint::frmPrint(MainWindow& w) : QDialog(&w), w(w) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Printer Setup"));
    setModal(true);
    // Sizes are in twips: at 15 twips per pixel, 8265 by 4395 comes to 551 by 293 pixels.
    setFixedSize(forms::toPx(8265), forms::toPx(4395));

    forms::Font headingFont;
    headingFont.Name = QStringLiteral("Arial");
    headingFont.Size = 9.75;
    headingFont.Bold = true;
    const QFont heading = forms::toQFont(headingFont, forms::twipsPerPixel());
    auto label = [&](const char* name, const char* text, double l, double t, double wd, double h) {
        auto* lb = new QLabel(QString::fromLatin1(text), this);
        lb->setObjectName(QString::fromLatin1(name));
        lb->setFont(heading);
        forms::moveTwips(*lb, l, t, wd, h, 1);
        return lb;
    };
    auto list = [&](const char* name, double l, double t, double wd, double h) {
        auto* lb = new forms::ListBox(this, QString::fromLatin1(name));
        lb->setSelectionMode(QAbstractItemView::SingleSelection);
        lb->Move(l, t, wd, h);
        return lb;
    };
    Label1 = label("Label1", "Printer", 300, 120, 3500, 255);
    cbPrinter = list("cbPrinter", 300, 420, 3495, 2325);
    Label2 = label("Label2", "Paper Size", 4080, 180, 1800, 255);
    cbSize = list("cbSize", 4080, 420, 1800, 3690);
    Label3 = label("Label3", "Paper Tray", 6180, 120, 1800, 255);
    cbSource = list("cbSource", 6180, 420, 1800, 2325);

    // The copier has to be in place before Load(1) asks for the second button. Both buttons are
    // children of the dialog, so Qt keeps them mutually exclusive, and cmdOK_Click can read button
    // 0 alone.
    rbOrientation.setCopier([this](QRadioButton&, int) { return std::make_unique<QRadioButton>(this); });
    rbOrientation.setTemplate(std::make_unique<QRadioButton>(this));
    rbOrientation.Load(1);
    const char* captions[] = {"Portrait", "Landscape"};
    for (int i = 0; i < 2; ++i) {
        QRadioButton& rb = rbOrientation(i);
        rb.setObjectName(QStringLiteral("rbOrientation"));
        rb.setProperty("Index", i);
        rb.setText(QString::fromLatin1(captions[i]));
        forms::moveTwips(rb, 1380, i == 0 ? 3120 : 3540, 1335, 375, 1);
    }
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    forms::moveTwips(*cmdOK, 6480, 3000, 1275, 495, 1);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    forms::moveTwips(*cmdCancel, 6480, 3660, 1275, 495, 1);

    // Every call places its second widget after its first, so the chain must be built in order
    // from the printer list to Cancel.
    setTabOrder(cbPrinter, cbSize);
    setTabOrder(cbSize, cbSource);
    setTabOrder(cbSource, &rbOrientation(0));
    setTabOrder(&rbOrientation(0), &rbOrientation(1));
    setTabOrder(&rbOrientation(1), cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // Any change of the printer list's selection chooses that printer: mouse, arrow keys or program.
    connect(cbPrinter, &QListWidget::currentRowChanged, this, [this](int) { cbPrinter_Click(); });
    cbPrinter->KeyDown = [this](int& k, int& s) { cbPrinter_KeyDown(k, s); };
    cbPrinter->KeyPress = [this](int& a) { cbPrinter_KeyPress(a); };
    cbSize->KeyDown = [this](int& k, int& s) { cbSize_KeyDown(k, s); };
    cbSize->KeyPress = [this](int& a) { cbSize_KeyPress(a); };
    cbSource->KeyDown = [this](int& k, int& s) { cbSource_KeyDown(k, s); };
    cbSource->KeyPress = [this](int& a) { cbSource_KeyPress(a); };
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmPrint::load() {
    if (!loaded_) {
        Form_Load();
        return;
    }
    // The lists stay as they were left, unless the system dialog has set up another printer since:
    // then they show that printer, so that OK gives it a paper and a tray of its own.
    const QString current = runtimePrinterName(w);
    const int index = cbPrinter->ListIndex();
    if (index >= 0 && cbPrinter->List(index) == current) return;
    const QList<QListWidgetItem*> found = cbPrinter->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) cbPrinter->setListIndex(cbPrinter->row(found.first()));
}

void frmPrint::showEvent(QShowEvent* e) {
    // Covers a showing that was not preceded by load(); after secondary() has loaded the dialog
    // this does nothing.
    load();
    QDialog::showEvent(e);
}

// QDialog's close handling calls reject() and ignores the close if the dialog is still visible
// afterwards, so the hide() reached through here is needed.
void frmPrint::reject() { cmdCancel_Click(); }

bool frmPrint::askServer(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const platform::PrinterMessage& e) {
        // Nothing can be chosen from a server that does not answer: the dialog closes as by Cancel.
        w.Traceit(QStringLiteral("  frmPrint: ") + e.description());
        w.printing->tell(e);
        setResult(QDialog::Rejected);
        hide();
        return false;
    }
}

void frmPrint::Form_Load() {
    w.Traceit(QStringLiteral("frmPrint Form_Load"));
    // A load the print server did not answer is made again at the next showing.
    loaded_ = askServer([&] { loadLists(); });
}

void frmPrint::loadLists() {
    const QString current = runtimePrinterName(w);
    int position = 0;
    {
        const QSignalBlocker quiet(cbPrinter);
        cbPrinter->Clear();
        const QStringList names = platform::printerNames();
        for (int i = 0; i < names.size(); ++i) {
            cbPrinter->AddItem(names.at(i));
            if (names.at(i) == current) position = i + 1;
        }
    }
    // The current printer, or the first when the current one is not installed.
    const int index = position > 0 ? position - 1 : 0;
    if (index < cbPrinter->ListCount()) cbPrinter->setListIndex(index);
    rbOrientation(0).setChecked(true);
    rbOrientation(0).setEnabled(false);
    rbOrientation(1).setEnabled(false);
    if (index < cbPrinter->ListCount()) takePrinter(w.Printer, cbPrinter->List(index));
    w.Printer.Orientation = 1;
    populatePaperSource();
    populatePaperSize();
}

void frmPrint::selectPrinterAt(int index) {
    // Putting the highlight back must not count as a new choice, or cbPrinter_Click would run
    // again from within itself.
    const QSignalBlocker quiet(cbPrinter);
    cbPrinter->setListIndex(index);
}

void frmPrint::cbPrinter_Click() {
    w.Traceit(QStringLiteral("cbPrinter_Click"));
    askServer([&] { choosePrinter(); });
}

void frmPrint::choosePrinter() {
    const int index = cbPrinter->ListIndex();
    if (index < 0) return;
    const QString name = cbPrinter->List(index);
    if (!printerStillThere(name)) {
        // The choice did not happen: the list shows the runtime's printer again.
        const QList<QListWidgetItem*> current = cbPrinter->findItems(w.Printer.DeviceName, Qt::MatchExactly);
        if (!current.isEmpty()) selectPrinterAt(cbPrinter->row(current.first()));
        return;
    }
    takePrinter(w.Printer, name);
    populatePaperSource();
    populatePaperSize();
}

void frmPrint::fitLists() {
    // The paper and tray lists are as wide as the form makes them, or wider when a name of the
    // printer would not fit: the lists and buttons to their right move over and the dialog grows.
    auto needed = [](const forms::ListBox& list) {
        const QFontMetrics metrics(list.font());
        int widest = 0;
        for (int i = 0; i < list.ListCount(); ++i) widest = std::max(widest, metrics.horizontalAdvance(list.List(i)));
        const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
        return widest + 2 * list.frameWidth() + scrollBar + 12;
    };
    const int gap = forms::toPx(300);
    const int sizeWidth = std::max(forms::toPx(1800), needed(*cbSize));
    const int sourceWidth = std::max(forms::toPx(1800), needed(*cbSource));
    cbSize->resize(sizeWidth, cbSize->height());
    Label2->resize(std::max(Label2->width(), sizeWidth), Label2->height());
    const int sourceLeft = std::max(forms::toPx(6180), cbSize->geometry().right() + 1 + gap);
    const int shift = sourceLeft - forms::toPx(6180);
    cbSource->setGeometry(sourceLeft, cbSource->y(), sourceWidth, cbSource->height());
    Label3->move(sourceLeft, Label3->y());
    cmdOK->move(forms::toPx(6480) + shift, cmdOK->y());
    cmdCancel->move(forms::toPx(6480) + shift, cmdCancel->y());
    const int right = std::max({cbSource->geometry().right(), cmdOK->geometry().right()}) + 1;
    setFixedSize(std::max(forms::toPx(8265), right + forms::toPx(285)), height());
}

void frmPrint::populatePaperSource() {
    w.Traceit(QStringLiteral("populatePaperSource"));
    cbSource->Clear();
    const QStringList names = platform::trayNames(w.Printer.DeviceName);
    // A printer without trays has nothing to choose: one entry says so, and OK still works.
    if (names.isEmpty())
        cbSource->AddItem(QStringLiteral("not applicable"));
    for (const QString& n : names) cbSource->AddItem(n);
    cbSource->setListIndex(0);
    fitLists();
}

void frmPrint::populatePaperSize() {
    w.Traceit(QStringLiteral("populatePaperSize"));
    cbSize->Clear();
    for (const QString& n : platform::paperNames(w.Printer.DeviceName)) cbSize->AddItem(n);
    if (cbSize->ListCount() > 0) cbSize->setListIndex(0);
    fitLists();
}

bool frmPrint::printerStillThere(const QString& name) {
    if (platform::printerExists(name)) return true;
    platform::MsgBox(QStringLiteral("The printer \"%1\" is no longer installed. Please choose another printer.").arg(name),
                     platform::vbExclamation);
    return false;
}

void frmPrint::cmdOK_Click() {
    w.Traceit(QStringLiteral("cmdOK_Click"));
    askServer([&] { applyChoices(); });
}

void frmPrint::applyChoices() {
    if (!printerStillThere(w.Printer.DeviceName)) return;
    if (cbSize->ListCount() == 0 || cbSource->ListCount() == 0) {
        ++beeps;
        QApplication::beep();
        return;
    }
    w.Printer.Orientation = rbOrientation(0).isChecked() ? 1 : 2;
    const QList<int> papers = platform::paperCodes(w.Printer.DeviceName);
    const int paper = cbSize->ListIndex();
    if (paper >= 0 && paper < papers.size()) w.Printer.PaperSize = papers.at(paper);
    const QList<int> trays = platform::trayCodes(w.Printer.DeviceName);
    const int tray = cbSource->ListIndex();
    if (!trays.isEmpty() && tray >= 0 && tray < trays.size()) w.Printer.PaperBin = trays.at(tray);
    setResult(QDialog::Accepted);
    hide();
}

void frmPrint::cmdCancel_Click() {
    w.Traceit(QStringLiteral("cmdCancel_Click"));
    // Paper and tray selections are not stored, but a printer picked in the list is already in
    // w.Printer and stays there.
    setResult(QDialog::Rejected);
    hide();
}

// The lists take no typing: the selection moves only by mouse and the navigation keys.
void frmPrint::cbPrinter_KeyDown(int& keyCode, int&) {
    // Other keys pass unchanged, so the arrow keys still move the selection.
    if (keyCode == KeyDelete) keyCode = 0;
}
void frmPrint::cbPrinter_KeyPress(int& keyAscii) { keyAscii = 0; }
void frmPrint::cbSize_KeyDown(int& keyCode, int&) {
    if (keyCode == KeyDelete) keyCode = 0;
}
void frmPrint::cbSize_KeyPress(int& keyAscii) { keyAscii = 0; }
void frmPrint::cbSource_KeyDown(int& keyCode, int&) {
    if (keyCode == KeyDelete) keyCode = 0;
}
void frmPrint::cbSource_KeyPress(int& keyAscii) { keyAscii = 0; }

// ---------------------------------------------------------------------------------------------
// The command

void PrinterSetup::MPrintSetup_Click() {
    w.Traceit(QStringLiteral("MPrintSetup_Click, Method=%1").arg(w.PrintMethod));
    trapped(w, QStringLiteral("MPrintSetup_Click"), [&] {
        const platform::PrintServerCalls calls;
        w.printing->newAction();
        if (!w.printing->printServerAnswers()) return;
        try {
            if (w.PrintMethod == 3)
                primary();
            else
                secondary();
        } catch (const platform::PrinterMessage& e) {
            w.Traceit(QStringLiteral("  MPrintSetup_Click: ") + e.description());
            w.printing->tell(e);
        }
    });
}

void PrinterSetup::primary() {
    forms::TextBox& wait = *w.ui->PleaseWait;
    BusyPointer busy(w);
    wait.move(0, 0);
    wait.ZOrder(0);
    wait.show();
    MainWindow::DoEvents();
    // The dialog opens on the printer of the last set-up, as it was left.
    std::unique_ptr<QPrinter> printer;
    Printing& printing = *w.printing;
    bool accepted = false;
    QString told;
    try {
        if (printing.dc) {
            printer = platform::newPrinter(platform::printerNameOf(*printing.dc));
            if (printer) {
                printer->setPageLayout(printing.dc->pageLayout());
                printer->setColorMode(printing.dc->colorMode());
            }
        } else {
            printer = platform::newPrinter(printing.primaryPrinterName());
        }
        // That printer is gone: the dialog opens on the one Qt chooses.
        if (!printer) printer = platform::newDefaultPrinter();
        // Qt's dialog asks the server on this thread, where only this bound holds.
        const platform::BoundedDialogCalls dialogCalls;
        accepted = platform::prompts().printDialog(*printer);
        if (dialogCalls.gaveUp()) {
            // What the dialog offered after the server stopped answering is not the server's.
            platform::detail::noteSilent();
            throw platform::PrintServerSilent();
        }
    } catch (const platform::PrinterMessage& e) {
        told = e.description();
    } catch (const std::exception& e) {
        w.Traceit(QStringLiteral("  MPrintSetup_Click: the printer dialog failed: %1").arg(QString::fromLocal8Bit(e.what())));
        accepted = false;
    }
    busy.done();
    wait.hide();
    MainWindow::DoEvents();
    if (!told.isEmpty()) throw platform::PrinterMessage(told);
    if (!accepted) return;  // Cancel: nothing changes
    printing.dc = std::move(printer);
    printing.SetUpFileWritten = false;
    printing.DialogChoices = true;
    // The printer just set up is the one that prints, whichever method is ticked afterwards.
    takeDialogPrinter(w.Printer, *printing.dc);
    w.Myprinter.hdc = 1;
    printing.measure(*printing.dc);
    if (w.Printer.ColorMode == 2) w.Myprinter.BitsPerPixel = 24;
    w.Myprinter.Devicename = QStringLiteral("User selected");
    w.settings->IniWrite();
}

void PrinterSetup::secondary() {
    frmPrint& dialog = frmPrint::instance(w);
    dialog.load();
    // Lists the print server did not give are no dialog to show.
    if (!dialog.loaded()) return;
    platform::prompts().execDialog(dialog);
    // OK or Cancel, the printer is measured as it now stands.
    if (!w.printing->measureRuntimePrinter())
        platform::raise(platform::ErrNoPrinter,
                        QStringLiteral("The printer \"%1\" is not installed.").arg(runtimePrinterName(w)));
    w.Myprinter.hdc = 1;
    w.Myprinter.PaperBin = w.Printer.PaperBin;
    // The printer just set up is the one that prints, whichever method is ticked afterwards (the
    // printed help follows the primary method's printer).
    std::unique_ptr<QPrinter> printer = newRuntimePrinter(w);
    if (printer) {
        w.printing->dc = std::move(printer);
        w.printing->DialogChoices = false;
        w.printing->SetUpFileWritten = false;
    }
    w.Myprinter.Devicename = QStringLiteral("User selected");
    w.settings->IniWrite();
}
