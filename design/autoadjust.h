#pragma once
// Auto-adjust's searches on the card picture, without a window: the line search that puts a
// checkmark into its printed box and a text field just above its printed line, and the centring
// of a circle on the printed shape inside it. Positions and sizes are twips; one screen pixel is
// p twips, and the search windows scale with the card's scale S.
#include <QImage>
#include <QString>

namespace design {

// The card picture's pixels as the searches read and paint them. Every read is bounds-checked: a
// point outside the picture reads as -1, which is never the paper colour, so it counts as ink.
class CardPixels {
public:
    CardPixels(QImage& image, double twipsPerPixel) : image_(image), p_(twipsPerPixel) {}
    long at(double x, double y) const;
    void paint(double x, double y, long colour);
    double widthTwips() const { return image_.width() * p_; }
    double heightTwips() const { return image_.height() * p_; }

private:
    bool pixel(double x, double y, int& px, int& py) const;
    QImage& image_;
    double p_;
};

// The searches' common figures: p twips per screen pixel, S the card's scale.
struct Grid {
    double p = 15;
    double S = 1;
};

// Twips to the nearest whole twip, a half going to the even one.
double nearTwip(double v);

// The line search. h selects the kind on entry: 0 a checkmark, any other value a text field
// (sizeCode 1 to 3). Returns the vertical offset; for a checkmark h becomes the horizontal one.
double FindHVAdj(const CardPixels& card, const Grid& g, double X, double W, double Y, int sizeCode, double& h);

// The fill list's hard limit: a fill that would record more points fails.
inline constexpr int CircleFillLimit = 50000;

// The circle centring: X1, Xr the circle glyph's left and right ink on the card, Yt, Yb its top
// and bottom ink. The fill erases the shape it records (paints it in the paper colour). Returns
// false, with h = v = 0 and *failure set to the trace text, when the circle is to stay where it is
// because of a fault (a fill that runs away); true otherwise (h = v = 0 when no shape was found).
bool FindCircleAdj(CardPixels& card, const Grid& g, double X1, double Xr, double Yt, double Yb, double& h, double& v,
                   QString* failure = nullptr);

}  // namespace design
