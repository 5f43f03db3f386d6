// Label texts drawn from kept layouts give the same pixels as the painter's own drawText, for every
// alignment, wrapped or not, whatever was drawn before them.
#include "forms/labeltext.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// One row holds all that decides the pixels except the pen colour. The flags join an alignment
// with the optional word wrap, and the box serves both as clip and as the rectangle the text is
// aligned in.
struct Drawing {
    QString text;
    QString family;
    int pixels;
    bool bold, italic;
    int flags;
    QRect box;
};

// The size is set in pixels, not points, so the glyphs do not depend on the resolution of the
// image they are drawn on.
QFont fontOf(const Drawing& d) {
    QFont f(d.family);
    f.setPixelSize(d.pixels);
    f.setBold(d.bold);
    f.setItalic(d.italic);
    return f;
}

// The box clipped as the picture box clips each label, on a white page in a colour of its own.
QImage drawn(const Drawing& d, bool kept, const QColor& pen = QColor(200, 0, 0)) {
    // The page and its painter are new in each call, so nothing but what drawLaidOutText keeps by
    // itself can pass from one drawing to the next. The page must hold the whole of each box: the
    // furthest right edge in these tests is 10 + 240 = 250, the lowest 10 + 100 = 110.
    QImage page(260, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setClipRect(d.box);
    p.setFont(fontOf(d));
    p.setPen(pen);
    if (kept)
        forms::drawLaidOutText(p, d.box, d.flags, d.text);
    else
        p.drawText(d.box, d.flags, d.text);
    return page;
}

// Counts the pixels that are no longer the page's white, antialiased edges included.
int inked(const QImage& page) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) n += page.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return n;
}

constexpr int Left = Qt::AlignTop | Qt::AlignLeft;
constexpr int Right = Qt::AlignTop | Qt::AlignRight;
constexpr int Centre = Qt::AlignTop | Qt::AlignHCenter;
constexpr int Wrapped = Qt::TextWordWrap;

// In this order: each row changes something against the row before it.
const Drawing kDrawings[] = {
    {QStringLiteral("Opening 1NT 15-17"), QStringLiteral("Arial"), 13, false, false, Centre, QRect(10, 10, 200, 18)},
    {QStringLiteral("Opening 1NT 15-17"), QStringLiteral("Arial"), 13, false, false, Centre, QRect(10, 10, 200, 18)},
    {QStringLiteral("Opening 1NT 15-17"), QStringLiteral("Arial"), 13, false, false, Left, QRect(10, 10, 200, 18)},
    {QStringLiteral("Opening 1NT 15-17"), QStringLiteral("Arial"), 13, false, false, Right, QRect(10, 10, 200, 18)},
    {QStringLiteral("Opening 1NT 15-17"), QStringLiteral("Arial"), 13, false, false, Right, QRect(23, 31, 151, 18)},
    {QStringLiteral("Weak twos & Ogust"), QStringLiteral("Arial"), 13, false, false, Right, QRect(23, 31, 151, 18)},
    {QStringLiteral("Weak twos & Ogust"), QStringLiteral("Arial"), 17, true, false, Centre, QRect(5, 5, 120, 22)},
    {QStringLiteral("Weak twos & Ogust"), QStringLiteral("Arial Narrow"), 17, false, true, Centre, QRect(5, 5, 120, 22)},
    {QStringLiteral("text wider than its box is cut at the box"), QStringLiteral("Arial"), 15, false, false, Centre,
     QRect(30, 40, 90, 20)},
    {QStringLiteral("  blanks at both ends  "), QStringLiteral("Times New Roman"), 14, false, false, Right,
     QRect(30, 40, 200, 20)},
    {QStringLiteral("  blanks at both ends  "), QStringLiteral("Times New Roman"), 14, false, false, Centre,
     QRect(30, 40, 200, 20)},
    {QString(QChar(0x2665)) + QStringLiteral(" 5+ ") + QChar(0x2660), QStringLiteral("DejaVu Sans"), 16, false, false,
     Centre, QRect(0, 0, 60, 20)},
    {QStringLiteral("Design captions break at their blanks into lines"), QStringLiteral("Arial"), 12, false, false,
     Left | Wrapped, QRect(10, 10, 80, 100)},
    {QStringLiteral("Design captions break at their blanks into lines"), QStringLiteral("Arial"), 12, false, false,
     Centre | Wrapped, QRect(10, 10, 80, 100)},
    {QStringLiteral("Design captions break at their blanks into lines"), QStringLiteral("Arial"), 12, false, false,
     Right | Wrapped, QRect(10, 10, 80, 30)},
    {QStringLiteral("Design captions break at their blanks into lines"), QStringLiteral("Arial"), 12, false, false,
     Centre | Wrapped, QRect(10, 10, 120, 100)},
    {QStringLiteral("Design captions break at their blanks into lines"), QStringLiteral("Arial"), 12, false, false,
     Centre | Wrapped, QRect(10, 10, 60, 100)},
    // Handed to drawText itself: text from right to left, a tab, a line end.
    {QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 2"), QStringLiteral("DejaVu Sans"), 14, false, false, Right,
     QRect(10, 10, 150, 20)},
    {QStringLiteral("a\tb"), QStringLiteral("Arial"), 14, false, false, Centre, QRect(10, 10, 150, 20)},
    {QStringLiteral("two\nlines"), QStringLiteral("Arial"), 14, false, false, Centre, QRect(10, 10, 150, 40)},
    {QStringLiteral("two") + QChar(QChar::LineSeparator) + QStringLiteral("lines"), QStringLiteral("Arial"), 14, false,
     false, Centre, QRect(10, 10, 150, 22)},
    {QStringLiteral("Back to one line"), QStringLiteral("Arial"), 14, false, false, Centre, QRect(10, 10, 150, 40)},
};

