// Start-up and the file commands when one of the program's files is not what its name says: a link,
// a named pipe, a folder, a file that is no layout, a settings line that cannot be used. Every link,
// pipe and link target lives in the test's own home folder.
#include "app/layoutfile.h"
#include "support/case_names.h"
#include "app/settings.h"
#include "app/tracelog.h"
#include "app/layoutbuild.h"
#include "files/cardfiles.h"
#include "forms/twips.h"
#include "platform/ownfile.h"
#include "support/notafile.h"
#include "support/ownerpermissions.h"
#include "support/window_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The strays here are the first four kinds of what can stand in a file's place.
using Stray = Standing;

// One row per kind of stray: what to put in the file's place, what platform::fileType must still
// say of the name after the run, and the words the message must hold, filled in as %2 of the
// expected texts. Both link rows carry the type Link, because the name itself is judged and not
// what it points at.
struct StrayCase {
    Stray stray;
    platform::FileType type;
    const char* problem;
};

// The kind alone names the row, so a second row of the same kind in kStrays would repeat a name,
// and gtest refuses two equal row names in one suite.
VEK_ROW_NAMES(StrayCase, return standingName(row.stray);)

const StrayCase kStrays[] = {
    {Stray::Link, platform::FileType::Link, "is a link, not a file"},
    {Stray::DanglingLink, platform::FileType::Link, "is a link, not a file"},
    {Stray::Pipe, platform::FileType::Pipe, "is a named pipe, not a file"},
    {Stray::Folder, platform::FileType::Folder, "is a folder, not a file"},
};

// Only builds the path and creates nothing. makeStray and expectUntouched both come through here
// with the same name, so the check looks at the very file the link was pointed at.
QString elsewhere(const VekHome& home, const QString& name) { return home.home() + QStringLiteral("/elsewhere/") + name; }

// Puts the stray thing under name in the data folder; a link points at "elsewhere/<name>" in the home
// folder, which holds targetBytes for a link that is not dangling.
bool makeStray(const VekHome& home, const QString& name, Stray stray, const QByteArray& targetBytes) {
    // A test may call this before the first start(), when there is no data folder yet; mkpath also
    // succeeds on a folder that exists, so calling it during a run works too.
    QDir().mkpath(home.data());
    return putStanding(home.abs(name), stray, elsewhere(home, name), targetBytes);
}

// Holds no state of its own: the helpers read the boxes and the home folder as start() left them,
// so they tell something only after it has run.
class StrayTest : public WindowTest {
protected:
    int boxesContaining(const QString& part) const {
        int n = 0;
        // A box counts once however often it holds the part, so an expected 1 means one box and
        // not one occurrence.
        for (const QString& t : boxTexts()) n += t.contains(part) ? 1 : 0;
        return n;
    }
    // What the data folder's name now is, and that nothing reached the link's target.
    void expectUntouched(const QString& name, const StrayCase& c, const QByteArray& targetBytes) {
        // The type alone does not show a write that went through a link: writing through a
        // dangling link would leave the link as it is and create its target. So the two link kinds
        // get a further check below; a pipe and a folder have no target.
        EXPECT_EQ(platform::fileType(home.abs(name)), c.type) << "the program replaced " << name.toStdString();
        if (c.stray == Stray::Link) {
            EXPECT_EQ(home.read(elsewhere(home, name)), targetBytes);
        }
        if (c.stray == Stray::DanglingLink) {
            EXPECT_FALSE(QFileInfo::exists(elsewhere(home, name))) << "a file was made outside the data folder";
        }
    }
};

