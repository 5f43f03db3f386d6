// Suit symbols over the display caption, fitting a field's caption into its label and composing the
// players' names line, on the real window's text fields.
#include "card/palette.h"
#include "support/case_names.h"
#include "card/textforms.h"
#include "platform/errors.h"
#include "test_text_fixture.h"

namespace {

// Drives the text handling of a real window and reads the results back from its labels. A source
// text goes in as a field's caption; FitText picks the font, then SetSym leaves the source in the
// field's Tag and blanks in the caption, with labels of the SText array over the blanks of suit
// escapes. SetNames composes the names line from the document's entries and leaves it fitted and
// free of old symbols. Widths are checked with the Testtext label, whose font must be set before
// it measures anything.
const QString B3 = QString(3, QChar(160));

class SetSymTest : public TextWindowTest {
protected:
    void SetUp() override { startText(); }
    // Puts a source text into a field as the commit does: caption, fit, symbols.
    void render(int i, const QString& source) {
        field(i).setCaption(source);
        // The fit has to come before the symbols: they are placed and sized by the field's font,
        // and a later change of font would leave them beside their blanks.
        win().texts->FitText(ctext(), i);
        win().texts->SetSym(i);
    }
    // Measures in the font the field has at the time of the call, so call it after the fit. Pass
    // the text as it is shown, with a doubled ampersand written once.
    double widthInField(int i, const QString& s) {
        win().ui->Testtext->setFont(field(i).font());
        return win().ui->Testtext->TextWidth(s);
    }
};

TEST_F(SetSymTest, EscapesBecomeBlanksWithColouredSymbolsOverThem) {
    render(1, QStringLiteral("1^c 2^h"));
    forms::Label& f = field(1);
    EXPECT_EQ(f.Tag(), QStringLiteral("1^c 2^h"));
    EXPECT_EQ(f.Caption(), QStringLiteral("1") + B3 + QStringLiteral(" 2") + B3);
    const auto s = symbols(1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->Caption(), QString(QChar(167)));
    EXPECT_EQ(s[0]->ForeColor(), 0);
    EXPECT_EQ(s[1]->Caption(), QString(QChar(169)));
    EXPECT_EQ(s[1]->ForeColor(), win().pens.PenRed);
    // Centred: each symbol starts where its blanks start, the text's centring margin included.
    const double margin = (f.Width() - widthInField(1, f.Caption())) / 2;
    // Symbols are placed on the card and not inside the field, so the field's own Left is added to
    // the margin and the prefix.
    EXPECT_NEAR(s[0]->Left(), f.Left() + margin + widthInField(1, QStringLiteral("1")), 0.01);
    EXPECT_NEAR(s[1]->Left(), f.Left() + margin + widthInField(1, QStringLiteral("1") + B3 + QStringLiteral(" 2")), 0.01);
    // The label is as wide as the two characters of the escape in the field's font, not as the
    // symbol in its own typeface.
    EXPECT_NEAR(s[0]->Width(), widthInField(1, QStringLiteral("^c")), 0.01);
    // Up to four points larger (where it sits on the line is shown at every zoom level elsewhere),
    // reaching from above the field to below it, in the suit typeface, in front.
    EXPECT_GE(s[0]->font().Size, f.font().Size);
    EXPECT_LE(s[0]->font().Size, forms::realizedSize(f.font().Size + 4, tpp()));
    EXPECT_LE(s[0]->Top(), f.Top());
    EXPECT_GT(s[0]->Top() + s[0]->Height(), f.Top() + f.Height());
    EXPECT_FALSE(s[0]->font().Bold);
    EXPECT_EQ(s[0]->font().Name, QStringLiteral("Symbol"));
    // A symbol's Tag holds the number of its field, while its Index is its own place in SText.
    EXPECT_EQ(s[0]->Tag(), QStringLiteral("1"));
    const auto& order = win().ui->P1->labels();
    // Position in the card's list of labels, where a later one lies in front. The strip must come
    // before the field and the field before its symbol, or the symbol would be covered.
    auto pos = [&](const forms::Label* l) { return std::find(order.begin(), order.end(), l) - order.begin(); };
    EXPECT_LT(pos(&strip(1)), pos(&f));
    EXPECT_LT(pos(&f), pos(s[0]));
    // Their standard colours are kept for the colour schemes.
    EXPECT_EQ(win().pens.StandardSymbolColors.at(s[1]->Index()), win().pens.PenRed);
}

struct SymRow {
    const char* source;
    const char* caption;  // with '~' for each non-breaking blank
    const char* suits;    // the symbols' characters: c d h s
};
VEK_ROW_NAMES(SymRow, return caseName(row.source);)

class SetSymRows : public SetSymTest, public ::testing::WithParamInterface<SymRow> {};

TEST_P(SetSymRows, CaptionAndSymbols) {
    render(2, QString::fromUtf8(GetParam().source));
    QString caption = QString::fromUtf8(GetParam().caption);
    // The tilde makes the blanks visible in the table, so a row cannot use a tilde as text.
    caption.replace(QLatin1Char('~'), QChar(160));
    EXPECT_EQ(field(2).Caption(), caption);
    QString suits;
    // The symbols run from 167 to 170, so the difference is an index into cdhs: a heart, 169,
    // gives 2 and so h.
    for (const forms::Label* s : symbols(2)) suits += QLatin1Char("cdhs"[s->Caption().at(0).unicode() - 167]);
    EXPECT_EQ(suits, QString::fromLatin1(GetParam().suits));
    // The Tag keeps the source to the letter, including the capital of ^C and the doubled
    // ampersand.
    EXPECT_EQ(field(2).Tag(), QString::fromUtf8(GetParam().source));
}

// The escapes' rules are tabled where the caption is made; here that the window lays a symbol over
// each suit escape and none over an escape of another character.
INSTANTIATE_TEST_SUITE_P(Rows, SetSymRows,
                         ::testing::Values(SymRow{"^c^d", "~~~~~~", "cd"},  // adjacent escapes
                                           SymRow{"2^3", "2~~~", ""}),     // not a suit: blanks only
    RowName());

TEST_F(SetSymTest, SymbolAfterAnAmpersandStaysOnItsBlanks) {
    render(1, QStringLiteral("A&&B ^s"));
    const auto s = symbols(1);
    ASSERT_EQ(s.size(), 1u);
    // The caption holds A&&B but shows A&B, so margin and prefix are both measured with one
    // ampersand. Measuring it as stored would push the symbol right by half an ampersand's width.
    const double margin = (field(1).Width() - widthInField(1, QStringLiteral("A&B ") + B3)) / 2;
    EXPECT_NEAR(s[0]->Left(), field(1).Left() + margin + widthInField(1, QStringLiteral("A&B ")), 0.01);
}

TEST_F(SetSymTest, LeftJustifiedFieldHasNoMargin) {
    // Set before rendering, because the symbol's place is worked out then.
    field(1).setAlignment(0);
    render(1, QStringLiteral("10^h"));
    const auto s = symbols(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0]->Left(), field(1).Left() + widthInField(1, QStringLiteral("10")), 0.01);
}

