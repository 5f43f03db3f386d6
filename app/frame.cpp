/*
 * Brings the main window up and takes it down again. Form_Load finds the folders, sets fonts, zoom
 * and pictures, then calls Initialize, which reads the settings and builds the card's fields from
 * the layout file; after that the first card is opened. Both record their progress in step
 * numbers, which the failure handlers put into their messages and, for Initialize, use to decide
 * which file to blame. A failed start ends with EndProgram(1) and a thrown forms::ProgramEnd, so
 * the handlers never return to their caller. Closing goes through Form_Unload, which can refuse.
 */
#include "app/frame.h"

#include "app/help.h"
#include "app/hooks.h"
#include "app/layoutfile.h"
#include "app/layoutbuild.h"
#include "app/mainwindow.h"
#include "app/screensetup.h"
#include "app/settings.h"
#include "app/tracelog.h"
#include "card/cardpack.h"
#include "card/cardpicture.h"
#include "card/levelwarm.h"
#include "card/palette.h"
#include "card/view.h"
#include "design/designer.h"
#include "files/cardfiles.h"
#include "files/cardname.h"
#include "files/chooser.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/ownfile.h"
#include "platform/printers.h"
#include "platform/prompts.h"
#include "print/printing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScreen>

#include <cstdio>
#include <unistd.h>

using platform::MsgBox;

namespace {
// These are bare names, resolved against the current directory, so code that uses them first
// changes to the data folder. The first-start test in Form_Load is the exception and spells out
// the full path.
const QString kTempCardFile = QStringLiteral("$$Tempcard.vek");
const QString kSettingsFile = QStringLiteral("VEK.Ini");
const QString kLayoutFile = QStringLiteral("Definitions.Ini");
const QString kSettingsBadFile = QStringLiteral("VEK.Ini.bad");

QString nowText() { return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat); }
}  // namespace

QString Frame::webAddress() { return QStringLiteral("https://vek.dunvar.org"); }
QString Frame::supportEmail() { return QStringLiteral("support@vek.dunvar.org"); }

// Only a revision of exactly four digits is split: 1, 2, 2900 gives "1.2.29(00)", while 1, 2, 150
// gives "1.2.150".
QString Frame::versionText(int major, int minor, int revision) {
    QString rev = QString::number(revision);
    if (rev.size() == 4) rev = rev.left(2) + QLatin1Char('(') + rev.right(2) + QLatin1Char(')');
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(rev);
}

// The card-name rule of the card files, so that a command line names only what the chooser could.
QString Frame::commandLineCardName(const QString& commandLine) { return files::cardNameFromCommandLine(commandLine); }

void Frame::AppVersion() {
    w.Traceit(QStringLiteral("AppVersion"));
    w.version.AppVersionText = versionText(VEK_VERSION_MAJOR, VEK_VERSION_MINOR, VEK_VERSION_REVISION);
}

// Answers for folder 5 alone, with the documents folder. Any other number gives an empty string,
// which Form_Load treats as having no documents folder.
QString Frame::GetSpecialFolder(int folderId) {
    w.Traceit(QStringLiteral("GetSpecialFolder"));
    if (folderId != 5) return QString();
    return platform::documentsFolder();
}

