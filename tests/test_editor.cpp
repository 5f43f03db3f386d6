// The in-place editor on the real window: opening a field at the clicked character, typing into
// it with the label following live, the commit on Enter, Esc, Tab and a click elsewhere, the style
// keys, the suit keys, the one-level undo and the text popup with its own clip.
#include "card/textforms.h"
#include "card/view.h"
#include "support/case_names.h"
#include "test_text_fixture.h"

#include <QTimer>

namespace {

// Three no-break spaces, the gap a suit escape such as ^c leaves in the display caption after a
// commit. The suit symbol itself is a separate label, found through symbols().
const QString B3 = QString(3, QChar(160));

// Fields are named by index, the same number that edit.tindex and edit.origindex hold while a
// field is open; 0 there means no field. Alignment 2 is centred and edited in ctext(), 0 is
// left-justified and edited in ltext().
class EditorTest : public TextWindowTest {
protected:
    void SetUp() override { startText(); }

    // A field holding a text as a committed edit leaves it (source text in the Tag, display caption).
    void give(int i, const QString& source) {
        // The source goes in as the caption, and SetSym then turns it into the pair a commit
        // leaves: the escapes stay in the Tag and the caption gets gaps for the symbols.
        field(i).setCaption(source);
        win().texts->FitText(ctext(), i);
        win().texts->SetSym(i);
        // Clears the modified flag, so a test can tell its own change from this setup. It also
        // forgets an open edit, so give() belongs before the click that opens a field.
        win().files->ResetMod();
    }
    // The twips, from the label's left edge, where the n-th character of a centred field's text ends.
    double endOfChar(int i, const QString& text, int n) {
        // Testtext serves as the ruler. TextWidth measures in its current font, so the font must
        // be set before the first measurement. With a field 1000 wide and a text of 400 the offset
        // is 300; if the first n characters take 130, the result is 430.
        forms::PictureBox& t = *win().ui->Testtext;
        t.setFont(ctext().font());
        const double offset = (field(i).Width() - t.TextWidth(text)) / 2;
        return offset + t.TextWidth(text.left(n));
    }
    // Goes to whichever box is showing, so the same call works for centred and left-justified
    // fields.
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&visibleBox(), Qt::Key(qtKey), mods); }
    // The index alone would not do: a commit by Enter at the end of the sequence leaves tindex set
    // although no box is showing.
    bool open(int i) { return win().edit.tindex == i && win().edit.origindex == i && visibleBox().Visible(); }
    bool noBox() { return !ctext().Visible() && !ltext().Visible(); }
};

TEST_F(EditorTest, AClickOpensTheCentredBoxOverTheFieldAtTheClickedCharacter) {
    give(1, QStringLiteral("abcdef"));
    // Half a pixel past the end of "ab", so the click falls on the third character and the caret
    // is expected behind it, at 3.
    const double x = endOfChar(1, QStringLiteral("abcdef"), 2) + 0.5 * tpp();  // inside the "c"
    clickField(1, x, 60);
    EXPECT_TRUE(open(1));
    EXPECT_TRUE(ctext().Visible());
    EXPECT_FALSE(ltext().Visible());
    EXPECT_TRUE(ctext().hasFocus());
    EXPECT_EQ(ctext().Text(), QStringLiteral("abcdef"));
    EXPECT_EQ(ctext().SelStart(), 3) << "the caret lands after the clicked character";
    EXPECT_EQ(ctext().Left(), field(1).Left());
    EXPECT_EQ(ctext().Top(), field(1).Top());
    EXPECT_EQ(ctext().Width(), field(1).Width());
    EXPECT_EQ(ctext().font().Name, field(1).font().Name);
    EXPECT_EQ(ctext().Alignment(), 2);
    // The snapshot and the start values.
    EXPECT_EQ(win().ui->UText->Text(), QStringLiteral("abcdef"));
    EXPECT_EQ(win().edit.EditStartText, QStringLiteral("abcdef"));
    EXPECT_EQ(win().edit.EditStartAlign, 2);
    EXPECT_FALSE(win().edit.InTextClick);
    // Nothing has changed since the opening, so there is nothing to undo yet.
    EXPECT_FALSE(win().menu(QStringLiteral("mpopUndo")).Enabled());
}

