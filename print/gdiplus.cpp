/*
 * Saves a picture to a file in the format its extension asks for. Construction builds the encoder
 * list and a map from patterns such as "*.PNG" to positions in that list, and PictureBoxToFile()
 * uses the map to choose the encoder. The image is encoded in memory and then written through
 * QSaveFile, so an existing file is replaced only once the new one is complete. Failures after the
 * encoder lookup go through fail(), which stores status and reason and calls the Error handler if
 * one is set.
 */
#include "print/gdiplus.h"

#include "forms/picturebox.h"
#include "platform/errors.h"
#include "platform/gifwriter.h"
#include "platform/ownfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace {

// A keyed collection refuses a second item under the same key.
constexpr int ErrDuplicateKey = 457;

struct KnownEncoder {
    const char* name;
    const char* patterns;
    const char* qtFormat;  // nullptr: giflib
};
// In the order the encoders are listed, each with the patterns it declares.
constexpr KnownEncoder kKnownEncoders[] = {
    {"BMP", "*.BMP;*.DIB;*.RLE", "bmp"},
    {"JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "jpeg"},
    {"GIF", "*.GIF", nullptr},
    {"PNG", "*.PNG", "png"},
};

// Indexed by status minus one, so the order is fixed: status 1 is "Generic Error" and status 20
// the last entry.
const char* const kStatusTexts[] = {
    "Generic Error", "Invalid Parameter", "Out Of Memory", "Object Busy", "Insufficient Buffer", "Not Implemented",
    "Win32 Error", "Wrong State", "Aborted", "File Not Found", "Value Overflow", "Access Denied",
    "Unknown Image Format", "FontFamily Not Found", "FontStyle Not Found", "Not TrueType Font",
    "Unsupported Gdiplus Version", "Gdiplus Not Initialized", "Property Not Found", "Property Not Supported",
};

// Why a file could not be created: its folder is missing, or not writable, or something else.
int openFailureStatus(const QString& fileName) {
    const QFileInfo target(fileName);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists() || !folder.isDir()) return cGdiPlus::FileNotFound;
    // The folder itself must be writable even when the file exists, because QSaveFile creates its
    // temporary file there.
    if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) != 0) return cGdiPlus::AccessDenied;
    if (target.exists() && !target.isWritable()) return cGdiPlus::AccessDenied;
    return cGdiPlus::Win32Error;
}

}  // namespace

cGdiPlus::cGdiPlus() : cGdiPlus(QImageWriter::supportedImageFormats()) {}

cGdiPlus::cGdiPlus(const QList<QByteArray>& qtWriterFormats) { GetEncoders(qtWriterFormats); }

void cGdiPlus::GetEncoders(const QList<QByteArray>& qtWriterFormats) {
    Encoders.clear();
    for (const KnownEncoder& e : kKnownEncoders) {
        // Encoders Qt cannot write are left out, which shifts the later ones: without "jpeg", GIF
        // moves from index 2 to 1. Indexes are therefore valid only for the list built here.
        if (e.qtFormat && !qtWriterFormats.contains(QByteArray(e.qtFormat))) continue;
        Encoders.push_back({QString::fromLatin1(e.name), QString::fromLatin1(e.patterns),
                            e.qtFormat ? Writer::Qt : Writer::Gif, QByteArray(e.qtFormat ? e.qtFormat : "gif")});
    }
    EncoderCount = int(Encoders.size());
    ExtensionMap.clear();
    haveExtensionMap = true;
    // Patterns are unique across encoders, since a repeat raises an error, so the direction of
    // this loop does not affect the finished map.
    for (int index = EncoderCount - 1; index >= 0; --index)
        AddExtensions(Encoders[size_t(index)].patterns, QStringLiteral(";"), index);
}

