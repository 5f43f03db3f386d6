// The main window's menus as a user meets them: the words the help list uses for the items, the keys
// the items show, what is hidden, off or ticked as the window comes, and what start-up changes.
#include "app/help.h"
#include "support/window_fixture.h"

#include <QKeySequence>
#include <QMenuBar>
#include <map>

namespace {

// What a user reads on an item: its caption without the "&" of its access key, up to the key shown
// after a tab or a run of blanks.
QString shownWords(const forms::MenuItem& m) {
    QString c = m.Caption();
    c.remove(QLatin1Char('&'));
    const qsizetype tab = c.indexOf(QLatin1Char('\t'));
    if (tab >= 0) c.truncate(tab);
    const qsizetype gap = c.indexOf(QStringLiteral("  "));
    if (gap >= 0) c.truncate(gap);
    return c;
}

// Adds nothing to WindowTest; it gives these tests a group name of their own.
class MenuTest : public WindowTest {};

// The help list tells the user which item to choose in the item's own words: each such word names
// an item whose caption reads that way (case aside; the help may leave off the caption's end).
TEST_F(MenuTest, TheHelpListsWordsFindTheirItems) {
    w = std::make_unique<MainWindow>();
    const Help::Text help = Help::helpText(QStringLiteral("1"), QStringLiteral("/d"), Help::MenuState{true, true, true});
    const QString text = help.lines.join(QLatin1Char('\n'));
    const struct {
        const char* words;
        const char* item;
        int index;
    } rows[] = {
        {"Printer Setup", "MPrintSetup", -1},           {"Print Partner's card", "MPrintPartner", -1},
        {"Export Image to file as...", "mPrintToDiskhdr", -1}, {"Copy to Clipboard", "mPrintToClipboard", -1},
        {"Use alternate print method", "mPrintAlt", -1}, {"My Name", "MMyID", -1},
        {"Partner's Name", "MPartnerID", -1},            {"Font size", "mFontSize", -1},
        {"Smaller", "mSmallerTextFont", -1},             {"Normal", "mNormalTextFont", -1},
        {"Larger", "mLargerTextFont", -1},               {"Big", "mBigTextFont", -1},
        {"Boldface", "mBold", -1},                       {"Left-justify", "mLeftJustify", -1},
        {"Color Management", "mColorSchemeHdr", -1},     {"Dunvar Compliant", "mcolorscheme", 0},
        {"Custom...", "mcolorscheme", 1},                {"Fill-in Checkmarks", "mFillIn", -1},
        {"Show the Design Menu", "MShowDesignMenu", -1}, {"Show all Marks", "MShowShapes", -1},
        {"Small", "MSmall", -1},                         {"Medium", "MMedium", -1},
        {"Large", "MLarge", -1},                         {"Black", "MBlack", -1},
        {"Red", "MRed", -1},                             {"Blue", "MBlue", -1},
        {"Checkmark", "MCheck", -1},                     {"Circle", "MCircle", -1},
        {"Text", "MText", -1},                           {"Set Tab sequence", "MSetTabs", -1},
        {"Auto-adjust", "MAutoAdjust", -1},              {"Save Design", "MSaveShapes", -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.words);
        const QString words = QString::fromUtf8(r.words);
        EXPECT_TRUE(text.contains(QLatin1Char('\'') + words + QLatin1Char('\''))) << "the help quotes it";
        const forms::MenuItem* m = w->menu.find(QString::fromLatin1(r.item), r.index);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(shownWords(*m).startsWith(words, Qt::CaseInsensitive)) << shownWords(*m).toStdString();
    }
}

// The keys the items name, as a tab or a run of blanks after the caption or as the item's own
// shortcut; no key is the shortcut of two items.
TEST_F(MenuTest, ItemsShowTheirKeys) {
    w = std::make_unique<MainWindow>();
    const struct {
        const char* item;
        const char* shortcut;  // the item's own, "" for none
        const char* shown;     // the key at the caption's end, "" for none
    } rows[] = {
        {"MOpen", "Ctrl+O", ""},          {"MSave", "Ctrl+S", ""},
        {"mPrint", "Ctrl+P", ""},         {"MShowShapes", "Ctrl+A", ""},
        {"MZoomIn", "", "Ctrl +"},        {"MZoomOut", "", "Ctrl  -"},
        {"MFitScreenWidth", "", "Ctrl  0"}, {"MShowDesignMenu", "", "Shift Ctrl  D"},
        {"mpopUndo", "", "\tCtrl+Z"},     {"mpopBold", "", "\tCtrl+B"},
        {"mpopItalic", "", "\tCtrl+I"},   {"mpopLeft", "", "\tCtrl+L"},
        {"mpopHilite", "", "\tCtrl+G"},   {"mpopCopy", "", "\tCtrl+C"},
        {"mpopPaste", "", "\tCtrl+V"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.item);
        const forms::MenuItem& m = w->menu(QString::fromLatin1(r.item));
        EXPECT_EQ(m.action()->shortcut(), QKeySequence(QString::fromLatin1(r.shortcut)));
        if (*r.shown) {
            EXPECT_TRUE(m.Caption().endsWith(QString::fromLatin1(r.shown))) << m.Caption().toStdString();
        }
    }
    std::map<QString, QString> byKey;
    for (const forms::MenuItem* m : w->menu.all()) {
        const QString key = m->action() ? m->action()->shortcut().toString() : QString();
        if (key.isEmpty()) continue;
        const auto [it, first] = byKey.try_emplace(key, m->key());
        EXPECT_TRUE(first) << key.toStdString() << " is the shortcut of " << it->second.toStdString() << " and "
                           << m->key().toStdString();
    }
    EXPECT_EQ(byKey.size(), 4u);
}

// Before start-up: the items a user does not see, those that are off, and the ticks of the
// choices that start on.
TEST_F(MenuTest, HiddenOffAndTickedAsTheWindowComes) {
    w = std::make_unique<MainWindow>();
    QStringList hidden, off, ticked;
    for (const forms::MenuItem* m : w->menu.all()) {
        if (!m->Visible()) hidden << m->key();
        if (!m->Enabled()) off << m->key();
        if (m->Checked()) ticked << m->key();
    }
    hidden.sort();
    off.sort();
    ticked.sort();
    EXPECT_EQ(hidden, (QStringList{"MColor", "MCoord", "MMono", "mDocsFolder", "mPopFileMenu", "mPrintToDiskJPG",
                                   "mPrintToDiskPartnerJPG", "mPrintToDiskPartnerhdr", "mpopDeleteControlMenu",
                                   "mpopDesign", "mpopFolderMenu", "mpopTextMenu", "z21"}));
    EXPECT_EQ(off, (QStringList{"MAutoAdjust", "MSaveShapes", "MSetTabs", "mpopPaste"}));
    EXPECT_EQ(ticked, (QStringList{"MBlack", "MCheck", "MSmall", "mNormalTextFont", "mcolorscheme(0)"}));
}

// An item array's upper bound is its highest index; -1 for a plain item or a name no item has.
TEST_F(MenuTest, ItemArraysCountTheirMembers) {
    w = std::make_unique<MainWindow>();
    EXPECT_EQ(w->menu.UBound(QStringLiteral("mcolorscheme")), 1);
    EXPECT_EQ(w->menu.UBound(QStringLiteral("mpopDesignColor")), 3);
    EXPECT_EQ(w->menu.UBound(QStringLiteral("MSave")), -1);
    EXPECT_EQ(w->menu.UBound(QStringLiteral("NoSuchMenu")), -1);
    EXPECT_EQ(w->menu(QStringLiteral("mpopDesignColor"), 2).Caption(), QStringLiteral("Red"));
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
