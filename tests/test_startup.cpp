// Start-up, shut-down, the version text and the command-line rule of the main window.
#include "app/frame.h"
#include "support/case_names.h"
#include "app/hooks.h"
#include "app/tracelog.h"
#include "files/cardfiles.h"
#include "support/window_fixture.h"

#include <QFile>
#include <QTest>

namespace {

// Tests the fixed texts of Frame by calling its functions directly, then runs real starts and
// exits of the whole window. The text checks are mostly tables: a row struct, a name for each row,
// a parameterised test and the list of rows. The window tests put files into the test's home
// folder, call start(), and then look at the window, the folder and the recorded message boxes.
// Answers to questions go into prompts.script before the step that raises the question.
TEST(VersionText, FourDigitRevisionIsSplit) {
    // From the four-digit revision 2900 the last two digits go into parentheses, giving 29(00);
    // 181 and 7 are shown whole.
    EXPECT_EQ(Frame::versionText(1, 1, 2900), QStringLiteral("1.1.29(00)"));
    EXPECT_EQ(Frame::versionText(1, 0, 181), QStringLiteral("1.0.181"));
    EXPECT_EQ(Frame::versionText(2, 3, 7), QStringLiteral("2.3.7"));
    // Files compare versions as plain strings: ours must count as newer than the old format's.
    EXPECT_GT(Frame::versionText(VEK_VERSION_MAJOR, VEK_VERSION_MINOR, VEK_VERSION_REVISION), QStringLiteral("1.0.181"));
}

struct CommandLineCase {
    const char* line;
    const char* name;
};
// Rows are named after their command line, so the lines must give distinct names: GoogleTest does
// not accept two rows of one name in a suite.
VEK_ROW_NAMES(CommandLineCase, return caseName(row.line);)

class CommandLineName : public ::testing::TestWithParam<CommandLineCase> {};

// The folder part is dropped first, then everything from the first dot on. So "my.card.vek" gives
// "my", not "my.card", and ".." gives an empty name because its first dot is at the start.
TEST_P(CommandLineName, OnlyTheFileNameBeforeItsFirstDotCounts) {
    EXPECT_EQ(Frame::commandLineCardName(QString::fromUtf8(GetParam().line)), QString::fromUtf8(GetParam().name));
}

// Both slashes separate folders, even mixed in one line: in C:\x/y\Ev.vek the last separator
// stands before Ev. A line that ends in a separator, such as /tmp/, leaves no name, and
// ../../etc/passwd keeps nothing of its folders.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineName,
    ::testing::Values(CommandLineCase{"Club", "Club"}, CommandLineCase{"C:\\Cards\\Club.vek", "Club"},
                      CommandLineCase{"\"C:\\Cards\\Club.vek\"", "Club"}, CommandLineCase{"/home/a/cards/Club.vek", "Club"},
                      CommandLineCase{"my.card.vek", "my"}, CommandLineCase{"../../etc/passwd", "passwd"},
                      CommandLineCase{"..", ""}, CommandLineCase{"/tmp/", ""}, CommandLineCase{"C:\\x/y\\Ev.vek", "Ev"}),
    RowName());

// The message that ends a failing start: with a printer in hand the program error and its step,
// without one the missing printer (whatever the error).
struct StartupErrorCase {
    const char* name;
    int number;
    const char* description;
    int step;
    // In these rows 0 selects the missing-printer text and 1 the program-error text.
    long hdc;
    const char* text;
};
VEK_ROW_NAMES(StartupErrorCase, return caseName(row.name);)

class StartupErrorText : public ::testing::TestWithParam<StartupErrorCase> {};

TEST_P(StartupErrorText, NamesTheErrorAndTheStep) {
    const StartupErrorCase& c = GetParam();
    // Both sides are std::string, which GoogleTest prints as readable text when a row fails.
    EXPECT_EQ(Frame::startupErrorText(c.number, QString::fromUtf8(c.description), c.step, c.hdc).toStdString(),
              std::string(c.text));
}

