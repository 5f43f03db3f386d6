// The main window's menus: every item with its name, caption, shortcut and initial state.
#include "support/window_fixture.h"

#include <QMenuBar>
#include <algorithm>
#include <map>

namespace {

// Compares the menu tree of a newly built main window with a hand-written table, in both
// directions, then checks what start-up and clicks do to it. The table lists a parent before its
// children and siblings in display order, so row order is part of the expectation. The tree test
// and the click test put a bare MainWindow into w, while the start-up test goes through start()
// and win(). That difference matters because start-up hides the Design menu, which the table has
// as visible.
struct Item {
    const char* parent;  // "" for the menu bar
    const char* name;
    // -1 marks a plain item. Otherwise it is the element's index in an item array whose rows share
    // one name, such as mcolorscheme 0 and 1, so name and index together identify a row.
    int index;
    const char* caption;
    const char* shortcut;
    // These are the item's own settings, not whether it can be seen on screen:
    // mPrintToDiskPartnerGIF is true for visible although its parent mPrintToDiskPartnerhdr is
    // false.
    bool visible, checked, enabled;
};

// Gives n blanks, which set a key hint apart from the caption text in front of it.
const QString pad(int n) { return QString(n, QLatin1Char(' ')); }

// The window definition as designed, before start-up changes anything.
std::vector<Item> designed() {
    // The rows hold bare pointers from c_str(), so these strings are static: as plain locals they
    // would be destroyed on return and leave the rows dangling. The key hint is part of the
    // caption here, which is why the shortcut column of these rows is empty. The 16 characters of
    // text and 19 blanks put this hint at column 35, counted from 0.
    static const std::string zoomIn = ("Zoom In (Bigger)" + pad(19) + "Ctrl +").toStdString();
    // The blanks inside the hint count too, because captions are compared character for character.
    // "Ctrl  -" has two of them, "Ctrl +" has one.
    static const std::string zoomOut = ("Zoom Out (Smaller)" + pad(15) + "Ctrl  -").toStdString();
    static const std::string fitW = ("Fit to screen width" + pad(16) + "Ctrl  0").toStdString();
    static const std::string showDesign = ("Show the Design Menu" + pad(9) + "Shift Ctrl  D").toStdString();
    // A row added here must stand at its place among its siblings, and an item added to the window
    // without a row makes the size check fail. Hidden items and separators need rows as well.
    return {
        {"", "MFile", -1, "&File", "", true, false, true},
        {"MFile", "MNew", -1, "New", "", true, false, true},
        {"MFile", "MOpen", -1, "Open", "Ctrl+O", true, false, true},
        {"MFile", "z1", -1, "-", "", true, false, true},
        {"MFile", "MSave", -1, "Save", "Ctrl+S", true, false, true},
        {"MFile", "MSaveAs", -1, "Save As...", "", true, false, true},
        {"MFile", "z2", -1, "-", "", true, false, true},
        {"MFile", "MPrintSetup", -1, "Printer Setup...", "", true, false, true},
        {"MFile", "mPrint", -1, "&Print card", "Ctrl+P", true, false, true},
        {"MFile", "MPrintPartner", -1, "Print Partner's card", "", true, false, true},
        {"MFile", "MPrintBoth", -1, "Print two cards", "", true, false, true},
        {"MFile", "z18", -1, "-", "", true, false, true},
        {"MFile", "mPrintToDiskhdr", -1, "Export Image to file as...", "", true, false, true},
        {"mPrintToDiskhdr", "mPrintToDiskGIF", -1, "GIF", "", true, false, true},
        {"mPrintToDiskhdr", "mPrintToDiskPNG", -1, "PNG", "", true, false, true},
        {"mPrintToDiskhdr", "mPrintToDiskJPG", -1, "JPG", "", false, false, true},
        {"mPrintToDiskhdr", "mPrintToDisk", -1, "BMP", "", true, false, true},
        {"MFile", "mPrintToDiskPartnerhdr", -1, "Export Partner Image to file as..", "", false, false, true},
        {"mPrintToDiskPartnerhdr", "mPrintToDiskPartnerGIF", -1, "GIF", "", true, false, true},
        {"mPrintToDiskPartnerhdr", "mPrintToDiskPartnerPNG", -1, "PNG", "", true, false, true},
        {"mPrintToDiskPartnerhdr", "mPrintToDiskPartnerJPG", -1, "JPG", "", false, false, true},
        {"mPrintToDiskPartnerhdr", "mPrintToDiskPartner", -1, "BMP", "", true, false, true},
        {"MFile", "mPrintToClipboard", -1, "Copy to Clipboard", "", true, false, true},
        {"MFile", "z3", -1, "-", "", true, false, true},
        {"MFile", "MExit", -1, "E&xit", "", true, false, true},
        {"", "MOptions", -1, "&Options", "", true, false, true},
        {"MOptions", "MMyID", -1, "My Name", "", true, false, true},
        {"MOptions", "MPartnerID", -1, "Partner's Name", "", true, false, true},
        {"MOptions", "z9", -1, "-", "", true, false, true},
        {"MOptions", "MZoomIn", -1, zoomIn.c_str(), "", true, false, true},
        {"MOptions", "MZoomOut", -1, zoomOut.c_str(), "", true, false, true},
        {"MOptions", "MFitScreenWidth", -1, fitW.c_str(), "", true, false, true},
        {"MOptions", "MFitScreenHeight", -1, "Fit to screen height", "", true, false, true},
        {"MOptions", "z13", -1, "-", "", true, false, true},
        {"MOptions", "mFontSize", -1, "Font size", "", true, false, true},
        {"mFontSize", "mSmallerTextFont", -1, "Smaller", "", true, false, true},
        {"mFontSize", "mNormalTextFont", -1, "Normal", "", true, true, true},
        {"mFontSize", "mLargerTextFont", -1, "Larger", "", true, false, true},
        {"mFontSize", "mBigTextFont", -1, "Big", "", true, false, true},
        {"mFontSize", "z15", -1, "-", "", true, false, true},
        {"mFontSize", "mBold", -1, "Boldface", "", true, false, true},
        {"mFontSize", "mLeftJustify", -1, "Left-Justify all text", "", true, false, true},
        {"MOptions", "mColorSchemeHdr", -1, "Color Management", "", true, false, true},
        {"mColorSchemeHdr", "mcolorscheme", 0, "Dunvar Compliant", "", true, true, true},
        {"mColorSchemeHdr", "mcolorscheme", 1, "Custom...", "", true, false, true},
        {"mColorSchemeHdr", "z21", -1, "-", "", false, false, true},
        {"mColorSchemeHdr", "MColor", -1, "Print in Color", "", false, false, true},
        {"mColorSchemeHdr", "MMono", -1, "Print in Black", "", false, false, true},
        {"MOptions", "mFillIn", -1, "Fill-in Checkmarks", "", true, false, true},
        {"MOptions", "z22", -1, "-", "", true, false, true},
        {"MOptions", "mPrintAlt", -1, "Use alternate print method", "", true, false, true},
        {"MOptions", "z10", -1, "-", "", true, false, true},
        {"MOptions", "mDocsFolder", -1, "Store cards in the 'Documents' folder", "", false, false, true},
        {"MOptions", "MShowDesignMenu", -1, showDesign.c_str(), "", true, false, true},
        {"", "MShapes", -1, "&Design", "", true, false, true},
        {"MShapes", "MShowShapes", -1, "Show all Marks", "Ctrl+A", true, false, true},
        {"MShapes", "z12", -1, "-", "", true, false, true},
        {"MShapes", "MSmall", -1, "Small", "", true, true, true},
        {"MShapes", "MMedium", -1, "Medium", "", true, false, true},
        {"MShapes", "MLarge", -1, "Large", "", true, false, true},
        {"MShapes", "z4", -1, "-", "", true, false, true},
        {"MShapes", "MBlack", -1, "Black", "", true, true, true},
        {"MShapes", "MRed", -1, "Red", "", true, false, true},
        {"MShapes", "MBlue", -1, "Blue", "", true, false, true},
        {"MShapes", "z5", -1, "-", "", true, false, true},
        {"MShapes", "MCheck", -1, "Checkmark", "", true, true, true},
        {"MShapes", "MCircle", -1, "Circle", "", true, false, true},
        {"MShapes", "MText", -1, "Text", "", true, false, true},
        {"MShapes", "z6", -1, "-", "", true, false, true},
        {"MShapes", "MSetTabs", -1, "Set Tab sequence", "", true, false, false},
        {"MShapes", "MAutoAdjust", -1, "Auto-adjust", "", true, false, false},
        {"MShapes", "z7", -1, "-", "", true, false, true},
        {"MShapes", "MSaveShapes", -1, "Save Design", "", true, false, false},
        {"", "MHelp", -1, "&Help", "", true, false, true},
        {"", "MCoord", -1, "Coordinates", "", false, false, true},
        {"", "mpopFolderMenu", -1, "FolderSelection", "", false, false, true},
        {"mpopFolderMenu", "mpopMoveCards", -1, "Store cards in the 'Documents' folder", "", true, false, true},
        {"mpopFolderMenu", "mpopLeaveCards", -1, "Leave cards where they are now", "", true, false, true},
        {"", "mPopFileMenu", -1, "FileSelection", "", false, false, true},
        {"mPopFileMenu", "mpopOpen", -1, "Open", "", true, false, true},
        {"mPopFileMenu", "mpopDelete", -1, "Delete", "", true, false, true},
        {"mPopFileMenu", "mpopRename", -1, "Rename", "", true, false, true},
        {"", "mpopTextMenu", -1, "TextSelection", "", false, false, true},
        {"mpopTextMenu", "mpopUndo", -1, "&Undo\tCtrl+Z", "", true, false, true},
        {"mpopTextMenu", "z14", -1, "-", "", true, false, true},
        {"mpopTextMenu", "mpopBold", -1, "Boldface\tCtrl+B", "", true, false, true},
        {"mpopTextMenu", "mpopItalic", -1, "Italicize\tCtrl+I", "", true, false, true},
        {"mpopTextMenu", "mpopLeft", -1, "Left-Justify\tCtrl+L", "", true, false, true},
        {"mpopTextMenu", "mpopHilite", -1, "Highlight\tCtrl+G", "", true, false, true},
        {"mpopTextMenu", "Z145", -1, "-", "", true, false, true},
        {"mpopTextMenu", "mpopCopy", -1, "Copy\tCtrl+C", "", true, false, true},
        {"mpopTextMenu", "mpopPaste", -1, "Paste\tCtrl+V", "", true, false, false},
        {"", "mpopDeleteControlMenu", -1, "DeleteControl", "", false, false, true},
        {"mpopDeleteControlMenu", "mpopDeleteControl", -1, "Delete", "", true, false, true},
        {"", "mpopDesign", -1, "DesignPop", "", false, false, true},
        {"mpopDesign", "mpopDesignColor", 1, "Black", "", true, false, true},
        {"mpopDesign", "mpopDesignColor", 2, "Red", "", true, false, true},
        {"mpopDesign", "mpopDesignColor", 3, "Blue", "", true, false, true},
    };
}

// Adds nothing to WindowTest; it gives these tests a group name of their own.
class MenuTest : public WindowTest {};

// Looks up each row in the window first, then checks the total, the order on the bar, the order
// inside each menu and the array bounds. The lookup alone would miss surplus or misplaced items.
TEST_F(MenuTest, TreeEqualsTheWindowDefinition) {
    // Built without start(), so the items still have the state they were defined with.
    w = std::make_unique<MainWindow>();
    const auto expected = designed();
    std::vector<forms::MenuItem*> seen;
    for (const Item& e : expected) {
        // Array elements share a name, so a failure message needs the index as well: the second
        // colour scheme is reported as "mcolorscheme(1)".
        SCOPED_TRACE(e.index < 0 ? e.name : QStringLiteral("%1(%2)").arg(e.name).arg(e.index).toStdString());
        forms::MenuItem* m = w->menu.find(QString::fromUtf8(e.name), e.index);
        // An ASSERT, not an EXPECT, because the lines below dereference the pointer; a missing
        // item ends the test here.
        ASSERT_NE(m, nullptr);
        // Keeps the items found for the sibling check below, which starts from each item's parent.
        seen.push_back(m);
        EXPECT_EQ(m->Caption(), QString::fromUtf8(e.caption));
        EXPECT_EQ(m->Shortcut(), QString::fromUtf8(e.shortcut));
        EXPECT_EQ(m->Visible(), e.visible);
        EXPECT_EQ(m->Checked(), e.checked);
        EXPECT_EQ(m->Enabled(), e.enabled);
        // A top-level item has no parent and yields a null QString, which compares equal to the ""
        // in the table.
        const QString parent = m->parent() ? m->parent()->Name() : QString();
        EXPECT_EQ(parent, QString::fromUtf8(e.parent));
    }
    // Nothing beyond the table, and the siblings come in the table's order.
    EXPECT_EQ(w->menu.all().size(), expected.size());
    // Collects the keys in the order the window holds them. The plain names in wantBar can be
    // compared with them because no top-level row has an index.
    std::vector<QString> bar;
    for (forms::MenuItem* t : w->menu.topLevel()) bar.push_back(t->key());
    std::vector<QString> wantBar;
    for (const Item& e : expected)
        if (!*e.parent) wantBar.push_back(QString::fromUtf8(e.name));
    EXPECT_EQ(bar, wantBar);
    // Compares the complete child list of each item's parent, so a menu is checked once per child.
    // The repetition is harmless, and it reaches submenus without walking the tree.
    for (forms::MenuItem* m : seen) {
        if (!m->parent()) continue;
        std::vector<QString> kids, want;
        for (forms::MenuItem* k : m->parent()->items()) kids.push_back(k->key());
        // Picks the parent's rows in table order and spells each as key() does: the children of
        // mpopDesign become "mpopDesignColor(1)", "(2)" and "(3)".
        for (const Item& e : expected)
            if (QString::fromUtf8(e.parent) == m->parent()->Name())
                want.push_back(e.index < 0 ? QString::fromUtf8(e.name) : QStringLiteral("%1(%2)").arg(e.name).arg(e.index));
        EXPECT_EQ(kids, want);
    }
    // An item array's upper bound is its highest index in the table; -1 for a plain item or none.
    std::map<QString, int> upper;
    for (const Item& e : expected) {
        // try_emplace leaves an existing entry alone and reports false, so later elements of an
        // array go through the max. For mpopDesignColor the entry starts at 1 and rises to 2, then
        // 3; a plain item stays at -1.
        const auto [it, first] = upper.try_emplace(QString::fromUtf8(e.name), e.index);
        if (!first) it->second = std::max(it->second, e.index);
    }
    // Makes sure the table still has an array reaching past element 0; with plain items alone, the
    // loop below would compare nothing but -1.
    ASSERT_GT(upper.at(QStringLiteral("mcolorscheme")), 0);
    // The bound is the highest index, not a count: mpopDesignColor has three elements starting at
    // 1 and a bound of 3.
    for (const auto& [name, index] : upper) EXPECT_EQ(w->menu.UBound(name), index) << name.toStdString();
    // An unknown name is answered with -1, the same as a plain item, so the result does not tell
    // the two apart.
    EXPECT_EQ(w->menu.UBound(QStringLiteral("NoSuchMenu")), -1);
}

// The table has MShapes visible, so its hiding is the work of start-up. The other items checked
// are already unchecked or hidden in the table and must stay so.
TEST_F(MenuTest, StartUpHidesTheDesignMenuAndPrintColourItems) {
    start();
    // The window is used from here on, so the test stops if start-up ended the program.
    ASSERT_FALSE(ended);
    EXPECT_FALSE(win().menu(QStringLiteral("MShapes")).Visible());
    EXPECT_FALSE(win().menu(QStringLiteral("MShowDesignMenu")).Checked());
    EXPECT_FALSE(win().menu(QStringLiteral("MMono")).Visible());
    EXPECT_FALSE(win().menu(QStringLiteral("MColor")).Visible());
    EXPECT_FALSE(win().menu(QStringLiteral("z21")).Visible());
    // The same index as the "Custom..." element of mcolorscheme in the table.
    EXPECT_EQ(win().pens.CustomSchemeIndex, 1);
    // The menu bar shows File, Options and Help only.
    QStringList shown;
    // Reads the actions of the real Qt menu bar, not the forms items, so it also proves that
    // visibility reaches Qt. The pop-up menus are top-level rows too and must not show up here.
    // The texts keep their "&" mnemonic marks.
    for (QAction* a : win().menuBar()->actions())
        if (a->isVisible()) shown << a->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("&File"), QStringLiteral("&Options"), QStringLiteral("&Help")}));
}

// Qt toggles a checkable action by itself when it is triggered. The menu items must not show that,
// since the click handler decides which item of a group is checked.
TEST_F(MenuTest, ClickingACheckedItemLeavesTheCheckToItsHandler) {
    w = std::make_unique<MainWindow>();
    forms::MenuItem& small = w->menu(QStringLiteral("MSmall"));
    // MSmall starts out checked, so a toggle by Qt would clear it; it has to be checked still
    // after the click.
    small.action()->trigger();
    EXPECT_TRUE(small.Checked());
    // The handler moves the check: choosing Large clears Small, without start() having been
    // called.
    w->menu(QStringLiteral("MLarge")).action()->trigger();
    EXPECT_FALSE(small.Checked());
    EXPECT_TRUE(w->menu(QStringLiteral("MLarge")).Checked());
}

}  // namespace
