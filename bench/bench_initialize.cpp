// Times Initialize, the layout build driver that every rebuild of the view runs, on the full
// card's layout template: reads the settings and the layout, builds every mark and text field and
// positions the time stamp. Prints the median of several runs.
//
//   bench_initialize [runs]   (default 15; run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "app/frame.h"
#include "files/cardfiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 15);
    const int runs = session.runs;
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_initialize");
    if (!window) return 1;
    MainWindow& w = *window;
    MainControls& c = *w.ui;

    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        // As a rebuild of the view calls it: on a blank card, the picture hidden.
        w.files->ResetMod();
        w.files->MNew_Click();
        c.P1->setVisible(false);
        QElapsedTimer t;
        t.start();
        w.frame->Initialize();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        c.P1->setVisible(true);
        if (w.frame->initStep() != 2900) {
            std::fprintf(stderr, "bench_initialize: Initialize stopped at step %d\n", w.frame->initStep());
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_initialize: %d marks, %d text fields, %d runs; Initialize: median %.1f ms (min %.1f, max %.1f)\n",
                std::max(0, c.AMark->UBound()), std::max(0, c.AText->UBound()), runs, ms[ms.size() / 2], ms.front(),
                ms.back());
    w.Ended = true;
    w.close();
    return 0;
}