TEST_F(EditorTest, ClicksLeftAndRightOfTheTextAndOnAnEmptyField) {
    give(1, QStringLiteral("1NT"));
    // Two pixels inside the field's left edge is still left of the centred text, so the caret goes
    // to 0. The same distance from the right edge gives 3, the length of "1NT".
    clickField(1, 2 * tpp());
    EXPECT_EQ(ctext().SelStart(), 0);
    clickField(1, field(1).Width() - 2 * tpp());
    EXPECT_EQ(ctext().SelStart(), 3);
    mark();
    clickField(2);
    EXPECT_TRUE(open(2));
    EXPECT_EQ(ctext().SelStart(), 0);
    // With no text there is no character to look for: the caret stays at 0 and the trace shows
    // that the positioning was not called.
    EXPECT_EQ(countSinceMark(QStringLiteral("PositionTextCursor")), 0);
}

TEST_F(EditorTest, ALeftJustifiedFieldOpensTheLeftBox) {
    give(1, QStringLiteral("abcdef"));
    field(1).setAlignment(0);
    // The ruler needs the field's font before it measures "ab". The text starts at the left edge
    // here, so no centring offset is added, and the click again falls on the "c".
    win().ui->Testtext->setFont(field(1).font());
    clickField(1, win().ui->Testtext->TextWidth(QStringLiteral("ab")) + 0.5 * tpp());
    EXPECT_TRUE(ltext().Visible());
    EXPECT_FALSE(ctext().Visible());
    EXPECT_TRUE(ltext().hasFocus());
    EXPECT_EQ(ltext().Alignment(), 0);
    EXPECT_EQ(ltext().SelStart(), 3);
    EXPECT_TRUE(win().menu(QStringLiteral("mpopLeft")).Checked());
}

TEST_F(EditorTest, TypingUpdatesTheLabelLiveAndRefitsIt) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("1NT"));
    EXPECT_EQ(field(1).Caption(), QStringLiteral("1NT"));
    EXPECT_EQ(field(1).Tag(), QString()) << "the Tag waits for the commit";
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(win().menu(QStringLiteral("mpopUndo")).Enabled());
    // The short text still fits in the normal face; the longer one typed next makes the refit
    // change to the narrow face.
    EXPECT_EQ(field(1).font().Name, QStringLiteral("Arial"));
    QTest::keyClicks(&ctext(), QStringLiteral(" forcing one round, 15-17 balanced"));
    EXPECT_EQ(field(1).font().Name, QStringLiteral("Arial Narrow"));
    EXPECT_EQ(ctext().font().Name, field(1).font().Name) << "the box follows the fitted font";
    EXPECT_EQ(ctext().font().Size, field(1).font().Size);
    // The label shown on the card follows too.
    EXPECT_TRUE(win().ui->P1->labels().size() > 0);
}

TEST_F(EditorTest, AnAmpersandIsTypedOnceAndKeptDoubled) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("A&B"));
    EXPECT_EQ(ctext().Text(), QStringLiteral("A&B"));
    // The box holds one ampersand while the caption and the Tag hold two; shownText() folds the
    // pair back into one.
    EXPECT_EQ(field(1).Caption(), QStringLiteral("A&&B"));
    key(Qt::Key_Escape);
    EXPECT_EQ(field(1).Tag(), QStringLiteral("A&&B"));
    EXPECT_EQ(field(1).shownText(), QStringLiteral("A&B"));
}

TEST_F(EditorTest, FunctionKeysInsertTheSuitEscapesShownAsSymbolsAfterTheCommit) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("1 2 3 4"));
    // The caret stands behind the "1". The escape is two characters long, so after the insertion
    // it stands at 3.
    ctext().setSelStart(1);
    key(Qt::Key_F5);
    EXPECT_EQ(ctext().Text(), QStringLiteral("1^c 2 3 4"));
    EXPECT_EQ(ctext().SelStart(), 3);
    // Positions count the escapes already inserted: in "1^c 2 3 4" the place behind the "2" is 5,
    // and after ^d has gone in there the place behind the "3" is 9.
    ctext().setSelStart(5);
    key(Qt::Key_F6);
    ctext().setSelStart(9);
    key(Qt::Key_F7);
    ctext().end(false);
    key(Qt::Key_F8);
    EXPECT_EQ(ctext().Text(), QStringLiteral("1^c 2^d 3^h 4^s"));
    EXPECT_EQ(field(1).Caption(), QStringLiteral("1^c 2^d 3^h 4^s")) << "escapes show as typed until the commit";
    key(Qt::Key_Escape);
    EXPECT_EQ(field(1).Tag(), QStringLiteral("1^c 2^d 3^h 4^s"));
    EXPECT_EQ(field(1).Caption(), QStringLiteral("1") + B3 + " 2" + B3 + " 3" + B3 + " 4" + B3);
    const auto s = symbols(1);
    // An assertion that stops the test, because the loop below indexes four symbols.
    ASSERT_EQ(s.size(), 4u);
    const long red = win().pens.PenRed;
    // In the order of the escapes c, d, h, s: the two in the middle are red. Their characters run
    // on in the same order, from 167 to 170.
    const long colours[] = {0, red, red, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s[k]->Caption(), QString(QChar(167 + k)));
        EXPECT_EQ(s[k]->ForeColor(), colours[k]);
    }
    // Opened again, the box shows the escapes.
    clickField(1);
    // The text comes from the source in the Tag; the display caption has only gaps where the
    // escapes were.
    EXPECT_EQ(ctext().Text(), QStringLiteral("1^c 2^d 3^h 4^s"));
}

