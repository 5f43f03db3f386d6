#pragma once
// The real window on the full card's template, for the view's tests: started as a later run (a
// settings file and the layout file in place), every trace line written at once so that the
// tests can read what ran, and helpers to fill in a card and read the settings file.
#include "app/layoutfile.h"
#include "app/tracelog.h"
#include "card/texts.h"
#include "card/view.h"
#include "files/cardfile.h"
#include "files/cardfiles.h"
#include "files/cardstate.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace viewtest {

// Turns a card into what the file would carry; the version text is not the card's.
inline files::CardData comparable(files::CardData c) {
    c.version.clear();
    return c;
}

}  // namespace viewtest

class ViewWindowTest : public WindowTest {
protected:
    // Starts the window with a settings file (so no first run) and the layout file copied from
    // the template for this screen; extra settings lines may be given. The card's fields are the
    // template's: a test here never passes on a card without them.
    void startView(const QByteArray& settingsLines = QByteArray()) {
        writeViewFiles(settingsLines);
        start();
        ASSERT_FALSE(ended);
        win().flags.TraceAll = true;
        built_ = win().ui->AMark->UBound() >= 3 && win().ui->AText->UBound() >= 2;
        ASSERT_TRUE(built_) << "the layout build made no fields from the template";
        pump();
    }

    // The settings file with the given lines and the layout file for this screen.
    void writeViewFiles(const QByteArray& settingsLines) {
        home.write(QStringLiteral("VEK.Ini"), "' settings\r\n" + settingsLines);
        const QString tpl = home.program() + QLatin1Char('/') + app::templateFileName(forms::twipsPerPixel());
        QFile f(tpl);
        if (f.open(QIODevice::ReadOnly))
            home.write(QStringLiteral("Definitions.Ini"), f.readAll());
        else
            ADD_FAILURE() << "the layout template " << tpl.toStdString() << " cannot be read";
    }

    // True when the layout build made the card's fields from the layout file.
    bool layoutBuilt() const { return built_; }

    // The first text field of a text size code; 0 when there is none.
    int firstFieldOfCode(int code) {
        const std::vector<int>& codes = win().layout.TextSizeCodes;
        for (int i = 1; i < int(codes.size()); ++i)
            if (codes[i] == code) return i;
        return 0;
    }

    // A card with something of every kind: ticks, texts with "&" and a suit, bold, italic,
    // left-justified, a highlight, a partner; named and modified.
    void fillCard(const QString& name = QStringLiteral("Club")) {
        MainWindow& w = win();
        MainControls& c = *w.ui;
        (*c.AMark)(1).setVisible(true);
        (*c.AMark)(3).setVisible(true);
        auto text = [&](int i, const QString& source, bool bold, bool italic, int align, bool hilite) {
            forms::Label& t = (*c.AText)(i);
            t.setCaption(source);
            t.setTag(source);
            t.setFontBold(bold);
            t.setFontItalic(italic);
            t.setAlignment(align);
            if (c.Highlight->exists(i)) (*c.Highlight)(i).setVisible(hilite);
            w.texts->SetSym(i);
        };
        text(1, QStringLiteral("1NT && 2^s"), true, false, 2, true);
        text(2, QStringLiteral("Left \"quoted\""), false, true, 0, false);
        w.doc.PartnerName = QStringLiteral("Pat \"P\" O'Neil");
        w.doc.PartnerNumber = QStringLiteral("N123");
        w.doc.CurrentCardName = name;
        w.files->SetMod();
    }

    files::CardData card() { return viewtest::comparable(files::takeCardData(win())); }

    // The value of a settings line ("Zoom=5  'comment" gives "5"); a null string when absent.
    QString setting(const QString& key) {
        const QString text = QString::fromLatin1(home.read(QStringLiteral("VEK.Ini")));
        for (const QString& raw : text.split(QStringLiteral("\r\n"))) {
            if (!raw.startsWith(key + QLatin1Char('='), Qt::CaseInsensitive)) continue;
            QString v = raw.mid(key.size() + 1);
            const qsizetype cut = v.indexOf(QLatin1Char('\''));
            if (cut >= 0) v.truncate(cut);
            return v.trimmed();
        }
        return QString();
    }

    // Trace lines (without their time stamps) written since the last mark.
    void markTrace() { traceMark_ = allTrace().size(); }
    QStringList traceSinceMark() { return allTrace().mid(traceMark_); }
    int countSinceMark(const QString& message) { return int(traceSinceMark().count(message)); }

private:
    QStringList allTrace() {
        QStringList out;
        const QString text = QString::fromLatin1(home.read(QStringLiteral("Trace.txt")));
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            // "00000.00 message"
            if (line.size() >= 9 && line[5] == QLatin1Char('.') && line[8] == QLatin1Char(' '))
                out << line.mid(9);
        }
        return out;
    }
    bool built_ = false;
    qsizetype traceMark_ = 0;
};
