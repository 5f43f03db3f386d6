#include "print/printing.h"

#include "print/printsetup.h"
#include "print/busypointer.h"

#include "print/imageexport.h"

#include "app/frame.h"
#include "app/layoutbuild.h"
#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/tracelog.h"
#include "card/cardpicture.h"
#include "card/texts.h"
#include "card/view.h"
#include "files/cardfiles.h"
#include "forms/label.h"
#include "forms/picturebox.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/printers.h"
#include "platform/printjob.h"
#include "platform/prompts.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>

Printing::Printing(MainWindow& w) : exporter(std::make_unique<ImageExport>(w)), w(w) {}
Printing::~Printing() = default;

// ---------------------------------------------------------------------------------------------
// Sizes

Printing::PrintSize Printing::printSize(double pageWidthInches, double pageHeightInches, double dpiX, double dpiY,
                                        double ratio, double unknownWidth) {
    // Works in device pixels, with ratio as height over width. A page of 7.5 by 10 inches at 600
    // dpi and a ratio of 1.5 gives a width of 4500 and a height of 6750; that exceeds the page's
    // 6000, so the result is 4000 by 6000. With an unknown page width, unknownWidth (already in
    // pixels) is used up to 8.1 inches, and 8.1 inches is assumed when it is zero or negative.
    PrintSize s;
    // A width of 2 inches or less is taken as unknown; the card is never wider than 8.1 inches.
    if (pageWidthInches > 2.0 && pageWidthInches <= 8.1)
        s.width = pageWidthInches * dpiX;
    else if (pageWidthInches > 8.1 || unknownWidth <= 0)
        s.width = 8.1 * dpiX;
    else
        s.width = std::min(unknownWidth, 8.1 * dpiX);
    s.height = s.width * ratio;
    // A card taller than the page is made smaller on both axes, so it keeps its shape.
    const double page = pageHeightInches * dpiY;
    // A page height of zero means it was not measured, so no limit applies; the test of ratio
    // keeps the division below from dividing by zero.
    if (page > 0 && s.height > page && ratio > 0) {
        s.height = page;
        s.width = page / ratio;
    }
    return s;
}

// A ticked MColor overrules both the mono tick and an 8-bit printer. With neither item ticked, the
// printer's colour depth decides.
bool Printing::blackPrinting(bool mono, bool color, int bitsPerPixel) { return (mono || bitsPerPixel == 8) && !color; }

// An export keeps its colours even when the printer alone asked for black printing; the mono tick
// is what turns an exported image grey.
bool Printing::greyConversion(bool anyOutputMode, bool mono) { return !anyOutputMode || mono; }

// ---------------------------------------------------------------------------------------------
// The pipeline

namespace {

bool anyOutputMode(MainWindow& w) {
    const MainMenus& m = w.menus;
    for (const forms::MenuItem* mode :
         {m.mPrintToClipboard, m.mPrintToDisk, m.mPrintToDiskGIF, m.mPrintToDiskPNG, m.mPrintToDiskJPG})
        if (mode->Checked()) return true;
    return false;
}


}  // namespace