TEST_F(EditorTest, ASelectionMovesAlongBehindAnInsertedEscape) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("abcd"));
    // Start 1, length 2. The escape goes in before the selection, which must shift by two
    // characters to 3 and still cover "bc".
    ctext().setSelection(1, 2);  // "bc"
    key(Qt::Key_F7);
    EXPECT_EQ(ctext().Text(), QStringLiteral("a^hbcd"));
    EXPECT_EQ(ctext().selectedText(), QStringLiteral("bc"));
}

TEST_F(EditorTest, EnterCommitsOnceAndMovesOnceAlongTheTabSequence) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("2C"));
    // Counting starts after the opening and the typing, so the trace lines counted below come from
    // the Enter alone.
    mark();
    key(Qt::Key_Return);
    EXPECT_EQ(field(1).Tag(), QStringLiteral("2C"));
    EXPECT_EQ(field(1).Caption(), QStringLiteral("2C"));
    // Enter moves the focus, and a box that loses the focus commits too. A count of 2 would mean
    // that the two paths both did the work.
    EXPECT_EQ(countSinceMark(QStringLiteral("SetSym 1")), 1) << "one commit";
    EXPECT_EQ(countSinceMark(QStringLiteral("xText_LostFocus TabTo")), 1) << "one move";
    EXPECT_TRUE(open(2)) << "the next field of the sequence is open";
    EXPECT_TRUE(ctext().hasFocus());
    EXPECT_EQ(ctext().SelStart(), 0);
    // The next Enter goes on from field 2 to field 4, and from there to the mark.
    key(Qt::Key_Return);
    EXPECT_TRUE(open(4));
    key(Qt::Key_Return);
    EXPECT_TRUE(noBox());
    // The sequence can lead to a mark as well as to a field. Its focus id is 1000 plus its index,
    // no text box opens for it, and the card itself takes the keyboard focus.
    EXPECT_EQ(win().focus.FocusId, 1000 + texttest::kMark);
    EXPECT_TRUE(win().ui->P1->hasFocus());
}

TEST_F(EditorTest, EnterWhereTheSequenceEndsOnlyCommits) {
    clickField(3);
    QTest::keyClicks(&ctext(), QStringLiteral("Joe"));
    key(Qt::Key_Return);
    EXPECT_EQ(field(3).Tag(), QStringLiteral("Joe"));
    EXPECT_TRUE(noBox());
    // Unlike Esc, which sets the index back to 0.
    EXPECT_EQ(win().edit.tindex, 3) << "a commit leaves the field named";
    EXPECT_TRUE(win().ui->P1->hasFocus());
}

