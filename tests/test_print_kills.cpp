// A print or an export cut off by a kill: the program runs in a child process, is killed with
// SIGKILL at a point of the pipeline, and is started again in the same data folder. The user's zoom
// and fit are in the settings file and in the window again, and the layout file is the user's.
#include "test_print_fixture.h"
#include "support/case_names.h"
#include "support/childprocess.h"

#include "platform/prompts.h"

#include <QAction>
#include <QPrinter>

namespace {

// ---- the child: the program, started as it starts, printing until it is stopped ----

// Answers every question as a user who goes on would; the export's name prompt can be a stop too.
class GoOnPrompts : public platform::Prompts {
public:
    bool stopAtName = false;
    int msgBox(const QString&, int style, const QString&) override {
        const int buttons = style & 7;
        return buttons == platform::vbYesNo || buttons == platform::vbYesNoCancel ? platform::vbYes : platform::vbOK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override {
        if (stopAtName) childprocess::standAt(QStringLiteral("the export's name prompt"));
        return QStringLiteral("Exported.png");
    }
    bool printDialog(QPrinter&) override { return true; }
    int execDialog(QWidget&) override { return 1; }
};

// Arguments: "print" or "export"; the traced message to stop at ("-" lists every message of the
// run instead, "name" stops at the export's name prompt); which occurrence of it after the print
// began.
int printUntilStopped(const QStringList& args) {
    if (args.size() < 3) return 2;
    const bool exporting = args[0] == QLatin1String("export");
    const QString point = args[1];
    const int occurrence = args[2].toInt();
    GoOnPrompts prompts;
    prompts.stopAtName = point == QLatin1String("name");
    platform::setPrompts(&prompts);
    platform::installKeyTracker();
    MainWindow w{QString()};
    try {
        w.frame->Form_Load();
    } catch (const forms::ProgramEnd& end) {
        return 100 + end.code;
    }
    if (w.Ended) return 100 + w.ExitCode;
    pump(50);
    int seen = 0;
    w.trace->onLine = [&](const QString& message) {
        if (point == QLatin1String("-")) {
            std::printf("  %s\n", message.toUtf8().constData());
            return;
        }
        if (message != point || ++seen < occurrence) return;
        childprocess::standAt(QStringLiteral("%1 #%2").arg(point).arg(occurrence));
    };
    (exporting ? w.menus.mPrintToDiskPNG : w.menus.mPrint)->action()->trigger();
    w.trace->onLine = nullptr;
    std::printf("done\n");
    std::fflush(stdout);
    w.Ended = true;
    return 0;
}

const bool registered = childprocess::add(QStringLiteral("print-until-stopped"), printUntilStopped);

}  // namespace

// The user's own layout, told apart from the one a print writes by a comment of its own.
QByteArray usersLayout(const VekHome& home) {
    return QByteArray("' the user's own layout\r\n") +
           home.read(home.program() + QLatin1Char('/') + app::templateFileName(forms::twipsPerPixel()));
}

// The card's width in pixels at the zoom levels the rows use, worked out from the zoom table: the
// blank card is 2396 pixels wide.
double cardWidthAt(int zoomIndex) {
    switch (zoomIndex) {
    case 3: return 2396.0 / 3;         // 1/3
    case 7: return 2396.0 * 2 / 3;     // 2/3
    case 9: return 2396.0 * 0.8;
    }
    return 0;
}

struct KillCase {
    const char* name;
    const char* mode;      // "print" or "export"
    const char* point;     // the traced message the program is killed at, or "name" for the export's prompt
    int occurrence;        // which occurrence of it since the print began
    int zoom;              // the user's zoom level
    int fit;               // the user's fit mode: 0 none, 1 width, 2 height
    bool alternate;        // the alternate print method
};
VEK_ROW_NAMES(KillCase, return caseName(row.name);)

class PrintKilled : public PrintWindowTest, public ::testing::WithParamInterface<KillCase> {
protected:
    void closeWindow() {
        if (!w) return;
        w->Ended = true;
        w->close();
        w.reset();
        pump();
    }
};

TEST_P(PrintKilled, TheNextStartHasTheUsersZoomFitAndLayout) {
    const KillCase& r = GetParam();
    QByteArray settings = "Zoom=" + QByteArray::number(r.zoom) + "\r\nFit=" + QByteArray::number(r.fit) + "\r\n";
    if (r.alternate) settings += "PrintAlt=1\r\n";
    writeViewFiles(settings);
    const QByteArray layout = usersLayout(home);
    home.write(QStringLiteral("Definitions.Ini"), layout);

    // The window as the user has it, before any print.
    start();
    ASSERT_FALSE(ended);
    const int width = win().ui->P1->width();
    const double fitFactor = win().zoom.ZoomFactors[0];
    closeWindow();
    if (r.fit == 0) {
        EXPECT_NEAR(width, cardWidthAt(r.zoom), 1.0) << "the card is not at the user's zoom to begin with";
    }

    {
        // The job's private folders go into the test's own temporary folder.
        QProcessEnvironment env;
        env.insert(QStringLiteral("TMPDIR"), home.home());
        childprocess::Child child(QStringLiteral("print-until-stopped"),
                                  {QString::fromLatin1(r.mode), QString::fromLatin1(r.point), QString::number(r.occurrence)}, env);
        const QString at = child.waitForPoint();
        ASSERT_TRUE(at.startsWith(QLatin1String("at "))) << "the program did not reach the point: '" << at.toStdString() << "'";
        ASSERT_TRUE(child.kill()) << "the program was not killed";
    }

    // What the killed program left in the settings file is the user's size.
    EXPECT_EQ(setting(QStringLiteral("Zoom")), QString::number(r.zoom));
    EXPECT_EQ(setting(QStringLiteral("Fit")), QString::number(r.fit));

    // The next start: the window at the user's size, the user's layout back in its file.
    start();
    ASSERT_FALSE(ended) << boxTexts().join(QLatin1Char('|')).toStdString();
    MainWindow& w = win();
    EXPECT_EQ(w.zoom.ZoomIndex, r.zoom);
    EXPECT_EQ(w.menus.MFitScreenWidth->Checked(), r.fit == 1);
    EXPECT_EQ(w.menus.MFitScreenHeight->Checked(), r.fit == 2);
    EXPECT_EQ(w.zoom.ZoomFactors[0], fitFactor);
    EXPECT_EQ(w.ui->P1->width(), width);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), layout) << "the layout is not the user's";
    EXPECT_FALSE(home.exists(QStringLiteral("$$TempDef.Ini")));
    EXPECT_EQ(setting(QStringLiteral("Zoom")), QString::number(r.zoom));
    EXPECT_EQ(setting(QStringLiteral("Fit")), QString::number(r.fit));
}

