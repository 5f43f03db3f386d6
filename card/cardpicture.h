#pragma once
// The card picture at its zoom size, the window backdrop and the rounded panels.
class MainWindow;
namespace forms { class PictureBox; }
class QWidget;

class CardPicture {
public:
    explicit CardPicture(MainWindow& w) : w(w) {}
    void SetImageSize(forms::PictureBox& dest, forms::PictureBox& src, double scale, bool plain, bool force);
    int RestoreBackgroundPicture(bool force);
    int CreateBG(forms::PictureBox& pattern, double scale, double top);
    void MakeObjRounded(QWidget& obj, long radius, long color, long borderWidth);
    double lastScale() const { return lastScale_; }

private:
    MainWindow& w;
    double lastScale_ = 0;
};
