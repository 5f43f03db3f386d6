#include "files/cardfiles.h"

#include "app/mainwindow.h"
#include "card/texts.h"
#include "platform/prompts.h"

#include <QDate>
#include <QTime>

// The card's modified state, the window caption and the time stamp.
void CardFiles::SetMod() {
    w.Traceit(QStringLiteral("SetMod %1").arg(w.doc.Modified ? 1 : 0));
    w.doc.Modified = true;
    w.menu(QStringLiteral("mpopUndo")).setEnabled(true);
    SetCaption();
}

void CardFiles::ResetMod() {
    w.Traceit(QStringLiteral("ResetMod %1").arg(w.doc.Modified ? 1 : 0));
    if (w.flags.Printing) return;
    w.doc.Modified = false;
    SetCaption();
    w.edit.origindex = 0;
    w.edit.tindex = 0;
    w.edit.EditStartText.clear();
}

bool CardFiles::CheckMod() {
    w.Traceit(QStringLiteral("CheckMod"));
    if (w.flags.Printing) return false;
    if (w.designMode()) {
        ResetMod();
        return false;
    }
    w.texts->commitOpenEdit();
    if (!w.doc.Modified) return false;
    const int answer = platform::MsgBox(QStringLiteral("Do you want to save the current card first?"),
                                        platform::vbYesNoCancel | platform::vbQuestion, QStringLiteral("Unsaved changes"));
    if (answer == platform::vbCancel) return true;
    if (answer == platform::vbYes) {
        MSave_Click();
        return w.doc.Modified;
    }
    ResetMod();
    return false;
}

void CardFiles::SetCaption() {
    if (w.doc.CurrentCardName == QLatin1String("$$Tempcard")) return;
    QString caption = w.doc.CurrentCardName.isEmpty()
                          ? w.version.BaseCaption + QStringLiteral("  (unnamed)")
                          : w.version.BaseCaption + QStringLiteral("  ( ") + w.doc.CurrentCardName + QStringLiteral(" )");
    if (w.doc.Modified) caption += QStringLiteral(" *");
    w.setWindowTitle(caption);
    MakeTimeStamp();
}

void CardFiles::MakeTimeStamp() {
    trapped(w, QStringLiteral("MakeTimeStamp"), [&] {
        if (w.flags.Resizing) return;
        QString text;
        if (!w.doc.CurrentCardName.isEmpty()) text = QStringLiteral("[ ") + w.doc.CurrentCardName + QStringLiteral(" ]  ");
        text += QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral("  ") +
                QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat) + QStringLiteral("    ");
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0) text.insert(amp, QLatin1Char('&'));
        w.ui->Timestamp->setCaption(text);
        PositionTimeStamp();
        w.ui->Copyright->setCaption(QStringLiteral("   [Card design (c) 2026 Dunvar Bridge League; VEK editor (c) 2026]"));
    });
}

void CardFiles::PositionTimeStamp() {
    trapped(w, QStringLiteral("PositionTimeStamp"), [&] {
        if (w.scale.ScaleFactor == 0) return;
        MainControls& c = *w.ui;
        const int tpp = w.scale.TwipsPerPixel;
        c.Timestamp->setFontSize((tpp * 11.0) / 15.0 * w.scale.ScaleFactor);
        c.Testtext->setFont(c.Timestamp->font());
        const double h = c.Testtext->TextHeight(QStringLiteral("|"));
        const double wd = c.Testtext->TextWidth(c.Timestamp->shownText());
        double top = w.scale.CopyrightTop;
        if (top == 0) top = c.P1->Height() - h - 4 * tpp;
        c.Timestamp->Move(c.P1->Width() - wd, top, wd, h);
    });
}

