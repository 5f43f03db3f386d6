/*
 * Carries out the file commands of the open card: blank it, open one, save it, save it under
 * another name, and bring an older installation's files into the data folder. Opening blanks the
 * controls through MNew_Click, takes a name from the chooser and lets GetCardFile read the file
 * into a CardData that is put on the controls; saving takes a CardData off the controls and writes
 * it. CurrentCardName, the partner's details, the modified state and writeFailed_ are shared by
 * these steps. MSave_Click and MSaveAs_Click call each other, and writeFailed_ tells the outer
 * call that the inner write has failed and been reported.
 */
#include "files/cardfiles.h"

#include "app/frame.h"
#include "app/mainwindow.h"
#include "card/cardpicture.h"
#include "card/texts.h"
#include "files/cardfile.h"
#include "files/cardname.h"
#include "files/cardstate.h"
#include "files/chooser.h"
#include "files/datamove.h"
#include "platform/errors.h"
#include "platform/ownfile.h"
#include "platform/folders.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::MsgBox;

namespace {

// The message-box style bit that makes the second button the default one.
constexpr int kDefaultButton2 = 256;


// Joins the parts without checking the name, so a caller must have had it checked if it is to stay
// inside the folder. "Smith" gives the data folder, a slash and "Smith.vek".
QString cardPath(const MainWindow& w, const QString& name) {
    return w.paths.DataFolder + QLatin1Char('/') + files::cardFileName(name);
}

// Read from the menu's check mark at each call, so a card being blanked and a card being read both
// follow the option as it stands at that moment.
bool boldface(MainWindow& w) { return w.menus.mBold->Checked(); }

}  // namespace

void CardFiles::MNew_Click() {
    trapped(w, QStringLiteral("MNew_Click"), [&] {
        platform::setCurrentDirectory(w.paths.DataFolder);
        w.Traceit(QStringLiteral("MNew_Click"));
        if (w.flags.Printing) return;
        // Asked before anything is touched: a true answer means cancel, and the card then has to
        // be whole.
        if (CheckMod()) return;
        MainControls& c = *w.ui;
        w.edit.origindex = 0;
        w.edit.tindex = 0;
        c.LText->hide();
        c.CText->hide();
        w.cardPicture->RestoreBackgroundPicture(false);
        c.P1->Move(0, 0);
        // Element 0 is the hidden template and no field, so this loop and the one over the texts
        // pass it over.
        for (int i : c.AMark->indexes())
            if (i > 0) (*c.AMark)(i).setVisible(false);
        // A blank text is bold when the Boldface option is on, the same state readCard gives a
        // text it has not read.
        const bool bold = boldface(w);
        for (int i : c.AText->indexes()) {
            if (i == 0) continue;
            forms::Label& t = (*c.AText)(i);
            t.setCaption(QString());
            // The Tag holds the source text and the caption what is shown. Both are emptied, or
            // the old source text would stay behind an empty label.
            t.setTag(QString());
            t.setFontBold(bold);
            t.setFontItalic(false);
            // 2 is centred, the alignment of a blank card's texts.
            t.setAlignment(2);
            // A text field need not have a highlight control, so its existence is asked before it
            // is used.
            if (c.Highlight->exists(i)) (*c.Highlight)(i).setVisible(false);
        }
        // UBound is read once, before the first unload, and gaps in the numbering are skipped.
        // Element 0 stays loaded.
        for (int i = c.SText->UBound(); i >= 1; --i)
            if (c.SText->exists(i)) c.SText->Unload(i);
        // One entry is kept, just as element 0 of SText is kept above.
        w.pens.StandardSymbolColors.resize(1);
        w.doc.CurrentCardName.clear();
        w.doc.PartnerName.clear();
        w.doc.PartnerNumber.clear();
        // Comes after the partner is emptied, so that the names line is made from the blank
        // values.
        w.texts->SetNames(false);
        // Stands after the changes to the controls, so that blanking the card does not leave it
        // marked as modified.
        ResetMod();
        if (!w.flags.Printing && !w.flags.Resizing) SetCaption();
    });
}

