// Loading a card whose text fields hold very long texts, through the window's File > Open road: the
// card cleared, the file read, every field fitted. A 1 MB and a 10 MB card, each spread evenly over
// the layout's text fields. Prints the median of several runs of each.
#include "bench_window.h"
#include "files/cardfile.h"
#include "files/cardfiles.h"
#include "files/cardstate.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Ordinary card text, repeated to the wanted length. No suit escapes: each would be a symbol label
// of its own, which is another matter than the length of the text.
QString longText(qsizetype length, int field) {
    const QString piece = QStringLiteral("1NT 15-17, 5-card majors && \"weak\" 2/1 GF, field %1; ").arg(field);
    QString t;
    t.reserve(length);
    while (t.size() < length) t += piece;
    t.truncate(length);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 5);
    auto w = bench::startFullCard(session.home, "bench_longtexts");
    if (!w) return 1;
    const int texts = w->ui->AText->UBound();
    const int marks = w->ui->AMark->UBound();
    if (texts < 1) {
        std::fprintf(stderr, "bench_longtexts: the layout has no text fields\n");
        return 1;
    }
    for (const qsizetype megabytes : {1, 10}) {
        files::CardData card = files::blankCard(marks, texts, false);
        card.version = w->version.AppVersionText;
        const qsizetype each = megabytes * 1024 * 1024 / texts;
        for (int i = 0; i < texts; ++i) card.texts[std::size_t(i)].text = longText(each, i + 1);
        const QString name = QStringLiteral("Long%1").arg(megabytes);
        files::saveCardFile(w->paths.DataFolder + QLatin1Char('/') + name + QStringLiteral(".vek"), card, name);

        std::vector<double> ms;
        const int runs = megabytes == 1 ? session.runs : std::max(1, session.runs / 2 + 1);
        for (int r = 0; r < runs; ++r) {
            w->files->MNew_Click();
            w->doc.CurrentCardName = name;
            QElapsedTimer t;
            t.start();
            w->files->GetCardFile();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("load a %lld MB card (%d text fields of %lld characters): %.0f ms (median of %d)\n",
                    static_cast<long long>(megabytes), texts, static_cast<long long>(each), bench::median(ms), runs);
        std::fflush(stdout);
    }
    const bool told = session.prompts.script.count(QStringLiteral("msgbox")) > 0;
    if (told) {
        std::printf("a message box was shown: %s\n", qPrintable(session.prompts.script.lastText()));
        return 1;
    }
    return 0;
}