void Printing::MPrint_Click() {
    w.Traceit(QStringLiteral("MPrint_Click"));
    MainControls& c = *w.ui;
    const platform::PrintServerCalls calls;
    newAction();
    NotLaidOut = false;
    // Every step runs in the trap: a failed step is traced and skipped, and the restoring steps still run.
    auto step = [&](auto&& body, const char* name = nullptr) {
        try {
            if (name && onStep) onStep(QString::fromLatin1(name));
            body();
        } catch (const platform::RuntimeError& e) {
            w.Traceit(QStringLiteral("Error in mPrint: %1, %2").arg(e.number()).arg(e.description()));
        } catch (const std::exception& e) {
            w.Traceit(QStringLiteral("Error in mPrint: %1, %2").arg(0).arg(QString::fromLocal8Bit(e.what())));
        }
    };

    // Everything below asks the print server about its printers; one that does not answer would
    // freeze the window, so it is asked first, with a bound.
    if (!printServerAnswers()) return;
    if (MeasurePending && !dc) {
        // The page width the alert reads is that of the default printer start-up could not measure.
        try {
            int unused = 0;
            MeasureDefaultPrinter(unused);
        } catch (const platform::RuntimeError& e) {
            w.Traceit(QStringLiteral("Error in mPrint: %1, %2").arg(e.number()).arg(e.description()));
        }
    }

    // Warn once per run when the page is narrower than the card.
    bool go = true;
    step([&] {
        if (w.Myprinter.PageWidthInches < 8.0 && !WidthAlertShown) {
            WidthAlertShown = true;
            const int answer = platform::MsgBox(
                QStringLiteral("Printer's page width is less than 8 inches.\n"
                               "For best results, please use 'Printer Setup...' to change paper and/or tray.\n"
                               "Do you want to print this card anyway?"),
                platform::vbYesNo | platform::vbInformation | 256, QStringLiteral("Orlentide Print Alert"));
            go = answer != platform::vbNo;
        }
    });
    if (!go) return;

    // Commit the open edit: it belongs to the card that is printed.
    step([&] { w.texts->commitOpenEdit(); });
    step([&] { w.settings->IniWrite(); });
    w.flags.Printing = true;
    BusyPointer busy(w);
    step([&] { w.view->PositionSave(); });

    // Freeze the screen card: the user sees P2 while P1 is laid out at print size behind it.
    step([&] {
        c.P1->setVisible(true);
        c.P1->setFocus();
        w.trace->TestBlankPage(QStringLiteral("mPrint_Click before flatten for P1"), *c.P1);
        c.P1->setPictureToComposed();
    });
    step([&] {
        c.P2->setVisible(false);
        c.P2->clearPicture();
        c.P2->Move(c.P1->Left(), c.P1->Top(), c.P1->Width(), c.P1->Height());
        c.P2->setPicture(c.P1->Picture());
        w.trace->TestBlankPage(QStringLiteral("mPrint_Click after flatten for P1"), *c.P1);
        w.trace->TestBlankPage(QStringLiteral("mPrint_Click after flatten for P2"), *c.P2);
        c.P2->setVisible(true);
        c.P2->raise();
    });

    // Switch to the print size, remembering the user's zoom and fit.
    const double savedFit = w.zoom.ZoomFactors[0];
    const int savedIndex = w.zoom.ZoomIndex;
    const bool savedFitWidth = w.menus.MFitScreenWidth->Checked();
    const bool savedFitHeight = w.menus.MFitScreenHeight->Checked();
    step([&] {
        w.zoom.userSize = ZoomState::UserSize{savedIndex, savedFitWidth, savedFitHeight};
        w.zoom.ZoomIndex = w.menus.mPrintAlt->Checked() ? w.zoom.ReferenceZoomIndex : ZoomState::ZoomCount;
        w.zoom.ZoomFactors[0] = w.zoom.ZoomFactors[w.zoom.ZoomIndex];
        w.menus.MFitScreenWidth->setChecked(false);
        w.menus.MFitScreenHeight->setChecked(false);
    });

    // Rebuild at print size: it reads the layout as it is now, and the settings, which keep the user's size.
    step([&] { w.settings->IniWrite(); });
    QString notWritten;
    step([&] { w.layoutBuild->CheckPointShapes(&notWritten); });

    auto putBackSize = [&] {
        w.zoom.ZoomFactors[0] = savedFit;
        w.zoom.ZoomIndex = savedIndex;
        w.zoom.userSize.reset();
        step([&] {
            w.menus.MFitScreenWidth->setChecked(savedFitWidth);
            w.menus.MFitScreenHeight->setChecked(savedFitHeight);
        });
    };
    auto showLiveCard = [&] {
        step([&] {
            c.P1->setVisible(true);
            c.P2->setVisible(false);
            c.P2->clearPicture();
        });
        w.flags.Printing = false;
        step([&] { platform::setCurrentDirectory(w.paths.DataFolder); });
    };
    if (!notWritten.isEmpty()) {
        // The rebuilds would lay the card out from the user's layout file instead of the layout in
        // use, and unsaved design changes would be lost: the card stays as it is, nothing is printed,
        // and the user learns why. The screen card gets its blank card back under the live fields.
        putBackSize();
        step([&] { w.cardPicture->RestoreBackgroundPicture(true); });
        step([&] { w.layoutBuild->RestoreShapes(); });
        showLiveCard();
        tellNotLaidOut(notWritten);
        NotLaidOut = true;
        return;
    }

    step([&] {
        w.cardPicture->SetImageSize(*c.P1, *c.PBase, w.zoom.ZoomFactors[w.zoom.ZoomIndex], false, true);
        w.trace->TestBlankPage(QStringLiteral("mPrint_Click after SetImageSize for P1"), *c.P1);
        w.view->RebuildScreenImage();
        w.trace->TestBlankPage(QStringLiteral("mPrint_Click after RebuildScreenImage for P1"), *c.P1);
    }, "rebuild at print size");

    // Hide the print-size card under the frozen copy.
    step([&] {
        c.P1->setVisible(false);
        c.P1->Move(c.P2->Left(), c.P2->Top());
    });

    // Black printing.
    step([&] {
        const bool mono = w.menus.MMono->Checked();
        if (!blackPrinting(mono, w.menus.MColor->Checked(), w.Myprinter.BitsPerPixel)) return;
        if (greyConversion(anyOutputMode(w), mono)) {
            MakeGray(*c.P1);
            c.Timestamp->setForeColor(0);
            for (forms::LabelArray* a : {c.AMark.get(), c.AText.get(), c.SText.get()})
                for (int i = 1; i <= a->UBound(); ++i)
                    if (a->exists(i)) (*a)(i).setForeColor(0);
        }
        w.trace->TestBlankPage(QStringLiteral("mPrint_Click after MakeGray for P1"), *c.P1);
    });

    // Stamp the time and send the card to its destination.
    step([&] { w.files->MakeTimeStamp(); });
    step([&] {
        // Either method sizes the card from the page it prints on, so no height is passed.
        double x = 0, y = 0, height = 0;
        PrintPictureBox(*c.P1, x, y, height);
        w.trace->TestBlankPage(QStringLiteral("mPrint_Click after PrintPictureBox for P1"), *c.P1);
    }, "send the card");

    // Restore the user's size and layout.
    step([&] { w.cardPicture->RestoreBackgroundPicture(true); });
    putBackSize();
    step([&] { w.settings->IniWrite(); });
    step([&] { w.view->RebuildScreenImage(); }, "rebuild at the user's size");
    step([&] { c.P1->Move(c.P2->Left(), c.P2->Top(), c.P2->Width(), c.P2->Height()); });
    step([&] { w.layoutBuild->RestoreShapes(); });

    // Show the live card again.
    showLiveCard();
}

