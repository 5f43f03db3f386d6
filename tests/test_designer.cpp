// The layout designer on the real window with the full card's template: entering and leaving
// design mode, adding, moving, widening and recolouring fields with the mouse, the one-level
// undo, Tab recording, moving every field of one kind, rebuilds in design mode and Save Design.
#include "app/layoutfile.h"
#include "card/marks.h"
#include "card/palette.h"
#include "card/texts.h"
#include "card/view.h"
#include "design/designer.h"
#include "support/case_names.h"
#include "support/filesizelimit.h"
#include "test_card_fixture.h"
#include "test_view_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <map>
#include <cmath>

namespace {

using cardfixture::traced;

// A mark's Tab number is 1000 + its field number.
constexpr int MarkBase = 1000;

// Fixture for the tests on the running window. Menu choices go through the items' actions and the
// mouse through events sent to the card picture. Points are given in card pixels while labels keep
// their places in twips, so a check multiplies by tpp() and a point is made with forms::toPx().
class DesignTest : public ViewWindowTest {
protected:
    // A fatal failure inside startView() returns from startView() alone, so it is looked for here
    // before the window is used. Clearing the script's list lets questions() count from the start
    // of the test body.
    void SetUp() override {
        startView();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(layoutBuilt()) << "the full card's template is not in place";
        prompts.script.asked.clear();
    }
    MainWindow& m() { return win(); }
    MainControls& c() { return *win().ui; }
    forms::PictureBox& card() { return *win().ui->P1; }
    forms::Label& mark(int i) { return (*c().AMark)(i); }
    forms::Label& text(int i) { return (*c().AText)(i); }
    // A negative index stands for a plain menu item. Zero is a real element of a menu array, which
    // is why the default is -1 and not 0.
    forms::MenuItem& item(const char* name, int index = -1) {
        return index < 0 ? m().menu(QString::fromLatin1(name)) : m().menu(QString::fromLatin1(name), index);
    }
    // Triggers the item's action as a menu choice does, so the tests see the check marks and the
    // handler work together.
    void choose(const char* name) { item(name).action()->trigger(); }
    int tpp() { return m().scale.TwipsPerPixel; }
    // Counts message boxes alone. Popup menus are recorded in the same script under their own
    // kind, so a recolouring popup does not add to this number.
    int questions() { return prompts.script.count(QStringLiteral("msgbox")); }
    // The layout file's records as the data folder holds them now.
    app::LayoutFile layoutOnDisk() {
        // Parsed with the program's own reader, so tests compare records and not text. The version
        // is needed by the call and then dropped.
        auto in = platform::TextReader::fromBytes(home.read(QStringLiteral("Definitions.Ini")));
        QString version;
        return app::readLayout(in, version);
    }

    // Enters by the handler itself and expects no question, so the card must have no changes when
    // a test calls this. The assertions leave this helper, not the calling test.
    void enter() {
        ASSERT_FALSE(m().designMode());
        m().designer->MShowShapes_Click();
        ASSERT_TRUE(m().designMode());
    }

    // Pointer events on the card picture as a user makes them, with buttons and keys held.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // The pointer is really moved as well, so code that asks for the cursor's position and
        // code that reads the event get the same place.
        platform::setCursorPos(card().mapToGlobal(p));
        // As in Qt, button is the one that changed and held is what is down after the event: a
        // move carries no button, a press names its button in both, a release leaves held empty.
        QMouseEvent e(type, QPointF(p), QPointF(card().mapToGlobal(p)), button, held, keys);
        // sendEvent returns after the handlers have run, so results can be checked on the next
        // line. The receiver is the card even when the point lies on a field's label.
        QApplication::sendEvent(&card(), &e);
    }
    void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    // A move with no button held comes first, as a real pointer arrives before it presses. A test
    // that plants state just before a press must therefore call send() itself.
    void press(QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        hover(p);
        send(QEvent::MouseButtonPress, p, b, b, keys);
    }
    // The point is the place reached on the card, not a distance from the press or from the last
    // drag.
    void drag(QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        send(QEvent::MouseMove, p, Qt::NoButton, b, keys);
    }
    void release(QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        send(QEvent::MouseButtonRelease, p, b, Qt::NoButton, keys);
    }
    void ctrlZ() { QTest::keyClick(&card(), Qt::Key_Z, Qt::ControlModifier); }

    // A spot of the card with no field within 60 pixels to its right and 30 below it.
    QPoint freeSpot() {
        // The end margins keep the probed area on the card: y stays below height - 40, so y + 30
        // is still more than 10 pixels from the bottom, and x + 60 likewise from the right edge.
        // The scan order is fixed, so the same spot comes back until a field covers it.
        for (int y = 10; y < card().height() - 40; y += 7)
            for (int x = 10; x < card().width() - 70; x += 7) {
                // The probe starts 2 pixels up and left of the spot and goes in steps of 2. The
                // flag in both loop conditions ends the search of this spot at the first label
                // met.
                bool free = true;
                for (int dy = -2; dy <= 30 && free; dy += 2)
                    for (int dx = -2; dx <= 60 && free; dx += 2)
                        if (card().labelAt(QPoint(x + dx, y + dy))) free = false;
                if (free) return QPoint(x, y);
            }
        // A function that returns a value cannot use a fatal assertion, so the failure is recorded
        // and some point inside the card is returned.
        ADD_FAILURE() << "no free spot on the card";
        return QPoint(5, 5);
    }
    // A text field added with the right button at a free spot, 50 pixels wide; its number.
    int addTextField() {
        // Needs design mode, and leaves MText as the chosen shape for whatever the test adds next.
        choose("MText");
        const QPoint p = freeSpot();
        press(p, Qt::RightButton);
        release(p + QPoint(50, 0), Qt::RightButton);
        // A new field takes the number after the highest one, so the upper bound after the press
        // is its number.
        return c().AText->UBound();
    }
    // A pixel inside a field's label, some pixels in from its top-left corner.
    QPoint inside(const forms::Label& f, int dx = 3, int dy = 3) {
        // Worked out from the label's place at the time of the call: after a drag has moved the
        // label, the same call gives a point that moved with it.
        return QPoint(forms::toPx(f.Left()) + dx, forms::toPx(f.Top()) + dy);
    }
};

// ---- entering and leaving design mode ----

struct EntryCase {
    // Becomes part of the test's name through VEK_ROW_NAMES, so it must be unique in its table and
    // hold letters, digits and underscores alone.
    const char* name;
    bool modified;     // the card has unsaved changes
    bool uncommitted;  // ... typed into an open field and not yet committed
    int answer;        // the answer to the save question (0: none expected)
    bool entered;
    bool saved;        // the card file was written
};
VEK_ROW_NAMES(EntryCase, return std::string(row.name);)

class Entering : public DesignTest, public ::testing::WithParamInterface<EntryCase> {};

