#pragma once
// Positions and sizes of windows, controls and fields are kept in twips (1/1440 inch),
// as the program's layout arithmetic expects; the screen's twips per pixel converts them.

namespace forms {

// Twips per pixel of the screen: 1440 / logical dpi, rounded (15 at 96 dpi). Tests may override it.
int twipsPerPixel();
// The same figure as the system reports it (the divisor of px()); equals twipsPerPixel() here.
int screenTwipsPerPixelX();
// The screen's vertical twips per pixel; the pixels of a screen need not be square.
int screenTwipsPerPixelY();
void setTwipsPerPixelOverride(int tpp);  // 0 removes the override
void setScreenTwipsPerPixelYOverride(int tpp);  // 0 removes it: the vertical figure follows the horizontal

// Twips to whole pixels with a half pixel going up.
inline int toPx(double twips, int tpp) {
    double v = twips / tpp;
    return v >= 0 ? int(v + 0.5) : -int(-v + 0.5);
}
inline int toPx(double twips) { return toPx(twips, twipsPerPixel()); }
inline double toTwips(double pixels) { return pixels * twipsPerPixel(); }

}  // namespace forms
