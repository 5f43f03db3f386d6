#include "card/palette.h"

#include "app/mainwindow.h"

void Palette::mColorScheme_Click(int index) {
    w.Traceit(QStringLiteral("mColorScheme_Click %1").arg(index));
    for (int i = 0; i <= w.pens.CustomSchemeIndex; ++i) w.menu(QStringLiteral("mcolorscheme"), i).setChecked(i == index);
    if (index < w.pens.CustomSchemeIndex) w.pens.ColorScheme = index;
}

int Palette::ColorSchemeIndex() {
    for (int i = 0; i <= w.pens.CustomSchemeIndex; ++i)
        if (w.menu(QStringLiteral("mcolorscheme"), i).Checked()) return i;
    return 0;
}

void Palette::SetGlobalColors() { w.Traceit(QStringLiteral("SetGlobalColors")); }
void Palette::ColorSampleMark() {}
void Palette::ColorBut_Click(int) { w.Traceit(QStringLiteral("ColorBut_Click")); }
void Palette::ColorSample_Click(int) {}
void Palette::ColorID_Click(int) {}
void Palette::ColorScroll_Scroll(int) {}
