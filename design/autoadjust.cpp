/*
 * Searches the card picture for printed lines, box edges and shapes, and works out how far a field
 * must move to meet them. Both searches take the colour at the picture's top-left pixel as paper
 * and anything else as ink. The line search scans a column and, for a checkmark, then a row; the
 * circle search fills the first shape it meets, erasing it on the way, and compares centres. No
 * field is moved here: the offsets go back to the caller in twips.
 */
#include "design/autoadjust.h"

#include <cmath>
#include <vector>

namespace design {

bool CardPixels::pixel(double x, double y, int& px, int& py) const {
    if (!(p_ > 0) || !std::isfinite(x) || !std::isfinite(y)) return false;
    // Rounding down keeps a point just left of or above the picture out of pixel 0: with p_ = 15,
    // x = -1 gives -1 and is refused, x = 29 gives pixel 1. The range is tested before the
    // conversion to int, which could overflow.
    const double fx = std::floor(x / p_), fy = std::floor(y / p_);
    if (fx < 0 || fy < 0 || fx >= image_.width() || fy >= image_.height()) return false;
    px = int(fx);
    py = int(fy);
    return true;
}

long CardPixels::at(double x, double y) const {
    int px = 0, py = 0;
    if (!pixel(x, y, px, py)) return -1;
    const QRgb c = image_.pixel(px, py);
    return long(qRed(c)) + 256L * qGreen(c) + 65536L * qBlue(c);
}

void CardPixels::paint(double x, double y, long colour) {
    int px = 0, py = 0;
    if (!pixel(x, y, px, py) || colour < 0) return;
    image_.setPixel(px, py, qRgb(int(colour & 255), int((colour >> 8) & 255), int((colour >> 16) & 255)));
}

double nearTwip(double v) { return std::nearbyint(v); }

namespace {
double Int(double v) { return std::floor(v); }
}  // namespace

double FindHVAdj(const CardPixels& card, const Grid& g, double X, double W, double Y, int sizeCode, double& h) {
    const double p = g.p, S = g.S;
    const long bg = card.at(0, 0);
    const auto ink = [&](double x, double y) { return card.at(x, y) != bg; };
    const bool checkmark = h == 0;

    double a, b, B, P;
    if (checkmark) {
        a = (sizeCode == 3 ? -5 : -3) * p * S;
        b = 6 * p * S;
        B = Int(Y / p) * p;
        P = X + 3 * p * S;
    } else {
        a = -4 * p * S;
        b = (sizeCode == 3 ? 20 : 10) * p * S;
        B = Int(Int(Y / p) * p + (2 * p / 3) * S);
        // The column lies at half the field's width, or a third for size 3, in whole pixels: with
        // p = 15 and W = 100 that is 90 / 2 = 45 twips, or 30.
        P = X + Int(Int(W / p) * p / (sizeCode == 3 ? 3 : 2));
    }

    double v = 0;
    bool found = false;
    for (double d = a; d <= b; d += p) {
        if (ink(P, B + d)) {
            // On a line two or more pixels thick the second pixel counts, on a thin one its only
            // pixel.
            v = ink(P, B + d + p) ? d + p : d;
            found = true;
            break;
        }
    }
    if (!found) {
        // Second try, upwards from one pixel below Y; a hit at or above Y gives the pixel above
        // it. Without a hit v stays 0.
        for (double d = p; d >= -6 * p * S; d -= p) {
            if (ink(P, Y + d)) {
                v = d <= 0 ? d - p : d;
                break;
            }
        }
    }
    if (!checkmark) return v;

    // The box's side is looked for five scaled pixels above the line found, first leftwards, then
    // rightwards, at most half the width away.
    const double R = Y + v - 5 * p * S;
    const double H = Int(Int(W / p) * p / 2);
    bool side = false;
    for (double d = 3 * p * S; d >= -H; d -= p) {
        if (ink(X + d, R)) {
            h = ink(X + d - p, R) ? d - p : d;
            side = true;
            break;
        }
    }
    if (!side) {
        for (double d = 3 * p * S; d <= H; d += p) {
            if (ink(X + d, R)) {
                h = d > 0 ? d + p : d;
                break;
            }
        }
    }
    return v;
}

bool FindCircleAdj(CardPixels& card, const Grid& g, double X1, double Xr, double Yt, double Yb, double& h, double& v,
                   QString* failure) {
    const double p = g.p, S = g.S;
    h = 0;
    v = 0;
    int progress = 100;
    const auto fail = [&](int number) {
        h = 0;
        v = 0;
        if (failure) *failure = QStringLiteral("Error #%1 at %2 in FindCircleAdj").arg(number).arg(progress);
        return false;
    };
    if (!(p > 0) || !std::isfinite(X1) || !std::isfinite(Xr) || !std::isfinite(Yt) || !std::isfinite(Yb)) return fail(6);
    const long bg = card.at(0, 0);
    const auto ink = [&](double x, double y) { return card.at(x, y) != bg; };
    const double x0 = nearTwip(X1);
    const double y0 = nearTwip(Int(((Yt + Yb + p / 2) / 2) / p) * p);

    progress = 200;
    double sx = 0;
    bool start = false;
    // No search runs further than the picture is wide.
    const double xEnd = std::min(nearTwip(Xr), x0 + 4 * p * S + card.widthTwips() + p);
    for (double x = nearTwip(x0 + 4 * p * S); x <= xEnd; x += p) {
        if (ink(x, y0)) {
            sx = x;
            start = true;
            break;
        }
    }
    if (!start) return true;

    progress = 300;
    struct Pt {
        double x, y;
    };
    std::vector<Pt> list;
    list.reserve(1024);
    list.push_back({sx, y0});
    // An erased point reads as paper, so it is never recorded twice.
    card.paint(sx, y0, bg);
    Pt c{sx, y0};
    std::size_t next = 0;  // the next recorded point to carry on from
    for (;;) {
        bool grew = false;
        const double cx = c.x;
        for (double x = cx - p; x <= cx + p; x += p) {
            const double cy = c.y;
            for (double y = cy - p; y <= cy + p; y += p) {
                if (!ink(x, y)) continue;
                // A shape that touches the picture's edge ends here: points outside read as ink
                // and cannot be erased, so the list grows to the limit.
                if (int(list.size()) >= CircleFillLimit) return fail(9);
                list.push_back({x, y});
                card.paint(x, y, bg);
                c = {x, y};
                grew = true;
            }
        }
        if (grew) continue;
        if (next >= list.size()) break;
        // A pass that found nothing resumes from the recorded points in order; the fill ends when
        // these are used up.
        c = list[next++];
    }

    progress = 400;
    double minX = nearTwip(card.widthTwips()), maxX = 0, minY = nearTwip(card.heightTwips()), maxY = 0;
    for (const Pt& q : list) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }

    progress = 500;
    // Both centres are rounded down to a pixel alike. With p = 15, a shape from 300 to 480 gives
    // 390 and a glyph from 285 to 450 gives 360, so the offset is 30.
    const auto C = [&](double a, double b) { return nearTwip(Int(((a + b + p / 2) / 2) / p) * p); };
    h = C(minX, maxX) - C(X1, Xr);
    v = C(minY, maxY) - C(Yt, Yb);
    progress = 600;
    return true;
}

}  // namespace design