// StrayTest is used with TEST_F, and gtest does not let TEST_F and TEST_P share a suite, so the
// rows need a class of their own. The parameter comes in through WithParamInterface because the
// base is already a gtest fixture.
class StraySettings : public StrayTest, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StraySettings, StartGoesOnWithTheStandardSettingsAndLeavesTheFileAlone) {
    const StrayCase& c = GetParam();
    // Both values differ from what the test expects at the end, a ZoomIndex of 4 and an empty
    // MyName, so either would show that the link had been followed.
    const QByteArray theirs = "Zoom=7\r\nName=Somebody else\r\n";
    ASSERT_TRUE(makeStray(home, QStringLiteral("VEK.Ini"), c.stray, theirs));
    start();
    ASSERT_FALSE(ended) << boxTexts().join(QLatin1Char('|')).toStdString();
    // One arg call fills both markers together, so a percent sign in the home path is not taken
    // for a marker.
    const QString told = QStringLiteral("The settings file 'VEK.Ini' in '%1' %2.").arg(home.data(), QString::fromLatin1(c.problem));
    EXPECT_EQ(boxesContaining(told), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxesContaining(QStringLiteral("VEK starts with its standard settings and leaves that file as it is")), 1);
    EXPECT_FALSE(win().flags.FirstStart) << "something under the name is no first start";
    EXPECT_EQ(win().zoom.ZoomIndex, 4) << "the link's target was read";
    EXPECT_TRUE(win().doc.MyName.isEmpty());
    // Options change later in the run: the file is still not written, and nobody is told again.
    win().settings->IniWrite();
    win().settings->IniWrite();
    EXPECT_EQ(boxTexts().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    expectUntouched(QStringLiteral("VEK.Ini"), c, theirs);
    // The test put no layout in the data folder, so this one was made by start(): refusing the
    // settings file does not stop the rest of the start.
    EXPECT_TRUE(QFileInfo::exists(home.abs(QStringLiteral("Definitions.Ini"))));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StraySettings, ::testing::ValuesIn(kStrays), RowName());

class StrayLayout : public StrayTest, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StrayLayout, StartEndsWithAMessageNamingTheFileAndLeavesItAlone) {
    const StrayCase& c = GetParam();
    // A plain settings file with nothing but a comment in it, so that the single box expected
    // below is the one about the layout.
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    const QByteArray theirs = "not the user's layout\r\n";
    ASSERT_TRUE(makeStray(home, QStringLiteral("Definitions.Ini"), c.stray, theirs));
    start();
    // A stray settings file lets the start go on with standard values; a stray layout ends it.
    EXPECT_TRUE(ended);
    ASSERT_EQ(boxTexts().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxTexts().front().startsWith(
        QStringLiteral("The layout file 'Definitions.Ini' in '%1' %2.").arg(home.data(), QString::fromLatin1(c.problem))))
        << boxTexts().front().toStdString();
    // These are wordings for a damaged file. Here the thing under the name is not a file at all,
    // so the user must not be told of errors in it or be offered its deletion.
    EXPECT_FALSE(boxTexts().front().contains(QStringLiteral("contains errors")));
    EXPECT_FALSE(boxTexts().front().contains(QStringLiteral("delete")));
    expectUntouched(QStringLiteral("Definitions.Ini"), c, theirs);
    // The start ended before anything was moved to the backup name.
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral("Definitions.old"))));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StrayLayout, ::testing::ValuesIn(kStrays), RowName());

TEST_F(StrayTest, UnreadableLayoutIsShownNotASilentEnd) {
    // Root reads a file whatever its mode says, so without this the chmod below would change
    // nothing when the tests run as root. It stays in scope for the whole test.
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    home.write(QStringLiteral("Definitions.Ini"), "' layout\r\n");
    // Mode 0200 lets the owner write but not read. The file is still a regular one, so the reading
    // fails and not the check of its kind.
    ASSERT_EQ(::chmod(home.abs(QStringLiteral("Definitions.Ini")).toLocal8Bit().constData(), 0200), 0);
    start();
    EXPECT_TRUE(ended);
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().front().startsWith(
        QStringLiteral("The layout file 'Definitions.Ini' in '%1' is not readable (permission denied).").arg(home.data())));
}

TEST_F(StrayTest, UnreadableSettingsAreNeitherReadNorWrittenOver) {
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    home.write(QStringLiteral("VEK.Ini"), "Name=Jo\r\nNumber=123\r\n");
    // Writing stays allowed under 0200, so the unchanged bytes at the end show that the program
    // held back, not that the mode stopped it.
    ASSERT_EQ(::chmod(home.abs(QStringLiteral("VEK.Ini")).toLocal8Bit().constData(), 0200), 0);
    start();
    ASSERT_FALSE(ended);
    EXPECT_EQ(boxesContaining(
                  QStringLiteral("The settings file 'VEK.Ini' in '%1' is not readable (permission denied).").arg(home.data())),
              1);
    win().settings->IniWrite();
    ::chmod(home.abs(QStringLiteral("VEK.Ini")).toLocal8Bit().constData(), 0600);
    // The chmod above had to come first: under 0200 the test could not read the file either.
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), QByteArray("Name=Jo\r\nNumber=123\r\n"));
}

// ---- a settings line that cannot be used ----

struct BadLineCase {
    // The whole content of VEK.Ini, with the line that cannot be used somewhere in it. The line
    // number counts from 1 and takes in comments and blank lines.
    const char* file;
    int line;
    // Spelled as in the file, for instance "ZOOM", since the message is expected to quote the key
    // the way the user wrote it.
    const char* key;
};
VEK_ROW_NAMES(BadLineCase, return "line_" + std::to_string(row.line) + "_" + caseName(row.key);)

class BadSettingsLine : public StrayTest, public ::testing::WithParamInterface<BadLineCase> {};

// The box comes up inside start(); the answer OK moves the damaged file to 'VEK.Ini.bad' and ends
// the program, so the next start would find no VEK.Ini.
TEST_P(BadSettingsLine, MessageNamesLineAndKeyAndDeletingKeepsACopy) {
    const QByteArray bytes = GetParam().file;
    home.write(QStringLiteral("VEK.Ini"), bytes);
    // An older copy stands under the name already; the check at the end shows that the new one
    // takes its place.
    home.write(QStringLiteral("VEK.Ini.bad"), "an older copy\r\n");
    // The answer has to be scripted before start(), which asks for it.
    prompts.script.msgAnswers = {platform::vbOK};
    start();
    EXPECT_TRUE(ended);
    ASSERT_EQ(boxTexts().size(), 1);
    const QString text = boxTexts().front();
    // The number goes in first. It cannot hold a percent sign, so the second arg finds just its
    // own marker.
    EXPECT_TRUE(text.contains(QStringLiteral("Line %1, the value of '%2', cannot be used.")
                                  .arg(GetParam().line)
                                  .arg(QString::fromLatin1(GetParam().key))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("it is kept as 'VEK.Ini.bad' first"))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral("VEK.Ini"))));
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini.bad")), bytes) << "the user's name and number are gone";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadSettingsLine,
    ::testing::Values(BadLineCase{"Name=Jo\r\nNumber=123\r\nColorScheme=\r\n", 3, "ColorScheme"},
                      BadLineCase{"' comment\r\n\r\nName=Jo\r\n  ZOOM = 1e400\r\nBold=1\r\n", 4, "ZOOM"},
                      BadLineCase{"PrintAlt=1\r\nPaperBin=40000\r\n", 2, "PaperBin"}),
    RowName());

