/*
 * Shows a panel over the card in which the user picks or types a card name, and returns that name
 * or an empty string. GetFileNames prepares and shows the panel, then waits in a loop while the
 * event handlers run; a choice is made by filling the name box and setting ChooserAccepted, a
 * cancel by setting ChooserCancelled, and either flag ends the wait. wire and makeControls run
 * before the layout, and close brings the card and the menus back after a choice, a cancel or an
 * error. The popup menu can delete or rename cards meanwhile, and inUseChanged_ with inUseName_
 * records when that touched the open card.
 */
#include "files/chooser.h"

#include "app/mainwindow.h"
#include "card/cardpicture.h"
#include "files/cardfile.h"
#include "files/cardfiles.h"
#include "files/cardname.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "platform/wait.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>
#include <cmath>

using platform::MsgBox;

namespace {

const QString kPromptChoose = QStringLiteral("Select from list or enter a name for a new card");
// Used when the data folder holds no card, as there is then no list to select from.
const QString kPromptNew = QStringLiteral("Enter a name for a new card");
const long kBlue = forms::RGB(0, 0, 255);

forms::Font arialBold(double points) {
    forms::Font f;
    f.setName(QStringLiteral("Arial"));
    f.setSize(points);
    f.Bold = true;
    return f;
}

// A single "&" in a menu caption marks the access key, so "Tom & Ann" goes in as "Tom && Ann" to
// be shown as typed. The parameter is a copy, and the caller's string stays as it is.
QString doubledAmps(QString s) { return s.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The folder label is windowless, so its tooltip is shown by the panel it is drawn on.
class LabelTip : public QObject {
public:
    LabelTip(forms::PictureBox& box, forms::Label& label, const QString& text)
        : box_(box), label_(label), text_(text) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // False passes the event on, so the panel goes on handling everything but tooltips itself.
        if (e->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(e);
        // The event comes from the whole panel, so the label under the pointer is looked up;
        // anywhere else a tip still showing is taken away.
        if (box_.labelAt(help->pos()) == &label_ && !text_.isEmpty())
            QToolTip::showText(help->globalPos(), text_, &box_);
        else
            QToolTip::hideText();
        return true;
    }

private:
    forms::PictureBox& box_;
    forms::Label& label_;
    // A reference, so that the filter shows the text folderTip_ holds at that moment and
    // setFolderLabel can change it freely. The string has to outlive the filter.
    const QString& text_;
};

// Tab from the last control of the panel goes round to the first, and Shift+Tab from the first
// to the last, so that the focus never leaves the open panel for the hidden card.
class PanelTabs : public QObject {
public:
    PanelTabs(QWidget& first, QWidget& last) : first_(first), last_(last) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // Combinations with Ctrl or Alt are not meant for moving round the panel and are passed
        // on.
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!plain) return false;
        // Only the two ends are handled here; between them Tab follows the order set in
        // makeControls. True keeps the key from moving the focus a second time.
        if (o == &last_ && k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier)) {
            first_.setFocus(Qt::TabFocusReason);
            return true;
        }
        // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with the Shift modifier is
        // taken too.
        if (o == &first_ && (k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier)))) {
            last_.setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

private:
    QWidget& first_;
    QWidget& last_;
};

}  // namespace

Chooser::Chooser(MainWindow& w) : w(w) {}
Chooser::~Chooser() = default;

// The OK button stands for the whole panel: GetFileNames shows it and close hides it.
bool Chooser::showing() const { return w.ui->BOK->isVisible(); }

// Makes no check of its own. The names passed in come from the file list or, for a rename, have
// been through checkCardName.
QString Chooser::cardPath(const QString& name) const {
    return w.paths.DataFolder + QLatin1Char('/') + files::cardFileName(name);
}