void CardFiles::MOpen_Click() {
    trapped(w, QStringLiteral("MOpen_Click"), [&] {
        w.Traceit(QStringLiteral("MOpen_Click"));
        if (CheckMod() || w.flags.Printing) return;
        // Taken before MNew_Click, which clears CurrentCardName; without this copy the name would
        // be lost before the chooser opens.
        const QString remembered = w.doc.CurrentCardName;
        MNew_Click();
        // The chooser's name box starts with the card that was open.
        w.doc.CurrentCardName = remembered;
        if (!w.flags.Printing && !w.flags.Resizing) {
            // The card name in brackets is cut off before the prompt is added: "Title (Smith)"
            // becomes "Title - Open an existing card file". A title without a bracket is used
            // whole.
            QString base = w.windowTitle();
            const qsizetype paren = base.indexOf(QLatin1Char('('));
            if (paren >= 0) base = files::trimBlanks(base.left(paren));
            w.setWindowTitle(base + QStringLiteral(" - Open an existing card file"));
        }
        // An empty result means cancelled, refused or failed. The card was blanked before the
        // chooser opened, so it stays blank and unnamed in that case.
        w.doc.CurrentCardName = w.chooser->GetFileNames();
        if (w.doc.CurrentCardName.isEmpty()) {
            SetCaption();
            return;
        }
        // A name without a file is a new card: the blank layout stays on the screen under that
        // name, and the first save creates the file.
        if (platform::fileExists(cardPath(w, w.doc.CurrentCardName))) GetCardFile();
        if (!w.flags.Printing && !w.flags.Resizing) SetCaption();
        w.ui->P1->Move(0, 0);
    });
}

// Works on CurrentCardName alone. A refused name, a missing file or an unreadable one puts no card
// data on the controls and clears the name. A damaged file is applied as far as it was read and
// then blanked again. Success leaves the card applied, named and unmodified.
void CardFiles::GetCardFile() {
    trapped(w, QStringLiteral("GetCardFile"), [&] {
        w.Traceit(QStringLiteral("GetCardFile ") + w.doc.CurrentCardName);
        w.cardPicture->CreateBG(*w.ui->BGPat, 0, 0);
        platform::setCurrentDirectory(w.paths.DataFolder);
        // Emptied first, so that a read that ends early does not leave the previous card's version
        // here.
        w.version.FileVersion.clear();
        // "\Smith.vek" becomes "Smith" before the check below. That check is the one for internal
        // names, because "$$Tempcard", which carries the card across a rebuild of the view, has to
        // pass.
        const QString name = files::normaliseCardName(w.doc.CurrentCardName);
        w.doc.CurrentCardName = name;
        ResetMod();
        w.edit.EditStartText.clear();
        w.edit.origindex = 0;
        // A name that is no card name of the data folder names no file there.
        if (!files::checkInternalCardName(name).ok()) {
            w.doc.CurrentCardName.clear();
            return;
        }
        const QString path = cardPath(w, name);
        files::ReadOptions options;
        // The highest field number is the limit: with a highest mark of 40, a line for mark 41 is
        // ignored. The lower bound of 0 covers a layout without fields.
        options.highestMark = std::max(0, w.ui->AMark->UBound());
        options.highestText = std::max(0, w.ui->AText->UBound());
        options.boldface = boldface(w);
        // Failures of the reading come back as a status. The two that leave nothing to apply are
        // dealt with first; a good file and a damaged one then share the next step.
        const files::CardReadResult r = files::readCardFile(path, options);
        if (r.status == files::CardReadResult::Status::NoFile) {
            w.doc.CurrentCardName.clear();
            return;
        }
        if (r.status == files::CardReadResult::Status::NotReadable) {
            // Not a card file the program can open: nothing of it is read and it is left as it is.
            w.Traceit(QStringLiteral("Error in GetCardFile %1, %2").arg(r.errorNumber).arg(r.errorDescription));
            w.doc.CurrentCardName.clear();
            MsgBox(QStringLiteral("The card file %1.").arg(r.fileMessage), platform::vbExclamation);
            return;
        }
        // The data is sized to the layout and unread fields are blank in it, so nothing of an
        // earlier card shows through after a partial read.
        files::applyCardData(w, r.card);
        w.version.FileVersion = r.card.version;
        if (r.ok()) {
            // applyCardData leaves the names line and the modified state to its caller. ResetMod
            // comes last, so that filling the controls does not count as an edit.
            w.texts->SetNames(false);
            ResetMod();
            return;
        }
        const QString trace = r.traceLine(path);
        if (!trace.isEmpty()) w.Traceit(trace);
        MsgBox(files::damagedCardMessage(), platform::vbExclamation);
        // What was read is not the file: a card left under its name would be saved over the
        // damaged file without a question. The card goes back to blank and unnamed.
        ResetMod();
        // The ResetMod above has to come first: MNew_Click asks CheckMod, and a card still marked
        // as modified could stop the blanking.
        MNew_Click();
    });
}

