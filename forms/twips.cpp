/*
 * Works out how many twips one pixel spans, from the primary screen's logical dpi unless an
 * override is set.
 */
#include "forms/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace forms {

namespace {
int overrideTpp = 0;
int overrideTppY = 0;

int measured(bool vertical = false) {
    double dpi = 96.0;
    if (auto* screen = QGuiApplication::primaryScreen())
        dpi = vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX();
    if (dpi <= 0) return 15;
    // 120 dpi gives 1440 / 120 = 12; at 360 dpi the result is 4, below the limit of 5, so 15 is
    // returned.
    int tpp = int(std::lround(1440.0 / dpi));
    return tpp < 5 ? 15 : tpp;
}
}  // namespace

int twipsPerPixel() { return overrideTpp > 0 ? overrideTpp : measured(); }
int screenTwipsPerPixelX() { return twipsPerPixel(); }
int screenTwipsPerPixelY() {
    if (overrideTppY > 0) return overrideTppY;
    return overrideTpp > 0 ? overrideTpp : measured(true);
}
void setTwipsPerPixelOverride(int tpp) { overrideTpp = tpp; }
void setScreenTwipsPerPixelYOverride(int tpp) { overrideTppY = tpp; }

}  // namespace forms
