#pragma once
// The main window (the form "Marvolt"): it owns the shared state, grouped in small structs,
// the controls and the menus; the procedures live with their subsystems and reach the
// state through it.
#include "app/controls.h"
#include "app/menus.h"
#include "app/state.h"
#include "forms/menu.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class Frame;
class TraceLog;
class Settings;
class ScreenSetup;
class LayoutBuild;
class Help;
class Hooks;
class CardPicture;
class CardView;
class Marks;
class TextFields;
class Palette;
class CardFiles;
class Chooser;
class Printing;
class Designer;
class cGdiPlus;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The command line as the program got it (its arguments after the program name, joined).
    explicit MainWindow(const QString& commandLine = QString());
    ~MainWindow() override;

    // Shared state.
    FrameFlags flags;
    Folders paths;
    VersionInfo version;
    FontNames fonts;
    ScaleState scale;
    ZoomState zoom;
    PrinterRecord Myprinter;
    RuntimePrinter Printer;
    int PrintMethod = 3;
    PenState pens;
    DocState doc;
    EditState edit;
    FocusState focus;
    LayoutState layout;
    UndoRecord undo;
    DesignSelection designSel;
    QString CommandLine;
    bool Ended = false;    // the program has ended (start-up failure or exit)
    int ExitCode = 0;

    // The window surface (it keeps what is drawn on it: the backdrop), the controls and the menus.
    forms::PictureBox* form = nullptr;
    std::unique_ptr<MainControls> ui;
    forms::MenuTree menu;
    MainMenus menus;  // the same items, by name

    // The procedures, by subsystem.
    std::unique_ptr<TraceLog> trace;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ScreenSetup> screenSetup;
    std::unique_ptr<LayoutBuild> layoutBuild;
    std::unique_ptr<Help> help;
    std::unique_ptr<Hooks> hooks;
    std::unique_ptr<CardPicture> cardPicture;
    std::unique_ptr<CardView> view;
    std::unique_ptr<Marks> marks;
    std::unique_ptr<TextFields> texts;
    std::unique_ptr<Palette> colors;
    std::unique_ptr<CardFiles> files;
    std::unique_ptr<Chooser> chooser;
    std::unique_ptr<Printing> printing;
    std::unique_ptr<Designer> designer;
    std::unique_ptr<cGdiPlus> gdip;  // the encoder wrapper of the last GIF, PNG or JPG export; no event handled

    void Traceit(const QString& message);
    // "Error in <procedure>: #<number>, <description>"
    void traceError(const QString& procedure, int number, const QString& description);
    void traceError(const QString& procedure, const std::exception& e);

    // Ends the program: closes the window and stops the event loop with the code.
    void EndProgram(int code = 0);
    // Processes pending window events (the runtime's DoEvents).
    static void DoEvents();

    // Design mode is the check mark of "Show all Marks".
    bool designMode() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildMenus();
    void wireEvents();
};

// Runs body with the standard error trap: a run-time error is traced as
// "Error in <name>: #<number>, <description>" and the procedure is left.
template <class F>
void trapped(MainWindow& w, const QString& name, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        w.traceError(name, e);
    }
}
