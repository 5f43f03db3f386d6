/*
 * Moves a card between the window's controls and a CardData. Fields are numbered from 1 in the
 * control arrays but from 0 in the vectors, so field i sits at index i - 1 in both directions.
 * Taking changes nothing on screen; applying writes to the document and the controls but leaves
 * the card's name alone.
 */
#include "files/cardstate.h"

#include "app/mainwindow.h"
#include "card/texts.h"

#include <algorithm>

namespace files {

CardData takeCardData(const MainWindow& w) {
    const MainControls& c = *w.ui;
    CardData card;
    card.version = w.version.AppVersionText;
    card.partnerName = w.doc.PartnerName;
    card.partnerNumber = w.doc.PartnerNumber;
    // With element 0 left out, the highest index is also the number of fields; max keeps a
    // negative bound from turning into a huge size.
    const int marks = std::max(0, c.AMark->UBound());
    card.marks.assign(std::size_t(marks), false);
    for (int i = 1; i <= marks; ++i)
        if (const forms::Label* m = c.AMark->get(i)) card.marks[std::size_t(i - 1)] = m->Visible();
    const int texts = std::max(0, c.AText->UBound());
    card.texts.assign(std::size_t(texts), TextEntry{});
    for (int i = 1; i <= texts; ++i) {
        const forms::Label* t = c.AText->get(i);
        if (!t) continue;
        TextEntry& e = card.texts[std::size_t(i - 1)];
        // The tag is read rather than the caption, because the tag is where applyCardData keeps
        // the source text.
        e.text = t->Tag();
        e.bold = t->font().Bold;
        e.italic = t->font().Italic;
        e.leftJustified = t->Alignment() == 0;
        const forms::Label* h = c.Highlight->get(i);
        e.highlighted = h && h->Visible();
    }
    return card;
}

void applyCardData(MainWindow& w, const CardData& card) {
    MainControls& c = *w.ui;
    w.doc.PartnerName = card.partnerName;
    w.doc.PartnerNumber = card.partnerNumber;
    const int marks = std::min(int(card.marks.size()), c.AMark->UBound());
    for (int i = 1; i <= marks; ++i)
        if (forms::Label* m = c.AMark->get(i)) m->setVisible(card.marks[std::size_t(i - 1)]);
    // A card with 12 entries on a layout of 10 fields sets 10.
    const int texts = std::min(int(card.texts.size()), c.AText->UBound());
    for (int i = 1; i <= texts; ++i) {
        forms::Label* t = c.AText->get(i);
        if (!t) continue;
        const TextEntry& e = card.texts[std::size_t(i - 1)];
        t->setFontBold(e.bold);
        t->setFontItalic(e.italic);
        t->setAlignment(e.leftJustified ? 0 : 2);
        if (forms::Label* h = c.Highlight->get(i)) h->setVisible(e.highlighted);
        t->setCaption(e.text);
        t->setTag(e.text);
        w.texts->FitText(*c.CText, i);
        w.texts->SetSym(i);
    }
}

}  // namespace files
