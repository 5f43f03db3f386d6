#include "files/cardfiles.h"

#include "app/mainwindow.h"
#include "card/cardpicture.h"
#include "card/texts.h"
#include "platform/prompts.h"

#include <QDate>
#include <QDir>
#include <QTime>

void CardFiles::MNew_Click() {
    w.Traceit(QStringLiteral("MNew_Click"));
    if (w.flags.Printing) return;
    if (CheckMod()) return;
    MainControls& c = *w.ui;
    c.CText->hide();
    c.LText->hide();
    w.cardPicture->RestoreBackgroundPicture(false);
    c.P1->Move(0, 0);
    for (int i : c.AMark->indexes())
        if (i > 0) (*c.AMark)(i).setVisible(false);
    for (int i : c.AText->indexes()) {
        if (i == 0) continue;
        forms::Label& t = (*c.AText)(i);
        t.setCaption(QString());
        t.setTag(QString());
        t.setFontBold(w.menu(QStringLiteral("mBold")).Checked());
        t.setFontItalic(false);
        t.setAlignment(2);
        if (c.Highlight->exists(i)) (*c.Highlight)(i).setVisible(false);
    }
    for (int i = c.SText->UBound(); i >= 1; --i)
        if (c.SText->exists(i)) c.SText->Unload(i);
    w.pens.StandardSymbolColors.resize(1);
    w.doc.CurrentCardName.clear();
    w.doc.PartnerName.clear();
    w.doc.PartnerNumber.clear();
    w.texts->SetNames(false);
    ResetMod();
    if (!w.flags.Printing && !w.flags.Resizing) SetCaption();
}

void CardFiles::MOpen_Click() { w.Traceit(QStringLiteral("MOpen_Click")); }
void CardFiles::GetCardFile() { w.Traceit(QStringLiteral("GetCardFile")); }
void CardFiles::MSave_Click() { w.Traceit(QStringLiteral("MSave_Click")); }
void CardFiles::MSaveAs_Click() { w.Traceit(QStringLiteral("MSaveAs_Click")); }

void CardFiles::mDocsFolder_Click() {
    w.Traceit(QStringLiteral("mDocsFolder_Click %1 -> %2").arg(w.paths.ProgramFolder, w.paths.DataFolder));
    QDir().mkpath(w.paths.DataFolder);
}
