#pragma once
// The layout designer: design mode, the Design menu, the design-mode mouse editing and undo,
// Tab-sequence recording, moving all fields of one kind, auto-adjust and the layout writer.
#include "forms/events.h"

namespace forms { class Label; }

#include <QString>

class MainWindow;

class Designer {
public:
    explicit Designer(MainWindow& w) : w(w) {}
    void MSmall_Click();
    void MMedium_Click();
    void MLarge_Click();
    void MBlack_Click();
    void MRed_Click();
    void MBlue_Click();
    void MCheck_Click();
    void MCircle_Click();
    void MText_Click();
    void MShowShapes_Click();
    void MShowDesignMenu_Click();
    void MSetTabs_Click();
    void MAutoAdjust_Click();
    // "Save Design" of the Design menu.
    void MSaveShapes_Click();
    void mpopDesignColor_Click(int item);
    // The layout writer: writes the layout the controls hold as the layout file in the data folder
    // (nothing when there is no field), leaving and re-entering design mode around the write.
    // Save Design, the layout checkpoint and start-up's re-save at the reference size call it.
    // A layout that cannot be written is told to the user as Save Design's failure, or, for a
    // caller that says what the layout was for, raised to it (a platform::FileError for the file).
    enum class OnFailure { Tell, Raise };
    void saveLayout(OnFailure onFailure = OnFailure::Tell);
    // Moves (mode 1) or stretches (mode 2) every field of the Design menu's shape; dx, dy -1, 0 or 1.
    void MoveMarks(double dx, double dy, int mode);

    // ---- the design branches of the card's and the field labels' handlers ----

    // A right press on the card adds a field of the chosen shape, size and colour at (x, y).
    void addField(double x, double y);
    // The right button held after such a press: the newest mark follows, the newest text widens.
    void dragNewest(double x, double y);
    // The right release: the newest text field is finished.
    void finishNewest();
    // Ctrl+Z on the card.
    void undoLastStep();
    // A press on a field while the Tab sequence is recorded: the previous item leads to tabId.
    void recordTab(int tabId);
    // The text labels' design mouse.
    void textDown(int index, const forms::MouseArgs& a);
    void textMove(int index, const forms::MouseArgs& a);
    void textUp(int index, const forms::MouseArgs& a);
    // A design press on a field (not while the Tab sequence is recorded): the drag starts from
    // it, it comes to the front and shows in the read-out; a left press fills the undo record, a
    // right one opens the colour popup.
    void grabField(int index, bool isText, forms::Label& field, const forms::MouseArgs& a);
    // A left drag step of a grabbed field: it moves by the pointer's way since the press, and the
    // read-out shows it (one that stays put only with readOutWhenStill); whether it moved.
    bool dragField(int index, forms::Label& field, const forms::MouseArgs& a, bool readOutWhenStill);
    // Opens the design colour popup for a field (kind 1 mark, 2 text field).
    void openColorPopup(int index, int kind, long foreColor);

    // A text field's caption in design mode: "[ n ] ] ... ]" with 256 closing brackets.
    static QString designCaption(int number);
    // The caption of a text field being added: "n My | | ... |" with 256 bars.
    static QString newTextCaption(int number);
    // The caption of a text field once added: 256 copies of "n My ", the last blank trimmed.
    static QString finishedTextCaption(int number);
    // Text fields are numbered below the marks' Tab numbers.
    static constexpr int MaxTextFields = 999;

private:
    // A left press on a field: the undo record keeps its rectangle.
    void recordMove(int index, bool isText, const forms::Label& field);
    // The mark shows a checkmark: the tick, or the filled square while checkmarks are filled in.
    static bool isCheckmark(const forms::Label& mark, bool fillIn);
    void removeField(bool isText, int index);
    MainWindow& w;
};
