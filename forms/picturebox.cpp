/*
 * Keeps a drawing surface with a stack of labels over it, and turns mouse and key events into
 * handler calls. The surface is put off as long as possible: it may be a recorded clearing, a
 * maker not yet run, or real pixels in image_. What draws on it or reads it calls ensureSurface
 * first, while painting can often do without. Labels are not part of the surface; they are drawn
 * over it at each paint, from a linked list running from backmost_ to frontmost_. A press ties the
 * mouse to one label or to the box until the release.
 */
#include "forms/picturebox.h"

#include "forms/controlarray.h"
#include "forms/keys.h"
#include "forms/label.h"
#include "forms/labeltext.h"
#include "forms/geometry.h"
#include "platform/input.h"
#include "platform/largepages.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace forms {

// One bit for each button, so that mouseButtons can add them up: left and middle held together
// give 5.
int mouseButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

int mouseButtons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

PictureBox::PictureBox(QWidget* parent, const QString& name) : Windowed(parent) {
    setObjectName(name);
    // Qt no longer erases the background first, so paintEvent has to cover the whole box itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    clearedSize_ = QSize(std::max(1, width()), std::max(1, height()));
}

PictureBox::~PictureBox() {
    for (Label* l = backmost_; l;) {
        // The link is read before it is cleared below. The labels are not deleted here, only cut
        // loose, so that none keeps a pointer to this box.
        Label* next = l->zFront_;
        l->container_ = nullptr;
        l->zOwner_ = nullptr;
        l->zBack_ = l->zFront_ = nullptr;
        l = next;
    }
}

void PictureBox::setBackColor(long c) {
    backColor_ = c;
    update();
}

void PictureBox::resizeSurface() { ensureSurface(); }

