// The program's own files: only regular files are read or replaced, links are never followed, pipes
// never waited on, reads are bounded, and every failure says what is wrong with the file.
// Every link, pipe and target lives in the test's own temporary folder.
#include "platform/ownfile.h"
#include "support/case_names.h"
#include "platform/textfile.h"
#include "support/ownerpermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using platform::FileError;
using platform::FileType;

// A new kind needs a name in kindName, a branch in Place's constructor and a row in kCases; the
// four parameterised tests then run on it by themselves.
enum class Kind { Missing, Regular, LinkToFile, DanglingLink, Pipe, Folder, Device, Unreadable };

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Missing: return "Missing";
    case Kind::Regular: return "Regular";
    case Kind::LinkToFile: return "LinkToFile";
    case Kind::DanglingLink: return "DanglingLink";
    case Kind::Pipe: return "Pipe";
    case Kind::Folder: return "Folder";
    case Kind::Device: return "Device";
    case Kind::Unreadable: return "Unreadable";
    }
    return "?";
}

// A folder holding "file" of the wanted kind, and "target", which a link points at.
class Place {
public:
    // A constructor cannot use the ASSERT macros, as these return from the function, so the
    // outcome is kept in ok_ and skip_ for the test to look at. A test asks skipReason() first: a
    // device that was not made for want of root leaves ok_ true with nothing standing at the name.
    explicit Place(Kind kind) : kind_(kind) {
        const QByteArray file = path().toLocal8Bit();
        const QByteArray target = targetPath().toLocal8Bit();
        switch (kind) {
        case Kind::Missing: break;
        case Kind::Regular: put(path(), "old\r\n"); break;
        case Kind::LinkToFile:
            put(targetPath(), "target\r\n");
            ok_ = ::symlink(target.constData(), file.constData()) == 0;
            break;
        case Kind::DanglingLink: ok_ = ::symlink(target.constData(), file.constData()) == 0; break;
        // No process holds the other end of this pipe, so a plain blocking open for reading or
        // writing would wait without end.
        case Kind::Pipe: ok_ = ::mkfifo(file.constData(), 0600) == 0; break;
        case Kind::Folder: ok_ = QDir(dir_.path()).mkdir(QStringLiteral("file")); break;
        case Kind::Device:
            // The null device's numbers, made in this folder; only root may make a device node.
            if (::geteuid() != 0) {
                skip_ = "making a device node needs root";
                break;
            }
            ok_ = ::mknod(file.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
            break;
        case Kind::Unreadable:
            ok_ = owner_.ok();  // as root, an unreadable file needs the overrides dropped
            put(path(), "secret\r\n");
            ok_ = ::chmod(file.constData(), 0200) == 0;  // writable, not readable
            break;
        }
    }
    // The body runs before the members are destroyed, so the folder and the file are still there
    // when the mode is set back.
    ~Place() {
        if (kind_ == Kind::Unreadable) ::chmod(path().toLocal8Bit().constData(), 0600);
    }
    bool ok() const { return ok_; }
    const char* skipReason() const { return skip_; }
    QString path() const { return dir_.filePath(QStringLiteral("file")); }
    QString targetPath() const { return dir_.filePath(QStringLiteral("target")); }
    QString folder() const { return dir_.path(); }
    // Names in the folder besides "file" and "target": the leftovers of a write.
    QStringList others() const {
        // Hidden is needed because the program's temporary names begin with a dot, and System
        // because Qt otherwise leaves out pipes, devices and dangling links. Without these flags a
        // leftover could go unseen.
        QStringList names = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("file"));
        names.removeAll(QStringLiteral("target"));
        return names;
    }
    // A file that cannot be opened gives a marker text and not an empty array, so a missing or
    // unreadable file is not taken for an empty one. QFile follows links; a test that means the
    // target passes targetPath().
    static QByteArray contents(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    FileType typeNow() const { return platform::fileType(path()); }

private:
    void put(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ok_ = ok_ && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    OwnerPermissionsOnly owner_;  // first made, last undone: the whole test meets the owner bits
    QTemporaryDir dir_;
    Kind kind_;
    bool ok_ = true;
    const char* skip_ = nullptr;
};

// What each kind must give; worked out from what stands at the name, not from the code.
struct Case {
    Kind kind;
    FileType type;             // what fileType reports
    int readError;             // 0: the read succeeds
    const char* readProblem;   // the problem phrase of the read's error
    bool writeReplaces;        // a write succeeds and the name then holds the new bytes
    const char* writeProblem;  // otherwise, the problem phrase of the write's error
};
VEK_ROW_NAMES(Case, return std::string(kindName(row.kind));)

const Case kCases[] = {
    {Kind::Missing, FileType::Missing, 53, "is missing", true, ""},
    {Kind::Regular, FileType::Regular, 0, "", true, ""},
    {Kind::LinkToFile, FileType::Link, 75, "is a link, not a file", false, "is a link, not a file"},
    {Kind::DanglingLink, FileType::Link, 75, "is a link, not a file", false, "is a link, not a file"},
    {Kind::Pipe, FileType::Pipe, 75, "is a named pipe, not a file", false, "is a named pipe, not a file"},
    {Kind::Folder, FileType::Folder, 75, "is a folder, not a file", false, "is a folder, not a file"},
    {Kind::Device, FileType::Device, 75, "is a device, not a file", false, "is a device, not a file"},
    {Kind::Unreadable, FileType::Regular, 70, "is not readable (permission denied)", true, ""},
};

class OwnFileKinds : public ::testing::TestWithParam<Case> {};

TEST_P(OwnFileKinds, FileTypeIsWhatStandsThere) {
    const Case& c = GetParam();
    Place place(c.kind);
    if (place.skipReason()) GTEST_SKIP() << place.skipReason();
    ASSERT_TRUE(place.ok());
    // A link must come out as Link whether or not its target exists, so the type has to be taken
    // from the name itself and not through it. Unreadable comes out as Regular, since finding the
    // type needs no read permission on the file.
    EXPECT_EQ(place.typeNow(), c.type);
}

TEST_P(OwnFileKinds, ReadTakesOnlyARegularFile) {
    const Case& c = GetParam();
    Place place(c.kind);
    if (place.skipReason()) GTEST_SKIP() << place.skipReason();
    ASSERT_TRUE(place.ok());
    // A pipe that were opened and read would block here for ever (the test's time-out fails it).
    try {
        // In the Regular row the call returns and both checks below run. In the other rows it must
        // throw: if it returned, the comparison of readError with 0 would fail, for a pipe as 75
        // against 0.
        const QByteArray bytes = platform::readOwnFile(place.path());
        EXPECT_EQ(c.readError, 0) << "read succeeded";
        EXPECT_EQ(bytes, QByteArray("old\r\n"));
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), c.readError);
        EXPECT_EQ(e.problem(), QString::fromLatin1(c.readProblem));
        EXPECT_EQ(e.path(), place.path());
        EXPECT_EQ(e.message(), QStringLiteral("'file' in '%1' %2").arg(place.folder(), QString::fromLatin1(c.readProblem)));
    }
    // The text reader goes the same way.
    if (c.readError != 0) {
        try {
            (void)platform::TextReader::openFile(place.path());
            ADD_FAILURE() << "TextReader::openFile read it";
        } catch (const FileError& e) {
            EXPECT_EQ(e.number(), c.readError);
        }
    }
    EXPECT_EQ(place.typeNow(), c.type) << "reading changed what stands at the name";
    if (c.kind == Kind::LinkToFile) {
        EXPECT_EQ(Place::contents(place.targetPath()), QByteArray("target\r\n"));
    }
}

