#pragma once
// The card as the controls hold it, taken out as a CardData and put back: the marks ticked, every
// text field's source text and style bits, the highlights and the partner. Saving, opening and
// the view's rebuild all move the card through these two.
#include "files/cardfile.h"

class MainWindow;

namespace files {

// The card on screen: one entry per mark and per text field up to the highest field number
// (element 0, the hidden template, is never a field), the partner's name and number, and the
// program's version text. A field number without a control counts as unticked and empty.
CardData takeCardData(const MainWindow& w);

// Puts a card on the controls: marks ticked or unticked, each text field's source text as its
// caption, bold, italic, alignment and highlight, fitted to its width (FitText with the centred
// edit box) with its suit symbols shown (SetSym); the partner's name and number. Entries beyond
// the layout's fields are ignored, fields beyond the card's entries are left as they are. The
// name, the modified flag and the names line's composition are the caller's business.
void applyCardData(MainWindow& w, const CardData& card);

}  // namespace files
