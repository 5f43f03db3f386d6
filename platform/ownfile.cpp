#include "platform/ownfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Raised for a file over the read limit as well as for ENOMEM and EFBIG.
constexpr int ErrOutOfMemory = 7;
constexpr int ErrDeviceIO = 57;

// System calls take bytes, so each path passes through here first. The result is a temporary: its
// constData() may be used within the same expression only.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The mode must come from lstat for Link to be possible; a mode from stat describes the link's
// target. An all-zero mode matches no test and gives Other.
FileType typeOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileType::Regular;
    if (S_ISLNK(mode)) return FileType::Link;
    if (S_ISDIR(mode)) return FileType::Folder;
    if (S_ISFIFO(mode)) return FileType::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileType::Device;
    if (S_ISSOCK(mode)) return FileType::Socket;
    return FileType::Other;
}

[[noreturn]] void raiseType(const QString& path, FileType type) {
    const QString problem = fileTypeProblem(type);
    throw FileError(ErrPathFile, QStringLiteral("Not a regular file"), problem, path, true);
}

// A failed system call while reading (writing false) or writing a file.
[[noreturn]] void raiseSystem(const QString& path, int err, bool writing) {
    QString problem;
    switch (err) {
    case ENOENT: problem = writing ? QStringLiteral("could not be written: its folder is missing")
                                   : QStringLiteral("is missing"); break;
    case EACCES:
    case EPERM:
        problem = writing ? QStringLiteral("is not writable (permission denied)")
                          : QStringLiteral("is not readable (permission denied)");
        break;
    case ENOSPC: problem = QStringLiteral("could not be written: the disk is full"); break;
    case EDQUOT: problem = QStringLiteral("could not be written: the disk quota is used up"); break;
    case EROFS: problem = QStringLiteral("could not be written: the disk is read-only"); break;
    case EISDIR: problem = fileTypeProblem(FileType::Folder); break;
    case ELOOP: problem = fileTypeProblem(FileType::Link); break;
    case EFBIG: problem = QStringLiteral("could not be written: the file is too large"); break;
    default:
        problem = (writing ? QStringLiteral("could not be written (") : QStringLiteral("could not be read (")) +
                  systemErrorText(err).toLower() + QLatin1Char(')');
    }
    // A write into a folder that is not there is a missing path, not a missing file.
    const int number = writing && err == ENOENT ? ErrPathNotFound : errorNumberOf(err);
    throw FileError(number, systemErrorText(err), problem, path, err == EISDIR || err == ELOOP);
}

// Refuses anything but a regular file (or, when allowed, nothing) under the name, without following it.
FileType checkRegular(const QString& path, bool missingAllowed, bool writing) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) {
        const int err = errno;
        // Only ENOENT counts as nothing there. Other failures, such as a folder that may not be
        // searched, are raised even when a missing file is allowed.
        if (err == ENOENT && missingAllowed) return FileType::Missing;
        raiseSystem(path, err, writing);
    }
    const FileType type = typeOfMode(st.st_mode);
    if (type != FileType::Regular) raiseType(path, type);
    return type;
}

// open() that does not follow a link at the last step nor block on a pipe put there since it was
// looked at; what was opened is checked again to be a regular file.
int openRegular(const QString& path, int flags, bool writing, struct stat* st) {
    // O_NOFOLLOW covers the last step only; links among the folders are still followed. O_NONBLOCK
    // has no effect on later reads and writes of a regular file. The mode 0666 counts only when
    // flags holds O_CREAT, and the umask is taken off it.
    const int fd = ::open(native(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) raiseSystem(path, errno, writing);
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        const FileType type = typeOfMode(st->st_mode);
        ::close(fd);
        // Regular has no problem text, so it is replaced by Other to keep the message complete.
        raiseType(path, type == FileType::Regular ? FileType::Other : type);
    }
    return fd;
}

