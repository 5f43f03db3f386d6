// Folders and the file statements with their error numbers.
#include "platform/errors.h"
#include "support/errors.h"
#include "platform/folders.h"
#include "platform/ownfile.h"
#include "support/case_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The assertion needs a void function and on failure leaves only this helper, so the calling test
// runs on. The bytes are flushed when f closes at the end of the scope, so the file is complete on
// return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as empty, so comparing with non-empty contents also proves
// that the file is there.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test works in its own temporary current directory.
class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = currentDirectory();
        ASSERT_TRUE(setCurrentDirectory(dir_.path()));
    }
    void TearDown() override {
        // Runs before dir_ is destroyed, so the process has left the temporary folder by the time
        // it is removed.
        setCurrentDirectory(previous_);
        qunsetenv("VEK_PROGRAM_DIR");
    }
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace

TEST_F(Folders, CurrentDirectory) {
    // Both sides are made canonical because the temporary path may itself run through a link,
    // which would make equal folders differ as text.
    EXPECT_EQ(QDir(currentDirectory()).canonicalPath(), QDir(dir_.path()).canonicalPath());
    EXPECT_FALSE(setCurrentDirectory(dir_.filePath("missing")));
    EXPECT_FALSE(setCurrentDirectory(QString()));
    // The two refused changes must leave the process where SetUp put it.
    EXPECT_EQ(QDir(currentDirectory()).canonicalPath(), QDir(dir_.path()).canonicalPath());
}

TEST_F(Folders, ExistenceLengthAndDate) {
    writeFile("card.txt", "12345");
    QDir().mkdir("sub");
    EXPECT_TRUE(fileExists("card.txt"));  // relative to the current directory
    EXPECT_FALSE(fileExists("sub"));      // a folder is not a file
    EXPECT_FALSE(fileExists("none.txt"));
    EXPECT_FALSE(fileExists(QString()));
    EXPECT_EQ(fileLength("card.txt"), 5);
    EXPECT_TRUE(fileDateTime("card.txt").isValid());
    EXPECT_EQ(errorOf([] { fileLength("none.txt"); }), ErrFileNotFound);
    EXPECT_EQ(errorOf([] { fileDateTime("none.txt"); }), ErrFileNotFound);
}

TEST_F(Folders, CopyReplacesAndReportsErrors) {
    writeFile("a.txt", "new");
    writeFile("b.txt", "old");
    copyFile("a.txt", "b.txt");
    EXPECT_EQ(readFile("b.txt"), QByteArray("new"));
    EXPECT_EQ(readFile("a.txt"), QByteArray("new"));
    EXPECT_EQ(errorOf([] { copyFile("none.txt", "c.txt"); }), ErrFileNotFound);
    // The source exists here, so the number tells a missing target folder from a missing source
    // file.
    EXPECT_EQ(errorOf([] { copyFile("a.txt", "nofolder/c.txt"); }), ErrPathNotFound);
    QDir().mkdir("sub");
    // A folder as target is an error; the copy isn't placed inside it under the old name.
    EXPECT_EQ(errorOf([] { copyFile("a.txt", "sub"); }), ErrPathFile);
}

TEST_F(Folders, KillAndRename) {
    writeFile("a.txt", "x");
    writeFile("b.txt", "y");
    // Unlike copyFile, a rename doesn't replace an existing target. The last line of this test
    // checks that b.txt still holds "y".
    EXPECT_EQ(errorOf([] { renameFile("a.txt", "b.txt"); }), ErrFileExists);
    EXPECT_EQ(errorOf([] { renameFile("none.txt", "c.txt"); }), ErrFileNotFound);
    EXPECT_EQ(errorOf([] { renameFile("a.txt", "nofolder/c.txt"); }), ErrPathNotFound);
    renameFile("a.txt", "c.txt");
    EXPECT_FALSE(fileExists("a.txt"));
    EXPECT_EQ(readFile("c.txt"), QByteArray("x"));
    killFile("c.txt");
    EXPECT_FALSE(fileExists("c.txt"));
    EXPECT_EQ(errorOf([] { killFile("c.txt"); }), ErrFileNotFound);
    EXPECT_EQ(readFile("b.txt"), QByteArray("y"));
}

TEST_F(Folders, ProgramFolder) {
    qputenv("VEK_PROGRAM_DIR", dir_.path().toLocal8Bit());
    EXPECT_EQ(programFolder(), QDir::cleanPath(dir_.path()));
    // The variable overrides the search, so it has to go before the fallback can be tested.
    qunsetenv("VEK_PROGRAM_DIR");
    // Beside a build the executable's own folder (no ../share/vek with the templates there).
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!QFile::exists(exeDir + "/../share/vek/Definitions.Ini.15")) {
        EXPECT_EQ(programFolder(), QDir::cleanPath(exeDir));
    }
}