// Turns whatever state the box is in into pixels of exactly the box's size, at least 1 by 1. It is
// const because reading calls such as Point need the pixels too.
void PictureBox::ensureSurface() const {
    const QSize s(std::max(1, width()), std::max(1, height()));
    if (surfaceMaker_) {
        image_ = surfaceMaker_();
        surfaceMaker_ = nullptr;
        surfacePainter_ = nullptr;
        // The maker's image replaces a recorded clearing; left set, the flag would have the block
        // below paint over it.
        cleared_ = false;
    }
    if (cleared_) {
        // Made as it was cleared, then fitted to the box's size as a resize would; without a
        // picture (or with it painted over) and in the same colour that is the colour all over,
        // at any size.
        static const QImage none;
        const QImage& picture = solid_ ? none : Picture();
        if (picture.isNull() && clearedColor_ == backColor_) clearedSize_ = s;
        image_ = QImage(clearedSize_, QImage::Format_RGB32);
        image_.fill(toQColor(clearedColor_));
        if (!picture.isNull()) {
            QPainter p(&image_);
            p.drawImage(0, 0, picture);
        }
        cleared_ = false;
        solid_ = false;
    }
    // Example: cleared at 100 by 80 in red, then given a white back colour and widened to 150. The
    // red image is copied to the top left of a white one, so columns 100 to 149 are white.
    // Shrinking cuts off the right and bottom for good.
    if (image_.size() == s) return;
    QImage next(s, QImage::Format_RGB32);
    next.fill(toQColor(backColor_));
    {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = next;
}

void PictureBox::setSurface(QImage surface) {
    image_ = std::move(surface);
    // The older maker and clearing must go before ensureSurface, which would otherwise let them
    // replace the new image.
    surfaceMaker_ = nullptr;
    surfacePainter_ = nullptr;
    cleared_ = false;
    solid_ = false;
    ensureSurface();  // a picture of another size is fitted to the box as a resize would
    update();
}

void PictureBox::setSurface(std::function<QImage()> make) { setSurface(std::move(make), nullptr); }

// Neither function runs here. make is called once, when pixels are first needed; paint lets
// paintEvent draw straight onto the widget without them.
void PictureBox::setSurface(std::function<QImage()> make, SurfacePainter paint) {
    image_ = QImage();
    surfaceMaker_ = std::move(make);
    surfacePainter_ = std::move(paint);
    unmadeSize_ = size();
    cleared_ = false;
    solid_ = false;
    update();
}

void PictureBox::resizeEvent(QResizeEvent*) {
    // A box cleared at the size it has now would make the same surface later: nothing to fit yet.
    const bool clearedAtThisSize = cleared_ && !surfaceMaker_ && image_.isNull() &&
                                   clearedSize_ == QSize(std::max(1, width()), std::max(1, height()));
    if (!paintsUnmade() && !clearedAtThisSize) resizeSurface();
}

const QImage& PictureBox::Picture() const {
    // The result is kept, so the maker runs again only after releasePicture, or if it gave a null
    // image.
    if (picture_.isNull() && pictureMaker_) picture_ = pictureMaker_();
    return picture_;
}

void PictureBox::setPicture(const QImage& img) {
    picture_ = img;
    pictureMaker_ = nullptr;
    Cls();
}

void PictureBox::setPicture(std::function<QImage()> make) {
    picture_ = QImage();
    pictureMaker_ = std::move(make);
    Cls();
}

void PictureBox::releasePicture() {
    // Only a picture with a maker can be made again; one given as an image is the sole copy the
    // box has and stays.
    if (pictureMaker_) picture_ = QImage();
}

void PictureBox::clearPicture() {
    picture_ = QImage();
    pictureMaker_ = nullptr;
    Cls();
}

// Records the clearing instead of doing it. Size and colour are taken now, so a later setBackColor
// does not recolour what was cleared.
void PictureBox::Cls() {
    image_ = QImage();
    surfaceMaker_ = nullptr;
    surfacePainter_ = nullptr;
    cleared_ = true;
    solid_ = false;
    clearedSize_ = QSize(std::max(1, width()), std::max(1, height()));
    clearedColor_ = backColor_;
    CurrentX = CurrentY = 0;
    update();
}

void PictureBox::PaintPicture(const QImage& src, double x, double y, double w, double h, bool smooth) {
    ensureSurface();
    QPainter p(&image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    const QRect target(toPx(x), toPx(y), toPx(w), toPx(h));
    // A smooth change of size is done by scaled() first, and the result is drawn pixel for pixel
    // at the target's corner; otherwise drawImage stretches the source itself.
    if (smooth && target.size() != src.size())
        p.drawImage(target.topLeft(), src.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        p.drawImage(target, src);
    update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, long color) {
    ensureSurface();
    QPainter p(&image_);
    p.setPen(toQColor(color));
    p.drawLine(QPoint(toPx(x1), toPx(y1)), QPoint(toPx(x2), toPx(y2)));
    // The current position moves to the line's end, where a following Print starts.
    CurrentX = x2;
    CurrentY = y2;
    update();
}

void PictureBox::FillRect(double x, double y, double w, double h, long color) {
    const QRect rect(toPx(x), toPx(y), toPx(w), toPx(h));
    const QSize s(std::max(1, width()), std::max(1, height()));
    if (rect.contains(QRect(QPoint(0, 0), s))) {
        // Nothing of what was there shows through: the surface is that colour all over, and is
        // made only when something draws on it, reads it or shows it.
        image_ = QImage();
        surfaceMaker_ = nullptr;
        surfacePainter_ = nullptr;
        cleared_ = true;
        // Marks that the colour lies over the picture too, so neither painting nor ensureSurface
        // draws the picture on it. Unlike Cls, this leaves CurrentX and CurrentY alone.
        solid_ = true;
        clearedSize_ = s;
        clearedColor_ = color;
        update();
        return;
    }
    ensureSurface();
    QPainter p(&image_);
    p.fillRect(rect, toQColor(color));
    update();
}

void PictureBox::Print(const QString& text) {
    ensureSurface();
    QPainter p(&image_);
    const QFont qf = toQFont(font_, twipsPerPixel());
    p.setFont(qf);
    p.setPen(toQColor(foreColor_));
    QFontMetricsF fm(qf);
    const QString shown = mapGlyphs(font_.Name, text);
    // drawText places the baseline while CurrentY is the top of the line, hence the ascent.
    // CurrentX stays, so the next Print starts in the same column one line lower.
    p.drawText(QPointF(CurrentX / twipsPerPixel(), CurrentY / twipsPerPixel() + fm.ascent()), shown);
    CurrentY += fm.height() * twipsPerPixel();
    update();
}

long PictureBox::Point(double x, double y) const {
    ensureSurface();
    // Any position within a pixel reads that pixel: at 15 twips to the pixel, x = 29 is column 1.
    // Outside the surface the answer is -1.
    const QPoint px(int(x / twipsPerPixel()), int(y / twipsPerPixel()));
    if (!image_.rect().contains(px)) return -1;
    return fromQColor(image_.pixelColor(px));
}

double PictureBox::TextWidth(const QString& s) const {
    return textAdvancePx(font_, twipsPerPixel(), mapGlyphs(font_.Name, s)) * twipsPerPixel();
}

double PictureBox::TextHeight(const QString& s) const {
    // Counts line breaks plus one, so an empty string is one line high and a trailing break adds a
    // line.
    const int lines = std::max<int>(1, int(s.count(QLatin1Char('\n'))) + 1);
    return lineHeightPx(font_, twipsPerPixel()) * lines * twipsPerPixel();
}

// Called by the label before it takes this box as its container: a label already contained is
// not added twice.
void PictureBox::addLabel(Label* l) {
    if (l->container_ != this) linkFront(l);
    update();
}

void PictureBox::removeLabel(Label* l) {
    unlink(l);
    // Ends the label's hold on the mouse. The release of that press then finds neither a label nor
    // the box and raises nothing.
    if (captured_ == l) captured_ = nullptr;
    update();
}

// Restacking keeps a pressed label's hold on the mouse: a label brought to the front by its own
// press still gets the moves and the release of that press.
void PictureBox::raiseLabel(Label* l) {
    unlink(l);
    linkFront(l);
    update();
}

void PictureBox::lowerLabel(Label* l) {
    unlink(l);
    linkBack(l);
    update();
}

// The label must be in no list yet. In an empty list it becomes both ends, since the link below is
// then written to backmost_.
void PictureBox::linkFront(Label* l) {
    l->zOwner_ = this;
    l->zBack_ = frontmost_;
    l->zFront_ = nullptr;
    (frontmost_ ? frontmost_->zFront_ : backmost_) = l;
    frontmost_ = l;
    labelListStale_ = true;
}

void PictureBox::linkBack(Label* l) {
    l->zOwner_ = this;
    l->zFront_ = backmost_;
    l->zBack_ = nullptr;
    (backmost_ ? backmost_->zBack_ : frontmost_) = l;
    backmost_ = l;
    labelListStale_ = true;
}

void PictureBox::unlink(Label* l) {
    // A label not in this box's list is left alone, so unlinking twice does no harm and another
    // box's list is not damaged.
    if (l->zOwner_ != this) return;
    (l->zBack_ ? l->zBack_->zFront_ : backmost_) = l->zFront_;
    (l->zFront_ ? l->zFront_->zBack_ : frontmost_) = l->zBack_;
    l->zBack_ = l->zFront_ = nullptr;
    l->zOwner_ = nullptr;
    labelListStale_ = true;
}

// The vector is a copy of the linked list from back to front, rebuilt here after a change. The
// next call after restacking refills the same vector, so iterators into it must not be kept across
// that.
const std::vector<Label*>& PictureBox::labels() const {
    if (labelListStale_) {
        labelList_.clear();
        for (Label* l = backmost_; l; l = l->zFront_) labelList_.push_back(l);
        labelListStale_ = false;
    }
    return labelList_;
}

Label* PictureBox::labelAt(const QPoint& pixel) const {
    // Runs from front to back, the reverse of drawing, so the topmost label wins. Hidden and
    // disabled labels let the mouse through to what lies behind them.
    for (Label* l = frontmost_; l; l = l->zBack_) {
        if (!l->Visible() || !l->Enabled()) continue;
        if (labelRect(*l).contains(pixel)) return l;
    }
    return nullptr;
}

QRect PictureBox::labelRect(const Label& l) const {
    const int tpp = twipsPerPixel();
    return QRect(toPx(l.Left(), tpp), toPx(l.Top(), tpp), toPx(l.Width(), tpp), toPx(l.Height(), tpp));
}

void PictureBox::drawLabels(QPainter& p) const {
    const int tpp = twipsPerPixel();
    for (const Label* l = backmost_; l; l = l->zFront_) {
        if (!l->Visible()) continue;
        const QRect r = labelRect(*l);
        if (l->BackStyle() == 1) p.fillRect(r, toQColor(l->BackColor()));
        const QString text = l->shownText();
        if (text.isEmpty()) continue;
        // Saved for each label, so that its clip does not cut off the next one.
        p.save();
        p.setClipRect(r);
        p.setFont(drawingFont(l->font(), tpp));
        p.setPen(toQColor(l->ForeColor()));
        int flags = Qt::AlignTop;
        // 2 centres, 1 sets right, and other values set left.
        flags |= l->Alignment() == 2 ? Qt::AlignHCenter : l->Alignment() == 1 ? Qt::AlignRight : Qt::AlignLeft;
        if (l->WordWrap()) flags |= Qt::TextWordWrap;
        drawLaidOutText(p, r, flags, text);
        p.restore();
    }
}

void PictureBox::paintEvent(QPaintEvent* e) {
    // The first of three ways to paint: by the surface's painter, from the recorded clearing, or
    // from real pixels. The labels come last in each.
    if (paintsUnmade()) {
        QPainter p(this);
        surfacePainter_(p, e->rect());
        drawLabels(p);
        return;
    }
    if (paintsCleared()) {
        // Only its colours and no picture or an opaque one: shown as they are, the surface they make is made
        // only when something draws on it or reads it (a frozen copy of the card is only shown).
        const QSize s(std::max(1, width()), std::max(1, height()));
        static const QImage none;
        const QImage& picture = solid_ ? none : Picture();
        // Has to choose as ensureSurface does, or the box would change its look once something
        // drew on it. Cleared at 100 by 80 and now 120 by 60, inside is 100 by 60 and the 20
        // columns to its right get the back colour.
        const QSize cleared = picture.isNull() && clearedColor_ == backColor_ ? s : clearedSize_;
        const QRect inside = QRect(QPoint(0, 0), cleared) & QRect(QPoint(0, 0), s);
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), s), toQColor(backColor_));
        p.fillRect(inside, toQColor(clearedColor_));
        if (!picture.isNull()) {
            p.setClipRect(inside);
            p.drawImage(0, 0, picture);
            p.setClipping(false);
        }
        drawLabels(p);
        return;
    }
    ensureSurface();
    QPainter p(this);
    p.drawImage(0, 0, image_);
    if (image_.width() < width() || image_.height() < height()) {
        p.fillRect(QRect(image_.width(), 0, width() - image_.width(), height()), toQColor(backColor_));
        p.fillRect(QRect(0, image_.height(), width(), height() - image_.height()), toQColor(backColor_));
    }
    drawLabels(p);
}