// Runs in two parts. The first steps are each tried on their own and may fail silently; from step
// 1000 on, a standard exception ends the start through startupFailed. The order matters: the
// pictures, zoom table and paths set here are used by Initialize, and the card list must be read
// before openFirstCard.
void Frame::Form_Load() {
    // Ties loading_ to this scope, so that it is cleared on every way out, including the
    // ProgramEnd thrown by a failed start.
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_);
    // Steps 1 to 7 run with errors ignored: a failing step is skipped.
    auto ignoring = [](auto&& f) {
        // Only standard exceptions are swallowed; anything else thrown still leaves Form_Load.
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    ignoring([&] { w.scale.TwipsPerPixel = forms::twipsPerPixel(); });
    ignoring([&] { w.paths.DocumentsFolder = GetSpecialFolder(5); });
    ignoring([&] {
        w.paths.ProgramFolder = platform::programFolder();
        w.paths.ExecutableFile = QCoreApplication::applicationFilePath();
        // Without a documents folder this step sets no data folder and does not mark a first
        // start. checkDataFolder later returns early on the empty path.
        if (w.paths.DocumentsFolder.isEmpty()) return;
        // One trailing separator is removed so that the join below does not double it: "/docs/"
        // becomes "/docs" and the data folder "/docs/VEK".
        if (w.paths.DocumentsFolder.endsWith(QLatin1Char('/')) || w.paths.DocumentsFolder.endsWith(QLatin1Char('\\')))
            w.paths.DocumentsFolder.chop(1);
        w.paths.DataFolder = w.paths.DocumentsFolder + QStringLiteral("/VEK");
        forms::MenuItem& docs = *w.menus.mDocsFolder;
        docs.setVisible(false);
        docs.setChecked(true);
        // Whatever stands under the settings file's name (a link too) means this is no first start.
        if (platform::fileType(w.paths.DataFolder + QLatin1Char('/') + kSettingsFile) == platform::FileType::Missing) {
            w.flags.FirstStart = true;
            w.files->mDocsFolder_Click();
        }
    });
    // From here on bare file names are meant to be found in the data folder. This has to follow
    // the step above, which works out the path.
    ignoring([&] { platform::setCurrentDirectory(w.paths.DataFolder); });
    ignoring([&] { AppVersion(); });
    ignoring([&] { w.help->HelpCreate(); });
    ignoring([&] { w.Traceit(QStringLiteral("Form_Load %1, path: %2").arg(nowText(), w.paths.DataFolder)); });

    // The step number is what startupFailed puts into the trace and the message, so it is raised
    // before the work it stands for.
    startupStep_ = 1000;
    // A print server that does not answer costs start-up one bounded wait, not one per question.
    const platform::PrintServerCalls printServerCalls;
    try {
        w.menus.MShapes->setVisible(false);
        w.menus.MShowDesignMenu->setChecked(false);
        // Form_Unload reads this flag to decide whether the wheel and tooltip hooks have to be
        // taken off again.
        w.flags.WheelHooked = true;
        w.hooks->HookScrollWheel();
        w.hooks->InitMenuDescriptions();
        w.hooks->HookMenuTooltips();
        // Comes before CheckIniUpdate and everything else below that works on files in the data
        // folder, so that an unusable folder is reported as such and not as a fault in one of its
        // files.
        checkDataFolder();
        w.layoutBuild->CheckIniUpdate();
        for (forms::MenuItem* item : {w.menus.MMono, w.menus.MColor, w.menus.z21}) item->setVisible(false);
        w.version.BaseCaption = w.windowTitle();
        if (QFile::exists(kTempCardFile)) QFile::remove(kTempCardFile);
        // What a write killed before its rename left behind; only the program's own temporary files.
        platform::removeOwnTemporaryFiles(w.paths.DataFolder);
        // And the private folders of print jobs that did not finish.
        platform::removeOwnPrintFolders(QDir::tempPath(), QCoreApplication::applicationName());
        w.fonts.Symfont = QStringLiteral("Wingdings");
        w.fonts.Normalfont = QStringLiteral("Arial");
        w.fonts.Narrowfont = QStringLiteral("Arial Narrow");
        w.fonts.AltNarrowfont = QStringLiteral("Tahoma");
        w.fonts.Suitfont = QStringLiteral("Symbol");
        w.ui->AText->add0().setCaption(QString());
        w.ui->AMark->add0().setCaption(QString());
        w.pens.FormBackColor = forms::fromQColor(w.QWidget::palette().color(QPalette::Inactive, QPalette::WindowText));
        w.form->setBackColor(w.pens.FormBackColor);
        w.fonts.SuitChars = QString() + QChar(167) + QChar(168) + QChar(169) + QChar(170);
        w.PrintMethod = 3;
        w.designer->MSmall_Click();
        w.designer->MBlack_Click();
        w.designer->MCheck_Click();
        // Entry 0 is a filler, so usable indexes start at 1. The reference index 5 means factor
        // 0.5, and the starting index 4 means 0.425. Inserting a factor shifts the meaning of both
        // indexes below.
        w.zoom.ZoomFactors = {0, 0.2, 0.25, 1.0 / 3, 0.425, 0.5, 0.6, 2.0 / 3, 0.75, 0.8, 0.9, 1.0};
        w.zoom.ReferenceZoomIndex = 5;
        w.zoom.ZoomIndex = 4;
        QImage card;
        // A regular file of this name in the current directory replaces the built-in card. If it
        // cannot be read, or its contents do not decode, card stays null and the built-in picture
        // is used.
        if (platform::fileType(QStringLiteral("Convention card.gif")) == platform::FileType::Regular) {
            try {
                card.loadFromData(platform::readOwnFile(QStringLiteral("Convention card.gif")));
            } catch (const platform::FileError&) {
            }
        }
        // The built-in card in its packed form: the GIF's pixels, many times sooner, and made only
        // while a size of the card is drawn.
        const QByteArray packed = card.isNull() ? card::builtInCardPacked() : QByteArray();
        // With a replacement card loaded, packed is left empty and this branch is skipped. With
        // the built-in card, the packed form is preferred and the GIF resource below is the
        // fallback when its size comes out empty.
        if (card.isNull() && !card::packedPictureSize(packed).isEmpty()) {
            w.cardPicture->setPackedBlank(*w.ui->PBase, packed);
        } else {
            if (card.isNull()) card.load(QStringLiteral(":/card.gif"));
            w.ui->PBase->resize(card.size());
            w.ui->PBase->setPicture(card);
        }
        // The backdrop's tile is decoded when the backdrop is first painted, after the card is drawn.
        const QSize tileSize = QImageReader(QStringLiteral(":/tile.gif")).size();
        // Only the size is read now, because the box must be resized before the picture exists.
        // The function given to setPicture does the decoding. If no size can be read, BGPat keeps
        // no tile.
        if (tileSize.isValid()) {
            w.ui->BGPat->resize(tileSize);
            w.ui->BGPat->setPicture([] { return QImage(QStringLiteral(":/tile.gif")); });
        }

        startupStep_ = 2000;
        w.printing->MeasureDefaultPrinter(startupStep_);
        startupStep_ = 2100;
        w.move(w.x(), 0);
        w.pens.ColorScheme = -1;
        // The custom scheme is the last entry of the colour scheme menu, so its index is taken
        // from the menu's upper bound instead of a fixed number.
        w.pens.CustomSchemeIndex = w.menus.mcolorscheme.UBound();
        // Needs the zoom factors and the picture in PBase set above, since it may draw the card at
        // the reference zoom. It also reads the settings, which is why the remembered printer is
        // measured only afterwards.
        Initialize();
        w.printing->MeasureRememberedPrinter();
        w.files->MNew_Click();
        w.cardPicture->CreateBG(*w.ui->BGPat, 0, 0);
        w.ui->CardFiles.Pattern = QStringLiteral("*.vek");
        w.ui->CardFiles.Path = w.paths.DataFolder;
        // openFirstCard tests the number of listed files, so the list has to be filled before it
        // is called.
        w.ui->CardFiles.Refresh();
        openFirstCard();
        w.ui->P1->setVisible(true);
        MainWindow::DoEvents();
        // FirstStart and firstRun_ are separate marks. FirstStart means that no settings file was
        // there when the program began; firstRun_ in Initialize is set when IniRead fails or
        // openLayout returns true, and shows the help itself.
        if (w.flags.FirstStart) w.help->MHelp_Click();
        // While the help is up the card is disabled, so that keys and clicks do not reach its
        // fields behind the help list.
        if (w.help->showing()) {
            w.ui->P1->setEnabled(false);
            w.ui->THelp->SetFocus();
            w.ui->THelp->raise();
        }
        const double inner = w.form->Width();
        // A quarter of the form's width, centred: 0.375 on the left, 0.25 for the box and 0.375 on
        // the right make up the whole.
        w.ui->PopHelp->Move(0.375 * inner, 0, 0.25 * inner, 4 * 285);
        forms::Font f = w.ui->PopHelp->font();
        // There are 1440 twips to an inch, so 15 twips per pixel is a 96 dpi screen. That gets
        // size 11; any other density gets 9.
        f.setSize(w.scale.TwipsPerPixel == 15 ? 11 : 9);
        w.ui->PopHelp->setFont(f);
        w.files->ResetMod();
        w.edit.origindex = 0;
        w.edit.EditStartText.clear();
        MainWindow::DoEvents();
    } catch (const platform::RuntimeError& e) {
        startupFailed(e.number(), e.description());
    } catch (const std::exception& e) {
        startupFailed(0, QString::fromLocal8Bit(e.what()));
    }
}

