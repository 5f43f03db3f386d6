#pragma once
// Scale, pens, window placement and font sizes (the layout build's steps 600 to 1250).
class MainWindow;

class ScreenSetup {
public:
    explicit ScreenSetup(MainWindow& w) : w(w) {}
    void run(int& step);

private:
    MainWindow& w;
};
