#pragma once
// Every message box, input box and dialog goes through this one seam, so tests can answer them.
#include <QAction>
#include <QColor>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace platform {

// Message-box styles and answers, numbered as the program's handlers expect them.
enum MsgStyle {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
};
enum MsgResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

class Prompts {
public:
    virtual ~Prompts() = default;
    // Returns one of MsgResult. An empty title means the application's title.
    virtual int msgBox(const QString& text, int style, const QString& title) = 0;
    // Returns the text entered, or an empty text when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // The system print-setup dialog on the given printer; true when accepted.
    virtual bool printDialog(QPrinter& printer) = 0;
    // A modal dialog of the program's own (such as the printer set-up dialog): shows it and returns its result.
    virtual int execDialog(QWidget& dialog) = 0;
    // A popup menu at a screen position; returns when it has closed and the chosen item's handler has run.
    virtual void popupMenu(QMenu& menu, const QPoint& globalPos) { menu.exec(globalPos); }
};

Prompts& prompts();
void setPrompts(Prompts* p);  // nullptr restores the real, on-screen prompts
Prompts& screenPrompts();     // the real, on-screen prompts, whatever is installed
QString applicationTitle();   // "Orlentide"

// Shorthands used throughout the program.
inline int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString()) {
    return prompts().msgBox(text, style, title);
}
inline QString InputBox(const QString& prompt, const QString& title = QString(), const QString& def = QString()) {
    return prompts().inputBox(prompt, title, def);
}

// The test implementation: answers from a script and records what was asked.
class ScriptedPrompts : public Prompts {
public:
    struct Asked {
        QString kind;  // "msgbox", "inputbox", "printdialog", "dialog"
        QString text;
        int style = 0;
        QString title;
    };
    std::vector<Asked> asked;
    std::deque<int> msgAnswers;        // when empty: vbOK for OK styles, vbCancel otherwise... see defaultAnswer
    std::deque<QString> inputAnswers;  // when empty: ""
    std::deque<bool> printAnswers;     // when empty: true
    // Called with the dialog before it would be shown; returns the dialog's result.
    std::function<int(QWidget&)> dialogHandler;
    int defaultAnswer = vbOK;          // used when msgAnswers is empty (vbYes/vbNo/... as needed)

    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& def) override;
    bool printDialog(QPrinter& printer) override;
    int execDialog(QWidget& dialog) override;

    // Popup menus: each answer names the action (its object name) to trigger; "" closes the menu.
    std::deque<QString> popupAnswers;
    void popupMenu(QMenu& menu, const QPoint& globalPos) override {
        asked.push_back({QStringLiteral("popup"), menu.objectName(), 0, QString()});
        (void)globalPos;
        if (popupAnswers.empty()) return;
        const QString name = popupAnswers.front();
        popupAnswers.pop_front();
        for (QAction* a : menu.findChildren<QAction*>()) {
            if (a->objectName() == name && a->isEnabled() && a->isVisible()) {
                a->trigger();
                return;
            }
        }
    }

    int count(const QString& kind) const;
    QString lastText() const { return asked.empty() ? QString() : asked.back().text; }
};

// Installs a ScriptedPrompts for the lifetime of the guard.
class ScopedPrompts {
public:
    ScopedPrompts() { setPrompts(&script); }
    ~ScopedPrompts() { setPrompts(nullptr); }
    ScriptedPrompts script;
};

}  // namespace platform