// Each row is drawn by the painter first and then twice from kept layouts. A layout kept for one
// row and wrongly taken for the next shows up as a difference, so the order of the table is part
// of the test.
TEST(LaidOutText, DrawsWhatDrawTextDrawsThroughEveryChange) {
    int row = 0;
    for (const Drawing& d : kDrawings) {
        SCOPED_TRACE(testing::Message() << "row " << row++ << ": " << qPrintable(d.text));
        const QImage expected = drawn(d, false);
        // Two blank pages would be equal as well, so the expected picture must show some text
        // before the comparison means anything.
        ASSERT_GT(inked(expected), 20);
        EXPECT_EQ(drawn(d, true), expected);
        // Drawn again from what was kept.
        EXPECT_EQ(drawn(d, true), expected);
    }
}

TEST(LaidOutText, BackAndForthBetweenSizesAsZoomingDoes) {
    // Rows count from 0. Rows 6 and 7 share a text in two fonts, 12 and 13 differ in alignment
    // alone, and 15 and 16 wrap the same text at widths 120 and 60. Going back to a row meets
    // whatever was kept for it before its neighbour was drawn.
    const int order[] = {6, 7, 6, 7, 0, 6, 8, 9, 0, 7, 6, 12, 13, 12, 15, 16, 15};
    for (int row : order) {
        SCOPED_TRACE(row);
        EXPECT_EQ(drawn(kDrawings[row], true), drawn(kDrawings[row], false));
    }
}

