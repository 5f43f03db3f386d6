// Times the export of a filled card image, 1198 pixels wide (the card composed at half the blank
// card's size with every label on it), to PNG and to GIF (and, for comparison, JPG and BMP): the
// writer alone, and the whole export with its name prompt answered and the older file replaced.
// Prints the median of several runs of each.
//
//   bench_export [runs]      (default 9; run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "card/view.h"
#include "files/cardfiles.h"
#include "forms/menu.h"
#include "print/gdiplus.h"
#include "print/imageexport.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 9);
    const int runs = session.runs;
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_export");
    if (!window) return 1;
    MainWindow& w = *window;

    // A filled card, a few of its fields highlighted.
    bench::fillCard(w);
    MainControls& c = *w.ui;
    for (int i = 2; i <= c.AText->UBound(); i += 7)
        if (c.Highlight->exists(i)) (*c.Highlight)(i).setVisible(true);
    // At the reference level the card is 1198 pixels wide.
    w.zoom.ZoomFactors[0] = 0;
    w.zoom.ZoomIndex = w.zoom.ReferenceZoomIndex;
    w.view->RebuildScreenImage();
    const QImage card = c.P1->composed();
    c.PDisk->resize(card.size());
    c.PDisk->setPicture(card);

    const QString folder = session.home.path() + QStringLiteral("/Documents/VEK");
    struct Row {
        const char* format;
        const char* item;
    };
    const Row rows[] = {{"png", "mPrintToDiskPNG"}, {"gif", "mPrintToDiskGIF"}, {"jpg", "mPrintToDiskJPG"},
                        {"bmp", nullptr}};
    std::printf("bench_export: card %d x %d pixels, %d runs each\n", card.width(), card.height(), runs);
    for (const Row& row : rows) {
        std::vector<double> writer, whole;
        cGdiPlus encoder;
        const QString path = folder + QStringLiteral("/bench.") + QString::fromLatin1(row.format);
        for (int r = 0; r < runs; ++r) {
            int quality = 80;
            QElapsedTimer t;
            t.start();
            const bool ok = encoder.PictureBoxToFile(card, path, quality);
            writer.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!ok) {
                std::fprintf(stderr, "bench_export: %s not written: %s\n", row.format, qPrintable(encoder.lastReason()));
                return 1;
            }
        }
        for (const char* name : {"mPrintToDiskGIF", "mPrintToDiskPNG", "mPrintToDiskJPG"})
            if (forms::MenuItem* m = w.menu.find(QString::fromLatin1(name)))
                m->setChecked(row.item && QByteArray(row.item) == name);
        for (int r = 0; r < runs; ++r) {
            session.prompts.script.inputAnswers = {QStringLiteral("bench")};
            session.prompts.script.msgAnswers = {platform::vbYes};  // replace the file of the run before
            QElapsedTimer t;
            t.start();
            ImageExport(w).SaveImageToDisk(*c.PDisk);
            whole.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("  %s: writer median %.1f ms (min %.1f, max %.1f); whole export median %.1f ms\n", row.format,
                    bench::median(writer), *std::min_element(writer.begin(), writer.end()),
                    *std::max_element(writer.begin(), writer.end()), bench::median(whole));
    }
    w.Ended = true;
    w.close();
    return 0;
}
