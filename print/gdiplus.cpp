/*
 * Turns a picture into the bytes of a BMP, JPEG, GIF or PNG file and writes them to disk. The
 * constructor builds a table of usable encoders and a map from file pattern to table index; a
 * write looks its extension up there, encodes into memory and only then touches the file. Each
 * write passes through encode, which resets the status and reason kept from the last one, so these
 * describe the latest call only. Failures come back as false, with the details held in the object.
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
#include <cerrno>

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

// Indexed by status minus one: status 10 reads entry 9, "File Not Found". The order therefore has
// to follow the status numbers, gaps in the enum included.
const char* const kStatusTexts[] = {
    "Generic Error", "Invalid Parameter", "Out Of Memory", "Object Busy", "Insufficient Buffer", "Not Implemented",
    "Win32 Error", "Wrong State", "Aborted", "File Not Found", "Value Overflow", "Access Denied",
    "Unknown Image Format", "FontFamily Not Found", "FontStyle Not Found", "Not TrueType Font",
    "Unsupported Gdiplus Version", "Gdiplus Not Initialized", "Property Not Found", "Property Not Supported",
};

// The status of a file that could not be written, as the encoder interface numbered them.
int statusOf(const platform::FileError& e) {
    switch (e.number()) {
    case platform::ErrPathNotFound: return cGdiPlus::FileNotFound;
    case platform::ErrPermission: return cGdiPlus::AccessDenied;
    default: return cGdiPlus::Win32Error;
    }
}

}  // namespace

cGdiPlus::cGdiPlus() : cGdiPlus(QImageWriter::supportedImageFormats()) {}

cGdiPlus::cGdiPlus(const QList<QByteArray>& qtWriterFormats) { GetEncoders(qtWriterFormats); }

// An encoder Qt does not report is left out and the later ones move up: without "jpeg", GIF has
// index 1 and PNG 2, and "*.JPG" is found nowhere. GIF does not depend on the list.
void cGdiPlus::GetEncoders(const QList<QByteArray>& qtWriterFormats) {
    Encoders.clear();
    for (const KnownEncoder& e : kKnownEncoders) {
        if (e.qtFormat && !qtWriterFormats.contains(QByteArray(e.qtFormat))) continue;
        Encoders.push_back({QString::fromLatin1(e.name), QString::fromLatin1(e.patterns),
                            e.qtFormat ? Writer::Qt : Writer::Gif, QByteArray(e.qtFormat ? e.qtFormat : "gif")});
    }
    EncoderCount = int(Encoders.size());
    ExtensionMap.clear();
    haveExtensionMap = true;
    for (int index = EncoderCount - 1; index >= 0; --index)
        AddExtensions(Encoders[size_t(index)].patterns, QStringLiteral(";"), index);
}

void cGdiPlus::AddExtensions(const QString& list, const QString& separator, int index) {
    auto add = [&](const QString& key) {
        const QString folded = key.toUpper();
        if (ExtensionMap.contains(folded))
            platform::raise(ErrDuplicateKey, QStringLiteral("This key is already associated with an element of this collection"));
        ExtensionMap.insert(folded, index);
    };
    // split gives at least one piece, so last() is valid. Only the last piece is trimmed and may
    // be empty, which lets a list end in a separator.
    const QStringList pieces = list.split(separator);
    for (int i = 0; i + 1 < pieces.size(); ++i) add(pieces[i]);
    const QString last = pieces.last().trimmed();
    if (!last.isEmpty()) add(last);
}

int cGdiPlus::EncoderIndex(const QString& key) const {
    if (!haveExtensionMap) return -1;
    return ExtensionMap.value(key.toUpper(), -1);
}

// Takes what follows the last dot: "card.v2.png" gives "png", while "my.cards/card" gives an empty
// string.
QString cGdiPlus::FileExtension(const QString& fileName) {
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

bool cGdiPlus::fail(int status, const QString& reason) {
    lastStatus_ = status;
    lastReason_ = reason;
    // Status and reason are stored first, so a handler can already read them.
    if (Error) Error(status, GdiErrorString(status));
    return false;
}

bool cGdiPlus::PictureBoxToFile(const forms::PictureBox& pic, const QString& FileName, int& Quality) {
    return PictureBoxToFile(pic.Picture(), FileName, Quality);
}

bool cGdiPlus::PictureBoxToFile(const QImage& picture, const QString& FileName, int& Quality) {
    QByteArray bytes;
    // encode has recorded the failure and raised any event itself; calling fail here would report
    // it twice.
    if (!encode(picture, FileExtension(FileName), Quality, bytes)) return false;
    // A file made read-only is refused, as this wrapper's writers always refused it.
    const QFileInfo target(FileName);
    // Renaming over a file needs write permission on its folder, not on the file, so the read-only
    // mark is tested here. A file that does not exist is not writable either; the test for a
    // regular file lets a new name pass.
    if (platform::fileType(FileName) == platform::FileType::Regular && !target.isWritable())
        return fail(AccessDenied, platform::systemErrorText(EACCES));
    try {
        platform::writeOwnFile(FileName, bytes);
    } catch (const platform::FileError& e) {
        return fail(statusOf(e), e.notAFile() ? e.message() : e.description());
    }
    return true;
}

bool cGdiPlus::encode(const QImage& picture, const QString& ext, int quality, QByteArray& bytes) {
    lastStatus_ = Ok;
    lastReason_.clear();
    bytes.clear();
    const int index = EncoderIndex(QStringLiteral("*.") + ext);
    if (index < 0) {
        // Lies outside the Status codes: the image export takes a negative status as a missing
        // writer, not as a failed encoding.
        lastStatus_ = -1;
        return false;
    }
    if (picture.isNull()) return fail(InvalidParameter, QStringLiteral("There is no picture to write"));
    const Encoder& encoder = Encoders[size_t(index)];

    // Encoded in memory first, so that a failure of the file itself is told apart and its reason kept.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool encoded = false;
    QString reason;
    if (encoder.writer == Writer::Gif) {
        encoded = platform::writeGif(picture, buffer, &reason);
    } else {
        QImageWriter writer(&buffer, encoder.format);
        // ext is not empty here, since "*." alone matches no pattern. Among the known patterns
        // only the JPEG ones begin with J.
        if (ext.at(0).toUpper() == QLatin1Char('J')) writer.setQuality(quality);
        encoded = writer.write(picture);
        if (!encoded) reason = writer.errorString();
    }
    if (!encoded) {
        // A failed writer may have left part of an image in the caller's array.
        bytes.clear();
        return fail(GenericError, reason);
    }
    return true;
}
