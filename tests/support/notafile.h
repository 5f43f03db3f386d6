#pragma once
// What can stand under a file's name in place of a file of its own: a link to a file, a link to
// nothing, a named pipe, a folder, a device (only root may make one), or a file that also has a
// second name. Made only in the calling test's own temporary folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "platform/ownfile.h"

#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

enum class Standing { Link, DanglingLink, Pipe, Folder, Device, HardLinked };

inline std::string standingName(Standing s) {
    switch (s) {
    case Standing::Link: return "Link";
    case Standing::DanglingLink: return "DanglingLink";
    case Standing::Pipe: return "Pipe";
    case Standing::Folder: return "Folder";
    case Standing::Device: return "Device";
    case Standing::HardLinked: return "HardLinked";
    }
    return "Unknown";
}

// What a write of one of the program's files finds in each kind's place, and the words it refuses
// it with; a file with a second name is no refusal ("") but replaced, the other name keeping its
// bytes.
struct StandingRow {
    Standing standing;
    platform::FileType type;
    const char* problem;
};
inline constexpr StandingRow kStandingRows[] = {
    {Standing::Link, platform::FileType::Link, "is a link, not a file"},
    {Standing::DanglingLink, platform::FileType::Link, "is a link, not a file"},
    {Standing::Pipe, platform::FileType::Pipe, "is a named pipe, not a file"},
    {Standing::Folder, platform::FileType::Folder, "is a folder, not a file"},
    {Standing::Device, platform::FileType::Device, "is a device, not a file"},
    {Standing::HardLinked, platform::FileType::Regular, ""},
};

// Why a kind cannot be made here (nullptr: it can).
inline const char* standingSkipReason(Standing s) {
    return s == Standing::Device && ::geteuid() != 0 ? "making a device node needs root" : nullptr;
}

// Puts the kind at path. A link points at other, and the hard-linked file's second name is other;
// for these two other first holds otherBytes. True when it was made.
inline bool putStanding(const QString& path, Standing s, const QString& other, const QByteArray& otherBytes) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray second = QFile::encodeName(other);
    QDir().mkpath(QFileInfo(path).path());
    QDir().mkpath(QFileInfo(other).path());
    const auto putOther = [&] {
        QFile f(other);
        return f.open(QIODevice::WriteOnly) && f.write(otherBytes) == otherBytes.size();
    };
    switch (s) {
    case Standing::Link: return putOther() && ::symlink(second.constData(), file.constData()) == 0;
    case Standing::DanglingLink: return ::symlink(second.constData(), file.constData()) == 0;
    case Standing::Pipe: return ::mkfifo(file.constData(), 0600) == 0;
    case Standing::Folder: return QDir().mkdir(path);
    case Standing::Device: return ::mknod(file.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // the null device's numbers
    case Standing::HardLinked: return putOther() && ::link(second.constData(), file.constData()) == 0;
    }
    return false;
}

inline QByteArray standingBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}