void Printing::tellNotLaidOut(const QString& notWritten) {
    // In the words of what the user asked for.
    static const LayoutBuild::NotLaidOutWords print{"print the card", "printing", "nothing was printed", "Print"};
    static const LayoutBuild::NotLaidOutWords image{"export the card image", "the image", "no image was written",
                                                    "Export"};
    static const LayoutBuild::NotLaidOutWords copy{"copy the card to the clipboard", "the copy", "nothing was copied",
                                                   "Copy"};
    w.layoutBuild->tellNotLaidOut(w.menus.mPrintToClipboard->Checked() ? copy : anyOutputMode(w) ? image : print,
                                  notWritten);
}

bool Printing::printServerAnswers() {
    if (platform::printServerState() != platform::ServerState::Silent) return true;
    w.Traceit(QStringLiteral("  the print server does not answer"));
    tell(platform::PrintServerSilent());
    return false;
}

void Printing::tell(const platform::RuntimeError& e) {
    const bool silent = dynamic_cast<const platform::PrintServerSilent*>(&e) != nullptr;
    if (silent && SilentTold) return;
    // A card lost while the server stopped answering tells of that silence too.
    if (silent || platform::printServerFoundSilent()) SilentTold = true;
    platform::MsgBox(e.description(), platform::vbExclamation);
}

void Printing::MPrintPartner_Click() {
    trapped(w, QStringLiteral("MPrintPartner_Click"), [&] {
        w.Traceit(QStringLiteral("MPrintPartner_Click"));
        MainControls& c = *w.ui;
        // A missing names field or label gives a null pointer, and the card is then printed
        // unchanged.
        forms::Label* names = w.doc.NamesField > 0 && c.AText->exists(w.doc.NamesField) ? &(*c.AText)(w.doc.NamesField)
                                                                                         : nullptr;
        if (!names) {
            MPrint_Click();
            return;
        }
        // The partner line is a temporary edit of the label, so both its texts are kept to be put
        // back after the run.
        const QString caption = names->Caption();
        const QString tag = names->Tag();
        names->setCaption(partnerNamesLine(w.doc.PartnerName, w.doc.PartnerNumber, w.doc.CurrentCardName,
                                           w.doc.MyName, caption));
        // The tag is set to the same text as the caption, so the two agree during the run just as
        // they are restored together afterwards.
        names->setTag(names->Caption());
        MPrint_Click();
        // The pipeline's rebuilds recreate the label: look it up again.
        if (c.AText->exists(w.doc.NamesField)) {
            forms::Label& back = (*c.AText)(w.doc.NamesField);
            back.setCaption(caption);
            back.setTag(tag);
        }
    });
}

QString Printing::partnerNamesLine(const QString& partnerName, const QString& partnerNumber,
                                   const QString& cardName, const QString& myName, const QString& current) {
    // Joins the first name and the user's own. Without an own name there is no joining sign, and
    // outer blanks are trimmed before a number is added.
    auto withMine = [&](const QString& first) {
        return (myName.isEmpty() ? first : first + QStringLiteral(" && ") + myName).trimmed();
    };
    // A partner name wins over the card name, and the card name over the line already on the card.
    // Partner "Ann" with number 123 and own name "Bob" gives "Ann && Bob", ten blanks and "#123";
    // the number is ignored when there is no partner name.
    if (!partnerName.isEmpty()) {
        QString line = withMine(partnerName);
        if (!partnerNumber.isEmpty()) line += QString(10, QLatin1Char(' ')) + QStringLiteral("#") + partnerNumber;
        return line;
    }
    if (!cardName.isEmpty()) return withMine(cardName);
    return current;
}

