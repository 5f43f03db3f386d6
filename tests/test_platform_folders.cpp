// Folders and the file statements with their error numbers.
#include "platform/errors.h"
#include "support/errors.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The QFile closes when it goes out
// of scope, so the bytes are in the file on return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened and an empty file both give an empty array, so the tests compare
// against non-empty bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test works in its own temporary current directory.
class Folders : public ::testing::Test {
protected:
    // The old directory is read before the change, because TearDown needs it. If the ASSERT fails,
    // the test body is skipped but TearDown still runs.
    void SetUp() override {
        previous_ = currentDirectory();
        ASSERT_TRUE(setCurrentDirectory(dir_.path()));
    }
    // This runs before dir_ is destroyed, so the process has left the temporary folder by the time
    // it is removed. The variable is cleared here too, for a test that stopped early.
    void TearDown() override {
        setCurrentDirectory(previous_);
        qunsetenv("VEK_PROGRAM_DIR");
    }
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace

TEST_F(Folders, CurrentDirectory) {
    // Both sides are made canonical, since a link in the temporary path would otherwise make equal
    // folders look different.
    EXPECT_EQ(QDir(currentDirectory()).canonicalPath(), QDir(dir_.path()).canonicalPath());
    EXPECT_FALSE(setCurrentDirectory(dir_.filePath("missing")));
    EXPECT_FALSE(setCurrentDirectory(QString()));
    // The two refused changes must leave the directory where it was.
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
    // A missing target folder has its own number, apart from the missing source above and from a
    // target that is itself a folder below.
    EXPECT_EQ(errorOf([] { copyFile("a.txt", "nofolder/c.txt"); }), ErrPathNotFound);
    QDir().mkdir("sub");
    EXPECT_EQ(errorOf([] { copyFile("a.txt", "sub"); }), ErrPathFile);
}

TEST_F(Folders, KillAndRename) {
    writeFile("a.txt", "x");
    writeFile("b.txt", "y");
    // Unlike copyFile, renaming never replaces an existing target; the last check of this test
    // shows that b.txt kept its bytes.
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
    // The variable wins while it is set, so it must go before the fallback can be seen.
    qunsetenv("VEK_PROGRAM_DIR");
    // Beside a build the executable's own folder (no ../share/vek with the templates there).
    const QString exeDir = QCoreApplication::applicationDirPath();
    // With installed templates beside the executable the answer may be another folder, so the
    // check is left out then.
    if (!QFile::exists(exeDir + "/../share/vek/Definitions.Ini.15"))
        EXPECT_EQ(programFolder(), QDir::cleanPath(exeDir));
}

TEST_F(Folders, DocumentsFolderFollowsHome) {
    // QStandardPaths takes the Documents folder from the XDG user-dirs setting or $HOME/Documents.
    const QString docs = documentsFolder();
    // An empty answer is accepted, because the folder depends on the machine's settings; otherwise
    // only an absolute path is required.
    if (!docs.isEmpty()) {
        EXPECT_TRUE(QDir::isAbsolutePath(docs));
    }
}
