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
    form->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(form);
    ui = std::make_unique<MainControls>(form);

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

    buildMenus();
    wireEvents();
}

MainWindow::~MainWindow() = default;

void MainWindow::Traceit(const QString& message) { trace->Traceit(message); }

void MainWindow::traceError(const QString& procedure, int number, const QString& description) {
    Traceit(QStringLiteral("Error in %1: #%2, %3").arg(procedure).arg(number).arg(description));
}

void MainWindow::traceError(const QString& procedure, const std::exception& e) {
    if (auto* r = dynamic_cast<const platform::RuntimeError*>(&e))
        traceError(procedure, r->number(), r->description());
    else
        traceError(procedure, 0, QString::fromLocal8Bit(e.what()));
}

void MainWindow::EndProgram(int code) {
    Ended = true;
    ExitCode = code;
    hide();
    QCoreApplication::exit(code);
}

void MainWindow::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool MainWindow::designMode() const {
    const forms::MenuItem* m = menu.find(QStringLiteral("MShowShapes"));
    return m && m->Checked();
}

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
    return QMainWindow::event(e);
}

void MainWindow::buildMenus() {
    using forms::MenuItem;
    auto& m = menu;
    auto on = [](MenuItem* item, std::function<void()> f) { item->Click = std::move(f); };

    MenuItem* file = m.addMenu(nullptr, "MFile", "&File");
    on(m.addItem(file, "MNew", "New"), [this] { files->MNew_Click(); });
    on(m.addItem(file, "MOpen", "Open", "Ctrl+O"), [this] { files->MOpen_Click(); });
    m.addItem(file, "z1", "-");
    on(m.addItem(file, "MSave", "Save", "Ctrl+S"), [this] { files->MSave_Click(); });
    on(m.addItem(file, "MSaveAs", "Save As..."), [this] { files->MSaveAs_Click(); });
    m.addItem(file, "z2", "-");
    on(m.addItem(file, "MPrintSetup", "Printer Setup..."), [this] { printing->MPrintSetup_Click(); });
    on(m.addItem(file, "mPrint", "&Print card", "Ctrl+P"), [this] { printing->MPrint_Click(); });
    on(m.addItem(file, "MPrintPartner", "Print Partner's card"), [this] { printing->MPrintPartner_Click(); });
    on(m.addItem(file, "MPrintBoth", "Print two cards"), [this] { printing->MPrintBoth_Click(); });
    m.addItem(file, "z18", "-");
    // The export items: the mode item says what to produce, the handler whose card.
    MenuItem* disk = m.addMenu(file, "mPrintToDiskhdr", "Export Image to file as...");
    on(m.addItem(disk, "mPrintToDiskGIF", "GIF"), [this] { printing->mPrintToDiskGIF_Click(); });
    on(m.addItem(disk, "mPrintToDiskPNG", "PNG"), [this] { printing->mPrintToDiskPNG_Click(); });
    MenuItem* jpg = m.addItem(disk, "mPrintToDiskJPG", "JPG");
    jpg->setVisible(false);
    on(jpg, [this] { printing->mPrintToDiskJPG_Click(); });
    on(m.addItem(disk, "mPrintToDisk", "BMP"), [this] { printing->mPrintToDisk_Click(); });
    MenuItem* diskPartner = m.addMenu(file, "mPrintToDiskPartnerhdr", "Export Partner Image to file as..");
    on(m.addItem(diskPartner, "mPrintToDiskPartnerGIF", "GIF"), [this] { printing->mPrintToDiskPartnerGIF_Click(); });
    on(m.addItem(diskPartner, "mPrintToDiskPartnerPNG", "PNG"), [this] { printing->mPrintToDiskPartnerPNG_Click(); });
    MenuItem* partnerJpg = m.addItem(diskPartner, "mPrintToDiskPartnerJPG", "JPG");
    partnerJpg->setVisible(false);
    on(partnerJpg, [this] { printing->mPrintToDiskPartnerJPG_Click(); });
    on(m.addItem(diskPartner, "mPrintToDiskPartner", "BMP"), [this] { printing->mPrintToDiskPartner_Click(); });
    diskPartner->setVisible(false);
    on(m.addItem(file, "mPrintToClipboard", "Copy to Clipboard"), [this] { printing->mPrintToClipboard_Click(); });
    m.addItem(file, "z3", "-");
    on(m.addItem(file, "MExit", "E&xit"), [this] { frame->MExit_Click(); });

    MenuItem* opt = m.addMenu(nullptr, "MOptions", "&Options");
    on(m.addItem(opt, "MMyID", "My Name"), [this] { texts->MMyID_Click(); });
    on(m.addItem(opt, "MPartnerID", "Partner's Name"), [this] { texts->MPartnerID_Click(); });
    m.addItem(opt, "z9", "-");
    on(m.addItem(opt, "MZoomIn", "Zoom In (Bigger)" + QString(19, ' ') + "Ctrl +"), [this] { view->MZoomIn_Click(); });
    on(m.addItem(opt, "MZoomOut", "Zoom Out (Smaller)" + QString(15, ' ') + "Ctrl  -"), [this] { view->MZoomOut_Click(); });
    on(m.addItem(opt, "MFitScreenWidth", "Fit to screen width" + QString(16, ' ') + "Ctrl  0"),
       [this] { view->MFitScreenWidth_Click(); });
    on(m.addItem(opt, "MFitScreenHeight", "Fit to screen height"), [this] { view->MFitScreenHeight_Click(); });
    m.addItem(opt, "z13", "-");
    MenuItem* size = m.addMenu(opt, "mFontSize", "Font size");
    on(m.addItem(size, "mSmallerTextFont", "Smaller"), [this] { view->MSmallerTextFont_Click(); });
    MenuItem* normal = m.addItem(size, "mNormalTextFont", "Normal");
    normal->setChecked(true);
    on(normal, [this] { view->mNormalTextFont_Click(); });
    on(m.addItem(size, "mLargerTextFont", "Larger"), [this] { view->mLargerTextFont_Click(); });
    on(m.addItem(size, "mBigTextFont", "Big"), [this] { view->mBigTextFont_Click(); });
    m.addItem(size, "z15", "-");
    on(m.addItem(size, "mBold", "Boldface"), [this] { view->mBold_Click(); });
    on(m.addItem(size, "mLeftJustify", "Left-Justify all text"), [this] { view->mLeftJustify_Click(); });
    MenuItem* colorMenu = m.addMenu(opt, "mColorSchemeHdr", "Color Management");
    MenuItem* standard = m.addItem(colorMenu, "mcolorscheme", "Dunvar Compliant", QString(), 0);
    standard->setChecked(true);
    on(standard, [this] { colors->mColorScheme_Click(0); });
    on(m.addItem(colorMenu, "mcolorscheme", "Custom...", QString(), 1), [this] { colors->mColorScheme_Click(1); });
    m.addItem(colorMenu, "z21", "-")->setVisible(false);
    MenuItem* color = m.addItem(colorMenu, "MColor", "Print in Color");
    color->setVisible(false);
    on(color, [this] { printing->MColor_Click(); });
    MenuItem* mono = m.addItem(colorMenu, "MMono", "Print in Black");
    mono->setVisible(false);
    on(mono, [this] { printing->MMono_Click(); });
    on(m.addItem(opt, "mFillIn", "Fill-in Checkmarks"), [this] { view->mFillIn_Click(); });
    m.addItem(opt, "z22", "-");
    on(m.addItem(opt, "mPrintAlt", "Use alternate print method"), [this] { printing->mPrintAlt_Click(); });
    m.addItem(opt, "z10", "-");
    MenuItem* docs = m.addItem(opt, "mDocsFolder", "Store cards in the 'Documents' folder");
    docs->setVisible(false);
    on(docs, [this] { files->mDocsFolder_Click(); });
    on(m.addItem(opt, "MShowDesignMenu", "Show the Design Menu" + QString(9, ' ') + "Shift Ctrl  D"),
       [this] { designer->MShowDesignMenu_Click(); });

    MenuItem* design = m.addMenu(nullptr, "MShapes", "&Design");
    on(m.addItem(design, "MShowShapes", "Show all Marks", "Ctrl+A"), [this] { designer->MShowShapes_Click(); });
    m.addItem(design, "z12", "-");
    MenuItem* small = m.addItem(design, "MSmall", "Small");
    small->setChecked(true);
    on(small, [this] { designer->MSmall_Click(); });
    on(m.addItem(design, "MMedium", "Medium"), [this] { designer->MMedium_Click(); });
    on(m.addItem(design, "MLarge", "Large"), [this] { designer->MLarge_Click(); });
    m.addItem(design, "z4", "-");
    MenuItem* black = m.addItem(design, "MBlack", "Black");
    black->setChecked(true);
    on(black, [this] { designer->MBlack_Click(); });
    on(m.addItem(design, "MRed", "Red"), [this] { designer->MRed_Click(); });
    on(m.addItem(design, "MBlue", "Blue"), [this] { designer->MBlue_Click(); });
    m.addItem(design, "z5", "-");
    MenuItem* check = m.addItem(design, "MCheck", "Checkmark");
    check->setChecked(true);
    on(check, [this] { designer->MCheck_Click(); });
    on(m.addItem(design, "MCircle", "Circle"), [this] { designer->MCircle_Click(); });
    on(m.addItem(design, "MText", "Text"), [this] { designer->MText_Click(); });
    m.addItem(design, "z6", "-");
    MenuItem* tabs = m.addItem(design, "MSetTabs", "Set Tab sequence");
    tabs->setEnabled(false);
    on(tabs, [this] { designer->MSetTabs_Click(); });
    MenuItem* adjust = m.addItem(design, "MAutoAdjust", "Auto-adjust");
    adjust->setEnabled(false);
    on(adjust, [this] { designer->MAutoAdjust_Click(); });
    m.addItem(design, "z7", "-");
    MenuItem* saveShapes = m.addItem(design, "MSaveShapes", "Save Design");
    saveShapes->setEnabled(false);
    on(saveShapes, [this] { designer->MSaveShapes_Click(); });

    on(m.addItem(nullptr, "MHelp", "&Help"), [this] { help->MHelp_Click(); });
    m.addItem(nullptr, "MCoord", "Coordinates")->setVisible(false);

    // Popup menus: hidden in the menu bar, shown at the pointer.
    MenuItem* folder = m.addMenu(nullptr, "mpopFolderMenu", "FolderSelection");
    m.addItem(folder, "mpopMoveCards", "Store cards in the 'Documents' folder");
    m.addItem(folder, "mpopLeaveCards", "Leave cards where they are now");
    MenuItem* fileSel = m.addMenu(nullptr, "mPopFileMenu", "FileSelection");
    m.addItem(fileSel, "mpopOpen", "Open");
    m.addItem(fileSel, "mpopDelete", "Delete");
    m.addItem(fileSel, "mpopRename", "Rename");
    MenuItem* textSel = m.addMenu(nullptr, "mpopTextMenu", "TextSelection");
    m.addItem(textSel, "mpopUndo", "&Undo\tCtrl+Z");
    m.addItem(textSel, "z14", "-");
    m.addItem(textSel, "mpopBold", "Boldface\tCtrl+B");
    m.addItem(textSel, "mpopItalic", "Italicize\tCtrl+I");
    m.addItem(textSel, "mpopLeft", "Left-Justify\tCtrl+L");
    m.addItem(textSel, "mpopHilite", "Highlight\tCtrl+G");
    m.addItem(textSel, "Z145", "-");
    m.addItem(textSel, "mpopCopy", "Copy\tCtrl+C");
    m.addItem(textSel, "mpopPaste", "Paste\tCtrl+V")->setEnabled(false);
    MenuItem* delCtl = m.addMenu(nullptr, "mpopDeleteControlMenu", "DeleteControl");
    m.addItem(delCtl, "mpopDeleteControl", "Delete");
    MenuItem* designPop = m.addMenu(nullptr, "mpopDesign", "DesignPop");
    const char* penNames[] = {"Black", "Red", "Blue"};
    for (int i = 1; i <= 3; ++i)
        on(m.addItem(designPop, "mpopDesignColor", penNames[i - 1], QString(), i),
           [this, i] { designer->mpopDesignColor_Click(i); });
    for (MenuItem* popup : {folder, fileSel, textSel, delCtl, designPop}) popup->setVisible(false);

    m.attach(menuBar());
}

