#include "platform/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace platform {

namespace {

// A style packs three fields. For example 292 = 4 + 32 + 256: the low bits give Yes/No, the middle
// ones the question icon, and 256 makes the second button, No, the default.
constexpr int kButtonsMask = 0x07;
constexpr int kIconMask = 0x70;
constexpr int kDefaultButtonMask = 0x300;  // 0 first button, 256 second, 512 third

QString titleOrDefault(const QString& title) { return title.isEmpty() ? applicationTitle() : title; }

QMessageBox::Icon iconFor(int style) {
    // The icon values are numbers within the field, not separate flags: 48 is the exclamation
    // icon, not critical plus question. An unlisted value such as 80 shows no icon.
    switch (style & kIconMask) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
};

// The buttons of a style, left to right, with the answer each one gives.
std::vector<ButtonSpec> buttonsFor(int style) {
    // The field can also hold 6 and 7, which have no layout here and fall back to a lone OK
    // button. The list is therefore never empty, which msgBox() and closeAnswer() rely on.
    switch (style & kButtonsMask) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
    }
}

// What closing the box without a button press answers: Cancel where there is one, else the only button.
int closeAnswer(const std::vector<ButtonSpec>& buttons) {
    for (const ButtonSpec& b : buttons)
        if (b.result == vbCancel)
            return vbCancel;
    // Without a Cancel button the last one answers: vbNo for Yes/No, vbIgnore for
    // Abort/Retry/Ignore.
    return buttons.size() == 1 ? buttons.front().result : buttons.back().result;
}

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// The width a desktop needs to show a title whole: the text, which title bars often draw in bold,
// beside a window icon and three buttons, with some room to spare.
int titleRoom(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 6 * metrics.height();
}

// Shows a widget that is not a QDialog application-modal until it hides.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            loop_.quit();
        // Only observes: returning false lets the widget handle the event as usual.
        return false;
    }

private:
    // Not owned. The loop has to outlive the watcher, so execDialog() declares the loop first.
    QEventLoop& loop_;
};

class ScreenPrompts : public Prompts {
public:
    int msgBox(const QString& text, int style, const QString& title) override {
        const std::vector<ButtonSpec> buttons = buttonsFor(style);
        QMessageBox box(iconFor(style), titleOrDefault(title), text, QMessageBox::NoButton, dialogParent());
        for (const ButtonSpec& b : buttons)
            box.addButton(b.button);
        // Shifting turns 0, 256 and 512 into index 0, 1 and 2. The cap keeps the index in range:
        // 512 on a Yes/No box gives min(2, 1) = 1, the No button.
        const std::size_t def = std::min<std::size_t>((style & kDefaultButtonMask) >> 8, buttons.size() - 1);
        box.setDefaultButton(buttons[def].button);
        const int pressed = box.exec();
        for (const ButtonSpec& b : buttons)
            if (b.button == pressed)
                return b.result;
        // Reached only when exec() returned something other than one of the buttons added above.
        return closeAnswer(buttons);
    }

    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override {
        QInputDialog dialog(dialogParent());
        dialog.setWindowTitle(titleOrDefault(title));
        dialog.setLabelText(prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(defaultText);
        // The dialog takes its size from its layout: the entry line is made wide enough.
        if (auto* entry = dialog.findChild<QLineEdit*>()) {
            const QMargins m = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
            entry->setMinimumWidth(titleRoom(dialog.windowTitle()) - m.left() - m.right());
        }
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }

    bool printDialog(QPrinter& printer) override {
        QPrintDialog dialog(&printer, dialogParent());
        // The printer set-up form: it chooses the printer, its paper and how the jobs are printed, and
        // prints nothing itself; the one-page card has no page range to choose.
        dialog.setWindowTitle(QStringLiteral("Printer Setup"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setMinMax(1, 1);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("&OK"));
        return dialog.exec() == QDialog::Accepted;
    }

    int execDialog(QWidget& dialog) override {
        if (auto* d = qobject_cast<QDialog*>(&dialog))
            return d->exec();
        QEventLoop loop;
        HideWatcher watcher(loop);
        // The widget may be deleted while the loop runs; the guarded pointer then turns null and
        // the filter removal is skipped.
        QPointer<QWidget> guard(&dialog);
        dialog.installEventFilter(&watcher);
        // Modality has to be set before show() to take effect on the window.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        loop.exec();
        if (guard)
            guard->removeEventFilter(&watcher);
        // A plain widget has no result code, so the answer is 0, the same value as
        // QDialog::Rejected.
        return 0;
    }
};

// Not owned: whoever installs an object must keep it alive until it is replaced or reset to
// nullptr.
Prompts* current = nullptr;

}  // namespace

Prompts& screenPrompts() {
    static ScreenPrompts screen;
    return screen;
}

Prompts& prompts() { return current ? *current : screenPrompts(); }

void setPrompts(Prompts* p) { current = p; }

QString applicationTitle() { return QStringLiteral("Orlentide"); }

// ---- ScriptedPrompts ----

// Records the title as the box would show it, so an empty title appears as the application's title.
int ScriptedPrompts::msgBox(const QString& text, int style, const QString& title) {
    asked.push_back({QStringLiteral("msgbox"), text, style, titleOrDefault(title)});
    if (msgAnswers.empty())
        return defaultAnswer;
    // Answers are used up in order and are not checked against the buttons of the style.
    const int answer = msgAnswers.front();
    msgAnswers.pop_front();
    return answer;
}

// The default text is ignored: with no answer queued the result is empty, as if cancelled.
QString ScriptedPrompts::inputBox(const QString& prompt, const QString& title, const QString&) {
    asked.push_back({QStringLiteral("inputbox"), prompt, 0, titleOrDefault(title)});
    if (inputAnswers.empty())
        return QString();
    const QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

bool ScriptedPrompts::printDialog(QPrinter& printer) {
    // The text field holds the printer's name here. The printer itself is left unchanged, whatever
    // the answer.
    asked.push_back({QStringLiteral("printdialog"), printer.printerName(), 0, QString()});
    if (printAnswers.empty())
        return true;
    const bool answer = printAnswers.front();
    printAnswers.pop_front();
    return answer;
}

// Without a handler the dialog counts as cancelled, and it is never shown.
int ScriptedPrompts::execDialog(QWidget& dialog) {
    // Dialogs store their window title as the text and their object name as the title, so a test
    // can identify them by either.
    asked.push_back({QStringLiteral("dialog"), dialog.windowTitle(), 0, dialog.objectName()});
    return dialogHandler ? dialogHandler(dialog) : int(QDialog::Rejected);
}

int ScriptedPrompts::count(const QString& kind) const {
    return int(std::count_if(asked.begin(), asked.end(), [&](const Asked& a) { return a.kind == kind; }));
}

}  // namespace platform
