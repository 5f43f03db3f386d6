#pragma once
// The layout designer: design mode, the Design menu and the layout definition writer.
class MainWindow;

class Designer {
public:
    explicit Designer(MainWindow& w) : w(w) {}
    void MSmall_Click();
    void MMedium_Click();
    void MLarge_Click();
    void MBlack_Click();
    void MRed_Click();
    void MBlue_Click();
    void MCheck_Click();
    void MCircle_Click();
    void MText_Click();
    void MShowShapes_Click();
    void MShowDesignMenu_Click();
    void MSetTabs_Click();
    void MAutoAdjust_Click();
    void MSaveShapes_Click();
    void mpopDesignColor_Click(int item);

private:
    MainWindow& w;
};
