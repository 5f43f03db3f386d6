// Times one zoom step, the whole rebuild of the view, on the full card's layout template with a
// filled-in card, and the repaint of the card after it; steps to a level not yet shown in the
// run and steps back to a level shown before are reported apart. Then File > Open of the filled
// card: the card cleared and the file loaded into the fields. Between two steps the program is
// left idle as long as a user's keystrokes leave it, so that what it does while idle runs.
//
//   bench_zoom [rounds] [idle ms]   (default 15 rounds, 200 ms idle; 0 ms steps back to back;
//                                    run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "card/view.h"
#include "files/cardfiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

void report(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::printf("  %s: median %.2f ms (min %.2f, max %.2f, %zu runs)\n", what, ms[ms.size() / 2], ms.front(), ms.back(),
                ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 15);
    const int rounds = session.runs;
    const int idleMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 200;
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_zoom");
    if (!window) return 1;
    MainWindow& w = *window;

    // Something on the card to carry across.
    bench::fillCard(w);
    MainControls& c = *w.ui;

    std::set<int> seen{w.zoom.ZoomIndex};
    std::vector<double> fresh, back, paint;
    auto idle = [&] {
        if (idleMs == 0) return;
        QEventLoop loop;
        QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
        loop.exec();
    };
    auto step = [&](int direction) {
        idle();
        const bool known = seen.count(w.zoom.ZoomIndex + direction) > 0;
        const double ms = bench::timed([&] { direction > 0 ? w.view->MZoomIn_Click() : w.view->MZoomOut_Click(); });
        (known ? back : fresh).push_back(ms);
        seen.insert(w.zoom.ZoomIndex);
        paint.push_back(bench::timed([&] { c.P1->repaint(); }));
    };
    // Every level once (down to the smallest, up to the largest), then back and forth.
    while (w.zoom.ZoomIndex > 1) step(-1);
    while (w.zoom.ZoomIndex < ZoomState::ZoomCount) step(+1);
    for (int r = 0; r < rounds; ++r) step(r % 2 == 0 ? -1 : +1);

    std::printf("bench_zoom: %d marks, %d text fields; one zoom step (the whole rebuild) and the repaint after it, "
                "%d ms idle before each step\n",
                std::max(0, c.AMark->UBound()), std::max(0, c.AText->UBound()), idleMs);
    report("step to a level not shown before", fresh);
    report("step back to a level shown before", back);
    report("repaint of the card after a step", paint);

    // File > Open of the filled card, as the chooser ends it: cleared, then loaded.
    w.files->MSave_Click();
    std::vector<double> open;
    for (int r = 0; r < std::max(rounds, 9); ++r)
        open.push_back(bench::timed([&] {
            w.files->MNew_Click();
            w.doc.CurrentCardName = QStringLiteral("Bench");
            w.files->GetCardFile();
        }));
    report("File > Open of the filled card (clear and load into the fields)", open);
    w.Ended = true;
    w.close();
    return 0;
}
