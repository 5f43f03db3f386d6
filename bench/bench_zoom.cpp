// Times one zoom step, the whole rebuild of the view, on the full card's layout template with a
// filled-in card: prints the median of several runs, zooming in and out alternately between two
// levels.
//
//   bench_zoom [runs]        (default 15; run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "card/view.h"
#include "files/cardfiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 15);
    const int runs = session.runs;
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_zoom");
    if (!window) return 1;
    MainWindow& w = *window;

    // Something on the card to carry across: every third mark ticked, every text field filled.
    MainControls& c = *w.ui;
    for (int i = 1; i <= c.AMark->UBound(); i += 3)
        if (c.AMark->exists(i)) (*c.AMark)(i).setVisible(true);
    for (int i = 1; i <= c.AText->UBound(); ++i) {
        if (!c.AText->exists(i)) continue;
        const QString text = QStringLiteral("2^c %1 && more").arg(i);
        (*c.AText)(i).setCaption(text);
        (*c.AText)(i).setTag(text);
    }
    w.doc.CurrentCardName = QStringLiteral("Bench");
    w.files->SetMod();

    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        if (r % 2 == 0)
            w.view->MZoomIn_Click();
        else
            w.view->MZoomOut_Click();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_zoom: %d marks, %d text fields, %d runs; one zoom step (the whole rebuild): median %.1f ms "
                "(min %.1f, max %.1f)\n",
                std::max(0, c.AMark->UBound()), std::max(0, c.AText->UBound()), runs, ms[ms.size() / 2], ms.front(),
                ms.back());
    w.Ended = true;
    w.close();
    return 0;
}
