#pragma once
// The real window with a small layout of text fields of the tests' own, as the layout build leaves
// them: four fields (two small, the large names line, a medium one) with their highlight strips,
// one mark, and the Tab sequence 1 -> 2 -> 4 -> mark 1. Helpers click fields and type into the
// edit boxes the way the user's mouse and keyboard reach them.
#include "app/mainwindow.h"
#include "app/tracelog.h"
#include "card/texts.h"
#include "files/cardfiles.h"
#include "forms/twips.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QTest>
#include <ostream>

#include "support/printto.h"

namespace texttest {

struct FieldSpec {
    int number;
    double left, top, width;
    int size;  // size code
};

// Twips at 15 per pixel: field 1 is 40 by about 17 pixels at (40, 40).
inline const FieldSpec kFields[] = {
    {1, 600, 600, 3000, 1},
    {2, 600, 1500, 3000, 1},
    {3, 600, 2400, 6000, 3},
    {4, 4500, 600, 1800, 2},
};
constexpr int kNamesField = 3;
constexpr int kMark = 1;

}  // namespace texttest

class TextWindowTest : public WindowTest {
protected:
    void startText() {
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
        start();
        ASSERT_FALSE(ended) << (prompts.script.asked.empty() ? std::string() : prompts.script.lastText().toStdString())
                            << home.read(QStringLiteral("Trace.txt")).toStdString();
        buildFields();
        win().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win()));
        pump();
    }

    forms::Label& field(int i) { return (*win().ui->AText)(i); }
    forms::Label& strip(int i) { return (*win().ui->Highlight)(i); }
    forms::TextBox& ctext() { return *win().ui->CText; }
    forms::TextBox& ltext() { return *win().ui->LText; }
    int tpp() { return win().scale.TwipsPerPixel; }

    // The visible suit symbols of a field, in caption order.
    std::vector<forms::Label*> symbols(int fieldNumber) {
        std::vector<forms::Label*> out;
        forms::LabelArray& s = *win().ui->SText;
        for (int i : s.indexes())
            if (i > 0 && s(i).Visible() && s(i).Tag().toInt() == fieldNumber) out.push_back(&s(i));
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Left() < b->Left(); });
        return out;
    }

    // A press and release on a field's label at a point inside it (twips from its top-left corner);
    // the card picture raises the label's mouse events and its click.
    void clickField(int i, double dx = 60, double dy = 60, Qt::MouseButton button = Qt::LeftButton) {
        const forms::Label& f = field(i);
        const QPoint p(forms::toPx(f.Left() + dx), forms::toPx(f.Top() + dy));
        QTest::mouseClick(win().ui->P1, button, Qt::NoModifier, p);
    }

    // Gives a field its text the way the user does: open it, type, press Enter.
    void typeInto(int i, const QString& text) {
        clickField(i);
        QTest::keyClicks(&visibleBox(), text);
    }

    forms::TextBox& visibleBox() { return ltext().Visible() ? ltext() : ctext(); }

    // Whether a trace line holding the text was written (an error line sends the buffer to the file).
    bool traced(const QString& line) {
        for (const QString& l : win().trace->buffer())
            if (l.contains(line)) return true;
        return QString::fromLatin1(home.read(QStringLiteral("Trace.txt"))).contains(line);
    }

    // Counts the trace lines holding the text that were written since the last mark().
    void mark() { win().Traceit(QStringLiteral("-- test mark %1").arg(++marks_)); }
    int countSinceMark(const QString& text) {
        const QString m = QStringLiteral("-- test mark %1").arg(marks_);
        int n = 0;
        for (const QString& l : win().trace->buffer()) {
            if (l.endsWith(m)) return n;
            if (l.contains(text)) ++n;
        }
        ADD_FAILURE() << "the mark left the trace buffer";
        return -1;
    }
    int marks_ = 0;

    void buildFields() {
        using namespace texttest;
        MainWindow& w = win();
        MainControls& c = *w.ui;
        forms::PictureBox& card = *c.P1;
        if (card.width() < 700 || card.height() < 400) {
            QImage white(900, 700, QImage::Format_RGB32);
            white.fill(Qt::white);
            card.resize(white.size());
            card.setPicture(white);
        }
        card.Move(0, 0);
        card.setVisible(true);
        card.setEnabled(true);
        c.THelp->hide();
        if (w.scale.TwipsPerPixel <= 0) w.scale.TwipsPerPixel = forms::twipsPerPixel();
        const int t = w.scale.TwipsPerPixel;
        w.scale.TextSizeSmall = forms::realizedSize(11, t);
        w.scale.TextSizeMedium = forms::realizedSize(14, t);
        w.scale.TextSizeLarge = forms::realizedSize(18, t);
        w.pens.PenBlack = 0;
        w.pens.PenRed = forms::RGB(195, 17, 25);
        w.pens.PenBlue = forms::RGB(62, 153, 206);
        for (forms::LabelArray* arr : {c.AText.get(), c.Highlight.get(), c.SText.get(), c.AMark.get()})
            for (int i : arr->indexes())
                if (i > 0) arr->Unload(i);
        w.layout.TextSizeCodes.assign(5, 0);
        for (const FieldSpec& s : kFields) {
            c.AText->Load(s.number);
            c.Highlight->Load(s.number);
            forms::Label& f = (*c.AText)(s.number);
            f.setCaption(QString());
            f.setTag(QString());
            f.setFontName(w.fonts.Normalfont);
            const double size = s.size == 3 ? w.scale.TextSizeLarge : s.size == 2 ? w.scale.TextSizeMedium
                                                                                  : w.scale.TextSizeSmall;
            f.setFontSize(size);
            f.setFontBold(s.size > 1);
            f.setAlignment(2);
            c.Testtext->setFont(f.font());
            const double height = c.Testtext->TextHeight(QStringLiteral("y"));
            f.Move(s.left, s.top, s.width, height);
            f.setVisible(true);
            f.ZOrder(0);
            forms::Label& h = (*c.Highlight)(s.number);
            h.Move(s.left + 2 * t, s.top + t, s.width - 4 * t, 0.67 * height);
            h.setVisible(false);
            h.ZOrder(1);
            w.layout.TextSizeCodes[s.number] = s.size;
        }
        w.doc.NamesField = kNamesField;
        c.AMark->Load(kMark);
        forms::Label& m = (*c.AMark)(kMark);
        m.setCaption(QString(QChar(252)));
        m.setFontName(QStringLiteral("Wingdings"));
        m.setFontSize(18);
        m.Move(600, 4000, 300, 300);
        m.setVisible(false);
        w.layout.TabSequence.assign(1002, 0);
        w.layout.TabSequence[1] = 2;
        w.layout.TabSequence[2] = 4;
        w.layout.TabSequence[4] = 1000 + kMark;
        w.pens.StandardSymbolColors.assign(1, 0);
        w.files->ResetMod();
    }
};