// The data folder must be a folder the program can open: anything else is named as what it is, not
// taken for a missing installation file.
void Frame::checkDataFolder() {
    const QString data = w.paths.DataFolder;
    // No data folder was worked out, so there is nothing to examine and the start goes on.
    if (data.isEmpty()) return;
    const QByteArray path = QFile::encodeName(data);
    const platform::FileType type = platform::fileType(data);
    QString problem;
    if (type == platform::FileType::Missing) {
        const QByteArray documents = QFile::encodeName(w.paths.DocumentsFolder);
        // Making an entry in a folder takes both write and search permission on it. Testing the
        // parent here tells a folder that refuses new entries from a failure with some other
        // cause.
        problem = ::access(documents.constData(), W_OK | X_OK) != 0
                      ? QStringLiteral("could not be made: the folder '%1' takes no new folders (permission denied)")
                            .arg(QDir::toNativeSeparators(w.paths.DocumentsFolder))
                      : QStringLiteral("could not be made");
    } else if (type == platform::FileType::Link) {
        // A link to a folder is a folder the user put there; a link to anything else is not.
        if (!QFileInfo(data).isDir()) problem = QStringLiteral("is a link, not a folder");
    } else if (type == platform::FileType::Regular) {
        problem = QStringLiteral("is a file, not a folder");
    } else if (type != platform::FileType::Folder) {
        // The shared wording speaks of files. Its ending is exchanged so that the sentence fits a
        // folder.
        problem = platform::fileTypeProblem(type);
        problem.replace(QStringLiteral(", not a file"), QStringLiteral(", not a folder"));
    }
    // Tested only when the kind of entry was acceptable. R_OK is needed to list the folder and
    // X_OK to enter it; for a link, access looks at the folder it leads to.
    if (problem.isEmpty() && ::access(path.constData(), R_OK | X_OK) != 0)
        problem = QStringLiteral("cannot be opened (permission denied)");
    if (problem.isEmpty()) return;
    w.Traceit(QStringLiteral("Form_Load: the data folder %1 %2").arg(data, problem));
    MsgBox(QStringLiteral("VEK's data folder '%1' %2.\n\nVEK keeps its settings, layout and cards there and cannot "
                          "start without it.  Put a folder VEK can use in its place, then start VEK again.")
               .arg(QDir::toNativeSeparators(data), problem),
           platform::vbExclamation | platform::vbOKOnly);
    // The throw after this keeps CheckIniUpdate and the later start-up steps from running in a
    // folder that cannot be used.
    w.EndProgram(1);
    throw forms::ProgramEnd{1};
}