bool PictureBox::paintsCleared() const {
    if (!cleared_ || surfaceMaker_ || !image_.isNull()) return false;
    // Asked before Picture(), so that a picture painted over is not made for nothing.
    if (solid_) return true;
    const QImage& picture = Picture();
    return picture.isNull() || picture.format() == QImage::Format_RGB32;
}

// Turns the surface with its labels into the new picture and clears the box to it. The labels stay
// in the list and are still drawn on top while visible.
void PictureBox::setPictureToComposed() {
    ensureSurface();
    QImage out = std::move(image_);
    // image_ must let go of the pixels, or out would count as shared and be copied every time.
    image_ = QImage();
    // A surface the kept card pictures still share gets pixels of its own before the labels are
    // drawn on it; in large pages, since freezing the screen card for a print after idle time
    // would otherwise fault them in a page at a time.
    if (!out.isDetached()) out = platform::largePageCopy(out);
    {
        QPainter p(&out);
        drawLabels(p);
    }
    setPicture(out);
}

QImage PictureBox::composed(bool withChildren) const {
    ensureSurface();
    // A copy, so that labels and child widgets are drawn on it and not on the surface.
    QImage out = image_.copy();
    QPainter p(&out);
    drawLabels(p);
    if (withChildren) {
        for (QObject* o : children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isVisible()) w->render(&p, w->pos(), QRegion(), QWidget::DrawChildren);
        }
    }
    return out;
}

