// Keyboard navigation and the mouse wheel on the real window: the window-level keys that the
// main window previews, the card picture's own keys, Tab and Space on the parked pointer.
#include "test_view_fixture.h"
#include "support/case_names.h"

#include "app/help.h"
#include "card/marks.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <functional>

namespace {

// Counts the key presses that reach a control (after the main window's preview).
class KeyCounter : public QObject {
public:
    // Starts at 0 in every test, since GoogleTest builds a new fixture for each one. Nothing
    // resets it within a test, so later checks count from the test's start.
    int presses = 0;

protected:
    // The false result lets the event go on to the control in each case. The counter watches
    // without changing what the key does.
    bool eventFilter(QObject*, QEvent* e) override {
        // A simulated click is a press and a release. Counting presses alone makes one click count
        // as one.
        if (e->type() != QEvent::KeyPress) return false;
        // The modifier keys' own presses are not the key under test.
        const int k = static_cast<QKeyEvent*>(e)->key();
        // QTest sends the modifier's own press ahead of the key, so Shift+Left would otherwise
        // count as 2 instead of 1.
        if (k != Qt::Key_Shift && k != Qt::Key_Control && k != Qt::Key_Alt && k != Qt::Key_Meta) ++presses;
        return false;
    }
};

// Sizes in screen pixels of the card view at the moment of a key.
struct Geo {
    int innerW, innerH;  // the window's client area
    int cardW, cardH;    // the card picture
    // Whole-number division: the 1500 pixel card of SetUp gives 150, a 300 pixel card gives 30.
    int step;            // a tenth of the card's height
};

// Fixture with a live window of 800 by 600 and a card of 1000 by 1500 pixels. The card is larger
// both ways, so it can scroll along both axes, and the pointer starts unparked at 300, 300. Tests
// that need a smaller card or a parked pointer set that up themselves.
class KeysTest : public ViewWindowTest {
protected:
    void SetUp() override {
        startView();
        MainWindow& w = win();
        w.resize(800, 600);
        pump();
        placeCard(0, 0, 1000, 1500);
        w.ui->P1->installEventFilter(&atCard);
        platform::setCursorPos(QPoint(300, 300));
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so w is checked before it is
    // used. The filter comes off while the card still exists, before the base class takes its
    // turn.
    void TearDown() override {
        if (w) w->ui->P1->removeEventFilter(&atCard);
        ViewWindowTest::TearDown();
    }
    // Move takes twips, while the tests reckon in pixels. At 15 twips a pixel, a card 1000 pixels
    // wide is passed as 15000. Positions read back through cardAt are pixels again.
    int tpp() { return win().scale.TwipsPerPixel; }
    void placeCard(int left, int top, int width, int height) {
        win().ui->P1->Move(double(left) * tpp(), double(top) * tpp(), double(width) * tpp(), double(height) * tpp());
    }
    // Passes no size, and the tests count on the size staying: the Shift+F4 test still expects
    // 1000 by 1500 after such a move.
    void moveCard(int left, int top) { win().ui->P1->Move(double(left) * tpp(), double(top) * tpp()); }
    QPoint cardAt() { return win().ui->P1->pos(); }
    // A snapshot, not a live view: take it after the last placeCard, or the far bounds and the
    // step belong to the old card size.
    Geo geo() {
        const MainWindow& w = *this->w;
        return {w.form->width(), w.form->height(), w.ui->P1->width(), w.ui->P1->height(), w.ui->P1->height() / 10};
    }
    void key(QWidget* to, int qtKey, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(to, Qt::Key(qtKey), m);
    }
    // The pointer parked on a mark, as a click or Tab leaves it.
    void park(int focusId, QPoint target) {
        // Parking is this whole set: the flag, the id of the field and a target that matches the
        // pointer. Tests for a pointer that has strayed move it again afterwards, which leaves the
        // target where it was.
        win().focus.MouseFollow = true;
        win().focus.FocusId = focusId;
        win().focus.CursorTargetX = target.x();
        win().focus.CursorTargetY = target.y();
        platform::setCursorPos(target);
    }
    // The tests' own Tab sequence: 1001 -> 1002 -> 1 -> 1003 -> 2, 2 -> 1003 as well, 1005 -> 1004 -> none.
    void tabSequence() {
        // The index is a field's id and the value is the id that follows it, with 0 for none. With
        // 1006 entries the last valid id is 1005. Both 1 and 2 lead to 1003, so going backwards
        // from 1003 has two candidates.
        std::vector<int>& seq = win().layout.TabSequence;
        seq.assign(1006, 0);
        seq[1001] = 1002;
        seq[1002] = 1;
        seq[1] = 1003;
        seq[2] = 1003;
        seq[1003] = 2;
        seq[1005] = 1004;
    }
    // An edit box shown over the card, as an open text field leaves it.
    forms::TextBox& openEditor(bool left = false) {
        forms::TextBox& box = left ? *win().ui->LText : *win().ui->CText;
        box.Move(300.0 * tpp(), 300.0 * tpp(), 150.0 * tpp(), 20.0 * tpp());
        box.setText(QStringLiteral("abcdef"));
        box.show();
        // The caret stands in the middle of the six letters, so a caret key has room to move it
        // either way.
        box.setCursorPosition(3);
        return box;
    }
    KeyCounter atCard;
};

// ---- the key table: window level first, then the card's own handler ----

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    QPoint from;  // card position before, pixels
    // A function rather than a point, because the rows are built before any window exists. The
    // sizes are known once the test runs and calls geo.
    std::function<QPoint(const Geo&)> expected;
    bool reachesCard;  // the key goes on to the card picture
};
VEK_ROW_NAMES(KeyCase, return caseName(row.name);)

class KeyTable : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

// The key is sent to the card, yet most rows expect the card's counter to stay at 0: the window
// level has used the key up before the card's filter sees it.
TEST_P(KeyTable, MovesTheCard) {
    const KeyCase& c = GetParam();
    moveCard(c.from.x(), c.from.y());
    const Geo g = geo();
    key(win().ui->P1, c.key, c.mods);
    EXPECT_EQ(cardAt(), c.expected(g)) << c.name;
    EXPECT_EQ(atCard.presses, c.reachesCard ? 1 : 0) << c.name;
    // The corner moves and scrolls never move an unparked pointer.
    EXPECT_EQ(platform::cursorPos(), QPoint(300, 300));
}

const Qt::KeyboardModifiers None = Qt::NoModifier;
QPoint at(int x, int y) { return QPoint(x, y); }

// The far bound is window size minus card size, which is negative here. With a client area 800
// wide it is 800 - 1000 = -200, so Right from -150 would reach -300 and stops at -200. Left from
// -100 would reach 50 and stops at 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    ::testing::Values(
        KeyCase{"Home", Qt::Key_Home, None, at(-100, -200), [](const Geo&) { return at(0, 0); }, false},
        KeyCase{"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, at(-100, -200), [](const Geo&) { return at(0, 0); },
                false},
        KeyCase{"End", Qt::Key_End, None, at(-100, -200), [](const Geo& g) { return at(0, g.innerH - g.cardH); }, false},
        KeyCase{"Page Up", Qt::Key_PageUp, None, at(-100, -200), [](const Geo& g) { return at(g.innerW - g.cardW, 0); },
                false},
        KeyCase{"Shift+Page Down", Qt::Key_PageDown, Qt::ShiftModifier, at(0, 0),
                [](const Geo& g) { return at(g.innerW - g.cardW, g.innerH - g.cardH); }, false},
        KeyCase{"Left", Qt::Key_Left, None, at(-300, -200), [](const Geo& g) { return at(-300 + g.step, -200); }, false},
        KeyCase{"Left stops at 0", Qt::Key_Left, None, at(-100, -200), [](const Geo&) { return at(0, -200); }, false},
        KeyCase{"Left at 0 stays", Qt::Key_Left, None, at(0, -200), [](const Geo&) { return at(0, -200); }, false},
        KeyCase{"Right", Qt::Key_Right, None, at(0, -200), [](const Geo& g) { return at(-g.step, -200); }, false},
        KeyCase{"Right stops at the far edge", Qt::Key_Right, None, at(-150, -200),
                [](const Geo& g) { return at(g.innerW - g.cardW, -200); }, false},
        KeyCase{"Up", Qt::Key_Up, None, at(0, -400), [](const Geo& g) { return at(0, -400 + g.step); }, false},
        KeyCase{"Up stops at 0", Qt::Key_Up, None, at(0, -100), [](const Geo&) { return at(0, 0); }, false},
        KeyCase{"Down", Qt::Key_Down, None, at(0, 0), [](const Geo& g) { return at(0, -g.step); }, false},
        KeyCase{"Down stops at the far edge", Qt::Key_Down, None, at(0, -900),
                [](const Geo& g) { return at(0, g.innerH - g.cardH); }, false},
        // With a modifier the arrows belong to the designer: outside design mode nothing moves.
        KeyCase{"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, at(-300, -200), [](const Geo&) { return at(-300, -200); },
                true},
        KeyCase{"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, at(-300, -200),
                [](const Geo&) { return at(-300, -200); }, true},
        KeyCase{"Space unparked", Qt::Key_Space, None, at(-300, -200), [](const Geo&) { return at(-300, -200); }, true}),
    [](const ::testing::TestParamInfo<KeyCase>& i) {
        // GoogleTest accepts no spaces or signs in a parameter name, so "Ctrl+Home" becomes
        // "Ctrl_Home". Two rows must not end up with the same name after this.
        QString n = QString::fromLatin1(i.param.name);
        for (QChar& ch : n)
            if (!ch.isLetterOrNumber()) ch = QLatin1Char('_');
        return n.toStdString();
    });

