// The fitting rule: normal font at the size code's size when the caption plus a blank fits, else the
// narrow font stepped down by half points, never below the first step at or under half the small size.
#include "card/fitting.h"
#include "support/case_names.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "support/printto.h"

namespace card {
void PrintTo(const FitResult& r, std::ostream* os) { *os << r.font.toStdString() << " " << r.size; }
}  // namespace card

namespace {

const QString Normal = QStringLiteral("Arial");
const QString Narrow = QStringLiteral("Arial Narrow");

card::FitSettings settings(double small = 11, double medium = 14, double large = 18) {
    return card::FitSettings{Normal, Narrow, small, medium, large};
}

// Width = characters x size x a factor per font, wider for bold and italic: easy to reckon with.
double fakeMeasure(const QString& font, double size, bool bold, bool italic, const QString& text) {
    const double perPoint = font == Narrow ? 0.4 : 0.5;
    return text.size() * size * perPoint * (bold ? 1.1 : 1.0) * (italic ? 1.05 : 1.0);
}

struct FitRow {
    const char* name;
    const char* caption;
    double width;
    int sizeCode;
    bool bold;
    bool italic;
    double small;
    card::FitResult expected;
};
VEK_ROW_NAMES(FitRow, return caseName(row.name);)

class FitTable : public ::testing::TestWithParam<FitRow> {};
TEST_P(FitTable, ChoosesFontAndSize) {
    const FitRow& row = GetParam();
    const card::FitRequest req{QString::fromUtf8(row.caption), row.width, row.sizeCode, row.bold, row.italic};
    EXPECT_EQ(card::fitText(req, settings(row.small), fakeMeasure), row.expected);
}
// "abc " is 4 characters: 22 wide in Arial 11, 17.6 in Arial Narrow 11.
// "123456789 " is 10: 55 in Arial 11, 4 x size in Arial Narrow.
INSTANTIATE_TEST_SUITE_P(
    Rows, FitTable,
    ::testing::Values(
        FitRow{"fits_keeps_normal_font", "abc", 30, 1, false, false, 11, {Normal, 11}},
        FitRow{"exactly_the_width_is_not_narrowed", "abc", 22, 1, false, false, 11, {Normal, 11}},
        FitRow{"empty_caption_keeps_normal_font", "", 30, 1, false, false, 11, {Normal, 11}},
        FitRow{"too_wide_by_a_little_takes_narrow_font_at_full_size", "abc", 21.9, 1, false, false, 11, {Narrow, 11}},
        FitRow{"narrow_font_stepped_down_by_half_points", "123456789", 40, 1, false, false, 11, {Narrow, 10}},
        FitRow{"narrow_stops_at_first_size_that_fits", "123456789", 41.9, 1, false, false, 11, {Narrow, 10}},
        FitRow{"too_wide_ends_at_half_the_small_size", "123456789", 1, 1, false, false, 11, {Narrow, 5.5}},
        FitRow{"bound_can_be_passed_by_the_last_step", "123456789", 1, 1, false, false, 9.5, {Narrow, 4.5}},
        FitRow{"size_code_2_starts_medium", "abc", 30, 2, false, false, 11, {Normal, 14}},
        FitRow{"size_code_3_starts_large", "abc", 30, 3, false, false, 11, {Narrow, 18}},
        FitRow{"unknown_size_code_counts_as_small", "abc", 30, 7, false, false, 11, {Normal, 11}},
        FitRow{"size_code_0_counts_as_small", "abc", 30, 0, false, false, 11, {Normal, 11}},
        FitRow{"large_field_can_end_below_the_small_size", "123456789", 38, 3, false, false, 11, {Narrow, 9.5}},
        FitRow{"large_field_bound_is_still_half_the_small_size", "123456789", 1, 3, false, false, 11,
               {Narrow, 5.5}},
        FitRow{"bold_is_narrowed_earlier", "abc", 22, 1, true, false, 11, {Narrow, 11}},
        FitRow{"italic_is_narrowed_earlier", "abc", 22, 1, false, true, 11, {Narrow, 11}},
        FitRow{"source_form_counts_escape_and_double_ampersand", "^c&&", 27, 1, false, false, 11, {Narrow, 11}}),
    RowName());

TEST(Fitting, MeasuresCaptionWithOneBlankInTheFieldsStyle) {
    struct Call {
        QString font;
        double size;
        bool bold, italic;
        QString text;
    };
    std::vector<Call> calls;
    auto recording = [&](const QString& f, double s, bool b, bool i, const QString& t) {
        calls.push_back({f, s, b, i, t});
        return fakeMeasure(f, s, b, i, t);
    };
    const card::FitResult fit = card::fitText({"123456789", 42, 2, true, true}, settings(), recording);
    ASSERT_FALSE(calls.empty());
    for (const Call& c : calls) {
        EXPECT_EQ(c.text, "123456789 ");
        EXPECT_TRUE(c.bold);
        EXPECT_TRUE(c.italic);
    }
    EXPECT_EQ(calls.front().font, Normal);
    EXPECT_EQ(calls.front().size, 14);
    // Then the narrow font where the stepping would end (half the small size, 5.5), where it fits,
    // so the stepping runs: from 14 down in half points, 14, 13.5, ... until 4 x s x 1.155 <= 42.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].font, Narrow);
    EXPECT_DOUBLE_EQ(calls[1].size, 5.5);
    for (size_t i = 2; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].font, Narrow);
        EXPECT_DOUBLE_EQ(calls[i].size, 14 - 0.5 * double(i - 2));
    }
    EXPECT_EQ(calls.size(), 2u + 11u);  // 14 down to 9: eleven sizes
    EXPECT_EQ(fit.font, Narrow);
    EXPECT_DOUBLE_EQ(fit.size, 9.0);  // 4 x 9 x 1.155 = 41.58; 9.5 gives 43.89
}