// Writes the card under CurrentCardName. Without a name it goes through MSaveAs_Click, and control
// comes back here with the name filled in or, after a cancel, still empty.
void CardFiles::MSave_Click() {
    trapped(w, QStringLiteral("MSave_Click"), [&] {
        w.Traceit(QStringLiteral("MSave_Click"));
        // Has to come before takeCardData, so that a text still open in the edit box is part of
        // what is written.
        w.texts->commitOpenEdit();
        platform::setCurrentDirectory(w.paths.DataFolder);
        w.doc.CurrentCardName = files::trimBlanks(w.doc.CurrentCardName);
        if (w.doc.CurrentCardName.isEmpty()) {
            // Cleared here as well as below, since a cancelled Save As never reaches the inner
            // save and a true value from an earlier attempt would remain.
            writeFailed_ = false;
            MSaveAs_Click();
            w.doc.CurrentCardName = files::trimBlanks(w.doc.CurrentCardName);
            // A write that failed in Save As has been reported; it is not tried a second time.
            if (w.doc.CurrentCardName.isEmpty() || writeFailed_) return;
        }
        writeFailed_ = false;
        const QString name = w.doc.CurrentCardName;
        // The name check raises its error inside the block, so a refused name is traced and
        // reported in the same way as a failed write.
        try {
            if (!files::checkInternalCardName(name).ok())
                platform::raise(platform::ErrBadFileName, QStringLiteral("Bad file name or number"));
            files::saveCardFile(cardPath(w, name), files::takeCardData(w), name);
        } catch (const platform::RuntimeError& e) {
            writeFailed_ = true;
            w.Traceit(QStringLiteral("Error in MSave_Click %1, %2").arg(e.number()).arg(e.description()));
            // The file was written aside and never renamed over the card, so the old card is whole.
            const auto* f = dynamic_cast<const platform::FileError*>(&e);
            // f is null when the error is no FileError; the message then goes straight from the
            // card's name to the error number.
            MsgBox(QStringLiteral("The card '") + name + QStringLiteral("' could not be saved") +
                       (f ? QStringLiteral(": ") + f->message() : QString()) + QStringLiteral(" (error #") +
                       QString::number(e.number()) + QStringLiteral(", ") + e.description() +
                       QStringLiteral(").  The card file on disk has not been changed."),
                   platform::vbExclamation | platform::vbOKOnly);
            // Leaving here passes over ResetMod, so the changes still count as unsaved after a
            // failed write.
            return;
        }
        ResetMod();
        w.edit.origindex = 0;
        w.edit.EditStartText.clear();
        MakeTimeStamp();
        if (!w.flags.Printing && !w.flags.Resizing) SetCaption();
    });
}

