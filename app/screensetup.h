#pragma once
// Scale, pens, window placement and font sizes (the layout build's steps 600 to 1250).
class MainWindow;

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

private:
    void placeWindow(int& step);
    void fontSizes(int& step);
    MainWindow& w;
};