TEST_P(OwnFileKinds, WriteReplacesOnlyARegularFileAndLeavesNothingBehind) {
    const Case& c = GetParam();
    Place place(c.kind);
    if (place.skipReason()) GTEST_SKIP() << place.skipReason();
    ASSERT_TRUE(place.ok());
    // A scratch file that stops at the system's cache is placed by the same rule.
    for (const platform::WriteSync sync : {platform::WriteSync::ToDisk, platform::WriteSync::CacheOnly}) {
        // Both passes use the same Place, so the second meets what the first left. In the Missing
        // row the first write creates the file and the second replaces it; in a refused row the
        // second pass meets the same obstacle again.
        SCOPED_TRACE(sync == platform::WriteSync::ToDisk ? "to disk" : "cache only");
        const QByteArray bytes = sync == platform::WriteSync::ToDisk ? "new\r\n" : "scratch\r\n";
        try {
            platform::writeOwnFile(place.path(), bytes, sync);
            EXPECT_TRUE(c.writeReplaces) << "the write went through";
            EXPECT_EQ(place.typeNow(), FileType::Regular);
            // A replaced file keeps its mode, so this one stays at 0200 and contents() could not
            // open it to compare. It can be replaced all the same, because that needs permission
            // on the folder and not on the file.
            if (c.kind != Kind::Unreadable) {
                EXPECT_EQ(Place::contents(place.path()), bytes);
            }
        } catch (const FileError& e) {
            EXPECT_FALSE(c.writeReplaces) << e.message().toStdString();
            EXPECT_EQ(e.problem(), QString::fromLatin1(c.writeProblem));
            // The refusal must come before anything is moved onto the name: a rename over a link
            // or a pipe would succeed and leave a regular file there.
            EXPECT_EQ(place.typeNow(), c.type) << "the refused name was replaced";
        }
    }
    // A link's target is never written, a dangling link never makes one.
    if (c.kind == Kind::LinkToFile) {
        EXPECT_EQ(Place::contents(place.targetPath()), QByteArray("target\r\n"));
    }
    if (c.kind == Kind::DanglingLink) {
        EXPECT_FALSE(QFileInfo::exists(place.targetPath()));
    }
    EXPECT_EQ(place.others(), QStringList()) << "a temporary file was left behind";

    // Appending (the trace log) obeys the same rule.
    try {
        // By now the Missing row holds the file written in the loop, so this append meets a
        // regular file there. A pipe must be refused before it is opened, as a blocking open
        // without a reader would wait.
        platform::appendOwnFile(place.path(), "more\r\n");
        EXPECT_TRUE(c.writeReplaces);
    } catch (const FileError& e) {
        EXPECT_FALSE(c.writeReplaces) << e.message().toStdString();
        EXPECT_EQ(place.typeNow(), c.type);
    }
    if (c.kind == Kind::LinkToFile) {
        EXPECT_EQ(Place::contents(place.targetPath()), QByteArray("target\r\n"));
    }
    if (c.kind == Kind::DanglingLink) {
        EXPECT_FALSE(QFileInfo::exists(place.targetPath()));
    }
}

