#pragma once
// Folders and the file-system statements the program uses. Relative names resolve in the
// current directory, which the program sets to its data folder. Failures raise
// platform::RuntimeError with the runtime's numbers: 53 file not found, 58 file already exists,
// 70 permission denied, 75 path/file access error, 76 path not found.
#include <QDateTime>
#include <QString>

namespace platform {

QString documentsFolder();  // the user's Documents folder as the desktop reports it; "" when there is none
// Where the shipped files (layout templates) are: $VEK_PROGRAM_DIR when set, else ../share/vek beside the
// executable when it holds "Definitions.Ini.15", else the executable's folder.
QString programFolder();

bool setCurrentDirectory(const QString& path);  // false when the folder cannot be entered
QString currentDirectory();

bool fileExists(const QString& name);      // a file (not a folder) of that name exists
QDateTime fileDateTime(const QString& name);  // raises 53 when missing
qint64 fileLength(const QString& name);       // raises 53 when missing

void copyFile(const QString& source, const QString& destination);  // replaces an existing destination
void killFile(const QString& name);
// Moves a file to the desktop's trash, so that it can be got back; where there is no trash it is
// deleted as killFile does (and raises as killFile does).
void trashFile(const QString& name);
void renameFile(const QString& oldName, const QString& newName);   // raises 58 when newName exists

}  // namespace platform