// The other answer to the same box: the program ends here too, but the damaged file stays under
// its name and no copy is made.
TEST_F(StrayTest, BadSettingsLineAnsweredCancelKeepsTheFile) {
    home.write(QStringLiteral("VEK.Ini"), "ColorScheme=abc\r\n");
    prompts.script.msgAnswers = {platform::vbCancel};
    start();
    EXPECT_TRUE(ended);
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), QByteArray("ColorScheme=abc\r\n"));
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral("VEK.Ini.bad"))));
}

class StraySettingsAside : public StrayTest, public ::testing::WithParamInterface<StrayCase> {};

// With 'VEK.Ini.bad' taken by a stray, the damaged file has nowhere to go. The program then offers
// no deletion, so no answer is scripted, and it runs on without touching either name.
TEST_P(StraySettingsAside, DamagedSettingsStartWithTheStandardOnesAndBothFilesStay) {
    const StrayCase& c = GetParam();
    // The usable Zoom line stands ahead of the bad one on purpose: a reader that applied lines as
    // it went would have set the zoom to 7 before it met the error.
    home.write(QStringLiteral("VEK.Ini"), "Zoom=7\r\nColorScheme=abc\r\n");
    const QByteArray theirs = "someone else's file\r\n";
    ASSERT_TRUE(makeStray(home, QStringLiteral("VEK.Ini.bad"), c.stray, theirs));
    start();
    ASSERT_FALSE(ended) << boxTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(boxTexts().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxTexts().front(),
              QStringLiteral("The settings file 'VEK.Ini' in '%1' contains errors, and it cannot be kept aside as "
                             "'VEK.Ini.bad': 'VEK.Ini.bad' in '%1' %2.\n\nVEK starts with its standard settings and "
                             "leaves both files as they are, so the options you choose will not be kept when VEK ends.  "
                             "Remove 'VEK.Ini.bad', then start VEK again to set the damaged file aside.")
                  .arg(home.data(), QString::fromLatin1(c.problem)));
    EXPECT_EQ(win().zoom.ZoomIndex, 4) << "the damaged file was taken in part";
    // A normal write of the options would replace the damaged file, which has not been kept aside;
    // the write must do nothing for the rest of the run.
    win().settings->IniWrite();
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), QByteArray("Zoom=7\r\nColorScheme=abc\r\n"));
    expectUntouched(QStringLiteral("VEK.Ini.bad"), c, theirs);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StraySettingsAside, ::testing::ValuesIn(kStrays), RowName());

TEST_F(StrayTest, SettingsOfRandomBytesAreKeptAsideLikeAnyDamagedOnes) {
    // Bytes as a damaged disk or a wrong file gives them: no line of them is a setting.
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i) bytes += char((i * 7919 + 13) % 251);
    home.write(QStringLiteral("VEK.Ini"), bytes);
    prompts.script.msgAnswers = {platform::vbOK};
    start();
    EXPECT_TRUE(ended);
    ASSERT_EQ(boxTexts().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
    // The first byte, a carriage return, ends line 1; line 2 holds the first control character.
    EXPECT_TRUE(boxTexts().front().contains(QStringLiteral("Line 2 cannot be read."))) << boxTexts().front().toStdString();
    EXPECT_TRUE(boxTexts().front().contains(QStringLiteral("it is kept as 'VEK.Ini.bad' first"))) << boxTexts().front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral("VEK.Ini"))));
    // All 4096 bytes come back, zero bytes included, so the copy is not passed through text
    // handling that would change it.
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini.bad")), bytes);
}

// ---- a layout file that is no layout ----

struct JunkCase {
    const char* name;
    // A QByteArray and not a plain C string, because one row holds zero bytes, which would cut a C
    // string short.
    QByteArray bytes;
};
VEK_ROW_NAMES(JunkCase, return caseName(row.name);)

class JunkLayout : public StrayTest, public ::testing::WithParamInterface<JunkCase> {};