// With no command line the chooser is opened, but only if there are cards to choose and the help
// is not on screen. With one, the named card is opened directly and the chooser stays closed.
void Frame::openFirstCard() {
    const QString line = w.CommandLine;
    if (line.isEmpty()) {
        if (w.ui->CardFiles.ListCount() > 0 && !w.help->showing()) w.files->MOpen_Click();
        return;
    }
    // Any folder in the command line is dropped and the card is looked for in the data folder
    // alone: "/tmp/Demo.vek" gives the name "Demo", and Demo.vek has to exist in the data folder.
    w.doc.CurrentCardName = commandLineCardName(line);
    platform::setCurrentDirectory(w.paths.DataFolder);
    if (!w.doc.CurrentCardName.isEmpty() &&
        QFile::exists(w.paths.DataFolder + QLatin1Char('/') + w.doc.CurrentCardName + QStringLiteral(".vek"))) {
        // Puts the name where the chooser would have left it and marks the choice as accepted, so
        // that GetCardFile can run as if the user had picked the card.
        w.ui->TSaveAs->setText(w.doc.CurrentCardName);
        w.doc.ChooserAccepted = true;
        w.files->GetCardFile();
        if (!w.flags.Printing && !w.flags.Resizing) w.files->SetCaption();
        w.ui->P1->Move(0, 0);
    } else {
        // No usable name or no such card: the name is cleared again, no message appears, and the
        // new card made by MNew_Click stays open.
        w.doc.CurrentCardName.clear();
    }
}

