#pragma once
// The card picture at its zoom size, the window backdrop and the rounded panels.
class MainWindow;
namespace forms { class PictureBox; }
class QImage;
class QRegion;

class CardPicture {
public:
    explicit CardPicture(MainWindow& w) : w(w) {}
    void SetImageSize(forms::PictureBox& dest, forms::PictureBox& src, double scale, bool plain, bool force);
    int RestoreBackgroundPicture(bool force);
    int CreateBG(forms::PictureBox& pattern, double scale, double top);
    // Clips the panel to a rounded rectangle (corner ellipses radius x radius pixels) and paints a
    // border of borderWidth pixels inside its outline, in color or, when given, the pattern.
    void MakeObjRounded(forms::PictureBox& obj, long radius, long color, long borderWidth,
                        const QImage* pattern = nullptr);
    // The rounded rectangle of width x height pixels, and the band of a given width inside its outline.
    static QRegion roundedRegion(int width, int height, int radius);
    static QRegion frameBand(const QRegion& region, int borderWidth);
    double lastScale() const { return lastScale_; }

private:
    MainWindow& w;
    double lastScale_ = 0;
};
