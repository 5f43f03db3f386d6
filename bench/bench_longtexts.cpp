// Loading a card whose text fields hold very long texts, through the window's File > Open road: the
// card cleared, the file read, every field fitted. A 1 MB and a 10 MB card, each spread evenly over
// the layout's text fields, and a 1 MB card full of suit escapes. Prints the median of several runs
// of each.
#include "bench_window.h"
#include "files/cardfile.h"
#include "files/cardfiles.h"
#include "files/cardstate.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Ordinary card text, repeated to the wanted length; with escapes, a suit escape every few words
// (each is a symbol label of its own).
QString longText(qsizetype length, int field, bool escapes) {
    const QString piece = escapes ? QStringLiteral("1^c 15-17, 5^h && 4^s \"weak\" 2^d GF, field %1; ").arg(field)
                                  : QStringLiteral("1NT 15-17, 5-card majors && \"weak\" 2/1 GF, field %1; ").arg(field);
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
    struct Case {
        qsizetype megabytes;
        bool escapes;
    };
    for (const Case c : {Case{1, false}, Case{10, false}, Case{1, true}}) {
        const qsizetype megabytes = c.megabytes;
        files::CardData card = files::blankCard(marks, texts, false);
        card.version = w->version.AppVersionText;
        const qsizetype each = megabytes * 1024 * 1024 / texts;
        for (int i = 0; i < texts; ++i) card.texts[std::size_t(i)].text = longText(each, i + 1, c.escapes);
        const QString name = QStringLiteral("Long%1%2").arg(megabytes).arg(c.escapes ? "Suits" : "");
        files::saveCardFile(w->paths.DataFolder + QLatin1Char('/') + name + QStringLiteral(".vek"), card, name);

        std::vector<double> ms;
        const int runs = megabytes == 1 && !c.escapes ? session.runs : std::max(1, session.runs / 2 + 1);
        for (int r = 0; r < runs; ++r) {
            w->files->MNew_Click();
            w->doc.CurrentCardName = name;
            QElapsedTimer t;
            t.start();
            w->files->GetCardFile();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("load a %lld MB card (%d text fields of %lld characters%s): %.0f ms (median of %d)\n",
                    static_cast<long long>(megabytes), texts, static_cast<long long>(each),
                    c.escapes ? ", a suit escape every 11 characters" : "", bench::median(ms), runs);
        std::fflush(stdout);
    }
    const bool told = session.prompts.script.count(QStringLiteral("msgbox")) > 0;
    if (told) {
        std::printf("a message box was shown: %s\n", qPrintable(session.prompts.script.lastText()));
        return 1;
    }
    return 0;
}