// The printer handle alone selects the text. With hdc 0 the number, description and step do not
// appear in the message, but startupFailed has already written them to the trace.
QString Frame::startupErrorText(int number, const QString& description, int step, long hdc) {
    if (hdc != 0)
        return QStringLiteral("Sorry, program error #%1 (%2)\nat step %3 while starting. Please send 'Trace.txt' to %4, "
                              "and mention both the error # and the step.")
            .arg(number)
            .arg(description)
            .arg(step)
            .arg(supportEmail());
    const QStringList lines = {
        QStringLiteral("This computer does not have a 'default printer' and VEK cannot run without one."),
        QStringLiteral("To assign a default printer to your computer:"),
        QStringLiteral("  1. open the desktop's applications menu"),
        QStringLiteral("  2. select the system Settings"),
        QStringLiteral("  3. select the 'Printers' page,"),
        QStringLiteral("  4. decide which printer to designate as the default"),
        QStringLiteral("  5. right-click on its name, and select 'Set as default printer'"),
        QStringLiteral("  6. close that page and close the Settings"),
    };
    return lines.join(QLatin1Char('\r')) + QStringLiteral("\r\r") +
           QStringLiteral("Once a default printer has been assigned, try starting the Orlentide again.");
}

// Traces first and shows the message second, so the trace entry exists while the user is reading
// about it. Does not return: it ends by throwing ProgramEnd.
void Frame::startupFailed(int number, const QString& description) {
    w.Traceit(QStringLiteral("Error in Form_Load %1, %2, at step %3, hdc=%4")
                  .arg(number)
                  .arg(description)
                  .arg(startupStep_)
                  .arg(w.Myprinter.hdc));
    MsgBox(startupErrorText(number, description, startupStep_, w.Myprinter.hdc), platform::vbExclamation | platform::vbOKOnly,
           QStringLiteral("Orlentide"));
    w.EndProgram(1);
    throw forms::ProgramEnd{1};
}

