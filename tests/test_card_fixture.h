#pragma once
// A small card of the tests' own on the real window: five marks and two text fields at known
// twips, with their size codes, colours and standard colours, and mouse helpers that reach the
// card picture the way a user's pointer does (a hover move before every press).
#include "app/mainwindow.h"
#include "app/tracelog.h"
#include "card/palette.h"
#include "files/cardfiles.h"
#include "support/window_fixture.h"
#include "forms/twips.h"
#include "platform/input.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <vector>

namespace cardfixture {

struct Field {
    int number;
    double left, top, width, height;
    long color;
    int size;
};

// At 15 twips per pixel: mark 1 is pixels 100..120 square, mark 2 overlaps its lower right
// quarter, mark 3 is too small to be hit (10 pixels), mark 4 lies under text field 1.
inline const std::vector<Field>& marks() {
    static const std::vector<Field> m = {
        {1, 1500, 1500, 300, 300, 0, 1},
        {2, 1650, 1650, 300, 300, forms::RGB(195, 17, 25), 1},
        {3, 3000, 1500, 150, 150, 0, 1},
        {4, 4500, 1500, 300, 300, forms::RGB(62, 153, 206), 2},
        {5, 1500, 4500, 300, 300, 0, 3},
    };
    return m;
}

inline const std::vector<Field>& texts() {
    static const std::vector<Field> t = {
        {1, 4200, 1350, 1500, 600, 0, 1},
        {2, 1500, 6000, 3000, 300, forms::RGB(195, 17, 25), 2},
    };
    return t;
}

// Replaces whatever fields the layout build made with the fixture's, as the layout build
// would leave them: marks unticked, fields empty, standard colours taken.
inline void build(MainWindow& w) {
    MainControls& c = *w.ui;
    forms::PictureBox& card = *c.P1;
    for (forms::LabelArray* arr : {c.AMark.get(), c.AText.get(), c.Highlight.get(), c.SText.get()})
        for (int i : arr->indexes())
            if (i > 0) arr->Unload(i);
    if (card.width() < 600 || card.height() < 600) {
        QImage white(900, 800, QImage::Format_RGB32);
        white.fill(Qt::white);
        card.resize(white.size());
        card.setPicture(white);
    }
    card.Move(0, 0);
    card.setEnabled(true);
    card.setVisible(true);
    c.THelp->hide();
    const int tpp = w.scale.TwipsPerPixel;
    if (w.scale.ScaleFactor == 0) w.scale.ScaleFactor = card.Width() / (tpp * 1198.0);
    w.pens.PenBlack = 0;
    w.pens.PenRed = forms::RGB(195, 17, 25);
    w.pens.PenBlue = forms::RGB(62, 153, 206);

    w.layout.MarkSizeCodes.assign(marks().size() + 1, 0);
    for (const Field& f : marks()) {
        c.AMark->Load(f.number);
        forms::Label& m = (*c.AMark)(f.number);
        m.setCaption(QString(QChar(252)));
        m.setFontName(QStringLiteral("Wingdings"));
        m.setFontSize(18);
        m.setForeColor(f.color);
        m.Move(f.left, f.top, f.width, f.height);
        m.setVisible(false);
        w.layout.MarkSizeCodes[f.number] = f.size;
    }
    w.layout.TextSizeCodes.assign(texts().size() + 1, 0);
    for (const Field& f : texts()) {
        c.AText->Load(f.number);
        forms::Label& t = (*c.AText)(f.number);
        t.setCaption(QString());
        t.setTag(QString());
        t.setFontName(QStringLiteral("Arial"));
        t.setFontSize(11);
        t.setAlignment(2);
        t.setForeColor(f.color);
        t.Move(f.left, f.top, f.width, f.height);
        t.setVisible(true);
        w.layout.TextSizeCodes[f.number] = f.size;
    }
    w.layout.TabSequence.assign(1006, 0);
    w.colors->takeStandardColors();
}

// A point in the card picture's pixels from twips.
inline QPoint at(double x, double y) { return QPoint(forms::toPx(x), forms::toPx(y)); }
// A point some pixels inside a field's top-left corner.
inline QPoint inside(const Field& f, int dx, int dy) {
    return QPoint(forms::toPx(f.left) + dx, forms::toPx(f.top) + dy);
}

// The pointer moves over a picture box (no button down unless given); the fake pointer follows.
inline void move(forms::PictureBox& box, QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
    platform::setCursorPos(box.mapToGlobal(p));
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(box.mapToGlobal(p)), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&box, &e);
}

// A left click as a user makes it: the pointer comes to the point, then press and release.
inline void click(forms::PictureBox& box, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    move(box, p);
    QTest::mouseClick(&box, button, Qt::NoModifier, p);
}

// A line in the trace: still in the buffer, or already written (an error line writes the buffer out).
inline bool traced(MainWindow& w, const QString& line) {
    for (const QString& l : w.trace->buffer())
        if (l.endsWith(line)) return true;
    QFile log(w.paths.DataFolder + QStringLiteral("/Trace.txt"));
    return log.open(QIODevice::ReadOnly) && QString::fromLatin1(log.readAll()).contains(line);
}

// A later start (the settings file exists, so no first-run help) with the fixture's card, clean.
class CardTest : public WindowTest {
protected:
    void SetUp() override {
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
        start();
        ASSERT_FALSE(ended);
        build(win());
        win().doc.CurrentCardName.clear();
        win().files->ResetMod();
        prompts.script.asked.clear();
    }
};

}  // namespace cardfixture
