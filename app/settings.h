#pragma once
// The settings file "VEK.Ini" as the main window uses it: written whenever an option changes,
// read at every run of the layout build.
class MainWindow;

class Settings {
public:
    explicit Settings(MainWindow& w) : w(w) {}
    void IniWrite();
    // Reads the settings file (steps 200 to 550); returns false when there is none (a first run).
    bool IniRead(int& step);

private:
    MainWindow& w;
};
