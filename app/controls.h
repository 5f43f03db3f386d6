#pragma once
// The controls of the main window, by the names the handlers use. Element 0 of every label
// array is a hidden template, never a field.
#include "forms/controlarray.h"
#include "forms/label.h"
#include "forms/listbox.h"
#include "forms/picturebox.h"
#include "forms/notebox.h"
#include "forms/textbox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <memory>

// A hidden file-list box: the files of a folder that match a pattern.
class FileListBox {
public:
    QString Pattern = QStringLiteral("*.*");
    QString Path;
    void Refresh();
    int ListCount() const { return int(files_.size()); }
    QString List(int i) const { return i >= 0 && i < files_.size() ? files_.at(i) : QString(); }

private:
    QStringList files_;
};

struct MainControls {
    explicit MainControls(QWidget* form);

    forms::PictureBox* P1;        // the card picture, container of the fields
    forms::PictureBox* PBase;     // the blank card at full size (hidden)
    forms::PictureBox* BGPat;     // the background tile (hidden)
    forms::PictureBox* Testtext;  // measuring surface (hidden)
    forms::PictureBox* PTest;     // glyph box of the glyph metrics (hidden)
    forms::PictureBox* P2;        // frozen copy of the card while printing re-lays it
    forms::PictureBox* PDisk;     // image buffer of export and clipboard copy (hidden)
    forms::PictureBox* P3;        // the card chooser's panel
    forms::PictureBox* ColorPic;  // the colour panel

    std::unique_ptr<forms::LabelArray> AMark, AText, Highlight, SText;
    std::unique_ptr<forms::Label> Timestamp, Copyright;

    forms::TextBox* CText;
    forms::TextBox* LText;
    forms::TextBox* UText;
    forms::NoteBox* PopHelp;  // the menu descriptions, wrapped
    forms::TextBox* PleaseWait;
    forms::ListBox* Lmenus;
    forms::ListBox* THelp;

    // Colour panel.
    std::unique_ptr<forms::Label> ColorLabel, ColorText, Lpresetcolors;
    std::unique_ptr<forms::LabelArray> ColorSample, ColorID;
    forms::ControlArray<QScrollBar> ColorScroll;
    forms::ControlArray<QPushButton> ColorBut;

    // Card chooser.
    forms::ListBox* FileList;
    forms::TextBox* TSaveAs;
    std::unique_ptr<forms::Label> LSaveAs, LPath;
    QCheckBox* BOK;
    QCheckBox* BCancel;
    FileListBox CardFiles, Sourcefiles, SinkFiles;
};
