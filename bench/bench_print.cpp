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
