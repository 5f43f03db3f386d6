#include "files/cardname.h"

#include "files/cardfile.h"

namespace files {

namespace {

CardNameCheck check(const QString& name, bool allowTempCard) {
    if (name.isEmpty())
        return {CardNameFault::Blank};
    const QString refused = refusedNameCharacters();
    for (QChar c : name)
        if (refused.contains(c))
            return {CardNameFault::RefusedCharacter};
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return {CardNameFault::ControlCharacter};
    if (name.contains(QLatin1String("..")))
        return {CardNameFault::DotDot};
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
    switch (fault) {
    case CardNameFault::None:
    case CardNameFault::Blank:
        return QString();
    case CardNameFault::RefusedCharacter:
    case CardNameFault::ControlCharacter:
        return QLatin1Char('\'') + name +
               QStringLiteral("' is an invalid file name.  Names cannot contain any of these characters:  "
                              "/  :  *  \\  ?  \"  <  >");
    case CardNameFault::DotDot:
    case CardNameFault::Reserved:
        break;
    }
    return QLatin1Char('\'') + name + QStringLiteral("' is an invalid file name.");
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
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