// Two names hold earlier files, and they are treated differently: 'Definitions.old' is the user's
// own backup and must survive, while 'Definitions.bad' gives way to the junk set aside now.
TEST_P(JunkLayout, IsSetAsideWithoutTouchingTheEarlierBackup) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    home.write(QStringLiteral("Definitions.Ini"), GetParam().bytes);
    home.write(QStringLiteral("Definitions.old"), "the user's earlier layout\r\n");
    home.write(QStringLiteral("Definitions.bad"), "set aside before\r\n");
    start();
    ASSERT_FALSE(ended) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Junk carries no version line. Taking that for an old version would start an update, which
    // keeps the present layout as 'Definitions.old' and so would lose the real backup.
    EXPECT_EQ(boxesContaining(QStringLiteral("new version")), 0) << "a junk file was taken for an older version";
    EXPECT_EQ(boxesContaining(QStringLiteral("The layout file 'Definitions.Ini' in '%1' is not a layout file VEK can "
                                             "read.")
                                  .arg(home.data())),
              1)
        << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(home.read(QStringLiteral("Definitions.old")), QByteArray("the user's earlier layout\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("Definitions.bad")), GetParam().bytes);
    // A new layout from the template of this screen took its place.
    const QString templ = home.program() + QLatin1Char('/') + app::templateFileName(forms::twipsPerPixel());
    // The first 200 bytes are enough to tell the template from the junk rows; the rest is not
    // compared.
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")).left(200), home.read(templ).left(200));
}

// The binary row gives its length because it holds zero bytes: 13 bytes are written out, and the
// 14th is the zero that closes the literal.
INSTANTIATE_TEST_SUITE_P(Rows, JunkLayout,
                         ::testing::Values(JunkCase{"Empty", QByteArray()},
                                           JunkCase{"Words", QByteArray("this is not a layout\r\nat all\r\n")},
                                           JunkCase{"Binary", QByteArray("\x00\x01\xff\xfe GIF89a\x00\x00", 14)}),
                         RowName());

// ---- a layout checkpoint left behind that is not the program's ----

// The user's own layout: the shipped one of this screen, told apart by a comment of its own.
QByteArray usersLayout(const VekHome& home) {
    // The bytes are those of the shipped template at the time of the call, with one comment line
    // put in front. A test that changes the template must therefore call this first if it wants
    // the earlier content.
    return QByteArray("' the user's own layout\r\n") +
           home.read(home.program() + QLatin1Char('/') + app::templateFileName(forms::twipsPerPixel()));
}

// The first four match the Stray kinds. The others are regular files that must be refused for
// another reason: no content, wrong content, a mode that forbids reading, a size far beyond a
// layout, or a second hard link outside the data folder.
enum class Leftover { Link, DanglingLink, Pipe, Folder, Empty, Words, Unreadable, Huge, SecondName };

// Setting aside is expected to keep the thing as it is under a new name, so a link is still a link
// afterwards and is not replaced by a copy of its target.
struct LeftoverCase {
    Leftover kind;
    const char* name;
    platform::FileType typeAside;  // what "$$TempDef.bad" is afterwards
};
VEK_ROW_NAMES(LeftoverCase, return std::string(row.name);)

const LeftoverCase kLeftovers[] = {
    {Leftover::Link, "Link", platform::FileType::Link},
    {Leftover::DanglingLink, "DanglingLink", platform::FileType::Link},
    {Leftover::Pipe, "Pipe", platform::FileType::Pipe},
    {Leftover::Folder, "Folder", platform::FileType::Folder},
    {Leftover::Empty, "Empty", platform::FileType::Regular},
    {Leftover::Words, "Words", platform::FileType::Regular},
    {Leftover::Unreadable, "Unreadable", platform::FileType::Regular},
    {Leftover::Huge, "Huge", platform::FileType::Regular},
    {Leftover::SecondName, "SecondName", platform::FileType::Regular},
};

class LeftoverCheckpoint : public StrayTest, public ::testing::WithParamInterface<LeftoverCase> {};

// A checkpoint left in the data folder would normally be the layout to put back. Here it is
// something the program must not accept, so start() moves it to "$$TempDef.bad", says nothing and
// leaves the layout alone.
TEST_P(LeftoverCheckpoint, IsSetAsideAndTheUsersLayoutStays) {
    const LeftoverCase& c = GetParam();
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    const QString name = QStringLiteral("$$TempDef.Ini");
    const QByteArray mine = usersLayout(home);
    // Another layout that reads well: taking it would lose the user's.
    QByteArray theirs = mine;
    // Only the words of the first comment change, so the result reads as a layout just as well as
    // the user's. Content alone gives no reason to refuse it; the way it stands there must.
    theirs.replace("' the user's own layout", "' somebody else's layout");
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    home.write(QStringLiteral("Definitions.Ini"), mine);
    const QByteArray path = home.abs(name).toLocal8Bit();
    switch (c.kind) {
    case Leftover::Link: ASSERT_TRUE(makeStray(home, name, Stray::Link, theirs)); break;
    case Leftover::DanglingLink: ASSERT_TRUE(makeStray(home, name, Stray::DanglingLink, theirs)); break;
    case Leftover::Pipe: ASSERT_TRUE(makeStray(home, name, Stray::Pipe, theirs)); break;
    case Leftover::Folder: ASSERT_TRUE(makeStray(home, name, Stray::Folder, theirs)); break;
    case Leftover::Empty: home.write(name, QByteArray()); break;
    case Leftover::Words: home.write(name, "this is not a layout\r\nat all\r\n"); break;
    // A good layout inside, but the owner may only write it, so the start cannot know what it
    // holds.
    case Leftover::Unreadable:
        home.write(name, theirs);
        ASSERT_EQ(::chmod(path.constData(), 0200), 0);
        break;
    // The braces give the QFile a scope of its own; without them the case label that follows would
    // jump past its initialisation, which C++ does not allow.
    case Leftover::Huge: {
        home.write(name, theirs);
        QFile f(home.abs(name));
        // The file grows to 314,572,800 bytes: a good layout at the front, then zeros. A check of
        // the first lines alone would let it through.
        ASSERT_TRUE(f.resize(qint64(300) * 1024 * 1024));  // sparse: no disk space taken
        break;
    }
    case Leftover::SecondName:
        home.write(elsewhere(home, name), theirs);
        // A hard link, so both names stand for the same file and fileType says Regular. Writing to
        // the checkpoint in place would change the file outside the data folder as well.
        ASSERT_EQ(::link(elsewhere(home, name).toLocal8Bit().constData(), path.constData()), 0);
        break;
    }
    start();
    ASSERT_FALSE(ended) << boxTexts().join(QLatin1Char('|')).toStdString();
    // A stray link renamed onto the layout would show up here as a link, even if its content read
    // well.
    EXPECT_EQ(platform::fileType(home.abs(QStringLiteral("Definitions.Ini"))), platform::FileType::Regular);
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), mine) << "the user's layout was replaced";
    EXPECT_EQ(platform::fileType(home.abs(name)), platform::FileType::Missing);
    EXPECT_EQ(platform::fileType(home.abs(QStringLiteral("$$TempDef.bad"))), c.typeAside);
    // expectUntouched does not fit here because the checkpoint's name is now free; what matters is
    // that moving it did not reach the file at the other end.
    if (c.kind == Leftover::Link || c.kind == Leftover::SecondName) {
        EXPECT_EQ(home.read(elsewhere(home, name)), theirs);
    }
    if (c.kind == Leftover::DanglingLink) {
        EXPECT_FALSE(QFileInfo::exists(elsewhere(home, name)));
    }
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    // A print afterwards checkpoints and restores as always.
    win().layoutBuild->CheckPointShapes();
    // The checkpoint is a byte for byte copy of the layout, and it can be written because the
    // start freed the name.
    EXPECT_EQ(home.read(name), mine);
    win().layoutBuild->RestoreShapes();
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), mine);
    // Restoring uses up the checkpoint. If it stayed, the next start would find a leftover again.
    EXPECT_EQ(platform::fileType(home.abs(name)), platform::FileType::Missing);
    ::chmod(home.abs(QStringLiteral("$$TempDef.bad")).toLocal8Bit().constData(), 0600);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LeftoverCheckpoint, ::testing::ValuesIn(kLeftovers), RowName());