// Runs its body once, at the first opening. A second round would connect the row signal again, and
// each change of row would then call FileList_Click twice.
void Chooser::wire() {
    if (wired_) return;
    wired_ = true;
    MainControls& c = *w.ui;
    c.FileList->Click = [this] { FileList_Click(); };
    // A key that moves the selection counts as a click on the new row. Tabbing into the list makes
    // its first row current without selecting it; that is no choice and leaves the name box alone.
    QObject::connect(c.FileList, &QListWidget::currentRowChanged, c.FileList, [this](int row) {
        // row is -1 when no row is current, as after the list is cleared. That is tested first
        // because item() gives null for it.
        if (row >= 0 && w.ui->FileList->item(row)->isSelected()) forms::guard([&] { FileList_Click(); });
    });
    c.FileList->DblClick = [this] { FileList_DblClick(); };
    c.FileList->KeyDown = [this](int& k, int& s) { FileList_KeyDown(k, s); };
    c.FileList->KeyPress = [this](int& k) { FileList_KeyPress(k); };
    c.FileList->MouseDown = [this](const forms::MouseArgs& a) { FileList_MouseDown(a); };
    c.TSaveAs->Change = [this] { TSaveAs_Change(); };
    c.TSaveAs->GotFocus = [this] { TSaveAs_GotFocus(); };
    c.TSaveAs->KeyPress = [this](int& k) { TSaveAs_KeyPress(k); };
    c.LSaveAs->MouseDown = [this](const forms::MouseArgs& a) { LSaveAs_MouseDown(a); };
    c.LPath->MouseDown = [this](const forms::MouseArgs& a) { LPath_MouseDown(a); };
    w.menus.mpopOpen->Click = [this] { mpopOpen_Click(); };
    w.menus.mpopDelete->Click = [this] { mpopDelete_Click(); };
    w.menus.mpopRename->Click = [this] { mpopRename_Click(); };
    w.menus.mpopMoveCards->Click = [this] { mpopMoveCards_Click(); };
    // Choosing this entry does nothing beyond closing the menu.
    w.menus.mpopLeaveCards->Click = [] {};
    tipFilter_ = std::make_unique<LabelTip>(*c.P3, *c.LPath, folderTip_);
    c.P3->installEventFilter(tipFilter_.get());
    // These two are the ends of the tab order set in makeControls. The filter sits on both,
    // because a key press goes to the widget that has the focus.
    tabFilter_ = std::make_unique<PanelTabs>(*c.TSaveAs, *c.BCancel);
    c.TSaveAs->installEventFilter(tabFilter_.get());
    c.BCancel->installEventFilter(tabFilter_.get());
}

// The controls as the panel is made with them.
void Chooser::makeControls() {
    // Done once. What changes from one opening to the next, such as font sizes and positions, is
    // set by GetFileNames and layOut.
    if (made_) return;
    made_ = true;
    MainControls& c = *w.ui;
    const int tpp = forms::twipsPerPixel();
    c.LSaveAs->setFont(arialBold(14.25));
    c.LSaveAs->setBackStyle(0);
    forms::Font name = arialBold(12.75);
    c.TSaveAs->setFont(name);
    c.TSaveAs->setFrame(true);
    c.TSaveAs->setStandardKeys(true);
    // Tab goes from the name box to the list and the buttons, and round to the name box again.
    QWidget::setTabOrder(c.TSaveAs, c.FileList);
    QWidget::setTabOrder(c.FileList, c.BOK);
    QWidget::setTabOrder(c.BOK, c.BCancel);
    // Only a starting size: layOut gives the box its place and the prompt's width before the panel
    // is shown.
    c.TSaveAs->Move(0, 0, 3000, 495);
    for (QCheckBox* b : {c.BOK, c.BCancel}) {
        b->setFont(forms::toQFont(arialBold(9.75), tpp));
        // The buttons are plain Qt widgets and take pixels, so the twips are converted: at 15
        // twips per pixel, 1575 by 435 becomes 105 by 29.
        b->resize(forms::toPx(1575), forms::toPx(435));
    }
    c.BOK->setText(QStringLiteral("&OK"));
    c.BCancel->setText(QStringLiteral("&Cancel"));
    listFont_ = arialBold(12);
    c.FileList->setFontSpec(listFont_);
    // Scrolling by whole rows makes the scroll bar's value a row number, which FileList_MouseDown
    // relies on.
    c.FileList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    c.FileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.FileList->setSelectionMode(QAbstractItemView::SingleSelection);
    forms::Font path = arialBold(11.25);
    path.Underline = true;
    c.LPath->setFont(path);
    c.LPath->setHeight(255);
    // A folder is shown as it is: an "&" in it is no access key.
    c.LPath->setUseMnemonic(false);
}

