#pragma once
// Printing, image export and the clipboard copy through one pipeline; printer set-up.
class MainWindow;

class Printing {
public:
    explicit Printing(MainWindow& w) : w(w) {}
    void MPrint_Click();
    void MPrintPartner_Click();
    void MPrintBoth_Click();
    void MPrintSetup_Click();
    void MMono_Click();
    void MColor_Click();
    void mPrintAlt_Click();
    void mPrintToDisk_Click(int index);
    void mPrintToClipboard_Click();
    // Printer measurement from the default printer at start-up; raises when there is none.
    void MeasureDefaultPrinter(int& step);
    // Cancels a print job still open and releases the printer.
    void ReleasePrinter();

private:
    MainWindow& w;
};
