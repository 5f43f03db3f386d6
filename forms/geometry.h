#pragma once
// Geometry of windowed controls in twips, and the Tab key kept for the program's own handlers.
#include "forms/twips.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

namespace forms {

inline double twipsLeft(const QWidget& w) { return w.x() * double(twipsPerPixel()); }
inline double twipsTop(const QWidget& w) { return w.y() * double(twipsPerPixel()); }
inline double twipsWidth(const QWidget& w) { return w.width() * double(twipsPerPixel()); }
inline double twipsHeight(const QWidget& w) { return w.height() * double(twipsPerPixel()); }
inline void moveTwips(QWidget& w, double left, double top, double width, double height, int minPixels) {
    w.setGeometry(toPx(left), toPx(top), std::max(minPixels, toPx(width)), std::max(minPixels, toPx(height)));
}

// A windowed control: its place and size in twips, relative to its parent, and its z-order.
// MinPixels is the least width and height it takes (a picture box may shrink to nothing).
template <class Widget, int MinPixels>
class Windowed : public Widget {
public:
    using Widget::Widget;
    double Left() const { return twipsLeft(*this); }
    double Top() const { return twipsTop(*this); }
    double Width() const { return twipsWidth(*this); }
    double Height() const { return twipsHeight(*this); }
    void Move(double left, double top, double width, double height) {
        moveTwips(*this, left, top, width, height, MinPixels);
    }
    // 0 brings the control to the front, anything else sends it to the back.
    void ZOrder(int position = 0) { position == 0 ? this->raise() : this->lower(); }
};

// Tab and Shift+Tab reach the control's key handlers instead of moving Qt's focus chain.
inline QKeyEvent* tabKey(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return nullptr;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ? k : nullptr;
}

}  // namespace forms