void MainWindow::wireEvents() {
    MainControls& c = *ui;
    c.P1->MouseDown = [this](const forms::MouseArgs& a) { marks->P1_MouseDown(a); };
    c.P1->MouseMove = [this](const forms::MouseArgs& a) { marks->P1_MouseMove(a); };
    c.P1->MouseUp = [this](const forms::MouseArgs& a) { marks->P1_MouseUp(a); };
    c.P1->Click = [this] { marks->P1_Click(); };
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
    for (int i = 0; i <= 1; ++i)
        QObject::connect(&c.ColorBut(i), &QPushButton::clicked, this, [this, i] { forms::guard([&] { colors->ColorBut_Click(i); }); });
    for (int i = 0; i <= 2; ++i)
        // Every change a user makes (thumb, arrows, track, keys, wheel) keeps the preview in step.
        QObject::connect(&c.ColorScroll(i), &QScrollBar::valueChanged, this, [this, i] { forms::guard([&] { colors->ColorScroll_Scroll(i); }); });
    c.ColorSample->Click = [this](int i) { colors->ColorSample_Click(i); };
    c.ColorID->Click = [this](int i) { colors->ColorID_Click(i); };
    QObject::connect(c.BOK, &QCheckBox::clicked, this, [this] { forms::guard([&] { chooser->BOK_Click(); }); });
    QObject::connect(c.BCancel, &QCheckBox::clicked, this, [this] { forms::guard([&] { chooser->BCancel_Click(); }); });
}