// Every row is exactly ListRowHeight high, so that the row under the pointer follows from its Y.
QSize Chooser::rowSize() const {
    const QListWidget& list = *w.ui->FileList;
    // The frame is taken off on both sides. Each measure is at least 1 pixel, so a list that is
    // still very small gives no empty or negative row size.
    return QSize(std::max(1, list.width() - 2 * list.frameWidth()), std::max(1, forms::toPx(listRowHeight_)));
}

// OK is available only while the name box holds something other than blanks. It has to be called
// whenever code or the user changes the box.
void Chooser::updateOK() { w.ui->BOK->setEnabled(!files::trimBlanks(w.ui->TSaveAs->Text()).isEmpty()); }

void Chooser::setFolderLabel() {
    MainControls& c = *w.ui;
    // Shows the process's current directory, not DataFolder, so callers have to set the directory
    // to the data folder first.
    c.LPath->setCaption(QStringLiteral("Folder:  ") + QDir::toNativeSeparators(platform::currentDirectory()));
    c.LPath->setForeColor(kBlue);
    // The tip follows what LPath_MouseDown offers: with mDocsFolder checked there is no
    // right-click menu, so the tip names the left click.
    folderTip_ = w.menus.mDocsFolder->Checked()
                     ? QStringLiteral("Click to open the folder in the file manager")
                     : QStringLiteral("Right-click to change");
    c.LPath->setVisible(true);
    c.LPath->ZOrder(0);
}

// Stacks prompt, name box, buttons, list and folder label, working in twips and taking each top
// from the part above, then sizes the panel around them. The list font has to be set before the
// call, because the row height is measured from it.
void Chooser::layOut(const QString& prompt, int names) {
    MainControls& c = *w.ui;
    const int tpp = forms::twipsPerPixel();
    // A margin of 15 pixels, which is 225 twips at 15 twips per pixel.
    const double M = 15.0 * tpp;
    const double W = w.frameGeometry().width() * double(tpp);
    const double H = w.frameGeometry().height() * double(tpp);
    const double C = w.form->Height();

    // Testtext serves as the measuring control: it takes on the prompt's font here and the list's
    // font further down.
    forms::Font measure = c.Testtext->font();
    measure.Name = c.LSaveAs->font().Name;
    measure.Size = c.LSaveAs->font().Size;
    measure.Bold = c.LSaveAs->font().Bold;
    c.Testtext->setFont(measure);
    // The column is at least 45 percent of the window's width, and a longer prompt widens it. The
    // name box, the list and the label all share this width: a window of 12000 twips gives 5400.
    const double promptWidth = std::max(0.45 * W, c.Testtext->TextWidth(prompt));
    const double promptHeight = c.Testtext->TextHeight(QStringLiteral("A"));
    c.LSaveAs->Move(M, M, promptWidth, promptHeight);

    const double nameTop = M + promptHeight + 10 * tpp;
    c.TSaveAs->Move(M, nameTop, promptWidth, 495);
    const double nameHeight = 495;

    const double okHeight = c.BOK->height() * double(tpp);
    const double buttonTop = nameTop + nameHeight + 10 * tpp;
    c.BOK->move(forms::toPx(M + 100), forms::toPx(buttonTop));
    // Ends 100 twips short of the column's right edge, as OK starts 100 twips in from the left.
    const double cancelLeft = M + promptWidth - c.BCancel->width() * double(tpp) - 100;
    c.BCancel->move(forms::toPx(cancelLeft), forms::toPx(buttonTop));

    measure.Name = listFont_.Name;
    measure.Size = listFont_.Size;
    measure.Bold = listFont_.Bold;
    c.Testtext->setFont(measure);
    // The list's rows are whole pixels high, so the row height is kept in whole pixels too.
    const int rowPixels = std::max(1, int(std::lround(c.Testtext->TextHeight(QStringLiteral("|")) / tpp)));
    // A text height of 290 twips at 15 per pixel is 19.33 pixels; it is rounded to 19 and kept as
    // 285 twips, so dividing a mouse position by it meets the real rows.
    listRowHeight_ = double(rowPixels) * tpp;
    const double listTop = buttonTop + okHeight + 200;
    const double cap = H - M * tpp - buttonTop - c.BCancel->height() * double(tpp) - M;
    // In a very low window the list keeps one row rather than vanish.
    const double listHeight = std::min(listRowHeight_ * (names + 1), std::max(listRowHeight_, cap));
    // The list asks for one row more than it has names: 5 names at 285 twips want 1710. With a cap
    // of 1000 it gets 1000 and scrolls.
    c.FileList->Move(M, listTop, promptWidth, listHeight);
    // Width and row height may just have changed, and rows added while listRowHeight_ was still 0
    // have no size yet.
    for (int i = 0; i < c.FileList->count(); ++i) c.FileList->item(i)->setSizeHint(rowSize());

    c.LPath->Move(M, listTop + listHeight + 4 * tpp, promptWidth, c.LPath->Height());

    const double panelWidth = promptWidth + 2 * M;
    const double panelHeight = listTop + listHeight + 2 * tpp + c.LPath->Height() + M;
    // Centred across the window, with a third of the free height above it. With a width of 12000
    // and a panel of 5400 + 2 * 225 = 5850, the left edge is at 3075.
    c.P3->Move((W - panelWidth) / 2, (C - panelHeight) / 3, panelWidth, panelHeight);
}

