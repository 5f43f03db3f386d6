#pragma once
// Card names. A card name becomes a file name in the data folder and nothing else, so every
// place a name comes in (the chooser, Save As, rename, the command line) checks it here.
#include <QString>

namespace files {

enum class CardNameFault {
    None,
    Blank,              // nothing to name a card with; not reported, the caller treats it as no name
    RefusedCharacter,   // one of / \ : * ? " < >
    ControlCharacter,
    DotName,            // "." or ".." alone: the folder itself or the one above it
    Reserved,           // "$$Tempcard", the card a rebuild of the view uses
};

struct CardNameCheck {
    CardNameFault fault = CardNameFault::None;
    bool ok() const { return fault == CardNameFault::None; }
};

// The characters the chooser refuses, in the order it looks for them.
QString refusedNameCharacters();

// Checks a name a user gave (as the caller has trimmed it or not); the rebuild's own card name is refused.
CardNameCheck checkCardName(const QString& name);
// The same for the program's own names: the rebuild's "$$Tempcard" passes.
CardNameCheck checkInternalCardName(const QString& name);

// The message for a refused name (empty for None and Blank): the chooser's message naming the
// refused characters, or one that says what else is wrong with the name.
QString invalidCardNameMessage(const QString& name, CardNameFault fault);

// Leading and trailing blanks removed (blanks only: other white space is left to the check).
QString trimBlanks(const QString& text);

// The card a command line names: the text after its last "\" (and, file names here being
// separated by "/", after its last "/"), cut before its first "."; "" when that leaves no
// name or one the check refuses. The command line is taken whole and untrimmed.
QString cardNameFromCommandLine(const QString& commandLine);

}  // namespace files
