#pragma once
// Start-up and shut-down of the main window and the layout build driver.
#include <QString>

class MainWindow;

class Frame {
public:
    explicit Frame(MainWindow& w) : w(w) {}

    void Form_Load();
    // Returns true when the unload is cancelled (the window stays open).
    bool Form_Unload();
    void MExit_Click();
    void Initialize();
    void AppVersion();
    QString GetSpecialFolder(int folderId);

    // The version text: major.minor.revision, a four-digit revision written as "29(00)".
    static QString versionText(int major, int minor, int revision);
    // The card name a command line names (text after the last "\" or "/", cut before its first ".").
    static QString commandLineCardName(const QString& commandLine);

    int startupStep() const { return startupStep_; }
    // True while Form_Load runs.
    bool loading() const { return loading_; }
    int initStep() const { return initStep_; }

    // The message that ends a start-up failing at a step: the program-error text, or the missing
    // printer's when no printer was obtained (hdc 0).
    static QString startupErrorText(int number, const QString& description, int step, long hdc);
    // The message of a layout build failing at a step of the layout while there is no layout file.
    static QString distributionFileText(int step);
    // The message that ends a start on a file the program cannot read or replace; file names it
    // with what is wrong ("The file 'VEK.Ini' in '...' is a link, not a file").
    static QString unusableFileText(const QString& file);

    // Installation settings used in messages and in the help.
    static QString webAddress();
    static QString supportEmail();

private:
    void startupFailed(int number, const QString& description);
    // error, when given, may say more: the file that could not be read, the line that is wrong.
    void initializeFailed(int number, const QString& description, const std::exception* error = nullptr);
    void checkDataFolder();
    void openFirstCard();
    MainWindow& w;
    int startupStep_ = 0;
    int initStep_ = 0;
    bool firstRun_ = false;
    bool loading_ = false;
};