// Returns a trimmed name that passed checkCardName, and stores it in CurrentCardName too. A
// cancel, a refused name or an error gives an empty string. The call does not return until the
// user has decided or the program ends.
QString Chooser::GetFileNames() {
    QString result;
    MainControls& c = *w.ui;
    try {
        w.Traceit(QStringLiteral("GetFileNames"));
        wire();
        makeControls();
        // Cleared at each opening, so that cardInUseChanged speaks of this opening alone.
        inUseChanged_ = false;
        inUseName_.clear();
        platform::setCurrentDirectory(w.paths.DataFolder);
        w.doc.CurrentCardName = files::trimBlanks(w.doc.CurrentCardName);
        c.TSaveAs->setText(w.doc.CurrentCardName);

        // Fonts: the sizes found at the first opening, two points larger with the larger text option.
        if (origListFontSize_ == 0) origListFontSize_ = listFont_.Size;
        if (origNameFontSize_ == 0) origNameFontSize_ = c.TSaveAs->font().Size;
        // The sizes are worked out from those of the first opening, not from the current ones, so
        // the extra does not add up: a list font of 12 becomes 14 and is 14 again next time.
        const double extra = w.menus.mLargerTextFont->Checked() ? 2 : 0;
        listFont_.setSize(origListFontSize_ + extra);
        c.FileList->setFontSpec(listFont_);
        forms::Font name = c.TSaveAs->font();
        name.setSize(origNameFontSize_ + extra);
        c.TSaveAs->setFont(name);

        // The controls move into the panel at the first opening only. setParent hides a widget, so
        // this has to come before the calls that show them.
        for (QWidget* child : std::initializer_list<QWidget*>{c.TSaveAs, c.BOK, c.BCancel, c.FileList})
            if (child->parentWidget() != c.P3) child->setParent(c.P3);
        c.LSaveAs->setContainer(c.P3);
        c.LPath->setContainer(c.P3);

        // Comes before the layout, because the number of names decides the prompt, whether the
        // list shows and how high it is.
        PopulateFileList();
        const int names = c.FileList->ListCount();
        const QString prompt = names > 0 ? kPromptChoose : kPromptNew;
        c.LSaveAs->setCaption(prompt);
        c.FileList->setVisible(names > 0);
        layOut(prompt, names);

        w.form->Cls();
        w.cardPicture->CreateBG(*c.BGPat, 0, 0);
        // The card is hidden and the main menus are disabled, so that no other command works on
        // the card while the loop below waits. close undoes both.
        c.P1->setVisible(false);
        for (forms::MenuItem* menu : {w.menus.MFile, w.menus.MOptions, w.menus.MShapes, w.menus.MHelp})
            menu->setEnabled(false);
        c.BOK->show();
        c.BCancel->show();
        c.LSaveAs->setVisible(true);
        c.TSaveAs->show();

        setFolderLabel();

        // Comes after CreateBG, so that the panel takes the colour the form then has in its top
        // left corner.
        c.P3->setBackColor(w.form->Point(0, 0));
        c.P3->Cls();
        c.P3->show();
        c.P3->raise();
        w.cardPicture->MakeObjRounded(*c.P3, 7, kBlue, 7);

        MainWindow::DoEvents();
        updateOK();
        c.BOK->setChecked(false);
        c.BCancel->setChecked(false);
        // Check boxes drawn as push buttons: blue with white text, sunken while pressed.
        const QString look = QStringLiteral(
            "QCheckBox { background-color: rgb(0,0,255); color: white; border: 2px outset rgb(96,96,255);"
            " padding-left: %1px; }"
            "QCheckBox:checked { border-style: inset; }"
            "QCheckBox:disabled { color: rgb(160,160,255); }"
            "QCheckBox::indicator { width: 0px; height: 0px; }");
        for (QCheckBox* b : {c.BOK, c.BCancel}) {
            // The caption is centred by padding. The "&" is not drawn and so not measured: a
            // button of 105 pixels with a caption of 25 leaves 80, and 80 / 2 - 2 gives 38 on the
            // left, the 2 being the border.
            const int free = b->width() - b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&')));
            b->setStyleSheet(look.arg(std::max(0, free / 2 - 2)));
        }
        // Starts without a current row, since MSaveAs_Click takes one as a sign that the card
        // already exists.
        c.FileList->setCurrentRow(-1);
        c.FileList->clearSelection();
        // Cleared before the remaining DoEvents calls and not after them, so that a click or key
        // handled there already counts.
        w.doc.ChooserCancelled = false;
        w.doc.ChooserAccepted = false;
        MainWindow::DoEvents();
        c.TSaveAs->SetFocus();
        c.TSaveAs->selectAll();
        MainWindow::DoEvents();

        // The handlers run while Wait lets events through. Looking at Ended as well keeps the loop
        // from holding up a program that is closing.
        waiting_ = true;
        while (!w.doc.ChooserAccepted && !w.doc.ChooserCancelled && !w.Ended) platform::Wait(200);
        waiting_ = false;

        // Closed before any message below, so that the card is back in view when it appears.
        close();
        // A cancel wins if both flags are set. With neither set the program is ending, and that is
        // treated as a cancel.
        if (w.doc.ChooserCancelled || !w.doc.ChooserAccepted) {
            w.files->SetCaption();
        } else if (!c.TSaveAs->Text().isEmpty()) {
            const QString typed = files::trimBlanks(c.TSaveAs->Text());
            // OK is let through for any text that is not blank, so characters and reserved names
            // are checked only here. A refused name is reported and the result stays empty, which
            // a caller cannot tell from a cancel.
            const files::CardNameCheck check = files::checkCardName(typed);
            if (check.ok()) {
                result = typed;
                w.doc.CurrentCardName = typed;
            } else if (check.fault != files::CardNameFault::Blank) {
                MsgBox(files::invalidCardNameMessage(typed, check.fault), platform::vbInformation | platform::vbOKOnly);
            }
        }
    } catch (const platform::RuntimeError& e) {
        waiting_ = false;
        w.Traceit(QStringLiteral("Error in GetFileNames%1, %2").arg(e.number()).arg(e.description()));
        close();
        result.clear();
    } catch (const std::exception& e) {
        waiting_ = false;
        // The 0 takes the place of the run-time error number, which a standard exception does not
        // have.
        w.Traceit(QStringLiteral("Error in GetFileNames0, %1").arg(QString::fromLocal8Bit(e.what())));
        close();
        result.clear();
    }
    w.doc.ChooserAccepted = false;
    w.doc.ChooserCancelled = false;
    return result;
}