// The leftover is junk and the name it would be moved to is taken by a folder, so it stays where
// it is for the whole run. The danger is the pair of calls after the start: the checkpoint cannot
// be written, and the restore would then find the junk under the checkpoint's name.
TEST_F(StrayTest, ALeftoverCheckpointThatCannotBeSetAsideIsNeverRestored) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    const QByteArray mine = usersLayout(home);
    home.write(QStringLiteral("Definitions.Ini"), mine);
    home.write(QStringLiteral("$$TempDef.Ini"), "this is not a layout\r\n");
    // A folder under the target name makes the rename fail, since a file cannot be renamed onto a
    // folder.
    ASSERT_TRUE(QDir().mkpath(home.abs(QStringLiteral("$$TempDef.bad"))));
    start();
    ASSERT_FALSE(ended);
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), mine);
    win().layoutBuild->CheckPointShapes();
    win().layoutBuild->RestoreShapes();
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), mine) << "the junk was taken for the user's layout";
    // The junk is neither overwritten by the checkpoint nor removed by the restore.
    EXPECT_EQ(home.read(QStringLiteral("$$TempDef.Ini")), QByteArray("this is not a layout\r\n"));
}

// ---- renames onto a name that something else stands under ----

class StrayCheckpointInARun : public StrayTest, public ::testing::WithParamInterface<StrayCase> {};