void cGdiPlus::AddExtensions(const QString& list, const QString& separator, int index) {
    auto add = [&](const QString& key) {
        // Keys are stored in upper case and EncoderIndex() folds its argument too, so "*.png"
        // finds "*.PNG".
        const QString folded = key.toUpper();
        if (ExtensionMap.contains(folded))
            platform::raise(ErrDuplicateKey, QStringLiteral("This key is already associated with an element of this collection"));
        ExtensionMap.insert(folded, index);
    };
    const QStringList pieces = list.split(separator);
    // The last piece is handled separately: it is trimmed and skipped when empty, so a list may
    // end with a separator. The pieces before it are added exactly as they stand.
    for (int i = 0; i + 1 < pieces.size(); ++i) add(pieces[i]);
    const QString last = pieces.last().trimmed();
    if (!last.isEmpty()) add(last);
}

int cGdiPlus::EncoderIndex(const QString& key) const {
    if (!haveExtensionMap) return -1;
    return ExtensionMap.value(key.toUpper(), -1);
}

QString cGdiPlus::FileExtension(const QString& fileName) {
    // Only the last dot counts: "a.tar.gz" gives "gz", while "name." and a name without a dot give
    // an empty text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    const QString after = fileName.mid(dot + 1);
    // A dot in a folder's name is no extension of the file.
    if (after.contains(QLatin1Char('/')) || after.contains(QLatin1Char('\\'))) return QString();
    return after;
}

QString cGdiPlus::GdiErrorString(int status) const {
    if (status >= 1 && status <= int(std::size(kStatusTexts))) return QString::fromLatin1(kStatusTexts[status - 1]);
    return QStringLiteral("Unknown GDI+ Error");
}

// Always returns false, so a caller can record the failure and leave in one statement.
bool cGdiPlus::fail(int status, const QString& reason) {
    lastStatus_ = status;
    lastReason_ = reason;
    if (Error) Error(status, GdiErrorString(status));
    return false;
}

bool cGdiPlus::PictureBoxToFile(const forms::PictureBox& pic, const QString& FileName, int& Quality) {
    return PictureBoxToFile(pic.Picture(), FileName, Quality);
}

bool cGdiPlus::PictureBoxToFile(const QImage& picture, const QString& FileName, int& Quality) {
    lastStatus_ = Ok;
    lastReason_.clear();
    const QString ext = FileExtension(FileName);
    const int index = EncoderIndex(QStringLiteral("*.") + ext);
    if (index < 0) {
        // An unknown extension is reported by status -1 alone: the Error handler is not called and
        // the reason stays empty. This check precedes the null-picture check, so it wins when both
        // apply.
        lastStatus_ = -1;
        return false;
    }
    if (picture.isNull()) return fail(InvalidParameter, QStringLiteral("There is no picture to write"));
    const Encoder& encoder = Encoders[size_t(index)];

    // Encoded in memory first, so that a failure of the file itself is told apart and its reason kept.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        bool encoded = false;
        QString reason;
        if (encoder.writer == Writer::Gif) {
            encoded = platform::writeGif(picture, buffer, &reason);
        } else {
            QImageWriter writer(&buffer, encoder.format);
            // The four JPEG patterns are the only ones starting with J, so the quality applies to
            // them alone. ext cannot be empty here, because a bare "*." matches no pattern and was
            // rejected above.
            if (ext.at(0).toUpper() == QLatin1Char('J')) writer.setQuality(Quality);
            encoded = writer.write(picture);
            if (!encoded) reason = writer.errorString();
        }
        if (!encoded) return fail(GenericError, reason);
    }

    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) return fail(openFailureStatus(FileName), file.errorString());
    // Cleared so that an errno left by an earlier call is not taken for the cause of this write's
    // failure.
    errno = 0;
    // flush() pushes buffered bytes to the system now, so that a full disk shows up here while
    // errno still tells why.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before cancelWriting(), whose own system calls could change errno.
        const QString reason = errno ? platform::systemErrorText(errno) : file.errorString();
        file.cancelWriting();
        return fail(Win32Error, reason);
    }
    // Only commit() puts the new file in place; until then a file already under that name keeps
    // its old content.
    if (!file.commit()) return fail(Win32Error, file.errorString());
    return true;
}