TEST_F(Folders, DocumentsFolderFollowsHome) {
    // QStandardPaths takes the Documents folder from the XDG user-dirs setting or $HOME/Documents.
    const QString docs = documentsFolder();
    // An empty answer is accepted, as a system may have no such folder; a relative one is not.
    if (!docs.isEmpty()) {
        EXPECT_TRUE(QDir::isAbsolutePath(docs));
    }
}

// ---- what stands under the new name of a rename ----

namespace {

enum class Target { DanglingLink, LinkToFile, Pipe, EmptyFolder };

// One row per kind of target: type is what must still stand there after the refusal, problem the
// exact text the error must carry.
struct TargetCase {
    Target target;
    const char* name;
    FileType type;
    const char* problem;
};
VEK_ROW_NAMES(TargetCase, return std::string(row.name);)

const TargetCase kTargets[] = {
    {Target::DanglingLink, "DanglingLink", FileType::Link, "is a link, not a file"},
    {Target::LinkToFile, "LinkToFile", FileType::Link, "is a link, not a file"},
    {Target::Pipe, "Pipe", FileType::Pipe, "is a named pipe, not a file"},
    {Target::EmptyFolder, "EmptyFolder", FileType::Folder, "is a folder, not a file"},
};

// Takes the temporary current directory from Folders; the interface adds only GetParam, as Folders
// already derives from Test.
class RenameTarget : public Folders, public ::testing::WithParamInterface<TargetCase> {};

}  // namespace

TEST_P(RenameTarget, IsRefusedAndNothingIsWrittenThroughIt) {
    const TargetCase& c = GetParam();
    // The link points out of the folder the rename works in.
    QTemporaryDir outside;
    const QString away = outside.filePath("away.txt");
    writeFile("Definitions.Ini", "the user's layout\r\n");
    switch (c.target) {
    // Makes the file, then falls through to make the link. The two link cases differ only in
    // whether away.txt exists: with DanglingLink the link points at nothing.
    case Target::LinkToFile: writeFile(away, "someone else's\r\n"); [[fallthrough]];
    case Target::DanglingLink: ASSERT_EQ(::symlink(away.toLocal8Bit().constData(), "Definitions.old"), 0); break;
    case Target::Pipe: ASSERT_EQ(::mkfifo("Definitions.old", 0600), 0); break;
    case Target::EmptyFolder: ASSERT_TRUE(QDir().mkdir("Definitions.old")); break;
    }
    // Caught by hand because the problem text and the path are checked as well as the number.
    try {
        renameFile("Definitions.Ini", "Definitions.old");
        ADD_FAILURE() << "the rename went through";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), ErrFileExists);
        EXPECT_EQ(e.problem(), QString::fromLatin1(c.problem));
        // Only the last part is compared, so the error may carry a relative or a full path.
        EXPECT_EQ(QFileInfo(e.path()).fileName(), QStringLiteral("Definitions.old"));
    }
    EXPECT_EQ(readFile("Definitions.Ini"), QByteArray("the user's layout\r\n"));
    // Both link rows expect Link, so fileType must report the link itself, even when its target
    // exists.
    EXPECT_EQ(fileType("Definitions.old"), c.type);
    if (c.target == Target::DanglingLink) {
        // Opening a dangling link for writing would create the file it names, so away.txt must
        // still be missing.
        EXPECT_FALSE(QFileInfo::exists(away)) << "a file was made through the link";
    }
    if (c.target == Target::LinkToFile) {
        EXPECT_EQ(readFile(away), QByteArray("someone else's\r\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RenameTarget, ::testing::ValuesIn(kTargets), RowName());

TEST_F(Folders, RenameMovesALinkItselfNotWhatItPointsAt) {
    QTemporaryDir outside;
    const QString away = outside.filePath("away.txt");
    writeFile(away, "theirs");
    ASSERT_EQ(::symlink(away.toLocal8Bit().constData(), "a.txt"), 0);
    renameFile("a.txt", "b.txt");
    EXPECT_EQ(fileType("a.txt"), FileType::Missing);
    // Had the contents been copied through the link, b.txt would be an ordinary file holding
    // "theirs".
    EXPECT_EQ(fileType("b.txt"), FileType::Link);
    EXPECT_EQ(readFile(away), QByteArray("theirs"));
}