// Settles the partner question, the name and the replacement question, then leaves the writing to
// MSave_Click. The partner's details are cleared only after the last question, so backing out on
// the way loses nothing of them.
void CardFiles::MSaveAs_Click() {
    trapped(w, QStringLiteral("MSaveAs_Click"), [&] {
        w.Traceit(QStringLiteral("MSaveAs_Click"));
        // Kept because GetFileNames puts the accepted name into CurrentCardName itself; a refused
        // replacement has to undo that.
        QString previous = w.doc.CurrentCardName;
        // Stays 0 when there is no partner to ask about. That equals none of the answers tested
        // below, so nothing is cleared.
        int partner = 0;
        if (!w.doc.PartnerName.isEmpty() || !w.doc.PartnerNumber.isEmpty()) {
            // The second button, No, is the default, so accepting the default starts the new card
            // without a partner.
            partner = MsgBox(QStringLiteral("Do you want to keep the same Partner's information in the new card?"),
                             platform::vbYesNoCancel | platform::vbQuestion | kDefaultButton2);
            if (partner == platform::vbCancel) return;
        }
        // The whole title is kept and put back after the chooser, which may itself have set
        // another one on a cancel.
        const QString caption = w.windowTitle();
        const bool captionFree = !w.flags.Printing && !w.flags.Resizing;
        if (captionFree) w.setWindowTitle(caption + QStringLiteral(" - Save this card"));
        const QString name = w.chooser->GetFileNames();
        if (captionFree) w.setWindowTitle(caption);
        // The chooser's popup may have renamed or deleted the card in use: the card then goes back
        // to its name as it is now, and the caption says so.
        QString inUse;
        const bool inUseChanged = w.chooser->cardInUseChanged(inUse);
        if (inUseChanged) previous = inUse;
        // The shared way out when no name was chosen or a replacement was refused. The old title
        // is back by then, so it needs renewing only when the popup changed the card's name.
        auto stop = [&] {
            if (inUseChanged && captionFree) SetCaption();
        };
        if (name.isEmpty()) return stop();

        MainControls& c = *w.ui;
        // Three signs lead to the question: a current row in the list, a typed name equal to a
        // listed one in any letter case ("smith" against "Smith"), or a file on the disk.
        bool exists = c.FileList->ListIndex() >= 0;
        const QString typed = c.TSaveAs->Text();
        if (!typed.isEmpty())
            for (int i = 0; i < c.FileList->ListCount(); ++i)
                if (c.FileList->List(i).compare(typed, Qt::CaseInsensitive) == 0) exists = true;
        // A card file of that name counts too, listed or not.
        if (platform::fileExists(cardPath(w, name))) exists = true;
        if (exists) {
            const int answer = MsgBox(QStringLiteral("File already exists. Do you want to replace it?"),
                                      platform::vbYesNo | platform::vbQuestion, QStringLiteral("Overwrite existing file?"));
            if (answer != platform::vbYes) {
                // The chosen name is already in CurrentCardName; left there, the next plain save
                // would write over the very card the user wanted to keep.
                w.doc.CurrentCardName = previous;
                return stop();
            }
        }
        w.doc.CurrentCardName = name;
        if (partner == platform::vbNo) {
            w.doc.PartnerName.clear();
            w.doc.PartnerNumber.clear();
        }
        // The name is trimmed and not blank by now, so MSave_Click goes to the write and not back
        // into this method.
        MSave_Click();
        if (!w.flags.Printing && !w.flags.Resizing) SetCaption();
    });
}

