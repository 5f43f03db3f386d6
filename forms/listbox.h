/*
 * Wraps QListWidget so that rows are added, read and selected by index, with user input reaching
 * the program through handler members that may be left empty.
 */
#pragma once
// A list box with the program's names: AddItem, RemoveItem, List, ListCount, ListIndex.
#include "forms/events.h"
#include "forms/font.h"
#include "forms/geometry.h"

#include <QListWidget>

namespace forms {

class ListBox : public Windowed<QListWidget, 1> {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr, const QString& name = QString());

    // A negative index, or one at or past the end, appends: with 3 rows, 3 appends and 2 inserts
    // before the last.
    void AddItem(const QString& text, int index = -1);
    void RemoveItem(int index);
    void Clear() { clear(); }
    QString List(int index) const;
    int ListCount() const { return count(); }
    int ListIndex() const { return currentRow(); }
    void setListIndex(int i) { setCurrentRow(i); }

    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    void setFontSpec(const Font& f);

    Handler Click, DblClick;
    KeyHandler KeyDown;
    KeyPressHandler KeyPress;
    MouseHandler MouseDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

}  // namespace forms
