#pragma once
// Which files of an older installation's program folder go into the data folder on the first
// start, and how. The program folder may hold other people's files too: only the files this
// program writes there leave it; other texts and pictures are copied and stay where they are.
#include <QString>
#include <QStringList>

namespace files {

enum class MoveKind {
    Stays,     // not taken: not one of the program's files, pictures or texts
    Moves,     // the program's own: copied, then deleted from the program folder once the copy checks out
    CopyOnly,  // copied; the program folder keeps it
};

// By the file's name alone (any letter case); hidden names and links are the caller's to leave out.
MoveKind moveKindOf(const QString& fileName);

// A folder the program was built in holds this file; a build tree is no older installation.
inline constexpr char BuildTreeMarker[] = "CMakeCache.txt";
// While a development copy holds this file, nothing is deleted from its program folder.
inline constexpr char DevelopmentMarker[] = "marvolt.frm";

// Whether the program folder's listing shows a build tree or a development copy (markers in any letter case).
bool isBuildTree(const QStringList& programFiles);
bool isDevelopmentCopy(const QStringList& programFiles);

}  // namespace files
