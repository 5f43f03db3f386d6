#pragma once
// The image encoder wrapper: writes a picture box's picture to an image file whose format follows
// the file name's extension. PNG, JPEG and BMP go through Qt's image writers, GIF through giflib.
// It writes no trace lines and shows no messages: it reports failures by its result and by its
// Error event.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <vector>

class QImage;
namespace forms { class PictureBox; }

// Named after the GDI+ wrapper it replaces: here it writes image files with Qt's writers and giflib.
class cGdiPlus {
public:
    // Status codes of a write, numbered as the encoder interface the program was written against.
    enum Status {
        Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, Win32Error = 7, FileNotFound = 10,
        AccessDenied = 12, UnknownImageFormat = 13,
    };

    // Builds the encoder table from the image writers present: Qt's (by the formats it reports)
    // and giflib's, which is always linked in.
    cGdiPlus();
    // The same from a given list of Qt writer formats (so that a missing plugin can be shown).
    explicit cGdiPlus(const QList<QByteArray>& qtWriterFormats);

    // Writes pic's current picture to FileName in the format of FileName's extension; true exactly
    // when the file was written. Quality is used only for JPEG (extensions beginning with J or j).
    // The file is written as the program writes its own files (platform/ownfile.h): under a
    // temporary name beside it, renamed over it when complete, so a failure leaves any older file
    // as it was; only a regular file is replaced, and a link, a pipe, a folder or a device under
    // the name is refused with the words a card save uses, as lastReason. A file made read-only
    // is not replaced either.
    bool PictureBoxToFile(const forms::PictureBox& pic, const QString& FileName, int& Quality);
    bool PictureBoxToFile(const QImage& picture, const QString& FileName, int& Quality);
    // The picture encoded in the format of the extension ext ("png", any case) into bytes; false,
    // with lastStatus and lastReason set (and Error raised) as for a write, when it cannot be.
    bool encode(const QImage& picture, const QString& ext, int quality, QByteArray& bytes);
    // The text of a status.
    QString GdiErrorString(int status) const;

    // Raised once for each failed step, with its status and GdiErrorString(status). May be unset.
    std::function<void(int status, const QString& description)> Error;

    // The last write's status and, on failure, the system's own reason (such as "No space left on
    // device") or what stands under the name instead of a file ("'card.png' in '/home/jo' is a
    // link, not a file"); -1 when no encoder declares the extension.
    int lastStatus() const { return lastStatus_; }
    const QString& lastReason() const { return lastReason_; }

private:
    friend struct GdiPlusProbe;  // the tests' view of the encoder table

    enum class Writer { Qt, Gif };
    struct Encoder {
        QString name;        // "PNG"
        QString patterns;    // "*.PNG"
        Writer writer;
        QByteArray format;   // Qt's format name
    };

    void GetEncoders(const QList<QByteArray>& qtWriterFormats);
    void AddExtensions(const QString& list, const QString& separator, int index);
    int EncoderIndex(const QString& key) const;
    static QString FileExtension(const QString& fileName);
    bool fail(int status, const QString& reason);

    std::vector<Encoder> Encoders;
    int EncoderCount = 0;
    bool haveExtensionMap = false;
    QMap<QString, int> ExtensionMap;  // keyed by the pattern in capitals: keys compare without regard to case
    int lastStatus_ = Ok;
    QString lastReason_;
};