// The stray appears after start(), so the check for leftovers at the start has already passed and
// CheckPointShapes has to notice it by itself.
TEST_P(StrayCheckpointInARun, PrintCheckpointWritesNothingThroughItAndKeepsTheLayout) {
    const StrayCase& c = GetParam();
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    const QByteArray mine = usersLayout(home);
    home.write(QStringLiteral("Definitions.Ini"), mine);
    start();
    ASSERT_FALSE(ended);
    QByteArray theirs = mine;
    theirs.replace("' the user's own layout", "' somebody else's layout");
    // Put there while the program runs, before a print.
    ASSERT_TRUE(makeStray(home, QStringLiteral("$$TempDef.Ini"), c.stray, theirs));
    win().layoutBuild->CheckPointShapes();
    // The restore follows a checkpoint that failed. It must know that the file under the name is
    // not its own, or in the link row it would bring in the other layout.
    win().layoutBuild->RestoreShapes();
    EXPECT_EQ(platform::fileType(home.abs(QStringLiteral("Definitions.Ini"))), platform::FileType::Regular);
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), mine);
    expectUntouched(QStringLiteral("$$TempDef.Ini"), c, theirs);
    // The refusal goes to the trace log as error 58.
    EXPECT_TRUE(home.read(QStringLiteral("Trace.txt")).contains(
        QStringLiteral("Error in CheckPointShapes 58, File already exists").toLatin1()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StrayCheckpointInARun, ::testing::ValuesIn(kStrays), RowName());

class StrayBackup : public StrayTest, public ::testing::WithParamInterface<StrayCase> {};

// An update moves the present layout to 'Definitions.old' first. With a stray under that name
// there is no place for the backup, so the update must be given up before the layout is changed.
TEST_P(StrayBackup, UpdateSaysWhatIsInTheWayAndGoesOnWithTheUsersLayout) {
    const StrayCase& c = GetParam();
    const QString templ = home.program() + QLatin1Char('/') + app::templateFileName(forms::twipsPerPixel());
    // Taken before the template is rewritten below, so the user's layout still carries the earlier
    // version line.
    const QByteArray mine = usersLayout(home);
    QByteArray shipped = home.read(templ);
    // Raising the version in the shipped template is what makes start() see an update. If the text
    // to replace were not found, the bytes would stay the same and the count of boxes below would
    // fail.
    shipped.replace("' Program version: 1.1.29(00)", "' Program version: 1.2.0");
    home.write(templ, shipped);
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    home.write(QStringLiteral("Definitions.Ini"), mine);
    const QByteArray theirs = "someone else's file\r\n";
    ASSERT_TRUE(makeStray(home, QStringLiteral("Definitions.old"), c.stray, theirs));
    // One answer for each of the two boxes expected; the second box is the report checked below.
    prompts.script.msgAnswers = {platform::vbOK, platform::vbOK};
    start();
    ASSERT_FALSE(ended) << boxTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(boxTexts().size(), 2) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxTexts()[1],
              QStringLiteral("VEK could not update the 'Definitions.Ini' file: 'Definitions.old' in '%1' %2.\n\nVEK keeps "
                             "your present layout there before it updates.  It goes on with your present layout now and "
                             "leaves that file as it is.  Remove it, then start VEK again to complete the update.")
                  .arg(home.data(), QString::fromLatin1(c.problem)));
    // The layout keeps its own comment line and its earlier version, so a later start can try the
    // update again once the name is free.
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), mine);
    expectUntouched(QStringLiteral("Definitions.old"), c, theirs);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StrayBackup, ::testing::ValuesIn(kStrays), RowName());

class StraySetAside : public StrayTest, public ::testing::WithParamInterface<StrayCase> {};

// The same junk layout is replaced by a new one when 'Definitions.bad' can be written. Here it
// cannot be moved out of the way, and replacing it would destroy it, so the program ends instead.
TEST_P(StraySetAside, UnusableLayoutSaysWhatIsInTheWayAndLeavesBothFiles) {
    const StrayCase& c = GetParam();
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    home.write(QStringLiteral("Definitions.Ini"), "this is not a layout\r\n");
    const QByteArray theirs = "someone else's file\r\n";
    ASSERT_TRUE(makeStray(home, QStringLiteral("Definitions.bad"), c.stray, theirs));
    start();
    EXPECT_TRUE(ended);
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(boxTexts().front(),
              QStringLiteral("The layout file 'Definitions.Ini' in '%1' is not a layout file VEK can read, and it cannot "
                             "be set aside: 'Definitions.bad' in '%1' %2.\n\nVEK cannot start without a layout and leaves "
                             "both files as they are.  Remove 'Definitions.bad', then start VEK again.")
                  .arg(home.data(), QString::fromLatin1(c.problem)));
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), QByteArray("this is not a layout\r\n"));
    expectUntouched(QStringLiteral("Definitions.bad"), c, theirs);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StraySetAside, ::testing::ValuesIn(kStrays), RowName());

// The log's name and the notes share one file through a hard link. Starting the log anew would
// empty the notes and adding a line would make them grow, so the program has to give the log a
// file of its own.
TEST_F(StrayTest, TraceLogSharedWithAnotherFileIsNeitherCutNorGrown) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    ASSERT_FALSE(ended);
    const QString other = elsewhere(home, QStringLiteral("notes.txt"));
    home.write(other, "someone's notes\r\n");
    // link() fails when the new name exists, so any log that start() left has to go first.
    QFile::remove(home.abs(QStringLiteral("Trace.txt")));
    ASSERT_EQ(::link(other.toLocal8Bit().constData(), home.abs(QStringLiteral("Trace.txt")).toLocal8Bit().constData()), 0);
    win().flags.TraceAll = true;
    win().Traceit(QStringLiteral("a line"));  // the first line of a verbose log starts the file anew
    win().Traceit(QStringLiteral("another line"));
    win().flags.TraceAll = false;
    win().Traceit(QStringLiteral("Error in somewhere: #5, test"));
    EXPECT_EQ(home.read(other), QByteArray("someone's notes\r\n"));
    EXPECT_TRUE(home.read(QStringLiteral("Trace.txt")).contains("another line"));
    // A count of 1 shows that the name was parted from the notes; the log line alone could have
    // been written to a shared file.
    EXPECT_EQ(platform::linkCount(home.abs(QStringLiteral("Trace.txt"))), 1);
}

// ---- writes that fail ----