TEST_F(KeysTest, ACardSmallerThanTheWindowJumpsBetweenItsEdges) {
    // The step is now 30, and the far bounds are positive: in a client area of 800 by 600 both are
    // 300.
    placeCard(0, 0, 500, 300);
    const Geo g = geo();
    const int farX = g.innerW - g.cardW, farY = g.innerH - g.cardH;
    // The walk below needs a single step from 0 to land short of the far bound. In a smaller
    // window the expected jumps would not hold, so the test stops here.
    ASSERT_GT(farX, g.step);
    ASSERT_GT(farY, g.step);
    // Every scroll clamps both coordinates, the far bound first: a position below it goes to it,
    // any other position above 0 goes to 0, the far bound itself included.
    key(win().ui->P1, Qt::Key_Left);  // x: 30 is below the far bound; y: 0 is too
    EXPECT_EQ(cardAt(), at(farX, farY));
    key(win().ui->P1, Qt::Key_Right);  // x: still below it; y: at it, so to 0
    EXPECT_EQ(cardAt(), at(farX, 0));
    key(win().ui->P1, Qt::Key_Left);  // x: beyond it, back to 0; y: below it
    EXPECT_EQ(cardAt(), at(0, farY));
    // y: one step beyond the far bound, so back to 0. x: 0 lies below its bound and goes to farX,
    // although the key is a vertical one.
    key(win().ui->P1, Qt::Key_Up);
    EXPECT_EQ(cardAt(), at(farX, 0));
}

