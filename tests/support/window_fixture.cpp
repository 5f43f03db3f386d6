/*
 * Points the process environment at a temporary folder while a VekHome lives, and puts the earlier
 * values back when it goes. The file helpers share one path rule, so a test can seed settings or
 * fixtures before start builds the window and read back what the program saved. TearDown closes
 * that window while the temporary home still exists, and pump lets queued events and timers run in
 * between.
 */
#include "support/window_fixture.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#ifndef VEK_SOURCE_DIR_SUPPORT
#define VEK_SOURCE_DIR_SUPPORT ""
#endif

VekHome::VekHome() {
    oldHome_ = qgetenv("HOME");
    oldXdg_ = qgetenv("XDG_CONFIG_HOME");
    oldXdgData_ = qgetenv("XDG_DATA_HOME");
    oldProgram_ = qgetenv("VEK_PROGRAM_DIR");
    // Nothing here changes the working directory; it is saved so that a change made during the
    // test can be undone.
    oldCwd_ = QDir::currentPath();
    qputenv("HOME", dir_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").toLocal8Bit());
    // The desktop's trash goes with the data home: a test's deleted cards stay in its own folder.
    qputenv("XDG_DATA_HOME", (dir_.path() + "/.local/share").toLocal8Bit());
    QDir().mkpath(dir_.path() + QStringLiteral("/.local/share"));
    QDir().mkpath(documents());
    // QFile::copy creates no folders, so this one must exist before the templates are copied.
    QDir().mkpath(program());
    // The shipped layout templates sit in the program folder, as they do beside an installed program.
    QDirIterator it(QStringLiteral(VEK_SOURCE_DIR_SUPPORT "/resources"), {QStringLiteral("Definitions.Ini.*")}, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile::copy(f, program() + QLatin1Char('/') + QFileInfo(f).fileName());
    }
    qputenv("VEK_PROGRAM_DIR", program().toLocal8Bit());
}

VekHome::~VekHome() {
    // The temporary folder is deleted after this body, when dir_ is destroyed, so the process
    // leaves it first.
    QDir::setCurrent(oldCwd_);
    qputenv("HOME", oldHome_);
    // qgetenv returns an empty array for an unset and for an empty variable alike; both end up
    // unset.
    if (oldXdg_.isEmpty()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", oldXdg_);
    if (oldXdgData_.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", oldXdgData_);
    if (oldProgram_.isEmpty()) qunsetenv("VEK_PROGRAM_DIR"); else qputenv("VEK_PROGRAM_DIR", oldProgram_);
}

QString VekHome::abs(const QString& path) const {
    // "Definitions.Ini" becomes Documents/VEK/Definitions.Ini under the temporary home.
    return QFileInfo(path).isAbsolute() ? path : data() + QLatin1Char('/') + path;
}

void VekHome::write(const QString& path, const QByteArray& content) const {
    const QString p = abs(path);
    // The constructor makes Documents but not VEK below it, so the first relative write creates
    // that folder.
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

QByteArray VekHome::read(const QString& path) const {
    QFile f(abs(path));
    // A missing file and an empty one both read as empty; exists tells them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool VekHome::exists(const QString& path) const { return QFileInfo::exists(abs(path)); }

void VekHome::copyFixture(const QString& fixture, const QString& as) const {
    QFile f(QStringLiteral(VEK_SOURCE_DIR_SUPPORT "/tests/fixtures/") + fixture);
    if (f.open(QIODevice::ReadOnly)) write(as, f.readAll());
}

void WindowTest::start(const QString& commandLine) {
    platform::setFakePointer(true);
    w = std::make_unique<MainWindow>(commandLine);
    try {
        w->frame->Form_Load();
    } catch (const forms::ProgramEnd&) {
        ended = true;
    }
    // The window can also end by its own flag, without an exception.
    ended = ended || w->Ended;
}

QStringList WindowTest::boxTexts() const {
    QStringList texts;
    for (const auto& a : prompts.script.asked)
        if (a.kind == QLatin1String("msgbox")) texts << a.text;
    return texts;
}

void WindowTest::TearDown() {
    if (w) {
        w->Ended = true;  // close without the unload questions
        w->close();
        w.reset();
    }
    platform::clearKeyOverrides();
    forms::setTwipsPerPixelOverride(0);
}

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    // The body runs before the time check, so pump(0) still makes one pass.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
}