TEST_F(StrayTest, AFailedSettingsWriteIsToldOncePerRun) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    ASSERT_FALSE(ended);
    // Nothing has been told before the write fails, so the box counted below comes from the writes
    // and not from the start.
    ASSERT_TRUE(boxTexts().isEmpty());
    // The file turns into a folder while the program runs: no write can replace it.
    ASSERT_TRUE(QFile::remove(home.abs(QStringLiteral("VEK.Ini"))));
    // The file had to be removed first, because mkpath cannot make a folder where a file stands.
    ASSERT_TRUE(QDir().mkpath(home.abs(QStringLiteral("VEK.Ini"))));
    // All three writes fail, yet one box comes up: the program remembers for the run that it has
    // told the user.
    for (int i = 0; i < 3; ++i) win().settings->IniWrite();  // three zoom steps
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(boxTexts().front(), QStringLiteral("The settings file 'VEK.Ini' in '%1' is a folder, not a file.\n\nThe "
                                                 "options you choose will not be kept when VEK ends.  This message is "
                                                 "not shown again while VEK runs.")
                                      .arg(home.data()));
    EXPECT_TRUE(QFileInfo(home.abs(QStringLiteral("VEK.Ini"))).isDir());
}

// A name is removed when it starts with a dot and has the program's marker followed by six letters
// or digits: ".vek-save-" at the end of a hidden name, or ".vek-export-" at the front with an
// extension after it. What the file holds plays no part. The names that come close but differ in
// one of these points belong to somebody else and stay.
TEST_F(StrayTest, StartUpRemovesOnlyTheProgramsOwnLeftoverTemporaryFiles) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    home.write(QStringLiteral(".Mine.vek.vek-save-Ab12Cd"), "half a card");
    home.write(QStringLiteral(".VEK.Ini.vek-save-x9Y8z7"), "half the settings");
    // Six characters at the end, but neither the leading dot nor the marker.
    home.write(QStringLiteral("Mine.vek.Ab12Cd"), "someone else's");
    // Dot and marker are right, but "Ab12" has four characters where the program's own names have
    // six.
    home.write(QStringLiteral(".Mine.vek.vek-save-Ab12"), "not ours either");
    home.write(QStringLiteral(".Club.png.vek-save-Q1w2E3"), "half a picture of today's exports");
    // An empty file goes as well, as an export that stopped before its first byte would leave it.
    home.write(QStringLiteral(".vek-export-Ab12Cd.png"), QByteArray());
    home.write(QStringLiteral(".vek-export-x9Y8z7.bmp"), "half a picture");
    home.write(QStringLiteral(".vek-export-Ab12.png"), "not ours");
    // The export name without its leading dot is an ordinary picture the user may have named so.
    home.write(QStringLiteral("vek-export-Ab12Cd.png"), "the user's picture");
    start();
    ASSERT_FALSE(ended);
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral(".Mine.vek.vek-save-Ab12Cd"))));
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral(".VEK.Ini.vek-save-x9Y8z7"))));
    EXPECT_TRUE(QFileInfo::exists(home.abs(QStringLiteral("Mine.vek.Ab12Cd"))));
    EXPECT_TRUE(QFileInfo::exists(home.abs(QStringLiteral(".Mine.vek.vek-save-Ab12"))));
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral(".Club.png.vek-save-Q1w2E3"))));
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral(".vek-export-Ab12Cd.png"))));
    EXPECT_FALSE(QFileInfo::exists(home.abs(QStringLiteral(".vek-export-x9Y8z7.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(home.abs(QStringLiteral(".vek-export-Ab12.png"))));
    EXPECT_TRUE(QFileInfo::exists(home.abs(QStringLiteral("vek-export-Ab12Cd.png"))));
}

// ---- cards and the trace log ----

class StrayCard : public StrayTest, public ::testing::WithParamInterface<StrayCase> {};

// The card is asked for at the start by its name without the extension, as on a command line. A
// stray must not end the program, which goes on with a blank card.
TEST_P(StrayCard, OpeningSaysWhatIsWrongAndKeepsTheBlankCard) {
    const StrayCase& c = GetParam();
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    const QByteArray theirs = "' not a card of this folder\r\n";
    ASSERT_TRUE(makeStray(home, QStringLiteral("Club.vek"), c.stray, theirs));
    start(QStringLiteral("Club"));
    ASSERT_FALSE(ended);
    if (c.stray == Stray::DanglingLink) {
        // Nothing there to open: like a missing card, no message (the command-line rule).
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    } else {
        // The whole list is compared, so this also says that no second box follows.
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("The card file 'Club.vek' in '%1' %2.")
                                              .arg(home.data(), QString::fromLatin1(c.problem))});
    }
    // An empty name means no card was taken as the open one. Otherwise a later save could go to
    // the stray.
    EXPECT_TRUE(win().doc.CurrentCardName.isEmpty());
    expectUntouched(QStringLiteral("Club.vek"), c, theirs);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StrayCard, ::testing::ValuesIn(kStrays), RowName());

// A symbolic link is handled differently from a hard link: the link itself stays under the log's
// name and nothing is written, while a log that shares a file through a hard link gets a new file.
TEST_F(StrayTest, TraceLogIsNotWrittenThroughALink) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    ASSERT_FALSE(ended);
    ASSERT_TRUE(makeStray(home, QStringLiteral("Trace.txt"), Stray::Link, "theirs\r\n"));
    win().flags.TraceAll = true;
    win().Traceit(QStringLiteral("a line"));
    win().flags.TraceAll = false;
    win().Traceit(QStringLiteral("Error in somewhere: #5, test"));  // an error line writes the buffered block
    EXPECT_EQ(home.read(elsewhere(home, QStringLiteral("Trace.txt"))), QByteArray("theirs\r\n"));
    EXPECT_EQ(platform::fileType(home.abs(QStringLiteral("Trace.txt"))), platform::FileType::Link);
}

}  // namespace