// Follows one row through the whole visit: the question, the state after entry or refusal and,
// where design mode was entered, the state after leaving it again.
TEST_P(Entering, AsksWhenTheCardChangedAndCancelChangesNothing) {
    const EntryCase& k = GetParam();
    MainWindow& w = m();
    if (k.modified) fillCard(QStringLiteral("Club"));
    if (k.uncommitted) {
        // Gives the card its name first, so that a Yes has Club.vek to write without asking for a
        // name.
        w.doc.CurrentCardName = QStringLiteral("Club");
        w.texts->AText_Click(5);
        // Either of the two editors may open for the field. The test takes whichever is visible
        // and types into that one.
        ASSERT_TRUE(c().CText->Visible() || c().LText->Visible());
        (c().CText->Visible() ? c().CText : c().LText)->setText(QStringLiteral("typed"));
        // Typing alone must not mark the card as changed yet. This is what the uncommitted rows
        // are about: the question has to come although Modified was false before the call.
        ASSERT_FALSE(w.doc.Modified);
    }
    // A place other than the origin, so that the checks below can tell a kept scroll position from
    // one that was reset on entering or leaving.
    card().Move(-300, -450);
    const bool tickedBefore = mark(1).Visible();
    // Old answers are dropped. A row with answer 0 queues none, and the count of questions then
    // shows whether one was asked all the same.
    prompts.script.msgAnswers.clear();
    if (k.answer) prompts.script.msgAnswers.push_back(k.answer);

    w.designer->MShowShapes_Click();

    EXPECT_EQ(questions(), k.answer ? 1 : 0);
    if (k.answer) {
        EXPECT_EQ(prompts.script.asked.front().text, QStringLiteral("Do you want to save your card first?"));
        EXPECT_EQ(prompts.script.asked.front().style, 35);
        EXPECT_EQ(prompts.script.asked.front().title, platform::applicationTitle()) << "no title of its own";
    }
    EXPECT_EQ(w.designMode(), k.entered);
    EXPECT_EQ(home.exists(QStringLiteral("Club.vek")), k.saved);
    // The open edit was committed first: it is in the card that stays, or in the card saved.
    if (k.uncommitted && !k.entered) {
        EXPECT_EQ(text(5).Tag(), QStringLiteral("typed"));
    }
    if (k.uncommitted && k.saved) {
        EXPECT_TRUE(home.read(QStringLiteral("Club.vek")).contains("typed"));
    }
    // In the uncommitted_cancel row Modified was false before the call and is expected true here:
    // committing the open edit counts as a change to the card, even though design mode was then
    // refused.
    if (!k.entered) {
        // Cancel: the card, its scheme and the menus as they were.
        EXPECT_TRUE(w.doc.Modified);
        EXPECT_EQ(mark(1).Visible(), tickedBefore);
        for (const char* name : {"MNew", "MOpen", "MSave", "MSaveAs", "MMyID", "MPartnerID", "MPrintPartner", "MPrintBoth"})
            EXPECT_TRUE(item(name).Enabled()) << name;
        EXPECT_FALSE(item("MCoord").Visible());
        EXPECT_FALSE(item("MSaveShapes").Enabled());
        return;
    }
    EXPECT_FALSE(w.doc.Modified);
    EXPECT_TRUE(w.doc.PartnerName.isEmpty()) << "the card is cleared";
    EXPECT_DOUBLE_EQ(card().Left(), -300);
    EXPECT_DOUBLE_EQ(card().Top(), -450);
    // The items that open, save or identify a card, and the partner prints, are off while the card
    // shows the layout in place of someone's data.
    for (const char* name : {"MNew", "MOpen", "MSave", "MSaveAs", "MMyID", "MPartnerID", "MPrintPartner", "MPrintBoth"})
        EXPECT_FALSE(item(name).Enabled()) << name;
    // Zoom, fill and plain print stay usable in design mode. The last three belong to the design
    // itself.
    for (const char* name : {"mPrint", "MZoomIn", "mFillIn", "MAutoAdjust", "MSetTabs", "MSaveShapes"})
        EXPECT_TRUE(item(name).Enabled()) << name;
    EXPECT_TRUE(item("MCoord").Visible());
    EXPECT_TRUE(item("MCoord").Caption().isEmpty());
    // Elements are counted from 1, since element 0 is the template the array loads from. In design
    // mode every mark is shown, ticked on the card or not.
    for (int i = 1; i <= c().AMark->UBound(); ++i) EXPECT_TRUE(mark(i).Visible()) << i;
    // The length is 4 for "[ 7 " plus 255 times "] " plus one last bracket: 4 + 510 + 1 = 515,
    // which also gives the 256 closing brackets counted below.
    EXPECT_EQ(text(7).Caption().size(), 515);
    EXPECT_TRUE(text(7).Caption().startsWith(QStringLiteral("[ 7 ] ] ")));
    EXPECT_TRUE(text(7).Caption().endsWith(QStringLiteral(" ] ]")));
    EXPECT_EQ(text(7).Caption().count(QLatin1Char(']')), 256);
    // The card's own text lives in the Tag, as the "typed" check above shows. The bracket text
    // must stay in the caption, or it would pass for something written on the card.
    EXPECT_EQ(text(1).Tag(), QString()) << "the Tag keeps what New left";
    EXPECT_TRUE(text(7).WordWrap()) << "the caption breaks at its blanks, so its number shows";

    // The same handler works both ways: called in design mode it leaves it.
    w.designer->MShowShapes_Click();
    EXPECT_FALSE(w.designMode());
    EXPECT_EQ(questions(), k.answer ? 1 : 0) << "leaving asks nothing";
    EXPECT_DOUBLE_EQ(card().Left(), -300);
    EXPECT_DOUBLE_EQ(card().Top(), -450);
    EXPECT_FALSE(item("MCoord").Visible());
    EXPECT_FALSE(item("MSetTabs").Enabled());
    EXPECT_FALSE(item("MAutoAdjust").Enabled());
    EXPECT_TRUE(item("MNew").Enabled());
    // The marks go back to hidden because the card was cleared on entry, so nothing on it is
    // ticked.
    for (int i = 1; i <= c().AMark->UBound(); ++i) EXPECT_FALSE(mark(i).Visible()) << i;
    EXPECT_TRUE(text(7).Caption().isEmpty());
    EXPECT_FALSE(text(7).WordWrap());
}

// The rows cover each way through the question: clean asks nothing, the two Yes rows write the
// file, and the two Cancel rows are the ones that stay out of design mode.
INSTANTIATE_TEST_SUITE_P(Cases, Entering,
                         ::testing::Values(EntryCase{"clean", false, false, 0, true, false},
                                           EntryCase{"yes", true, false, platform::vbYes, true, true},
                                           EntryCase{"no", true, false, platform::vbNo, true, false},
                                           EntryCase{"cancel", true, false, platform::vbCancel, false, false},
                                           EntryCase{"uncommitted_yes", false, true, platform::vbYes, true, true},
                                           EntryCase{"uncommitted_cancel", false, true, platform::vbCancel, false, false}),
                         RowName());

// The caption is made by a static function, so this test needs no window and no fixture.
TEST(DesignCaption, BracketsAfterTheFieldNumber) {
    struct Row {
        int number;
        int length;
    };
    // The length grows with the digits alone: 123 has two more than 7, so 515 becomes 517, while
    // the number of brackets stays the same.
    for (Row r : {Row{7, 515}, Row{123, 517}, Row{1, 515}}) {
        const QString s = Designer::designCaption(r.number);
        EXPECT_EQ(s.size(), r.length) << r.number;
        EXPECT_TRUE(s.startsWith(QStringLiteral("[ %1 ] ").arg(r.number)));
        EXPECT_TRUE(s.endsWith(QLatin1Char(']')));
        // One less than the 256 brackets, because the last one has no blank after it.
        EXPECT_EQ(s.count(QStringLiteral("] ")), 255);
    }
}

TEST_F(DesignTest, TheStandardSchemeIsInForceAndTheUsersComesBack) {
    MainWindow& w = m();
    const long custom = forms::RGB(10, 200, 30);
    // For a custom scheme ColorScheme holds the colour itself, which is why mark 6 is compared
    // with this very value below.
    w.pens.ColorScheme = custom;
    // The check marks and the scheme value are set by hand, and SetGlobalColors then puts them on
    // the labels.
    item("mcolorscheme", 0).setChecked(false);
    item("mcolorscheme", w.pens.CustomSchemeIndex).setChecked(true);
    w.colors->SetGlobalColors();
    ASSERT_EQ(mark(6).ForeColor(), custom);
    // Design mode switches schemes for the visit alone. The stored setting is compared at the end,
    // so that the switch does not replace the user's choice.
    const QString settingBefore = setting(QStringLiteral("ColorScheme"));
    enter();
    EXPECT_TRUE(item("mcolorscheme", 0).Checked());
    EXPECT_FALSE(item("mcolorscheme", w.pens.CustomSchemeIndex).Checked());
    // The standard colours are kept per field and not as one pen, so each label is compared with
    // its own entry.
    for (int i : {1, 6, 9}) EXPECT_EQ(mark(i).ForeColor(), w.pens.StandardMarkColors[i]) << i;
    EXPECT_EQ(text(8).ForeColor(), w.pens.StandardTextColors[8]);
    w.designer->MShowShapes_Click();
    EXPECT_TRUE(item("mcolorscheme", w.pens.CustomSchemeIndex).Checked());
    EXPECT_FALSE(item("mcolorscheme", 0).Checked());
    EXPECT_EQ(mark(6).ForeColor(), custom);
    EXPECT_EQ(setting(QStringLiteral("ColorScheme")), settingBefore);
}

TEST_F(DesignTest, TheDesignMenuItemShowsTheMenuAndEntersThenLeavesAndHides) {
    MainWindow& w = m();
    ASSERT_FALSE(item("MShapes").Visible());
    w.designer->MShowDesignMenu_Click();
    EXPECT_TRUE(item("MShowDesignMenu").Checked());
    EXPECT_TRUE(item("MShapes").Visible());
    EXPECT_TRUE(w.designMode());
    // Ticking the item by hand starts recording without its question, and TabLast 1003 stands for
    // mark 3 as the last field clicked. Both must be gone when the menu item closes design mode.
    item("MSetTabs").setChecked(true);
    w.designSel.TabLast = 1003;
    w.designer->MShowDesignMenu_Click();
    EXPECT_FALSE(item("MShapes").Visible());
    EXPECT_FALSE(w.designMode());
    EXPECT_FALSE(item("MSetTabs").Checked()) << "recording ends with design mode";
    EXPECT_EQ(w.designSel.TabLast, 0);
    // Neither the save question nor the Tab question may come up: the card is unchanged and the
    // recording was not started by a click.
    EXPECT_EQ(questions(), 0);
}

