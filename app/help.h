#pragma once
// The help list: built at start-up, shown by F1 and the Help menu, printable.
class MainWindow;

class Help {
public:
    explicit Help(MainWindow& w) : w(w) {}
    void HelpCreate();
    void MHelp_Click();
    bool showing() const;

private:
    MainWindow& w;
};