// A new file is written only where nothing stands: whatever stands there is left as it was.
TEST_P(OwnFileKinds, NewFileIsWrittenOnlyWhereNothingStands) {
    const Case& c = GetParam();
    Place place(c.kind);
    if (place.skipReason()) GTEST_SKIP() << place.skipReason();
    ASSERT_TRUE(place.ok());
    const QByteArray before = c.kind == Kind::Regular ? Place::contents(place.path()) : QByteArray();
    const bool written = platform::writeNewOwnFile(place.path(), "new\r\n");
    // A taken name is told by the return value false; a FileError here would fail the test. A
    // dangling link counts as taken, although a check that follows links would find nothing there.
    EXPECT_EQ(written, c.kind == Kind::Missing);
    if (written) EXPECT_EQ(Place::contents(place.path()), QByteArray("new\r\n"));
    else EXPECT_EQ(place.typeNow(), c.type);
    if (c.kind == Kind::Regular) {
        EXPECT_EQ(Place::contents(place.path()), before);
    }
    if (c.kind == Kind::DanglingLink) {
        EXPECT_FALSE(QFileInfo::exists(place.targetPath()));
    }
    EXPECT_EQ(place.others(), QStringList()) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Kinds, OwnFileKinds, ::testing::ValuesIn(kCases), RowName());

TEST(OwnFile, NewFileInAFolderThatIsNotThereSaysSo) {
    QTemporaryDir dir;
    try {
        // The folder is not there, so the name itself is free. The call must throw and not return
        // false, since false means that something already stands at the name.
        platform::writeNewOwnFile(dir.filePath(QStringLiteral("gone/file.pdf")), "x");
        ADD_FAILURE() << "written";
    } catch (const FileError& e) {
        EXPECT_EQ(e.problem(), QStringLiteral("could not be written: its folder is missing"));
    }
}

