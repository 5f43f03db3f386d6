#pragma once
// The card chooser: a panel drawn inside the main window in place of the card, on which the
// user picks a card of the data folder or types the name of a new one. It is modal by a wait
// loop: GetFileNames shows it and pauses until OK or Cancel. A right-click on a row opens the
// card list popup (open, delete, rename).
#include "forms/events.h"
#include "forms/font.h"

#include <QSize>
#include <QString>
#include <memory>

class MainWindow;
class QObject;

class Chooser {
public:
    explicit Chooser(MainWindow& w);
    ~Chooser();

    // Shows the panel, waits, and returns the accepted name ("" when cancelled or refused). An
    // accepted name has also become the card's name.
    QString GetFileNames();
    // Refills the list from the card files of the data folder.
    void PopulateFileList();

    void BOK_Click();
    void BCancel_Click();
    // OK and Cancel are visible exactly while the panel is open.
    bool showing() const;
    // The panel is open and waiting for OK or Cancel.
    bool waiting() const { return waiting_; }
    // True when the latest opening renamed or deleted the card in use; name is then its name now.
    bool cardInUseChanged(QString& name) const {
        name = inUseName_;
        return inUseChanged_;
    }
    // The height of one list row in twips, as measured at the latest opening.
    double ListRowHeight() const { return listRowHeight_; }

    // The list and the name box.
    void FileList_Click();
    void FileList_DblClick();
    void FileList_KeyDown(int& keyCode, int& shift);
    void FileList_KeyPress(int& keyAscii);
    void FileList_MouseDown(const forms::MouseArgs& a);
    void TSaveAs_Change();
    void TSaveAs_GotFocus();
    void TSaveAs_KeyPress(int& keyAscii);
    void LSaveAs_MouseDown(const forms::MouseArgs& a);

    // The folder label and its popup.
    void LPath_MouseDown(const forms::MouseArgs& a);
    void mpopFolderMenu_Click();
    void mpopMoveCards_Click();

    // The card list popup.
    void mpopOpen_Click();
    void mpopDelete_Click();
    void mpopRename_Click();

private:
    void wire();
    void makeControls();
    void layOut(const QString& prompt, int names);
    void close();
    void updateOK();
    void setFolderLabel();
    QString cardPath(const QString& name) const;
    QSize rowSize() const;

    MainWindow& w;
    bool wired_ = false;
    bool made_ = false;
    bool waiting_ = false;
    bool inUseChanged_ = false;
    QString inUseName_;
    double listRowHeight_ = 0;
    double origListFontSize_ = 0;
    double origNameFontSize_ = 0;
    forms::Font listFont_;  // the list box keeps a Qt font; this is the font it was given
    QString folderTip_;
    std::unique_ptr<QObject> tipFilter_;
    std::unique_ptr<QObject> tabFilter_;
};
