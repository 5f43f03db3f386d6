// Saving and opening a full card: the card file written through its temporary file and read back,
// and the same through the window's File > Save and the loading of the card into its fields.
// Prints the median of several runs of each.
#include "app/frame.h"
#include "app/mainwindow.h"
#include "files/cardfile.h"
#include "files/cardfiles.h"
#include "files/cardstate.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMarks = 600;
constexpr int kTexts = 160;
constexpr int kRuns = 21;

files::CardData fullCard() {
    files::CardData c = files::blankCard(kMarks, kTexts, false);
    c.version = QStringLiteral("1.1.29(00)");
    c.partnerName = QStringLiteral("Jo \"Ace\" Smith");
    c.partnerNumber = QStringLiteral("12345");
    for (int i = 0; i < kMarks; i += 3) c.marks[std::size_t(i)] = true;
    for (int i = 0; i < kTexts; ++i) {
        files::TextEntry& t = c.texts[std::size_t(i)];
        t.text = QStringLiteral("1NT 15-17, ^s5 && ^h5 \"weak\" %1").arg(i);
        t.bold = i % 2;
        t.italic = i % 3 == 0;
        t.leftJustified = i % 5 == 0;
        t.highlighted = i % 7 == 0;
    }
    return c;
}

double median(const std::function<void()>& step) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
    return ms[kRuns / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Full.vek"));
    const files::CardData card = fullCard();
    files::ReadOptions options{kMarks, kTexts, false};

    const double save = median([&] { files::saveCardFile(path, card, QStringLiteral("Full")); });
    const double open = median([&] { (void)files::readCardFile(path, options); });
    std::printf("card file (%d marks, %d texts): save %.3f ms, read %.3f ms (median of %d)\n", kMarks, kTexts, save,
                open, kRuns);
    std::fflush(stdout);

    // The window's own road: File > Save of the card in the fields, and loading it into them.
    MainWindow w;
    platform::ScriptedPrompts answers;  // no box may wait for a user here
    platform::setPrompts(&answers);
    w.frame->AppVersion();
    w.paths.DataFolder = dir.path();
    QDir::setCurrent(dir.path());
    MainControls& c = *w.ui;
    for (int i = 1; i <= kMarks; ++i) c.AMark->Load(i);
    for (int i = 1; i <= kTexts; ++i) {
        c.Highlight->Load(i);
        c.AText->Load(i);
    }
    files::applyCardData(w, card);
    w.doc.CurrentCardName = QStringLiteral("Full");
    const double windowSave = median([&] { w.files->MSave_Click(); });
    // As File > Open does it: the card cleared, then the file loaded into the fields.
    const double windowOpen = median([&] {
        w.files->MNew_Click();
        w.doc.CurrentCardName = QStringLiteral("Full");
        w.files->GetCardFile();
    });
    std::printf("window: File > Save %.3f ms, clear and load into the fields %.3f ms (median of %d)\n", windowSave,
                windowOpen, kRuns);
    const bool told = answers.count(QStringLiteral("msgbox")) > 0;
    platform::setPrompts(nullptr);
    if (told) {
        std::printf("a message box was shown: %s\n", qPrintable(answers.lastText()));
        return 1;
    }
    return 0;
}