// ---- adding fields with the right button, and undo ----

struct AddCase {
    const char* name;
    const char* shape;
    const char* size;
    const char* colour;
    bool text;
    // Character code of the mark's caption. Text rows put 0 here and it is not looked at.
    int symbol;    // marks
    // The number kept in the layout's size table: 1 for small, 2 for medium, 3 for large.
    int sizeCode;
};
VEK_ROW_NAMES(AddCase, return std::string(row.name);)

class Adding : public DesignTest, public ::testing::WithParamInterface<AddCase> {};

// Follows one field from the press to the undo. The press loads the label, moves with the button
// down place or widen it, the release finishes a text field's look, and Ctrl+Z unloads it.
TEST_P(Adding, ARightPressAddsTheChosenFieldTheDragPlacesItAndCtrlZRemovesIt) {
    const AddCase& k = GetParam();
    MainWindow& w = m();
    enter();
    choose(k.shape);
    choose(k.size);
    choose(k.colour);
    // Black is the fallback, so a row with another colour name would be compared with the black
    // pen.
    const long pen = QByteArray(k.colour) == "MRed" ? w.pens.PenRed : QByteArray(k.colour) == "MBlue" ? w.pens.PenBlue : w.pens.PenBlack;
    // Both bounds are kept, whichever kind is added, so that the undo is also checked for taking
    // nothing from the other kind.
    const int marks = c().AMark->UBound(), texts = c().AText->UBound();
    const QPoint p = freeSpot();
    const int t = tpp();

    press(p, Qt::RightButton);
    const int n = (k.text ? texts : marks) + 1;
    ASSERT_EQ(k.text ? c().AText->UBound() : c().AMark->UBound(), n);
    EXPECT_EQ(k.text ? c().AMark->UBound() : c().AText->UBound(), k.text ? marks : texts);
    // A reference to the label the press just loaded. Ctrl+Z unloads that label, so f must not be
    // used after the first undo below.
    forms::Label& f = k.text ? text(n) : mark(n);
    // The top-left corner lands exactly on the pressed pixel, turned into twips.
    EXPECT_DOUBLE_EQ(f.Left(), p.x() * t);
    EXPECT_DOUBLE_EQ(f.Top(), p.y() * t);
    EXPECT_EQ(f.ForeColor(), pen);
    EXPECT_TRUE(f.Visible());
    // The undo record is one number and two flags: which field, whether it was moved or added, and
    // whether it is text or a mark. UndoIndex 0 means there is nothing to undo.
    EXPECT_EQ(w.undo.UndoIndex, n);
    EXPECT_FALSE(w.undo.UndoIsMove);
    EXPECT_EQ(w.undo.UndoIsText, k.text);
    if (k.text) {
        EXPECT_EQ(w.layout.TextSizeCodes[std::size_t(n)], k.sizeCode);
        EXPECT_EQ(w.pens.StandardTextColors[std::size_t(n)], pen);
        // While the button is held a text field has a provisional look, with a caption ending in a
        // bar, a yellow ground and left alignment. The release replaces all of it, as checked
        // further down.
        EXPECT_EQ(f.Caption(), Designer::newTextCaption(n));
        EXPECT_TRUE(f.Caption().endsWith(QLatin1Char('|')));
        EXPECT_EQ(f.BackColor(), forms::RGB(255, 255, 0));
        EXPECT_EQ(f.Alignment(), 0);
        EXPECT_EQ(w.edit.tindex, n);
    } else {
        EXPECT_EQ(w.layout.MarkSizeCodes[std::size_t(n)], k.sizeCode);
        EXPECT_EQ(w.pens.StandardMarkColors[std::size_t(n)], pen);
        EXPECT_EQ(f.Caption(), QString(QChar(k.symbol)));
    }
    // Kept so that dragging a mark can be shown to move it without resizing it.
    const double width = f.Width();

    // Held and moved: a mark follows the pointer, a text field widens to it.
    drag(p + QPoint(60, 12), Qt::RightButton);
    // For text the left edge stays at the press and the pointer sets the right edge: 60 pixels on
    // means 60 pixels wide, and the 12 pixels down count for nothing.
    if (k.text) {
        EXPECT_DOUBLE_EQ(f.Left(), p.x() * t);
        EXPECT_DOUBLE_EQ(f.Width(), 60.0 * t);
        drag(p + QPoint(-5, 12), Qt::RightButton);
        EXPECT_DOUBLE_EQ(f.Width(), 60.0 * t) << "a drag to the left of the press keeps the width";
    } else {
        EXPECT_DOUBLE_EQ(f.Left(), (p.x() + 60) * t);
        EXPECT_DOUBLE_EQ(f.Top(), (p.y() + 12) * t);
        EXPECT_DOUBLE_EQ(f.Width(), width);
    }
    release(p + QPoint(60, 12), Qt::RightButton);
    if (k.text) {
        EXPECT_EQ(f.Alignment(), 2);
        EXPECT_EQ(f.Caption(), Designer::finishedTextCaption(n));
        EXPECT_EQ(f.BackStyle(), 0);
    }
    EXPECT_FALSE(w.doc.Modified) << "design edits never touch the card";

    // The beep counter keeps running through a test, so it is compared with its value just before
    // the key and not with a fixed number.
    const int beeps = w.view->beeps();
    ctrlZ();
    EXPECT_EQ(c().AMark->UBound(), marks);
    EXPECT_EQ(c().AText->UBound(), texts);
    // Highlights are numbered like the text fields. For a mark row, n may well be the number of an
    // existing text field's highlight, so the check applies to text rows alone.
    EXPECT_FALSE(c().Highlight->exists(n) && k.text);
    // The record is used up by the first undo. That is what makes the undo one level deep and the
    // second Ctrl+Z a mere beep.
    EXPECT_EQ(w.undo.UndoIndex, 0);
    ctrlZ();
    EXPECT_EQ(w.view->beeps(), beeps + 1) << "a second Ctrl+Z only beeps";
    EXPECT_EQ(c().AMark->UBound(), marks);
    EXPECT_EQ(c().AText->UBound(), texts);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Adding,
                         ::testing::Values(AddCase{"small_black_check", "MCheck", "MSmall", "MBlack", false, 252, 1},
                                           AddCase{"medium_red_circle", "MCircle", "MMedium", "MRed", false, 161, 2},
                                           AddCase{"large_blue_check", "MCheck", "MLarge", "MBlue", false, 252, 3},
                                           AddCase{"small_red_text", "MText", "MSmall", "MRed", true, 0, 1},
                                           AddCase{"large_blue_text", "MText", "MLarge", "MBlue", true, 0, 3}),
                         RowName());

// The record counts as long as the chosen shape stands. Any choice of shape drops it, even one
// that changes nothing, while size and colour choices keep it.
TEST_F(DesignTest, AChangeOfShapeLeavesNothingToUndo) {
    MainWindow& w = m();
    enter();
    for (const char* shape : {"MCheck", "MCircle", "MText"}) {
        choose("MCheck");
        const int marks = c().AMark->UBound();
        press(freeSpot(), Qt::RightButton);
        // freeSpot() is scanned again with the new mark in place, so the release falls elsewhere.
        // No move comes between, and the release is there just to end the press.
        release(freeSpot(), Qt::RightButton);
        ASSERT_EQ(c().AMark->UBound(), marks + 1);
        choose(shape);  // the one already checked too
        const int beeps = w.view->beeps();
        ctrlZ();
        EXPECT_EQ(w.view->beeps(), beeps + 1) << shape;
        EXPECT_EQ(c().AMark->UBound(), marks + 1) << shape;
    }
    choose("MCheck");
    const int marks = c().AMark->UBound();
    press(freeSpot(), Qt::RightButton);
    release(freeSpot(), Qt::RightButton);
    choose("MRed");
    choose("MLarge");
    ctrlZ();
    EXPECT_EQ(c().AMark->UBound(), marks) << "size and colour leave the undo alone";
}

TEST_F(DesignTest, CtrlZAfterAPressThatAddedNothingRemovesNothing) {
    MainWindow& w = m();
    enter();
    const int marks = c().AMark->UBound(), texts = c().AText->UBound();
    // A left press on the newest mark, then a middle press on a text label.
    press(inside(mark(marks)), Qt::LeftButton);
    release(inside(mark(marks)), Qt::LeftButton);
    press(inside(text(4)), Qt::MiddleButton);
    release(inside(text(4)), Qt::MiddleButton);
    // A plain press on a mark leaves the very values that adding it would have left: its number
    // and UndoIsMove false. The newest mark is pressed on purpose, so an undo that trusted these
    // two alone would remove a field nobody had just added.
    EXPECT_EQ(w.undo.UndoIndex, marks);
    EXPECT_FALSE(w.undo.UndoIsMove);
    const int beeps = w.view->beeps();
    ctrlZ();
    EXPECT_EQ(c().AMark->UBound(), marks);
    EXPECT_EQ(c().AText->UBound(), texts);
    EXPECT_EQ(w.view->beeps(), beeps + 1);
    // Even a refused undo clears the record.
    EXPECT_EQ(w.undo.UndoIndex, 0);
}