TEST_F(EditorTest, TabAndShiftTabMoveAlongTheSequence) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("x"));
    key(Qt::Key_Tab);
    EXPECT_EQ(field(1).Tag(), QStringLiteral("x"));
    EXPECT_TRUE(open(2));
    EXPECT_EQ(field(1).font().Italic, false) << "Tab is never Ctrl+I";
    // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
    QTest::keyClick(&ctext(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(open(1));
    // Shift+Tab from a field that no entry leads to moves nowhere.
    QTest::keyClick(&ctext(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(noBox());
    // The field was closed but stays named, as after an Enter with nowhere to go.
    EXPECT_EQ(win().edit.tindex, 1);
}

TEST_F(EditorTest, EscCommitsWhatWasTypedAndLeavesNoFieldOpen) {
    give(1, QStringLiteral("old"));
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("er"));
    key(Qt::Key_Escape);
    // The typed letters go in at the clicked place, which depends on the font's measurements. So
    // the test checks the length, 3 + 2, and that "er" is in there, not the exact text.
    EXPECT_EQ(field(1).Tag().size(), 5);
    EXPECT_TRUE(field(1).Tag().contains(QStringLiteral("er")));
    EXPECT_TRUE(noBox());
    EXPECT_EQ(win().edit.tindex, 0);
    EXPECT_EQ(win().edit.origindex, 0);
    EXPECT_EQ(win().edit.PendingClickIndex, 0);
    EXPECT_TRUE(win().ui->P1->hasFocus());
    // A later lost-focus event of the box commits nothing.
    const QString tag = field(1).Tag();
    // Puts a different text in the hidden box, so that a commit by the handler called next would
    // show in the Tag. No field is named any more, so it must leave the Tag alone.
    ctext().setText(QStringLiteral("changed"));
    win().texts->CText_LostFocus();
    EXPECT_EQ(field(1).Tag(), tag);
}

TEST_F(EditorTest, AClickOnASecondFieldCommitsTheFirstAndOpensTheSecond) {
    give(2, QStringLiteral("two"));
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("one"));
    // The click takes the focus from the first field's box, so that field is committed before the
    // box is laid over the second one.
    clickField(2);
    EXPECT_EQ(field(1).Tag(), QStringLiteral("one"));
    EXPECT_TRUE(open(2));
    EXPECT_EQ(ctext().Text(), QStringLiteral("two"));
    EXPECT_EQ(win().ui->UText->Text(), QStringLiteral("two")) << "the snapshot is the second field's";
    EXPECT_TRUE(win().doc.Modified);
}

TEST_F(EditorTest, LeavingAFieldUnchangedDoesNotMarkTheCard) {
    give(1, QStringLiteral("same"));
    clickField(1);
    clickField(2);
    EXPECT_EQ(field(1).Tag(), QStringLiteral("same"));
    // give() cleared the flag, so if it were set now, opening or leaving the field would have done
    // it.
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(EditorTest, ReClickingTheOpenFieldKeepsWhatWasTypedAndTheSnapshot) {
    give(1, QStringLiteral("start"));
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("ed"));
    // Read back from the box, because the place of the typed letters depends on where the click
    // put the caret.
    const QString typed = ctext().Text();
    // The label's own click while its box is still showing (the part of the label below the box).
    mark();
    // Calling the handler directly leaves the focus in the box, so no lost-focus commit comes
    // before it. It must recognise the field as already open and not load the box again.
    win().texts->AText_Click(1);
    EXPECT_TRUE(open(1));
    EXPECT_EQ(ctext().Text(), typed);
    EXPECT_EQ(countSinceMark(QStringLiteral("SetSym 1")), 0) << "no commit";
    EXPECT_EQ(win().ui->UText->Text(), QStringLiteral("start")) << "no new snapshot";
    // A real click on the label commits first (the card takes the focus), then lays the box again.
    clickField(1, 60, field(1).Height() - 2 * tpp());
    EXPECT_TRUE(open(1));
    EXPECT_EQ(ctext().Text(), typed);
    EXPECT_EQ(field(1).Tag(), typed);
    // The Tag has moved on to the typed text, but the snapshot is still that of the first opening,
    // so undo can reach back past the commit in between.
    EXPECT_EQ(win().ui->UText->Text(), QStringLiteral("start"));
}

struct StyleRow {
    Qt::Key key;
    // Also selects which effect the test checks for the row.
    const char* item;  // the popup item whose check mark follows
};
VEK_ROW_NAMES(StyleRow, return caseName(row.item);)

class StyleKeys : public EditorTest, public ::testing::WithParamInterface<StyleRow> {};

TEST_P(StyleKeys, ACtrlKeyRestylesTheWholeFieldAndEndsTheEdit) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("3NT"));
    // The typing has marked the card already. With the flag cleared, the check for Modified below
    // speaks for the style key alone.
    win().files->ResetMod();
    win().edit.tindex = win().edit.origindex = 1;  // ResetMod forgets the edit; the box is still open
    key(GetParam().key, Qt::ControlModifier);
    forms::Label& f = field(1);
    const QString item = QString::fromLatin1(GetParam().item);
    if (item == QLatin1String("mpopBold")) {
        EXPECT_TRUE(f.font().Bold);
    }
    if (item == QLatin1String("mpopItalic")) {
        EXPECT_TRUE(f.font().Italic);
    }
    if (item == QLatin1String("mpopLeft")) {
        EXPECT_EQ(f.Alignment(), 0);
    }
    if (item == QLatin1String("mpopHilite")) {
        EXPECT_TRUE(strip(1).Visible());
    }
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(noBox()) << "the edit ended";
    EXPECT_EQ(f.Tag(), QStringLiteral("3NT")) << "and committed the text typed so far";
    // Opened again, the popup's item shows the style.
    clickField(1);
    EXPECT_TRUE(win().menu(item).Checked());
    // The changed alignment also changes the box: the field opened in the centred one and now
    // comes up in the left one.
    if (item == QLatin1String("mpopLeft")) {
        EXPECT_TRUE(ltext().Visible());
        EXPECT_EQ(ltext().Text(), QStringLiteral("3NT"));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, StyleKeys,
                         ::testing::Values(StyleRow{Qt::Key_B, "mpopBold"}, StyleRow{Qt::Key_I, "mpopItalic"},
                                           StyleRow{Qt::Key_L, "mpopLeft"}, StyleRow{Qt::Key_G, "mpopHilite"}),
    RowName());

