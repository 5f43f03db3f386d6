#pragma once
// The card document: its modified state, caption and time stamp, and the file commands.
class MainWindow;

class CardFiles {
public:
    explicit CardFiles(MainWindow& w) : w(w) {}
    void SetMod();
    void ResetMod();
    bool CheckMod();  // true = cancel what you were about to do
    void SetCaption();
    void MakeTimeStamp();
    void PositionTimeStamp();
    void MNew_Click();
    void MOpen_Click();
    void GetCardFile();
    void MSave_Click();
    void MSaveAs_Click();
    void mDocsFolder_Click();

private:
    MainWindow& w;
    bool writeFailed_ = false;  // the last card write failed (and the user was told)
};
