#pragma once
// The card files on the real window: a window started in its own home with a settings file (so
// no first start), a small card of marks and text fields of the tests' own, and helpers that
// drive the card chooser from inside its wait loop, as a user would while it is open.
#include "app/tracelog.h"
#include "files/cardfiles.h"
#include "files/cardstate.h"
#include "files/chooser.h"
#include "support/window_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include <ostream>

#include "support/printto.h"

namespace filestest {

inline const QString kBase = QStringLiteral("Orlentide");

// Replaces whatever fields the layout made with `marks` marks and `texts` text fields on the card.
inline void makeFields(MainWindow& w, int marks, int texts) {
    MainControls& c = *w.ui;
    for (forms::LabelArray* arr : {c.AMark.get(), c.AText.get(), c.Highlight.get(), c.SText.get()})
        for (int i : arr->indexes())
            if (i > 0) arr->Unload(i);
    for (int i = 1; i <= marks; ++i) {
        c.AMark->Load(i);
        forms::Label& m = (*c.AMark)(i);
        m.setCaption(QString(QChar(252)));
        m.Move(300.0 + 450 * ((i - 1) % 20), 300.0 + 450 * ((i - 1) / 20), 300, 300);
    }
    for (int i = 1; i <= texts; ++i) {
        c.Highlight->Load(i);
        c.AText->Load(i);
        const double top = 3000.0 + 400 * (i - 1);
        (*c.Highlight)(i).Move(300, top, 3000, 300);
        (*c.AText)(i).Move(300, top, 3000, 300);
    }
    // None of these is the players' names line, which New and Open compose.
    w.doc.NamesField = 0;
    w.files->MNew_Click();
}

// Fills the card as a user would have: ticks, texts, styles, highlights, partner; then SetMod.
inline void fillCard(MainWindow& w) {
    MainControls& c = *w.ui;
    for (int i : {1, 3, 6})
        if (c.AMark->exists(i)) (*c.AMark)(i).setVisible(true);
    auto text = [&](int i, const QString& tag, bool bold, bool italic, bool left, bool high) {
        forms::Label& t = (*c.AText)(i);
        t.setTag(tag);
        t.setCaption(tag);
        t.setFontBold(bold);
        t.setFontItalic(italic);
        t.setAlignment(left ? 0 : 2);
        (*c.Highlight)(i).setVisible(high);
    };
    text(1, QStringLiteral("1NT 15-17 ^s5 && ^h5"), true, false, false, false);
    text(2, QStringLiteral("say \"hi\", A&&B"), false, true, true, true);
    text(4, QStringLiteral("Stayman, transfers"), false, false, false, true);
    w.doc.PartnerName = QStringLiteral("Jo \"Ace\" Smith");
    w.doc.PartnerNumber = QStringLiteral("12345");
    w.files->SetMod();
}

// Runs `act` once the chooser waits for OK or Cancel. Should the action leave the chooser open,
// the chooser is cancelled after a while and the test fails, instead of hanging.
inline void whenChooserWaits(MainWindow& w, std::function<void()> act) {
    static int actions = 0;
    auto* poll = new QTimer(&w);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(poll, &QTimer::timeout, &w, [&w, poll, act, since] {
        if (w.chooser->waiting()) {
            poll->stop();
            poll->deleteLater();
            const int mine = ++actions;
            act();
            QTimer::singleShot(4000, &w, [&w, mine] {
                if (actions == mine && w.chooser->waiting()) {
                    ADD_FAILURE() << "the chooser stayed open";
                    w.chooser->BCancel_Click();
                }
            });
        } else if (since->elapsed() > 10000) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(5);
}

// True when a trace line holding `part` was written (to the log file or still in its buffer).
inline bool traced(MainWindow& w, const QString& part) {
    for (const QString& line : w.trace->buffer())
        if (line.contains(part)) return true;
    QFile f(w.paths.DataFolder + QStringLiteral("/Trace.txt"));
    return f.open(QIODevice::ReadOnly) && QString::fromLatin1(f.readAll()).contains(part);
}

// The chooser's controls, as a user reaches them.
inline void typeName(MainWindow& w, const QString& name) {
    w.ui->TSaveAs->clear();
    QTest::keyClicks(w.ui->TSaveAs, name);
}
inline void pressEnter(MainWindow& w) { QTest::keyClick(w.ui->TSaveAs, Qt::Key_Return); }
inline QPoint rowCentre(MainWindow& w, int row) {
    return w.ui->FileList->visualItemRect(w.ui->FileList->item(row)).center();
}
inline void clickRow(MainWindow& w, int row) {
    QTest::mouseClick(w.ui->FileList->viewport(), Qt::LeftButton, {}, rowCentre(w, row));
}
inline void rightClickRow(MainWindow& w, int row) {
    QTest::mouseClick(w.ui->FileList->viewport(), Qt::RightButton, {}, rowCentre(w, row));
}
inline void clickOK(MainWindow& w) { QTest::mouseClick(w.ui->BOK, Qt::LeftButton); }
inline void clickCancel(MainWindow& w) { QTest::mouseClick(w.ui->BCancel, Qt::LeftButton); }
inline QStringList rows(MainWindow& w) {
    QStringList r;
    for (int i = 0; i < w.ui->FileList->ListCount(); ++i) r << w.ui->FileList->List(i);
    return r;
}

// File > Exit tells the application to quit, and every event loop started after that would end
// at once; a short run of the application's own loop takes that back for the next test.
inline void forgetQuit() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class FilesTest : public WindowTest {
protected:
    void SetUp() override { home.write(QStringLiteral("VEK.Ini"), "' settings\r\n"); }
    void TearDown() override {
        const bool quit = w && w->Ended;
        WindowTest::TearDown();
        if (quit) forgetQuit();
    }
    // Starts the window with a card of its own; the data folder holds no cards yet.
    void startCard(int marks = 6, int texts = 4) {
        start();
        ASSERT_FALSE(ended) << boxTexts().join(QLatin1Char('|')).toStdString();
        makeFields(win(), marks, texts);
        prompts.script.asked.clear();
    }
    // Writes a card file of the current controls under a name, leaving the window's card alone.
    void writeCard(const QString& name, const files::CardData& card) {
        files::saveCardFile(home.abs(files::cardFileName(name)), card, name);
    }
    files::CardData card() { return files::takeCardData(win()); }
    // The blank card New leaves, as the controls give it back.
    files::CardData blank(int marks = 6, int texts = 4) {
        files::CardData b = files::blankCard(marks, texts, false);
        b.version = win().version.AppVersionText;
        return b;
    }
    QString caption() { return win().windowTitle(); }
    int boxes() const { return prompts.script.count(QStringLiteral("msgbox")); }
};

}  // namespace filestest
