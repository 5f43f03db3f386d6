#pragma once
// The program's own files (settings, layout, cards, the trace log, the shipped templates): only a
// regular file is ever read or replaced. A link, a named pipe, a device or a folder standing under one
// of these names is not opened, not followed and not written over; reads are bounded in size; every
// failure carries the system's reason, phrased so that a message can say what is wrong with the file.
#include "platform/errors.h"

#include <QByteArray>
#include <QString>

namespace platform {

// What stands at a path, looked at without following a link.
enum class FileType { Missing, Regular, Link, Folder, Pipe, Device, Socket, Other };
FileType fileType(const QString& path);
// How many names the thing at path has (0 when there is none). A file of the program with more than
// one is shared with some other file: it is replaced by a rename, never written in place.
int linkCount(const QString& path);

// Far above any real file of the program: a card of 32,767 fields with texts of 8,000 characters each.
inline constexpr qint64 kMaxOwnFileBytes = qint64(256) * 1024 * 1024;

// A file of the program that cannot be read or written. number() and description() are the error
// number and the system's own text; problem() says what is wrong with the file, to follow its quoted
// name in a message: "is a folder, not a file", "is not readable (permission denied)",
// "could not be written: the disk is full".
class FileError : public RuntimeError {
public:
    FileError(int number, const QString& description, const QString& problem, const QString& path,
              bool notAFile = false)
        : RuntimeError(number, description), problem_(problem), path_(path), notAFile_(notAFile) {}
    const QString& problem() const { return problem_; }
    const QString& path() const { return path_; }  // the file the problem is with
    // The problem is what stands under the name (a link, a folder, a pipe, ...), not the disk or
    // the permissions: problem() is then one of fileTypeProblem's phrases.
    bool notAFile() const { return notAFile_; }
    // "'Definitions.Ini' in '/home/jo/Documents/VEK' is a link, not a file"
    QString message() const;

private:
    QString problem_;
    QString path_;
    bool notAFile_;
};

// "is a link, not a file" and the like; empty for Missing and Regular.
QString fileTypeProblem(FileType type);
// The error number the error traps use for a system error number (ENOSPC gives 61, EACCES 70, ...).
int errorNumberOf(int systemError);
// The system's own text for a system error number.
QString systemErrorText(int systemError);

// Reads a whole regular file of at most maxBytes. Raises FileError: 53 when there is none, 75 when
// something else stands under the name, 70 when it cannot be read, 7 when it is larger than maxBytes.
QByteArray readOwnFile(const QString& path, qint64 maxBytes = kMaxOwnFileBytes);

// How far a write goes before it returns: to the disk, or only into the system's cache, for a
// scratch file that is read back and removed at once (a full disk may then go unnoticed).
enum class WriteSync { ToDisk, CacheOnly };

// Writes bytes as path through a temporary file in the same folder that is renamed over it, so that a
// failed write keeps the previous file. Only a regular file (or nothing) is replaced. Raises FileError.
void writeOwnFile(const QString& path, const QByteArray& bytes, WriteSync sync = WriteSync::ToDisk);

// writeOwnFile, unless path is a regular file of this user's own under no other name, in a folder
// that takes new files, that holds exactly bytes already: that file is only taken to the disk, and
// keeps its place. For a file written again and again with mostly the same bytes. Returns whether
// it was written. Raises FileError as writeOwnFile does.
bool writeOwnFileUnlessHeld(const QString& path, const QByteArray& bytes);

// What writeOwnFile finds under path: true for a regular file it would replace, false for nothing;
// anything else raises the FileError the write would raise, so that a caller can refuse it before
// asking whether to replace it.
bool ownFileToReplace(const QString& path);

// Writes bytes as a new file path, the same way, but never over anything: false (and nothing written)
// when something already stands under the name. Raises FileError.
bool writeNewOwnFile(const QString& path, const QByteArray& bytes);

// A temporary file beside a file to be written, made empty, for a writer that writes it by name (a
// PDF printer) instead of handing over bytes; it then takes the file's name the way writeOwnFile or
// writeNewOwnFile give one. Removed when it has not taken a name by the time it goes. Raises FileError.
class OwnTemporary {
public:
    explicit OwnTemporary(const QString& beside);
    ~OwnTemporary();
    OwnTemporary(const OwnTemporary&) = delete;
    OwnTemporary& operator=(const OwnTemporary&) = delete;
    QString name() const { return name_; }
    // Its data to the disk, with the mode of the file it will replace (when replacing).
    void sync(const QString& path, bool replacing);
    // Takes path's name over a regular file there (or none).
    void replace(const QString& path);
    // Takes path's name when nothing stands there; false (and still temporary) when something does.
    bool claimNew(const QString& path);

private:
    QString name_;
};

// Appends (or, with truncate, rewrites in place) a regular file, created when missing; never through
// a link. A file with more than one name is not written in place: a new file of these bytes takes
// its name. Raises FileError.
void appendOwnFile(const QString& path, const QByteArray& bytes, bool truncate = false);

// The temporary files of writeOwnFile are named "." + the file's name + kTempMarker + six letters or
// digits, so that they are recognisably the program's own.
inline constexpr char kTempMarker[] = ".vek-save-";
bool isOwnTemporaryName(const QString& fileName);
QString ownTemporaryName(const QString& path);  // a fresh temporary name beside path
// The temporary file an image export wrote before exports went through writeOwnFile:
// ".vek-export-" + six letters or digits + the format's extension. Such leftovers are still removed.
bool isOwnExportTemporaryName(const QString& fileName);
// Removes the temporary files a killed write or export left in folder: regular files of this user
// with such a name, and nothing else. Returns how many were removed.
int removeOwnTemporaryFiles(const QString& folder);
// Removes the private folders a killed print job left in tempFolder: folders of this user named
// prefix + "-" + six letters or digits that hold nothing but the job's "job.pdf" of this user, and
// that nothing has written to for kPrintFolderAgeSeconds. Returns how many were removed.
inline constexpr long kPrintFolderAgeSeconds = 15 * 60;
int removeOwnPrintFolders(const QString& tempFolder, const QString& prefix);

}  // namespace platform
