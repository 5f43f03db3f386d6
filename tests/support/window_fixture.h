#pragma once
// A main window started in a private home folder, with every message box answered by a script.
#include "app/frame.h"
#include "app/mainwindow.h"
#include "forms/events.h"
#include "forms/twips.h"
#include "platform/input.h"
#include "platform/prompts.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A home folder of its own: Documents, the data folder and a program folder with the layout templates.
class VekHome {
public:
    VekHome();
    ~VekHome();
    QString home() const { return dir_.path(); }
    // The desktop's trash of this home.
    QString trash() const { return dir_.path() + QStringLiteral("/.local/share/Trash"); }
    QString documents() const { return dir_.path() + QStringLiteral("/Documents"); }
    QString data() const { return documents() + QStringLiteral("/VEK"); }
    QString program() const { return dir_.path() + QStringLiteral("/program"); }
    // Writes a file (relative to the data folder unless the path is absolute), creating folders.
    void write(const QString& path, const QByteArray& content) const;
    QByteArray read(const QString& path) const;
    bool exists(const QString& path) const;
    QString abs(const QString& path) const;
    // Copies a fixture (tests/fixtures/<name>) into the data folder under the given name.
    void copyFixture(const QString& fixture, const QString& as) const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldXdg_, oldXdgData_, oldProgram_;
    QString oldCwd_;
};

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Constructs the window and runs its load handler; a program end during start-up is kept in ended.
    void start(const QString& commandLine = QString());
    MainWindow& win() { return *w; }
    // The texts of the message boxes shown so far, in order.
    QStringList boxTexts() const;

    VekHome home;
    platform::ScopedPrompts prompts;
    std::unique_ptr<MainWindow> w;
    bool ended = false;
};

// Processes events for a while (the window's own timers, repaints).
void pump(int ms = 0);