// Killed at the entry of the step the message names: the settings written at the print's size,
// the layout set aside, the rebuild at print size and inside it, the print itself, the way back.
INSTANTIATE_TEST_SUITE_P(
    Points, PrintKilled,
    ::testing::Values(
        KillCase{"print before the settings at print size", "print", "IniWrite", 2, 7, 0, false},
        KillCase{"print before the checkpoint", "print", "CheckPointShapes", 1, 7, 0, false},
        KillCase{"print with the layout aside", "print", "MSaveShapes_Click", 1, 7, 0, false},
        KillCase{"print before the rebuild at print size", "print", "RebuildScreenImage", 1, 7, 0, false},
        KillCase{"print inside the rebuild at print size", "print", "Initialize", 1, 7, 0, false},
        KillCase{"print at the printer", "print", "PrintPictureBox", 1, 7, 0, false},
        KillCase{"print after the printer", "print", "RestoreBackgroundPicture 1", 1, 7, 0, false},
        KillCase{"print before the rebuild at screen size", "print", "RebuildScreenImage", 2, 7, 0, false},
        KillCase{"print before the layout comes back", "print", "RestoreShapes", 1, 7, 0, false},
        KillCase{"print fit to width at the printer", "print", "PrintPictureBox", 1, 3, 1, false},
        KillCase{"print fit to height inside the rebuild", "print", "Initialize", 1, 9, 2, false},
        KillCase{"alternate print at the printer", "print", "PrintPictureBox", 1, 9, 0, true},
        KillCase{"export before the checkpoint", "export", "CheckPointShapes", 1, 7, 0, false},
        KillCase{"export inside the rebuild at print size", "export", "Initialize", 1, 7, 0, false},
        KillCase{"export at the name prompt", "export", "name", 1, 7, 0, false},
        KillCase{"export fit to width at the name prompt", "export", "name", 1, 3, 1, false},
        KillCase{"export before the layout comes back", "export", "RestoreShapes", 1, 7, 0, false}),
    RowName());
