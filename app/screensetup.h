#pragma once
// Scale, pens, window placement and font sizes (the layout build's steps 600 to 1250).
#include "app/layoutbuild.h"

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWindow>

class MainWindow;
class QWidget;

class ScreenSetup {
public:
    explicit ScreenSetup(MainWindow& w) : w(w) {}
    // Runs the steps in order; step holds the one in force. A text font that cannot be used ends
    // the program (step 1100).
    void run(int& step);

    // A font is unusable on the card when one line of it ("|") is taller than 5% of the card.
    static bool tooTall(double lineHeight, double cardHeight);

    // The area the window may take and where it goes, all in twips; the taskbar in screen pixels.
    struct Placement {
        double availableWidth = 0, availableHeight = 0;
        double left = 0;
        bool moveToLeftEdge = false;  // a taskbar on the right edge
        bool belowTopTaskbar = false;
        double top = 0;               // used when belowTopTaskbar
    };
    static Placement placement(double screenWidth, double screenHeight, int twipsPerPixel, double taskL,
                               double taskT, double taskW, double taskH, double frameWidth, double frameHeight,
                               double cardWidth, double cardHeight);

    // The client rectangle of a window wanted at outer (frame included): the outer rectangle is
    // cut to the available area's size and moved into it, so that the frame, title bar and all,
    // stays inside the area; frame is what the desktop draws around the client.
    static QRect clientInside(const QRect& available, const QMargins& frame, const QRect& outer);
    // The frame the desktop draws around the window, as the window system reports it now (none
    // before a desktop has framed the window).
    static QMargins frame(const QWidget& w);
    // A frame as measured: while the desktop is still framing the window, the frame may measure
    // smaller than the window (negative edges), and then no frame is known yet.
    static QMargins knownFrame(const QMargins& measured);

    // The window has moved or been shown. A desktop reports the frame it draws only after the
    // window is first shown: once a window placed without a frame has one, it is placed again
    // with it (a fit factor, which allows for the frame, is worked out again first), as soon as
    // nothing else is being built.
    void windowMoved();

    // The small text size before the scale: the text size option's.
    float smallTextBase() const;
    // The point sizes the fonts really take for the marks' and the texts' size codes at a scale.
    static LayoutBuild::GlyphSizes sizesAt(float scale, float smallBase);
    // The scale of the layout on a card picture this wide (twips), as the picture box takes it.
    static float scaleAt(double cardWidthTwips, int twipsPerPixel);
    // Watches the window's surface (made anew when the window's kind changes) for those moves.
    void watchFrame();

private:
    void placeWindow(int& step);
    void placeForFrame();
    bool framedSincePlaced() const;
    // Fits the card to the window's frame again as soon as nothing else is being built.
    void refitWhenIdle();
    void fontSizes(int& step);
    MainWindow& w;
    QMargins placedFrame_;  // the frame the window was last placed with
    QPointer<QWindow> watched_;  // the window surface whose moves are watched
    bool placeScheduled_ = false;
};