// write() may take fewer bytes than asked, so the loop moves on by what was taken: of 100 bytes
// with 60 taken, the next call offers the last 40. The descriptor stays the caller's to close,
// also when this throws.
void writeAll(const QString& path, int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseSystem(path, errno, true);
        }
        p += n;
        left -= n;
    }
}

}  // namespace

int linkCount(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0) return 0;
    return int(st.st_nlink);
}

// Any lstat failure gives Missing, so the answer can also mean that the path could not be looked
// at.
FileType fileType(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(native(path).constData(), &st) != 0) return FileType::Missing;
    return typeOfMode(st.st_mode);
}

QString FileError::message() const {
    const QFileInfo info(path_);
    // The three texts go into a single arg() call, so a file name that itself contains "%1" or
    // "%2" is not filled in again.
    return QStringLiteral("'%1' in '%2' %3").arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()), problem_);
}

QString fileTypeProblem(FileType type) {
    switch (type) {
    case FileType::Missing:
    case FileType::Regular: return QString();
    case FileType::Link: return QStringLiteral("is a link, not a file");
    case FileType::Folder: return QStringLiteral("is a folder, not a file");
    case FileType::Pipe: return QStringLiteral("is a named pipe, not a file");
    case FileType::Device: return QStringLiteral("is a device, not a file");
    case FileType::Socket: return QStringLiteral("is a socket, not a file");
    case FileType::Other: break;
    }
    return QStringLiteral("is not a regular file");
}

// System errors without a case here, ELOOP and EISDIR among them, get ErrPathFile, the number
// raiseType uses too.
int errorNumberOf(int systemError) {
    switch (systemError) {
    case ENOENT: return ErrFileNotFound;
    case ENOTDIR: return ErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrPermission;
    case ENOSPC:
    case EDQUOT: return ErrDiskFull;
    case EEXIST: return ErrFileExists;
    case ENAMETOOLONG: return ErrBadFileName;
    case ENOMEM:
    case EFBIG: return ErrOutOfMemory;
    case EIO: return ErrDeviceIO;
    default: return ErrPathFile;
    }
}

QString systemErrorText(int systemError) { return QString::fromLocal8Bit(std::strerror(systemError)); }

QByteArray readOwnFile(const QString& path, qint64 maxBytes) {
    checkRegular(path, false, false);
    struct stat st {};
    const int fd = openRegular(path, O_RDONLY, false, &st);
    // Closes the descriptor before throwing, so it may be called only while fd is open.
    const auto tooLarge = [&] {
        ::close(fd);
        throw FileError(ErrOutOfMemory, QStringLiteral("File too large"),
                        QStringLiteral("is too large (more than %1 MB)").arg(maxBytes / (1024 * 1024)), path);
    };
    // A file of exactly maxBytes is accepted. Testing the size first avoids reserving memory for a
    // file that will be refused.
    if (st.st_size > maxBytes) tooLarge();
    QByteArray out;
    out.reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            raiseSystem(path, err, false);
        }
        if (n == 0) break;
        if (out.size() + n > maxBytes) tooLarge();  // a file that grows while it is read
        out.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return out;
}

namespace {

// A fresh, empty temporary file beside path, open for writing; its name in temp. Raises FileError.
int openTemporary(const QString& path, QString& temp) {
    for (int attempt = 0;; ++attempt) {
        temp = ownTemporaryName(path);
        const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno == EEXIST && attempt < 100) continue;
        const int err = errno;
        if (err == EACCES || err == EPERM)
            throw FileError(errorNumberOf(err), systemErrorText(err),
                            QStringLiteral("could not be written: its folder takes no new files (permission denied)"), path);
        raiseSystem(path, err, true);
    }
}