// ---- with an edit box open ----

struct EditorCase {
    const char* name;
    int key;
    bool reachesBox;    // the edit box gets it (caret keys)
    bool movesCard;
};
VEK_ROW_NAMES(EditorCase, return caseName(row.name);)

class EditorOpen : public KeysTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorOpen, CaretKeysGoToTheBoxAndTheOthersScrollTheCard) {
    const EditorCase& c = GetParam();
    // Both edit boxes must behave alike, and each pass hides its box at the end so that the next
    // one is open alone.
    for (bool left : {false, true}) {
        // At -300 there is room above and below, so each scrolling key changes the position. From
        // 0, Up would leave y unchanged.
        moveCard(-300, -300);
        forms::TextBox& box = openEditor(left);
        // A new counter for each box, so the expected count is 0 or 1 in both passes. Its filter
        // is taken off before the counter goes out of scope.
        KeyCounter atBox;
        box.installEventFilter(&atBox);
        key(&box, c.key);
        box.removeEventFilter(&atBox);
        EXPECT_EQ(atBox.presses, c.reachesBox ? 1 : 0) << c.name;
        EXPECT_EQ(cardAt() != at(-300, -300), c.movesCard) << c.name;
        // Shows that the box acted on the key and did not merely receive it: the caret goes from 3
        // to 0.
        if (c.key == Qt::Key_Home) {
            EXPECT_EQ(box.cursorPosition(), 0);
        }
        box.hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EditorOpen,
                         ::testing::Values(EditorCase{"Home", Qt::Key_Home, true, false},
                                           EditorCase{"End", Qt::Key_End, true, false},
                                           EditorCase{"Left", Qt::Key_Left, true, false},
                                           EditorCase{"Right", Qt::Key_Right, true, false},
                                           EditorCase{"Up", Qt::Key_Up, false, true},
                                           EditorCase{"Down", Qt::Key_Down, false, true},
                                           EditorCase{"PageUp", Qt::Key_PageUp, false, true},
                                           EditorCase{"PageDown", Qt::Key_PageDown, false, true}),
                         RowName());

// ---- window-wide keys ----

TEST_F(KeysTest, F1ShowsTheHelpAlsoFromAnEditBox) {
    forms::TextBox& box = openEditor();
    // Without this check, a help page that was already open would let the test pass with no key
    // handled.
    ASSERT_FALSE(win().help->showing());
    key(&box, Qt::Key_F1);
    EXPECT_TRUE(win().help->showing());
}

TEST_F(KeysTest, ShiftF3AndAltF3SwitchVerboseTracing) {
    // The steps build on each other: off at the start, on after Shift+F3, off after Alt+F3. The
    // Ctrl+F3 step then checks that the flag stays off.
    win().flags.TraceAll = false;
    key(win().ui->P1, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(win().flags.TraceAll);
    key(win().ui->P1, Qt::Key_F3, Qt::AltModifier);
    EXPECT_FALSE(win().flags.TraceAll);
    key(win().ui->P1, Qt::Key_F3, Qt::ControlModifier);  // any other modifiers: nothing
    EXPECT_FALSE(win().flags.TraceAll);
    EXPECT_EQ(atCard.presses, 1);  // only the Ctrl+F3 went on
}

TEST_F(KeysTest, ShiftF4WritesTheDiagnosticLine) {
    moveCard(-15, -30);
    markTrace();
    key(win().ui->P1, Qt::Key_F4, Qt::ShiftModifier);
    const int t = tpp();
    // The trace prints left, top, width and height in twips. At 15 twips a pixel the left edge of
    // -15 pixels appears as -225.
    const QString p1 = QStringLiteral("**F4** P1=%1, %2, %3, %4, visible=True").arg(-15 * t).arg(-30 * t).arg(1000 * t).arg(1500 * t);
    // The list is searched for a whole line, not a part of one, so the ending about the text entry
    // has to match exactly.
    EXPECT_TRUE(traceSinceMark().contains(p1 + QStringLiteral(" no text entry visible"))) << traceSinceMark().join('\n').toStdString();
    openEditor();
    // A new mark keeps the first key's line out of the second check, which must find the box's own
    // position and size.
    markTrace();
    key(win().ui->P1, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_TRUE(traceSinceMark().contains(
        p1 + QStringLiteral(" ctext: %1, %2, %3, %4").arg(300 * t).arg(300 * t).arg(150 * t).arg(20 * t)));
    EXPECT_EQ(atCard.presses, 0);
}

TEST_F(KeysTest, WhileTheChooserShowsOnlyTheTraceKeysActAtWindowLevel) {
    // A visible BOK is all that differs from the earlier F1 and F3 tests, so the change in what F1
    // does comes from it.
    win().ui->BOK->show();
    key(win().ui->P1, Qt::Key_F1);
    EXPECT_FALSE(win().help->showing());
    EXPECT_EQ(atCard.presses, 1);  // it went on to the card, which does nothing with it
    win().flags.TraceAll = false;
    key(win().ui->P1, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(win().flags.TraceAll);
    // Still 1 from the F1 before: Shift+F3 was used up at window level and did not reach the card.
    EXPECT_EQ(atCard.presses, 1);
    win().ui->BOK->hide();
}

// ---- Space and Tab on the parked pointer ----

struct SpaceCase {
    const char* name;
    QPoint offset;  // pointer from the target, pixels
    bool toggles;
};
VEK_ROW_NAMES(SpaceCase, return caseName(row.name);)

class SpaceRule : public KeysTest, public ::testing::WithParamInterface<SpaceCase> {};

// A near pointer ticks the mark, marks the document as modified and stays parked. A pointer too
// far off changes neither mark nor document, and the key ends the parking.
TEST_P(SpaceRule, TicksTheParkedMarkOnlyWhileThePointerIsNear) {
    const SpaceCase& c = GetParam();
    MainWindow& w = win();
    // Focus ids above 1000 stand for marks: 1002 is the mark with index 2. Ids below 1000 are text
    // fields.
    forms::Label& mark = (*w.ui->AMark)(2);
    mark.setVisible(false);
    // Clears earlier changes first, so that Modified below tells of this key alone.
    w.files->ResetMod();
    park(1002, QPoint(300, 300));
    platform::setCursorPos(QPoint(300, 300) + c.offset);
    key(w.ui->P1, Qt::Key_Space);
    EXPECT_EQ(mark.Visible(), c.toggles) << c.name;
    EXPECT_EQ(w.doc.Modified, c.toggles);
    EXPECT_EQ(w.focus.MouseFollow, c.toggles);
    // Again: a near pointer unticks it; after parking ended nothing happens.
    key(w.ui->P1, Qt::Key_Space);
    EXPECT_FALSE(mark.Visible());
}

INSTANTIATE_TEST_SUITE_P(Rows, SpaceRule,
                         ::testing::Values(SpaceCase{"on target", QPoint(0, 0), true},
                                           SpaceCase{"4 px off both ways", QPoint(4, -4), true},
                                           SpaceCase{"5 px right", QPoint(5, 0), false},
                                           SpaceCase{"5 px up", QPoint(0, -5), false},
                                           SpaceCase{"far", QPoint(-40, 70), false}),
    RowName());

TEST_F(KeysTest, SpaceDoesNothingWhileNotParked) {
    forms::Label& mark = (*win().ui->AMark)(2);
    mark.setVisible(false);
    // Target, pointer and id are those of a row that ticks the mark. The flag alone is what stops
    // the key here.
    win().focus.MouseFollow = false;
    win().focus.FocusId = 1002;
    win().focus.CursorTargetX = 300;
    win().focus.CursorTargetY = 300;
    key(win().ui->P1, Qt::Key_Space);
    EXPECT_FALSE(mark.Visible());
    EXPECT_FALSE(win().doc.Modified);
}

struct TabCase {
    const char* name;
    int from;
    Qt::KeyboardModifiers mods;
    QPoint offset;   // pointer from the target
    // Also tells the kind of field: below 1000 a text field, from 1000 up a mark.
    int goesTo;      // 0: nothing happens
};
VEK_ROW_NAMES(TabCase, return caseName(row.name);)

class TabRule : public KeysTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabRule, FollowsTheTabSequence) {
    const TabCase& c = GetParam();
    MainWindow& w = win();
    tabSequence();
    park(c.from, QPoint(300, 300));
    platform::setCursorPos(QPoint(300, 300) + c.offset);
    markTrace();
    // Qt reports Shift+Tab as a key of its own, Backtab, so the test has to send that one.
    const int key = c.mods == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab;
    QTest::keyClick(w.ui->P1, Qt::Key(key), c.mods);
    const QStringList trace = traceSinceMark();
    const QPoint p = QPoint(300, 300) + c.offset;
    // The second number is the forward successor even when the key goes backwards. Shift+Tab from
    // 1003 traces "TabTo 1003, 2" and then goes to 1. The line is written for rows where nothing
    // happens too.
    EXPECT_TRUE(trace.contains(QStringLiteral("  P1_KeyDown TabTo %1, %2, Cursor: %3, %4 | 300, 300")
                                   .arg(c.from)
                                   .arg(w.layout.TabSequence[std::size_t(c.from)])
                                   .arg(p.x())
                                   .arg(p.y())))
        << trace.join('\n').toStdString();
    // Unlike Space, a Tab that does nothing leaves the parking in place, even when the pointer has
    // moved away.
    if (c.goesTo == 0) {
        EXPECT_TRUE(w.focus.MouseFollow) << c.name;
        EXPECT_EQ(w.focus.FocusId, c.from) << c.name;
        for (const QString& l : trace) EXPECT_FALSE(l.startsWith(QStringLiteral("AText_Click"))) << c.name;
    } else if (c.goesTo < 1000) {
        // Reaching a text field ends the parking and clicks the field, while reaching a mark keeps
        // the pointer parked on the new id.
        EXPECT_FALSE(w.focus.MouseFollow) << c.name;
        EXPECT_TRUE(trace.contains(QStringLiteral("AText_Click %1").arg(c.goesTo))) << c.name;
    } else {
        EXPECT_TRUE(w.focus.MouseFollow) << c.name;
        EXPECT_EQ(w.focus.FocusId, c.goesTo) << c.name;
    }
}

// Backwards from 1003 finds both 1 and 2 and takes the lower. Id 1004 has no successor, and that
// stops the key in both directions: Shift+Tab does not go to 1005 although 1005 leads to 1004. The
// offset 2, 3 still counts as near, and 0, 5 does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, TabRule,
    ::testing::Values(TabCase{"mark to mark", 1001, Qt::NoModifier, QPoint(0, 0), 1002},
                      TabCase{"mark to text", 1002, Qt::NoModifier, QPoint(2, 3), 1},
                      TabCase{"back to the lowest of several", 1003, Qt::ShiftModifier, QPoint(0, 0), 1},
                      TabCase{"back to a mark", 1002, Qt::ShiftModifier, QPoint(0, 0), 1001},
                      TabCase{"pointer moved away", 1002, Qt::NoModifier, QPoint(0, 5), 0},
                      TabCase{"no successor", 1004, Qt::NoModifier, QPoint(0, 0), 0},
                      TabCase{"no successor, backwards", 1004, Qt::ShiftModifier, QPoint(0, 0), 0}),
    [](const ::testing::TestParamInfo<TabCase>& i) {
        // The comma and the space each become an underscore, so "no successor, backwards" stays
        // distinct from "no successor".
        QString n = QString::fromLatin1(i.param.name);
        for (QChar& ch : n)
            if (!ch.isLetterOrNumber()) ch = QLatin1Char('_');
        return n.toStdString();
    });

TEST_F(KeysTest, TabWithoutParkingDoesNothingAndStaysOnTheCard) {
    tabSequence();
    win().focus.MouseFollow = false;
    // 1001 has a successor in the sequence, so a move to 1002 would show if the missing parking
    // did not prevent it.
    win().focus.FocusId = 1001;
    QWidget* before = QApplication::focusWidget();
    markTrace();
    key(win().ui->P1, Qt::Key_Tab);
    for (const QString& l : traceSinceMark()) EXPECT_FALSE(l.contains(QStringLiteral("TabTo"))) << l.toStdString();
    EXPECT_EQ(win().focus.FocusId, 1001);
    // The Tab key is the card's, not the focus chain's.
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(atCard.presses, 1);
}

TEST_F(KeysTest, AFocusOutsideTheTabSequenceIsTrappedAndTraced) {
    tabSequence();
    // 2000 lies past the 1006 entries of the sequence. The handler has to turn the bad index into
    // a trace line instead of letting the error out.
    park(2000, QPoint(300, 300));
    markTrace();
    key(win().ui->P1, Qt::Key_Tab);
    bool traced = false;
    // Compares the start of the line, so the wording of the message after the number is free to
    // differ.
    for (const QString& l : traceSinceMark()) traced = traced || l.startsWith(QStringLiteral("Error in P1_KeyDown: #9, "));
    EXPECT_TRUE(traced) << traceSinceMark().join('\n').toStdString();
}

// ---- the parked pointer follows a scroll ----

TEST_F(KeysTest, AParkedPointerMovesWithTheCard) {
    park(1001, QPoint(300, 300));
    const Geo g = geo();
    // The card moves up by one step of 150, and pointer and target go with it from y 300 to 150.
    // Both must move together, or the next Space or Tab would find the pointer too far from its
    // target.
    key(win().ui->P1, Qt::Key_Down);
    ASSERT_EQ(cardAt(), at(0, -g.step));
    EXPECT_EQ(platform::cursorPos(), QPoint(300, 300 - g.step));
    EXPECT_EQ(win().focus.CursorTargetX, 300);
    EXPECT_EQ(win().focus.CursorTargetY, 300 - g.step);
    EXPECT_TRUE(win().focus.MouseFollow);
    // A scroll that cannot move the card sets the pointer where it is, the new target.
    moveCard(0, 0);
    platform::setCursorPos(QPoint(310, 290));
    // The card is at 0 already and stays there. The target left by the last scroll gives way to
    // the pointer's present place, 310, 290.
    key(win().ui->P1, Qt::Key_Left);
    EXPECT_EQ(platform::cursorPos(), QPoint(310, 290));
    EXPECT_EQ(win().focus.CursorTargetX, 310);
    EXPECT_EQ(win().focus.CursorTargetY, 290);
    EXPECT_TRUE(win().focus.MouseFollow);
}

TEST_F(KeysTest, APointerThatWouldLeaveTheScreenEndsTheParking) {
    park(1001, QPoint(300, 20));
    const Geo g = geo();
    // The pointer starts at y 20, so a step of 150 would put it at -130, above the screen. A step
    // of 20 or less would not leave the screen and would test nothing.
    ASSERT_GT(g.step, 20);
    key(win().ui->P1, Qt::Key_Down);
    // The scroll itself goes ahead. What is given up is the parking, and the pointer stays where
    // it was.
    EXPECT_EQ(cardAt(), at(0, -g.step));
    EXPECT_FALSE(win().focus.MouseFollow);
    EXPECT_EQ(platform::cursorPos(), QPoint(300, 20));
}

TEST(PointerFollow, StaysOffTheTaskbarStrip) {
    const int tpp = 15;
    // Pointer and screen sizes are passed in twips but the taskbar rectangle in pixels, so the
    // last argument is needed to compare them.
    const double sw = 1920.0 * tpp, sh = 1080.0 * tpp;
    const QRect bottom(0, 1040, 1920, 40), left(0, 0, 60, 1080);
    EXPECT_TRUE(CardView::pointerUsable(100 * tpp, 1000 * tpp, sw, sh, bottom, tpp));
    EXPECT_FALSE(CardView::pointerUsable(100 * tpp, 1045 * tpp, sw, sh, bottom, tpp));  // in the taskbar
    EXPECT_FALSE(CardView::pointerUsable(0, 500 * tpp, sw, sh, bottom, tpp));           // the edge itself
    EXPECT_FALSE(CardView::pointerUsable(100 * tpp, -1, sw, sh, bottom, tpp));
    // A side taskbar counts against the width: the usable range ends short of the right edge.
    EXPECT_TRUE(CardView::pointerUsable(1850 * tpp, 500 * tpp, sw, sh, left, tpp));
    // The taskbar is 60 wide, which leaves 1920 - 60 = 1860: 1850 is inside and 1870 is not.
    EXPECT_FALSE(CardView::pointerUsable(1870 * tpp, 500 * tpp, sw, sh, left, tpp));
    // A side taskbar takes nothing from the height, so 1075 of 1080 is still usable, whereas the
    // bottom taskbar ends the range at 1040.
    EXPECT_TRUE(CardView::pointerUsable(1000 * tpp, 1075 * tpp, sw, sh, left, tpp));
}

// The arguments are position, window size and card size, and no window is needed. The order of the
// two tests matters for a narrow card: with a far bound of 800 - 500 = 300, position 30 goes to
// 300, while 330 is not below it and goes to 0.
TEST(ScrollClamp, FarBoundFirstThenZero) {
    EXPECT_EQ(CardView::clampScroll(-500, 800, 1000), -200);  // past the far edge
    EXPECT_EQ(CardView::clampScroll(-100, 800, 1000), -100);
    EXPECT_EQ(CardView::clampScroll(50, 800, 1000), 0);
    EXPECT_EQ(CardView::clampScroll(30, 800, 500), 300);  // narrow card: the far bound wins below it
    EXPECT_EQ(CardView::clampScroll(330, 800, 500), 0);
}

// ---- the card picture's zoom and design keys ----

TEST_F(KeysTest, KeypadZeroDoesNotFitAndCtrlShiftDOrSOpensTheDesignMenu) {
    MainWindow& w = win();
    int code = 96, shift = 2;  // Ctrl with the keypad's 0
    // Calls the handler directly with its own key and modifier numbers, past the window-level
    // preview.
    w.view->P1_KeyDown(code, shift);
    EXPECT_FALSE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
    for (int letter : {Qt::Key_D, Qt::Key_S}) {
        markTrace();
        key(w.ui->P1, letter, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(countSinceMark(QStringLiteral("MShowDesignMenu_Click")), 1) << letter;
        // Puts the menus back, so that the second letter starts from the same state as the first.
        w.menu(QStringLiteral("MShowDesignMenu")).setChecked(false);
        w.menu(QStringLiteral("MShapes")).setVisible(false);
    }
    markTrace();
    // Ctrl without Shift must not open the menu, which shows that both modifiers are needed.
    key(w.ui->P1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(countSinceMark(QStringLiteral("MShowDesignMenu_Click")), 0);
}

// ---- the wheel ----

TEST_F(KeysTest, TheWheelScrollsOneStepAMessageAndMayTakeTheCardOutOfView) {
    MainWindow& w = win();
    const Geo g = geo();
    moveCard(0, -300);
    // The second argument is the turn. A positive one moves the card down by a full step, whatever
    // its size.
    w.view->MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(cardAt(), at(0, -300 + g.step));
    w.view->MouseWheel(0, 1, 0, 0);  // a small delta is a full step
    EXPECT_EQ(cardAt(), at(0, -300 + 2 * g.step));
    w.view->MouseWheel(0, 0, 0, 0);  // zero goes like a turn towards the user
    EXPECT_EQ(cardAt(), at(0, -300 + g.step));
    w.view->MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(cardAt(), at(0, -300));
    // Down to the window's bottom edge at most, up to the card's own height.
    moveCard(0, g.innerH - 10);
    // A full step from 10 pixels short would overshoot, so the card stops with its top at the
    // window's bottom edge. The arrow keys use tighter bounds, which end at 0 for this card.
    w.view->MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(cardAt(), at(0, g.innerH));
    moveCard(0, -g.cardH + 10);
    w.view->MouseWheel(0, -120, 0, 0);
    EXPECT_EQ(cardAt(), at(0, -g.cardH));
    // Home brings it back.
    key(w.ui->P1, Qt::Key_Home);
    EXPECT_EQ(cardAt(), at(0, 0));
}

TEST_F(KeysTest, TheWheelActsOnlyWhileTheCardShowsAndTheHookIsIn) {
    MainWindow& w = win();
    moveCard(0, -300);
    // Each half takes away one condition and keeps the other: first the card is hidden with the
    // hook in, then the card shows with the hook flag off.
    w.ui->P1->hide();
    w.view->MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(cardAt(), at(0, -300));
    w.ui->P1->show();
    w.flags.WheelHooked = false;
    w.view->MouseWheel(0, 120, 0, 0);
    EXPECT_EQ(cardAt(), at(0, -300));
    w.flags.WheelHooked = true;
}

TEST_F(KeysTest, AWheelTurnOverTheCardScrollsIt) {
    MainWindow& w = win();
    const Geo g = geo();
    moveCard(0, -300);
    const QPoint p(100, 100);
    // The local and the global position must name the same point. The turn is one notch towards
    // the user, given as an angle with no pixel distance and no scroll phase.
    QWheelEvent turn(QPointF(p), QPointF(w.ui->P1->mapToGlobal(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // As the system delivers it, so that it climbs from the card to the window.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    // Delivery is synchronous, so the card has already moved when the next line looks at it.
    QApplication::instance()->notify(w.ui->P1, &turn);
    EXPECT_EQ(cardAt(), at(0, -300 - g.step));
}

}  // namespace

// ---- design-mode undo and the window's own focus ----

namespace {

// Adds nothing to the fixture and groups the undo tests. Those that need design mode switch it on
// through MShowShapes and off again at the end.
class DesignUndo : public KeysTest {};

TEST_F(DesignUndo, CtrlZPutsTheLastMovedFieldBackOnceThenBeeps) {
    MainWindow& w = win();
    w.menu(QStringLiteral("MShowShapes")).setChecked(true);
    forms::Label& mark = (*w.ui->AMark)(2);
    const QRectF was = mark.rect();
    // A record of a move: the leading true says so, 2 is the index, the next false means a mark
    // rather than a text field, and the last four values are the old rectangle.
    w.undo = UndoRecord{true, 2, false, was.left(), was.top(), was.width(), was.height()};
    // Changes the width as well as the place, so an undo that restored the position alone would
    // fail.
    mark.Move(was.left() + 300, was.top() + 150, was.width() + 15, was.height());
    const int beeps = w.view->beeps();
    key(w.ui->P1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mark.rect(), was);
    EXPECT_EQ(w.undo.UndoIndex, 0);
    // The first undo set the index to 0, which means there is nothing to take back, so this press
    // beeps.
    key(w.ui->P1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.view->beeps(), beeps + 1);
    w.menu(QStringLiteral("MShowShapes")).setChecked(false);
}

// Only a field the last step added is taken back: a record left by a press that added nothing
// removes no field of the layout.
TEST_F(DesignUndo, CtrlZRemovesOnlyTheFieldTheLastStepAdded) {
    MainWindow& w = win();
    w.menu(QStringLiteral("MShowShapes")).setChecked(true);
    const int marks = w.ui->AMark->UBound(), texts = w.ui->AText->UBound();
    struct Row {
        UndoRecord record;
        bool text;
        int marksAfter, textsAfter;
    };
    // The rows run in order on one layout, so the counts carry over: the last row still expects
    // the mark removed by the row before it. The last value of each record says whether the step
    // added a field, and where it is false nothing goes.
    const Row rows[] = {
        {UndoRecord{false, marks, false, 0, 0, 0, 0, false}, false, marks, texts},
        {UndoRecord{false, texts, true, 0, 0, 0, 0, false}, true, marks, texts},
        {UndoRecord{false, marks, false, 0, 0, 0, 0, true}, false, marks - 1, texts},
        {UndoRecord{false, texts, true, 0, 0, 0, 0, true}, true, marks - 1, texts - 1},
    };
    for (const Row& r : rows) {
        // The menu choice goes with the record's kind, marks with MCheck and text fields with
        // MText.
        w.menu(QStringLiteral("MCheck")).setChecked(!r.text);
        w.menu(QStringLiteral("MText")).setChecked(r.text);
        w.undo = r.record;
        key(w.ui->P1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.ui->AMark->UBound(), r.marksAfter);
        EXPECT_EQ(w.ui->AText->UBound(), r.textsAfter);
        EXPECT_EQ(w.undo.UndoIndex, 0) << "the record is used once";
    }
    // Removing a text field must take the highlight of the same index with it.
    EXPECT_FALSE(w.ui->Highlight->exists(texts));
    w.menu(QStringLiteral("MShowShapes")).setChecked(false);
}

TEST_F(DesignUndo, OutsideDesignModeCtrlZOnTheCardDoesNothing) {
    MainWindow& w = win();
    forms::Label& mark = (*w.ui->AMark)(2);
    const QRectF was = mark.rect();
    // A complete record with a rectangle of its own, so an undo carried out by mistake would move
    // the mark. The record must also survive the key, with its index still 2.
    w.undo = UndoRecord{true, 2, false, 0, 0, 15, 15};
    key(w.ui->P1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mark.rect(), was);
    EXPECT_EQ(w.undo.UndoIndex, 2);
}

TEST_F(KeysTest, TheWindowHandsItsFocusToTheCard) {
    MainWindow& w = win();
    markTrace();
    w.view->Form_GotFocus();
    EXPECT_TRUE(traceSinceMark().contains(QStringLiteral("Form_GotFocus")));
    w.activateWindow();
    // Qt reports a focus widget just for an active window, so the check below means nothing until
    // activation has gone through. The first call above therefore looks at the trace alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Takes the focus off the card first, so that finding it there again is the work of
    // Form_GotFocus.
    w.ui->P1->clearFocus();
    w.view->Form_GotFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.ui->P1);
}

}  // namespace