// Puts the card and the menus back and hides the panel.
void Chooser::close() {
    // Also called after an error, when the panel may be only partly shown, so nothing here depends
    // on how far GetFileNames got.
    MainControls& c = *w.ui;
    c.P1->setVisible(true);
    c.P3->hide();
    c.FileList->hide();
    c.BCancel->hide();
    c.TSaveAs->hide();
    c.LSaveAs->setVisible(false);
    c.BOK->hide();
    for (forms::MenuItem* menu : {w.menus.MHelp, w.menus.MShapes, w.menus.MOptions, w.menus.MFile})
        menu->setEnabled(true);
}

// Reads the folder afresh, so it is called again after a delete or a rename. Refilling drops the
// selection, and a row number taken before the call no longer holds.
void Chooser::PopulateFileList() {
    trapped(w, QStringLiteral("PopulateFileList"), [&] {
        w.Traceit(QStringLiteral("PopulateFileList"));
        MainControls& c = *w.ui;
        c.CardFiles.Pattern = QStringLiteral("*") + QLatin1String(files::CardExtension);
        c.CardFiles.Path = w.paths.DataFolder;
        c.CardFiles.Refresh();
        c.FileList->Clear();
        const QString ext = QLatin1String(files::CardExtension);
        for (int i = 0; i < c.CardFiles.ListCount(); ++i) {
            QString entry = c.CardFiles.List(i);
            // Only the exact-case ending is cut, as in normaliseCardName: "Smith.vek" is listed as
            // "Smith".
            if (entry.endsWith(ext, Qt::CaseSensitive)) entry.chop(ext.size());
            c.FileList->AddItem(entry);
            // At the first opening the row height is not known yet; layOut then sizes the rows.
            if (listRowHeight_ > 0) c.FileList->item(c.FileList->count() - 1)->setSizeHint(rowSize());
        }
    });
}