TEST(OwnFile, ReadsAreBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(4096 + 1));  // sparse: no disk space taken
    f.close();
    // The bound is inclusive: a file of 4097 bytes is read in full with a bound of 4097 and
    // refused with 4096.
    EXPECT_EQ(platform::readOwnFile(path, 4097).size(), 4097);
    try {
        (void)platform::readOwnFile(path, 4096);
        FAIL() << "a file above the bound was read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), 7);
    }
    // The program's own bound is far above a real file and far below what would exhaust memory.
    EXPECT_GE(platform::kMaxOwnFileBytes, qint64(100) * 1024 * 1024);
    EXPECT_LE(platform::kMaxOwnFileBytes, qint64(1024) * 1024 * 1024);
}

// Trace.txt and notes.txt are two hard links to one inode, so writing in place under one name
// would change what the other shows. appendOwnFile must therefore give Trace.txt an inode of its
// own, both when it appends and when it rewrites.
TEST(OwnFile, AFileWithASecondNameIsNeitherGrownNorCutInPlace) {
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    const QString path = dir.filePath(QStringLiteral("Trace.txt"));
    for (const bool truncate : {false, true}) {
        SCOPED_TRACE(truncate ? "rewriting" : "appending");
        // The second pass finds the file left by the first, and link fails on a name that exists.
        QFile::remove(path);
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("someone's notes\r\n");
        f.close();
        ASSERT_EQ(::link(other.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
        ASSERT_EQ(platform::linkCount(path), 2);
        platform::appendOwnFile(path, "a trace line\r\n", truncate);
        EXPECT_EQ(Place::contents(other), QByteArray("someone's notes\r\n"));
        // The shared text is not carried over even when truncate is false: Trace.txt holds just
        // the 14 new bytes.
        EXPECT_EQ(Place::contents(path), QByteArray("a trace line\r\n")) << "a new file starts with the new bytes";
        EXPECT_EQ(platform::linkCount(path), 1);
        EXPECT_EQ(platform::linkCount(other), 1);
        // Once its own, the file is appended to as always.
        platform::appendOwnFile(path, "another\r\n");
        EXPECT_EQ(Place::contents(path), QByteArray("a trace line\r\nanother\r\n"));
    }
}

TEST(OwnFile, StartUpRemovesOnlyThePrintJobFoldersOfItsOwnPattern) {
    QTemporaryDir temp;
    const auto make = [&](const QString& folder, const QStringList& files) {
        EXPECT_TRUE(QDir().mkpath(temp.filePath(folder)));
        for (const QString& f : files) {
            QFile file(temp.filePath(folder + QLatin1Char('/') + f));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    };
    make(QStringLiteral("VEK-Ab12Cd"), {QStringLiteral("job.pdf")});  // a killed print
    make(QStringLiteral("VEK-x9Y8z7"), {});                           // killed before the first page
    make(QStringLiteral("VEK-Ab12C"), {QStringLiteral("job.pdf")});   // another pattern
    make(QStringLiteral("VEKA-Ab12Cd"), {QStringLiteral("job.pdf")});
    make(QStringLiteral("VEK-Zz99Zz"), {QStringLiteral("job.pdf"), QStringLiteral("notes.txt")});  // more than a job
    make(QStringLiteral("VEK-Qq11Qq"), {QStringLiteral("other.pdf")});
    make(QStringLiteral("elsewhere"), {QStringLiteral("job.pdf")});
    // Every one of them left an hour ago, but for one job that prints now.
    const auto age = [&](const QString& path) {
        const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, temp.filePath(path).toLocal8Bit().constData(), hourAgo, AT_SYMLINK_NOFOLLOW), 0);
    };
    // The times are set after the making, because creating a file in a folder sets the folder's
    // own modification time to now.
    for (const char* job : {"VEK-Ab12Cd/job.pdf", "VEK-Ab12C/job.pdf", "VEKA-Ab12Cd/job.pdf", "VEK-Zz99Zz/job.pdf",
                            "VEK-Zz99Zz/notes.txt", "VEK-Qq11Qq/other.pdf", "elsewhere/job.pdf"})
        age(QString::fromLatin1(job));
    for (const char* folder : {"VEK-Ab12Cd", "VEK-x9Y8z7", "VEK-Ab12C", "VEKA-Ab12Cd", "VEK-Zz99Zz", "VEK-Qq11Qq", "elsewhere"})
        age(QString::fromLatin1(folder));
    // Made after the ageing, so folder and file carry the present time. By name and contents it
    // would go like VEK-Ab12Cd; only its age keeps it.
    make(QStringLiteral("VEK-Now123"), {QStringLiteral("job.pdf")});
    // A link of the pattern to a job folder elsewhere is not followed.
    ASSERT_EQ(::symlink(temp.filePath(QStringLiteral("elsewhere")).toLocal8Bit().constData(),
                        temp.filePath(QStringLiteral("VEK-Link00")).toLocal8Bit().constData()),
              0);
    // Two are removed: VEK-Ab12Cd, which holds just job.pdf, and the empty VEK-x9Y8z7. To go, a
    // folder must have the prefix, a hyphen and six letters or digits, hold nothing besides
    // job.pdf and not be fresh. The folder elsewhere meets the last two conditions, so following
    // VEK-Link00 to it could cost a folder that is not the program's own.
    EXPECT_EQ(platform::removeOwnPrintFolders(temp.path(), QStringLiteral("VEK")), 2);
    const QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("VEK-Ab12C"), QStringLiteral("VEK-Link00"), QStringLiteral("VEK-Now123"),
                                 QStringLiteral("VEK-Qq11Qq"), QStringLiteral("VEK-Zz99Zz"), QStringLiteral("VEKA-Ab12Cd"),
                                 QStringLiteral("elsewhere")}));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("elsewhere/job.pdf"))));
    // A folder that holds more than a job must stay whole: its job.pdf may not be removed before
    // notes.txt is noticed.
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("VEK-Zz99Zz/job.pdf"))));
}

