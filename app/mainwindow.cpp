#include "app/mainwindow.h"

#include "app/frame.h"
#include "app/help.h"
#include "app/hooks.h"
#include "app/layoutbuild.h"
#include "app/screensetup.h"
#include "app/settings.h"
#include "app/tracelog.h"
#include "card/cardpicture.h"
#include "card/marks.h"
#include "card/palette.h"
#include "card/texts.h"
#include "card/view.h"
#include "design/designer.h"
#include "files/cardfiles.h"
#include "files/chooser.h"
#include "platform/errors.h"
#include "print/gdiplus.h"
#include "print/printing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

MainWindow::MainWindow(const QString& commandLine) : CommandLine(commandLine), menu(this) {
    setObjectName(QStringLiteral("Marvolt"));
    setWindowTitle(QStringLiteral("Orlentide"));
    form = new forms::PictureBox(this, QStringLiteral("Form"));
    // The form takes no keyboard focus itself, so a click on its bare background leaves the focus
    // with the control that has it.
    form->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(form);
    ui = std::make_unique<MainControls>(form);

    // Traceit and both traceError overloads go through this pointer, so it is set before the other
    // components, whose constructors already receive the window.
    trace = std::make_unique<TraceLog>(*this);
    frame = std::make_unique<Frame>(*this);
    settings = std::make_unique<Settings>(*this);
    screenSetup = std::make_unique<ScreenSetup>(*this);
    layoutBuild = std::make_unique<LayoutBuild>(*this);
    help = std::make_unique<Help>(*this);
    hooks = std::make_unique<Hooks>(*this);
    cardPicture = std::make_unique<CardPicture>(*this);
    view = std::make_unique<CardView>(*this);
    marks = std::make_unique<Marks>(*this);
    texts = std::make_unique<TextFields>(*this);
    colors = std::make_unique<Palette>(*this);
    files = std::make_unique<CardFiles>(*this);
    chooser = std::make_unique<Chooser>(*this);
    printing = std::make_unique<Printing>(*this);
    designer = std::make_unique<Designer>(*this);

    // These two come last. wireEvents calls view, texts and help directly, so they must exist by
    // now; the menu handlers look up their component only when clicked.
    buildMenus();
    wireEvents();
}

// Defined in this file, where the component headers are included, so that the owning pointers
// destroy complete types. The members go before the QWidget base deletes its children, so form, a
// child of the window, outlives the components.
MainWindow::~MainWindow() = default;

void MainWindow::Traceit(const QString& message) { trace->Traceit(message); }

// Traces one line in a fixed form: procedure "X", number 9 and description "d" give "Error in X:
// #9, d".
void MainWindow::traceError(const QString& procedure, int number, const QString& description) {
    Traceit(QStringLiteral("Error in %1: #%2, %3").arg(procedure).arg(number).arg(description));
}

// The pointer form of dynamic_cast yields null instead of throwing, which selects the branch.
// Classes derived from RuntimeError, such as StepError, keep their number and description, but a
// StepError's step is not traced. Any other exception is traced with number 0 and its what() text,
// read in the local 8-bit encoding.
void MainWindow::traceError(const QString& procedure, const std::exception& e) {
    if (auto* r = dynamic_cast<const platform::RuntimeError*>(&e))
        traceError(procedure, r->number(), r->description());
    else
        traceError(procedure, 0, QString::fromLocal8Bit(e.what()));
}

// Returns to its caller: exit() only asks the running event loop to stop, so code after the call
// still executes. Ended is set first because closeEvent reads it to let the window close without
// asking Form_Unload again, and main reads it when no loop is running yet.
void MainWindow::EndProgram(int code) {
    Ended = true;
    ExitCode = code;
    hide();
    QCoreApplication::exit(code);
}

// Handles the events now pending and returns. Clicks, keys and a close request can run their
// handlers inside this call, so a caller should expect changed state afterwards, Ended included.
void MainWindow::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool MainWindow::designMode() const {
    return menus.MShowShapes && menus.MShowShapes->Checked();
}

