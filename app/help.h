#pragma once
// The help list: built at start-up, shown by F1 and the Help menu, closed with Esc or Enter; its two
// web lines open the FAQ page, and a right-button press on its first line prints it.
#include "forms/events.h"
#include "forms/font.h"

#include <QString>
#include <QStringList>

class MainWindow;
class QPainter;
class QPrinter;

class Help {
public:
    explicit Help(MainWindow& w) : w(w) {}

    // Wires the list's events and gives it its font. Called once the controls exist.
    void wireEvents();

    void HelpCreate();
    void MHelp_Click();
    void THelp_KeyPress(int& keyAscii);
    void THelp_Click();
    void THelp_MouseDown(const forms::MouseArgs& a);
    bool showing() const;

    // List indexes of the FAQ line and the web line, as the last HelpCreate recorded them.
    long HelpFaqLine = -1;
    long HelpWebLine = -1;

    // The lines that depend on menu items are present while those items are visible.
    struct MenuState {
        bool printAlt = true;     // "Use alternate print method"
        bool leftJustify = true;  // "Left-Justify all text"
        bool mono = true;         // "Print in Black"
    };
    struct Text {
        QStringList lines;
        int faqLine = -1;
        int webLine = -1;
    };
    // The help text for a program version, a data folder and the menu state.
    static Text helpText(const QString& version, const QString& dataFolder, const MenuState& menus);
    // The FAQ page both web lines open.
    static QString faqAddress();
    // Prints the lines as the help prints them: a title, headings bold and underlined, a new page
    // after the rule line; the lines that tell how to close the list are left out, and so are a
    // part's closing blank lines, bracketed remarks and rule where they would start a page alone.
    // On a page narrower than the longest line the type is made smaller, so that no line is cut.
    // The painter is active on the printer and stays so.
    static void printLines(QPrinter& printer, QPainter& p, const QStringList& lines, const QString& fontName,
                           const QString& version);

    const forms::Font& font() const { return font_; }

private:
    MainWindow& w;
    forms::Font font_;
};