// Only sets the flag; the loop in GetFileNames notices it and does the closing and checking.
// Enter, a double click and the popup's Open come through here too, so the test for a blank name
// is made again.
void Chooser::BOK_Click() {
    trapped(w, QStringLiteral("BOK_Click"), [&] {
        w.Traceit(QStringLiteral("BOK_Click"));
        if (!files::trimBlanks(w.ui->TSaveAs->Text()).isEmpty())
            w.doc.ChooserAccepted = true;
        else
            w.ui->BOK->setEnabled(false);
    });
}

void Chooser::BCancel_Click() {
    w.Traceit(QStringLiteral("BCancel_Click"));
    w.doc.ChooserCancelled = true;
}

// Reached from the click, from a change of row and from a right click. One action may run it
// twice, which does no harm because the same text is set again.
void Chooser::FileList_Click() {
    trapped(w, QStringLiteral("FileList_Click"), [&] {
        w.Traceit(QStringLiteral("FileList_Click"));
        MainControls& c = *w.ui;
        const int row = c.FileList->ListIndex();
        if (row < 0) return;
        c.TSaveAs->setText(c.FileList->List(row));
        updateOK();
    });
}

void Chooser::FileList_DblClick() {
    trapped(w, QStringLiteral("FileList_DblClick"), [&] {
        w.Traceit(QStringLiteral("FileList_DblClick"));
        MainControls& c = *w.ui;
        const int row = c.FileList->ListIndex();
        if (row < 0) return;
        c.TSaveAs->setText(c.FileList->List(row));
        if (!files::trimBlanks(c.TSaveAs->Text()).isEmpty()) BOK_Click();
    });
}

void Chooser::FileList_KeyDown(int& keyCode, int& shift) {
    trapped(w, QStringLiteral("FileList_KeyDown"), [&] {
        w.Traceit(QStringLiteral("FileList_KeyDown %1 %2").arg(keyCode).arg(shift));
        // 13 is Enter, which acts on the selected row as a double click does.
        if (keyCode == 13) FileList_DblClick();
    });
}

void Chooser::FileList_KeyPress(int& keyAscii) {
    trapped(w, QStringLiteral("FileList_KeyPress"), [&] {
        w.Traceit(QStringLiteral("FileList_KeyPress %1").arg(keyAscii));
        // 27 is Esc. The code is passed by reference, and setting it to 0 marks the key as used
        // up.
        if (keyAscii == 27) {
            keyAscii = 0;
            BCancel_Click();
        }
    });
}

void Chooser::TSaveAs_Change() {
    trapped(w, QStringLiteral("TSaveAs_Change"), [&] {
        w.Traceit(QStringLiteral("TsaveAs_Change"));
        updateOK();
    });
}

void Chooser::TSaveAs_GotFocus() {
    trapped(w, QStringLiteral("TSaveAs_GotFocus"), [&] {
        w.Traceit(QStringLiteral("TSaveAs_GotFocus"));
        w.ui->TSaveAs->selectAll();
    });
}