// Form_Unload returns true to refuse the close, and the window then stays open. Once Ended is set
// the question is skipped, since the program is already on its way out.
void MainWindow::closeEvent(QCloseEvent* e) {
    if (Ended) {
        e->accept();
        return;
    }
    if (frame->Form_Unload())
        e->ignore();
    else
        e->accept();
}

bool MainWindow::event(QEvent* e) {
    // A new window surface: the desktop's frame is reported through it.
    if (e->type() == QEvent::WinIdChange) screenSetup->watchFrame();
    // The event is only observed above; QMainWindow still has to handle it, so it is passed on in
    // every case.
    return QMainWindow::event(e);
}

void MainWindow::buildMenus() {
    using forms::MenuItem;
    auto& m = menu;
    MainMenus& k = menus;
    auto on = [](MenuItem* item, std::function<void()> f) { item->Click = std::move(f); };
// Each item is made under its member's name and kept in that member.
#define VEK_MENU(parent, name, caption) (k.name = m.addMenu(parent, QStringLiteral(#name), caption))
#define VEK_ITEM(parent, name, ...) (k.name = m.addItem(parent, QStringLiteral(#name), __VA_ARGS__))

    MenuItem* file = VEK_MENU(nullptr, MFile, "&File");
    on(VEK_ITEM(file, MNew, "New"), [this] { files->MNew_Click(); });
    on(VEK_ITEM(file, MOpen, "Open", "Ctrl+O"), [this] { files->MOpen_Click(); });
    VEK_ITEM(file, z1, "-");
    on(VEK_ITEM(file, MSave, "Save", "Ctrl+S"), [this] { files->MSave_Click(); });
    on(VEK_ITEM(file, MSaveAs, "Save As..."), [this] { files->MSaveAs_Click(); });
    VEK_ITEM(file, z2, "-");
    on(VEK_ITEM(file, MPrintSetup, "Printer Setup..."), [this] { printing->MPrintSetup_Click(); });
    on(VEK_ITEM(file, mPrint, "&Print card", "Ctrl+P"), [this] { printing->MPrint_Click(); });
    on(VEK_ITEM(file, MPrintPartner, "Print Partner's card"), [this] { printing->MPrintPartner_Click(); });
    on(VEK_ITEM(file, MPrintBoth, "Print two cards"), [this] { printing->MPrintBoth_Click(); });
    VEK_ITEM(file, z18, "-");
    // The export items: the mode item says what to produce, the handler whose card.
    MenuItem* disk = VEK_MENU(file, mPrintToDiskhdr, "Export Image to file as...");
    on(VEK_ITEM(disk, mPrintToDiskGIF, "GIF"), [this] { printing->mPrintToDiskGIF_Click(); });
    on(VEK_ITEM(disk, mPrintToDiskPNG, "PNG"), [this] { printing->mPrintToDiskPNG_Click(); });
    MenuItem* jpg = VEK_ITEM(disk, mPrintToDiskJPG, "JPG");
    jpg->setVisible(false);
    on(jpg, [this] { printing->mPrintToDiskJPG_Click(); });
    on(VEK_ITEM(disk, mPrintToDisk, "BMP"), [this] { printing->mPrintToDisk_Click(); });
    MenuItem* diskPartner = VEK_MENU(file, mPrintToDiskPartnerhdr, "Export Partner Image to file as..");
    on(VEK_ITEM(diskPartner, mPrintToDiskPartnerGIF, "GIF"), [this] { printing->mPrintToDiskPartnerGIF_Click(); });
    on(VEK_ITEM(diskPartner, mPrintToDiskPartnerPNG, "PNG"), [this] { printing->mPrintToDiskPartnerPNG_Click(); });
    MenuItem* partnerJpg = VEK_ITEM(diskPartner, mPrintToDiskPartnerJPG, "JPG");
    partnerJpg->setVisible(false);
    on(partnerJpg, [this] { printing->mPrintToDiskPartnerJPG_Click(); });
    on(VEK_ITEM(diskPartner, mPrintToDiskPartner, "BMP"), [this] { printing->mPrintToDiskPartner_Click(); });
    diskPartner->setVisible(false);
    on(VEK_ITEM(file, mPrintToClipboard, "Copy to Clipboard"), [this] { printing->mPrintToClipboard_Click(); });
    VEK_ITEM(file, z3, "-");
    on(VEK_ITEM(file, MExit, "E&xit"), [this] { frame->MExit_Click(); });

    MenuItem* opt = VEK_MENU(nullptr, MOptions, "&Options");
    on(VEK_ITEM(opt, MMyID, "My Name"), [this] { texts->MMyID_Click(); });
    on(VEK_ITEM(opt, MPartnerID, "Partner's Name"), [this] { texts->MPartnerID_Click(); });
    VEK_ITEM(opt, z9, "-");
    on(VEK_ITEM(opt, MZoomIn, "Zoom In (Bigger)" + QString(19, ' ') + "Ctrl +"), [this] { view->MZoomIn_Click(); });
    on(VEK_ITEM(opt, MZoomOut, "Zoom Out (Smaller)" + QString(15, ' ') + "Ctrl  -"), [this] { view->MZoomOut_Click(); });
    on(VEK_ITEM(opt, MFitScreenWidth, "Fit to screen width" + QString(16, ' ') + "Ctrl  0"),
       [this] { view->MFitScreenWidth_Click(); });
    on(VEK_ITEM(opt, MFitScreenHeight, "Fit to screen height"), [this] { view->MFitScreenHeight_Click(); });
    VEK_ITEM(opt, z13, "-");
    MenuItem* size = VEK_MENU(opt, mFontSize, "Font size");
    on(VEK_ITEM(size, mSmallerTextFont, "Smaller"), [this] { view->MSmallerTextFont_Click(); });
    MenuItem* normal = VEK_ITEM(size, mNormalTextFont, "Normal");
    normal->setChecked(true);
    on(normal, [this] { view->mNormalTextFont_Click(); });
    on(VEK_ITEM(size, mLargerTextFont, "Larger"), [this] { view->mLargerTextFont_Click(); });
    on(VEK_ITEM(size, mBigTextFont, "Big"), [this] { view->mBigTextFont_Click(); });
    VEK_ITEM(size, z15, "-");
    on(VEK_ITEM(size, mBold, "Boldface"), [this] { view->mBold_Click(); });
    on(VEK_ITEM(size, mLeftJustify, "Left-Justify all text"), [this] { view->mLeftJustify_Click(); });
    MenuItem* colorMenu = VEK_MENU(opt, mColorSchemeHdr, "Color Management");
    MenuItem* standard = m.addItem(colorMenu, QStringLiteral("mcolorscheme"), "Dunvar Compliant", QString(), 0);
    k.mcolorscheme.add(standard);
    standard->setChecked(true);
    on(standard, [this] { colors->mColorScheme_Click(0); });
    MenuItem* custom = m.addItem(colorMenu, QStringLiteral("mcolorscheme"), "Custom...", QString(), 1);
    k.mcolorscheme.add(custom);
    on(custom, [this] { colors->mColorScheme_Click(1); });
    VEK_ITEM(colorMenu, z21, "-")->setVisible(false);
    MenuItem* color = VEK_ITEM(colorMenu, MColor, "Print in Color");
    color->setVisible(false);
    on(color, [this] { printing->MColor_Click(); });
    MenuItem* mono = VEK_ITEM(colorMenu, MMono, "Print in Black");
    mono->setVisible(false);
    on(mono, [this] { printing->MMono_Click(); });
    on(VEK_ITEM(opt, mFillIn, "Fill-in Checkmarks"), [this] { view->mFillIn_Click(); });
    VEK_ITEM(opt, z22, "-");
    on(VEK_ITEM(opt, mPrintAlt, "Use alternate print method"), [this] { printing->mPrintAlt_Click(); });
    VEK_ITEM(opt, z10, "-");
    MenuItem* docs = VEK_ITEM(opt, mDocsFolder, "Store cards in the 'Documents' folder");
    docs->setVisible(false);
    on(docs, [this] { files->mDocsFolder_Click(); });
    on(VEK_ITEM(opt, MShowDesignMenu, "Show the Design Menu" + QString(9, ' ') + "Shift Ctrl  D"),
       [this] { designer->MShowDesignMenu_Click(); });

    MenuItem* design = VEK_MENU(nullptr, MShapes, "&Design");
    on(VEK_ITEM(design, MShowShapes, "Show all Marks", "Ctrl+A"), [this] { designer->MShowShapes_Click(); });
    VEK_ITEM(design, z12, "-");
    MenuItem* small = VEK_ITEM(design, MSmall, "Small");
    small->setChecked(true);
    on(small, [this] { designer->MSmall_Click(); });
    on(VEK_ITEM(design, MMedium, "Medium"), [this] { designer->MMedium_Click(); });
    on(VEK_ITEM(design, MLarge, "Large"), [this] { designer->MLarge_Click(); });
    VEK_ITEM(design, z4, "-");
    MenuItem* black = VEK_ITEM(design, MBlack, "Black");
    black->setChecked(true);
    on(black, [this] { designer->MBlack_Click(); });
    on(VEK_ITEM(design, MRed, "Red"), [this] { designer->MRed_Click(); });
    on(VEK_ITEM(design, MBlue, "Blue"), [this] { designer->MBlue_Click(); });
    VEK_ITEM(design, z5, "-");
    MenuItem* check = VEK_ITEM(design, MCheck, "Checkmark");
    check->setChecked(true);
    on(check, [this] { designer->MCheck_Click(); });
    on(VEK_ITEM(design, MCircle, "Circle"), [this] { designer->MCircle_Click(); });
    on(VEK_ITEM(design, MText, "Text"), [this] { designer->MText_Click(); });
    VEK_ITEM(design, z6, "-");
    MenuItem* tabs = VEK_ITEM(design, MSetTabs, "Set Tab sequence");
    tabs->setEnabled(false);
    on(tabs, [this] { designer->MSetTabs_Click(); });
    MenuItem* adjust = VEK_ITEM(design, MAutoAdjust, "Auto-adjust");
    adjust->setEnabled(false);
    on(adjust, [this] { designer->MAutoAdjust_Click(); });
    VEK_ITEM(design, z7, "-");
    MenuItem* saveShapes = VEK_ITEM(design, MSaveShapes, "Save Design");
    saveShapes->setEnabled(false);
    on(saveShapes, [this] { designer->MSaveShapes_Click(); });

    on(VEK_ITEM(nullptr, MHelp, "&Help"), [this] { help->MHelp_Click(); });
    VEK_ITEM(nullptr, MCoord, "Coordinates")->setVisible(false);

    // Popup menus: hidden in the menu bar, shown at the pointer.
    MenuItem* folder = VEK_MENU(nullptr, mpopFolderMenu, "FolderSelection");
    VEK_ITEM(folder, mpopMoveCards, "Store cards in the 'Documents' folder");
    VEK_ITEM(folder, mpopLeaveCards, "Leave cards where they are now");
    MenuItem* fileSel = VEK_MENU(nullptr, mPopFileMenu, "FileSelection");
    VEK_ITEM(fileSel, mpopOpen, "Open");
    VEK_ITEM(fileSel, mpopDelete, "Delete");
    VEK_ITEM(fileSel, mpopRename, "Rename");
    MenuItem* textSel = VEK_MENU(nullptr, mpopTextMenu, "TextSelection");
    VEK_ITEM(textSel, mpopUndo, "&Undo\tCtrl+Z");
    VEK_ITEM(textSel, z14, "-");
    VEK_ITEM(textSel, mpopBold, "Boldface\tCtrl+B");
    VEK_ITEM(textSel, mpopItalic, "Italicize\tCtrl+I");
    VEK_ITEM(textSel, mpopLeft, "Left-Justify\tCtrl+L");
    VEK_ITEM(textSel, mpopHilite, "Highlight\tCtrl+G");
    VEK_ITEM(textSel, Z145, "-");
    VEK_ITEM(textSel, mpopCopy, "Copy\tCtrl+C");
    VEK_ITEM(textSel, mpopPaste, "Paste\tCtrl+V")->setEnabled(false);
    MenuItem* delCtl = VEK_MENU(nullptr, mpopDeleteControlMenu, "DeleteControl");
    VEK_ITEM(delCtl, mpopDeleteControl, "Delete");
    MenuItem* designPop = VEK_MENU(nullptr, mpopDesign, "DesignPop");
    const char* penNames[] = {"Black", "Red", "Blue"};
    for (int i = 1; i <= 3; ++i) {
        MenuItem* pen = m.addItem(designPop, QStringLiteral("mpopDesignColor"), penNames[i - 1], QString(), i);
        k.mpopDesignColor.add(pen);
        on(pen, [this, i] { designer->mpopDesignColor_Click(i); });
    }
    for (MenuItem* popup : {folder, fileSel, textSel, delCtl, designPop}) popup->setVisible(false);
#undef VEK_ITEM
#undef VEK_MENU

    m.attach(menuBar());
}

