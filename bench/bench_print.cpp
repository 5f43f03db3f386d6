// Times one print of a filled card to the built-in PDF printer, the whole pipeline from the menu
// item to the job handed over (the view laid out at print size and back again): prints the median.
//
//   bench_print [runs]       (default 7; run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "files/cardfiles.h"
#include "print/printing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

int main(int argc, char** argv) {
    // No real printer is reached: CUPS is pointed nowhere, so the built-in PDF printer is the default.
    qputenv("CUPS_SERVER", "/nonexistent/vek-bench/cups.sock");
    bench::Session session(argc, argv, 7);
    qputenv("VEK_PDF_OUTPUT", QFile::encodeName(session.home.path() + QStringLiteral("/printout.pdf")));
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_print");
    if (!window) return 1;
    MainWindow& w = *window;
    bench::fillCard(w);

    std::vector<double> ms;
    for (int r = 0; r < session.runs; ++r) {
        QElapsedTimer t;
        t.start();
        w.printing->MPrint_Click();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_print: %d runs; one print of a filled card to the built-in PDF printer: median %.0f ms "
                "(min %.0f, max %.0f)\n",
                session.runs, ms[ms.size() / 2], ms.front(), ms.back());
    w.Ended = true;
    w.close();
    return 0;
}
