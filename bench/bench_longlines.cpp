// Reading card and layout files whose records all stand on one line, beside the same files with one
// record a line as the program writes them: the reading time should follow the file's size, not the
// length of its longest line. Prints the median of several runs of each (runs: first argument, 5).
#include "app/layoutfile.h"
#include "bench_window.h"
#include "files/cardfile.h"
#include "platform/textfile.h"
#include "tests/support/recordlines.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Runs the step the given number of times and takes the median in milliseconds, so one slow run
// does not shift the figure. The count must be at least 1, which main ensures, or there would be
// no time to take a median of.
double median(int runs, const std::function<void()>& step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return bench::median(ms);
}

// Builds the card's bytes in memory, so no disk access enters the timings. The content depends on
// the two counts alone, which keeps runs comparable.
QByteArray cardOf(int marks, int texts) {
    files::CardData c = files::blankCard(marks, texts, false);
    c.version = QStringLiteral("1.1.29(00)");
    c.partnerName = QStringLiteral("Jo Smith");
    for (int i = 0; i < marks; i += 3) c.marks[std::size_t(i)] = true;
    for (int i = 0; i < texts; ++i) {
        c.texts[std::size_t(i)].text = QStringLiteral("1NT 15-17, ^s5 && ^h5 %1").arg(i);
        c.texts[std::size_t(i)].bold = i % 2;
    }
    return files::cardBytes(c, QStringLiteral("Long"));
}

QByteArray layoutOf(int marks, int texts) {
    app::LayoutFile l;
    l.screen = {15, 19200};
    l.textFont = {QStringLiteral("Arial"), QStringLiteral("8.00"), QStringLiteral("9.00"), QStringLiteral("10.00")};
    l.marksFont = {QStringLiteral("Wingdings"), QStringLiteral("8.00"), QStringLiteral("10.00"), QStringLiteral("12.00")};
    for (int i = 0; i < marks; ++i) {
        app::MarkRecord m;
        m.number = i + 1;
        // Marks fill rows of 700: i = 1500 gives left 10 + 100 = 110 and top 20 + 2 = 22, so no
        // two marks share a place.
        m.left = 10 + i % 700;
        m.top = 20 + i / 700;
        m.width = 12;
        m.height = 13;
        m.symbol = i % 4 ? app::SymbolCheckmark : app::SymbolCircle;
        l.marks.push_back(m);
    }
    for (int i = 0; i < texts; ++i) {
        app::TextRecord t;
        t.number = i + 1;
        t.left = 30 + i;
        t.top = 40 + i;
        t.width = 120;
        t.height = 15;
        l.texts.push_back(t);
    }
    // Indexed by text number, so there is one entry more than texts and entry 0 stays unused. Each
    // text names the next: with 500 texts, entry 1 holds 2, entry 499 holds 500, and entry 500
    // keeps its 0.
    l.TabSequence.assign(std::size_t(texts) + 1, 0);
    for (int i = 1; i < texts; ++i) l.TabSequence[std::size_t(i)] = i + 1;
    return app::writeLayout(l, {QStringLiteral("1.1.29(00)"), QStringLiteral("Suits")});
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that is not a number reads as 0 and is raised to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool same = true;

    const files::ReadOptions options{600, 160, false};
    // The second size has four times the records: a reading time that follows the size grows about
    // fourfold, one that follows its square about sixteenfold.
    for (const int marks : {20000, 80000}) {
        const QByteArray perLine = cardOf(marks, 160);
        const QByteArray oneLine = recordsOnOneLine(perLine);
        const auto a = files::readCard(perLine, options);
        const auto b = files::readCard(oneLine, options);
        // The count of records read must reach the full number, far above the 600 in the options,
        // so a reader that stopped early cannot pass as a fast one.
        same = same && a.status == b.status && a.marksRead == marks && b.marksRead == marks &&
               a.card.marks == b.card.marks && a.card.texts.size() == b.card.texts.size();
        const double perLineMs = median(runs, [&] { (void)files::readCard(perLine, options); });
        const double oneLineMs = median(runs, [&] { (void)files::readCard(oneLine, options); });
        std::printf("card, %d mark records (%lld KB): one a line %.2f ms, all on one line %.2f ms (median of %d)\n",
                    marks, (long long)(oneLine.size() / 1024), perLineMs, oneLineMs, runs);
        std::fflush(stdout);
    }

    for (const int marks : {7500, 30000}) {
        const QByteArray perLine = layoutOf(marks, 500);
        const QByteArray oneLine = recordsOnOneLine(perLine);
        // Each call makes its own reader, so every run starts at the first byte; making it is part
        // of the time.
        const auto read = [](const QByteArray& bytes) {
            platform::TextReader in = platform::TextReader::fromBytes(bytes);
            QString version;
            return app::readLayout(in, version);
        };
        const app::LayoutFile a = read(perLine);
        // The size check matters because two layouts that both came out empty would also be equal.
        same = same && a.marks.size() == std::size_t(marks) && a == read(oneLine);
        const double perLineMs = median(runs, [&] { (void)read(perLine); });
        const double oneLineMs = median(runs, [&] { (void)read(oneLine); });
        std::printf("layout, %d mark records (%lld KB): one a line %.2f ms, all on one line %.2f ms (median of %d)\n",
                    marks, (long long)(oneLine.size() / 1024), perLineMs, oneLineMs, runs);
        std::fflush(stdout);
    }

    // A mismatch in any size ends in exit code 1, after all timings are printed.
    if (!same) {
        std::printf("the two forms were not read alike\n");
        return 1;
    }
    return 0;
}
