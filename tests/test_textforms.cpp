// Text forms of a field: plain <-> source (ampersands), source -> display caption with suit escapes,
// and where the suit symbols are laid over the caption.
#include "card/textforms.h"
#include "support/case_names.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/printto.h"

namespace {

using card::Suit;

// One escape is two characters in the source but three in the caption, so each escape moves
// everything after it one place to the right.
const QString B3 = QString(3, QChar(card::SymbolBlank));  // the three blanks of one escape

// Shared by the AmpAdd and AmpRem tables. The input is also handed to caseName, and googletest
// wants distinct names within a suite, so don't list the same input twice in one table.
struct AmpRow {
    const char* in;
    const char* expected;
};
VEK_ROW_NAMES(AmpRow, return caseName(row.in);)

class AmpAddTable : public ::testing::TestWithParam<AmpRow> {};
// A run of ampersands is rounded up to an even length: one becomes two, three become four, five
// become six, while runs of two or four stay as they are. Applying AmpAdd to its own result
// therefore changes nothing.
TEST_P(AmpAddTable, DoublesEveryAmpersandNotInAPair) {
    EXPECT_EQ(card::AmpAdd(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Rows, AmpAddTable,
                         ::testing::Values(AmpRow{"", ""}, AmpRow{"abc", "abc"}, AmpRow{"A&B", "A&&B"},
                                           AmpRow{"&", "&&"}, AmpRow{"&&", "&&"}, AmpRow{"&&&", "&&&&"},
                                           AmpRow{"&&&&", "&&&&"}, AmpRow{"&&&&&", "&&&&&&"},
                                           AmpRow{"&x&", "&&x&&"}, AmpRow{"a&b&&c&&&d", "a&&b&&c&&&&d"},
                                           AmpRow{"R&D ^h", "R&&D ^h"}),
    RowName());

class AmpRemTable : public ::testing::TestWithParam<AmpRow> {};
// The length of a run is lost here: "&&&&" comes back as one ampersand, not two. AmpRem thus
// undoes AmpAdd for single ampersands but not for longer typed runs.
TEST_P(AmpRemTable, CollapsesEveryRunToOne) {
    EXPECT_EQ(card::AmpRem(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Rows, AmpRemTable,
                         ::testing::Values(AmpRow{"", ""}, AmpRow{"abc", "abc"}, AmpRow{"A&&B", "A&B"},
                                           AmpRow{"&", "&"}, AmpRow{"A&B", "A&B"}, AmpRow{"&&&", "&"},
                                           AmpRow{"&&&&", "&"}, AmpRow{"a&&b&&&c&d", "a&b&c&d"},
                                           AmpRow{"&&x&&", "&x&"}),
    RowName());

TEST(TextForms, AmpersandRoundTripsThroughSourceDisplayAndFile) {
    // Typed A&B: kept as A&&B, shown as A&B, saved as A&B.
    const QString source = card::AmpAdd("A&B");
    EXPECT_EQ(source, "A&&B");
    // displayForm leaves doubled ampersands in the caption; it is shownText that halves them, so
    // the two have to be applied in this order to get what the user sees.
    EXPECT_EQ(card::shownText(card::displayForm(source).caption), "A&B");
    EXPECT_EQ(card::AmpRem(source), "A&B");

    // Three typed ampersands: four in the source (two shown), one saved, two in the source once read back.
    const QString typed = card::AmpAdd("x&&&y");
    EXPECT_EQ(typed, "x&&&&y");
    EXPECT_EQ(card::shownText(typed), "x&&y");
    const QString saved = card::AmpRem(typed);
    EXPECT_EQ(saved, "x&y");
    // Collapsing before doubling gives one result however many ampersands a run holds: "x&y" and
    // "x&&&&y" both end as "x&&y". AmpAdd alone would leave the run of four untouched.
    const QString readBack = card::AmpAdd(card::AmpRem(saved));
    EXPECT_EQ(readBack, "x&&y");
    EXPECT_EQ(card::shownText(readBack), "x&y");
}

TEST(TextForms, ShownTextFollowsTheLabelsAmpersandRule) {
    EXPECT_EQ(card::shownText(""), "");
    EXPECT_EQ(card::shownText("A&&B"), "A&B");
    EXPECT_EQ(card::shownText("&&&&"), "&&");
    EXPECT_EQ(card::shownText("&Save"), "Save");  // a lone "&" underlines, it takes no room
    EXPECT_EQ(card::shownText("end&"), "end");
}

// The index counts characters of the caption, not of the source. In "1^c 2^h" the second caret is
// at 5 in the source, but its blanks start at 6 because the first escape grew by one character.
struct Esc {
    qsizetype index;
    std::optional<Suit> suit;
};
// The caption is a QString, unlike the source, because the rows put it together from B3. An escape
// without a suit is still listed, with nullopt, since its blanks take up room too.
struct DisplayRow {
    const char* source;
    QString caption;
    std::vector<Esc> escapes;
};
VEK_ROW_NAMES(DisplayRow, return caseName(row.source);)

class DisplayTable : public ::testing::TestWithParam<DisplayRow> {};
TEST_P(DisplayTable, BlanksEveryCaretWithTheNextCharacter) {
    const DisplayRow& row = GetParam();
    const card::DisplayForm form = card::displayForm(QString::fromUtf8(row.source));
    EXPECT_EQ(form.caption, row.caption);
    // Must stop the test on a mismatch, as the loop below indexes both lists with the same i.
    ASSERT_EQ(form.escapes.size(), row.escapes.size());
    for (size_t i = 0; i < row.escapes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.escapes[i].index, row.escapes[i].index);
        EXPECT_EQ(form.escapes[i].suit, row.escapes[i].suit);
        // Ties the index to the caption itself: a right index beside a wrongly built caption would
        // fail here.
        EXPECT_EQ(form.caption.mid(form.escapes[i].index, 3), B3);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayTable,
    ::testing::Values(
        DisplayRow{"", "", {}},
        DisplayRow{"no escapes", "no escapes", {}},
        DisplayRow{"1^c 2^h", "1" + B3 + " 2" + B3, {{1, Suit::Club}, {6, Suit::Heart}}},
        DisplayRow{"^C", B3, {{0, Suit::Club}}},  // upper case escapes count the same
        DisplayRow{"^S^H^D", B3 + B3 + B3, {{0, Suit::Spade}, {3, Suit::Heart}, {6, Suit::Diamond}}},
        DisplayRow{"^c^d", B3 + B3, {{0, Suit::Club}, {3, Suit::Diamond}}},
        DisplayRow{"2^3", "2" + B3, {{1, std::nullopt}}},  // no suit letter: blanked, no symbol
        DisplayRow{"ab^", "ab" + B3, {{2, std::nullopt}}},  // a caret at the end
        DisplayRow{"^^c", B3 + "c", {{0, std::nullopt}}},   // the second caret is taken by the first
        DisplayRow{"A&&B^s", "A&&B" + B3, {{4, Suit::Spade}}},
        DisplayRow{"^x^s", B3 + B3, {{0, std::nullopt}, {3, Suit::Spade}}}),
    RowName());

// The last caret has no character after it, so its letter is a null QChar, while a digit is kept
// as typed. Both end up without a suit, but the letter still tells them apart.
TEST(TextForms, EscapeLetterIsLowerCased) {
    const card::DisplayForm form = card::displayForm("^H^3^");
    ASSERT_EQ(form.escapes.size(), 3u);
    EXPECT_EQ(form.escapes[0].letter, QChar(u'h'));
    EXPECT_EQ(form.escapes[1].letter, QChar(u'3'));
    EXPECT_TRUE(form.escapes[2].letter.isNull());
}

TEST(TextForms, SuitLettersCharactersAndColours) {
    struct Row {
        char16_t letter;
        std::optional<Suit> suit;
    };
    // Both cases of the four letters are listed. The caret is here as a letter too: in "^^c" the
    // second caret is the first one's letter and must give no suit.
    const Row rows[] = {{u'c', Suit::Club},    {u'C', Suit::Club},  {u'd', Suit::Diamond}, {u'D', Suit::Diamond},
                        {u'h', Suit::Heart},   {u'H', Suit::Heart}, {u's', Suit::Spade},   {u'S', Suit::Spade},
                        {u'x', std::nullopt},  {u'3', std::nullopt}, {u'^', std::nullopt}, {160, std::nullopt}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.letter));
        EXPECT_EQ(card::suitOfLetter(QChar(r.letter)), r.suit);
    }
    // The four codes are consecutive in the order club, diamond, heart, spade. They are pinned as
    // numbers so that a reordering of the suits shows up here.
    EXPECT_EQ(card::suitChar(Suit::Club).unicode(), 167);
    EXPECT_EQ(card::suitChar(Suit::Diamond).unicode(), 168);
    EXPECT_EQ(card::suitChar(Suit::Heart).unicode(), 169);
    EXPECT_EQ(card::suitChar(Suit::Spade).unicode(), 170);
    EXPECT_FALSE(card::isRedSuit(Suit::Club));
    EXPECT_TRUE(card::isRedSuit(Suit::Diamond));
    EXPECT_TRUE(card::isRedSuit(Suit::Heart));
    EXPECT_FALSE(card::isRedSuit(Suit::Spade));
}

// Every character 10 wide, the escape blank 5: round numbers for the placements.
double fakeWidth(const QString& text) {
    // Widths simply add up, with no kerning: "1BBB 2" is 10 + 15 + 10 + 10 = 45, and a
    // two-character escape such as "^c" is 20.
    double w = 0;
    for (QChar c : text) w += c.unicode() == card::SymbolBlank ? 5 : 10;
    return w;
}

// The width is that of the escape's own text, 20 for "^c", and not the 15 of the three blanks it
// covers.
struct Placed {
    Suit suit;
    qsizetype index;
    double left;
    double width;
};
// With centred set, the margin is half of what the shown caption leaves free of fieldWidth;
// otherwise it is 0. Left is that margin plus the width of the shown text before the blanks.
struct PlaceRow {
    const char* name;
    const char* source;
    double fieldWidth;
    bool centred;
    std::vector<Placed> expected;
};
VEK_ROW_NAMES(PlaceRow, return caseName(row.name);)

class PlaceTable : public ::testing::TestWithParam<PlaceRow> {};
TEST_P(PlaceTable, SymbolSitsOverItsBlanks) {
    const PlaceRow& row = GetParam();
    const auto placed =
        card::placeSymbols(card::displayForm(QString::fromUtf8(row.source)), row.fieldWidth, row.centred, fakeWidth);
    // Escapes without a suit are dropped from the result but still push later symbols along: in
    // "2^3^d" the diamond is the single entry, at 10 + 15 = 25.
    ASSERT_EQ(placed.size(), row.expected.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].suit, row.expected[i].suit);
        EXPECT_EQ(placed[i].index, row.expected[i].index);
        // For the heart of "1^c 2^h" centred in 100, the margin is (100 - 60) / 2 = 20 and the
        // prefix is 45, giving 65. In a field of 40 the margin is -10, giving 35.
        EXPECT_DOUBLE_EQ(placed[i].left, row.expected[i].left);
        EXPECT_DOUBLE_EQ(placed[i].width, row.expected[i].width);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceTable,
    ::testing::Values(
        // "1BBB 2BBB" is 60 wide: a 100-wide centred field has a margin of 20.
        PlaceRow{"centred", "1^c 2^h", 100, true, {{Suit::Club, 1, 30, 20}, {Suit::Heart, 6, 65, 20}}},
        PlaceRow{"left_justified", "1^c 2^h", 100, false, {{Suit::Club, 1, 10, 20}, {Suit::Heart, 6, 45, 20}}},
        PlaceRow{"upper_case_letter_measured_lower", "^C", 15, true, {{Suit::Club, 0, 0, 20}}},
        PlaceRow{"no_symbol_for_a_stray_caret", "2^3^d", 100, false, {{Suit::Diamond, 4, 25, 20}}},
        PlaceRow{"no_escapes", "plain", 100, true, {}},
        // "A&&BBBB" shows as "A&BBBB" (45 wide): margin 27.5, and the prefix "A&B" is 30.
        PlaceRow{"literal_ampersand_measured_as_shown", "A&&B^s", 100, true, {{Suit::Spade, 4, 57.5, 20}}},
        PlaceRow{"ampersand_after_the_escape", "^h&&", 100, false, {{Suit::Heart, 0, 0, 20}}},
        // A caption wider than its field gets a negative margin, as the label centres it.
        PlaceRow{"caption_wider_than_field", "1^c 2^h", 40, true, {{Suit::Club, 1, 0, 20}, {Suit::Heart, 6, 35, 20}}}),
    RowName());

TEST(TextForms, PlacementMeasuresPrefixWholeCaptionAndEscape) {
    QStringList measured;
    const auto placed = card::placeSymbols(card::displayForm("ab^s"), 100, true, [&](const QString& t) {
        measured << t;
        return fakeWidth(t);
    });
    ASSERT_EQ(placed.size(), 1u);
    // Compares the order and number of the calls as well as the texts: whole caption for the
    // margin, then the prefix, then the escape. An extra measurement fails the test even if the
    // placement is right.
    EXPECT_EQ(measured, QStringList({"ab" + B3, "ab", "^s"}));
}

// With a real font, where letters kern against the blanks and "&" shows the next character, the
// symbols sit where measuring each escape's prefix whole puts them.
TEST(TextForms, PlacementWithARealFontIsThatOfEachPrefixMeasuredWhole) {
    // The sources mix pairs that usually kern, such as "AV" and "To", with adjacent escapes,
    // escapes without a suit, and paired or lone ampersands right before the blanks.
    const QStringList sources = {QStringLiteral("AV^sTo^hY^d"), QStringLiteral("^s^h^c^d"),      QStringLiteral("T^sA^cL"),
                                 QStringLiteral("A&&^hY&^sT"),  QStringLiteral("x&^hy^P^sA"),   QStringLiteral("W^xA^sV^"),
                                 QStringLiteral("1^c 2^h 3^d 4^s, P^hT^dY^cL^sA"), QStringLiteral("A") + QChar(0x9C) + QStringLiteral("B^sC^h")};
    struct Face {
        const char* family;
        int pixels;
        bool bold, italic;
    };
    // The families need not be installed: Qt then substitutes another font, and the expected
    // values are measured with that same font.
    for (const Face face : {Face{"Arial", 5, false, false}, Face{"Arial", 11, false, true}, Face{"Arial Narrow", 13, true, false}}) {
        QFont font(QString::fromLatin1(face.family));
        font.setPixelSize(face.pixels);
        font.setBold(face.bold);
        font.setItalic(face.italic);
        const QFontMetricsF metrics(font);
        const card::TextWidth width = [&](const QString& t) { return metrics.horizontalAdvance(t); };
        for (const QString& source : sources) {
            for (const bool centred : {false, true}) {
                SCOPED_TRACE(source.toStdString() + " " + face.family + " " + std::to_string(face.pixels) + (centred ? " centred" : ""));
                const card::DisplayForm form = card::displayForm(source);
                // Measured on the shown caption, because a doubled ampersand would otherwise count
                // twice and shift the margin. The 300 must match the field width passed to
                // placeSymbols below.
                const double margin = centred ? (300 - width(card::shownText(form.caption))) / 2 : 0.0;
                std::vector<double> expected;
                for (const card::SuitEscape& e : form.escapes)
                    if (e.suit) expected.push_back(width(card::shownText(form.caption.left(e.index))) + margin);
                const auto placed = card::placeSymbols(form, 300, centred, width);
                ASSERT_EQ(placed.size(), expected.size());
                // Exact equality on purpose: adding up the widths of separate pieces could miss
                // kerning across their joins or round differently from measuring the prefix in one
                // go.
                for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].left, expected[i]) << i;
            }
        }
    }
}

