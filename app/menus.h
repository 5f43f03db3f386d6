#pragma once
// The main window's menu items as members named as the items are: made where the menus are built
// (MainWindow::buildMenus), so that every use of an item is checked when the program is compiled.
// The menu tree still finds them by name for the menu hooks and the tests.
#include "forms/menu.h"

struct MainMenus {
    using Item = forms::MenuItem*;
    // File
    Item MFile{}, MNew{}, MOpen{}, z1{}, MSave{}, MSaveAs{}, z2{}, MPrintSetup{}, mPrint{}, MPrintPartner{},
        MPrintBoth{}, z18{}, mPrintToDiskhdr{}, mPrintToDiskGIF{}, mPrintToDiskPNG{}, mPrintToDiskJPG{}, mPrintToDisk{},
        mPrintToDiskPartnerhdr{}, mPrintToDiskPartnerGIF{}, mPrintToDiskPartnerPNG{}, mPrintToDiskPartnerJPG{},
        mPrintToDiskPartner{}, mPrintToClipboard{}, z3{}, MExit{};
    // Options
    Item MOptions{}, MMyID{}, MPartnerID{}, z9{}, MZoomIn{}, MZoomOut{}, MFitScreenWidth{}, MFitScreenHeight{}, z13{},
        mFontSize{}, mSmallerTextFont{}, mNormalTextFont{}, mLargerTextFont{}, mBigTextFont{}, z15{}, mBold{},
        mLeftJustify{}, mColorSchemeHdr{}, z21{}, MColor{}, MMono{}, mFillIn{}, z22{}, mPrintAlt{}, z10{},
        mDocsFolder{}, MShowDesignMenu{};
    forms::MenuItemArray mcolorscheme{QStringLiteral("mcolorscheme")};  // 0 the standard scheme, 1 custom
    // Design
    Item MShapes{}, MShowShapes{}, z12{}, MSmall{}, MMedium{}, MLarge{}, z4{}, MBlack{}, MRed{}, MBlue{}, z5{},
        MCheck{}, MCircle{}, MText{}, z6{}, MSetTabs{}, MAutoAdjust{}, z7{}, MSaveShapes{};
    // Help, and the design read-out
    Item MHelp{}, MCoord{};
    // Popup menus
    Item mpopFolderMenu{}, mpopMoveCards{}, mpopLeaveCards{};
    Item mPopFileMenu{}, mpopOpen{}, mpopDelete{}, mpopRename{};
    Item mpopTextMenu{}, mpopUndo{}, z14{}, mpopBold{}, mpopItalic{}, mpopLeft{}, mpopHilite{}, Z145{}, mpopCopy{},
        mpopPaste{};
    Item mpopDeleteControlMenu{}, mpopDeleteControl{};
    Item mpopDesign{};
    forms::MenuItemArray mpopDesignColor{QStringLiteral("mpopDesignColor")};  // 1 black, 2 red, 3 blue
};
