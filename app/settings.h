#pragma once
// The settings file "VEK.Ini" as the main window uses it: written whenever an option changes,
// read at every run of the layout build. The file's text is app/settingsfile's business; this is
// the moving of the options in and out of the menus and fields.
#include <QString>

class MainWindow;
namespace app {
struct Settings;
struct SettingsEnvironment;
}  // namespace app

class Settings {
public:
    explicit Settings(MainWindow& w) : w(w) {}
    // Rewrites the whole file from the options in memory; a failure is traced, told once, and the old file kept.
    void IniWrite();
    // Reads the settings file (steps 200 to 550 of the layout build) and applies it to the window;
    // returns false when there is none (a first run). A read error raises with step set to its step.
    bool IniRead(int& step);

    // The options as the menus and fields hold them now.
    app::Settings options() const;
    // What the writer needs besides the options.
    app::SettingsEnvironment environment();

    // A settings file that could not be read is not written over in this run, so that nothing in it
    // is lost; a failed write is told to the user once per run.
    bool readRefused() const { return readRefused_; }

private:
    void apply(const app::Settings& s);
    void tellWriteFailure(const QString& fileMessage);
    bool readRefused_ = false;
    bool writeFailureTold_ = false;
    void selectPrinter();  // step 550
    MainWindow& w;
};