namespace {
enum { kDown, kMove, kUp };
}

void PictureBox::sendMouse(Label* target, int kind, QMouseEvent* e) {
    const int tpp = twipsPerPixel();
    MouseArgs a;
    // A move reports the buttons held, as a sum; a press or release reports the one button that
    // changed.
    a.Button = kind == kMove ? mouseButtons(e->buttons()) : mouseButton(e->button());
    a.Shift = shiftState(e->modifiers());
    const QPointF pos = e->position();
    if (target) {
        // Labels get positions from their own corner: at 15 twips to the pixel, pixel 40 over a
        // label with Left 300 gives X = 300. A label holding the mouse can get values below 0 or
        // beyond its size.
        a.X = pos.x() * tpp - target->Left();
        a.Y = pos.y() * tpp - target->Top();
        const MouseHandler& own = kind == kDown ? target->MouseDown : kind == kMove ? target->MouseMove : target->MouseUp;
        // A label in an array reports through the array with its index; its own handler is not
        // used, even if the array has none.
        if (LabelArray* arr = target->array()) {
            const IndexedMouseHandler& h = kind == kDown ? arr->MouseDown : kind == kMove ? arr->MouseMove : arr->MouseUp;
            if (h) guard([&] { h(target->Index(), a); });
        } else if (own) {
            guard([&] { own(a); });
        }
        return;
    }
    a.X = pos.x() * tpp;
    a.Y = pos.y() * tpp;
    const MouseHandler& h = kind == kDown ? MouseDown : kind == kMove ? MouseMove : MouseUp;
    if (h) guard([&] { h(a); });
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    // Focus is taken before the press is sent, so GotFocus, if the focus moves, runs ahead of
    // MouseDown.
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    captured_ = labelAt(e->position().toPoint());
    pressedOnBox_ = captured_ == nullptr;
    inDoubleClick_ = false;
    sendMouse(captured_, kDown, e);
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    // While a button is held, moves go to whatever took the press, even when the pointer has left
    // it.
    if (e->buttons() != Qt::NoButton && (captured_ || pressedOnBox_)) {
        sendMouse(captured_, kMove, e);
        return;
    }
    sendMouse(labelAt(e->position().toPoint()), kMove, e);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    Label* target = captured_;
    const bool onBox = pressedOnBox_;
    const bool dbl = inDoubleClick_;
    // Cleared before the handlers run, so that a handler finds the press already over.
    captured_ = nullptr;
    pressedOnBox_ = false;
    inDoubleClick_ = false;
    if (!target && !onBox) return;
    sendMouse(target, kUp, e);
    // The second release of a double click raises MouseUp but no Click.
    if (dbl) return;
    // A click follows the release, as the runtime raises it; it carries no position.
    if (target) {
        // The MouseUp handler may have taken the label out of this box; then no Click follows. A
        // label is clicked wherever the button is let go, the box itself only with the pointer
        // inside it.
        if (target->zOwner_ != this) return;
        if (LabelArray* arr = target->array()) {
            if (arr->Click) guard([&] { arr->Click(target->Index()); });
        } else if (target->Click) {
            guard([&] { target->Click(); });
        }
    } else if (Click && rect().contains(e->position().toPoint())) {
        guard([&] { Click(); });
    }
}

