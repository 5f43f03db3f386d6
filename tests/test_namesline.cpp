// The players' names line and the names dialogs' split of an answer into name and member number.
#include "card/namesline.h"
#include "support/case_names.h"
#include "card/textforms.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/printto.h"

namespace card {
void PrintTo(const NameEntry& e, std::ostream* os) {
    const char* action[] = {"Keep", "Delete", "Set"};
    *os << action[int(e.action)] << " \"" << e.name.toStdString() << "\" \"" << e.number.toStdString() << '"';
}
}  // namespace card

namespace {

struct PartRow {
    const char* name;
    const char* number;
    const char* expected;
};

TEST(NamesLine, PersonPart) {
    const PartRow rows[] = {
        {"Joe", "", "Joe"},
        {"Joe", "12345", "Joe #12345"},
        {"Joe Smith", "12345", "Joe Smith #12345"},
        {"", "12345", ""},               // a number is never shown without a name
        {"   ", "12345", ""},            // nor with a name of blanks only
        {"", "", ""},
        {"  Joe Smith  ", "", "Joe Smith"},
        {" Joe ", "12", "Joe  #12"},     // blanks go only at the ends of the whole part
    };
    for (const PartRow& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "|" + r.number);
        EXPECT_EQ(card::personPart(r.name, r.number), QString::fromUtf8(r.expected));
    }
}

struct LineRow {
    const char* name;
    bool force;
    const char* line;
    const char* myName;
    const char* myNumber;
    const char* partnerName;
    const char* partnerNumber;
    const char* cardName;
    const char* expected;
};
VEK_ROW_NAMES(LineRow, return caseName(row.name);)

class NamesLineTable : public ::testing::TestWithParam<LineRow> {};
TEST_P(NamesLineTable, ComposesTheLine) {
    const LineRow& r = GetParam();
    const card::NamesLineInput in{r.myName, r.myNumber, r.partnerName, r.partnerNumber, r.line, r.cardName, r.force};
    EXPECT_EQ(card::composeNamesLine(in), QString::fromUtf8(r.expected));
}
INSTANTIATE_TEST_SUITE_P(
    Rows, NamesLineTable,
    ::testing::Values(
        // Forced: the line is rewritten whatever it held.
        LineRow{"forced_both", true, "old", "Ann", "1", "Bob", "2", "Card", "Ann #1 && Bob #2"},
        LineRow{"forced_both_empty_line", true, "", "Ann", "", "Bob", "", "Card", "Ann && Bob"},
        LineRow{"forced_mine_only", true, "old", "Ann", "1", "", "", "Card", "Ann #1"},
        LineRow{"forced_partner_only", true, "old", "", "", "Bob", "2", "Card", "Bob #2"},
        LineRow{"forced_nobody_named_card", true, "old", "", "", "", "", "Card", "Card"},
        LineRow{"forced_nobody_unnamed_card", true, "old", "", "", "", "", "", ""},
        LineRow{"forced_numbers_without_names", true, "old", "", "1", "", "2", "Card", "Card"},
        // Unforced: a line that holds text keeps it.
        LineRow{"unforced_kept_both", false, "typed", "Ann", "1", "Bob", "2", "Card", "typed"},
        LineRow{"unforced_kept_partner", false, "typed", "", "", "Bob", "2", "Card", "typed"},
        LineRow{"unforced_kept_nobody", false, "typed", "", "", "", "", "Card", "typed"},
        // Unforced on an empty line: filled, but the partner is not added to the user's part.
        LineRow{"unforced_empty_both", false, "", "Ann", "1", "Bob", "2", "Card", "Ann #1"},
        LineRow{"unforced_empty_mine", false, "", "Ann", "", "", "", "Card", "Ann"},
        LineRow{"unforced_empty_partner", false, "", "", "", "Bob", "2", "Card", "Bob #2"},
        LineRow{"unforced_empty_nobody", false, "", "", "", "", "", "Card", "Card"},
        LineRow{"unforced_empty_nobody_unnamed", false, "", "", "", "", "", "", ""},
        LineRow{"unforced_empty_number_only", false, "", "", "12345", "", "", "", ""},  // a number alone is no part
        LineRow{"forced_blanks_at_the_ends", true, "", "  Joe  ", "", "", "", "", "Joe"},
        // The line is a caption in source form: an "&" in a name or card name is doubled.
        LineRow{"ampersand_in_name", true, "", "A&B", "", "C", "", "", "A&&B && C"},
        LineRow{"ampersand_in_card_name", false, "", "", "", "", "", "R&D", "R&&D"}),
    RowName());