namespace {

// The data folder exists but takes nothing new, so the move of older files fails. The message has
// to give that reason and not speak of a folder that could not be created.
TEST_F(StrayTest, AReadOnlyDataFolderIsNotReportedAsNotCreated) {
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    // A card in the program folder gives the start something to move into the data folder.
    home.write(home.program() + QStringLiteral("/Club.vek"), "' an older installation's card\r\n");
    ASSERT_TRUE(QDir().mkpath(home.data()));
    // Mode 0500 lets the owner list and enter the folder but add nothing to it. The mode is set
    // back right after start(), ahead of the checks, because a failed ASSERT leaves the test at
    // once.
    ASSERT_EQ(::chmod(home.data().toLocal8Bit().constData(), 0500), 0);
    start();
    ::chmod(home.data().toLocal8Bit().constData(), 0700);
    ASSERT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(boxTexts().front().startsWith(QStringLiteral("Moving VEK's files into the data folder ('%1') failed: the "
                                                             "folder takes no new files (permission denied).")
                                                  .arg(home.data())))
        << boxTexts().front().toStdString();
    EXPECT_FALSE(boxTexts().front().contains(QStringLiteral("Creating data folder")));
}

}  // namespace

namespace {

// The name picks the set-up branch in the test as well as naming the row, so a new row also needs
// a branch there. The problem text may hold the marker <documents>, which the test fills in, since
// that path is known only at run time.
struct DataFolderCase {
    const char* name;
    const char* problem;
};
VEK_ROW_NAMES(DataFolderCase, return std::string(row.name);)

class UnusableDataFolder : public StrayTest, public ::testing::WithParamInterface<DataFolderCase> {};

TEST_P(UnusableDataFolder, IsNamedAsWhatItIs) {
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    // A std::string, so the comparisons below compare the text and not the addresses of two
    // literals.
    const std::string kind = GetParam().name;
    const QByteArray data = home.data().toLocal8Bit();
    if (kind == "File") home.write(home.data(), "a file\r\n");
    if (kind == "Pipe") {
        ASSERT_EQ(::mkfifo(data.constData(), 0600), 0);
    }
    // The target is never made, so the link leads nowhere.
    if (kind == "DanglingLink") {
        ASSERT_EQ(::symlink((home.home() + QStringLiteral("/gone")).toLocal8Bit().constData(), data.constData()), 0);
    }
    // Mode 0300 lets the owner add files and reach them by name but not list the folder. The
    // settings file inside shows that this is a folder already in use, not a new one.
    if (kind == "UnreadableFolder") {
        ASSERT_TRUE(QDir().mkpath(home.data()));
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
        ASSERT_EQ(::chmod(data.constData(), 0300), 0);
    }
    // No data folder is made in this row. The program has to create it, and 0500 on the documents
    // folder stops that.
    if (kind == "ReadOnlyDocuments") {
        ASSERT_EQ(::chmod(home.documents().toLocal8Bit().constData(), 0500), 0);
    }
    start();
    ::chmod(home.documents().toLocal8Bit().constData(), 0700);
    // Just this row changed the data folder's own mode. Both modes are set back before the checks,
    // so that a failed ASSERT does not leave folders behind that cannot be cleared away.
    if (kind == "UnreadableFolder") ::chmod(data.constData(), 0700);
    EXPECT_TRUE(ended);
    ASSERT_FALSE(boxTexts().isEmpty());
    // The marker <documents> is replaced before arg puts the problem into the sentence; in the
    // rows without it the replacement changes nothing.
    const QString told = QStringLiteral("VEK's data folder '%1' %2.\n\nVEK keeps its settings, layout and cards there and "
                                        "cannot start without it.  Put a folder VEK can use in its place, then start VEK again.")
                             .arg(home.data(), QString::fromUtf8(GetParam().problem).replace(QStringLiteral("<documents>"), home.documents()));
    // The last box is compared, since other messages may come before the one that ends the start.
    EXPECT_EQ(boxTexts().back(), told) << boxTexts().join(QLatin1Char('|')).toStdString();
    // A new installation would not mend a data folder that is in the way, so no box may advise
    // one.
    for (const QString& t : boxTexts()) EXPECT_FALSE(t.contains(QStringLiteral("re-install"))) << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnusableDataFolder,
    ::testing::Values(DataFolderCase{"File", "is a file, not a folder"},
                      DataFolderCase{"Pipe", "is a named pipe, not a folder"},
                      DataFolderCase{"DanglingLink", "is a link, not a folder"},
                      DataFolderCase{"UnreadableFolder", "cannot be opened (permission denied)"},
                      DataFolderCase{"ReadOnlyDocuments",
                                     "could not be made: the folder '<documents>' takes no new folders (permission denied)"}),
    RowName());

}  // namespace
