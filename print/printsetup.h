#pragma once
// Printer set-up: the command of the File menu and the program's own "Printer Setup" dialog, which
// picks the runtime's printer (MainWindow::Printer) with its paper and tray.
#include "forms/controlarray.h"
#include "forms/listbox.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <functional>
#include <memory>

class MainWindow;
class QPrinter;

// The runtime's printer (MainWindow::Printer): its device, or the default printer when none is set.
QString runtimePrinterName(const MainWindow& w);
// Sets up a QPrinter as the runtime's printer (MainWindow::Printer) stands: its printer (the default
// when none is set), paper, orientation and colour mode; false when that printer is not installed.
bool setupRuntimePrinter(QPrinter& printer, const MainWindow& w);
// The same printer made within the print server's bound; null when that printer is not installed.
std::unique_ptr<QPrinter> newRuntimePrinter(const MainWindow& w);

// The dialog: one instance for the window's lifetime, loaded at its first showing; OK and Cancel
// only hide it, so a later showing finds the lists as they were left.
class frmPrint : public QDialog {
    Q_OBJECT
public:
    static frmPrint& instance(MainWindow& w);  // made on first use, owned by the window
    explicit frmPrint(MainWindow& w);

    // Runs Form_Load unless the dialog is loaded already; a loaded dialog shows the runtime's
    // printer when a system set-up has chosen another one since.
    void load();
    bool loaded() const { return loaded_; }

    void Form_Load();
    void cbPrinter_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void populatePaperSource();
    void populatePaperSize();
    void cbPrinter_KeyDown(int& keyCode, int& shift);
    void cbPrinter_KeyPress(int& keyAscii);
    void cbSize_KeyDown(int& keyCode, int& shift);
    void cbSize_KeyPress(int& keyAscii);
    void cbSource_KeyDown(int& keyCode, int& shift);
    void cbSource_KeyPress(int& keyAscii);

    QLabel* Label1;
    forms::ListBox* cbPrinter;
    QLabel* Label2;
    forms::ListBox* cbSize;
    QLabel* Label3;
    forms::ListBox* cbSource;
    forms::ControlArray<QRadioButton> rbOrientation;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    int beeps = 0;  // OK refused for an empty list (counted for tests, besides the beep itself)

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;  // Esc and the close box act as Cancel

private:
    // Runs a step that asks the print server; one it does not answer is told and closes the dialog.
    bool askServer(const std::function<void()>& body);
    void loadLists();
    void choosePrinter();
    void applyChoices();
    // The printer is still installed; otherwise says so.
    bool printerStillThere(const QString& name);
    void selectPrinterAt(int index);
    // Widens the paper and tray lists to their longest names, moving what stands to their right.
    void fitLists();

    MainWindow& w;
    bool loaded_ = false;
};

// The File menu's printer set-up, by the print method in force.
class PrinterSetup {
public:
    explicit PrinterSetup(MainWindow& w) : w(w) {}
    void MPrintSetup_Click();

private:
    void primary();
    void secondary();
    MainWindow& w;
};