TEST(Fitting, EveryCallStartsAgainFromTheNormalFont) {
    const card::FitSettings s = settings();
    const card::FitResult narrowed = card::fitText({"123456789", 40, 1}, s, fakeMeasure);
    ASSERT_EQ(narrowed.font, Narrow);
    EXPECT_EQ(card::fitText({"abc", 40, 1}, s, fakeMeasure), (card::FitResult{Normal, 11}));
}

// The font system may take a size other than the one asked for; the steps go on from what it took.
struct TakenRow {
    const char* name;
    double width;
    card::TakenSize taken;
    card::FitResult expected;
};
VEK_ROW_NAMES(TakenRow, return caseName(row.name);)

class TakenSizeTable : public ::testing::TestWithParam<TakenRow> {};
TEST_P(TakenSizeTable, StepsFromTheSizeTheFontTook) {
    const TakenRow& row = GetParam();
    EXPECT_EQ(card::fitText({"123456789", row.width, 1}, settings(), fakeMeasure, row.taken), row.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, TakenSizeTable,
    ::testing::Values(
        // Whole pixels at 96 dpi: multiples of 0.75 point. 11 -> 11.25, 10.75 -> 10.5, 10 -> 9.75, 9.25 -> 9;
        // 9.75 is 39 wide, 9 is 36. Stepping from the asked sizes would have stopped at 9.5 (38 wide).
        TakenRow{"rounded_to_whole_pixels", 38.5,
                 [](const QString&, double s) { return std::round(s / 0.75) * 0.75; }, {Narrow, 9.0}},
        // Rounding up to whole points would repeat 11 for ever; the asked size keeps falling instead.
        TakenRow{"rounded_up_does_not_stall", 40, [](const QString&, double s) { return std::ceil(s); },
                 {Narrow, 10}},
        // A font that takes one size only: the loop still ends, the text stays too wide.
        TakenRow{"single_size_font_ends", 1, [](const QString&, double) { return 12.0; }, {Narrow, 12}},
        TakenRow{"four_decimals", 40, [](const QString&, double s) { return std::round(s * 10000) / 10000; },
                 {Narrow, 10}}),
    RowName());

TEST(Fitting, TakenSizeAppliesToTheNormalFontToo) {
    auto taken = [](const QString& font, double s) { return font == Normal ? s + 0.25 : s; };
    EXPECT_EQ(card::fitText({"abc", 30, 1}, settings(), fakeMeasure, taken), (card::FitResult{Normal, 11.25}));
}

// The same rule on real metrics: "Arial" and "Arial Narrow" resolve to the metric-compatible
// Liberation Sans and Liberation Sans Narrow.
double realMeasure(const QString& font, double size, bool bold, bool italic, const QString& text) {
    QFont f(font);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return QFontMetricsF(f).horizontalAdvance(text);
}

class RealFonts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFontInfo(QFont(Normal)).family().startsWith("Liberation Sans"));
        ASSERT_EQ(QFontInfo(QFont(Narrow)).family(), "Liberation Sans Narrow");
    }
    static double width(const QString& font, double size, const QString& caption, bool bold = false) {
        return realMeasure(font, size, bold, false, caption + ' ');
    }
};

TEST_F(RealFonts, ShortTextKeepsNormalFont) {
    const QString caption = "Forcing 2NT";
    const double w = width(Normal, 11, caption);
    EXPECT_EQ(card::fitText({caption, w, 1}, settings(), realMeasure), (card::FitResult{Normal, 11}));
    EXPECT_EQ(card::fitText({caption, std::ceil(w) + 1, 1}, settings(), realMeasure), (card::FitResult{Normal, 11}));
}