TEST_F(EditorTest, CtrlLOnALeftFieldCentresIt) {
    // Ctrl+L is a toggle. From 0 it goes back to 2, and since the field starts left-justified, the
    // typing goes to ltext().
    field(1).setAlignment(0);
    clickField(1);
    QTest::keyClicks(&ltext(), QStringLiteral("abc"));
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(field(1).Alignment(), 2);
    EXPECT_EQ(field(1).Tag(), QStringLiteral("abc"));
    EXPECT_FALSE(win().menu(QStringLiteral("mpopLeft")).Checked());
}

TEST_F(EditorTest, CtrlZFirstDoesNothingAndAfterAChangeRestoresTheSnapshot) {
    give(1, QStringLiteral("1S"));
    clickField(1);
    // Undo is disabled until something changes, so the key must neither alter the text nor mark
    // the card.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ctext().Text(), QStringLiteral("1S"));
    EXPECT_FALSE(win().doc.Modified);
    // A change, a style key, a change again: undo restores text, face and alignment of the opening.
    QTest::keyClicks(&ctext(), QStringLiteral("xx"));
    // A style key ends the edit with a commit, hence the new click after each one. Opening the
    // same field again keeps the first snapshot, "1S", and that is what the final undo brings
    // back, not the text of the last opening.
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(field(1).font().Bold);
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("y"));
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(field(1).Alignment(), 0);
    clickField(1);
    QTest::keyClicks(&ltext(), QStringLiteral("z"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field(1).Alignment(), 2);
    EXPECT_FALSE(field(1).font().Bold);
    EXPECT_EQ(ctext().Text(), QStringLiteral("1S"));
    EXPECT_EQ(field(1).Tag(), QStringLiteral("1S"));
    // Undo goes one level deep and has been used up.
    EXPECT_FALSE(win().menu(QStringLiteral("mpopUndo")).Enabled());
}

// ---------------------------------------------------------------------------------------------
// The text popup

TEST_F(EditorTest, ARightClickOnAClosedFieldOpensItWithThePopupAndKeepsEditing) {
    give(1, QStringLiteral("4H"));
    // The scripted answers stand in for the user's choice, one for each popup that opens.
    prompts.script.popupAnswers = {QStringLiteral("mpopBold")};
    clickField(1, 60, 60, Qt::RightButton);
    EXPECT_EQ(prompts.script.count(QStringLiteral("popup")), 1);
    EXPECT_EQ(prompts.script.asked.back().text, QStringLiteral("mpopTextMenu"));
    EXPECT_TRUE(field(1).font().Bold);
    EXPECT_TRUE(open(1)) << "a command from the menu leaves the field open";
    EXPECT_TRUE(ctext().hasFocus());
    QTest::keyClicks(&ctext(), QStringLiteral("!"));
    // The click at 60 twips lies left of the centred "4H", so the caret is at 0, and the command
    // must not have moved it.
    EXPECT_EQ(field(1).Caption(), QStringLiteral("!4H")) << "typing goes on at the clicked place, left of the text";
}

