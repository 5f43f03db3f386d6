#pragma once
// The card view: rebuilds, zoom and fit, keyboard and wheel, and the text options.
#include <QRect>
#include <functional>
#include <memory>

class LevelWarmer;
class MainWindow;
namespace forms { class Label; }
class QObject;
class QString;

class CardView {
public:
    explicit CardView(MainWindow& w);
    ~CardView();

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
    void Form_GotFocus();
    void MouseWheel(long keys, long rotation, long x, long y);
    void PositionSave();
    void PositionRestore() {}
    double GetTaskBarSize(double& left, double& top, double& width, double& height);
    // With a fit mode in force, works the fit factor out again for the window's frame as it is
    // now; a new factor rebuilds the view. True when it did.
    bool refitToFrame();

    // The level a zoom step in (+1) or out (-1) would show now; 0 at the end of the table.
    int levelAfterStep(int direction) const;
    // Makes the neighbouring levels' fonts ready while the program is idle.
    LevelWarmer& warmer() { return *warmer_; }

    // Routes every key of the main window through Form_KeyDown before the focused control sees it.
    void installKeyPreview();

    // The system beep, counted so that the ends of the zoom table can be seen in tests.
    void beep();
    int beeps() const { return beeps_; }

    // ---- the arithmetic, without a window ----

    // The taskbar's rectangle relative to the screen's top-left corner: the strip of the screen
    // that the available area leaves out (empty when none). With strips on several edges the
    // bottom one wins, then top, left, right.
    static QRect taskBarRect(const QRect& screen, const QRect& available);
    // Fit-to-height factor: (screen height - taskbar allowance - window frame height - 8 pixels)
    // / card height, twips throughout; a taskbar whose top is below the screen's top is at the
    // bottom, and only then is its height allowed for.
    static double fitHeightFactor(double screenHeight, const QRect& taskBar, double frameHeight, int twipsPerPixel,
                                  double cardHeight);
    // Fit-to-width factor: (screen width - taskbar allowance - window frame width) / card width;
    // only a taskbar at the left or right edge (top at 0 or above, not wider than high) is allowed for.
    static double fitWidthFactor(double screenWidth, const QRect& taskBar, double frameWidth, int twipsPerPixel,
                                 double cardWidth);
    // Where the zoom table lands when zooming leaves a fit mode: the level to step from.
    static int levelBelowFit(const double* factors, int count, double fit, int current);
    static int levelAboveFit(const double* factors, int count, double fit, int current);
    // Clamping of a scrolled card: the far bound (inner size - card size) is tested first, then 0.
    static double clampScroll(double tentative, double inner, double card);
    // Whether a parked pointer may follow a scroll to (nx, ny) twips: inside the screen and off
    // the taskbar's strip.
    static bool pointerUsable(long long nx, long long ny, double screenWidth, double screenHeight,
                              const QRect& taskBar, int twipsPerPixel);
    // Twips in traces and the diagnostic line: a fraction only where the value has one.
    static QString num(double v);

private:
    enum class TextSize { Smaller, Normal, Larger, Big };
    void fontSizeClick(TextSize size);
    void restyleFields(const std::function<void(forms::Label&)>& style);
    void fitClick(bool toWidth);
    int levelBeforeStep(bool in) const;
    // The factor that fits the card to the screen's width or height less the taskbar and the
    // window's frame.
    double fitFactor(bool toWidth);
    void zoomStep(int direction);
    void carryCardAcross();
    void moveCard(double left, double top);
    void tabRule(int shift);
    void spaceRule();
    void diagnosticLine();
    QRect screenTwips() const;  // the screen's size in twips (width and height used)

    MainWindow& w;
    int beeps_ = 0;
    std::unique_ptr<QObject> keyPreview_;
    std::unique_ptr<LevelWarmer> warmer_;
};
