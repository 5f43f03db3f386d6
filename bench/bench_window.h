#pragma once
// A main window for the benchmarks: a private home whose data folder holds the full card's
// layout template and a settings file (a later start: no first-run fit, no help), every message
// box answered by a script, the pointer faked.
#include "app/frame.h"
#include "app/layoutfile.h"
#include "app/mainwindow.h"
#include "files/cardfiles.h"
#include "forms/events.h"
#include "forms/twips.h"
#include "platform/input.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <algorithm>
#include <vector>

// The program's resources live in the static library; they are registered from outside any namespace.
inline void initVekResources() { Q_INIT_RESOURCE(vek); }

namespace bench {

// The median of a set of timings (the upper middle one of an even count).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// How long one call of f takes, in milliseconds.
inline double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The shipped templates beside the benchmarks' sources: <source>/resources.
inline QString resourcesFolder() {
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../resources")));
}

// Points HOME at a folder, with a program folder of its own holding the layout templates
// (a first start moves files out of the program folder); call before the application object exists.
inline void useHome(const QString& home) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    const QString program = home + QStringLiteral("/program");
    QDir().mkpath(program);
    for (const QString& t : QDir(resourcesFolder()).entryList({QStringLiteral("Definitions.Ini.*")}, QDir::Files))
        QFile::copy(QDir(resourcesFolder()).absoluteFilePath(t), program + QLatin1Char('/') + t);
    qputenv("VEK_PROGRAM_DIR", program.toLocal8Bit());
}
inline void useHome(const QTemporaryDir& home) { useHome(home.path()); }

// Starts the window on the full card; null (with a message) when it cannot.
inline std::unique_ptr<MainWindow> startFullCard(const QTemporaryDir& home, const char* who) {
    const QString data = home.path() + QStringLiteral("/Documents/VEK");
    QDir().mkpath(data);
    const QString tpl = QDir(resourcesFolder()).absoluteFilePath(app::templateFileName(forms::twipsPerPixel()));
    if (!QFile::copy(tpl, data + QStringLiteral("/Definitions.Ini"))) {
        std::fprintf(stderr, "%s: no layout template at %s\n", who, qPrintable(tpl));
        return nullptr;
    }
    QFile settings(data + QStringLiteral("/VEK.Ini"));
    if (settings.open(QIODevice::WriteOnly)) settings.write("' settings\r\n");
    settings.close();
    platform::setFakePointer(true);
    auto w = std::make_unique<MainWindow>();
    try {
        w->frame->Form_Load();
    } catch (const forms::ProgramEnd&) {
    }
    if (w->Ended) {
        std::fprintf(stderr, "%s: the window did not start\n", who);
        return nullptr;
    }
    return w;
}

// Fills the card in: every third mark ticked, every text field typed in; named "Bench" and modified.
inline void fillCard(MainWindow& w) {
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
}

// A private home folder, made the program's home as soon as it exists.
struct PrivateHome {
    PrivateHome() { useHome(dir); }
    QTemporaryDir dir;
};

// What every benchmark runs in: a private home (in place before the application exists), the
// application with the program's resources, message boxes answered by a script, and the number
// of runs (the first argument, else the default).
struct Session {
    Session(int& argc, char** argv, int defaultRuns)
        : app(argc, argv), runs(argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRuns) {
        initVekResources();
    }
    PrivateHome privateHome;
    const QTemporaryDir& home = privateHome.dir;
    QApplication app;
    platform::ScopedPrompts prompts;
    const int runs;
};

}  // namespace bench