// Gives the temporary file the mode of the file it replaces, takes its data to the disk when asked,
// and closes it; the file is removed when any of it fails. Raises FileError.
void finishTemporary(int fd, const QString& temp, const QString& path, bool replacing, WriteSync sync) {
    try {
        struct stat old {};
        if (replacing && ::stat(native(path).constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
        // A full disk may only show when the data reach it.
        if (sync == WriteSync::ToDisk && ::fsync(fd) != 0) raiseSystem(path, errno, true);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) raiseSystem(path, errno, true);
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(native(temp).constData());
        throw;
    }
}

// The bytes in a fresh temporary file beside path, on the disk; returns its name. Raises FileError.
QString writeTemporary(const QString& path, const QByteArray& bytes, bool replacing, WriteSync sync) {
    QString temp;
    const int fd = openTemporary(path, temp);
    try {
        writeAll(path, fd, bytes);
    } catch (...) {
        ::close(fd);
        ::unlink(native(temp).constData());
        throw;
    }
    finishTemporary(fd, temp, path, replacing, sync);
    return temp;
}

// The temporary file takes path's name when nothing stands there; false when something does.
bool claimNewName(const QString& temp, const QString& path) {
    if (fileType(path) != FileType::Missing) return false;
    // A link claims the name only while it is free, so nothing put there meanwhile is replaced.
    int linked = ::link(native(temp).constData(), native(path).constData());
    int err = errno;
    if (linked != 0 && (err == EPERM || err == EOPNOTSUPP) && fileType(path) == FileType::Missing) {
        // A disk without links: the name is taken by renaming, as long as it is still free.
        linked = ::rename(native(temp).constData(), native(path).constData());
        err = errno;
    }
    if (linked == 0) return true;
    if (err == EEXIST) return false;
    raiseSystem(path, err, true);
}

// The temporary file takes path's name, over a regular file there. Raises FileError.
void claimName(const QString& temp, const QString& path) {
    // Whatever was put under the name meanwhile is not written over unless it is a regular file.
    checkRegular(path, true, true);
    if (::rename(native(temp).constData(), native(path).constData()) != 0) raiseSystem(path, errno, true);
}

}  // namespace

void writeOwnFile(const QString& path, const QByteArray& bytes, WriteSync sync) {
    const bool replacing = checkRegular(path, true, true) == FileType::Regular;
    const QString temp = writeTemporary(path, bytes, replacing, sync);
    try {
        claimName(temp, path);
    } catch (...) {
        ::unlink(native(temp).constData());
        throw;
    }
}

