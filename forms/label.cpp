/*
 * Keeps a label's properties and leaves the painting to its container: nearly every setter stores
 * its value and asks the whole picture box to update. The text to paint comes from shownText,
 * which rebuilds it from the caption only when something it depends on has changed. LabelArray
 * makes a hidden element 0 as the template and gives a copier that builds further elements from an
 * existing one.
 */
#include "forms/label.h"

#include "forms/controlarray.h"
#include "forms/picturebox.h"

namespace forms {

Label::~Label() {
    if (container_) container_->removeLabel(this);
}

void Label::refresh() {
    if (container_) container_->update();
}

void Label::setCaption(const QString& c) {
    if (c == caption_) return;
    caption_ = c;
    refresh();
}

void Label::Move(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    refresh();
}

void Label::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    refresh();
}

void Label::setForeColor(long c) {
    if (c < 0 || c > vbWhite) platform::raise(platform::ErrInvalidProperty, QStringLiteral("Invalid property value"));
    foreColor_ = c;
    refresh();
}

void Label::setBackColor(long c) {
    backColor_ = c;
    refresh();
}

void Label::setBackStyle(int s) {
    backStyle_ = s;
    refresh();
}

void Label::setAlignment(int a) {
    alignment_ = a;
    refresh();
}

void Label::setFont(const Font& f) {
    font_ = f;
    refresh();
}

void Label::setFontName(const QString& n) {
    font_.setName(n);
    refresh();
}

void Label::setFontSize(double points) {
    font_.setSize(points);
    refresh();
}

void Label::setFontBold(bool b) {
    font_.Bold = b;
    refresh();
}

void Label::setFontItalic(bool i) {
    font_.Italic = i;
    refresh();
}

void Label::ZOrder(int position) {
    if (!container_) return;
    if (position == 0)
        container_->raiseLabel(this);
    else
        container_->lowerLabel(this);
}

// Passing the box it is already in changes nothing, so the label keeps its place in the stacking
// order; null only takes it out. The old box lets go first, because the label has a single set of
// order links.
void Label::setContainer(PictureBox* box) {
    if (box == container_) return;
    if (container_) container_->removeLabel(this);
    if (box) box->addLabel(this);
    container_ = box;
}

QString Label::shownText() const {
    // Comparing address and size avoids reading a long caption at each paint. Returning the same
    // shared string also lets keepableLong recognise a long text by its address.
    if (shownMade_ && shownFrom_.constData() == caption_.constData() && shownFrom_.size() == caption_.size() &&
        shownMnemonic_ == useMnemonic_ && shownFont_ == font_.Name)
        return shown_;
    shown_ = madeShownText();
    shownFrom_ = caption_;
    shownFont_ = font_.Name;
    shownMnemonic_ = useMnemonic_;
    shownMade_ = true;
    return shown_;
}

QString Label::madeShownText() const {
    QString text = mapGlyphs(font_.Name, caption_);
    if (!useMnemonic_) return text;
    // Copied a stretch at a time between the ampersands: a caption may hold megabytes.
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    // For "A&&B&C" the first pass appends "A" and one "&", the second appends "B" and drops the
    // lone "&", and the tail adds "C", giving "A&BC". An "&" at the very end is dropped too.
    for (; amp >= 0; amp = text.indexOf(u'&', i)) {
        out.append(QStringView(text).mid(i, amp - i));
        i = amp + 1;  // a lone "&" marks an access key and is not shown
        if (i < text.size() && text.at(i) == u'&') {
            out += u'&';
            ++i;
        }
    }
    out.append(QStringView(text).mid(i));
    return out;
}

LabelArray::LabelArray(PictureBox* container) {
    auto t = std::make_unique<Label>();
    t->array_ = this;
    t->index_ = 0;
    t->visible_ = false;
    t->setContainer(container);
    setTemplate(std::move(t));
    // The copier holds this array's address. Event handlers are not copied, and the fields are set
    // directly because the new label has no container to repaint until setContainer, which comes
    // last.
    setCopier([this](Label& from, int index) {
        auto l = std::make_unique<Label>();
        l->caption_ = from.caption_;
        l->tag_ = from.tag_;
        l->left_ = from.left_;
        l->top_ = from.top_;
        l->width_ = from.width_;
        l->height_ = from.height_;
        l->enabled_ = from.enabled_;
        l->useMnemonic_ = from.useMnemonic_;
        l->wordWrap_ = from.wordWrap_;
        l->foreColor_ = from.foreColor_;
        l->backColor_ = from.backColor_;
        l->backStyle_ = from.backStyle_;
        l->alignment_ = from.alignment_;
        l->font_ = from.font_;
        l->visible_ = false;  // a loaded element starts hidden
        l->array_ = this;
        l->index_ = index;
        l->setContainer(from.container_);
        return l;
    });
}

}  // namespace forms
