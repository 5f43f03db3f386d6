// Times one print of a filled card to the built-in PDF printer, the whole pipeline from the menu
// item to the job handed over (the view laid out at print size and back again), against its floor:
// Qt writing a one-page PDF of the same card picture, on the same page at the same resolution and
// in the same place. Each round times a print after the program has been idle (as a single print
// from the menu is) and one that follows it at once (as the second card of "Print two cards"),
// each in turn with the floor, in one process; prints the medians and the median of the ratios of
// each pair, with the load average before and after.
//
//   bench_print [rounds]     (default 15; run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "card/cardpicture.h"
#include "files/cardfiles.h"
#include "print/printing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <vector>

namespace {

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2);
}

// What the print drew: the picture, where, and on what page.
struct Drawn {
    QImage picture;
    QRect target;
    QPageLayout layout;
    int resolution = 0;
};

// The floor: a PDF printer of the same page, the picture drawn once, the file written.
double floorPrint(const Drawn& d, const QString& file) {
    QElapsedTimer t;
    t.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(d.resolution);
    printer.setPageLayout(d.layout);
    printer.setFullPage(false);
    printer.setOutputFileName(file);
    QPainter painter(&printer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(d.target, d.picture);
    painter.end();
    return double(t.nsecsElapsed()) / 1e6;
}

// What the window does between two prints a user asks for: its pending and idle work runs.
void idle() {
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(50);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double timedPrint(MainWindow& w) {
    QElapsedTimer t;
    t.start();
    w.printing->MPrint_Click();
    return double(t.nsecsElapsed()) / 1e6;
}

void report(const char* what, const std::vector<double>& program, const std::vector<double>& floor,
            const std::vector<double>& ratio) {
    std::printf("  %s: median %.1f ms (min %.1f, max %.1f)\n", what, bench::median(program),
                *std::min_element(program.begin(), program.end()), *std::max_element(program.begin(), program.end()));
    std::printf("    floor, Qt writing a one-page PDF of the same picture: median %.1f ms (min %.1f, max %.1f)\n",
                bench::median(floor), *std::min_element(floor.begin(), floor.end()),
                *std::max_element(floor.begin(), floor.end()));
    std::printf("    print / floor, median of the %zu pairs: %.2f x\n", ratio.size(), bench::median(ratio));
}

}  // namespace

int main(int argc, char** argv) {
    // No real printer is reached: CUPS is pointed nowhere, so the built-in PDF printer is the default.
    qputenv("CUPS_SERVER", "/nonexistent/vek-bench/cups.sock");
    bench::Session session(argc, argv, 15);
    qputenv("VEK_PDF_OUTPUT", QFile::encodeName(session.home.path() + QStringLiteral("/printout.pdf")));
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_print");
    if (!window) return 1;
    MainWindow& w = *window;
    bench::fillCard(w);

    // A first print, not timed, shows what the floor has to draw.
    Drawn drawn;
    w.printing->onPrintImage = [&](const QImage& picture, const QRect& target, QPainter& page) {
        drawn.picture = picture.copy();
        drawn.target = target;
        if (auto* printer = dynamic_cast<QPrinter*>(page.device())) {
            drawn.layout = printer->pageLayout();
            drawn.resolution = printer->resolution();
        }
    };
    w.printing->MPrint_Click();
    w.printing->onPrintImage = nullptr;
    if (drawn.picture.isNull() || drawn.resolution <= 0) {
        std::fprintf(stderr, "bench_print: the print drew no card picture\n");
        return 1;
    }
    const QString floorFile = session.home.path() + QStringLiteral("/floor.pdf");
    floorPrint(drawn, floorFile);

    const QString loadBefore = loadAverage();
    std::vector<double> single, singleFloor, singleRatio, next, nextFloor, nextRatio;
    for (int r = 0; r < session.runs; ++r) {
        idle();
        if (r == 0 && w.cardPicture->holdsSpareSurface()) std::fprintf(stderr, "spare still held after idle\n");
        single.push_back(timedPrint(w));
        singleFloor.push_back(floorPrint(drawn, floorFile));
        singleRatio.push_back(single.back() / singleFloor.back());
        next.push_back(timedPrint(w));
        nextFloor.push_back(floorPrint(drawn, floorFile));
        nextRatio.push_back(next.back() / nextFloor.back());
    }
    std::printf("bench_print: %d rounds, a %dx%d card picture on a %s page at %d dpi; load average %s before, %s after\n",
                session.runs, drawn.picture.width(), drawn.picture.height(),
                qPrintable(drawn.layout.pageSize().name()), drawn.resolution, qPrintable(loadBefore),
                qPrintable(loadAverage()));
    report("one print of a filled card to the built-in PDF printer after the program was idle", single, singleFloor,
           singleRatio);
    report("one print that follows another at once", next, nextFloor, nextRatio);
    w.Ended = true;
    w.close();
    return 0;
}