TEST_F(SetSymTest, ASecondRenderingHidesTheFirstsSymbolsAndKeepsThemLoaded) {
    render(1, QStringLiteral("^c"));
    const int first = win().ui->SText->UBound();
    render(1, QStringLiteral("^d^h"));
    // The two new symbols get labels of their own and raise the upper bound by two; the hidden
    // club is not reused, and symbols(1) leaves it out of its count.
    EXPECT_EQ(win().ui->SText->UBound(), first + 2);
    EXPECT_FALSE((*win().ui->SText)(first).Visible());
    EXPECT_EQ(symbols(1).size(), 2u);
    // Text without escapes keeps its caption and hides the field's symbols; other fields keep theirs.
    render(2, QStringLiteral("^s"));
    render(1, QStringLiteral("1NT"));
    EXPECT_EQ(field(1).Caption(), QStringLiteral("1NT"));
    EXPECT_TRUE(symbols(1).empty());
    EXPECT_EQ(symbols(2).size(), 1u);
}

// The card cleared unloads every symbol; a symbol loaded again under the same number for another
// field is that field's, and stays shown when the first field's symbols are hidden.
TEST_F(SetSymTest, ASymbolNumberUsedAgainForAnotherFieldIsThatFieldsOwn) {
    render(1, QStringLiteral("^c"));
    const int used = win().ui->SText->UBound();
    win().files->MNew_Click();
    ASSERT_FALSE(win().ui->SText->exists(used));
    render(2, QStringLiteral("^s"));
    ASSERT_EQ(win().ui->SText->UBound(), used);
    render(1, QStringLiteral("1NT"));
    EXPECT_TRUE((*win().ui->SText)(used).Visible());
    EXPECT_EQ(symbols(2).size(), 1u);
    // And hiding the second field's symbols hides it.
    render(2, QStringLiteral("2NT"));
    EXPECT_FALSE((*win().ui->SText)(used).Visible());
}

