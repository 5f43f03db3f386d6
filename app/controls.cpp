/*
 * Creates the widgets and labels that the rest of the program reaches through MainControls, and
 * fills the file lists behind the card chooser. The constructor makes the picture boxes first,
 * because most later controls are given P1, P3 or ColorPic as their container. Nearly everything
 * starts hidden and is shown by the code that needs it. A FileListBox holds a snapshot: it reads
 * the folder in Refresh and answers from that list until the next Refresh.
 */
#include "app/controls.h"

#include <QDir>

// The old list is dropped before the path is tested, so an empty Path leaves an empty list, not
// the previous folder's files. A change to Path or Pattern has no effect until this runs again.
void FileListBox::Refresh() {
    files_.clear();
    if (Path.isEmpty()) return;
    QDir dir(Path);
    // Hidden files (names starting with ".") are not the user's documents and are not listed.
    files_ = dir.entryList(QStringList{Pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

namespace {
forms::PictureBox* box(QWidget* parent, const char* name, bool visible) {
    auto* b = new forms::PictureBox(parent, QString::fromLatin1(name));
    b->setVisible(visible);
    return b;
}
}  // namespace

// Members are initialised in the order the header declares them, and this list follows that order.
// The body relies on P1, P3 and ColorPic being set by then.
MainControls::MainControls(QWidget* form)
    : P1(box(form, "P1", false)),
      PBase(box(form, "PBase", false)),
      BGPat(box(form, "BGPat", false)),
      Testtext(box(form, "Testtext", false)),
      PTest(box(form, "PTest", false)),
      P2(box(form, "P2", false)),
      PDisk(box(form, "PDisk", false)),
      P3(box(form, "P3", false)),
      ColorPic(box(form, "ColorPic", false)) {
    P1->setFocusPolicy(Qt::StrongFocus);
    AMark = std::make_unique<forms::LabelArray>(P1);
    Highlight = std::make_unique<forms::LabelArray>(P1);
    AText = std::make_unique<forms::LabelArray>(P1);
    SText = std::make_unique<forms::LabelArray>(P1);
    Timestamp = std::make_unique<forms::Label>();
    Copyright = std::make_unique<forms::Label>();
    Timestamp->setVisible(false);
    Copyright->setVisible(false);

    CText = new forms::TextBox(P1, QStringLiteral("CText"));
    LText = new forms::TextBox(P1, QStringLiteral("LText"));
    UText = new forms::TextBox(form, QStringLiteral("UText"));
    CText->setAlignment(2);
    LText->setAlignment(0);
    CText->hide();
    LText->hide();
    UText->hide();
    PopHelp = new forms::NoteBox(form, QStringLiteral("PopHelp"));
    PopHelp->hide();
    PleaseWait = new forms::TextBox(form, QStringLiteral("PleaseWait"));
    PleaseWait->setText(QStringLiteral("Finding Printers..."));
    PleaseWait->setReadOnly(true);
    PleaseWait->hide();
    Lmenus = new forms::ListBox(form, QStringLiteral("Lmenus"));
    Lmenus->hide();
    THelp = new forms::ListBox(form, QStringLiteral("THelp"));
    THelp->hide();

    ColorLabel = std::make_unique<forms::Label>();
    ColorText = std::make_unique<forms::Label>();
    Lpresetcolors = std::make_unique<forms::Label>();
    ColorLabel->setContainer(ColorPic);
    ColorText->setContainer(ColorPic);
    Lpresetcolors->setContainer(ColorPic);
    ColorSample = std::make_unique<forms::LabelArray>(ColorPic);
    ColorID = std::make_unique<forms::LabelArray>(ColorPic);
    // Index 0 is used without a Load, so just 1 and 2 are loaded; all three labels are then made
    // visible.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ColorID->Load(i);
        (*ColorID)(i).setVisible(true);
    }
    // The copier ignores the bar it is handed and builds a new one, so the range has to be set
    // here as well as on the template below. It has to be in place before the Load calls.
    ColorScroll.setCopier([this](QScrollBar&, int) {
        auto s = std::make_unique<QScrollBar>(Qt::Horizontal, ColorPic);
        s->setRange(0, 255);
        return s;
    });
    {
        auto s = std::make_unique<QScrollBar>(Qt::Horizontal, ColorPic);
        s->setRange(0, 255);
        s->setObjectName(QStringLiteral("ColorScroll(0)"));
        ColorScroll.setTemplate(std::move(s));
        ColorScroll.Load(1);
        ColorScroll.Load(2);
    }
    // A loaded button starts without a caption, since the copier does not take over the template's
    // "OK"; button 1 therefore gets its text after Load.
    ColorBut.setCopier([this](QPushButton&, int) { return std::make_unique<QPushButton>(ColorPic); });
    {
        auto ok = std::make_unique<QPushButton>(QStringLiteral("OK"), ColorPic);
        ColorBut.setTemplate(std::move(ok));
        ColorBut.Load(1);
        ColorBut(1).setText(QStringLiteral("Cancel"));
    }

    FileList = new forms::ListBox(P3, QStringLiteral("FileList"));
    TSaveAs = new forms::TextBox(P3, QStringLiteral("TSaveAs"));
    LSaveAs = std::make_unique<forms::Label>();
    LPath = std::make_unique<forms::Label>();
    LSaveAs->setContainer(P3);
    LPath->setContainer(P3);
    BOK = new QCheckBox(QStringLiteral("OK"), P3);
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancel = new QCheckBox(QStringLiteral("Cancel"), P3);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    // Frame::Form_Unload takes a visible BCancel as an open chooser and then refuses to close the
    // window, so this box has to stay hidden while no chooser is open.
    BOK->hide();
    BCancel->hide();
    CardFiles.Pattern = QStringLiteral("*.vek");
}