void Printing::MPrintBoth_Click() {
    trapped(w, QStringLiteral("MPrintBoth_Click"), [&] {
        w.Traceit(QStringLiteral("MPrintBoth_Click"));
        // One action for both cards: a server found silent on the own card is not waited for again.
        const platform::PrintServerCalls calls;
        MPrint_Click();
        // The partner's card would stop for the same reason, and the user has been told once.
        if (NotLaidOut) return;
        if (platform::printServerFoundSilent()) {
            // The own card may have gone out without a word; the user still learns why the partner's does not.
            if (!SilentTold) tell(platform::PrintServerSilent());
            return;
        }
        MPrintPartner_Click();
    });
}

void Printing::MMono_Click() { toggleColour(*w.menus.MMono, *w.menus.MColor, QStringLiteral("MMono_Click")); }
void Printing::MColor_Click() { toggleColour(*w.menus.MColor, *w.menus.MMono, QStringLiteral("MColor_Click")); }

void Printing::toggleColour(forms::MenuItem& item, forms::MenuItem& other, const QString& name) {
    trapped(w, name, [&] {
        w.Traceit(name);
        item.setChecked(!item.Checked());
        if (item.Checked()) other.setChecked(false);
        if (!w.flags.Initializing) w.settings->IniWrite();
    });
}

void Printing::mPrintAlt_Click() {
    if (w.flags.Initializing) return;
    trapped(w, QStringLiteral("mPrintAlt_Click"), [&] {
        w.Traceit(QStringLiteral("mPrintAlt_Click"));
        forms::MenuItem& item = *w.menus.mPrintAlt;
        item.setChecked(!item.Checked());
        w.settings->IniWrite();
        w.PrintMethod = item.Checked() ? 2 : 3;
    });
}

void Printing::runInMode(forms::MenuItem& item, bool partner) {
    item.setChecked(true);
    // The mark is a mode only while this run lasts.
    struct Clear {
        forms::MenuItem& item;
        ~Clear() { item.setChecked(false); }
    } clear{item};
    if (partner)
        MPrintPartner_Click();
    else
        MPrint_Click();
}

void Printing::mPrintToDiskGIF_Click() { runInMode(*w.menus.mPrintToDiskGIF, false); }
void Printing::mPrintToDiskPNG_Click() { runInMode(*w.menus.mPrintToDiskPNG, false); }
void Printing::mPrintToDiskJPG_Click() { runInMode(*w.menus.mPrintToDiskJPG, false); }
void Printing::mPrintToDisk_Click() {
    trapped(w, QStringLiteral("mPrintToDisk_Click"), [&] {
        w.Traceit(QStringLiteral("mPrintToDisk_Click"));
        runInMode(*w.menus.mPrintToDisk, false);
    });
}
void Printing::mPrintToDiskPartnerGIF_Click() { runInMode(*w.menus.mPrintToDiskGIF, true); }
void Printing::mPrintToDiskPartnerPNG_Click() { runInMode(*w.menus.mPrintToDiskPNG, true); }
void Printing::mPrintToDiskPartnerJPG_Click() { runInMode(*w.menus.mPrintToDiskJPG, true); }
void Printing::mPrintToDiskPartner_Click() { runInMode(*w.menus.mPrintToDisk, true); }
void Printing::mPrintToClipboard_Click() {
    trapped(w, QStringLiteral("mPrintToClipboard_Click"), [&] {
        w.Traceit(QStringLiteral("mPrintToClipboard_Click"));
        runInMode(*w.menus.mPrintToClipboard, false);
    });
}

// ---------------------------------------------------------------------------------------------
// The card picture to its destination

