#pragma once
// The layout definition file and the creation and placement of every mark and text field.
class MainWindow;

class LayoutBuild {
public:
    explicit LayoutBuild(MainWindow& w) : w(w) {}

    // Steps 1280 to 1505: install a missing layout from its template, open it, read the screen
    // record, ask about a font change. Returns true when the layout came from a template.
    bool openLayout(int& step);
    // Steps 1510 to 1530: the other font records and the character offsets.
    void readFontRecords(int& step);
    // Step 1600: the glyph metrics.
    void GetOffsets();
    // Steps 1700 to 2400: marks, text fields and the tab sequence.
    void buildFields(int& step);
    // Closes the layout file if it is still open.
    void closeLayout();

    void CheckIniUpdate();
    void CheckPointShapes();
    void RestoreShapes();

private:
    MainWindow& w;
};