TEST(OwnFile, WriteKeepsTheModeOfTheFileItReplaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEK.Ini"));
    platform::writeOwnFile(path, "one\r\n");
    // With the usual umask of 022 a new file would get 0644, and a private temporary file has
    // 0600, so finding 0640 afterwards shows that the mode was carried over from the replaced
    // file.
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0640), 0);
    platform::writeOwnFile(path, "two\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Place::contents(path), QByteArray("two\r\n"));
}

TEST(OwnFile, WriteIntoAReadOnlyFolderSaysSoAndKeepsTheFile) {
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mine.vek"));
    platform::writeOwnFile(path, "kept\r\n");
    // Mode 0500 lets the folder be listed and entered, but no name be added or removed. The file
    // itself stays writable, so writing in place would succeed; the refusal shows that the write
    // needs a new file in the folder. The mode goes back to 0700 before dir is destroyed, since
    // its contents could not be removed otherwise.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
    try {
        platform::writeOwnFile(path, "lost\r\n");
        ADD_FAILURE() << "the write went through";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.problem(), QStringLiteral("could not be written: its folder takes no new files (permission denied)"));
    }
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(Place::contents(path), QByteArray("kept\r\n"));
}

struct ErrnoCase {
    int systemError;
    int number;
    const char* text;  // glibc's own text
};
// The rows are named after the text and not the number, as 61 and 70 each stand in two rows and
// GoogleTest refuses a name used twice in a suite.
VEK_ROW_NAMES(ErrnoCase, return caseName(row.text);)

class SystemErrors : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(SystemErrors, MapToTheTrapsNumberAndTheSystemsText) {
    EXPECT_EQ(platform::errorNumberOf(GetParam().systemError), GetParam().number);
    EXPECT_EQ(platform::systemErrorText(GetParam().systemError), QString::fromLatin1(GetParam().text));
}