TEST_F(DesignTest, UndoTakesBackWhatHangsOnTheRemovedField) {
    MainWindow& w = m();
    enter();
    const int n = addTextField();
    // Linked into the Tab sequence and given a suit symbol before the undo.
    w.layout.TabSequence[1] = n;
    // The table may end before the new field's number and has to be lengthened before the next
    // line writes there.
    if (int(w.layout.TabSequence.size()) <= n) w.layout.TabSequence.resize(std::size_t(n) + 1, 0);
    // With the link set above this makes the chain 1 to n to 2, so the undo has one link into the
    // field and one out of it to clear.
    w.layout.TabSequence[std::size_t(n)] = 2;
    text(n).setCaption(QStringLiteral("^s"));
    // Puts suit symbol labels on the card. Each carries the number of its text field in its Tag,
    // which is how the loops here find those of field n.
    w.texts->SetSym(n);
    int symbols = 0;
    for (int i : c().SText->indexes())
        if (i > 0 && (*c().SText)(i).Tag().toInt() == n) ++symbols;
    // Without at least one symbol label the check after the undo would pass with nothing tested.
    ASSERT_GT(symbols, 0);
    w.undo.UndoIndex = n;  // the record as the addition left it
    ctrlZ();
    EXPECT_FALSE(c().AText->exists(n));
    // The chain is cut and not joined: field 1 ends with no link, and does not lead on to field 2.
    EXPECT_EQ(w.layout.TabSequence[1], 0);
    EXPECT_EQ(w.layout.TabSequence[std::size_t(n)], 0);
    for (int i : c().SText->indexes())
        if (i > 0) {
            EXPECT_NE((*c().SText)(i).Tag().toInt(), n);
        }
    // The added field had become the current one. With its label gone the index must not go on
    // pointing at it.
    EXPECT_EQ(w.edit.tindex, 0);
}

// ---- moving and widening text labels ----