TEST_F(SetSymTest, CustomSchemeColoursNewSymbolsAndKeepsTheirStandardColour) {
    // The scheme follows the checked menu item, so item 0 is unchecked before item 1 is checked.
    // The assertion below confirms the switch before a symbol is made.
    win().menu(QStringLiteral("mcolorscheme"), 0).setChecked(false);
    win().menu(QStringLiteral("mcolorscheme"), 1).setChecked(true);
    ASSERT_GT(win().colors->ColorSchemeIndex(), 0);
    win().pens.ColorScheme = forms::RGB(0, 128, 0);
    render(1, QStringLiteral("^h"));
    const auto s = symbols(1);
    ASSERT_EQ(s.size(), 1u);
    // The label takes the scheme's colour at once, while the table of standard colours, keyed by
    // the symbol's Index, still records red.
    EXPECT_EQ(s[0]->ForeColor(), forms::RGB(0, 128, 0));
    EXPECT_EQ(win().pens.StandardSymbolColors.at(s[0]->Index()), win().pens.PenRed);
}

TEST_F(SetSymTest, AFailureIsTracedOnceAndTheNextReachesTheCaller) {
    // The error is both written to the trace and thrown, so a caller has to expect it. The trace
    // carries the index that failed.
    EXPECT_THROW(win().texts->SetSym(77), platform::RuntimeError);
    EXPECT_TRUE(traced(QStringLiteral("Error in SetSym 340, ")));
    EXPECT_TRUE(traced(QStringLiteral(", index=77")));
}

TEST_F(SetSymTest, SymbolsAreDrawnOnTheCard) {
    render(1, QStringLiteral("^h"));
    const QImage img = win().ui->P1->composed();
    const auto s = symbols(1);
    ASSERT_EQ(s.size(), 1u);
    // Label positions are converted to the pixels of the picture. QRect's bottom and right are the
    // last row and column inside it, hence the <= in the loops.
    const QRect r(forms::toPx(s[0]->Left()), forms::toPx(s[0]->Top()), forms::toPx(s[0]->Width()),
                  forms::toPx(s[0]->Height()));
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The limits admit smoothed edges of the heart but neither black ink, whose red is
            // low, nor white paper, whose green and blue are high.
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
        }
    EXPECT_GT(red, 10) << "a red heart is painted over the blanks";
}

// ---------------------------------------------------------------------------------------------

class FitTextTest : public TextWindowTest {
protected:
    void SetUp() override { startText(); }
    // FitText gets the edit box as well as the field number because it may set the box's font too;
    // the last two tests of this class show when it does.
    void fit(int i, const QString& caption) {
        field(i).setCaption(caption);
        win().texts->FitText(ctext(), i);
    }
};