// Qt sends this in place of the second press, so the order is MouseDown, MouseUp, Click, DblClick,
// MouseUp. The capture is set as for a press, so that the last release finds its target.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
    Label* target = labelAt(e->position().toPoint());
    captured_ = target;
    pressedOnBox_ = target == nullptr;
    inDoubleClick_ = true;
    if (target) {
        if (LabelArray* arr = target->array()) {
            if (arr->DblClick) guard([&] { arr->DblClick(target->Index()); });
        } else if (target->DblClick) {
            guard([&] { target->DblClick(); });
        }
    } else if (DblClick) {
        guard([&] { DblClick(); });
    }
}

bool PictureBox::event(QEvent* e) {
    // Taken before QWidget::event, which would use the Tab key to move the focus.
    if (QKeyEvent* k = tabKey(e)) {
        keyPressEvent(k);
        return true;
    }
    return QWidget::event(e);
}

void PictureBox::keyPressEvent(QKeyEvent* e) {
    int code = platform::virtualKeyFromQt(e->key(), e->modifiers());
    int shift = shiftState(e->modifiers());
    if (KeyDown) guard([&] { KeyDown(code, shift); });
    // A code of 0 after KeyDown means there is no key left to report, so KeyPress is skipped.
    if (code == 0) return;
    int ascii = keyAscii(e);
    if (ascii != 0 && KeyPress) guard([&] { KeyPress(ascii); });
}

void PictureBox::keyReleaseEvent(QKeyEvent* e) {
    int code = platform::virtualKeyFromQt(e->key(), e->modifiers());
    int shift = shiftState(e->modifiers());
    if (KeyUp) guard([&] { KeyUp(code, shift); });
}

void PictureBox::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (GotFocus) guard([&] { GotFocus(); });
}

void PictureBox::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (LostFocus) guard([&] { LostFocus(); });
}

}  // namespace forms
