// Times one keystroke in a text field: from the key press in the open edit box to the field's label
// refitted and the card repainted. The text grows with every key, so the later keys go through the
// narrow font and its half-point steps. Prints the median of several runs.
#include "bench_window.h"
#include "app/frame.h"
#include "app/layoutfile.h"
#include "app/mainwindow.h"
#include "card/texts.h"
#include "files/cardfiles.h"
#include "forms/events.h"
#include "forms/twips.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The field to type into: the layout's first text field, or one of our own when the layout has none.
int prepareField(MainWindow& w) {
    MainControls& c = *w.ui;
    if (c.AText->UBound() >= 1) return 1;
    const int tpp = w.scale.TwipsPerPixel > 0 ? w.scale.TwipsPerPixel : forms::twipsPerPixel();
    w.scale.TextSizeSmall = forms::realizedSize(11, tpp);
    w.scale.TextSizeMedium = forms::realizedSize(14, tpp);
    w.scale.TextSizeLarge = forms::realizedSize(18, tpp);
    c.AText->Load(1);
    c.Highlight->Load(1);
    forms::Label& f = (*c.AText)(1);
    f.setFontName(w.fonts.Normalfont);
    f.setFontSize(w.scale.TextSizeSmall);
    f.setAlignment(2);
    f.Move(600, 600, 3000, 18 * tpp);
    f.setVisible(true);
    w.layout.TextSizeCodes.assign(2, 1);
    w.layout.TabSequence.assign(2, 0);
    return 1;
}

void sendKey(QWidget* to, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

}  // namespace

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 7);
    const int runs = session.runs;
    const int keys = 40;
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_keystroke");
    if (!window) return 1;
    MainWindow& w = *window;
    w.ui->THelp->hide();
    w.ui->P1->setEnabled(true);
    w.activateWindow();
    QCoreApplication::processEvents();
    const int field = prepareField(w);
    forms::TextBox* box = w.ui->CText;

    std::vector<double> runMedians;
    std::vector<double> all;
    for (int r = 0; r < runs; ++r) {
        (*w.ui->AText)(field).setCaption(QString());
        w.texts->SetSym(field);
        w.files->ResetMod();
        w.texts->AText_Click(field);
        QCoreApplication::processEvents();
        std::vector<double> times;
        for (int k = 0; k < keys; ++k) {
            QElapsedTimer t;
            t.start();
            sendKey(box, Qt::Key_W, QStringLiteral("w"));
            w.ui->P1->repaint();  // the label as the card shows it
            times.push_back(t.nsecsElapsed() / 1e3);
        }
        sendKey(box, Qt::Key_Escape, QString(QChar(27)));
        std::sort(times.begin(), times.end());
        runMedians.push_back(times[times.size() / 2]);
        all.insert(all.end(), times.begin(), times.end());
    }
    std::sort(runMedians.begin(), runMedians.end());
    std::sort(all.begin(), all.end());
    std::printf("keystroke in a field (key to label refitted and card repainted): median %.0f us "
                "(run medians %.0f..%.0f us, slowest key %.0f us; %d runs of %d keys)\n",
                runMedians[runMedians.size() / 2], runMedians.front(), runMedians.back(), all.back(), runs, keys);
    w.Ended = true;
    w.close();
    platform::setPrompts(nullptr);
    return 0;
}