// Several system errors may map to one number: a full disk and a used-up quota both give 61, a
// denied permission and a read-only file system both 70. ELOOP gives 75, the number kCases expects
// for links; it is what open reports for a symbolic link under O_NOFOLLOW.
INSTANTIATE_TEST_SUITE_P(Rows, SystemErrors,
                         ::testing::Values(ErrnoCase{ENOSPC, 61, "No space left on device"},
                                           ErrnoCase{EDQUOT, 61, "Disk quota exceeded"},
                                           ErrnoCase{EACCES, 70, "Permission denied"},
                                           ErrnoCase{EROFS, 70, "Read-only file system"},
                                           ErrnoCase{ENOENT, 53, "No such file or directory"},
                                           ErrnoCase{ENOTDIR, 76, "Not a directory"},
                                           ErrnoCase{EIO, 57, "Input/output error"},
                                           ErrnoCase{ELOOP, 75, "Too many levels of symbolic links"}),
    RowName());

struct TempNameCase {
    const char* name;
    bool ours;
};
VEK_ROW_NAMES(TempNameCase, return caseName(row.name);)

class TemporaryNames : public ::testing::TestWithParam<TempNameCase> {};

TEST_P(TemporaryNames, OnlyTheProgramsOwnPatternIsRecognised) {
    EXPECT_EQ(platform::isOwnTemporaryName(QString::fromLatin1(GetParam().name)), GetParam().ours);
}

// A name is the program's own if it has a leading dot, a file name, the save mark and exactly six
// letters or digits at the end. Ab12C is one short, Ab12Cde one too long, and Ab-2Cd has a hyphen
// among its six. The refused rows matter because removeOwnTemporaryFiles deletes files of this
// pattern.
INSTANTIATE_TEST_SUITE_P(Rows, TemporaryNames,
                         ::testing::Values(TempNameCase{".Mine.vek.vek-save-Ab12Cd", true},
                                           TempNameCase{".VEK.Ini.vek-save-000000", true},
                                           TempNameCase{"Mine.vek.vek-save-Ab12Cd", false},  // not hidden
                                           TempNameCase{".Mine.vek.vek-save-Ab12C", false},  // five letters
                                           TempNameCase{".Mine.vek.vek-save-Ab12Cde", false},
                                           TempNameCase{".Mine.vek.vek-save-Ab-2Cd", false},
                                           TempNameCase{".vek-save-Ab12Cd", false},  // no file name
                                           TempNameCase{"Mine.vek.Ab12Cd", false},
                                           TempNameCase{"Mine.vek", false}),
    RowName());

TEST(OwnFile, StartUpCleaningRemovesOnlyTheProgramsOwnLeftovers) {
    QTemporaryDir dir;
    auto put = [&](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    ASSERT_TRUE(put(".Mine.vek.vek-save-Ab12Cd"));
    ASSERT_TRUE(put(".VEK.Ini.vek-save-QQQQQQ"));
    ASSERT_TRUE(put("Mine.vek"));
    ASSERT_TRUE(put("Mine.vek.Ab12Cd"));
    ASSERT_TRUE(put("target"));
    // A link and a folder under the program's pattern are not its files.
    ASSERT_EQ(::symlink(dir.filePath(QStringLiteral("target")).toLocal8Bit().constData(),
                        dir.filePath(QStringLiteral(".Link.vek.vek-save-Zz99Zz")).toLocal8Bit().constData()),
              0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".Dir.vek.vek-save-Yy88Yy")));

    // Four names match the pattern, but only the two regular files count; the link and the folder
    // stay because of their type.
    EXPECT_EQ(platform::removeOwnTemporaryFiles(dir.path()), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".Dir.vek.vek-save-Yy88Yy"), QStringLiteral(".Link.vek.vek-save-Zz99Zz"),
                                 QStringLiteral("Mine.vek"), QStringLiteral("Mine.vek.Ab12Cd"), QStringLiteral("target")}));
}

TEST(OwnFile, TemporaryFilesOfAWriteHaveTheProgramsOwnName) {
    for (const char* name : {"Mine.vek", "VEK.Ini", "Definitions.Ini", "a b.vek"}) {
        const QString path = QStringLiteral("/data/VEK/") + QString::fromLatin1(name);
        const QFileInfo temp(platform::ownTemporaryName(path));
        // The temporary file must lie in the folder of the file it stands for: rename(2) works
        // only within one file system.
        EXPECT_EQ(temp.path(), QStringLiteral("/data/VEK")) << name;
        // Ties the maker of names to the recogniser. If one changed without the other, the
        // leftovers of a killed write would no longer be known as the program's own.
        EXPECT_TRUE(platform::isOwnTemporaryName(temp.fileName())) << temp.fileName().toStdString();
        EXPECT_TRUE(temp.fileName().startsWith(QLatin1Char('.') + QString::fromLatin1(name))) << name;
    }
}

}  // namespace

