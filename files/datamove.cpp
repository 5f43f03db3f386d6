/*
 * Sorts the files of a program folder by name alone into move, copy or leave, and looks for marker
 * names in its listing, ignoring letter case throughout; it touches no file itself.
 */
#include "files/datamove.h"

namespace files {

namespace {

bool holds(const QStringList& names, const char* name) {
    for (const QString& n : names)
        if (n.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

MoveKind moveKindOf(const QString& fileName) {
    const QString lower = fileName.toLower();
    // The readme is the program's own too, but the program folder keeps it: it moves without the delete.
    if (lower.startsWith(QLatin1String("readme"))) return MoveKind::CopyOnly;
    // The exact names must be tested before the general endings below: trace.txt would otherwise
    // match .txt and be copied without the delete.
    if (lower == QLatin1String("definitions.ini") || lower == QLatin1String("vek.ini") ||
        lower.endsWith(QLatin1String(".vek")) || lower == QLatin1String("trace.txt") ||
        lower == QLatin1String("convention card.gif"))
        return MoveKind::Moves;
    if (lower.endsWith(QLatin1String(".txt")) || lower.endsWith(QLatin1String(".gif")) ||
        lower.endsWith(QLatin1String(".bmp")))
        return MoveKind::CopyOnly;
    return MoveKind::Stays;
}

bool isBuildTree(const QStringList& programFiles) { return holds(programFiles, BuildTreeMarker); }

bool isDevelopmentCopy(const QStringList& programFiles) { return holds(programFiles, DevelopmentMarker); }

}  // namespace files
