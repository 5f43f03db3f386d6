#pragma once
// A picture box that keeps what is drawn on it: one persistent image is the surface, the
// windowless labels it contains are painted over it in their z-order, and it hit-tests them
// (topmost visible first) to deliver their mouse events. Positions are in twips.
#include "forms/color.h"
#include "forms/events.h"
#include "forms/font.h"
#include "forms/geometry.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

namespace forms {

class Label;

class PictureBox : public Windowed<QWidget, 0> {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr, const QString& name = QString());
    ~PictureBox() override;

    // Geometry in twips, relative to the parent.
    using Windowed::Move;
    void Move(double left, double top) { Move(left, top, Width(), Height()); }
    void setLeft(double v) { Move(v, Top()); }
    void setTop(double v) { Move(Left(), v); }
    void setWidthTwips(double v) { Move(Left(), Top(), v, Height()); }
    void setHeightTwips(double v) { Move(Left(), Top(), Width(), v); }
    double ScaleWidth() const { return Width(); }
    double ScaleHeight() const { return Height(); }
    bool Visible() const { return isVisibleTo(parentWidget()) && !isHidden(); }
    void setVisibleState(bool v) { setVisible(v); }

    long BackColor() const { return backColor_; }
    void setBackColor(long c);
    long ForeColor() const { return foreColor_; }
    void setForeColor(long c) { foreColor_ = c; }
    Font& font() { return font_; }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }

    // The loaded picture (the Picture property); setting it also resets the surface to it.
    const QImage& Picture() const;
    void setPicture(const QImage& img);
    // A picture made when first asked for; the box may let go of its pixels (releasePicture) and
    // makes them again when asked for once more.
    void setPicture(std::function<QImage()> make);
    void releasePicture();
    bool holdsPicture() const { return !picture_.isNull(); }  // the pixels are at hand now
    // The persistent surface (the Image property): what is drawn, the picture included.
    QImage& Image() { ensureSurface(); return image_; }
    const QImage& Image() const { ensureSurface(); return image_; }
    // Makes a finished picture of the box's own size the surface, as it is (shared, not copied).
    void setSurface(QImage surface);
    // The same, made only when something draws on the surface, reads it or shows it.
    void setSurface(std::function<QImage()> make);
    // The same, and while the box keeps its size the surface is not made to be shown either: the
    // parts shown are painted by `paint` (the surface's pixels inside a rectangle of the box).
    using SurfacePainter = std::function<void(QPainter& p, const QRect& rect)>;
    void setSurface(std::function<QImage()> make, SurfacePainter paint);
    bool holdsSurface() const { return !image_.isNull(); }  // the surface's pixels are at hand now

    // Drawing on the surface, in twips.
    void Cls();  // back to the back colour; the picture is cleared too when clearPicture
    void clearPicture();
    void PaintPicture(const QImage& src, double x, double y, double w, double h, bool smooth = true);
    void Line(double x1, double y1, double x2, double y2, long color);
    void FillRect(double x, double y, double w, double h, long color);
    void Print(const QString& text);  // at CurrentX/CurrentY in the fore colour; advances CurrentY
    double CurrentX = 0, CurrentY = 0;
    long Point(double x, double y) const;  // colour at a point, -1 outside
    double TextWidth(const QString& s) const;
    double TextHeight(const QString& s) const;

    // Labels contained in this box, back to front.
    void addLabel(Label* l);
    void removeLabel(Label* l);
    void raiseLabel(Label* l);
    void lowerLabel(Label* l);
    const std::vector<Label*>& labels() const;
    Label* labelAt(const QPoint& pixel) const;
    // The pixels a label covers on this box: where it is drawn and where it takes the mouse.
    QRect labelRect(const Label& l) const;

    // What the box shows: the surface with its labels (and, when asked, its child controls).
    QImage composed(bool withChildren = false) const;
    // The surface with its labels drawn on it becomes the picture, as setPicture(composed()) does;
    // the labels are drawn on the surface itself when nothing else holds its pixels.
    void setPictureToComposed();
    void drawLabels(QPainter& p) const;

    // Events.
    MouseHandler MouseDown, MouseMove, MouseUp;
    Handler Click, DblClick, GotFocus, LostFocus;
    KeyHandler KeyDown, KeyUp;
    KeyPressHandler KeyPress;

    void resizeSurface();

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void sendMouse(Label* target, int kind, QMouseEvent* e);
    // The surface follows the box's size even while the box is hidden (no resize events then).
    // A cleared surface is only the back colour with the picture on it: it is made when something
    // draws on it, reads it or shows it, so a box that only holds a picture never has one.
    void ensureSurface() const;
    mutable QImage image_;
    // Cleared to its colours with no picture or an opaque one over them: shown without a surface.
    bool paintsCleared() const;
    bool paintsUnmade() const { return surfaceMaker_ && surfacePainter_ && size() == unmadeSize_; }
    mutable std::function<QImage()> surfaceMaker_;
    mutable SurfacePainter surfacePainter_;
    QSize unmadeSize_;
    mutable bool cleared_ = true;
    mutable bool solid_ = false;  // cleared to its colour all over, the picture painted over
    mutable QSize clearedSize_;
    long clearedColor_ = vbWhite;
    mutable QImage picture_;
    std::function<QImage()> pictureMaker_;
    long backColor_ = vbWhite, foreColor_ = 0;
    Font font_;
    // The labels back to front: linked through the labels, and copied into a list when asked for.
    void linkFront(Label* l);
    void linkBack(Label* l);
    void unlink(Label* l);
    Label* backmost_ = nullptr;
    Label* frontmost_ = nullptr;
    mutable std::vector<Label*> labelList_;
    mutable bool labelListStale_ = false;
    Label* captured_ = nullptr;
    bool pressedOnBox_ = false;
    bool inDoubleClick_ = false;
};

int mouseButton(Qt::MouseButton b);
int mouseButtons(Qt::MouseButtons b);
int shiftState(Qt::KeyboardModifiers m);

}  // namespace forms
