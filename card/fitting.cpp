#include "card/fitting.h"

#include <algorithm>

namespace card {

double sizeOfCode(int sizeCode, const FitSettings& settings) {
    switch (sizeCode) {
    case 2: return settings.sizeMedium;
    case 3: return settings.sizeLarge;
    default: return settings.sizeSmall;
    }
}

FitResult fitText(const FitRequest& request, const FitSettings& settings, const MeasureText& measure,
                  const TakenSize& taken) {
    auto take = [&](const QString& font, double size) { return taken ? taken(font, size) : size; };
    // The blank keeps the last character clear of the label's edge.
    const QString text = request.caption + QLatin1Char(' ');
    auto tooWide = [&](const QString& font, double size) {
        return measure(font, size, request.bold, request.italic, text) > request.width;
    };

    FitResult fit{settings.normalFont, take(settings.normalFont, sizeOfCode(request.sizeCode, settings))};
    if (!measure || !tooWide(fit.font, fit.size)) return fit;

    fit.font = settings.narrowFont;
    fit.size = take(fit.font, fit.size);
    const double bound = settings.sizeSmall / 2;
    // Each step starts from the size the font took. `asked` keeps falling even when the font rounds a
    // step back up to where it was, so the loop cannot stall; a size must stay above zero.
    double asked = fit.size;
    while (tooWide(fit.font, fit.size) && fit.size > bound) {
        asked = std::min(asked, fit.size) - 0.5;
        if (asked <= 0) break;
        fit.size = take(fit.font, asked);
    }
    return fit;
}

}  // namespace card
