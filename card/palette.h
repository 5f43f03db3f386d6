#pragma once
// Pen colours, colour schemes and the custom colour panel.
class MainWindow;

class Palette {
public:
    explicit Palette(MainWindow& w);
    void mColorScheme_Click(int index);
    int ColorSchemeIndex();
    void SetGlobalColors();
    void ColorSampleMark();
    void ColorBut_Click(int index);
    void ColorSample_Click(int index);
    void ColorID_Click(int index);
    void ColorScroll_Scroll(int index);
    // The layout's own colour of every mark, text field and suit symbol (templates included),
    // kept before any scheme is applied so that the standard scheme can bring them back.
    void takeStandardColors();

    // The six preset swatch colours.
    static long swatchColor(int i);
    // The red, green and blue parts of a packed colour.
    static int red(long c) { return int(c & 255); }
    static int green(long c) { return int((c / 256) & 255); }
    static int blue(long c) { return int((c / 65536) & 255); }

private:
    void designPanel();
    void showPanel();
    void takeWorkingColor(long c);
    void setSliders(long c);
    MainWindow& w;
};