void Chooser::TSaveAs_KeyPress(int& keyAscii) {
    trapped(w, QStringLiteral("TSaveAs_KeyPress"), [&] {
        w.Traceit(QStringLiteral("TSaveAs_KeyPress"));
        if (keyAscii == 13) {
            keyAscii = 0;
            // With a blank name Enter is swallowed and the panel stays open.
            if (!files::trimBlanks(w.ui->TSaveAs->Text()).isEmpty()) BOK_Click();
        } else if (keyAscii == 27) {
            keyAscii = 0;
            BCancel_Click();
        } else {
            updateOK();
        }
    });
}

void Chooser::LSaveAs_MouseDown(const forms::MouseArgs& a) {
    w.Traceit(QStringLiteral("LSaveAs_MouseDown %1").arg(a.Button));
}

void Chooser::LPath_MouseDown(const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("LPath_MouseDown"), [&] {
        w.Traceit(QStringLiteral("LPath_MouseDown %1").arg(a.Button));
        MainControls& c = *w.ui;
        if (a.Button == 1) {
            // The desktop opens the folder; no command line is built from the path.
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(w.paths.DataFolder)))
                platform::raise(platform::ErrFileNotFound, QStringLiteral("File not found"));
        } else if (a.Button == 2 && !w.menus.mDocsFolder->Checked()) {
            // Called directly to bring the caption up to date with the Documents folder before the
            // menu appears.
            mpopFolderMenu_Click();
            const int tpp = forms::twipsPerPixel();
            // The mouse position is relative to the label, which has no window of its own, so its
            // place on the panel is added before converting. Left 225 plus X 75 is 300 twips, or
            // 20 pixels at 15 per pixel.
            const QPoint at(forms::toPx(c.LPath->Left() + a.X, tpp), forms::toPx(c.LPath->Top() + a.Y, tpp));
            w.menus.mpopFolderMenu->popup(c.P3->mapToGlobal(at));
        }
    });
}

void Chooser::mpopFolderMenu_Click() {
    trapped(w, QStringLiteral("mpopFolderMenu_Click"), [&] {
        w.Traceit(QStringLiteral("mpopFolderMenu_Click"));
        w.menus.mpopMoveCards
            ->setCaption(QStringLiteral("Store cards in ") + QDir::toNativeSeparators(w.paths.DocumentsFolder + QStringLiteral("/VEK")));
    });
}

void Chooser::mpopMoveCards_Click() {
    trapped(w, QStringLiteral("mpopMoveCards_Click"), [&] {
        w.Traceit(QStringLiteral("mpopMoveCards_Click"));
        // This changes DataFolder, so the current directory has to follow before setFolderLabel
        // reads it.
        w.files->mDocsFolder_Click();
        platform::setCurrentDirectory(w.paths.DataFolder);
        setFolderLabel();
    });
}

void Chooser::FileList_MouseDown(const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("FileList_MouseDown"), [&] {
        w.Traceit(QStringLiteral("FileList_MouseDown %1").arg(a.Button));
        w.Traceit(QStringLiteral("FileList_MouseDown"));
        // Only the right button opens the menu, and a row height of 0 would make the division
        // below meaningless.
        if (a.Button != 2 || listRowHeight_ <= 0) return;
        MainControls& c = *w.ui;
        // The row at the top edge is the first one visible. If there is none at that point, the
        // scroll bar's value serves, as it counts rows.
        const QModelIndex top = c.FileList->indexAt(QPoint(1, 1));
        const int first = top.isValid() ? top.row() : c.FileList->verticalScrollBar()->value();
        // With rows of 285 twips, a Y of 700 falls in visible row 2; when row 10 is at the top,
        // that is row 12.
        const int row = int(std::floor(a.Y / listRowHeight_)) + first;
        // A click in the empty space below the last name opens no menu.
        if (row < 0 || row >= c.FileList->ListCount()) return;
        // The popup commands take their card from ListIndex, so the row under the pointer has to
        // be made current before the menu opens.
        c.FileList->setListIndex(row);
        FileList_Click();
        const QString name = doubledAmps(c.FileList->List(row));
        w.menus.mpopOpen->setCaption(QStringLiteral("&Open ") + name);
        w.menus.mpopDelete->setCaption(QStringLiteral("&Delete ") + name);
        w.menus.mpopRename->setCaption(QStringLiteral("&Rename ") + name);
        forms::MenuItem& popup = *w.menus.mPopFileMenu;
        // Open is marked as the default entry, which matches what a double click on the row does.
        popup.menu()->setDefaultAction(w.menus.mpopOpen->action());
        const int tpp = forms::twipsPerPixel();
        const QPoint at(forms::toPx(a.X, tpp), forms::toPx(a.Y, tpp));
        w.menus.mPopFileMenu->popup(c.FileList->viewport()->mapToGlobal(at));
    });
}

