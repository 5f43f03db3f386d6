#include "print/imageexport.h"

#include "app/mainwindow.h"
#include "forms/picturebox.h"
#include "platform/errors.h"
#include "platform/ownfile.h"
#include "platform/prompts.h"
#include "print/gdiplus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>

namespace imageexport {

QString defaultBaseName(const QString& cardName) {
    const QString base = cardName.section(QLatin1Char('.'), 0, 0);
    return base.isEmpty() ? QStringLiteral("Card Image") : base;
}

QString cleanName(const QString& answer, const QString& ext) {
    QString name = answer.trimmed();
    // Blanks alone are no name: writing the bare extension as a hidden file helps nobody.
    if (name.isEmpty()) return QString();
    // The folders typed before the last "/" stay as typed: a dot in a folder's name is no extension.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folders = name.left(slash + 1);
    const QString own = name.mid(slash + 1);
    if (own.isEmpty()) return QString();
    if (!name.contains(QLatin1Char('.'))) name += ext;
    if (!name.contains(ext)) {
        const QString base = own.section(QLatin1Char('.'), 0, 0).trimmed();
        if (base.isEmpty()) return QString();
        name = folders + base + ext;
    }
    if (name == ext) return QString();
    return name;
}

bool isProgramFileName(const QString& fileName) {
    static const QStringList names = {
        QStringLiteral("vek.ini"),         QStringLiteral("definitions.ini"), QStringLiteral("definitions.old"),
        QStringLiteral("$$tempdef.ini"),   QStringLiteral("trace.txt"),       QStringLiteral("convention card.gif"),
        QStringLiteral("$$tempcard"),      QStringLiteral("definitions.bad"), QStringLiteral("vek.ini.bad"),
    };
    const QString lower = fileName.toLower();
    // The layout templates: "Definitions.Ini." and a number of twips per pixel.
    static const QRegularExpression layoutTemplate(QStringLiteral("^definitions\\.ini\\.[0-9]+$"));
    return lower.endsWith(QLatin1String(".vek")) || layoutTemplate.match(lower).hasMatch() || names.contains(lower);
}

}  // namespace imageexport

