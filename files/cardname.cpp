/*
 * Decides whether a text can be a card name, words the message for a refusal, and cuts a card name
 * out of a command line. One private check holds the rules and stops at the first fault; the two
 * public checks differ only in whether the temporary card's name passes. The check trims nothing,
 * so a lone blank passes unless the caller has run trimBlanks first.
 */
#include "files/cardname.h"

#include "files/cardfile.h"

namespace files {

namespace {

CardNameCheck check(const QString& name, bool allowTempCard) {
    if (name.isEmpty())
        return {CardNameFault::Blank};
    // The tests run in a fixed order, so a name with both a slash and a tab is reported as
    // RefusedCharacter.
    const QString refused = refusedNameCharacters();
    for (QChar c : name)
        if (refused.contains(c))
            return {CardNameFault::RefusedCharacter};
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return {CardNameFault::ControlCharacter};
    // With no "/" in it a name cannot climb out of the folder; "." and ".." alone name folders.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {CardNameFault::DotName};
    // Compared without regard to case: on a folder that ignores case it would still be the same file.
    if (!allowTempCard && name.compare(QLatin1String(TempCardName), Qt::CaseInsensitive) == 0)
        return {CardNameFault::Reserved};
    return {};
}

}  // namespace

QString refusedNameCharacters() { return QStringLiteral("/\\:*?\"<>"); }

CardNameCheck checkCardName(const QString& name) { return check(name, false); }

CardNameCheck checkInternalCardName(const QString& name) { return check(name, true); }

QString invalidCardNameMessage(const QString& name, CardNameFault fault) {
    const QString invalid = QLatin1Char('\'') + name + QStringLiteral("' is an invalid file name.");
    switch (fault) {
    case CardNameFault::None:
    case CardNameFault::Blank:
        return QString();
    case CardNameFault::RefusedCharacter:
        return invalid + QStringLiteral("  Names cannot contain any of these characters:  "
                                        "/  :  *  \\  ?  \"  <  >");
    case CardNameFault::ControlCharacter:
        return invalid + QStringLiteral("  Names cannot contain control characters such as tabs or line breaks.");
    case CardNameFault::DotName:
        return invalid + QStringLiteral("  \".\" and \"..\" name folders, not cards.");
    case CardNameFault::Reserved:
        return invalid + QStringLiteral("  The program keeps that name for its own temporary card.");
    }
    // Reached only by a value outside the enumerators, since the switch handles each of them.
    return invalid;
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    // For text of blanks only, start has reached end and the result is empty.
    return text.mid(start, end - start);
}

QString cardNameFromCommandLine(const QString& commandLine) {
    const qsizetype cut = qMax(commandLine.lastIndexOf(QLatin1Char('\\')), commandLine.lastIndexOf(QLatin1Char('/')));
    QString name = commandLine.mid(cut + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return checkCardName(name).ok() ? name : QString();
}

}  // namespace files