TEST_F(FitTextTest, FittingTextKeepsTheNormalFontAtItsCodesSize) {
    fit(4, QStringLiteral("x"));
    EXPECT_EQ(field(4).font().Name, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(field(4).font().Size, win().scale.TextSizeMedium);
    // An empty caption is fitted like a short one, at the size of the field's code.
    fit(1, QString());
    EXPECT_EQ(field(1).font().Name, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(field(1).font().Size, win().scale.TextSizeSmall);
}

TEST_F(FitTextTest, TooWideTextNarrowsAndShrinksUntilItFits) {
    const QString text = QStringLiteral("Weak twos in diamonds and hearts, 5-10 HCP");
    fit(1, text);
    forms::Label& f = field(1);
    EXPECT_EQ(f.font().Name, QStringLiteral("Arial Narrow"));
    EXPECT_LT(f.font().Size, win().scale.TextSizeSmall);
    win().ui->Testtext->setFont(f.font());
    // A fitted text leaves room for one more blank at its end, so the check measures it with the
    // blank added.
    EXPECT_LE(win().ui->Testtext->TextWidth(text + QLatin1Char(' ')), f.Width());
    // A later short text starts again from the normal font.
    fit(1, QStringLiteral("2C"));
    EXPECT_EQ(f.font().Name, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(f.font().Size, win().scale.TextSizeSmall);
}

TEST_F(FitTextTest, TextTooWideEvenAtTheBoundStopsThere) {
    fit(1, QString(200, QLatin1Char('W')));
    const double size = field(1).font().Size;
    // Shrinking ends at the first size at or below half the small size, less than one point under
    // it. With a small size of 8, the result would lie above 3 and at most at 4.
    EXPECT_LE(size, win().scale.TextSizeSmall / 2);
    EXPECT_GT(size, win().scale.TextSizeSmall / 2 - 1.0);
}

TEST_F(FitTextTest, LargeFieldStartsFromTheLargeSizeAndMayEndBelowTheSmall) {
    fit(3, QString(90, QLatin1Char('n')));
    EXPECT_EQ(field(3).font().Name, QStringLiteral("Arial Narrow"));
    // The small size is no floor for a field with a larger code.
    EXPECT_LT(field(3).font().Size, win().scale.TextSizeSmall);
}

TEST_F(FitTextTest, TheBoxTakesTheFittedFontAndTheFlagsAreLeftAlone) {
    const bool boldBefore = ctext().font().Bold, italicBefore = ctext().font().Italic;
    // Made italic after the box's flags were read, so copying the whole font to the box, rather
    // than its name and size, would show in the checks below.
    field(1).setFontItalic(true);
    fit(1, QString(60, QLatin1Char('m')));
    EXPECT_EQ(ctext().font().Name, QStringLiteral("Arial Narrow"));
    EXPECT_LT(ctext().font().Size, win().scale.TextSizeSmall);
    EXPECT_DOUBLE_EQ(ctext().font().Size, field(1).font().Size);
    EXPECT_EQ(ctext().font().Bold, boldBefore);
    EXPECT_EQ(ctext().font().Italic, italicBefore);
    EXPECT_TRUE(field(1).font().Italic);
    EXPECT_FALSE(field(1).font().Bold);
}

TEST_F(FitTextTest, ABoxOpenOnAnotherFieldKeepsItsFont) {
    clickField(1);
    ASSERT_TRUE(ctext().Visible());
    const forms::Font before = ctext().font();
    // The box is in use for field 1, and a new font would alter the text being edited there. Field
    // 3 is still fitted, as the next check shows.
    fit(3, QString(90, QLatin1Char('n')));
    EXPECT_EQ(field(3).font().Name, QStringLiteral("Arial Narrow"));
    EXPECT_EQ(ctext().font(), before);
}

// ---------------------------------------------------------------------------------------------

struct NamesRow {
    // True composes the line anew whatever it holds; false leaves a line that already has text.
    bool force;
    const char* line;  // the names line at entry
    const char* myName;
    const char* myNumber;
    const char* partner;
    const char* partnerNumber;
    // The card's name, used when neither player has a name.
    const char* card;
    const char* expected;
    // The document's flag is set when the caption ends up different from the line at entry, so a
    // forced Joe over Joe leaves it clear.
    bool modified;
};
// GoogleTest needs unique names within a suite, and it takes all three parts: some rows forced
// over the same line differ just in the result, and two rows giving Joe from an empty line differ
// just in force.
VEK_ROW_NAMES(NamesRow, return std::string(row.force ? "forced" : "unforced") + "_line_" + caseName(row.line) +
                                  "_gives_" + caseName(row.expected);)

class SetNamesRows : public TextWindowTest, public ::testing::WithParamInterface<NamesRow> {
protected:
    void SetUp() override { startText(); }
};

TEST_P(SetNamesRows, ComposesTheLine) {
    const NamesRow& r = GetParam();
    MainWindow& w = win();
    forms::Label& line = field(texttest::kNamesField);
    line.setCaption(QString::fromUtf8(r.line));
    w.doc.MyName = QString::fromUtf8(r.myName);
    w.doc.MyNumber = QString::fromUtf8(r.myNumber);
    w.doc.PartnerName = QString::fromUtf8(r.partner);
    w.doc.PartnerNumber = QString::fromUtf8(r.partnerNumber);
    w.doc.CurrentCardName = QString::fromUtf8(r.card);
    // Cleared first, so that the bold check proves SetNames sets it, also on a line it leaves as
    // typed.
    line.setFontBold(false);
    w.texts->SetNames(r.force);
    EXPECT_EQ(line.Caption(), QString::fromUtf8(r.expected));
    // Holds because no row has a suit escape; with one, the Tag keeps the source and the caption
    // the blanks.
    EXPECT_EQ(line.Tag(), line.Caption());
    EXPECT_EQ(ctext().Text(), line.Caption());
    EXPECT_TRUE(line.font().Bold);
    EXPECT_EQ(w.doc.Modified, r.modified);
}

// The line's rules are tabled where they are composed; here the window's part: the line, its tag
// and the open box take the text, it turns bold, and the card counts as changed only when it did.
INSTANTIATE_TEST_SUITE_P(
    Table, SetNamesRows,
    ::testing::Values(NamesRow{true, "old", "Joe", "12345", "Ann", "", "c", "Joe #12345 && Ann", true},
                      NamesRow{true, "Joe", "Joe", "", "", "", "c", "Joe", false}),
    RowName());

TEST_F(TextWindowTest, SetNamesDoesNothingWithoutANamesField) {
    startText();
    // Zero means there is no names field. The call is forced and a name is set, so nothing but the
    // zero holds the line back.
    win().doc.NamesField = 0;
    win().doc.MyName = QStringLiteral("Joe");
    win().texts->SetNames(true);
    for (const texttest::FieldSpec& s : texttest::kFields) EXPECT_TRUE(field(s.number).Caption().isEmpty());
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(TextWindowTest, AStoredNamesLineWithSuitSymbolsKeepsThemWhenItIsNotRecomposed) {
    startText();
    forms::Label& line = field(texttest::kNamesField);
    line.setCaption(QStringLiteral("Joe ^s Ann"));  // as the card reader puts it: caption, fit, symbols
    win().texts->FitText(ctext(), texttest::kNamesField);
    win().texts->SetSym(texttest::kNamesField);
    // Copying the caption to the Tag here would lose the spade, since the caption holds three
    // blanks where the source has ^s.
    win().texts->SetNames(false);
    EXPECT_EQ(line.Tag(), QStringLiteral("Joe ^s Ann")) << "saving the card writes the escape, not the blanks";
    EXPECT_EQ(line.Caption(), QStringLiteral("Joe ") + B3 + QStringLiteral(" Ann"));
    EXPECT_EQ(symbols(texttest::kNamesField).size(), 1u);
    EXPECT_FALSE(win().doc.Modified);
    // Composed anew, the line holds the names and no stale symbol stays over it.
    win().doc.MyName = QStringLiteral("Bob");
    win().texts->SetNames(true);
    EXPECT_EQ(line.Caption(), QStringLiteral("Bob"));
    EXPECT_EQ(line.Tag(), QStringLiteral("Bob"));
    EXPECT_TRUE(symbols(texttest::kNamesField).empty());
}

TEST_F(TextWindowTest, TheNamesLineIsFittedToItsField) {
    startText();
    // Forty wide letters overflow the field, so the narrow typeface shows that SetNames fits the
    // line without a separate call to FitText.
    win().doc.MyName = QString(40, QLatin1Char('W'));
    win().texts->SetNames(true);
    EXPECT_EQ(field(texttest::kNamesField).font().Name, QStringLiteral("Arial Narrow"));
}

}  // namespace