namespace {

// lstat looks at the name itself, not through a link. A failed call gives 0, so a test that
// expects equal numbers must first check that the one it kept is not 0, or two failures would pass
// as the same file.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(OwnFile, WriteOfTheBytesTheFileHoldsLeavesTheFileInItsPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEK.Ini"));
    platform::writeOwnFile(path, "one\r\ntwo\r\n");
    const ino_t before = inodeOf(path);
    ASSERT_NE(before, 0u);
    // False means that nothing was written. The inode number is the proof: a replaced file would
    // have a new one even with the same bytes under the same name.
    EXPECT_FALSE(platform::writeOwnFileUnlessHeld(path, "one\r\ntwo\r\n"));
    EXPECT_EQ(inodeOf(path), before);
    EXPECT_EQ(Place::contents(path), QByteArray("one\r\ntwo\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("VEK.Ini")});
}

TEST(OwnFile, WriteOfOtherBytesThanTheFileHoldsReplacesIt) {
    // What stands there, then the bytes written: each time the file is written afresh.
    const struct {
        const char* held;
        const char* written;
    } cases[] = {
        {"one\r\ntwo\r\n", "one\r\ntwo\r\nthree\r\n"},  // longer
        {"one\r\ntwo\r\nthree\r\n", "one\r\ntwo\r\n"},  // shorter
        {"one\r\ntwo\r\n", "one\r\ntwO\r\n"},           // as long, one byte other
        {"", "one\r\n"},
        {"one\r\n", ""},
    };
    // In the first row the 10 bytes held are also the first 10 of the 17 written, and the second
    // row is the reverse, so comparing only over the shorter length would take both pairs for
    // equal. The last two rows have nothing on one side.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VEK.Ini"));
        platform::writeOwnFile(path, c.held);
        const ino_t before = inodeOf(path);
        EXPECT_TRUE(platform::writeOwnFileUnlessHeld(path, c.written)) << c.held << " / " << c.written;
        // A file system may reuse an inode number once the old file is gone, so this check relies
        // on the new file being made while the old one still stands.
        EXPECT_NE(inodeOf(path), before) << c.held << " / " << c.written;
        EXPECT_EQ(Place::contents(path), QByteArray(c.written));
    }
}

TEST(OwnFile, WriteOfTheBytesAFileUnderTwoNamesHoldsMakesItAFileOfItsOwn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEK.Ini"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    platform::writeOwnFile(path, "same\r\n");
    ASSERT_EQ(::link(path.toLocal8Bit().constData(), other.toLocal8Bit().constData()), 0);
    // The bytes match, yet true is expected: the file shares its inode with other.txt, so a later
    // change in place would show under both names. The write gives path a new inode and leaves the
    // old one to other.txt.
    EXPECT_TRUE(platform::writeOwnFileUnlessHeld(path, "same\r\n"));
    EXPECT_EQ(platform::linkCount(path), 1);
    EXPECT_EQ(platform::linkCount(other), 1);
    EXPECT_EQ(Place::contents(path), QByteArray("same\r\n"));
}

TEST(OwnFile, WriteOfTheBytesTheFileHoldsInAReadOnlyFolderSaysSoAsAnyWrite) {
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEK.Ini"));
    platform::writeOwnFile(path, "kept\r\n");
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
    try {
        // The bytes are equal, so nothing would have to be written, but the call must still fail
        // as writeOwnFile does in such a folder. Equal bytes may therefore not end the call with
        // false before it is known that the folder takes new files.
        platform::writeOwnFileUnlessHeld(path, "kept\r\n");
        ADD_FAILURE() << "the write was taken as done";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.problem(), QStringLiteral("could not be written: its folder takes no new files (permission denied)"));
    }
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(Place::contents(path), QByteArray("kept\r\n"));
}
