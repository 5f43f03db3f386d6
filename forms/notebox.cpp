/*
 * Keeps a wrapped label tall enough for its text: a change of text, font or place ends in
 * fitHeight, which weighs the wrapped height against the height last given to Move.
 */
#include "forms/notebox.h"

#include "forms/geometry.h"

namespace forms {

NoteBox::NoteBox(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void NoteBox::setText(const QString& t) {
    QLabel::setText(t);
    fitHeight();
}

double NoteBox::Left() const { return twipsLeft(*this); }
double NoteBox::Top() const { return twipsTop(*this); }
double NoteBox::Width() const { return twipsWidth(*this); }
double NoteBox::Height() const { return twipsHeight(*this); }

void NoteBox::Move(double left, double top, double width, double height) {
    moveTwips(*this, left, top, width, height, 1);
    // Must be taken before fitHeight, which may enlarge the box.
    leastHeight_ = this->height();
    fitHeight();
}

void NoteBox::setFont(const Font& f) {
    font_ = f;
    QLabel::setFont(toQFont(font_, twipsPerPixel()));
    fitHeight();
}

void NoteBox::fitHeight() {
    // With a least height of 40, text needing 65 pixels gives 65, and shorter text needing 30
    // brings the box back to 40.
    const int needed = text().isEmpty() ? 0 : heightForWidth(width());
    resize(width(), std::max(leastHeight_, needed));
}

}  // namespace forms