namespace {

// Whether path is a regular file of this user's own, under this one name, in a folder that takes
// new files, that holds exactly bytes; such a file is taken to the disk (nothing to do when it is
// there already). Anything else, or any failure, says false: the caller writes it afresh.
bool holdsAlready(const QString& path, const QByteArray& bytes) {
    const QByteArray name = native(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool same = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid() &&
        st.st_size == bytes.size()) {
        QByteArray held(bytes.size(), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < held.size()) {
            const ssize_t n = ::read(fd, held.data() + got, size_t(held.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        char more;
        same = got == held.size() && held == bytes && ::read(fd, &more, 1) == 0;
    }
    // A folder that takes no new file would refuse the write: that is still found out by writing.
    const QByteArray folder = native(QFileInfo(path).absolutePath());
    same = same && ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return same;
}

}  // namespace

bool writeOwnFileUnlessHeld(const QString& path, const QByteArray& bytes) {
    if (holdsAlready(path, bytes)) return false;
    writeOwnFile(path, bytes);
    return true;
}

bool ownFileToReplace(const QString& path) { return checkRegular(path, true, true) == FileType::Regular; }

bool writeNewOwnFile(const QString& path, const QByteArray& bytes) {
    if (fileType(path) != FileType::Missing) return false;
    const QString temp = writeTemporary(path, bytes, false, WriteSync::ToDisk);
    bool claimed = false;
    try {
        claimed = claimNewName(temp, path);
    } catch (...) {
        ::unlink(native(temp).constData());
        throw;
    }
    ::unlink(native(temp).constData());
    return claimed;
}

OwnTemporary::OwnTemporary(const QString& beside) {
    const int fd = openTemporary(beside, name_);
    ::close(fd);
}

OwnTemporary::~OwnTemporary() {
    if (!name_.isEmpty()) ::unlink(native(name_).constData());
}

void OwnTemporary::sync(const QString& path, bool replacing) {
    const int fd = ::open(native(name_).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) raiseSystem(path, errno, true);
    finishTemporary(fd, name_, path, replacing, WriteSync::ToDisk);
}

void OwnTemporary::replace(const QString& path) {
    claimName(name_, path);
    name_.clear();
}

bool OwnTemporary::claimNew(const QString& path) {
    if (!claimNewName(name_, path)) return false;
    ::unlink(native(name_).constData());  // the link keeps the file under its new name
    name_.clear();
    return true;
}

void appendOwnFile(const QString& path, const QByteArray& bytes, bool truncate) {
    checkRegular(path, true, true);
    struct stat st {};
    const int fd = openRegular(path, O_WRONLY | O_CREAT | O_APPEND, true, &st);
    if (st.st_nlink > 1) {
        // The file is also some other file under another name: neither cut nor grown in place, it
        // is replaced by a file of its own that starts with these bytes.
        ::close(fd);
        writeOwnFile(path, bytes);
        return;
    }
    try {
        if (truncate && ::ftruncate(fd, 0) != 0) raiseSystem(path, errno, true);
        writeAll(path, fd, bytes);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) raiseSystem(path, errno, true);
}

// For "/a/b.ini" the result is "/a/.b.ini.vek-save-" and six random characters. The name is not
// checked for being free; the O_EXCL in writeOwnFile does that.
QString ownTemporaryName(const QString& path) {
    const QFileInfo info(path);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString temp = info.path() + QStringLiteral("/.") + info.fileName() + QLatin1String(kTempMarker);
    // 62 is the number of characters in letters, 26 + 26 + 10, and must change with it.
    for (int i = 0; i < 6; ++i) temp += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return temp;
}

// Takes a bare file name, not a path. It has to match what ownTemporaryName builds, or leftovers
// would no longer be found.
bool isOwnTemporaryName(const QString& fileName) {
    static const QRegularExpression re(QStringLiteral("^\\..+") + QRegularExpression::escape(QLatin1String(kTempMarker)) +
                                       QStringLiteral("[A-Za-z0-9]{6}$"));
    return re.match(fileName).hasMatch();
}

bool isOwnExportTemporaryName(const QString& fileName) {
    static const QRegularExpression re(QStringLiteral("^\\.vek-export-[A-Za-z0-9]{6}\\.(gif|png|jpg|bmp)$"));
    return re.match(fileName).hasMatch();
}

namespace {
bool ownRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}
}  // namespace

int removeOwnPrintFolders(const QString& tempFolder, const QString& prefix) {
    if (tempFolder.isEmpty() || prefix.isEmpty()) return 0;
    const QRegularExpression re(QLatin1Char('^') + QRegularExpression::escape(prefix) + QStringLiteral("-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = QDir(tempFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!re.match(name).hasMatch()) continue;
        const QString folder = tempFolder + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // A job of another copy of the program that prints now is not touched: a job's folder lives
        // while its pages go to the printer, far less than this.
        const auto recent = [](const struct stat& t) { return t.st_mtime > ::time(nullptr) - kPrintFolderAgeSeconds; };
        if (recent(st)) continue;
        const QStringList inside = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString job = folder + QStringLiteral("/job.pdf");
        if (!(inside.isEmpty() || (inside == QStringList{QStringLiteral("job.pdf")} && ownRegularFile(job)))) continue;
        struct stat jt {};
        if (!inside.isEmpty() && (::lstat(native(job).constData(), &jt) != 0 || recent(jt))) continue;
        if (!inside.isEmpty() && ::unlink(native(job).constData()) != 0) continue;
        if (::rmdir(native(folder).constData()) == 0) ++removed;
    }
    return removed;
}

int removeOwnTemporaryFiles(const QString& folder) {
    if (folder.isEmpty()) return 0;
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isOwnTemporaryName(name) && !isOwnExportTemporaryName(name)) continue;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlink(native(path).constData()) == 0) ++removed;
    }
    return removed;
}

}  // namespace platform
