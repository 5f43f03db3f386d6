#include "app/settings.h"

#include "app/mainwindow.h"
#include "app/settingsfile.h"
#include "app/tracelog.h"
#include "card/palette.h"
#include "card/view.h"
#include "forms/twips.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/ownfile.h"
#include "platform/printers.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>

namespace {

const QString kSettingsFile = QString::fromLatin1(app::SettingsFileName);
const QString kSettingsBadFile = kSettingsFile + QStringLiteral(".bad");

// A figure of /proc/meminfo in bytes (its lines read "Name:   1234 kB"); 0 when missing.
quint64 meminfoBytes(const QString& meminfo, const QString& field) {
    const qint64 kb = platform::procFieldKb(meminfo, field);
    return kb > 0 ? quint64(kb) * 1024 : 0;
}

QString readMeminfo() {
    QFile f(QStringLiteral("/proc/meminfo"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

}  // namespace

app::Settings Settings::options() const {
    app::Settings s;
    s.MyName = w.doc.MyName;
    s.MyNumber = w.doc.MyNumber;
    s.MMono = w.menus.MMono->Checked();
    s.MColor = w.menus.MColor->Checked();
    s.ZoomIndex = w.zoom.ZoomIndex;
    s.MFitScreenWidth = w.menus.MFitScreenWidth->Checked();
    s.MFitScreenHeight = w.menus.MFitScreenHeight->Checked();
    if (const auto& user = w.zoom.userSize) {
        // A print's size is never the user's: the file keeps the user's.
        s.ZoomIndex = user->ZoomIndex;
        s.MFitScreenWidth = user->fitWidth;
        s.MFitScreenHeight = user->fitHeight;
    }
    s.mSmallerTextFont = w.menus.mSmallerTextFont->Checked();
    s.mNormalTextFont = w.menus.mNormalTextFont->Checked();
    s.mLargerTextFont = w.menus.mLargerTextFont->Checked();
    s.mBigTextFont = w.menus.mBigTextFont->Checked();
    s.mBold = w.menus.mBold->Checked();
    s.mPrintAlt = w.menus.mPrintAlt->Checked();
    s.PrintMethod = w.PrintMethod;
    s.Myprinter.Devicename = w.Myprinter.Devicename;
    s.Myprinter.PaperBin = w.Myprinter.PaperBin;
    s.Normalfont = w.fonts.Normalfont;
    s.Narrowfont = w.fonts.Narrowfont;
    s.Symfont = w.fonts.Symfont;
    s.Suitfont = w.fonts.Suitfont;
    s.mFillIn = w.menus.mFillIn->Checked();
    s.ColorScheme = w.pens.ColorScheme;
    s.TraceSetting = w.flags.TraceSetting;
    return s;
}

app::SettingsEnvironment Settings::environment() {
    app::SettingsEnvironment e;
    e.AppVersionText = w.version.AppVersionText;

    // The runtime's printer starts as the default printer.
    if (w.Printer.DeviceName.isEmpty()) {
        try {
            w.Printer.DeviceName = w.Myprinter.Devicename.isEmpty() ? platform::defaultPrinterName() : w.Myprinter.Devicename;
        } catch (const platform::PrintServerSilent&) {
            // Asked again at the next write, when the print server may answer.
        }
    }
    const PrinterRecord& my = w.Myprinter;
    app::PrinterFacts& p = e.printer;
    p.DeviceName = w.Printer.DeviceName;
    p.PaperBin = w.Printer.PaperBin;
    p.ColorMode = w.Printer.ColorMode;
    p.PaperSize = w.Printer.PaperSize;
    p.Orientation = w.Printer.Orientation;
    if (p.DeviceName == my.Devicename && my.PixPerInchx > 0 && my.PixPerInchy > 0) {
        // The measurements taken of this printer at start-up or printer set-up.
        p.hdc = my.hdc;
        p.TwipsX = float(1440.0 / my.PixPerInchx);
        p.ScaleWidth = float(my.PageWidthInches * 1440.0);
        p.ScaleHeight = float(my.PageHeightInches * 1440.0);
        p.Width = long((my.PageWidthInches + 2 * my.OffsetX / my.PixPerInchx) * 1440.0 + 0.5);
        p.Height = long((my.PageHeightInches + 2 * my.OffsetY / my.PixPerInchy) * 1440.0 + 0.5);
    }

    e.Myprinter.Devicename = my.Devicename;
    e.Myprinter.hdc = my.hdc;
    e.Myprinter.BitsPerPixel = my.BitsPerPixel;
    e.Myprinter.PageHeightInches = float(my.PageHeightInches);
    e.Myprinter.PageWidthInches = float(my.PageWidthInches);
    e.Myprinter.PixPerInchx = long(my.PixPerInchx);
    e.Myprinter.PaperBin = my.PaperBin;

    e.WinVer = w.trace->WinVer();
    e.TwipsPerPixel = w.scale.TwipsPerPixel;
    const int actual = forms::screenTwipsPerPixelX();
    e.actualTwipsX = float(actual);
    e.actualTwipsY = float(actual);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        e.screenWidthTwips = double(screen->geometry().width()) * actual;
        e.screenHeightTwips = double(screen->geometry().height()) * actual;
    }
    e.applicationPath = w.paths.ProgramFolder.isEmpty() ? platform::programFolder() : w.paths.ProgramFolder;
    e.DataFolder = w.paths.DataFolder;
    e.currentPath = QDir::currentPath();

    const QString meminfo = readMeminfo();
    e.physicalMemoryBytes = meminfoBytes(meminfo, QStringLiteral("MemTotal"));
    e.commitLimitBytes = meminfoBytes(meminfo, QStringLiteral("CommitLimit"));
    QString load = platform::memoryLoadText(meminfo);  // "NN%"
    load.chop(1);
    e.memoryLoad = load.toInt();
    long peak = 0;
    const long current = w.trace->GetMemoryUsage(peak);
    e.workingSetBytes = quint64(std::max(0L, current));
    e.peakWorkingSetBytes = quint64(std::max(0L, peak));
    return e;
}

void Settings::IniWrite() {
    w.Traceit(QStringLiteral("IniWrite"));
    try {
        platform::setCurrentDirectory(w.paths.DataFolder);
        if (readRefused_) return;  // the file this run could not read is left as it is
        const app::Settings s = options();
        const app::SettingsEnvironment env = environment();
        // Written whole through a temporary file: a failed write keeps the previous file. The same
        // bytes as the file holds are not written again, as a print writes its settings five times.
        platform::writeOwnFileUnlessHeld(w.paths.DataFolder + QLatin1Char('/') + kSettingsFile, app::writeSettings(s, env));
    } catch (const platform::FileError& e) {
        w.Traceit(QStringLiteral("Error in IniWrite %1, %2").arg(e.number()).arg(e.description()));
        tellWriteFailure(e.message());
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in IniWrite %1, %2").arg(e.number()).arg(e.description()));
    } catch (const std::exception& e) {
        w.Traceit(QStringLiteral("Error in IniWrite 0, %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void Settings::tellWriteFailure(const QString& fileMessage) {
    // Options change one step at a time (every zoom step writes the file): one message is enough.
    if (writeFailureTold_) return;
    // Set before the box opens, so that another failed write while it is up stays quiet.
    writeFailureTold_ = true;
    platform::MsgBox(QStringLiteral("The settings file %1.\n\nThe options you choose will not be kept when VEK ends.  "
                                    "This message is not shown again while VEK runs.")
                         .arg(fileMessage),
                     platform::vbExclamation | platform::vbOKOnly);
}

bool Settings::IniRead(int& step) {
    step = 200;
    platform::setCurrentDirectory(w.paths.DataFolder);
    app::Settings s = options();
    app::SettingsReadContext ctx;
    ctx.CustomSchemeIndex = w.pens.CustomSchemeIndex;
    ctx.fontTest = [this](const QString& name) {
        // Taken only when the measuring box reports exactly this name back; the box keeps the last name tried.
        forms::Font& f = w.ui->Testtext->font();
        f.setName(name);
        return f.Name == name;
    };
    const QString openedLine = QStringLiteral("Initialize step 310: %1 opened successfully in %2").arg(kSettingsFile, w.paths.DataFolder);
    app::SettingsReadResult result;
    try {
        result = app::readSettingsFile(kSettingsFile, s, ctx);
    } catch (const app::StepError& e) {
        step = e.step();
        const platform::FileType aside = platform::fileType(kSettingsBadFile);
        if (e.fileMessage.isEmpty() && aside != platform::FileType::Missing && aside != platform::FileType::Regular) {
            // A damaged file could not be kept aside as it should before it is deleted: both are left
            // as they are and the start goes on with the standard settings.
            if (step >= 310) w.Traceit(openedLine);
            w.Traceit(QStringLiteral("Initialize step %1: %2, %3; %4 %5").arg(step).arg(e.number()).arg(e.description(),
                                                                                                  kSettingsBadFile, platform::fileTypeProblem(aside)));
            const QString folder = QDir::toNativeSeparators(w.paths.DataFolder);
            if (!readRefused_) {
                platform::MsgBox(QStringLiteral("The settings file '%1' in '%2' contains errors, and it cannot be kept aside "
                                                "as '%3': '%3' in '%2' %4.\n\nVEK starts with its standard settings and leaves "
                                                "both files as they are, so the options you choose will not be kept when VEK "
                                                "ends.  Remove '%3', then start VEK again to set the damaged file aside.")
                                     .arg(kSettingsFile, folder, kSettingsBadFile, platform::fileTypeProblem(aside)),
                                 platform::vbExclamation | platform::vbOKOnly);
            }
            readRefused_ = true;
            writeFailureTold_ = true;
            step = 550;
            return true;
        }
        if (e.fileMessage.isEmpty()) {
            if (step >= 310) w.Traceit(openedLine);
            throw;
        }
        // Not a file the program can read (a link, a pipe, a folder, no permission): the start goes on
        // with the settings as they are, and the file is neither read nor written over in this run.
        w.Traceit(QStringLiteral("Initialize step %1: %2, %3").arg(step).arg(e.number()).arg(e.description()));
        if (!readRefused_)
            platform::MsgBox(QStringLiteral("The settings file %1.\n\nVEK starts with its standard settings and leaves "
                                            "that file as it is, so the options you choose will not be kept when VEK ends.")
                                 .arg(e.fileMessage),
                             platform::vbExclamation | platform::vbOKOnly);
        readRefused_ = true;
        writeFailureTold_ = true;
        step = 550;
        return true;
    }
    if (result.fileMissing) {
        step = 490;
        w.Traceit(QStringLiteral("Initialize step 490: %1 not found in %2").arg(kSettingsFile, w.paths.DataFolder));
        step = 500;
    } else {
        step = 310;
        w.Traceit(openedLine);
        w.version.FileVersion = result.FileVersion;
        const bool printSize = w.zoom.userSize.has_value();
        if (printSize) {
            // The file holds the user's size; the layout is built at the print's, as it stands.
            s.ZoomIndex = w.zoom.ZoomIndex;
            s.MFitScreenWidth = w.menus.MFitScreenWidth->Checked();
            s.MFitScreenHeight = w.menus.MFitScreenHeight->Checked();
        }
        apply(s);
        if (result.TraceAll) {
            w.flags.TraceSetting = true;
            w.flags.TraceAll = true;
        }
        // The handlers the file's lines call, in file order; while Initializing they only compute.
        for (const app::SettingsHandlerCall& call : result.calls) {
            switch (call.handler) {
                case app::SettingsHandlerCall::FitScreenWidth:
                    if (!printSize) w.view->MFitScreenWidth_Click();
                    break;
                case app::SettingsHandlerCall::FitScreenHeight:
                    if (!printSize) w.view->MFitScreenHeight_Click();
                    break;
                case app::SettingsHandlerCall::ColorScheme:
                    w.pens.ColorScheme = call.colorScheme;
                    w.colors->mColorScheme_Click(call.index);
                    break;
            }
        }
        step = 400;
    }
    step = 550;
    if (result.printerSelection) selectPrinter();
    return !result.fileMissing;
}

void Settings::apply(const app::Settings& s) {
    w.doc.MyName = s.MyName;
    w.doc.MyNumber = s.MyNumber;
    w.menus.MMono->setChecked(s.MMono);
    w.menus.MColor->setChecked(s.MColor);
    w.zoom.ZoomIndex = s.ZoomIndex;
    w.menus.MFitScreenWidth->setChecked(s.MFitScreenWidth);
    w.menus.MFitScreenHeight->setChecked(s.MFitScreenHeight);
    w.menus.mSmallerTextFont->setChecked(s.mSmallerTextFont);
    w.menus.mNormalTextFont->setChecked(s.mNormalTextFont);
    w.menus.mLargerTextFont->setChecked(s.mLargerTextFont);
    w.menus.mBigTextFont->setChecked(s.mBigTextFont);
    w.menus.mBold->setChecked(s.mBold);
    w.menus.mPrintAlt->setChecked(s.mPrintAlt);
    w.PrintMethod = s.PrintMethod;
    w.Myprinter.Devicename = s.Myprinter.Devicename;
    w.Myprinter.PaperBin = s.Myprinter.PaperBin;
    w.fonts.Normalfont = s.Normalfont;
    w.fonts.Narrowfont = s.Narrowfont;
    w.fonts.Suitfont = s.Suitfont;
    w.menus.mFillIn->setChecked(s.mFillIn);
    w.pens.ColorScheme = s.ColorScheme;
}

void Settings::selectPrinter() {
    try {
        const QString wanted = w.Myprinter.Devicename;
        if (!platform::printerNames().contains(wanted)) return;  // no match keeps the current printer
        w.Printer.DeviceName = wanted;
        if (w.Myprinter.PaperBin <= 0) return;
        w.Printer.PaperBin = w.Myprinter.PaperBin;
        w.Printer.ColorMode = 2;
        const std::unique_ptr<QPrinter> printer = platform::newPrinter(wanted);
        bool colour = false;
        if (printer) {
            printer->setColorMode(QPrinter::Color);
            colour = platform::printerCaps(*printer).bitsPerPixel == 24;
        }
        if (!colour) w.Printer.ColorMode = 1;
        w.Myprinter.BitsPerPixel = colour ? 24 : 8;
    } catch (const platform::PrintServerSilent&) {
        // A print server that does not answer keeps the current printer; a print tells the user.
        w.Traceit(QStringLiteral("Initialize step 550: the print server does not answer"));
    }
}