void Frame::Initialize() {
    w.Traceit(QStringLiteral("Initialize"));
    // What this build measures is what a build at a neighbouring size will measure too.
    w.view->warmer().buildStarting();
    // The values carry meaning beyond the message: initializeFailed blames the settings file for a
    // step below 600 and the layout file from 600 on. A new step has to be numbered on the right
    // side of that line.
    initStep_ = 100;
    try {
        platform::setCurrentDirectory(w.paths.DataFolder);
        w.Traceit(QStringLiteral("Initialize: Changed path to: %1  ... actual current path is: %2")
                      .arg(w.paths.DataFolder, QDir::currentPath()));
        w.flags.Initializing = true;
        w.scale.TwipsPerPixel = forms::twipsPerPixel();

        // Settings that IniRead does not accept make this a first run, which later fits the card
        // to the screen and opens the help.
        firstRun_ = !w.settings->IniRead(initStep_);
        // A first run ends fitted to the screen's width. Its settings are written with the fit on
        // and read back here, as the rebuild that fits it would read them, so that the card is
        // built once, at the size it is shown at, instead of at the standard zoom and again.
        bool fittedAhead = false;
        if (firstRun_) {
            w.menus.MFitScreenWidth->setChecked(true);
            w.settings->IniWrite();
            fittedAhead = w.settings->IniRead(initStep_);
            // The trial write could not be read back, so the tick is taken off again and the fit
            // is left to the slower way at step 2700.
            if (!fittedAhead) w.menus.MFitScreenWidth->setChecked(false);
        }
        w.screenSetup->run(initStep_);
        // Can turn on a first run even though the settings were read without trouble. It never
        // turns one off.
        if (w.layoutBuild->openLayout(initStep_)) firstRun_ = true;
        // The layout stays open from openLayout to closeLayout, so whatever reads from it belongs
        // between the two. If one of these calls throws, initializeFailed closes it.
        w.layoutBuild->readFontRecords(initStep_);
        initStep_ = 1600;
        w.layoutBuild->GetOffsets();
        w.layoutBuild->buildFields(initStep_);
        w.layoutBuild->closeLayout();
        // The colours the layout gave each field, before any scheme colours them: the first run's
        // rebuild applies the scheme before this run reaches its own last step.
        w.colors->takeStandardColors();

        initStep_ = 2500;
        MainControls& c = *w.ui;
        c.Timestamp->setContainer(c.P1);
        c.Copyright->setContainer(c.P1);
        w.files->MakeTimeStamp();
        w.files->PositionTimeStamp();
        c.Timestamp->setVisible(true);
        const int tpp = w.scale.TwipsPerPixel;
        // Size 7 is meant for 15 twips per pixel and a scale factor of 1. At 12 twips per pixel it
        // becomes 12 * 7 / 15 = 5.6, and a scale factor of 0.5 halves that to 2.8.
        c.Copyright->setFontSize(float(tpp * 7) / 15.0f * float(w.scale.ScaleFactor));
        c.Testtext->font().setSize(c.Copyright->font().Size);
        c.Copyright->setHeight(c.Testtext->TextHeight(QStringLiteral("[")));
        double top = w.scale.CopyrightTop;
        // A stored top of 0 means that no place was given, and the line goes to the bottom of the
        // card with a gap of four pixels. With a card 9000 twips high, a line of 180 and 15 twips
        // per pixel, that is 9000 - 180 - 60 = 8760.
        if (top == 0) top = c.P1->Height() - c.Copyright->Height() - 4 * tpp;
        c.Copyright->Move(0, top, c.P1->Width() / 2, c.Timestamp->Height());
        c.Copyright->setVisible(true);
        w.flags.Initializing = false;

        initStep_ = 2600;
        // The stored screen density differs from this one, so the layout is saved anew. That is
        // done at the reference zoom: if the card stands at index 4, it is drawn at index 5 for
        // the save, then the index is put back and the background restored.
        if (w.scale.TwipsPerPixel != w.scale.origtwips) {
            bool switched = false;
            int savedZoom = w.zoom.ZoomIndex;
            if (w.zoom.ZoomIndex != w.zoom.ReferenceZoomIndex) {
                switched = true;
                w.zoom.ZoomIndex = w.zoom.ReferenceZoomIndex;
                w.cardPicture->SetImageSize(*c.P1, *c.PBase, w.zoom.ZoomFactors[w.zoom.ZoomIndex], false, false);
            }
            w.designer->saveLayout();
            if (switched) {
                w.zoom.ZoomIndex = savedZoom;
                w.cardPicture->RestoreBackgroundPicture(false);
            }
        }

        initStep_ = 2700;
        MainWindow::DoEvents();
        // Shown before the first run's fit below, because the width left for the card depends on
        // the frame, which the window may gain only once it is on screen.
        w.show();
        MainWindow::DoEvents();
        if (firstRun_) {
            platform::setCurrentDirectory(w.paths.DataFolder);
            if (fittedAhead) {
                // Shown, the window may have gained a frame that narrows the fit.
                w.view->refitToFrame();
                w.files->MakeTimeStamp();
            } else {
                // Also reached when openLayout asked for a first run after the settings had been
                // read, and those may have left this item ticked. Clearing it gives the click the
                // same starting state either way.
                w.menus.MFitScreenWidth->setChecked(false);
                w.view->MFitScreenWidth_Click();
            }
            w.layoutBuild->closeLayout();
            w.settings->IniWrite();
            w.help->HelpCreate();
            w.help->MHelp_Click();
        }

        initStep_ = 2800;
        w.colors->SetGlobalColors();
        initStep_ = 2900;
    } catch (const platform::RuntimeError& e) {
        // The exception itself goes along, since initializeFailed looks at its real type to find a
        // file name or a line number.
        initializeFailed(e.number(), e.description(), &e);
    } catch (const std::exception& e) {
        initializeFailed(0, QString::fromLocal8Bit(e.what()));
    }
}