void Printing::PrintPictureBox(forms::PictureBox& Pic, double& X, double& Y, double& /*Height*/) {
    w.Traceit(QStringLiteral("PrintPictureBox"));
    int PrintStep = 100;
    MainControls& c = *w.ui;
    try {
        const bool wasVisible = !Pic.isHidden();
        PrintStep = 300;
        Pic.setVisible(true);
        PrintStep = 400;
        Pic.setFocus();
        // Every label is drawn into the picture, which is then what gets printed.
        PrintStep = 500;
        w.trace->TestBlankPage(QStringLiteral("PrintPictureBox before first SendMessage"), *c.P1);
        PrintStep = 600;
        w.trace->TestBlankPage(QStringLiteral("PrintPictureBox before second SendMessage"), *c.P1);
        // The surface itself takes the labels and becomes the picture: it is looked at first.
        w.trace->TestBlankPage(QStringLiteral("PrintPictureBox after second SendMessage"), *c.P1);
        Pic.setPictureToComposed();
        PrintStep = 700;
        w.trace->TestBlankPage(QStringLiteral("PrintPictureBox after picture=image"), *c.P1);

        PrintStep = 900;
        if (anyOutputMode(w)) {
            PrintStep = 1000;
            exportCard(Pic);
        } else if (w.PrintMethod == 3) {
            if (!printPrimary(Pic, X, Y, PrintStep)) return;
        } else {
            printSecondary(Pic, X, Y, PrintStep);
        }

        PrintStep = 2700;
        Pic.FillRect(0, 0, Pic.ScaleWidth(), Pic.ScaleHeight(), Pic.BackColor());
        PrintStep = 3000;
        Pic.setVisible(wasVisible);
        PrintStep = 3200;
    } catch (const platform::PrinterMessage& e) {
        // The printer is gone, or the print server stopped or does not answer: said as it is.
        w.Traceit(QStringLiteral("Error in PrintPictureBox at step %1: %2, %3").arg(PrintStep).arg(e.number()).arg(e.description()));
        tell(e);
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in PrintPictureBox at step %1: %2, %3").arg(PrintStep).arg(e.number()).arg(e.description()));
        if (e.number() > 0)
            platform::MsgBox(e.description() + QStringLiteral(" Printer Error #") + QString::number(e.number()),
                             platform::vbExclamation);
    } catch (const std::exception& e) {
        w.Traceit(QStringLiteral("Error in PrintPictureBox at step %1: %2, %3")
                      .arg(PrintStep)
                      .arg(0)
                      .arg(QString::fromLocal8Bit(e.what())));
    }
}

void Printing::exportCard(forms::PictureBox& Pic) {
    MainControls& c = *w.ui;
    forms::PictureBox& disk = *c.PDisk;
    disk.clearPicture();
    // Always half the blank card's native size, whichever method laid the card out.
    const double s = w.zoom.ZoomFactors[w.zoom.ZoomIndex] == 1.0 ? 0.5 : 1.0;
    w.cardPicture->SetImageSize(disk, Pic, s, false, true);
    // The card already carries its white strip: the buffer's own is cut off, and the height is that of
    // the blank card with its strip at half size, so the two methods' images are the same size.
    // The blank card box has the blank card's size: its pixels are not needed for it.
    const int exportHeight = std::max(1, int(std::lround((c.PBase->height() + 15) * 0.5)));
    disk.setPicture(disk.Image().copy(0, 0, disk.Image().width(), std::min(exportHeight, disk.Image().height())));
    if (w.menus.mPrintToClipboard->Checked()) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setImage(disk.Picture());
    } else {
        exporter->SaveImageToDisk(disk);
    }
    disk.clearPicture();
    disk.Move(disk.Left(), disk.Top(), 500, 500);
}

QString Printing::primaryPrinterName() const {
    // A held printer without a name counts as none, and the system's default is used instead.
    if (dc) {
        const QString name = platform::printerNameOf(*dc);
        if (!name.isEmpty()) return name;
    }
    return platform::defaultPrinterName();
}

std::unique_ptr<platform::PrintJob> Printing::primaryJob() {
    const QString name = primaryPrinterName();
    std::unique_ptr<QPrinter> fallback;
    if (!dc) {
        fallback = name.isEmpty() ? nullptr : platform::newPrinter(name);
        if (!fallback && !name.isEmpty()) throw platform::PrinterMessage(platform::printerGoneMessage(name));
        // No printer at all: the job is refused when it starts, as a job no printer takes.
        if (!fallback) fallback = platform::newDefaultPrinter();
    }
    QPrinter& layout = dc ? *dc : *fallback;
    auto job = std::make_unique<platform::PrintJob>(name, layout);
    job->printer().setPageLayout(printedPage(layout));
    job->onStage = onStep;
    aimAtSetUpFile(*job);
    job->options = platform::dialogJobOptions(layout);
    // What the print dialog offered goes with the job; without a set-up the queue's own defaults hold.
    if (dc && DialogChoices) job->options += platform::printerChoices(layout);
    // The queue feeds the paper the page was laid out for, whatever its own default.
    const bool paperGiven = std::any_of(job->options.begin(), job->options.end(), [](const auto& o) {
        return o.first == "media" || o.first == "PageSize";
    });
    if (!paperGiven && !platform::isBuiltinPrinter(name))
        job->options.append({"media", layout.pageLayout().pageSize().key().toUtf8()});
    return job;
}