TEST_F(DesignTest, ALeftDragMovesATextLabelCtrlWidensItAndCtrlZPutsItBack) {
    MainWindow& w = m();
    enter();
    forms::Label& f = text(5);
    // A copy in twips, taken before the press, against which each step and each undo is measured.
    const QRectF was = f.rect();
    const int t = tpp();
    const QPoint p = inside(f, 4, 2);
    press(p, Qt::LeftButton);
    // The press alone already shows the field's coordinates, before anything has moved.
    EXPECT_EQ(item("MCoord").Caption(), Marks::CoordText(5, f));
    EXPECT_TRUE(w.undo.UndoIsMove);
    EXPECT_TRUE(w.undo.UndoIsText);
    EXPECT_EQ(w.undo.UndoIndex, 5);
    drag(p + QPoint(7, 3), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f.Left(), was.left() + 7 * t);
    EXPECT_DOUBLE_EQ(f.Top(), was.top() + 3 * t);
    EXPECT_DOUBLE_EQ(f.Width(), was.width());
    // The caption reads number, top-left, bottom-right and then width by height, in twips. During
    // a move the corners shift together while the size stays.
    EXPECT_EQ(item("MCoord").Caption(),
              QStringLiteral("5: (%1,%2) - (%3,%4)  [%5*%6]")
                  .arg(Marks::num(was.left() + 7 * t), Marks::num(was.top() + 3 * t), Marks::num(was.right() + 7 * t),
                       Marks::num(was.bottom() + 3 * t), Marks::num(was.width()), Marks::num(was.height())));
    // Places count from the press and do not add up: after a drag to 7 and one to 9 the label
    // stands 9 pixels on, not 16.
    drag(p + QPoint(9, 3), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(f.Left(), was.left() + 9 * t) << "Shift still moves";
    release(p + QPoint(9, 3), Qt::LeftButton);
    EXPECT_EQ(w.edit.tindex, 5);
    ctrlZ();
    // One undo takes back the whole drag, both steps together, to the place held before the press.
    EXPECT_EQ(f.rect(), was);

    const QPoint q = inside(f, 4, 2);
    press(q, Qt::LeftButton, Qt::ControlModifier);
    drag(q + QPoint(10, 5), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.Width(), was.width() + 10 * t);
    EXPECT_DOUBLE_EQ(f.Left(), was.left()) << "Ctrl alone only widens";
    EXPECT_DOUBLE_EQ(f.Top(), was.top());
    // Coming back from 10 to 4 pixels within the same drag narrows the field again, to 4 pixels
    // over its first width.
    drag(q + QPoint(4, 5), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.Width(), was.width() + 4 * t);
    release(q + QPoint(4, 5), Qt::LeftButton, Qt::ControlModifier);
    ctrlZ();
    EXPECT_EQ(f.rect(), was);
    EXPECT_FALSE(w.doc.Modified);
}

// A Ctrl+drag step that would take the width below nothing is refused and traced; the next step
// is measured from the last one applied.
TEST_F(DesignTest, ACtrlDragPastTheLeftEdgeIsRefusedAndTheNextStepCountsFromTheLastApplied) {
    MainWindow& w = m();
    enter();
    forms::Label& f = text(5);
    const QRectF was = f.rect();
    const int t = tpp();
    // Width in whole pixels, rounded down. It is used to press near the right edge, so that there
    // is a whole width to drag back over.
    const int wide = int(was.width() / t);
    // The far drag below ends at left + (wide - 4) - (wide + 5), which is left - 9. Ten pixels of
    // room keep that point on the card.
    ASSERT_GE(forms::toPx(was.left()), 10) << "room on the card left of the field";
    const QPoint q = inside(f, wide - 4, 2);
    press(q, Qt::LeftButton, Qt::ControlModifier);
    drag(q + QPoint(2, 0), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_DOUBLE_EQ(f.Width(), was.width() + 2 * t);
    // The field is now wide + 2 pixels, and this step runs from 2 right of the press to wide + 5
    // left of it, that is wide + 7 back. The width would become -5 pixels, so the step is refused.
    drag(q - QPoint(wide + 5, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.Width(), was.width() + 2 * t) << "the step is not applied";
    // The error ends in the trace and not in the test: the move handler catches it, and the drag
    // can go on.
    EXPECT_TRUE(traced(w, QStringLiteral("Error in AText_MouseMove: #380, Invalid property value")));
    // From the last applied step (2 px right of the press), 5 px to the left.
    drag(q - QPoint(3, 0), Qt::LeftButton, Qt::ControlModifier);
    // From +2 to -3 is a step of -5, and 2 - 5 leaves the field 3 pixels under its first width.
    // Counted from the refused point, the step would be wide + 2 to the right and would nearly
    // double the width.
    EXPECT_DOUBLE_EQ(f.Width(), was.width() - 3 * t);
    release(q, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.Left(), was.left());
    EXPECT_DOUBLE_EQ(f.Top(), was.top());
}

TEST_F(DesignTest, ARightPressOnATextLabelRecoloursItThroughThePopup) {
    MainWindow& w = m();
    enter();
    forms::Label& f = text(5);
    // The field must start out black, or the change to red would prove nothing.
    ASSERT_EQ(f.ForeColor(), w.pens.PenBlack);
    // Scripted in advance because the popup opens and is answered inside the press. The answer
    // names the item to pick, here element 2 of the colour items.
    prompts.script.popupAnswers = {QStringLiteral("mpopDesignColor(2)")};
    press(inside(f), Qt::RightButton);
    release(inside(f), Qt::RightButton);
    EXPECT_EQ(prompts.script.asked.back().text, QStringLiteral("mpopDesign"));
    EXPECT_EQ(w.designSel.PopupKind, 2);
    EXPECT_EQ(w.designSel.PopupIndex, 5);
    EXPECT_EQ(f.ForeColor(), w.pens.PenRed);
    // The label's colour and its entry in the standard table must change together: a later
    // recolouring takes its colours from the table.
    EXPECT_EQ(w.pens.StandardTextColors[5], w.pens.PenRed);
    // The popup changes one field. The colour ticked in the Design menu is the one for fields
    // added later, so it is a separate choice.
    EXPECT_TRUE(item("MBlack").Checked()) << "the Design menu's colour stays";
    // The new colour is the field's standard colour: it survives black and back.
    w.designer->MShowShapes_Click();
    w.pens.ColorScheme = 1;
    item("mcolorscheme", 0).setChecked(false);
    w.colors->SetGlobalColors();
    EXPECT_EQ(f.ForeColor(), 1);
    item("mcolorscheme", w.pens.CustomSchemeIndex).setChecked(false);
    // The scheme value is still the 1 set above. It is the tick on element 0 that brings each
    // field's standard colour back.
    item("mcolorscheme", 0).setChecked(true);
    w.colors->SetGlobalColors();
    EXPECT_EQ(f.ForeColor(), w.pens.PenRed);
}

// ---- Tab recording ----

struct TabCase {
    const char* name;
    // A vbNo answer here means starting from an empty table, and vbYes means keeping the links
    // that are there.
    int answer;                  // to the question (0: none expected)
    std::vector<int> clicks;     // TabIds clicked
    // Each pair is a field and the field Tab goes to from it, both as TabIds, so marks appear as
    // 1000 plus their number.
    std::vector<std::pair<int, int>> links;  // expected links afterwards
};
VEK_ROW_NAMES(TabCase, return std::string(row.name);)

class Recording : public DesignTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(Recording, EachClickLinksThePreviousFieldToTheClickedOne) {
    const TabCase& k = GetParam();
    MainWindow& w = m();
    enter();
    const std::vector<int> before = w.layout.TabSequence;
    // The template has to bring links of its own, since recording with an empty table starts
    // without the question.
    ASSERT_GT(before.size(), 1u);
    prompts.script.msgAnswers.clear();
    if (k.answer) prompts.script.msgAnswers.push_back(k.answer);
    choose("MSetTabs");
    EXPECT_TRUE(item("MSetTabs").Checked());
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(prompts.script.asked.back().title, QStringLiteral("VEK - Modify tabbing sequence"));
    EXPECT_EQ(prompts.script.asked.back().style, 67);
    for (int id : k.clicks) {
        // TabIds from 1000 up are marks, so 1004 is mark 4 and 5 is text field 5.
        forms::Label& f = id >= MarkBase ? mark(id - MarkBase) : text(id);
        const QRectF r = f.rect();
        press(inside(f, 2, 2), Qt::LeftButton);
        // A drag far enough to move the field in plain design mode, so the unchanged rectangle
        // shows that recording takes the press for itself.
        drag(inside(f, 12, 6), Qt::LeftButton);
        release(inside(f, 12, 6), Qt::LeftButton);
        EXPECT_EQ(f.rect(), r) << "recording moves nothing";
    }
    const std::vector<int>& seq = w.layout.TabSequence;
    for (auto [from, to] : k.links) {
        ASSERT_LT(from, int(seq.size()));
        EXPECT_EQ(seq[std::size_t(from)], to) << from;
    }
    if (k.answer == platform::vbNo) {
        // The first click writes nothing and just remembers its field. The second writes at the
        // first one's index, so clicks 6 and 1005 leave a table that ends at 6 and holds a single
        // link.
        EXPECT_EQ(int(seq.size()) - 1, k.clicks.front()) << "the upper bound is the first field's TabId";
        int links = 0;
        for (int v : seq) links += v != 0;
        EXPECT_EQ(links, int(k.links.size()));
    } else {
        // Every other link stays.
        for (std::size_t i = 1; i < before.size(); ++i) {
            // Links the clicks did not write must keep the value they had before recording, so
            // each index not named in the row is compared with the old table.
            bool named = false;
            for (auto [from, to] : k.links) named = named || std::size_t(from) == i;
            if (!named) {
                EXPECT_EQ(seq[i], before[i]) << i;
            }
        }
    }
    EXPECT_TRUE(w.designSel.TabLast == k.clicks.back());
    // A second choice of the item ends recording and forgets the last field, so a later recording
    // does not link from it.
    choose("MSetTabs");
    EXPECT_FALSE(item("MSetTabs").Checked());
    EXPECT_EQ(w.designSel.TabLast, 0);
}

// A row with n clicks gives n - 1 links. In aba the third click returns to the first field and
// closes a ring, 3 to 8 and 8 back to 3.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Recording,
    ::testing::Values(TabCase{"abc", platform::vbYes, {3, 1004, 5}, {{3, 1004}, {1004, 5}}},
                      TabCase{"aba", platform::vbYes, {3, 8, 3}, {{3, 8}, {8, 3}}},
                      TabCase{"no_then_ab", platform::vbNo, {6, 1005}, {{6, 1005}}}),
    RowName());

TEST_F(DesignTest, CancelKeepsRecordingOffAndTheLinks) {
    MainWindow& w = m();
    enter();
    const std::vector<int> before = w.layout.TabSequence;
    prompts.script.msgAnswers = {platform::vbCancel};
    choose("MSetTabs");
    // The item is checkable and has just been chosen, so a cancel has to leave it unticked as well
    // as leave the table alone.
    EXPECT_FALSE(item("MSetTabs").Checked());
    EXPECT_EQ(w.layout.TabSequence, before);
}

TEST_F(DesignTest, WithNoLinksRecordingStartsWithoutAQuestion) {
    MainWindow& w = m();
    enter();
    // A table with element 0 alone counts as having no links, since fields are numbered from 1.
    w.layout.TabSequence.assign(1, 0);
    choose("MSetTabs");
    EXPECT_TRUE(item("MSetTabs").Checked());
    EXPECT_EQ(questions(), 0);
    press(inside(text(3), 2, 2), Qt::LeftButton);
    release(inside(text(3), 2, 2), Qt::LeftButton);
    press(inside(text(4), 2, 2), Qt::LeftButton);
    release(inside(text(4), 2, 2), Qt::LeftButton);
    // The link is written at index 3, so the table grows to four elements and no further: the
    // target, 4, is a value and needs no room of its own.
    ASSERT_EQ(w.layout.TabSequence.size(), 4u);
    EXPECT_EQ(w.layout.TabSequence[3], 4);
}

// Save Design leaves design mode and comes back: recording has ended, and the next press on a
// field moves it instead of linking it.
TEST_F(DesignTest, SaveDesignEndsTabRecording) {
    MainWindow& w = m();
    enter();
    prompts.script.msgAnswers = {platform::vbYes};
    choose("MSetTabs");
    ASSERT_TRUE(item("MSetTabs").Checked());
    press(inside(text(3), 2, 2), Qt::LeftButton);
    release(inside(text(3), 2, 2), Qt::LeftButton);
    // One click so far: the field is remembered but no link is written. A press on field 4 would
    // now add the link 3 to 4 if recording went on after the save.
    ASSERT_EQ(w.designSel.TabLast, 3);
    choose("MSaveShapes");
    EXPECT_TRUE(w.designMode());
    EXPECT_FALSE(item("MSetTabs").Checked());
    EXPECT_TRUE(item("MSetTabs").Enabled());
    EXPECT_EQ(w.designSel.TabLast, 0);
    const std::vector<int> links = w.layout.TabSequence;
    const QRectF was = text(4).rect();
    press(inside(text(4), 2, 2), Qt::LeftButton);
    drag(inside(text(4), 2, 2) + QPoint(5, 0), Qt::LeftButton);
    release(inside(text(4), 2, 2) + QPoint(5, 0), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(text(4).Left(), was.left() + 5 * tpp());
    // The table is the same as before the press, so the press was taken as a move and not as a
    // record.
    EXPECT_EQ(w.layout.TabSequence, links);
}

TEST_F(DesignTest, AMarksRecordBeyondTheTableGrowsIt) {
    MainWindow& w = m();
    enter();
    // Answering No empties the table down to element 0, so the first link from a mark has to make
    // room for itself.
    prompts.script.msgAnswers = {platform::vbNo};
    choose("MSetTabs");
    ASSERT_EQ(w.layout.TabSequence.size(), 1u);
    const int a = c().AMark->UBound(), b = 2;
    press(inside(mark(a), 2, 2), Qt::RightButton);  // any button records, and no popup opens
    release(inside(mark(a), 2, 2), Qt::RightButton);
    press(inside(text(b), 2, 2), Qt::LeftButton);
    release(inside(text(b), 2, 2), Qt::LeftButton);
    EXPECT_EQ(prompts.script.count(QStringLiteral("popup")), 0);
    // The index is 1000 plus the mark's number, so one link from a mark stretches the table across
    // the whole text range, and one more for element 0.
    ASSERT_EQ(int(w.layout.TabSequence.size()), MarkBase + a + 1);
    EXPECT_EQ(w.layout.TabSequence[std::size_t(MarkBase + a)], b);
    EXPECT_TRUE(traced(w, QStringLiteral("FlashFocus %1").arg(b)));
}

// A recording press on a field leaves no button behind for the card's next move to take as a
// drag already begun, on a text label as on a mark.
TEST_F(DesignTest, ARecordingPressOnAFieldForgetsItsButton) {
    MainWindow& w = m();
    enter();
    item("MSetTabs").setChecked(true);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
        for (forms::Label* f : {&text(4), &mark(2)}) {
            hover(inside(*f));
            // Planted after the move and just before the press, to stand for a button left over.
            // press() would send another move in between, so the event is sent directly.
            w.focus.LastButton = b == Qt::LeftButton ? 1 : 2;
            send(QEvent::MouseButtonPress, inside(*f), b, b);
            EXPECT_EQ(w.focus.LastButton, 0) << (f == &text(4) ? "text" : "mark") << " button " << int(b);
            release(inside(*f), b);
        }
    // The presses ran text 4, mark 2, text 4, mark 2. The link from 4 to 1002 shows that recording
    // was on and that they did not merely do nothing.
    EXPECT_EQ(w.layout.TabSequence[4], MarkBase + 2) << "the presses were recorded";
}

// The number is checked before anything is written, so after a refusal both the table and the last
// recorded field are what they were.
TEST_F(DesignTest, ARecordOfAFieldThatIsNotThereIsRefused) {
    MainWindow& w = m();
    enter();
    item("MSetTabs").setChecked(true);
    w.designSel.TabLast = 3;
    const std::vector<int> before = w.layout.TabSequence;
    EXPECT_THROW(w.designer->recordTab(MarkBase + c().AMark->UBound() + 5), platform::RuntimeError);
    // TabIds 0 and 1000 would be element 0 of the text fields and of the marks, the templates,
    // which are not fields of the card.
    EXPECT_THROW(w.designer->recordTab(0), platform::RuntimeError);
    EXPECT_THROW(w.designer->recordTab(MarkBase), platform::RuntimeError);
    EXPECT_EQ(w.layout.TabSequence, before);
    EXPECT_EQ(w.designSel.TabLast, 3);
}

// Text numbers have to stay below 1000, because 1000 and up in the Tab table mean marks. A text
// field 1000 could not be told from them.
TEST_F(DesignTest, ATextFieldNumberOfAThousandIsRefused) {
    MainWindow& w = m();
    enter();
    choose("MText");
    const int beeps = w.view->beeps();
    // Fills the array up to its limit directly, without pressing for each field, so that the next
    // press is the first one to go past it.
    for (int i = c().AText->UBound() + 1; i <= Designer::MaxTextFields; ++i) c().AText->Load(i);
    ASSERT_EQ(c().AText->UBound(), 999);
    press(freeSpot(), Qt::RightButton);
    EXPECT_EQ(c().AText->UBound(), 999);
    // The refusal is a single beep and no new label. The count was taken before the filling, which
    // is not expected to beep.
    EXPECT_EQ(w.view->beeps(), beeps + 1);
}

// ---- moving and stretching every field of one kind ----

struct MoveCase {
    const char* name;
    const char* shape;
    int key;
    Qt::KeyboardModifiers keys;
    double dx, dy;        // pixels for a move
    double fx, fy;        // factors for a stretch (1: none)
    // True for the Shift rows. False with both factors at 1 means that nothing is expected to
    // change.
    bool moves;
};
VEK_ROW_NAMES(MoveCase, return std::string(row.name);)

// A screen whose pixels are 12 twips high, whatever their width: a move steps each axis by its own.
constexpr int PixelHeight = 12;

class MovingAll : public cardfixture::CardTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override {
        // Set before the window is built, so that its places are worked out with this pixel height
        // from the start.
        forms::setScreenTwipsPerPixelYOverride(PixelHeight);
        cardfixture::CardTest::SetUp();
    }
    void TearDown() override {
        cardfixture::CardTest::TearDown();
        // Taken off after the window is gone, so the override does not reach the tests that run
        // later in the same process.
        forms::setScreenTwipsPerPixelYOverride(0);
    }
};

TEST_P(MovingAll, ShiftMovesCtrlStretchesOnlyTheChosenKind) {
    const MoveCase& k = GetParam();
    MainWindow& w = win();
    MainControls& c = *w.ui;
    // The fixture's marks are checkmarks; mark 3 becomes a circle, mark 4 a filled square.
    (*c.AMark)(3).setCaption(QString(QChar(161)));
    // Filling is on for mark 4, whose filled square is expected to move with the checkmarks and
    // not with the circles.
    w.menu(QStringLiteral("mFillIn")).setChecked(true);
    (*c.AMark)(4).setCaption(QString(QChar(110)));
    // Design mode is set by the tick alone, without the handler, so the card is not cleared and no
    // question can come.
    w.menu(QStringLiteral("MShowShapes")).setChecked(true);
    w.menu(QString::fromLatin1(k.shape)).action()->trigger();
    struct Was {
        double left, top, width;
    };
    // Places before the key, by field number, so that the kind left alone can be shown not to have
    // moved either.
    std::map<int, Was> marks, texts;
    for (int i = 1; i <= 5; ++i) marks[i] = {(*c.AMark)(i).Left(), (*c.AMark)(i).Top(), (*c.AMark)(i).Width()};
    for (int i = 1; i <= 2; ++i) texts[i] = {(*c.AText)(i).Left(), (*c.AText)(i).Top(), (*c.AText)(i).Width()};
    c.P1->setFocus();
    QTest::keyClick(c.P1, Qt::Key(k.key), k.keys);
    const double t = w.scale.TwipsPerPixel;
    auto expectField = [&](const forms::Label& f, const Was& was, bool chosen, const QString& what) {
        double left = was.left, top = was.top;
        if (chosen && k.moves) {
            left += k.dx * t;
            // Vertical steps use the overridden pixel height and horizontal ones the window's own
            // twips per pixel, so a mix-up of the two axes shows.
            top += k.dy * PixelHeight;
        } else if (chosen) {
            // A stretch scales the distance from the card's corner and leaves the width alone. The
            // product is taken in single precision to match the stored place exactly, since the
            // comparison below allows almost no rounding.
            left = double(float(was.left) * float(k.fx));
            top = double(float(was.top) * float(k.fy));
        }
        EXPECT_DOUBLE_EQ(f.Left(), left) << what.toStdString();
        EXPECT_DOUBLE_EQ(f.Top(), top) << what.toStdString();
        EXPECT_DOUBLE_EQ(f.Width(), was.width) << what.toStdString();
    };
    const QByteArray shape(k.shape);
    // Shift alone or Ctrl alone. Both together, or Alt, must leave each field where it is.
    const bool anyMove = k.keys == Qt::ShiftModifier || k.keys == Qt::ControlModifier;
    for (int i = 1; i <= 5; ++i) {
        const bool circle = i == 3;
        // Anything that is not a circle goes with the checkmarks, so mark 4 moves in the MCheck
        // rows.
        const bool chosen = anyMove && (shape == "MCircle" ? circle : shape == "MCheck" ? !circle : false);
        expectField((*c.AMark)(i), marks[i], chosen, QStringLiteral("mark %1").arg(i));
    }
    for (int i = 1; i <= 2; ++i) expectField((*c.AText)(i), texts[i], anyMove && shape == "MText", QStringLiteral("text %1").arg(i));
    EXPECT_DOUBLE_EQ(c.P1->Left(), 0) << "the card does not scroll";
    EXPECT_FALSE(w.doc.Modified);
    w.menu(QStringLiteral("MShowShapes")).setChecked(false);
}

// Shift rows give a step of one pixel in one direction. Ctrl rows give a factor a thousandth above
// or below 1 on the axis of the arrow, so a place of 2000 twips goes to about 2002 or 1998.
INSTANTIATE_TEST_SUITE_P(
    Table, MovingAll,
    ::testing::Values(MoveCase{"circle_shift_right", "MCircle", Qt::Key_Right, Qt::ShiftModifier, 1, 0, 1, 1, true},
                      MoveCase{"check_shift_left", "MCheck", Qt::Key_Left, Qt::ShiftModifier, -1, 0, 1, 1, true},
                      MoveCase{"text_shift_up", "MText", Qt::Key_Up, Qt::ShiftModifier, 0, -1, 1, 1, true},
                      MoveCase{"check_shift_down", "MCheck", Qt::Key_Down, Qt::ShiftModifier, 0, 1, 1, 1, true},
                      MoveCase{"text_ctrl_down", "MText", Qt::Key_Down, Qt::ControlModifier, 0, 0, 1, 1.001, false},
                      MoveCase{"check_ctrl_left", "MCheck", Qt::Key_Left, Qt::ControlModifier, 0, 0, 0.999, 1, false},
                      MoveCase{"circle_ctrl_right", "MCircle", Qt::Key_Right, Qt::ControlModifier, 0, 0, 1.001, 1, false},
                      MoveCase{"check_ctrl_up", "MCheck", Qt::Key_Up, Qt::ControlModifier, 0, 0, 1, 0.999, false},
                      MoveCase{"check_shift_ctrl", "MCheck", Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, 0, 0, 1, 1, false},
                      MoveCase{"text_alt", "MText", Qt::Key_Right, Qt::AltModifier, 0, 0, 1, 1, false}),
    RowName());

// ---- rebuilds in design mode, and Save Design ----

TEST_F(DesignTest, AZoomInDesignModeLeavesItRebuildsFromTheFileAndComesBack) {
    MainWindow& w = m();
    enter();
    // Divided by the scale, the place can be compared across a change of zoom.
    const double left = mark(3).Left() / w.scale.MarkScale;
    press(inside(mark(3)), Qt::LeftButton);
    drag(inside(mark(3)) + QPoint(20, 0), Qt::LeftButton);
    release(inside(mark(3)) + QPoint(20, 0), Qt::LeftButton);
    markTrace();
    choose("MZoomIn");
    const QStringList trace = traceSinceMark();
    const qsizetype leave = trace.indexOf(QStringLiteral("MShowShapes_Click"));
    const qsizetype rebuild = trace.indexOf(QStringLiteral("Initialize"));
    // indexOf gives -1 for a missing line, so both are covered: a missing leave fails here, and a
    // missing rebuild fails the comparison on the next line.
    ASSERT_GE(leave, 0);
    EXPECT_LT(leave, rebuild);
    // The same handler must appear a second time after the rebuild, which is the return to design
    // mode.
    EXPECT_GT(trace.lastIndexOf(QStringLiteral("MShowShapes_Click")), rebuild);
    EXPECT_TRUE(w.designMode());
    EXPECT_TRUE(item("MCoord").Visible());
    EXPECT_EQ(text(7).Caption().size(), 515);
    for (int i = 1; i <= c().AMark->UBound(); ++i) EXPECT_TRUE(mark(i).Visible()) << i;
    // The unsaved move is gone: the fields came from the layout file again.
    EXPECT_NEAR(mark(3).Left() / w.scale.MarkScale, left, 2.0 * tpp());
}

TEST_F(DesignTest, ATextSizeChangeInDesignModeKeepsTheUnsavedMoves) {
    MainWindow& w = m();
    // The exact bytes are kept, because the unsaved layout passes through a file on its way into
    // the rebuild and the user's file must come out of it unchanged.
    const QByteArray layoutBefore = home.read(QStringLiteral("Definitions.Ini"));
    enter();
    press(inside(mark(3)), Qt::LeftButton);
    drag(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    release(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    const double left = mark(3).Left(), top = mark(3).Top();
    choose("mLargerTextFont");
    EXPECT_TRUE(w.designMode());
    EXPECT_TRUE(item("mLargerTextFont").Checked());
    EXPECT_EQ(text(7).Caption().size(), 515);
    // One pixel of play, since the place was written out and read back.
    EXPECT_NEAR(mark(3).Left(), left, tpp());
    EXPECT_NEAR(mark(3).Top(), top, tpp());
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), layoutBefore) << "the user's layout file is put back";
    EXPECT_FALSE(home.exists(QStringLiteral("$$TempDef.Ini")));
}

// A text size change whose layout checkpoint cannot be written (a disk that takes the small
// settings file but not the layout) would rebuild from the user's layout file: the text size
// stays, the unsaved move stays, the files are as they were, and the user is told why.
TEST_F(DesignTest, ATextSizeChangeWhoseLayoutCannotBeWrittenKeepsTheMovesAndIsTold) {
    MainWindow& w = m();
    enter();
    press(inside(mark(3)), Qt::LeftButton);
    drag(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    release(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    const QRectF moved = mark(3).rect();
    ASSERT_NE(moved, QRectF()) << "the mark was not moved";
    const QStringList names = {QStringLiteral("Definitions.Ini"), QStringLiteral("VEK.Ini")};
    std::map<QString, QByteArray> before;
    for (const QString& name : names) before[name] = home.read(name);
    // Hidden files are listed too, so a temporary file left behind by the failed write would show.
    const QStringList filesBefore = QDir(home.data()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    prompts.script.asked.clear();
    markTrace();
    {
        // Larger than the settings file (about 3.5 KB), smaller than the card's layout (about 15 KB).
        FileSizeLimit limit(8 * 1024);
        ASSERT_TRUE(limit.ok());
        // Chosen while the limit is in force. The limit ends with the block, so the checks that
        // follow run without it.
        choose("mLargerTextFont");
    }
    // The choice has to stop before the rebuild, since that would read the fields from the file
    // that lacks the move.
    EXPECT_EQ(countSinceMark(QStringLiteral("RebuildScreenImage")), 0);
    ASSERT_EQ(questions(), 1);
    EXPECT_EQ(prompts.script.lastText(),
              QStringLiteral("VEK did not change the text size: the layout file 'Definitions.Ini' in '%1' could not be "
                             "written: the file is too large.\n\nVEK lays the card out for the new text size from that "
                             "file, so the text size was not changed.  Your layout and your card are as they were.  "
                             "Choose the text size again once the file can be written.")
                  .arg(QDir::toNativeSeparators(home.data())));
    EXPECT_EQ(prompts.script.asked.back().style, platform::vbExclamation | platform::vbOKOnly);
    EXPECT_TRUE(w.designMode());
    // Both ticks are checked, because the choice must not leave the menu showing a size the card
    // does not have.
    EXPECT_TRUE(item("mNormalTextFont").Checked());
    EXPECT_FALSE(item("mLargerTextFont").Checked());
    EXPECT_EQ(mark(3).rect(), moved) << "the unsaved move is lost";
    // The move is still unsaved and the layout has to go on saying so.
    EXPECT_TRUE(w.layout.LayoutChanged);
    for (const QString& name : names) EXPECT_EQ(home.read(name), before[name]) << name.toStdString();
    EXPECT_EQ(QDir(home.data()).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesBefore);
}

// A text field added and left unsaved over a rebuild is still on the card, but the layout read
// again gives it no size: auto-adjust stops there with a message naming it, and the card it read
// (and erased in part) is drawn again and shown.
TEST_F(DesignTest, AnErrorInAutoAdjustIsToldAndTheCardRedrawn) {
    MainWindow& w = m();
    enter();
    const int n = addTextField();
    choose("MZoomIn");
    ASSERT_TRUE(w.designMode());
    ASSERT_EQ(c().AText->UBound(), n) << "the rebuild keeps the added label";
    // A size table of n elements ends at index n - 1, so asking for the size of field n is the
    // subscript error expected below.
    ASSERT_EQ(int(w.layout.TextSizeCodes.size()), n) << "... but not its size";
    // A copy of the picture before the run, to compare with the redrawn one.
    const QImage blank = card().Image().copy();
    prompts.script.asked.clear();
    choose("MAutoAdjust");
    ASSERT_EQ(questions(), 1);
    EXPECT_EQ(prompts.script.lastText(), QStringLiteral("MAutoAdjust: Subscript out of range, %1").arg(n));
    EXPECT_EQ(prompts.script.asked.back().style, platform::vbOKOnly);
    EXPECT_TRUE(traced(w, QStringLiteral("Error in MAutoAdjust 9, Subscript out of range")));
    EXPECT_TRUE(card().Visible());
    EXPECT_EQ(card().Image(), blank) << "the circles' fills are undone";
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

// At the reference size (zoom 0.5) a screen pixel is a pixel of the layout file: after Save
// Design and a restart every field is where and as large as the user left it, to the twip, and
// the file holds the template's records with the user's pixels added.
TEST_F(DesignTest, SaveDesignThenARestartPutsTheFieldsWhereTheUserLeftThem) {
    // The fixture has already started the program at its usual zoom, so it is ended and started
    // again with the setting this test needs.
    TearDown();
    startView("Zoom=5\r\n");
    ASSERT_FALSE(HasFatalFailure());
    MainWindow& w = m();
    // Both scales at 1 are what allows card pixels to be compared with the file's numbers without
    // conversion.
    ASSERT_DOUBLE_EQ(w.scale.MarkScale, 1.0);
    ASSERT_DOUBLE_EQ(w.scale.TextScale, 1.0);
    const app::LayoutFile tpl = layoutOnDisk();
    enter();
    const int t = tpp();
    press(inside(mark(3)), Qt::LeftButton);
    drag(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    // inside() is asked again after the drag has moved the mark, so this release comes 40 and 20
    // pixels from the press. The file is still expected to show 20 and 10, because the moves place
    // the field and the release does not.
    release(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    press(inside(text(5)), Qt::LeftButton);
    drag(inside(text(5)) + QPoint(-12, 30), Qt::LeftButton);
    release(inside(text(5)) + QPoint(-12, 30), Qt::LeftButton);
    press(inside(text(6)), Qt::LeftButton, Qt::ControlModifier);
    drag(inside(text(6)) + QPoint(9, 0), Qt::LeftButton, Qt::ControlModifier);
    release(inside(text(6)) + QPoint(9, 0), Qt::LeftButton, Qt::ControlModifier);
    // Medium: a circle of another size is read back at the medium size here.
    choose("MCircle");
    choose("MMedium");
    const QPoint p = freeSpot();
    press(p, Qt::RightButton);
    release(p, Qt::RightButton);
    const int added = c().AMark->UBound();
    // Filled from field 1 on, so field i is at index i - 1 here, as it is in the file's records.
    std::vector<QRectF> marks, texts;
    for (int i = 1; i <= c().AMark->UBound(); ++i) marks.push_back(mark(i).rect());
    for (int i = 1; i <= c().AText->UBound(); ++i) texts.push_back(text(i).rect());
    choose("MSaveShapes");
    EXPECT_TRUE(w.designMode()) << "Save Design comes back to design mode";

    // The file: the template's records, moved and widened by the user's pixels.
    const app::LayoutFile saved = layoutOnDisk();
    ASSERT_EQ(int(saved.marks.size()), added);
    ASSERT_EQ(saved.texts.size(), tpl.texts.size());
    const auto place = [](const auto& r) { return QPointF(r.left, r.top); };
    // Index 2 is mark 3, and indexes 4 and 5 below are text fields 5 and 6, the one moved and the
    // one widened.
    EXPECT_EQ(place(saved.marks[2]), place(tpl.marks[2]) + QPointF(20, 10));
    EXPECT_EQ(place(saved.texts[4]), place(tpl.texts[4]) + QPointF(-12, 30));
    EXPECT_EQ(saved.texts[4].width, tpl.texts[4].width);
    EXPECT_EQ(saved.texts[5].width, tpl.texts[5].width + 9);
    // The pressed pixel itself is what the file holds for the new circle, since the corner goes to
    // the pointer and the scale is 1.
    EXPECT_EQ(place(saved.marks[std::size_t(added - 1)]), QPointF(p));
    for (std::size_t i = 0; i < tpl.texts.size(); ++i) {
        if (i == 4 || i == 5) continue;
        EXPECT_EQ(place(saved.texts[i]), place(tpl.texts[i])) << "text " << i + 1;
        EXPECT_EQ(saved.texts[i].width, tpl.texts[i].width) << "text " << i + 1;
    }

    // Ends the program and starts it again on the same data folder. The window behind w is gone
    // from here on, so the new one is fetched under another name.
    TearDown();
    start();
    ASSERT_FALSE(ended);
    MainWindow& again = win();
    ASSERT_EQ(again.ui->AMark->UBound(), added);
    ASSERT_EQ(again.ui->AText->UBound(), int(texts.size()));
    // Counts every field that is off but describes the first ten alone, so a shift of the whole
    // card does not flood the log.
    int off = 0;
    for (int i = 1; i <= added; ++i)
        if ((*again.ui->AMark)(i).rect() != marks[std::size_t(i - 1)] && ++off <= 10)
            ADD_FAILURE() << "mark " << i << " at " << (*again.ui->AMark)(i).Left() / t << ","
                          << (*again.ui->AMark)(i).Top() / t << " px, was " << marks[std::size_t(i - 1)].left() / t << ","
                          << marks[std::size_t(i - 1)].top() / t;
    for (int i = 1; i <= int(texts.size()); ++i)
        if ((*again.ui->AText)(i).rect() != texts[std::size_t(i - 1)] && ++off <= 10)
            ADD_FAILURE() << "text " << i << " at " << (*again.ui->AText)(i).Left() / t << ","
                          << (*again.ui->AText)(i).Top() / t << " px, " << (*again.ui->AText)(i).Width() / t << " wide; was "
                          << texts[std::size_t(i - 1)].left() / t << "," << texts[std::size_t(i - 1)].top() / t << ", "
                          << texts[std::size_t(i - 1)].width() / t;
    EXPECT_EQ(off, 0);
    EXPECT_EQ((*again.ui->AMark)(added).Caption(), QString(QChar(161)));
}

// Whatever scheme colours the card, Save Design, and the checkpoint a print writes outside design
// mode, write every field's standard colour: the template's codes, field for field.
struct SchemeCase {
    const char* name;
    long scheme;     // ColorScheme: 1 black, else one custom pen for everything
    bool inDesign;   // saved through the Design menu, else as the print's checkpoint
};
VEK_ROW_NAMES(SchemeCase, return std::string(row.name);)

class SavedColours : public DesignTest, public ::testing::WithParamInterface<SchemeCase> {};

// The codes must come from the standard table and not from the colours on screen, which the scheme
// has replaced when the layout is written.
TEST_P(SavedColours, AreTheStandardOnes) {
    const SchemeCase& k = GetParam();
    MainWindow& w = m();
    const app::LayoutFile tpl = layoutOnDisk();
    int red = 0, blue = 0;
    for (const auto& r : tpl.marks) red += r.color == 2, blue += r.color == 3;
    for (const auto& r : tpl.texts) red += r.color == 2, blue += r.color == 3;
    // Red and blue fields must both be present. On an all-black template, writing black for
    // everything would pass unseen.
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
    w.pens.ColorScheme = k.scheme;
    item("mcolorscheme", 0).setChecked(false);
    // Element 1 is the black scheme. A custom one has its own place at CustomSchemeIndex.
    item("mcolorscheme", k.scheme == 1 ? 1 : w.pens.CustomSchemeIndex).setChecked(true);
    w.colors->SetGlobalColors();
    // The scheme must really be on the card before saving, or the test would be comparing standard
    // colours with themselves.
    ASSERT_EQ(mark(1).ForeColor(), k.scheme);
    if (k.inDesign) {
        enter();
        choose("MSaveShapes");
    } else {
        // The handler is called outside design mode, so here nothing has put the standard scheme
        // in force before the write.
        w.designer->MSaveShapes_Click();
        ASSERT_EQ(mark(1).ForeColor(), k.scheme) << "the scheme stays in force";
    }
    const app::LayoutFile saved = layoutOnDisk();
    // The sizes must agree before the loops below, which index both lists with one counter.
    ASSERT_EQ(saved.marks.size(), tpl.marks.size());
    ASSERT_EQ(saved.texts.size(), tpl.texts.size());
    int off = 0;
    for (std::size_t i = 0; i < tpl.marks.size(); ++i)
        if (saved.marks[i].color != tpl.marks[i].color && ++off <= 10)
            ADD_FAILURE() << "mark " << i + 1 << " written as " << saved.marks[i].color << ", not " << tpl.marks[i].color;
    for (std::size_t i = 0; i < tpl.texts.size(); ++i)
        if (saved.texts[i].color != tpl.texts[i].color && ++off <= 10)
            ADD_FAILURE() << "text " << i + 1 << " written as " << saved.texts[i].color << ", not " << tpl.texts[i].color;
    EXPECT_EQ(off, 0);
}

// In the last row the custom colour is the one named for the red pen. A writer that worked the
// code out from a label's colour would give red to every field, and the black and blue ones would
// show it.
INSTANTIATE_TEST_SUITE_P(Schemes, SavedColours,
                         ::testing::Values(SchemeCase{"black_in_design", 1, true}, SchemeCase{"black_checkpoint", 1, false},
                                           SchemeCase{"custom_in_design", forms::RGB(10, 200, 30), true},
                                           SchemeCase{"custom_checkpoint", forms::RGB(10, 200, 30), false},
                                           SchemeCase{"custom_as_the_red_pen", forms::RGB(195, 17, 25), false}),
                         RowName());

TEST_F(DesignTest, ASaveDesignThatCannotWriteTellsTheUserAndKeepsTheOldFile) {
    MainWindow& w = m();
    enter();
    press(inside(mark(3)), Qt::LeftButton);
    drag(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    release(inside(mark(3)) + QPoint(20, 10), Qt::LeftButton);
    // A folder where the layout file was: nothing can be renamed over it.
    ASSERT_TRUE(QFile::remove(home.abs(QStringLiteral("Definitions.Ini"))));
    // With a folder under the file's name the save fails at its last step, whatever was written
    // before it.
    ASSERT_TRUE(QDir().mkpath(home.abs(QStringLiteral("Definitions.Ini"))));
    choose("MSaveShapes");
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(prompts.script.lastText().startsWith(QStringLiteral("The design could not be saved in 'Definitions.Ini'")));
    EXPECT_EQ(prompts.script.asked.back().style, platform::vbExclamation);
    EXPECT_TRUE(QFileInfo(home.abs(QStringLiteral("Definitions.Ini"))).isDir());
    EXPECT_TRUE(traced(w, QStringLiteral("Error in MSaveShapes ")));
    // The design stays open with its moves, so the user can save again once the cause is gone.
    EXPECT_TRUE(w.designMode());
}

}  // namespace