// The lines end in a lone \r, while the program-error text uses \n. The comparison is exact, so
// the two cannot be exchanged.
const char* const kNoPrinter =
    "This computer does not have a 'default printer' and VEK cannot run without one.\r"
    "To assign a default printer to your computer:\r"
    "  1. open the desktop's applications menu\r"
    "  2. select the system Settings\r"
    "  3. select the 'Printers' page,\r"
    "  4. decide which printer to designate as the default\r"
    "  5. right-click on its name, and select 'Set as default printer'\r"
    "  6. close that page and close the Settings\r"
    "\r"
    "Once a default printer has been assigned, try starting the Orlentide again.";

// The last two rows differ in error and step (482 at 2000, 53 at 1000) but expect the same text,
// because with hdc 0 neither of them is mentioned.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartupErrorText,
    ::testing::Values(
        StartupErrorCase{"after_the_printer", 5, "Invalid procedure call or argument", 2100, 1,
                         "Sorry, program error #5 (Invalid procedure call or argument)\nat step 2100 while starting. "
                         "Please send 'Trace.txt' to support@vek.dunvar.org, and mention both the error # and the step."},
        StartupErrorCase{"measuring_the_printer", 6, "Overflow", 2010, 1,
                         "Sorry, program error #6 (Overflow)\nat step 2010 while starting. Please send 'Trace.txt' to "
                         "support@vek.dunvar.org, and mention both the error # and the step."},
        StartupErrorCase{"no_printer", 482, "Printer error", 2000, 0, kNoPrinter},
        StartupErrorCase{"before_the_printer", 53, "File not found", 1000, 0, kNoPrinter}),
    RowName());

// The whole wording is compared, so a changed sentence must be changed here as well. The step
// passed in, 1100, comes back as the last word.
TEST(DistributionFileText, NamesTheStepAndHowToReinstall) {
    EXPECT_EQ(Frame::distributionFileText(1100).toStdString(),
              std::string("The original distribution file that describes how cards should look is missing or unusable.\n"
                          "\n"
                          "If you installed VEK by downloading a ZIP file, you can extract that missing file from that ZIP.\n"
                          "Otherwise, please uninstall VEK and re-install it (this will not affect any cards you've made.)\n"
                          "\n"
                          "If you installed VEK from a package, you should be able to uninstall VEK with the system's "
                          "software manager.  (The software manager is listed in the desktop's applications menu.)\n"
                          "\n"
                          "To re-install VEK, go to its website: https://vek.dunvar.org\n"
                          "and click the 'Install' button.\n"
                          "\n"
                          "If this error persists, please report it to: support@vek.dunvar.org\n"
                          "and mention this Step#: 1100"));
}

class StartupTest : public WindowTest {};

TEST_F(StartupTest, FirstStartMakesTheDataFolderAndWorksInIt) {
    // The folder must be absent before start(), or finding it afterwards would prove nothing.
    ASSERT_FALSE(QDir(home.data()).exists());
    start();
    ASSERT_FALSE(ended);
    EXPECT_TRUE(QDir(home.data()).exists());
    // Start-up changes the working directory of the process, so relative file names resolve in the
    // data folder from here on.
    EXPECT_EQ(QDir::current().absolutePath(), QDir(home.data()).absolutePath());
    EXPECT_EQ(win().paths.DataFolder, home.data());
    // This literal follows the program's version numbers and has to change with them.
    EXPECT_EQ(win().version.AppVersionText, QStringLiteral("1.1.29(00)"));
    EXPECT_TRUE(win().flags.FirstStart);
    EXPECT_TRUE(win().isVisible());
    EXPECT_TRUE(home.exists(QStringLiteral("VEK.Ini")));
    // Start-up's own menu states.
    EXPECT_FALSE(win().menu(QStringLiteral("MShapes")).Visible());
    EXPECT_FALSE(win().menu(QStringLiteral("mDocsFolder")).Visible());
    // Hidden and checked are separate states: the item keeps its check mark although it is not
    // shown.
    EXPECT_TRUE(win().menu(QStringLiteral("mDocsFolder")).Checked());
    for (const char* hidden : {"MMono", "MColor", "z21"}) EXPECT_FALSE(win().menu(QString::fromLatin1(hidden)).Visible());
    EXPECT_EQ(win().zoom.ZoomIndex, 4);
    // This checks an entry of the factor table, not the current zoom, which is at index 4.
    EXPECT_DOUBLE_EQ(win().zoom.ZoomFactors[5], 0.5);
    EXPECT_EQ(win().PrintMethod, 3);
    EXPECT_FALSE(win().doc.Modified);
}

