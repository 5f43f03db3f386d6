// Which files of an older installation's program folder go into the data folder, and how.
#include "files/datamove.h"

#include <gtest/gtest.h>

using namespace files;

// The decision rests on the name alone and ignores case. Rows that match two rules fix their
// order: readme.vek is only copied although .vek files move, and a name that merely ends in
// Convention card.gif counts as an ordinary .gif. A further ending such as .old or .bak takes a
// file out of the rule for its original name.
TEST(DataMove, KindByName) {
    const struct {
        const char* name;
        MoveKind kind;
    } cases[] = {
        {"Definitions.Ini", MoveKind::Moves},
        {"DEFINITIONS.INI", MoveKind::Moves},
        {"VEK.Ini", MoveKind::Moves},
        {"vek.ini", MoveKind::Moves},
        {"Club.vek", MoveKind::Moves},
        {"Heart.VEK", MoveKind::Moves},
        {"Trace.txt", MoveKind::Moves},
        {"TRACE.TXT", MoveKind::Moves},
        {"Convention card.gif", MoveKind::Moves},
        {"convention CARD.GIF", MoveKind::Moves},
        {"ReadMe.txt", MoveKind::CopyOnly},
        {"README", MoveKind::CopyOnly},
        {"readme.vek", MoveKind::CopyOnly},
        {"notes.txt", MoveKind::CopyOnly},
        {"photo.gif", MoveKind::CopyOnly},
        {"scan.bmp", MoveKind::CopyOnly},
        {"Trace.txt.old", MoveKind::Stays},
        {"Convention card.gif.bak", MoveKind::Stays},
        {"my Convention card.gif", MoveKind::CopyOnly},
        {"pic.jpg", MoveKind::Stays},
        {"pic.png", MoveKind::Stays},
        {"Definitions.Ini.15", MoveKind::Stays},
        {"Definitions.old", MoveKind::Stays},
        {"vek", MoveKind::Stays},
        {"CMakeCache.txt", MoveKind::CopyOnly},
    };
    for (const auto& c : cases) EXPECT_EQ(moveKindOf(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST(DataMove, Markers) {
    const struct {
        const char* why;
        QStringList files;
        bool buildTree;
        bool development;
    } cases[] = {
        {"an installation", {QStringLiteral("vek"), QStringLiteral("VEK.Ini")}, false, false},
        {"a build tree", {QStringLiteral("CMakeCache.txt"), QStringLiteral("vek")}, true, false},
        {"a development copy", {QStringLiteral("Marvolt.frm"), QStringLiteral("Club.vek")}, false, true},
        {"an empty folder", {}, false, false},
    };
    // Both questions are put to each list, so a marker for one kind of folder must not set off the
    // other. The program file vek appears in the installation and in the build tree, which shows
    // that it decides nothing; CMakeCache.txt does.
    for (const auto& c : cases) {
        EXPECT_EQ(isBuildTree(c.files), c.buildTree) << c.why;
        EXPECT_EQ(isDevelopmentCopy(c.files), c.development) << c.why;
    }
}
