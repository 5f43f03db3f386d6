#pragma once
// A read-only text box of several lines: its text wraps at word boundaries within the box's width,
// and the box grows downwards when the wrapped text needs more lines than it was given, so that a
// long text shows whole. Geometry in twips.
#include "forms/font.h"

#include <QLabel>

namespace forms {

class NoteBox : public QLabel {
    Q_OBJECT
public:
    explicit NoteBox(QWidget* parent = nullptr, const QString& name = QString());

    QString Text() const { return text(); }
    void setText(const QString& t);

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    // The height given is the least the box has.
    void Move(double left, double top, double width, double height);

    Font& font() { return font_; }
    const Font& font() const { return font_; }
    void setFont(const Font& f);

private:
    void fitHeight();
    Font font_;
    int leastHeight_ = 0;
};

}  // namespace forms
