#pragma once
// The main window's shared state, grouped by what it is about. Every subsystem reads and
// writes these through the main window; field names are the program's own.
#include <QPoint>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// Flags that steer start-up, rebuilds and printing.
struct FrameFlags {
    bool Initializing = false;
    bool Printing = false;
    bool Resizing = false;
    bool TraceAll = false;
    bool WheelHooked = false;
    bool FirstStart = false;  // no settings file at start-up
    bool TraceSetting = false;  // the persisted trace option ("Trace=" of the settings file)
};

struct Folders {
    QString DocumentsFolder;
    QString DataFolder;
    QString ProgramFolder;
    QString ExecutableFile;  // the program itself, which nothing the program writes may replace
};

struct VersionInfo {
    QString AppVersionText;
    QString BaseCaption;
    QString FileVersion;  // the last "Program version:" read from a file
};

struct FontNames {
    QString Symfont, Normalfont, Narrowfont, AltNarrowfont, Suitfont;
    QString SuitChars;  // club, diamond, heart, spade in the suit font
};

// Scale of the card on screen and the font sizes that follow from it.
struct ScaleState {
    int TwipsPerPixel = 15;
    double ScaleFactor = 0;
    double MarkScale = 0;
    double TextScale = 0;
    double SymbolSizeSmall = 0, SymbolSizeMedium = 0, SymbolSizeLarge = 0;
    double TextSizeSmall = 0, TextSizeMedium = 0, TextSizeLarge = 0;
    int origtwips = 0;         // twips per pixel recorded in the layout file
    double CopyrightTop = 0;   // top of the credit line, 0 when the layout has no large mark
};

struct ZoomState {
    static constexpr int ZoomCount = 11;
    std::array<double, ZoomCount + 1> ZoomFactors{};
    int ZoomIndex = 4;
    int ReferenceZoomIndex = 5;
    // The user's zoom level and fit mode while a print lays the card out at its own size. The
    // settings file goes on keeping these, never the print's, so that a print that is cut off
    // (the program killed, the machine off) leaves the user's size for the next start.
    struct UserSize {
        int ZoomIndex = 4;
        bool fitWidth = false, fitHeight = false;
    };
    std::optional<UserSize> userSize;
};

struct PrinterRecord {
    long hdc = 0;  // stands for the printer's device context: 1 while a printer is measured and in hand, else 0
    double PixPerInchx = 0, PixPerInchy = 0;
    double OffsetX = 0, OffsetY = 0;
    double PageWidthInches = 0, PageHeightInches = 0;
    int BitsPerPixel = 0;
    QString Devicename;
    int PaperBin = 0;
};

// The forms runtime's current printer (its printer object): the default printer until the settings
// file or the printer set-up chooses another.
struct RuntimePrinter {
    QString DeviceName;
    int PaperBin = 0;
    int ColorMode = 0;  // 1 monochrome, 2 colour, 0 not set
    int PaperSize = 0;  // a paper number of platform::paperCodes; 0: the printer's own paper
    int Orientation = 1;  // 1 portrait, 2 landscape
};

struct PenState {
    long PenBlack = 0;
    long PenRed = 0;
    long PenBlue = 0;
    long FormBackColor = 0;
    long ColorScheme = -1;
    int CustomSchemeIndex = 1;
    int PreviousScheme = 0;
    std::vector<long> StandardMarkColors, StandardTextColors, StandardSymbolColors;
};

struct DocState {
    QString CurrentCardName;
    bool Modified = false;
    QString PartnerName, PartnerNumber;
    QString MyName, MyNumber;
    int NamesField = 0;
    bool ChooserAccepted = false;
    bool ChooserCancelled = false;
};

struct EditState {
    int tindex = 0;
    int origindex = 0;
    QString EditStartText;
    int EditStartAlign = 2;
    bool InTextClick = false;
    QString TextClip;
    int PendingClickIndex = 0;
    int PendingClickButton = 0;
    double PendingClickX = 0, PendingClickY = 0;
};

// Keyboard focus on marks and the pointer bookkeeping of the card's mouse handlers.
struct FocusState {
    int FocusId = 0;
    bool MouseFollow = false;
    int CursorTargetX = 0, CursorTargetY = 0;
    QPoint CursorPos;
    double DragX = 0, DragY = 0;
    int LastButton = 0;
    bool MarkHit = false;
    int LineHit = 0;  // the text field whose printed line the last press was on
    double DragLeft = 0, DragTop = 0, LastDragX = 0;
};

// What the layout file gave beyond the controls themselves.
struct LayoutState {
    std::vector<int> TabSequence;  // indexed by TabId
    std::vector<int> MarkSizeCodes, TextSizeCodes;
    // CharOffsets(kind 1..3, size 1..3, edge 1..2) and CircleExtents(size 1..3, 1..2), in twips.
    double CharOffsets[4][4][3] = {};
    double CircleExtents[4][3] = {};
    bool LayoutChanged = false;
    bool FontWarningShown = false;
    QString LayoutFileName = QStringLiteral("Definitions.Ini");
};

struct UndoRecord {
    bool UndoIsMove = false;
    int UndoIndex = 0;
    bool UndoIsText = false;
    double UndoLeft = 0, UndoTop = 0, UndoWidth = 0, UndoHeight = 0;
    bool UndoAdded = false;  // the last step added field UndoIndex, so that undo may remove it
};

struct DesignSelection {
    int PopupIndex = 0;
    int PopupKind = 0;
    int TabLast = 0;
    int SavedSchemeIndex = 0;  // the colour scheme in force when design mode was entered
};