// Makes the "VEK" folder under Documents the data folder and copies there what moveKindOf selects
// from the program folder. A file whose counterpart is as new or newer is left alone, so a second
// run copies only what is missing or older. An error ends the run, and files dealt with before it
// stay where they are.
void CardFiles::mDocsFolder_Click() {
    const QString program = w.paths.ProgramFolder;
    // Without a Documents folder there is no data folder to move into.
    if (w.paths.DocumentsFolder.isEmpty()) {
        w.Traceit(QStringLiteral("mDocsFolder_Click: no Documents folder"));
        return;
    }
    w.paths.DataFolder = w.paths.DocumentsFolder + QStringLiteral("/VEK");
    const QString data = w.paths.DataFolder;
    QDir().mkpath(data);
    try {
        w.Traceit(QStringLiteral("mDocsFolder_Click %1 -> %2").arg(program, data));
        // The canonical paths have links resolved, so two spellings of one folder compare as equal
        // and there is nothing to move.
        if (program.isEmpty() || QFileInfo(program).canonicalFilePath() == QFileInfo(data).canonicalFilePath()) {
            w.Traceit(QStringLiteral("mDocFolder_Click success"));
            return;
        }
        MainControls& c = *w.ui;
        // Both lists are filled before the first copy, so SinkFiles shows the data folder as it
        // was at the start.
        c.Sourcefiles.Pattern = QStringLiteral("*");
        c.Sourcefiles.Path = program;
        c.Sourcefiles.Refresh();
        c.SinkFiles.Pattern = QStringLiteral("*");
        c.SinkFiles.Path = data;
        c.SinkFiles.Refresh();

        QStringList programFiles;
        for (int i = 0; i < c.Sourcefiles.ListCount(); ++i) programFiles << c.Sourcefiles.List(i);
        // A build tree is no older installation: nothing of it goes into the user's data folder.
        if (files::isBuildTree(programFiles)) {
            w.Traceit(QStringLiteral("mDocsFolder_Click: a build tree, nothing moved"));
            w.Traceit(QStringLiteral("mDocFolder_Click success"));
            return;
        }
        // In a development copy the files are still copied, but their originals stay.
        const bool keepSources = files::isDevelopmentCopy(programFiles);

        for (const QString& fileName : programFiles) {
            // Moves is the one kind whose source may be removed below; a file of any other kind
            // but Stays is only copied.
            const files::MoveKind kind = files::moveKindOf(fileName);
            if (kind == files::MoveKind::Stays) continue;
            const QString source = program + QLatin1Char('/') + fileName;
            // Links are not followed, neither in the program folder nor in the data folder.
            if (platform::fileType(source) != platform::FileType::Regular) {
                w.Traceit(QStringLiteral("mDocsFolder_Click: not a file, left alone: ") + source);
                continue;
            }
            // Times are compared in whole seconds, because file systems keep fractions of a second
            // with different precision.
            const qint64 sourceTime = platform::fileDateTime(source).toSecsSinceEpoch();
            // A name that differs only in letter case is the same file to the user.
            const QString lower = fileName.toLower();
            // Starts with the source's spelling and takes that of a matching file already there:
            // "smith.vek" then replaces an older "Smith.vek" and does not land beside it.
            QString target = data + QLatin1Char('/') + fileName;
            bool present = false;
            for (int k = 0; k < c.SinkFiles.ListCount(); ++k) {
                const QString have = c.SinkFiles.List(k);
                if (have.toLower() != lower) continue;
                target = data + QLatin1Char('/') + have;
                // Equal times count as present. With a source time of 1000, a target of 1000 gives
                // 0 and is kept, while one of 999 gives -1 and is replaced.
                if (platform::fileDateTime(target).toSecsSinceEpoch() - sourceTime >= 0) present = true;
            }
            if (present) continue;
            if (platform::fileType(target) == platform::FileType::Link) {
                w.Traceit(QStringLiteral("mDocsFolder_Click: a link, not replaced: ") + target);
                continue;
            }
            platform::copyFile(source, target);
            {
                // The copy carries the source's time, so that the two can be compared.
                QFile copy(target);
                // setFileTime needs an open file, and opening it read-only leaves the content
                // alone. If the times still differ afterwards, the test below does not match and
                // the source is kept.
                if (copy.open(QIODevice::ReadOnly))
                    copy.setFileTime(platform::fileDateTime(source), QFileDevice::FileModificationTime);
            }
            // The source goes only when its copy exists with the same time and the same length; a
            // short copy therefore never costs the original.
            if (kind == files::MoveKind::Moves && platform::fileExists(target) &&
                platform::fileDateTime(target).toSecsSinceEpoch() == sourceTime &&
                platform::fileLength(target) == platform::fileLength(source) && !keepSources) {
                try {
                    platform::killFile(source);
                } catch (const platform::RuntimeError&) {
                    // The program folder may be read-only; the copy is in place either way.
                }
            }
        }
        w.Traceit(QStringLiteral("mDocFolder_Click success"));
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error %1 %2 in mDocsFolder").arg(e.number()).arg(e.description()));
        // A data folder that is there already was not the trouble: the message says what was.
        const QFileInfo folder(data);
        QString failed = folder.isDir() ? QStringLiteral("Moving VEK's files into the data folder ('") + data +
                                              QStringLiteral("') failed")
                                        : QStringLiteral("Creating data folder ('") + data + QStringLiteral("') failed");
        // A FileError brings its own explanation. The permission text is for other errors, and
        // only when the folder is there but cannot be written to.
        if (const auto* f = dynamic_cast<const platform::FileError*>(&e))
            failed += QStringLiteral(": ") + f->message();
        else if (folder.isDir() && !folder.isWritable())
            failed += QStringLiteral(": the folder takes no new files (permission denied)");
        MsgBox(failed + QStringLiteral(".  Please report this error information to ") + Frame::supportEmail() +
                   QStringLiteral(":\nError # ") + QString::number(e.number()) + QStringLiteral(" -- ") +
                   e.description() + QStringLiteral("\nFrom: ") + program + QStringLiteral("   To: ") + data,
               platform::vbExclamation);
    }
}
