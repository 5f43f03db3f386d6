#pragma once
// Pen colours, colour schemes and the custom colour panel.
class MainWindow;

class Palette {
public:
    explicit Palette(MainWindow& w) : w(w) {}
    void mColorScheme_Click(int index);
    int ColorSchemeIndex();
    void SetGlobalColors();
    void ColorSampleMark();
    void ColorBut_Click(int index);
    void ColorSample_Click(int index);
    void ColorID_Click(int index);
    void ColorScroll_Scroll(int index);

private:
    MainWindow& w;
};
