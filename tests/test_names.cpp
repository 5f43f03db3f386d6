// The players' names dialogs: Options > My Name and Partner's Name split the answer into a name and
// a member number, store them and recompose the names line.
#include "test_text_fixture.h"
#include "support/case_names.h"

namespace {

// Drives the two name dialogs through their menu handlers with scripted answers and checks what
// reaches the document, the settings file and the names line on the card. An answer has to be
// scripted before the handler is called, because the handler asks for it at once. The stored
// values and the line are checked separately, since deleting a name clears the values but leaves
// the line's text alone.
class NamesDialogTest : public TextWindowTest {
protected:
    void SetUp() override { startText(); }
    // Replaces the whole list of scripted answers, so nothing left from an earlier call can be
    // used up first.
    void answer(const char* text) { prompts.script.inputAnswers = {QString::fromUtf8(text)}; }
    forms::Label& line() { return field(texttest::kNamesField); }
};

// An empty number means that the whole answer, with its blanks tidied, is expected as the name.
struct SplitRow {
    const char* answer;
    const char* name;
    const char* number;
};
VEK_ROW_NAMES(SplitRow, return caseName(row.answer);)

class PartnerAnswers : public NamesDialogTest, public ::testing::WithParamInterface<SplitRow> {};

// Runs the split through the menu handler and the document. An answer without a number marks the
// card as modified just the same.
TEST_P(PartnerAnswers, SplitIntoNameAndNumber) {
    answer(GetParam().answer);
    win().texts->MPartnerID_Click();
    EXPECT_EQ(win().doc.PartnerName, QString::fromUtf8(GetParam().name));
    EXPECT_EQ(win().doc.PartnerNumber, QString::fromUtf8(GetParam().number));
    EXPECT_TRUE(win().doc.Modified);
}

// For "  Joe Smith 12345  " the outer blanks go, the last word is all digits and becomes the
// number, and "Joe Smith" is left. "12345" has no word before it, so it stays a name.
INSTANTIATE_TEST_SUITE_P(Examples, PartnerAnswers,
                         ::testing::Values(SplitRow{"Joe 12345", "Joe", "12345"},
                                           SplitRow{"Joe Smith 12345", "Joe Smith", "12345"},
                                           SplitRow{"Joe", "Joe", ""},
                                           SplitRow{"Joe Smith", "Joe Smith", ""},
                                           SplitRow{"12345", "12345", ""},
                                           SplitRow{"  Joe Smith 12345  ", "Joe Smith", "12345"},
                                           SplitRow{"Joe   Smith", "Joe Smith", ""},
                                           SplitRow{"Joe   12345", "Joe", "12345"}),
    RowName());

// A partner is stored beforehand so that an unwanted deletion on Cancel would be noticed.
TEST_F(NamesDialogTest, PartnerBoxAsksWithItsPromptTitleAndDefault) {
    win().doc.PartnerName = QStringLiteral("Ann");
    win().doc.PartnerNumber = QStringLiteral("77");
    win().texts->MPartnerID_Click();  // cancelled: the script answers ""
    // Guards the back() below, which needs at least one recorded question.
    ASSERT_EQ(prompts.script.count(QStringLiteral("inputbox")), 1);
    const auto& box = prompts.script.asked.back();
    EXPECT_EQ(box.title, QStringLiteral("Partner ID"));
    EXPECT_EQ(box.text, QStringLiteral("Enter your partner's name [and optionally, Dunvar ID number]. Examples:\n"
                                       "  Joe 12345\n  Joe Smith 12345\n  Joe\n\n"
                                       "To delete this information, enter a single 'space'"));
    // An empty answer keeps the partner, unlike the single blank that the prompt offers for
    // deleting.
    EXPECT_EQ(win().doc.PartnerName, QStringLiteral("Ann"));
    EXPECT_FALSE(win().doc.Modified) << "Cancel changes nothing";
}

TEST_F(NamesDialogTest, PartnerIsComposedIntoTheLineWithTheUser) {
    win().doc.MyName = QStringLiteral("Joe");
    win().doc.MyNumber = QStringLiteral("12345");
    answer("Ann Lee 678");
    win().texts->MPartnerID_Click();
    // The caption is in source form, where "&&" stands for one visible ampersand; shownText()
    // gives what the user sees. The answer splits into "Ann Lee" and "678", and each person
    // becomes name, " #" and number.
    EXPECT_EQ(line().Caption(), QStringLiteral("Joe #12345 && Ann Lee #678"));
    EXPECT_EQ(line().shownText(), QStringLiteral("Joe #12345 & Ann Lee #678"));
    EXPECT_TRUE(line().font().Bold);
    // The same again neither changes the line nor marks the card.
    win().files->ResetMod();
    // A text that composing these names would not give, so a rewrite of the line would show.
    // Setting it directly does not mark the card.
    line().setCaption(QStringLiteral("typed"));
    answer("Ann Lee 678");
    win().texts->MPartnerID_Click();
    EXPECT_EQ(line().Caption(), QStringLiteral("typed"));
    EXPECT_FALSE(win().doc.Modified);
}

// Deleting marks the card through the changed partner values, as the line itself stays as it was.
TEST_F(NamesDialogTest, ASingleBlankDeletesThePartnerButLeavesTheLine) {
    win().doc.PartnerName = QStringLiteral("Ann");
    line().setCaption(QStringLiteral("Ann"));
    answer(" ");
    win().texts->MPartnerID_Click();
    EXPECT_TRUE(win().doc.PartnerName.isEmpty());
    EXPECT_TRUE(win().doc.PartnerNumber.isEmpty());
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_EQ(line().Caption(), QStringLiteral("Ann"));
}

// Blanks count as a deletion when there is exactly one; two are treated like an empty answer.
TEST_F(NamesDialogTest, TwoBlanksChangeNothing) {
    win().doc.PartnerName = QStringLiteral("Ann");
    answer("  ");
    win().texts->MPartnerID_Click();
    EXPECT_EQ(win().doc.PartnerName, QStringLiteral("Ann"));
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(NamesDialogTest, MyNameIsStoredInTheSettingsAndShownOnTheCard) {
    answer("Joe Smith 12345");
    win().texts->MMyID_Click();
    const auto& box = prompts.script.asked.back();
    EXPECT_EQ(box.title, QStringLiteral("My ID"));
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("Enter your name [and optionally, your Dunvar ID number]. Examples:\n  Joe 12345\n")));
    EXPECT_EQ(win().doc.MyName, QStringLiteral("Joe Smith"));
    EXPECT_EQ(win().doc.MyNumber, QStringLiteral("12345"));
    // Read from the file right after the click, so the handler must have written the settings by
    // then and not at exit.
    const QByteArray ini = home.read(QStringLiteral("VEK.Ini"));
    EXPECT_TRUE(ini.contains("Name=Joe Smith")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Number=12345"));
    EXPECT_EQ(line().Caption(), QStringLiteral("Joe Smith #12345"));
    EXPECT_TRUE(win().doc.Modified) << "through the change of the names line";
}

// Deleting the user's own name also has to take it out of the settings file, while the card's line
// is left alone.
TEST_F(NamesDialogTest, MyNameDefaultAndDelete) {
    win().doc.MyName = QStringLiteral("Joe");
    win().doc.MyNumber = QStringLiteral("1");
    line().setCaption(QStringLiteral("Joe #1"));
    answer(" ");
    win().texts->MMyID_Click();
    EXPECT_TRUE(win().doc.MyName.isEmpty());
    EXPECT_TRUE(win().doc.MyNumber.isEmpty());
    EXPECT_FALSE(home.read(QStringLiteral("VEK.Ini")).contains("Name=Joe"));
    EXPECT_EQ(line().Caption(), QStringLiteral("Joe #1")) << "the line keeps its text until it is composed again";
}

// Composing the names line must neither close nor overwrite an edit in progress in another field.
TEST_F(NamesDialogTest, AnEditOpenInAnotherFieldKeepsItsText) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("1NT"));
    answer("Ann");
    win().texts->MPartnerID_Click();  // from the menu, while the edit box stays open
    EXPECT_EQ(line().Caption(), QStringLiteral("Ann"));
    // The typed text reaches the field's Tag with this commit, so it shows that the edit box still
    // held "1NT" for field 1.
    win().texts->commitOpenEdit();
    EXPECT_EQ(field(1).Tag(), QStringLiteral("1NT"));
}

TEST_F(NamesDialogTest, ANewCardGetsTheUsersPartWhenItsLineIsEmpty) {
    answer("Joe 12345");
    win().texts->MMyID_Click();
    win().files->ResetMod();
    // Emptied because the unforced call below fills a line that has no text; one with text would
    // be kept.
    line().setCaption(QString());
    win().texts->SetNames(false);
    EXPECT_EQ(line().Caption(), QStringLiteral("Joe #12345"));
}

}  // namespace
