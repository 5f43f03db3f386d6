#include "card/fitting.h"

#include <algorithm>
#include <vector>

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
    // A text is at least as wide as its beginning, so a long text whose beginning is already too wide
    // is not measured whole: fitting stays cheap however long the text is.
    auto tooWide = [&](const QString& font, double size) {
        for (qsizetype n = 256; 2 * n < text.size(); n *= 4)
            if (measure(font, size, request.bold, request.italic, text.left(n)) > request.width) return true;
        return measure(font, size, request.bold, request.italic, text) > request.width;
    };

    FitResult fit{settings.normalFont, take(settings.normalFont, sizeOfCode(request.sizeCode, settings))};
    if (!measure || !tooWide(fit.font, fit.size)) return fit;

    fit.font = settings.narrowFont;
    fit.size = take(fit.font, fit.size);
    const double bound = settings.sizeSmall / 2;
    // The sizes it steps through, found without measuring. Each step starts from the size the font
    // took. `asked` keeps falling even when the font rounds a step back up to where it was, so the
    // stepping cannot stall; a size must stay above zero.
    std::vector<double> steps{fit.size};
    for (double asked = fit.size; steps.back() > bound;) {
        asked = std::min(asked, steps.back()) - 0.5;
        if (asked <= 0) break;
        steps.push_back(take(fit.font, asked));
    }
    // A text too wide at the last step is too wide at every larger size, so it ends there at once;
    // otherwise at the first step where it fits.
    if (tooWide(fit.font, steps.back()))
        fit.size = steps.back();
    else
        fit.size = *std::find_if(steps.begin(), steps.end(), [&](double size) { return !tooWide(fit.font, size); });
    return fit;
}

}  // namespace card
