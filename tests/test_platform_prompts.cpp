// The prompt seam: the scripted answers and the real boxes on screen.
#include "platform/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

// The scripted answers are used up front to back, one list for message boxes and one for input
// boxes; once a list is empty, message boxes get defaultAnswer and input boxes an empty string.
// Calls of both kinds land in the one list asked, in call order.
TEST(ScriptedPrompts, RecordsAndAnswersInOrder) {
    ScopedPrompts guard;
    guard.script.msgAnswers = {vbYes, vbNo};
    guard.script.inputAnswers = {"typed"};
    guard.script.defaultAnswer = vbCancel;

    EXPECT_EQ(MsgBox("first?", vbYesNo + vbQuestion), vbYes);
    EXPECT_EQ(MsgBox("second?", vbYesNoCancel, "Own title"), vbNo);
    EXPECT_EQ(MsgBox("third?", vbOKOnly), vbCancel);  // the default answer, whatever the buttons
    EXPECT_EQ(InputBox("name?"), QString("typed"));
    // The single scripted text went to the call before, so this one gets an empty string, as if
    // cancelled, and not the "default" it passes in.
    EXPECT_EQ(InputBox("again?", "T", "default"), QString());

    // Three message boxes and two input boxes make 5. This is an ASSERT because the checks below
    // index into the list.
    ASSERT_EQ(guard.script.asked.size(), 5u);
    EXPECT_EQ(guard.script.count("msgbox"), 3);
    EXPECT_EQ(guard.script.count("inputbox"), 2);
    EXPECT_EQ(guard.script.asked[0].style, vbYesNo + vbQuestion);
    EXPECT_EQ(guard.script.asked[0].title, QString("Orlentide"));
    EXPECT_EQ(guard.script.asked[1].title, QString("Own title"));
    EXPECT_EQ(guard.script.lastText(), QString("again?"));
}

// With no handler set, a dialog is answered as rejected; with one set, the handler's return value
// is the answer. The dialog stays hidden either way.
TEST(ScriptedPrompts, DialogsGoToTheHandler) {
    ScopedPrompts guard;
    QDialog dialog;
    dialog.setWindowTitle("Set-up");
    EXPECT_EQ(prompts().execDialog(dialog), int(QDialog::Rejected));
    // The handler answers 1 because Rejected is 0, so the second result can't be mistaken for the
    // unhandled one.
    guard.script.dialogHandler = [](QWidget& w) { return w.windowTitle() == "Set-up" ? 1 : 0; };
    EXPECT_EQ(prompts().execDialog(dialog), 1);
    EXPECT_EQ(guard.script.count("dialog"), 2);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ScriptedPrompts, GuardRestoresScreenPrompts) {
    // Addresses are compared, so this proves that the same object comes back, not merely an equal
    // one. The inner scope ends the guard before the last check.
    Prompts* screen = &prompts();
    {
        ScopedPrompts guard;
        EXPECT_EQ(&prompts(), &guard.script);
    }
    EXPECT_EQ(&prompts(), screen);
}

// Presses a button of the next message box once it is shown, and notes what the box looked like.
struct BoxObserver {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    // Call this before MsgBox, which blocks: the timer then fires inside the box's own event loop.
    // The observer must outlive the timer, since the lambda holds its address.
    void pressWhenShown(QMessageBox::StandardButton press) {
        QTimer::singleShot(0, [this, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is active yet, the timer is armed again and looks on the next pass
            // of the event loop.
            if (!box)
                return pressWhenShown(press);
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                buttons << box->standardButton(b);
            defaultButton = box->standardButton(box->defaultButton());
            // The click comes last because it closes the box and lets the waiting MsgBox return.
            // The button must belong to the box's style, as button() gives null for one that is
            // absent.
            box->button(press)->click();
        });
    }
};

TEST(ScreenPrompts, MessageBoxButtonsIconAndTitle) {
    struct Row {
        int style;
        QMessageBox::StandardButton press;
        int answer;
        QMessageBox::Icon icon;
        int buttonCount;
        QMessageBox::StandardButton defaultButton;
    };
    // A style is the sum of a button set, an icon and a default position. Adding 256 moves the
    // default to the second button, so Yes, No, Cancel starts on No, while the other rows start on
    // their first button.
    const Row rows[] = {
        {vbOKOnly, QMessageBox::Ok, vbOK, QMessageBox::NoIcon, 1, QMessageBox::Ok},
        {vbYesNo + vbQuestion, QMessageBox::No, vbNo, QMessageBox::Question, 2, QMessageBox::Yes},
        {vbYesNoCancel + vbExclamation + 256, QMessageBox::Cancel, vbCancel, QMessageBox::Warning, 3, QMessageBox::No},
        {vbRetryCancel + vbCritical, QMessageBox::Retry, vbRetry, QMessageBox::Critical, 2, QMessageBox::Retry},
        {vbAbortRetryIgnore + vbInformation, QMessageBox::Ignore, vbIgnore, QMessageBox::Information, 3,
         QMessageBox::Abort},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        // Each row needs a fresh observer because buttons is appended to: a shared one would count
        // 1 + 2 = 3 in the second row.
        BoxObserver seen;
        seen.pressWhenShown(r.press);
        EXPECT_EQ(MsgBox("Text", r.style), r.answer);
        EXPECT_EQ(seen.title, QString("Orlentide"));
        EXPECT_EQ(seen.icon, r.icon);
        EXPECT_EQ(seen.buttons.size(), r.buttonCount);
        EXPECT_EQ(seen.defaultButton, r.defaultButton);
    }
}

TEST(ScreenPrompts, InputBoxReturnsTextOrEmptyOnCancel) {
    for (bool accept : {true, false}) {
        QTimer::singleShot(0, [accept] {
            auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->textValue(), QString("start"));
            // The text is changed before either ending, so the cancel round shows that typed text
            // is dropped along with the preset "start".
            dlg->setTextValue("entered");
            accept ? dlg->accept() : dlg->reject();
        });
        EXPECT_EQ(InputBox("Name?", "", "start"), accept ? QString("entered") : QString());
    }
}

// The input box is wide enough for its own title beside the window's buttons: a desktop draws the
// title, often in bold, and cuts it short ("Print ca... to disk") in a box narrower than that.
TEST(ScreenPrompts, InputBoxIsWideEnoughForItsTitle) {
    for (const char* title : {"Print card image to disk", "Orlentide", "A much longer title for an input box than any"}) {
        SCOPED_TRACE(title);
        // Stays 0 if the lambda finds no input dialog, which makes the width check below fail.
        int width = 0;
        QTimer::singleShot(0, [&width] {
            auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            width = dlg->width();
            dlg->reject();
        });
        InputBox("Enter name to use for image file", QString::fromLatin1(title), "Card Image.png");
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The title, and room for a window icon and three buttons of about the title's height.
        const QFontMetrics metrics(bold);
        // For a title 150 pixels wide in a font 16 pixels high, the box must measure at least 150
        // + 4 * 16 = 214.
        EXPECT_GE(width, metrics.horizontalAdvance(QString::fromLatin1(title)) + 4 * metrics.height());
    }
}
