#pragma once
// The players' names line: how it is composed from the user's and the partner's name and member
// number, and how an answer typed into the names dialogs splits into a name and a number. Pure.
#include <QString>

namespace card {

// One person's part of the line: the name, then " #" and the number when there is one, blanks
// removed at both ends. Empty when there is no name: a number is never shown alone.
QString personPart(const QString& name, const QString& number);

struct NamesLineInput {
    QString myName;
    QString myNumber;
    QString partnerName;
    QString partnerNumber;
    QString line;      // the names line's caption as it stands
    QString cardName;  // the card's name, "" for an unnamed card
    bool force = false;
};

// The names line's new caption, in source form. A forced composition (after either person's details
// changed) always rewrites the line; an unforced one (after a card is read or cleared) only fills an
// empty line and keeps a line the user typed or the card stored.
QString composeNamesLine(const NamesLineInput& in);

// What a names dialog's answer asks for.
struct NameEntry {
    enum class Action {
        Keep,    // cancelled, empty, or blanks only: nothing changes
        Delete,  // exactly one blank: the name and the number are cleared
        Set,     // name (never empty) and number (possibly empty) are to be stored
    };
    Action action = Action::Keep;
    QString name;
    QString number;
    bool operator==(const NameEntry&) const = default;
};

// Splits an answer into name and number: the last word is the number when it is numeric,
// otherwise it stays part of the name.
NameEntry splitNameEntry(const QString& answer);

// The answer a names dialog offers: the name, a blank and the number, blanks removed at both ends.
QString nameEntryDefault(const QString& name, const QString& number);

// A member number: one run of the digits 0 to 9.
bool isMemberNumber(const QString& text);

}  // namespace card