TEST(NamesLine, JoinerShowsAsOneAmpersandAndSavesAsOne) {
    const QString line = card::composeNamesLine({"Ann", "", "Bob", "", "", "", true});
    EXPECT_EQ(card::shownText(line), "Ann & Bob");
    EXPECT_EQ(card::AmpRem(line), "Ann & Bob");
    // Read back from a card file, the saved line becomes the same source text again.
    EXPECT_EQ(card::AmpAdd(card::AmpRem(card::AmpRem(line))), line);
}

struct SplitRow {
    const char* answer;
    card::NameEntry expected;
};
VEK_ROW_NAMES(SplitRow, return caseName(row.answer);)

using Action = card::NameEntry::Action;

class SplitTable : public ::testing::TestWithParam<SplitRow> {};
TEST_P(SplitTable, SplitsNameAndNumber) {
    EXPECT_EQ(card::splitNameEntry(QString::fromUtf8(GetParam().answer)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, SplitTable,
    ::testing::Values(
        // The prompt's own examples.
        SplitRow{"Joe 12345", {Action::Set, "Joe", "12345"}},
        SplitRow{"Joe Smith 12345", {Action::Set, "Joe Smith", "12345"}},
        SplitRow{"Joe", {Action::Set, "Joe", ""}},
        // A last word that is not a number stays part of the name.
        SplitRow{"Joe Smith", {Action::Set, "Joe Smith", ""}},
        SplitRow{"Joe 12a", {Action::Set, "Joe 12a", ""}},
        SplitRow{"Joe -12", {Action::Set, "Joe -12", ""}},
        SplitRow{"Joe 1.5", {Action::Set, "Joe 1.5", ""}},
        // A number alone is a name.
        SplitRow{"12345", {Action::Set, "12345", ""}},
        // Blanks at the ends are ignored; before the last word they collapse or disappear.
        SplitRow{"  Joe 12345  ", {Action::Set, "Joe", "12345"}},
        SplitRow{"Joe   Smith", {Action::Set, "Joe Smith", ""}},
        SplitRow{"Joe    12345", {Action::Set, "Joe", "12345"}},
        SplitRow{"Joe  Bob Smith 007", {Action::Set, "Joe  Bob Smith", "007"}},
        // One blank deletes; empty or blanks only change nothing.
        SplitRow{" ", {Action::Delete, "", ""}},
        SplitRow{"  ", {Action::Keep, "", ""}},
        SplitRow{"     ", {Action::Keep, "", ""}},
        SplitRow{"", {Action::Keep, "", ""}}),
    RowName());

TEST(NamesLine, DefaultAnswerSplitsBackIntoTheSameValues) {
    struct Row {
        const char* name;
        const char* number;
        const char* answer;
    };
    const Row rows[] = {
        {"Joe", "12345", "Joe 12345"}, {"Joe Smith", "", "Joe Smith"}, {"Joe Smith", "7", "Joe Smith 7"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        const QString answer = card::nameEntryDefault(r.name, r.number);
        EXPECT_EQ(answer, QString::fromUtf8(r.answer));
        EXPECT_EQ(card::splitNameEntry(answer), (card::NameEntry{Action::Set, r.name, r.number}));
    }
    EXPECT_EQ(card::nameEntryDefault("", ""), "");
}

TEST(NamesLine, MemberNumberIsARunOfDigits) {
    for (const char* yes : {"0", "7", "12345", "007"}) EXPECT_TRUE(card::isMemberNumber(yes)) << yes;
    for (const char* no : {"", " 1", "1 ", "12a", "-1", "+1", "1.5", "1,000", "1e5", "\xD9\xA1\xD9\xA2"})
        EXPECT_FALSE(card::isMemberNumber(QString::fromUtf8(no))) << no;
}

}  // namespace
