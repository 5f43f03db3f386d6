#pragma once
// The rule by which a text field's caption is fitted into its label: the normal text font at the
// size of the field's size code when the caption plus one blank fits, otherwise the narrow text
// font, stepped down half a point at a time until it fits or reaches half the small size.
// Pure: text is measured, and font sizes are taken, through callbacks.
#include <QString>
#include <functional>

namespace card {

struct FitSettings {
    QString normalFont;  // every fit starts from it
    QString narrowFont;  // for a caption that does not fit
    double sizeSmall = 11;   // size code 1 and any unknown code; half of it bounds the stepping
    double sizeMedium = 14;  // size code 2
    double sizeLarge = 18;   // size code 3
};

struct FitRequest {
    QString caption;     // measured as it stands (source form: an escape counts as "^" and its letter)
    double width = 0;    // the label's width, in the units the measure callback returns
    int sizeCode = 1;
    bool bold = false;
    bool italic = false;
};

struct FitResult {
    QString font;
    double size = 0;
    bool operator==(const FitResult&) const = default;
};

// Width of text in the given font.
using MeasureText =
    std::function<double(const QString& font, double size, bool bold, bool italic, const QString& text)>;
// The size a font really takes when it is asked for `size` (a font system may round it).
// When not given, every size is taken as asked.
using TakenSize = std::function<double(const QString& font, double size)>;

// The starting size of a size code.
double sizeOfCode(int sizeCode, const FitSettings& settings);

FitResult fitText(const FitRequest& request, const FitSettings& settings, const MeasureText& measure,
                  const TakenSize& taken = {});

}  // namespace card