TEST_F(StartupTest, LaterStartIsNoFirstStart) {
    // A file with nothing but a comment line is enough: its presence, not a setting in it, makes
    // this a later start.
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    ASSERT_FALSE(ended);
    EXPECT_FALSE(win().flags.FirstStart);
}

TEST_F(StartupTest, LeftoverTemporaryCardIsDeleted) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    // The content is no card, so the deletion cannot depend on the file being readable as one.
    home.write(QStringLiteral("$$Tempcard.vek"), "junk\r\n");
    start();
    EXPECT_FALSE(home.exists(QStringLiteral("$$Tempcard.vek")));
}

TEST_F(StartupTest, NoDefaultPrinterEndsWithItsMessage) {
    // Must be set before start(), which looks for the printer, and is removed right after it so
    // that later tests in the same process do not inherit it.
    qputenv("VEK_NO_DEFAULT_PRINTER", "1");
    start();
    qunsetenv("VEK_NO_DEFAULT_PRINTER");
    // If the program still started, it found a printer in spite of the variable and there is no
    // message to check, so the test is skipped instead of failing.
    if (!ended) GTEST_SKIP() << "a system printer is installed";
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    const auto& box = prompts.script.asked.back();
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("This computer does not have a 'default printer' and VEK cannot run without one.\r")));
    EXPECT_TRUE(box.text.endsWith(
        QStringLiteral("\r\rOnce a default printer has been assigned, try starting the Orlentide again.")));
    EXPECT_FALSE(box.text.contains(QStringLiteral("Control Panel")));
    EXPECT_EQ(box.style, platform::vbExclamation);
    // The error and its step reach the trace log.
    const QByteArray trace = home.read(QStringLiteral("Trace.txt"));
    // The same error, step and hdc as the no_printer row of StartupErrorText.
    EXPECT_TRUE(trace.contains("Error in Form_Load 482, Printer error, at step 2000, hdc=0")) << trace.toStdString();
}

TEST_F(StartupTest, ExitWithUnsavedChangesAnsweredNoEndsWithoutSecondQuestion) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    ASSERT_FALSE(ended);
    // Changed behind the running program's back: if the exit wrote its settings, these bytes would
    // be replaced and the last check would fail.
    home.write(QStringLiteral("VEK.Ini"), "' settings kept\r\n");
    win().files->SetMod();
    prompts.script.msgAnswers = {platform::vbNo};
    win().menu(QStringLiteral("MExit")).action()->trigger();
    // Leaving by the menu also closes the window, and closing has a save question of its own. The
    // No given to the first question must hold for both.
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    EXPECT_EQ(prompts.script.asked.back().text, QStringLiteral("Do you want to save the current card first?"));
    EXPECT_TRUE(win().Ended);
    EXPECT_FALSE(win().isVisible());
    EXPECT_FALSE(win().hooks->wheelHooked());
    // Nothing is written to the settings file at exit.
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), QByteArray("' settings kept\r\n"));
}

TEST_F(StartupTest, CloseBoxCancelledKeepsTheWindowOpen) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    win().files->SetMod();
    prompts.script.msgAnswers = {platform::vbCancel};
    EXPECT_FALSE(win().close());
    EXPECT_TRUE(win().isVisible());
    // A refused close must leave the wheel hook in place, since the window goes on being used;
    // only the close that succeeds releases it.
    EXPECT_TRUE(win().hooks->wheelHooked());
    // Cancel left the card modified, so the second close asks again and needs its own answer.
    prompts.script.msgAnswers = {platform::vbNo};
    EXPECT_TRUE(win().close());
    EXPECT_FALSE(win().hooks->wheelHooked());
}

TEST_F(StartupTest, CloseBoxWhileChooserShowsCancelsTheChooser) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    // The chooser state is made just by showing controls; no chooser command runs.
    win().ui->BCancel->show();
    win().ui->P3->show();
    EXPECT_FALSE(win().close());
    EXPECT_TRUE(win().doc.ChooserCancelled);
    // The close request is used up by cancelling the chooser, so no save question appears.
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0);
}

}  // namespace