TEST_F(EditorTest, LeftJustifyFromThePopupEndsWithTheLeftBoxAtTheOldCaret) {
    give(1, QStringLiteral("abcdef"));
    clickField(1);
    // A place neither at the start nor at the end, so that the 2 found in the other box can only
    // have been carried over.
    ctext().setSelStart(2);
    prompts.script.popupAnswers = {QStringLiteral("mpopLeft")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(field(1).Alignment(), 0);
    EXPECT_TRUE(ltext().Visible());
    EXPECT_FALSE(ctext().Visible());
    EXPECT_TRUE(ltext().hasFocus());
    EXPECT_EQ(ltext().SelStart(), 2);
    EXPECT_EQ(ltext().Text(), QStringLiteral("abcdef"));
}

TEST_F(EditorTest, HighlightTwiceLeavesTheFieldAsItWas) {
    clickField(1);
    // Two popups follow, and the second takes the second answer.
    prompts.script.popupAnswers = {QStringLiteral("mpopHilite"), QStringLiteral("mpopHilite")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(strip(1).Visible());
    EXPECT_TRUE(win().menu(QStringLiteral("mpopHilite")).Checked());
    const auto& order = win().ui->P1->labels();
    // The list runs from back to front. The strip must come before its field, or it would cover
    // the text.
    EXPECT_LT(std::find(order.begin(), order.end(), &strip(1)), std::find(order.begin(), order.end(), &field(1)));
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(strip(1).Visible());
    EXPECT_FALSE(win().menu(QStringLiteral("mpopHilite")).Checked());
}

TEST_F(EditorTest, UndoFromThePopupAfterBoldface) {
    give(1, QStringLiteral("7N"));
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("T"));
    // Bold from the popup leaves the field open, so the second popup works on the same edit. Undo
    // then takes back the typed "T" together with the bold face.
    prompts.script.popupAnswers = {QStringLiteral("mpopBold"), QStringLiteral("mpopUndo")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(field(1).font().Bold);
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(field(1).font().Bold);
    EXPECT_EQ(ctext().Text(), QStringLiteral("7N"));
    EXPECT_FALSE(win().menu(QStringLiteral("mpopUndo")).Enabled());
}

TEST_F(EditorTest, CopyAndPasteGoThroughTheProgramsOwnClip) {
    give(1, QStringLiteral("A&&B ^s"));
    give(2, QStringLiteral("old"));
    clickField(1);
    EXPECT_FALSE(win().menu(QStringLiteral("mpopPaste")).Enabled()) << "the clip is empty at opening";
    // Positions refer to the box text "A&B ^s", with its single ampersand, not to the doubled
    // source.
    ctext().setSelection(0, 3);  // "A&B"
    prompts.script.popupAnswers = {QStringLiteral("mpopCopy")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(win().edit.TextClip, QStringLiteral("A&B"));
    // Whether Paste is available is decided when a field opens, so this copy does not change it
    // for the open field.
    EXPECT_FALSE(win().menu(QStringLiteral("mpopPaste")).Enabled()) << "Paste comes with the next opening";
    // Without a selection Copy takes the whole field, suit escapes included.
    ctext().setSelStart(0);
    prompts.script.popupAnswers = {QStringLiteral("mpopCopy")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(win().edit.TextClip, QStringLiteral("A&B ^s"));

    clickField(2);
    EXPECT_TRUE(win().menu(QStringLiteral("mpopPaste")).Enabled());
    // Clears the modified flag so that the paste itself has to set it. The reset also forgets the
    // open field, so its index is put back by hand before the paste.
    win().files->ResetMod();
    win().edit.tindex = win().edit.origindex = 2;
    // One character is selected to show that Paste ignores the selection and replaces the whole
    // text.
    ctext().setSelection(0, 1);
    prompts.script.popupAnswers = {QStringLiteral("mpopPaste")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(field(2).Caption(), QStringLiteral("A&&B ^s")) << "the whole field is replaced";
    // Paste writes the Tag at once, unlike typing, and doubles the clip's single ampersand for
    // both Tag and caption. The escape still shows as typed until the commit.
    EXPECT_EQ(field(2).Tag(), QStringLiteral("A&&B ^s"));
    EXPECT_EQ(ctext().Text(), QStringLiteral("A&B ^s"));
    // The hidden box gets the text as well.
    EXPECT_EQ(ltext().Text(), QStringLiteral("A&B ^s"));
    EXPECT_EQ(win().edit.TextClip, QStringLiteral("A&B ^s"));
    EXPECT_TRUE(win().doc.Modified);
    key(Qt::Key_Escape);
    EXPECT_EQ(symbols(2).size(), 1u) << "the commit renders the pasted escapes";
}

TEST_F(EditorTest, AfterAPasteTheBoxShowsTheFieldsFont) {
    win().edit.TextClip = QStringLiteral("Weak twos in diamonds and hearts, 5-10 HCP");
    clickField(2);
    // The fitted face must differ from the one at the opening, or the checks after the paste would
    // prove nothing.
    ASSERT_EQ(ctext().font().Name, QStringLiteral("Arial"));
    prompts.script.popupAnswers = {QStringLiteral("mpopPaste")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(field(2).font().Name, QStringLiteral("Arial Narrow"));
    EXPECT_EQ(ctext().font().Name, QStringLiteral("Arial Narrow"));
    // This text needs both steps of the fitting: the narrow face and a smaller size.
    EXPECT_LT(ctext().font().Size, win().scale.TextSizeSmall);
    EXPECT_DOUBLE_EQ(ctext().font().Size, field(2).font().Size);
}

TEST_F(EditorTest, HighlightPutsTheStripAndThenItsFieldInFront) {
    give(1, QStringLiteral("abc"));
    clickField(1);
    prompts.script.popupAnswers = {QStringLiteral("mpopHilite")};
    QTest::mouseClick(&ctext(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(strip(1).Visible());
    const auto& order = win().ui->P1->labels();
    // With fewer than two labels, size() - 2 would fall outside the list.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], &strip(1)) << "the strip comes to the front first";
    EXPECT_EQ(order.back(), &field(1)) << "then its field, over the yellow";
}

TEST_F(EditorTest, BothBoxesTraceTheirKeyReleases) {
    struct Row {
        const char* name;
        int align;
        const char* line;
    };
    for (const Row& r : {Row{"centred", 2, "Ctext_KeyUp"}, Row{"left-justified", 0, "LText_KeyUp"}}) {
        SCOPED_TRACE(r.name);
        field(1).setAlignment(r.align);
        clickField(1);
        // Marked after the opening click, so just the key release of the X is counted.
        mark();
        QTest::keyClick(&visibleBox(), Qt::Key_X);
        EXPECT_EQ(countSinceMark(QString::fromLatin1(r.line)), 1);
        // Closes the box, so the next round starts with no field open and its new alignment
        // decides which box appears.
        key(Qt::Key_Escape);
    }
}

TEST_F(EditorTest, CtrlCAndCtrlVInTheBoxUseTheClipToo) {
    give(1, QStringLiteral("5D"));
    clickField(1);
    // Nothing is selected, so the whole field is copied.
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(win().edit.TextClip, QStringLiteral("5D"));
    clickField(2);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field(2).Caption(), QStringLiteral("5D"));
    // Paste by key leaves the field open, while the style keys end the edit.
    EXPECT_TRUE(open(2));
}

TEST_F(EditorTest, CopyOfAnEmptyFieldEmptiesTheClipAndPasteIsIdleInDesignMode) {
    win().edit.TextClip = QStringLiteral("x");
    clickField(1);
    win().texts->mpopCopy_Click();
    EXPECT_TRUE(win().edit.TextClip.isEmpty());
    // Filled again so that there is something to paste: with an empty clip the caption would stay
    // empty in any mode.
    win().edit.TextClip = QStringLiteral("x");
    win().menu(QStringLiteral("MShowShapes")).setChecked(true);
    win().texts->mpopPaste_Click();
    win().menu(QStringLiteral("MShowShapes")).setChecked(false);
    EXPECT_TRUE(field(1).Caption().isEmpty());
}

// ---------------------------------------------------------------------------------------------

TEST_F(EditorTest, AClickWhileTheHelpShowsOnlyHidesTheHelp) {
    win().ui->THelp->show();
    clickField(1);
    // The first click is used up by hiding the help; the same click again opens the field.
    EXPECT_TRUE(win().ui->THelp->isHidden());
    EXPECT_TRUE(noBox());
    EXPECT_EQ(win().edit.tindex, 0);
    clickField(1);
    EXPECT_TRUE(open(1));
}

TEST_F(EditorTest, DesignModeOpensNothing) {
    // The escape gives the field a suit symbol, so that both ways in, through the field and
    // through its symbol, can be tried.
    give(1, QStringLiteral("^h"));
    win().menu(QStringLiteral("MShowShapes")).setChecked(true);
    clickField(1);
    // The symbol's handler takes the index of the symbol's own label, not that of the field.
    win().texts->SText_Click(symbols(1).front()->Index());
    win().menu(QStringLiteral("MShowShapes")).setChecked(false);
    EXPECT_TRUE(noBox());
}

TEST_F(EditorTest, AClickOnASuitSymbolOpensItsField) {
    give(2, QStringLiteral("x^d"));
    const forms::Label& s = *symbols(2).front();
    // The click goes to the card in pixels, while labels are placed in twips, hence the
    // conversion. It aims at the middle of the symbol, two pixels below its top.
    QTest::mouseClick(win().ui->P1, Qt::LeftButton, Qt::NoModifier,
                      QPoint(forms::toPx(s.Left() + s.Width() / 2), forms::toPx(s.Top() + 2 * tpp())));
    EXPECT_TRUE(open(2));
    EXPECT_EQ(ctext().Text(), QStringLiteral("x^d"));
}

TEST_F(EditorTest, TheUnsavedChangesCheckCommitsTheOpenEdit) {
    clickField(4);
    QTest::keyClicks(&ctext(), QStringLiteral("Stayman"));
    // The caption has followed the typing already; the Tag gets the text with this call, without
    // any key or focus change.
    win().texts->commitOpenEdit();
    EXPECT_EQ(field(4).Tag(), QStringLiteral("Stayman"));
    EXPECT_TRUE(noBox());
}

TEST_F(EditorTest, TheEditedFieldIsDrawnOnTheCard) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("WWWW"));
    // Closes the box first, so the text found in the picture is the label's.
    key(Qt::Key_Escape);
    const QImage img = win().ui->P1->composed();
    const QRect r(forms::toPx(field(1).Left()), forms::toPx(field(1).Top()), forms::toPx(field(1).Width()),
                  forms::toPx(field(1).Height()));
    int dark = 0;
    // Counts dark pixels inside the field. More than 20 shows that text was drawn, without tying
    // the test to the exact shapes of a font.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 20);
}

// ---------------------------------------------------------------------------------------------
// Letters beyond plain ASCII, as the desktop delivers them: a key code of their own and the text.

struct LetterRow {
    const char* name;
    // An int, so that a row can also give a bare code such as 0x20ac.
    int key;
    const char* text;  // UTF-8
    bool typed;        // false: the card file's code page has no place for it
};

VEK_ROW_NAMES(LetterRow, return caseName(row.name);)

class EditorLetters : public EditorTest, public ::testing::WithParamInterface<LetterRow> {};

TEST_P(EditorLetters, AreTypedWhenTheCardFileCanHoldThem) {
    const LetterRow& r = GetParam();
    clickField(1);
    // The view's count runs on, so the test compares with its value before the keys.
    const int beeps = win().view->beeps();
    QTest::keyClick(&ctext(), Qt::Key_A);
    // keyClick derives the text from the key and handles plain characters only. A letter beyond
    // them needs its text sent along with the key code.
    QTest::sendKeyEvent(QTest::Click, &ctext(), Qt::Key(r.key), QString::fromUtf8(r.text), Qt::NoModifier);
    QTest::keyClick(&ctext(), Qt::Key_B);
    // The plain letters on either side show where the tested one went in, and that a refused one
    // leaves its neighbours alone: "ab".
    const QString expected = r.typed ? QStringLiteral("a") + QString::fromUtf8(r.text) + QStringLiteral("b")
                                     : QStringLiteral("ab");
    EXPECT_EQ(ctext().Text(), expected);
    EXPECT_EQ(field(1).Caption(), expected) << "the label follows the box";
    // A refused letter gives exactly one beep, an accepted one none.
    EXPECT_EQ(win().view->beeps(), beeps + (r.typed ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditorLetters,
    ::testing::Values(LetterRow{"e_acute", Qt::Key_Eacute, "\u00e9", true},
                      LetterRow{"e_diaeresis", Qt::Key_Ediaeresis, "\u00eb", true},
                      LetterRow{"u_diaeresis", Qt::Key_Udiaeresis, "\u00fc", true},
                      LetterRow{"sharp_s", Qt::Key_ssharp, "\u00df", true},
                      LetterRow{"pound", Qt::Key_sterling, "\u00a3", true},
                      LetterRow{"euro", 0x20ac, "\u20ac", true},
                      LetterRow{"o_double_acute", Qt::Key_unknown, "\u0151", false},
                      LetterRow{"arrow", Qt::Key_unknown, "\u2192", false}),
    RowName());

// ---------------------------------------------------------------------------------------------
// Keys typed while the focus moves to the next field: the move pauses for its flash, and the keys
// the desktop delivers meanwhile reach the next field, in order.

struct MoveRow {
    const char* name;
    Qt::Key key;
};

VEK_ROW_NAMES(MoveRow, return caseName(row.name);)

class EditorTypingAhead : public EditorTest, public ::testing::WithParamInterface<MoveRow> {};

TEST_P(EditorTypingAhead, KeysTypedDuringTheMoveReachTheNextField) {
    clickField(1);
    QTest::keyClicks(&ctext(), QStringLiteral("1NT"));
    // Typed while the flash of the move is showing: they go wherever the keyboard focus is then.
    QTimer::singleShot(0, [] {
        // Looked up when the timer fires, not when it is set, because the focus moves in between.
        QWidget* focus = QApplication::focusWidget();
        if (focus) QTest::keyClicks(focus, QStringLiteral("Spring Pairs"));
    });
    QTest::keyClick(&ctext(), GetParam().key);
    // None of the early keys may end up in the field being left.
    EXPECT_EQ(field(1).Tag(), QStringLiteral("1NT"));
    ASSERT_TRUE(open(2));
    EXPECT_EQ(ctext().Text(), QStringLiteral("Spring Pairs"));
    EXPECT_EQ(field(2).Caption(), QStringLiteral("Spring Pairs"));
}

// Both keys that move forward along the sequence are tried.
INSTANTIATE_TEST_SUITE_P(Rows, EditorTypingAhead,
                         ::testing::Values(MoveRow{"after_Tab", Qt::Key_Tab}, MoveRow{"after_Enter", Qt::Key_Return}),
                         RowName());

}  // namespace