TEST(TextForms, PlacementWithoutMeasureIsEmpty) {
    // The source does hold a suit, so the empty result comes from the empty measure and not from a
    // lack of symbols.
    EXPECT_TRUE(card::placeSymbols(card::displayForm("^s"), 100, true, {}).empty());
}

// Fake metrics: a symbol font's ascent is its size in pixels, its ink two thirds of that.
struct SymbolFitRow {
    const char* name;
    double fieldSize;
    int fieldAscent;
    double size;  // expected
    int raise;    // expected
};

TEST(SymbolFit, TakesFourPointsMoreUnlessTheInkOutgrowsTheText) {
    const SymbolFitRow rows[] = {
        {"room for the full size", 20, 20, 24, 4},
        {"just room: ink equal to the ascent", 20, 16, 24, 8},
        {"shrinks by half points until it fits", 10, 8, 12, 4},
        {"never below the field's own size", 6, 2, 6, 4},
    };
    for (const SymbolFitRow& r : rows) {
        const card::SymbolFit fit = card::fitSymbol(
            r.fieldSize, r.fieldAscent, [](double size) { return int(size); },
            [](double size) { return size * 2 / 3; });
        EXPECT_DOUBLE_EQ(fit.size, r.size) << r.name;
        // The raise is the symbol's ascent at the size finally chosen minus the field's ascent: 24
        // - 16 = 8 in the second row, 12 - 8 = 4 in the third.
        EXPECT_EQ(fit.raisePixels, r.raise) << r.name;
    }
}

}  // namespace