namespace {

QString reportLines(int step) {
    return QStringLiteral("If this error persists, please report it to: %1\nand mention this Step#: %2")
        .arg(Frame::supportEmail())
        .arg(step);
}

// How to put the program's files back, and whom to tell: the end of the layout messages.
QString reinstallLines(int step) {
    return QStringLiteral(
               "If you installed VEK from a package, you should be able to uninstall VEK with the system's software "
               "manager.  (The software manager is listed in the desktop's applications menu.)\n\n") +
           QStringLiteral("To re-install VEK, go to its website: %1\nand click the 'Install' button.\n\n").arg(Frame::webAddress()) +
           reportLines(step);
}

}  // namespace

QString Frame::distributionFileText(int step) {
    return QStringLiteral("The original distribution file that describes how cards should look is missing or "
                          "unusable.\n\n") +
           QStringLiteral("If you installed VEK by downloading a ZIP file, you can extract that missing file "
                          "from that ZIP.\nOtherwise, please uninstall VEK and re-install it (this will not "
                          "affect any cards you've made.)\n\n") +
           reinstallLines(step);
}

QString Frame::unusableFileText(const QString& file) {
    return file + QStringLiteral(".\n\nVEK cannot start without it and leaves it as it is.  Put a regular file in its "
                                 "place, or remove it so that VEK can make a new one, then start VEK again.");
}