// Each event has one receiver. Mouse events on P1 go to marks but its keys go to view; AMark and
// AText are control arrays, whose handlers also get the index of the element concerned.
void MainWindow::wireEvents() {
    MainControls& c = *ui;
    c.P1->MouseDown = [this](const forms::MouseArgs& a) { marks->P1_MouseDown(a); };
    c.P1->MouseMove = [this](const forms::MouseArgs& a) { marks->P1_MouseMove(a); };
    c.P1->MouseUp = [this](const forms::MouseArgs& a) { marks->P1_MouseUp(a); };
    c.P1->Click = [this] { marks->P1_Click(); };
    // Key code and shift state are passed by reference, so a change made by the handler reaches
    // the control that raised the event.
    c.P1->KeyDown = [this](int& k, int& s) { view->P1_KeyDown(k, s); };
    c.P1->KeyPress = [this](int& k) { view->P1_KeyPress(k); };
    view->installKeyPreview();
    c.AMark->MouseDown = [this](int i, const forms::MouseArgs& a) { marks->AMark_MouseDown(i, a); };
    c.AMark->MouseMove = [this](int i, const forms::MouseArgs& a) { marks->AMark_MouseMove(i, a); };
    c.AMark->MouseUp = [this](int i, const forms::MouseArgs& a) { marks->AMark_MouseUp(i, a); };
    c.AMark->Click = [this](int i) { marks->AMark_Click(i); };
    c.AText->MouseDown = [this](int i, const forms::MouseArgs& a) { texts->AText_MouseDown(i, a); };
    c.AText->MouseMove = [this](int i, const forms::MouseArgs& a) { texts->AText_MouseMove(i, a); };
    c.AText->MouseUp = [this](int i, const forms::MouseArgs& a) { texts->AText_MouseUp(i, a); };
    c.AText->Click = [this](int i) { texts->AText_Click(i); };
    texts->wireEvents();  // the edit boxes, the suit symbols and the text popup
    help->wireEvents();   // the help list
    // These are plain Qt widgets, so their signals are connected directly. Qt does not support
    // exceptions escaping from a slot, hence the handler runs inside forms::guard. The index is
    // copied into the outer lambda because the loop variable is gone by the time of a click, and
    // passing the window as context ends the connection with it.
    for (int i = 0; i <= 1; ++i)
        QObject::connect(&c.ColorBut(i), &QPushButton::clicked, this, [this, i] { forms::guard([&] { colors->ColorBut_Click(i); }); });
    // valueChanged also fires when program code gives a scroll bar a new value, so
    // ColorScroll_Scroll has to expect calls that no user action caused.
    for (int i = 0; i <= 2; ++i)
        // Every change a user makes (thumb, arrows, track, keys, wheel) keeps the preview in step.
        QObject::connect(&c.ColorScroll(i), &QScrollBar::valueChanged, this, [this, i] { forms::guard([&] { colors->ColorScroll_Scroll(i); }); });
    c.ColorSample->Click = [this](int i) { colors->ColorSample_Click(i); };
    c.ColorID->Click = [this](int i) { colors->ColorID_Click(i); };
    // BOK and BCancel are check boxes used as buttons. clicked, unlike toggled, is not emitted by
    // setChecked, so resetting a box from code does not run its handler again.
    QObject::connect(c.BOK, &QCheckBox::clicked, this, [this] { forms::guard([&] { chooser->BOK_Click(); }); });
    QObject::connect(c.BCancel, &QCheckBox::clicked, this, [this] { forms::guard([&] { chooser->BCancel_Click(); }); });
}