namespace {

const QString kProcedure = QStringLiteral("SaveImageToDisk");

struct Format {
    QString ext;      // ".gif"
    bool viaEncoder;  // GIF, PNG and JPG go through the encoder wrapper; BMP is written here
    QString missing;  // what this system lacks when no writer declares the format
};

Format chosenFormat(const MainWindow& w) {
    auto ticked = [](const forms::MenuItem* item) { return item && item->Checked(); };
    const MainMenus& m = w.menus;
    if (ticked(m.mPrintToDiskGIF)) return {QStringLiteral(".gif"), true, QStringLiteral("GIF files (giflib)")};
    if (ticked(m.mPrintToDiskPNG))
        return {QStringLiteral(".png"), true, QStringLiteral("PNG files (the Qt image format plugins)")};
    if (ticked(m.mPrintToDiskJPG))
        return {QStringLiteral(".jpg"), true, QStringLiteral("JPG files (the Qt image format plugin for JPEG)")};
    return {QStringLiteral(".bmp"), false, QStringLiteral("BMP files (the Qt image writers)")};
}

QString canonicalFolder(const QString& folder) {
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

// A file the export could not write, told in the export's words. What stands under the name in
// place of a file is told as a card save tells it.
[[noreturn]] void raiseNotWritten(const platform::FileError& e, const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    if (e.notAFile()) platform::raise(e.number(), e.message());
    switch (e.number()) {
    case platform::ErrPermission:
        platform::raise(platform::ErrPermission,
                        QStringLiteral("The folder %1 cannot be written: %2").arg(folder, e.description()));
    case platform::ErrPathNotFound:
        platform::raise(platform::ErrPathNotFound, QStringLiteral("The folder %1 does not exist").arg(folder));
    default:
        platform::raise(platform::ErrPathFile, QStringLiteral("%1 could not be written: %2").arg(target, e.description()));
    }
}

}  // namespace

ImageExport::ImageExport(MainWindow& w) : makeEncoder([] { return std::make_unique<cGdiPlus>(); }), w(w) {}

void ImageExport::SaveImageToDisk(forms::PictureBox& pic) {
    using namespace imageexport;
    w.Traceit(kProcedure);
    const Format format = chosenFormat(w);
    bool encoderInUse = false;
    auto failed = [&](int number, const QString& description) {
        if (encoderInUse) w.gdip.reset();
        w.traceError(kProcedure, number, description);
        platform::MsgBox(QStringLiteral("Could not save card image. ") + description, platform::vbExclamation);
    };
    try {
        const QString proposed = defaultBaseName(w.doc.CurrentCardName) + format.ext;
        const QString answer = platform::InputBox(QStringLiteral("Enter name to use for image file"),
                                                  QStringLiteral("Print card image to disk"), proposed);
        const QString name = cleanName(answer, format.ext);
        if (name.isEmpty()) {
            // Cancel and blanks say nothing; a name that leaves no file name is told why.
            if (!answer.trimmed().isEmpty())
                platform::MsgBox(QStringLiteral("Could not save card image. '%1' gives no file name: a name is "
                                                "needed before the first '.' of the file's name.")
                                     .arg(answer.trimmed()),
                                 platform::vbExclamation);
            return;
        }

        // A bare name lands in the data folder; a name with a folder where it says.
        QDir::setCurrent(w.paths.DataFolder);
        const QString target = QDir::cleanPath(QDir(w.paths.DataFolder).absoluteFilePath(name));
        const QFileInfo info(target);
        const QString folder = info.absolutePath();

        // The program's own files are never replaced by a picture, by whatever path they are named.
        // The folders of the program itself (its shipped files, its executable) keep every file
        // they hold, whatever its name.
        QStringList programFolders;
        if (!w.paths.ProgramFolder.isEmpty()) programFolders << canonicalFolder(w.paths.ProgramFolder);
        if (!w.paths.ExecutableFile.isEmpty())
            programFolders << canonicalFolder(QFileInfo(w.paths.ExecutableFile).absolutePath());
        const QStringList ownFolders = QStringList{canonicalFolder(w.paths.DataFolder)} + programFolders;
        const QFileInfo resolved(info.exists() ? info.canonicalFilePath() : target);
        const auto isProgramItself = [&](const QFileInfo& f) {
            struct stat a {}, b {};
            return !w.paths.ExecutableFile.isEmpty() && ::stat(QFile::encodeName(f.absoluteFilePath()).constData(), &a) == 0 &&
                   ::stat(QFile::encodeName(w.paths.ExecutableFile).constData(), &b) == 0 && a.st_dev == b.st_dev &&
                   a.st_ino == b.st_ino;
        };
        for (const QFileInfo& f : {info, resolved}) {
            const QString in = canonicalFolder(f.absolutePath());
            const bool own = (isProgramFileName(f.fileName()) && ownFolders.contains(in)) ||
                             ((f.exists() || f.isSymLink()) && programFolders.contains(in)) || isProgramItself(f);
            if (own) {
                platform::MsgBox(QStringLiteral("%1 is one of the program's own files and cannot be replaced by a "
                                                "card image. Please choose another name.")
                                     .arg(f.fileName()),
                                 platform::vbExclamation);
                return;
            }
        }
        if (!QFileInfo(folder).isDir())
            platform::raise(platform::ErrPathNotFound, QStringLiteral("The folder %1 does not exist").arg(folder));
        // Only a file is replaced, and anything else is refused before it is asked about.
        bool replacing = false;
        try {
            replacing = platform::ownFileToReplace(target);
        } catch (const platform::FileError& e) {
            raiseNotWritten(e, target);
        }
        if (replacing) {
            if (platform::MsgBox(QStringLiteral("%1 already exists. Do you want to replace it?").arg(name),
                                 platform::vbYesNo | platform::vbQuestion) != platform::vbYes)
                return;
        }

        // The card image is the buffer's picture; a buffer only drawn on gives its drawing.
        if (pic.Picture().isNull()) pic.setPicture(QImage(pic.Image()));
        // BMP goes through the same writer, but it is no export the main window keeps a writer for.
        std::unique_ptr<cGdiPlus> bmpWriter;
        if (format.viaEncoder) {
            w.gdip = makeEncoder();
            encoderInUse = true;
        } else {
            bmpWriter = std::make_unique<cGdiPlus>();
        }
        cGdiPlus& writer = format.viaEncoder ? *w.gdip : *bmpWriter;
        // Encoded in the ticked item's format, whatever the name ends in, then written as the
        // program writes its own files: a failed write leaves no half file and an older file as
        // it was, and the new file gets the usual permissions, a replaced one keeps its own.
        QByteArray bytes;
        if (!writer.encode(pic.Picture(), format.ext.mid(1), 80, bytes)) {
            if (writer.lastStatus() < 0) {
                platform::MsgBox(QStringLiteral("Could not save card image. Your computer may be missing the "
                                                "required image writer for ") +
                                     format.missing,
                                 platform::vbExclamation);
                return;
            }
            platform::raise(platform::ErrPathFile,
                            QStringLiteral("%1 could not be written: %2").arg(target, writer.lastReason()));
        }
        try {
            platform::writeOwnFile(target, bytes);
        } catch (const platform::FileError& e) {
            raiseNotWritten(e, target);
        }
        encoderInUse = false;
    } catch (const platform::RuntimeError& e) {
        failed(e.number(), e.description());
    } catch (const std::exception& e) {
        failed(platform::ErrPathFile, QString::fromLocal8Bit(e.what()));
    }
}