bool Printing::printPrimary(forms::PictureBox& Pic, double X, double Y, int& PrintStep) {
    PrintStep = 1100;
    const PrintSize size = printSize(w.Myprinter.PageWidthInches, w.Myprinter.PageHeightInches, w.Myprinter.PixPerInchx,
                                     w.Myprinter.PixPerInchy, Pic.Height() / Pic.Width(), 0);
    PrintStep = 1200;
    if (onStep) onStep(QStringLiteral("start the print job"));
    const std::unique_ptr<platform::PrintJob> primary = primaryJob();
    platform::PrintJob& job = *primary;
    if (w.Myprinter.PixPerInchx > 0) job.printer().setResolution(int(std::lround(w.Myprinter.PixPerInchx)));
    QPainter painter;
    PrintStep = 1300;
    if (!job.start(painter)) {
        PrintStep = 1600;
        w.Traceit(QStringLiteral("  PrintPictureBox: ") + job.error());
        platform::MsgBox(QStringLiteral("Printer error 'PPB1', could not print the card. Please use 'Printer Setup' to "
                                        "re-select your printer, then try again."),
                         platform::vbExclamation);
        return false;
    }
    PrintStep = 1700;
    w.trace->TestBlankPage(QStringLiteral("PrintPictureBox before PrintImage"), *w.ui->P1);
    double width = size.width, height = size.height;
    PrintImage(painter, Pic.Picture(), X, Y, width, height);
    PrintStep = 1800;
    w.trace->TestBlankPage(QStringLiteral("PrintPictureBox after PrintImage"), *w.ui->P1);
    PrintStep = 1900;
    submit(job, painter);
    PrintStep = 2000;
    return true;
}

void Printing::printSecondary(forms::PictureBox& Pic, double X, double Y, int& PrintStep) {
    PrintStep = 2300;
    if (onStep) onStep(QStringLiteral("start the print job"));
    const QString name = runtimePrinterName(w);
    // The paper, orientation and colour chosen in the own dialog.
    const std::unique_ptr<QPrinter> layout = newRuntimePrinter(w);
    if (!layout) throw platform::PrinterMessage(platform::printerGoneMessage(name));
    platform::PrintJob job(name, *layout);
    job.printer().setPageLayout(printedPage(*layout));
    job.onStage = onStep;
    // A file named in the system dialog is where that set-up's printouts go, by either method.
    if (dc && platform::printerNameOf(*dc) == name) aimAtSetUpFile(job);
    job.title = platform::applicationTitle();
    // The paper and the tray go with every job, as the printer object's settings did.
    for (const auto& option : {platform::paperJobOption(name, w.Printer.PaperSize),
                               platform::trayJobOption(name, w.Printer.PaperBin)})
        if (!option.first.isEmpty()) job.options.append(option);
    QPainter painter;
    if (!job.start(painter)) platform::raise(platform::ErrNoPrinter, job.error());
    PrintStep = 2400;
    w.trace->TestBlankPage(QStringLiteral("PrintPictureBox before Printer.PaintPicture"), *w.ui->P1);
    // The card is sized from the page this job really has, at most 8.1 inches wide: the printer
    // measured last may be another one (a set-up with the other method measures its own printer),
    // so the height worked out from that measurement is not used here.
    const double dpiX = job.printer().resolution(), dpiY = dpiX;
    const double ratio = Pic.Height() / Pic.Width();
    const QRectF printable = job.printer().pageRect(QPrinter::DevicePixel);
    const PrintSize size = printSize(printable.width() / dpiX, printable.height() / dpiY, dpiX, dpiY, ratio,
                                     printable.width());
    double width = size.width, height = size.height;
    PrintImage(painter, Pic.Picture(), X, Y, width, height);
    PrintStep = 2500;
    submit(job, painter);
    PrintStep = 2600;
}

void Printing::submit(platform::PrintJob& job, QPainter& painter) {
    if (!job.finish(painter)) {
        if (job.writesFile()) platform::raise(job.errorNumber() > 0 ? job.errorNumber() : platform::ErrNoPrinter, job.error());
        // The server's reason is a sentence of its own, its full stop included.
        QString why = job.error().trimmed();
        while (why.endsWith(QLatin1Char('.'))) why.chop(1);
        platform::raise(platform::ErrNoPrinter, QStringLiteral("The printer did not accept %1: %2.").arg(job.document, why));
    }
    if (job.outputFile().isEmpty()) {
        w.Traceit(QStringLiteral("  PrintPictureBox: job %1 handed to the printer").arg(job.jobId()));
        // A paused queue takes the job and holds it: the user would wait for a page that does not come.
        bool paused = false;
        try {
            paused = platform::printerPaused(job.printerName());
        } catch (const platform::PrintServerSilent&) {
            // The card is handed over already; whether its queue is paused is not worth a wait.
            w.Traceit(QStringLiteral("  PrintPictureBox: the queue's state is not known"));
        }
        if (paused)
            platform::MsgBox(QStringLiteral("The printer \"%1\" is paused: %2 waits in its queue and is printed when "
                                            "the printer is resumed.")
                                 .arg(job.printerName(), job.document),
                             platform::vbInformation);
        return;
    }
    w.Traceit(QStringLiteral("  PrintPictureBox: written to ") + job.outputFile());
    if (job.toFile.isEmpty()) {
        tellBuiltinFile(job.outputFile());
        return;
    }
    SetUpFileWritten = true;
    if (job.outputFile() != job.toFile && !NumberedFileTold) {
        // The file named in the set-up holds an earlier printout of this run: the user learns where this one went.
        NumberedFileTold = true;
        const QFileInfo file(job.outputFile());
        platform::MsgBox(QStringLiteral("VEK printed into the PDF file '%1' in the folder '%2', so that the printout in "
                                        "'%3' is not replaced.\nLater printouts go beside them under new names as well.")
                             .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()),
                                  QFileInfo(job.toFile).fileName()),
                         platform::vbInformation);
    }
}

