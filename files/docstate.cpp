/*
 * Keeps the card's modified flag, the window title and the printed time stamp in step. SetMod and
 * ResetMod change the flag and then call SetCaption, which rebuilds the title and goes on to
 * MakeTimeStamp and PositionTimeStamp, so a change of state also renews the stamp's date and time.
 * CheckMod is the question to ask before leaving a card: it gathers pending edits, may prompt and
 * save, and answers whether to stay. The shared state lives in the main window; the card methods
 * run inside trapped, while the docstate functions only build text.
 */
#include "files/docstate.h"

#include "files/cardfiles.h"

#include "app/mainwindow.h"
#include "card/texts.h"
#include "platform/prompts.h"

#include <QDate>
#include <QLocale>
#include <QTime>

// The card's modified state, the window caption and the time stamp.

namespace {

const QString kTempCard = QStringLiteral("$$Tempcard");

QString flag01(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// The time of day in the system's own form, with seconds and without a time zone.
QString timeOfDay(const QTime& t) {
    const QLocale loc = QLocale::system();
    QString format = loc.timeFormat(QLocale::LongFormat);
    // In a Qt time format "t" stands for the time zone, which a bare QTime lacks; "HH:mm:ss t"
    // becomes "HH:mm:ss" once the trim takes the blank left behind.
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    if (!format.contains(QLatin1Char('s'))) format = loc.timeFormat(QLocale::ShortFormat) + QStringLiteral(":ss");
    return loc.toString(t, format);
}

}  // namespace

void CardFiles::SetMod() {
    trapped(w, QStringLiteral("SetMod"), [&] {
        w.Traceit(QStringLiteral("SetMod ") + flag01(w.doc.Modified));
        w.doc.Modified = true;
        w.menus.mpopUndo->setEnabled(true);
        // Comes after the flag is set, because SetCaption reads it to add the " *".
        SetCaption();
    });
}

void CardFiles::ResetMod() {
    trapped(w, QStringLiteral("ResetMod"), [&] {
        w.Traceit(QStringLiteral("ResetMod ") + flag01(w.doc.Modified));
        // While printing, the flag, the title and the edit state all stay as they are.
        if (w.flags.Printing) return;
        w.doc.Modified = false;
        SetCaption();
        // Index 0 means no field is being edited, so CheckMod will not compare a field with a
        // stale start text.
        w.edit.origindex = 0;
        w.edit.tindex = 0;
        w.edit.EditStartText.clear();
    });
}

// Returns true when the caller must stay on the card, false when it may go on.
bool CardFiles::CheckMod() {
    // An error on the way cancels: leaving the card must never cost it unasked.
    bool cancel = true;
    trapped(w, QStringLiteral("CheckMod"), [&] {
        const bool design = w.designMode();
        w.Traceit(QStringLiteral("CheckMod %1, %2, %3")
                      .arg(flag01(w.doc.Modified), flag01(w.flags.Printing),
                           design ? QStringLiteral("True") : QStringLiteral("False")));
        if (w.flags.Printing) {
            cancel = false;
            return;
        }
        // Design mode asks nothing: the modified mark is dropped and the caller may go on.
        if (design) {
            ResetMod();
            cancel = false;
            return;
        }
        MainControls& c = *w.ui;
        // Both handlers run before Modified is tested, so that a change they record is still
        // counted.
        if (c.CText->Visible()) w.texts->CText_LostFocus();
        if (c.LText->Visible()) w.texts->Ltext_LostFocus();
        // An edit that was changed but never committed still counts as a change.
        const int open = w.edit.origindex;
        // The exists test must come before the element is fetched, since fetching an index that is
        // not loaded raises error 340.
        if (open > 0 && c.AText->exists(open) && (*c.AText)(open).Tag() != w.edit.EditStartText) SetMod();
        if (!w.doc.Modified) {
            cancel = false;
            return;
        }
        const int answer = platform::MsgBox(QStringLiteral("Do you want to save the current card first?"),
                                            platform::vbYesNoCancel | platform::vbQuestion,
                                            QStringLiteral("Unsaved changes"));
        if (answer == platform::vbYes) {
            MSave_Click();
            cancel = w.doc.Modified;  // still modified: the save was cancelled
        } else if (answer == platform::vbNo) {
            // Only No drops the changes; any other answer but Yes leaves cancel true and the flag
            // set.
            cancel = false;
            ResetMod();
        }
    });
    return cancel;
}

void CardFiles::SetCaption() {
    trapped(w, QStringLiteral("SetCaption"), [&] {
        w.Traceit(QStringLiteral("SetCaption"));
        const QString& name = w.doc.CurrentCardName;
        // Under this name the title keeps its last text, but the time stamp below is still remade.
        if (name != kTempCard) {
            QString caption = name.isEmpty() ? w.version.BaseCaption + QStringLiteral("  (unnamed)")
                                             : w.version.BaseCaption + QStringLiteral("  ( ") + name + QStringLiteral(" )");
            if (w.doc.Modified) caption += QStringLiteral(" *");
            w.setWindowTitle(caption);
        }
        MakeTimeStamp();
    });
}

QString docstate::timeStampText(const QString& cardName, const QDateTime& when) {
    QString text;
    if (!cardName.isEmpty()) text = QStringLiteral("[ ") + cardName + QStringLiteral(" ]  ");
    text += QLocale::system().toString(when.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
            timeOfDay(when.time()) + QStringLiteral("    ");
    // The label takes a single "&" as an access-key mark; doubled, each one shows.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

QString docstate::creditLine() {
    return QStringLiteral("   [Card design (c) 2026 Dunvar Bridge League; VEK editor (c) 2026]");
}

void CardFiles::MakeTimeStamp() {
    trapped(w, QStringLiteral("MakeTimeStamp"), [&] {
        w.Traceit(QStringLiteral("MakeTimeStamp"));
        if (w.flags.Resizing) return;
        w.ui->Timestamp->setCaption(docstate::timeStampText(w.doc.CurrentCardName, QDateTime::currentDateTime()));
        // The caption must be set first, as its measured width decides where the label starts.
        PositionTimeStamp();
        w.ui->Copyright->setCaption(docstate::creditLine());
    });
}

void CardFiles::PositionTimeStamp() {
    trapped(w, QStringLiteral("PositionTimeStamp"), [&] {
        if (w.scale.ScaleFactor == 0) return;  // no layout yet
        w.Traceit(QStringLiteral("PositionTimeStamp"));
        MainControls& c = *w.ui;
        forms::Label& stamp = *c.Timestamp;
        const int tpp = w.scale.TwipsPerPixel;
        // The size follows the screen and the zoom: 15 twips per pixel at scale 1 gives 11, and 12
        // twips per pixel gives 8.8.
        stamp.setFontSize(double(tpp * 11) / 15.0 * w.scale.ScaleFactor);
        // Testtext serves as the ruler: it must take on the stamp's name, size and weight before
        // anything is measured.
        forms::Font& measure = c.Testtext->font();
        measure.setName(stamp.font().Name);
        measure.setSize(stamp.font().Size);
        measure.Bold = stamp.font().Bold;
        const double h = c.Testtext->TextHeight(QStringLiteral("|"));
        const double wd = c.Testtext->TextWidth(stamp.Caption());
        const double left = c.P1->ScaleWidth() - wd;
        const double top = w.scale.CopyrightTop != 0 ? w.scale.CopyrightTop : c.P1->Height() - h - 4 * tpp;
        stamp.Move(left, top, wd, h);
    });
}
