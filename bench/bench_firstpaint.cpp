// One start of the program, as a whole process, up to the first painted card: the driver for
// timing start-up and measuring peak memory from outside against the floor viewer.
//
//   bench_firstpaint first              a first start, in a fresh private home (removed after)
//   bench_firstpaint prepare HOME MODE  a first start in HOME, then its settings set to MODE:
//                                       "fit" (fit to the screen's width) or a zoom level 1 to 11
//   bench_firstpaint later HOME         a later start in a home made by prepare
//   bench_firstpaint card HOME MB       writes a card of MB megabytes of text, spread evenly over the
//                                       full card's text fields, into a home made by prepare, as "LongMB"
//   ... [--idle]                        stay up after the first paint, until closed
//   ... [--open NAME]                   start with the card NAME, as the command line names it
//
// Run with QT_QPA_PLATFORM=offscreen on a headless machine (the default when it is not set).
#include "bench_window.h"

#include "files/cardfile.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <cstring>

namespace {

// Notes the first paint of the card picture, and quits the event loop then when it runs (the
// start-up itself processes events, so the paint may come before the loop does).
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !seen) {
            seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
    bool seen = false;
};

// Rewrites the Zoom= and Fit= lines of the settings file.
bool setMode(const QString& home, const char* mode) {
    QFile f(home + QStringLiteral("/Documents/VEK/VEK.Ini"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    const bool fit = std::strcmp(mode, "fit") == 0;
    const QByteArray zoom = fit ? QByteArray("4") : QByteArray(mode);
    for (QByteArray& l : lines) {
        if (l.startsWith("Zoom=")) l = "Zoom=" + zoom + "\r";
        if (l.startsWith("Fit=")) l = QByteArray(fit ? "Fit=1" : "Fit=0") + "\r";
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(lines.join('\n'));
    return true;
}

// Ordinary card text, repeated to the wanted length.
QString longText(qsizetype length, int field) {
    const QString piece = QStringLiteral("1NT 15-17, 5-card majors && \"weak\" 2/1 GF, field %1; ").arg(field);
    QString t;
    t.reserve(length);
    while (t.size() < length) t += piece;
    t.truncate(length);
    return t;
}

// Writes the long card for the window's own layout: its numbers of marks and text fields.
bool writeLongCard(const MainWindow& w, int megabytes) {
    const int marks = w.ui->AMark->UBound(), texts = w.ui->AText->UBound();
    if (marks < 1 || texts < 1) return false;
    files::CardData card = files::blankCard(marks, texts, false);
    card.version = w.version.AppVersionText;
    const qsizetype each = qsizetype(megabytes) * 1024 * 1024 / texts;
    for (int i = 0; i < texts; ++i) card.texts[std::size_t(i)].text = longText(each, i + 1);
    const QString name = QStringLiteral("Long%1").arg(megabytes);
    files::saveCardFile(w.paths.DataFolder + QLatin1Char('/') + name + QStringLiteral(".vek"), card, name);
    return true;
}

int run(int argc, char** argv, bool idle, const QString& commandLine = QString(), int writeCard = 0) {
    QApplication app(argc, argv);
    initVekResources();
    QApplication::setApplicationName(QStringLiteral("VEK"));
    platform::installKeyTracker();
    platform::ScopedPrompts prompts;
    MainWindow w(commandLine);
    FirstPaint painted;
    w.ui->P1->installEventFilter(&painted);
    try {
        w.frame->Form_Load();
    } catch (const forms::ProgramEnd& end) {
        return end.code;
    }
    if (w.Ended) return w.ExitCode;
    if (writeCard > 0) {
        w.Ended = true;
        return writeLongCard(w, writeCard) ? 0 : 1;
    }
    if (idle) {
        w.ui->P1->removeEventFilter(&painted);
        return app.exec();
    }
    const int code = painted.seen ? 0 : app.exec();
    w.Ended = true;  // close without the unload questions
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_firstpaint first | prepare HOME MODE | later HOME [--idle]\n");
        return 2;
    }
    bool idle = false;
    QString open;
    for (int i = 1; i < argc; ++i) {
        idle = idle || std::strcmp(argv[i], "--idle") == 0;
        if (std::strcmp(argv[i], "--open") == 0 && i + 1 < argc) open = QString::fromLocal8Bit(argv[i + 1]);
    }
    const char* what = argv[1];
    if (std::strcmp(what, "first") == 0) {
        QTemporaryDir home;
        bench::useHome(home);
        return run(argc, argv, idle);
    }
    if (argc < 3) return 2;
    const QString homePath = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(what, "prepare") == 0) {
        if (argc < 4) return 2;
        QDir(homePath).removeRecursively();
        QDir().mkpath(homePath);
        bench::useHome(homePath);
        const int code = run(argc, argv, false);
        if (code != 0) return code;
        return setMode(homePath, argv[3]) ? 0 : 1;
    }
    if (std::strcmp(what, "later") == 0) {
        bench::useHome(homePath);
        return run(argc, argv, idle, open);
    }
    if (std::strcmp(what, "card") == 0) {
        if (argc < 4) return 2;
        bench::useHome(homePath);
        // Named on the command line, a card that is not there keeps the chooser from opening on the cards
        // already written.
        return run(argc, argv, false, QStringLiteral("NoSuchCard"), std::max(1, std::atoi(argv[3])));
    }
    return 2;
}
