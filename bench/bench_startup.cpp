// Times start-up: from constructing the main window to the window shown and painted.
// Prints the median of several runs; the first (a first start, which installs the files) is reported apart.
#include "bench_window.h"
#include "app/frame.h"
#include "app/mainwindow.h"
#include "forms/events.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double startOnce() {
    QElapsedTimer t;
    t.start();
    MainWindow w;
    try {
        w.frame->Form_Load();
    } catch (const forms::ProgramEnd&) {
    }
    w.repaint();
    (void)w.grab();  // a painted frame
    QCoreApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    w.Ended = true;
    w.close();
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 9);
    const int runs = session.runs;
    const double first = startOnce();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(startOnce());
    std::sort(times.begin(), times.end());
    std::printf("first start: %.1f ms\n", first);
    std::printf("start-up to shown and painted: median %.1f ms (min %.1f, max %.1f, %d runs)\n", times[times.size() / 2],
                times.front(), times.back(), runs);
    platform::setPrompts(nullptr);
    return 0;
}