TEST_F(RealFonts, SlightlyTooWideTakesNarrowAtFullSize) {
    const QString caption = "Forcing 2NT";
    const double w = width(Normal, 11, caption) - 1;
    ASSERT_LT(width(Narrow, 11, caption), w);  // the narrow face is clearly narrower
    EXPECT_EQ(card::fitText({caption, w, 1}, settings(), realMeasure), (card::FitResult{Narrow, 11}));
}

TEST_F(RealFonts, LongTextStepsToLargestHalfPointThatFits) {
    const QString caption = "Weak twos in diamonds, hearts and spades";
    for (int code : {1, 2, 3}) {
        for (bool bold : {false, true}) {
            SCOPED_TRACE(code * 10 + bold);
            const double labelWidth = 150;
            const card::FitResult fit = card::fitText({caption, labelWidth, code, bold}, settings(), realMeasure);
            EXPECT_EQ(fit.font, Narrow);
            EXPECT_DOUBLE_EQ(std::fmod(fit.size * 2, 1.0), 0.0);  // whole half points from 11, 14 or 18
            EXPECT_GT(fit.size, 5.5);
            EXPECT_LE(width(Narrow, fit.size, caption, bold), labelWidth);
            EXPECT_GT(width(Narrow, fit.size + 0.5, caption, bold), labelWidth);
        }
    }
}

TEST_F(RealFonts, HopelessTextEndsAtTheBound) {
    const QString caption = "Weak twos in diamonds, hearts and spades";
    const card::FitResult fit = card::fitText({caption, 20, 2}, settings(), realMeasure);
    EXPECT_EQ(fit, (card::FitResult{Narrow, 5.5}));
    EXPECT_GT(width(Narrow, 5.5, caption), 20);
}

}  // namespace

namespace {

// Long texts: the result is the one the half-point stepping gives, but a text that cannot fit is not
// measured whole nor at every step.
struct LongRow {
    const char* name;
    int length;       // characters of the caption
    double width;     // the label's width
    int sizeCode;
    card::FitResult expected;
    int maxCalls;     // measurements allowed
    int maxMeasured;  // the longest text measured
};
VEK_ROW_NAMES(LongRow, return caseName(row.name);)

class LongTexts : public ::testing::TestWithParam<LongRow> {};

TEST_P(LongTexts, EndAsTheSteppingDoesWithoutMeasuringEverything) {
    const LongRow& row = GetParam();
    int calls = 0;
    qsizetype longest = 0;
    auto counting = [&](const QString& f, double s, bool b, bool i, const QString& t) {
        ++calls;
        longest = std::max(longest, t.size());
        return fakeMeasure(f, s, b, i, t);
    };
    const QString caption(row.length, QLatin1Char('x'));
    const card::FitResult fit = card::fitText({caption, row.width, row.sizeCode, false, false}, settings(), counting);
    EXPECT_EQ(fit, row.expected);
    EXPECT_LE(calls, row.maxCalls);
    EXPECT_LE(longest, row.maxMeasured);
}

// Worked out with width = characters x size x 0.5 (normal) or 0.4 (narrow), the blank included:
// - 100,000 x's in 300: hopeless; size code 1 steps 11 down to 5.5 (not above half of 11), code 3
//   from 18 down to 5.5 as well. Its first 256 characters are too wide already (256 x 5.5 x 0.4 =
//   563): two measurements of 256 characters, one per font.
// - 1,000 x's in 3000: narrow at s fits when 1001 x s x 0.4 <= 3000, s <= 7.49: from 11 down, 7.0.
//   Its first 256 characters fit everywhere, so each size costs two measurements: the normal font,
//   the end of the stepping (5.5), then 11, 10.5, ..., 7: 2 x (1 + 1 + 9) = 22.
// - 600 x's in 1,000,000: fits in the normal font at once: its first 256 characters, then the whole
//   601 with the blank, one measurement each.
INSTANTIATE_TEST_SUITE_P(
    Rows, LongTexts,
    ::testing::Values(LongRow{"HopelessSmall", 100000, 300, 1, {Narrow, 5.5}, 2, 256},
                      LongRow{"HopelessLarge", 100000, 300, 3, {Narrow, 5.5}, 2, 256},
                      LongRow{"FitsPartWay", 1000, 3000, 1, {Narrow, 7.0}, 22, 1001},
                      LongRow{"FitsAtOnce", 600, 1000000, 1, {Normal, 11}, 2, 601}),
    RowName());

}  // namespace
