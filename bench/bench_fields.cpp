// File > Open and the repaint after it as the card grows: the full card's layout with its marks and
// text fields loaded once, twice, four and eight times over (each copy on its original's place and
// in its font), every field filled in with a suit escape in it. Prints the medians and each one's
// ratio to the single card's: a cost that follows the fields grows as their number, 2, 4 and 8.
//
//   bench_fields [runs [times ...]]   (default 31 runs of 1, 2, 4 and 8 times the fields; run with
//                                     QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include "files/cardfiles.h"

#include <QElapsedTimer>
#include <functional>

namespace {

// Loads (times - 1) more copies of every element of an array, each a copy of its original.
void multiply(forms::LabelArray& arr, int times) {
    const int n = arr.UBound();
    for (int k = 1; k < times; ++k)
        for (int i = 1; i <= n; ++i) {
            if (!arr.exists(i)) continue;
            const forms::Label& o = arr(i);
            const int j = k * n + i;
            arr.Load(j);
            forms::Label& l = arr(j);
            l.Move(o.Left(), o.Top(), o.Width(), o.Height());
            l.setFont(o.font());
            l.setAlignment(o.Alignment());
            l.setBackStyle(o.BackStyle());
            l.setBackColor(o.BackColor());
            l.setForeColor(o.ForeColor());
            l.setWordWrap(o.WordWrap());
            l.setVisible(o.Visible());
        }
}

}  // namespace

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 31);
    struct Row {
        int times, marks, texts;
        double open, paint;
    };
    std::vector<Row> rows;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {1, 2, 4, 8};
    for (int times : sizes) {
        QTemporaryDir home;
        bench::useHome(home);
        std::unique_ptr<MainWindow> window = bench::startFullCard(home, "bench_fields");
        if (!window) return 1;
        MainWindow& w = *window;
        MainControls& c = *w.ui;
        multiply(*c.AMark, times);
        multiply(*c.Highlight, times);
        multiply(*c.AText, times);
        std::vector<int>& codes = w.layout.TextSizeCodes;
        const int texts = int(codes.size());
        for (int k = 1; k < times; ++k)
            for (int i = 1; i < texts; ++i) codes.push_back(codes[std::size_t(i)]);
        bench::fillCard(w);
        w.files->MSave_Click();
        std::vector<double> open, paint;
        for (int r = 0; r < session.runs; ++r) {
            open.push_back(bench::timed([&] {
                w.files->MNew_Click();
                w.doc.CurrentCardName = QStringLiteral("Bench");
                w.files->GetCardFile();
            }));
            paint.push_back(bench::timed([&] { c.P1->repaint(); }));
        }
        rows.push_back({times, c.AMark->UBound(), c.AText->UBound(), bench::median(open), bench::median(paint)});
        w.Ended = true;
        w.close();
    }
    std::printf("bench_fields: File > Open of a filled card (clear and load into the fields) and the repaint after "
                "it, median of %d\n",
                session.runs);
    for (const Row& r : rows)
        std::printf("  %dx the fields (%d marks, %d text fields): open %.2f ms (%.2fx), repaint %.2f ms (%.2fx)\n",
                    r.times, r.marks, r.texts, r.open, r.open / rows.front().open, r.paint,
                    r.paint / rows.front().paint);
    return 0;
}