// Ends a failed build in one of three ways: a file that cannot be used is only named, a faulty
// settings or layout file is offered for deletion, and a lacking layout file is explained.
// Whatever the user answers, the program ends here and has to be started again.
void Frame::initializeFailed(int number, const QString& description, const std::exception* error) {
    w.Traceit(QStringLiteral("Error in Initialize %1, %2, after step %3").arg(number).arg(description).arg(initStep_));
    // The layout may still be open if reading it failed. It is closed before anything below may
    // remove the file.
    w.layoutBuild->closeLayout();
    const QString step = QString::number(initStep_);
    // Taken before any change of directory below, so the settings message names the folder that
    // was current when the step failed.
    const QString here = QDir::currentPath();
    const QString report = reportLines(initStep_);
    // A null error is allowed: dynamic_cast then gives null, and the message goes by the step
    // number alone. If the exception is a FileError, its own message takes precedence over one
    // from a StepError.
    const auto* stepError = dynamic_cast<const app::StepError*>(error);
    QString fileMessage = stepError ? stepError->fileMessage : QString();
    if (const auto* fileError = dynamic_cast<const platform::FileError*>(error)) fileMessage = fileError->message();
    if (!fileMessage.isEmpty()) {
        // Not a file the program can read or replace: it is the user's to mend, so nothing is offered
        // that would delete or replace it.
        MsgBox(unusableFileText(QStringLiteral("The file ") + fileMessage) + QStringLiteral("\n\n") + report,
               platform::vbOKOnly | platform::vbExclamation);
        w.EndProgram(1);
        throw forms::ProgramEnd{1};
    }
    QString text;
    QString toDelete;
    if (initStep_ < 600) {
        QString where;
        if (stepError && stepError->line > 0)
            where = stepError->key.isEmpty()
                        ? QStringLiteral("Line %1 cannot be read.\n\n").arg(stepError->line)
                        : QStringLiteral("Line %1, the value of '%2', cannot be used.\n\n").arg(stepError->line).arg(stepError->key);
        text = QStringLiteral("The '%1' file in '%2' contains errors at Step#: %3\n\n").arg(kSettingsFile, here, step) +
               where +
               QStringLiteral("The best way to try to fix this is to delete the file and start VEK again.  If you let "
                              "VEK delete it, it is kept as '%1' first, so that your name and Dunvar ID# can be copied "
                              "from it; you will have to choose the settings on the OPTIONS menu again.\n\n")
                   .arg(kSettingsBadFile) +
               QStringLiteral("Click 'OK' to let VEK delete the file now, or 'Cancel' to try something else yourself.");
        toDelete = kSettingsFile;
    } else {
        // The layout file is tested by its bare name, so the data folder has to be the current one
        // first.
        platform::setCurrentDirectory(w.paths.DataFolder);
        if (QFile::exists(kLayoutFile)) {
            text = QStringLiteral("The '%1' file in '%2' contains errors.\n\n").arg(kLayoutFile, QDir::currentPath()) +
                   QStringLiteral("The best way to try to fix this is to delete the file and restart VEK so that it can "
                                  "recreate the file.  If that doesn't work, please uninstall VEK and re-install it "
                                  "(this will not affect any cards you've made).\n\n") +
                   QStringLiteral("Click 'OK' to let VEK delete the file for you, or 'Cancel' to try something else "
                                  "yourself.\n\n") +
                   QStringLiteral("If you click 'OK', please restart VEK to see whether the problem has been fixed.\n\n") +
                   reinstallLines(initStep_);
            toDelete = kLayoutFile;
        } else {
            // toDelete stays empty here, so 'OK' and 'Cancel' come to the same thing.
            text = distributionFileText(initStep_);
        }
    }
    const int answer = MsgBox(text, platform::vbOKCancel | platform::vbExclamation);
    if (answer == platform::vbOK && !toDelete.isEmpty()) {
        try {
            platform::setCurrentDirectory(w.paths.DataFolder);
            // The settings file is renamed, never removed. If the ".bad" name is held by something
            // other than a regular file, such as a folder or a link, nothing is renamed and the
            // settings stay as they are.
            if (toDelete == kSettingsFile) {
                // The user's name and number are in it: kept aside in one rename, over an older copy.
                if (platform::fileType(kSettingsFile) == platform::FileType::Regular &&
                    (platform::fileType(kSettingsBadFile) == platform::FileType::Regular ||
                     platform::fileType(kSettingsBadFile) == platform::FileType::Missing))
                    std::rename(qPrintable(kSettingsFile), qPrintable(kSettingsBadFile));
            } else if (platform::fileType(toDelete) == platform::FileType::Regular) {
                // The layout file is removed without a copy, since the program can make a new one
                // at the next start. Only a regular file is touched.
                QFile::remove(toDelete);
            }
        } catch (const std::exception&) {
        }
    }
    w.EndProgram(1);
    throw forms::ProgramEnd{1};
}

// Each refusal sets cancel before it returns from the inner function, because that return leaves
// only the lambda; the window's answer is the variable returned at the end.
bool Frame::Form_Unload() {
    bool cancel = false;
    trapped(w, QStringLiteral("Form_Unload"), [&] {
        w.Traceit(QStringLiteral("Form_Unload 0"));
        // With the chooser open, closing the window means cancelling the chooser. The window
        // itself stays.
        if (w.ui->BCancel->isVisible()) {
            cancel = true;
            w.chooser->BCancel_Click();
            return;
        }
        if (w.files->CheckMod()) {
            cancel = true;
            return;
        }
        // Reached only when nothing refused. Releasing the printer and the hooks any earlier would
        // leave a window that stays open without them.
        w.printing->ReleasePrinter();
        if (w.flags.WheelHooked) {
            w.hooks->UnhookMenuTooltips();
            w.hooks->UnhookScrollWheel();
        }
    });
    return cancel;
}

// A true result from CheckMod means the user wants to stay, and nothing is closed.
void Frame::MExit_Click() {
    trapped(w, QStringLiteral("MExit_Click"), [&] {
        w.Traceit(QStringLiteral("MExit_Click %1").arg(w.doc.Modified ? QStringLiteral("True") : QStringLiteral("False")));
        if (w.files->CheckMod()) return;
        // The card is saved or discarded by now, so the unload does not ask again.
        if (!w.close()) return;
        w.EndProgram(0);
    });
}
