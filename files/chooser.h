#pragma once
// The card chooser panel and its list popup.
class MainWindow;

class Chooser {
public:
    explicit Chooser(MainWindow& w) : w(w) {}
    // Shows the chooser and waits until OK or Cancel; returns true when a name was accepted.
    bool Run(bool saving);
    void BOK_Click();
    void BCancel_Click();
    bool showing() const;

private:
    MainWindow& w;
};
