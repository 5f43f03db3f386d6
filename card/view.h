#pragma once
// The card view: rebuilds, zoom and fit, keyboard and wheel, and the text options.
class MainWindow;

class CardView {
public:
    explicit CardView(MainWindow& w) : w(w) {}
    void RebuildScreenImage();
    void MFitScreenWidth_Click();
    void MFitScreenHeight_Click();
    void MZoomIn_Click();
    void MZoomOut_Click();
    void MSmallerTextFont_Click();
    void mNormalTextFont_Click();
    void mLargerTextFont_Click();
    void mBigTextFont_Click();
    void mFillIn_Click();
    void mBold_Click();
    void mLeftJustify_Click();
    // Keys the main window previews before the focused control; a consumed key comes back as 0.
    void Form_KeyDown(int& keyCode, int& shift);
    void P1_KeyDown(int& keyCode, int& shift);
    void P1_KeyPress(int& keyAscii);
    void MouseWheel(long keys, long rotation, long x, long y);
    void PositionSave();
    void PositionRestore() {}
    double GetTaskBarSize(double& left, double& top, double& width, double& height);

private:
    MainWindow& w;
};