TEST(LaidOutText, OneTextInBoxesOfOtherSizesAndPlacesAndInAnotherColour) {
    Drawing d = kDrawings[0];
    (void)drawn(d, true);
    // The first box has the size of the row's own box and only moves it. The others change the
    // width and height too, down to 90 x 14.
    for (const QRect& box : {QRect(47, 31, 200, 18), QRect(10, 10, 120, 18), QRect(10, 10, 240, 30), QRect(3, 60, 90, 14)}) {
        d.box = box;
        EXPECT_EQ(drawn(d, true), drawn(d, false)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    }
    // The last box was drawn in the default red just before, so a colour kept along with the
    // layout would give a red page here.
    const QImage page = drawn(d, true, Qt::blue);
    EXPECT_EQ(page, drawn(d, false, Qt::blue));
}

// A long text drawn from what is kept as drawText draws it, the first time and from what was kept, and
// then in a box of another width and place.
void expectDrawnAsTheWholeText(Drawing d) {
    const QImage expected = drawn(d, false);
    ASSERT_GT(inked(expected), 20);
    EXPECT_EQ(drawn(d, true), expected);
    EXPECT_EQ(drawn(d, true), expected);  // from what was kept
    d.box = d.box.adjusted(3, 1, -17, 0);
    EXPECT_EQ(drawn(d, true), drawn(d, false));
}

// A field holding far more text than it shows: only what falls into the box is drawn, and it is drawn
// as the whole text would be, at either end or in the middle, whatever the text's length (the
// lengths cross the points where the text is shaped in pieces), the font or the box.
TEST(LaidOutText, ALongLineDrawsWhatTheWholeTextWouldDraw) {
    auto text = [](qsizetype length, int seed) {
        const QString piece = QStringLiteral("1NT 15-17, 5-card majors & \"weak\" 2/1 GF, Vy AW field %1; ").arg(seed);
        QString t;
        while (t.size() < length) t += piece;
        t.truncate(length);
        return t;
    };
    struct Face {
        const char* family;
        int pixels;
        bool bold, italic;
    };
    const Face faces[] = {{"Arial", 13, false, false}, {"Arial Narrow", 11, false, true}, {"Times New Roman", 17, true, false},
                          {"Arial", 27, true, true}, {"DejaVu Sans", 9, false, false}};
    const QRect boxes[] = {QRect(10, 10, 200, 22), QRect(23, 41, 151, 30), QRect(0, 0, 260, 40), QRect(7, 5, 61, 20)};
    const qsizetype lengths[] = {401, 1003, 4095, 4097, 6000, 9001, 100001};
    const int alignments[] = {Left, Centre, Right};
    int row = 0;
    for (const qsizetype length : lengths)
        for (const Face& face : faces)
            for (const int flags : alignments) {
                const QRect& box = boxes[row++ % std::size(boxes)];
                Drawing d{text(length, row), QString::fromLatin1(face.family), face.pixels, face.bold, face.italic,
                          flags, box};
                SCOPED_TRACE(testing::Message() << "length " << length << ", " << face.family << " " << face.pixels
                                                << (face.bold ? " bold" : "") << (face.italic ? " italic" : "")
                                                << ", flags " << flags << ", box " << box.x() << "," << box.y() << " "
                                                << box.width() << "x" << box.height());
                expectDrawnAsTheWholeText(d);
            }
}

// Long card texts in the card's faces, with letters beyond ASCII, hard blanks where suit symbols go, and
// pairs that kern placed on both sides of the points where a line is shaped in pieces.
QString longCardText(qsizetype length, int variant) {
    const QString pieces[] = {
        QStringLiteral("1NT 15-17, 5-card majors & \"weak\" 2/1 GF, Vy AW field %1; "),
        QString::fromUtf8("Caf\xc3\xa9 \xc2\xa3""5, 2\xc2\xa0\xc2\xa0\xc2\xa0 5+ ffi fl AV Ty To Yo 'P.' L\xe2\x80\x99 %1 "),
        QString::fromUtf8("\xc3\x89t\xc3\xa9 \xc3\xbc\xc3\xb1 \xc2\xbd\xc2\xb1 \xc3\x97 7%, WA LT Fr r. y, F.A. %1\xc2\xa0"),
    };
    const QString piece = pieces[variant % 3].arg(variant);
    QString t;
    while (t.size() < length) t += piece;
    t.truncate(length);
    for (qsizetype cut = 4096; cut + 1 < t.size(); cut += 4096) {
        t[cut - 1] = QLatin1Char('A');
        t[cut] = QLatin1Char('V');
    }
    return t;
}

// The advance of the whole line as the line is laid out for drawing.
qreal wholeAdvance(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    EXPECT_EQ(layout.lineCount(), 1);
    return line.horizontalAdvance();
}

TEST(LaidOutText, ALongLineIsAsWideAsItsCharactersAndPairsAddUpTo) {
    struct Face {
        const char* family;
        int pixels;
        bool bold, italic;
        bool summed;  // false for a face with ligatures ("ff" in DejaVu Sans), whose pairs do not add up
    };
    const Face faces[] = {{"Arial", 13, false, false, true},          {"Arial Narrow", 11, false, true, true},
                          {"Arial", 27, true, true, true},            {"Arial Narrow", 19, true, false, true},
                          {"Times New Roman", 17, false, false, true}, {"Times New Roman", 12, true, true, true},
                          {"DejaVu Sans", 9, false, false, false},     {"DejaVu Sans", 16, true, false, false}};
    const qsizetype lengths[] = {401, 4095, 4096, 4097, 8193, 12289, 50001};
    for (const Face& face : faces) {
        QFont f(QString::fromLatin1(face.family));
        f.setPixelSize(face.pixels);
        f.setBold(face.bold);
        f.setItalic(face.italic);
        for (const qsizetype length : lengths)
            for (int variant = 0; variant < 3; ++variant) {
                const QString text = variant == 1 ? longCardText(length, variant).replace(QChar(0x2019), QLatin1Char('\''))
                                                  : longCardText(length, variant);
                SCOPED_TRACE(testing::Message() << face.family << " " << face.pixels << ", length " << length
                                                << ", variant " << variant);
                if (face.summed)
                    EXPECT_EQ(forms::summedAdvance(text, f, 96), wholeAdvance(text, f));
                else
                    EXPECT_LT(forms::summedAdvance(text, f, 96), 0);
            }
    }
    // Characters another face draws or that read apart, and fonts whose spacing is changed, are not added up.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    EXPECT_LT(forms::summedAdvance(QStringLiteral("5+ ") + QChar(0x2660) + QStringLiteral(" weak"), arial, 96), 0);
    EXPECT_LT(forms::summedAdvance(QString::fromUtf8("\xce\xb1\xce\xb2 Greek"), arial, 96), 0);
    EXPECT_LT(forms::summedAdvance(QString::fromUtf8("soft\xc2\xadhyphen"), arial, 96), 0);
    QFont spaced = arial;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    EXPECT_LT(forms::summedAdvance(QStringLiteral("1NT 15-17"), spaced, 96), 0);
    QFont capitals = arial;
    capitals.setCapitalization(QFont::SmallCaps);
    EXPECT_LT(forms::summedAdvance(QStringLiteral("1NT 15-17"), capitals, 96), 0);
}

// A centred or right-aligned field far longer than its box, with letters beyond ASCII, hard blanks and
// suit symbols, its shown middle on a point where the line is shaped in pieces: drawn as the whole
// line is.
TEST(LaidOutText, TheMiddleOfALongLineIsDrawnAsTheWholeLineDrawsIt) {
    struct Face {
        const char* family;
        int pixels;
        bool bold, italic;
    };
    const Face faces[] = {{"Arial", 13, false, false}, {"Arial Narrow", 11, false, true}, {"Arial", 27, true, true},
                          {"Arial Narrow", 19, true, false}};
    const QRect boxes[] = {QRect(10, 10, 200, 22), QRect(23, 41, 151, 30), QRect(0, 0, 260, 40), QRect(7, 5, 61, 20)};
    const qsizetype lengths[] = {4097, 8192, 8193, 8200, 16385, 24577, 100001};
    const int alignments[] = {Centre, Right};
    int row = 0;
    for (const qsizetype length : lengths)
        for (const Face& face : faces)
            for (const int flags : alignments) {
                const QRect& box = boxes[row % std::size(boxes)];
                QString text = longCardText(length, row);
                if (row % 5 == 4) text[length / 2 + 3] = QChar(0x2660);  // a suit symbol typed in, from another face
                ++row;
                Drawing d{text, QString::fromLatin1(face.family), face.pixels, face.bold, face.italic, flags, box};
                SCOPED_TRACE(testing::Message() << "length " << length << ", " << face.family << " " << face.pixels
                                                << (face.bold ? " bold" : "") << (face.italic ? " italic" : "")
                                                << ", flags " << flags << ", row " << row);
                expectDrawnAsTheWholeText(d);
            }
}

// Each refused case differs from a plain one-line text in a plain font by one thing. The carriage
// return and the underline have no row in the table above, so they are checked here alone.
TEST(LaidOutText, WhatIsKeptAndWhatIsHandedOn) {
    QFont plain(QStringLiteral("Arial"));
    EXPECT_TRUE(forms::keepableText(QStringLiteral("1NT 15-17 & more"), plain));
    EXPECT_FALSE(forms::keepableText(QStringLiteral("a\tb"), plain));
    EXPECT_FALSE(forms::keepableText(QStringLiteral("a\rb"), plain));
    EXPECT_FALSE(forms::keepableText(QStringLiteral("one") + QChar(QChar::LineSeparator) + QStringLiteral("two"), plain));
    EXPECT_FALSE(forms::keepableText(QString::fromUtf8("\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a"), plain));
    QFont underlined = plain;
    underlined.setUnderline(true);
    EXPECT_FALSE(forms::keepableText(QStringLiteral("1NT"), underlined));
}

}  // namespace