QString Printing::setUpFile() const {
    // Only the system dialog names a file; the printer of the start or of the own dialog does not.
    if (!dc || !DialogChoices || dc->outputFormat() != QPrinter::PdfFormat || dc->outputFileName().isEmpty())
        return QString();
    const QString file = QFileInfo(dc->outputFileName()).absoluteFilePath();
    // The built-in printer's own file is no file the user named.
    return file == QFileInfo(platform::builtinPdfOutputPath()).absoluteFilePath() ? QString() : file;
}

void Printing::aimAtSetUpFile(platform::PrintJob& job) const {
    job.toFile = setUpFile();
    // The first printout after the set-up goes into the very file named there, later ones beside it.
    job.replaceFile = !job.toFile.isEmpty() && !SetUpFileWritten;
}

void Printing::tellBuiltinFile(const QString& path) {
    // Once in a run: the user learns where the printouts go, and that none replaces another.
    if (BuiltinFileTold) return;
    BuiltinFileTold = true;
    const QFileInfo file(path);
    const QString second = QFileInfo(platform::numberedPath(path, 2)).fileName();
    platform::MsgBox(QStringLiteral("VEK printed into the PDF file '%1' in the folder '%2'.\n"
                                    "Later printouts go into the same folder under new names ('%3' and so on), "
                                    "so that none replaces another.")
                         .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()), second),
                     platform::vbInformation);
}

void Printing::PrintImage(QPainter& painter, const QImage& picture, double& X, double& Y, double& W, double& H) {
    w.Traceit(QStringLiteral("PrintImage %1, %2, %3, %4").arg(X).arg(Y).arg(W).arg(H));
    try {
        // What the page took: the smoothing, the picture drawn, and which picture it was.
        const bool set = painter.isActive();
        if (set) painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRect target(int(std::lround(X)), int(std::lround(Y)), int(std::lround(W)), int(std::lround(H)));
        const bool stretched = set && !picture.isNull() && target.isValid();
        if (stretched) painter.drawImage(target, picture);
        if (onPrintImage) onPrintImage(picture, target, painter);
        w.Traceit(QStringLiteral("  PrintImage results: Set=%1, Stretch=%2, SelObj=%3")
                      .arg(set ? QStringLiteral("True") : QStringLiteral("False"))
                      .arg(stretched ? 1 : 0)
                      .arg(stretched ? picture.cacheKey() : 0));
    } catch (const std::exception& e) {
        w.Traceit(QStringLiteral("Error in PrintImage: %1, %2, %3, %4 -- %5, %6")
                      .arg(X)
                      .arg(Y)
                      .arg(W)
                      .arg(H)
                      .arg(0)
                      .arg(QString::fromLocal8Bit(e.what())));
    }
}

namespace {

// The colour adjustment of black printing, for each 8-bit primary: the source taken between the
// reference black (0.01%) and white (99.99%), then the gamma power.
const std::array<double, 256>& adjustedPrimaries() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        const double black = 0.0001, white = 0.9999, gamma = 3.2767;
        for (int v = 0; v < 256; ++v) {
            const double x = std::clamp((v / 255.0 - black) / (white - black), 0.0, 1.0);
            t[size_t(v)] = std::pow(x, gamma);
        }
        return t;
    }();
    return table;
}

}  // namespace

QRgb Printing::adjustedGrey(QRgb colour) {
    // No colourfulness left: the primaries weighed as a luminance.
    const std::array<double, 256>& p = adjustedPrimaries();
    const double y = 0.299 * p[size_t(qRed(colour))] + 0.587 * p[size_t(qGreen(colour))] + 0.114 * p[size_t(qBlue(colour))];
    const int g = std::clamp(int(std::lround(255.0 * y)), 0, 255);
    return qRgba(g, g, g, qAlpha(colour));
}

