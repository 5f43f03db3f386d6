#include "platform/folders.h"

#include "platform/errors.h"
#include "platform/ownfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace platform {

namespace {

[[noreturn]] void fileNotFound() { raise(ErrFileNotFound, QStringLiteral("File not found")); }
[[noreturn]] void fileExistsAlready() { raise(ErrFileExists, QStringLiteral("File already exists")); }
[[noreturn]] void permissionDenied() { raise(ErrPermission, QStringLiteral("Permission denied")); }
[[noreturn]] void accessError() { raise(ErrPathFile, QStringLiteral("Path/File access error")); }
[[noreturn]] void pathNotFound() { raise(ErrPathNotFound, QStringLiteral("Path not found")); }

// Raises 53 for an empty name, a missing file and also a folder, since isFile() accepts none of
// them.
QFileInfo existingFile(const QString& name) {
    QFileInfo info(name);
    if (name.isEmpty() || !info.isFile())
        fileNotFound();
    return info;
}

// The folder a new file would go into must exist and take files.
void checkTargetFolder(const QString& name) {
    // The name is made absolute first, so a bare "a.txt" is checked against the current directory.
    const QFileInfo folder(QFileInfo(name).absolutePath());
    if (!folder.isDir())
        pathNotFound();
    if (!folder.isWritable())
        permissionDenied();
}

}  // namespace

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString programFolder() {
    // The override wins without a look for the template file; a relative value is resolved against
    // the current directory at each call.
    const QString override = qEnvironmentVariable("VEK_PROGRAM_DIR");
    if (!override.isEmpty())
        return QDir::cleanPath(QDir(override).absolutePath());
    const QDir exeDir(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(exeDir.filePath(QStringLiteral("../share/vek")));
    if (QFileInfo(QDir(installed).filePath(QStringLiteral("Definitions.Ini.15"))).isFile())
        return installed;
    return QDir::cleanPath(exeDir.absolutePath());
}

bool setCurrentDirectory(const QString& path) { return !path.isEmpty() && QDir::setCurrent(path); }

QString currentDirectory() { return QDir::currentPath(); }

bool fileExists(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }

QDateTime fileDateTime(const QString& name) { return existingFile(name).lastModified(); }

qint64 fileLength(const QString& name) { return existingFile(name).size(); }

// Copies through a temporary file renamed over the destination, so a failed copy keeps the old one.
// Only regular files are copied or replaced; a link at either name is not followed.
void copyFile(const QString& source, const QString& destination) {
    // Checked before the destination, so a missing source gives 53 even when the target folder is
    // bad too.
    existingFile(source);
    checkTargetFolder(destination);
    writeOwnFile(destination, readOwnFile(source));  // a folder at destination: 75, "is a folder, not a file"
}

void killFile(const QString& name) {
    existingFile(name);
    // Deleting an entry needs write access to its folder, not to the file itself.
    checkTargetFolder(name);
    if (!QFile::remove(name))
        permissionDenied();
}

void trashFile(const QString& name) {
    existingFile(name);
    if (QFile::moveToTrash(name))
        return;
    killFile(name);
}

// One rename(2) in the same file system, never a copy: whatever stands under the new name (a link
// too, dangling or not) is refused and not followed.
void renameFile(const QString& oldName, const QString& newName) {
    if (oldName.isEmpty() || fileType(oldName) == FileType::Missing)
        fileNotFound();
    const auto refuseTarget = [&](FileType type) {
        if (type == FileType::Regular)
            fileExistsAlready();
        throw FileError(ErrFileExists, QStringLiteral("File already exists"), fileTypeProblem(type), newName);
    };
    if (const FileType there = fileType(newName); there != FileType::Missing)
        refuseTarget(there);
    checkTargetFolder(newName);
    checkTargetFolder(oldName);
    const QByteArray from = QFile::encodeName(oldName);
    const QByteArray to = QFile::encodeName(newName);
    int done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace form: the name was looked at just above.
        if (fileType(newName) == FileType::Missing)
            done = ::rename(from.constData(), to.constData());
        else
            errno = EEXIST;
    }
    if (done == 0)
        return;
    if (errno == EEXIST)
        refuseTarget(fileType(newName));
    if (errno == EACCES || errno == EPERM)
        permissionDenied();
    accessError();
}

}  // namespace platform
