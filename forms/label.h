#pragma once
// A windowless label: it has no window of its own; the picture box that contains it draws it
// and hit-tests it. It receives mouse events only while it is visible.
#include "forms/color.h"
#include "forms/events.h"
#include "forms/font.h"

#include <QRectF>
#include <QString>

namespace forms {

class PictureBox;
class LabelArray;

class Label {
public:
    Label() = default;
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
    ~Label();

    const QString& Caption() const { return caption_; }
    void setCaption(const QString& c);
    const QString& Tag() const { return tag_; }
    void setTag(const QString& t) { tag_ = t; }

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void setLeft(double v) { Move(v, top_, width_, height_); }
    void setTop(double v) { Move(left_, v, width_, height_); }
    void setWidth(double v) { Move(left_, top_, v, height_); }
    void setHeight(double v) { Move(left_, top_, width_, v); }
    void Move(double left, double top, double width, double height);
    void Move(double left, double top) { Move(left, top, width_, height_); }
    QRectF rect() const { return QRectF(left_, top_, width_, height_); }

    bool Visible() const { return visible_; }
    void setVisible(bool v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }

    long ForeColor() const { return foreColor_; }
    void setForeColor(long c);
    long BackColor() const { return backColor_; }
    void setBackColor(long c);
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
    void setBackStyle(int s);
    int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void setAlignment(int a);
    bool UseMnemonic() const { return useMnemonic_; }
    void setUseMnemonic(bool u) { useMnemonic_ = u; refresh(); }
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool w) { wordWrap_ = w; refresh(); }

    // The font; change it through font() and call refresh(), or use the setters.
    Font& font() { return font_; }
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    void setFontName(const QString& n);
    void setFontSize(double points);
    void setFontBold(bool b);
    void setFontItalic(bool i);

    // Brings the label to the front (0) or sends it to the back (1) among its container's labels.
    void ZOrder(int position = 0);

    PictureBox* Container() const { return container_; }
    void setContainer(PictureBox* box);
    int Index() const { return index_; }
    LabelArray* array() const { return array_; }

    // The caption as shown: "&&" shows one "&", a single "&" marks an access key and is not shown.
    QString shownText() const;
    void refresh();

    // Events of a label that is not an element of an array.
    MouseHandler MouseDown, MouseMove, MouseUp;
    Handler Click, DblClick;

private:
    friend class LabelArray;
    friend class PictureBox;
    QString madeShownText() const;
    QString caption_, tag_;
    double left_ = 0, top_ = 0, width_ = 1200, height_ = 255;
    bool visible_ = true, enabled_ = true, useMnemonic_ = true, wordWrap_ = false;
    long foreColor_ = 0, backColor_ = vbWhite;
    int backStyle_ = 0, alignment_ = 0;
    Font font_;
    // The shown text, made again only when the caption, the font's name or the mnemonic setting
    // changes: the caption it was made from is held, so its characters stay at their address.
    mutable QString shown_, shownFrom_, shownFont_;
    mutable bool shownMnemonic_ = true, shownMade_ = false;
    PictureBox* container_ = nullptr;
    // The label's place in its container's back-to-front order (a list through the labels
    // themselves, so that restacking or removing one costs the same however many there are).
    Label* zBack_ = nullptr;   // the label just behind this one
    Label* zFront_ = nullptr;  // the label just in front of it
    PictureBox* zOwner_ = nullptr;  // the box whose order holds it
    LabelArray* array_ = nullptr;
    int index_ = -1;
};

}  // namespace forms