void Chooser::mpopOpen_Click() {
    trapped(w, QStringLiteral("mpopOpen_Click"), [&] {
        w.Traceit(QStringLiteral("mpopOpen_Click"));
        MainControls& c = *w.ui;
        c.TSaveAs->setText(c.FileList->List(c.FileList->ListIndex()));
        BOK_Click();
    });
}

void Chooser::mpopDelete_Click() {
    trapped(w, QStringLiteral("mpopDelete_Click"), [&] {
        w.Traceit(QStringLiteral("mpopDelete_Click"));
        MainControls& c = *w.ui;
        const int row = c.FileList->ListIndex();
        if (row < 0) return;
        const QString name = c.FileList->List(row);
        // A listed card whose file has gone in the meantime is passed over without a message.
        if (name.isEmpty() || !platform::fileExists(cardPath(name))) return;
        // The open card stays on the controls but loses its name. The empty inUseName_ lets
        // MSaveAs_Click go back to no name, not to the one it had noted before.
        if (name == w.doc.CurrentCardName) {
            w.doc.CurrentCardName.clear();
            inUseChanged_ = true;
            inUseName_.clear();
            w.files->SetCaption();
        }
        // Emptied so that OK cannot accept the name of the deleted card by mistake.
        c.TSaveAs->setText(QString());
        try {
            // Into the trash rather than gone for good: there is no question before it.
            platform::trashFile(cardPath(name));
        } catch (const platform::RuntimeError&) {
            // A card that cannot be deleted simply stays listed.
        }
        PopulateFileList();
    });
}

void Chooser::mpopRename_Click() {
    w.Traceit(QStringLiteral("mpopRename_Click"));
    try {
        MainControls& c = *w.ui;
        const QString oldName = c.FileList->List(c.FileList->ListIndex());
        const QString answer =
            platform::InputBox(QStringLiteral("Enter new name for this card"), QStringLiteral("Rename card"), oldName);
        // The new name is a card name like any other: the chooser's rule, so it stays in the data folder.
        const QString newName = files::trimBlanks(answer);
        // An empty answer or the unchanged name means there is nothing to rename, and nothing is
        // reported.
        if (newName.isEmpty() || newName == oldName) return;
        const files::CardNameCheck check = files::checkCardName(newName);
        if (!check.ok()) {
            MsgBox(files::invalidCardNameMessage(newName, check.fault), platform::vbInformation | platform::vbOKOnly);
            return;
        }
        // Any card file of that name, in any letter case, is another card: it is never replaced.
        const QString target = files::cardFileName(newName);
        // On a file system that tells letter cases apart, fileExists alone would miss "SMITH.vek"
        // when "Smith" is asked for, so the folder is gone through as well, hidden and system
        // files included.
        bool taken = platform::fileExists(cardPath(newName));
        for (const QString& f : QDir(w.paths.DataFolder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (f.compare(target, Qt::CaseInsensitive) == 0) taken = true;
        if (taken) {
            MsgBox(QStringLiteral("Another file already has that name"), platform::vbExclamation | platform::vbOKOnly);
            return;
        }
        // Comes before any change of the program's state: if it raises an error, CurrentCardName
        // and the list still match the disk.
        platform::renameFile(cardPath(oldName), cardPath(newName));
        // When the open card is renamed, its name follows at once, or the next save would write a
        // second file under the old name. inUseName_ passes the new name on to MSaveAs_Click.
        if (oldName == w.doc.CurrentCardName) {
            w.doc.CurrentCardName = newName;
            inUseChanged_ = true;
            inUseName_ = newName;
            w.files->SetCaption();
        }
        PopulateFileList();
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error %1, %2 in mpopRename").arg(e.number()).arg(e.description()));
        MsgBox(QStringLiteral("Program error %1.  File has not been changed").arg(e.number()),
               platform::vbExclamation | platform::vbOKOnly);
    }
}
