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

// Tab and Shift+Tab reach the control's key handlers instead of moving Qt's focus chain.
inline QKeyEvent* tabKey(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return nullptr;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ? k : nullptr;
}

}  // namespace forms
