// Times one auto-adjust of every field of the full card's layout template and one entry into
// design mode (leaving it again between runs, untimed): prints the medians of several runs.
//
//   bench_design [runs]      (default 15; run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "design/designer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 15);
    const int runs = session.runs;
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_design");
    if (!window) return 1;
    MainWindow& w = *window;
    MainControls& c = *w.ui;

    std::vector<double> entry, adjust;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        w.designer->MShowShapes_Click();
        entry.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!w.designMode()) {
            std::fprintf(stderr, "bench_design: design mode did not start\n");
            return 1;
        }
        t.restart();
        w.designer->MAutoAdjust_Click();
        adjust.push_back(double(t.nsecsElapsed()) / 1e6);
        w.designer->MShowShapes_Click();
    }
    std::printf("bench_design: %d marks, %d text fields, %d runs; entering design mode: median %.1f ms; "
                "one auto-adjust: median %.1f ms (min %.1f, max %.1f)\n",
                std::max(0, c.AMark->UBound()), std::max(0, c.AText->UBound()), runs, bench::median(entry), bench::median(adjust),
                *std::min_element(adjust.begin(), adjust.end()), *std::max_element(adjust.begin(), adjust.end()));
    w.Ended = true;
    w.close();
    return 0;
}
