#include "card/namesline.h"

#include "card/textforms.h"

namespace card {

namespace {

// Only blanks count here, as in the rest of the program's text handling; tabs and the like stay.
QString trimBlanks(const QString& s) {
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] == u' ') ++first;
    while (last > first && s[last - 1] == u' ') --last;
    return s.mid(first, last - first);
}

}  // namespace

QString personPart(const QString& name, const QString& number) {
    if (trimBlanks(name).isEmpty()) return QString();
    QString part = name;
    if (!number.isEmpty()) part += QStringLiteral(" #") + number;
    return trimBlanks(part);
}

QString composeNamesLine(const NamesLineInput& in) {
    // The line is a field caption, so names and the card's name go in as source text: an "&" in a
    // name shows as typed and survives saving and reading the card back.
    const QString mine = AmpAdd(personPart(in.myName, in.myNumber));
    const QString partner = AmpAdd(personPart(in.partnerName, in.partnerNumber));

    QString line = in.line;
    if (in.force || line.isEmpty()) line = mine;
    if (mine.isEmpty() && partner.isEmpty()) {
        if (line.isEmpty()) line = AmpAdd(in.cardName);
    } else if (!mine.isEmpty() && !partner.isEmpty() && in.force) {
        line = mine + QStringLiteral(" && ") + partner;
    } else if (mine.isEmpty() && !partner.isEmpty() && (line.isEmpty() || in.force)) {
        line = partner;
    }
    return line;
}

bool isMemberNumber(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

NameEntry splitNameEntry(const QString& answer) {
    NameEntry entry;
    if (answer.isEmpty()) return entry;
    if (answer == QStringLiteral(" ")) {
        entry.action = NameEntry::Action::Delete;
        return entry;
    }
    const QString s = trimBlanks(answer);
    const qsizetype lastBlank = s.lastIndexOf(u' ');
    QString name = s, number;
    if (lastBlank >= 0) {
        name = trimBlanks(s.left(lastBlank));
        number = trimBlanks(s.mid(lastBlank));
    }
    if (!isMemberNumber(number)) {
        name = trimBlanks(name + QLatin1Char(' ') + number);
        number.clear();
    }
    if (name.isEmpty()) return entry;
    entry.action = NameEntry::Action::Set;
    entry.name = name;
    entry.number = number;
    return entry;
}

QString nameEntryDefault(const QString& name, const QString& number) {
    return trimBlanks(name + QLatin1Char(' ') + number);
}

}  // namespace card