void Printing::MakeGray(forms::PictureBox& Pic) {
    w.Traceit(QStringLiteral("MakeGray"));
    try {
        QImage& surface = Pic.Image();
        const QImage::Format format = surface.format();
        QImage image = surface.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) row[x] = adjustedGrey(row[x]);
        }
        surface = image.convertToFormat(format);
        Pic.update();
    } catch (const std::exception&) {
        w.Traceit(QStringLiteral("Error in MakeGray"));
    }
}

// ---------------------------------------------------------------------------------------------
// Printer set-up and measurement

void Printing::MPrintSetup_Click() { PrinterSetup(w).MPrintSetup_Click(); }

void Printing::MeasureDefaultPrinter(int& step) {
    step = 2000;
    try {
        const QString name = platform::defaultPrinterName();
        if (name.isEmpty()) {
            w.Myprinter.hdc = 0;
            platform::raise(platform::ErrNoPrinter, QStringLiteral("Printer error"));
        }
        std::unique_ptr<QPrinter> printer = platform::newPrinter(name);
        // A default printer removed in the meantime: the next print names it as gone.
        if (!printer) printer = platform::newDefaultPrinter();
        w.Myprinter.hdc = 1;  // a printer is in hand
        step = 2010;
        measure(*printer);
        dc = std::move(printer);
        DialogChoices = false;
        MeasurePending = false;
        w.Myprinter.Devicename = name;
    } catch (const platform::PrintServerSilent&) {
        // The editor starts all the same; the printer is measured when printing first needs it.
        w.Traceit(QStringLiteral("  the print server does not answer: the default printer is measured later"));
        MeasurePending = true;
        w.Myprinter.hdc = 1;
    }
}

bool Printing::measureRuntimePrinter() {
    const std::unique_ptr<QPrinter> printer = newRuntimePrinter(w);
    if (!printer) return false;
    measure(*printer);
    if (w.Printer.ColorMode == 2) w.Myprinter.BitsPerPixel = 24;
    return true;
}

void Printing::MeasureRememberedPrinter() {
    // The alternate method prints on the printer the settings file chose, on that printer's own
    // paper: it, not the default printer, is what the page-width alert and the sizes must describe.
    if (w.PrintMethod != 2) return;
    if (measureRuntimePrinter()) w.Myprinter.hdc = 1;
}

QPageLayout Printing::printedPage(const QPrinter& printer) {
    QPageLayout page = printer.pageLayout();
    if (page.orientation() != QPageLayout::Landscape || printer.outputFormat() != QPrinter::NativeFormat) return page;
    // Qt keeps the sheet's edges unturned on a landscape page; the server turns the page so that its
    // sides meet the sheet's top and bottom. Each edge keeps at least what the sheet has there,
    // whichever way the page is turned, and what the user added to it.
    const QMarginsF sheet = page.minimumMargins();
    const double sides = std::max(sheet.top(), sheet.bottom());
    const double ends = std::max(sheet.left(), sheet.right());
    const QMarginsF turned(sides, ends, sides, ends);
    const QMarginsF added = page.margins() - sheet;
    page.setMinimumMargins(turned);
    page.setMargins(QMarginsF(turned.left() + std::max(0.0, added.left()), turned.top() + std::max(0.0, added.top()),
                              turned.right() + std::max(0.0, added.right()),
                              turned.bottom() + std::max(0.0, added.bottom())));
    return page;
}

void Printing::measure(const QPrinter& printer) {
    // Measured on the page its jobs are laid out on.
    const std::unique_ptr<QPrinter> page = platform::newPdfPrinter();
    page->setResolution(printer.resolution());
    page->setColorMode(printer.colorMode());
    page->setPageLayout(printedPage(printer));
    const platform::PrinterCaps caps = platform::printerCaps(*page);
    w.Myprinter.PixPerInchx = caps.logPixelsX;
    w.Myprinter.PixPerInchy = caps.logPixelsY;
    w.Myprinter.OffsetX = caps.physicalOffsetX;
    w.Myprinter.OffsetY = caps.physicalOffsetY;
    if (caps.logPixelsX > 0)
        w.Myprinter.PageWidthInches = (caps.physicalWidth - 2.0 * caps.physicalOffsetX) / caps.logPixelsX;
    if (caps.logPixelsY > 0)
        w.Myprinter.PageHeightInches = (caps.physicalHeight - 2.0 * caps.physicalOffsetY) / caps.logPixelsY;
    w.Myprinter.BitsPerPixel = caps.bitsPerPixel;
}

void Printing::ReleasePrinter() {
    // Under the other print method the printer stays held. After a release, printPrimary falls
    // back on the default printer until one is measured again, while the page figures in
    // w.Myprinter remain.
    if (w.PrintMethod == 3) {
        w.Myprinter.hdc = 0;
        dc.reset();
    }
}
