#pragma once
// Image export: the card image of the export buffer written to a file whose name the user
// confirms, by default in the data folder, in the format of the ticked export menu item.
#include <QString>
#include <functional>
#include <memory>

class MainWindow;
class cGdiPlus;
namespace forms { class PictureBox; }

namespace imageexport {

// The proposed base name: the card's name cut before its first "."; "Card Image" for an unnamed card.
QString defaultBaseName(const QString& cardName);

// The file name an answer to the name prompt stands for, ext being the format's (".gif"):
// trimmed; the extension appended when the answer holds no "."; an answer that does not contain
// the extension (case-sensitive) keeps its folders as typed and only the part of the file's own
// name before its first "." plus the extension. Empty means nothing is to be written: an empty or
// blank answer, a name ending in "/", or nothing left before the extension.
QString cleanName(const QString& answer, const QString& ext);

// The program's own files, by file name (case does not matter): card files, the settings, layout,
// layout backup, checkpoint, template and trace files and the blank-card picture.
bool isProgramFileName(const QString& fileName);

}  // namespace imageexport

class ImageExport {
public:
    explicit ImageExport(MainWindow& w);
    // Writes pic's drawn image (the card at export size) to the file the user names.
    void SaveImageToDisk(forms::PictureBox& pic);

    // Makes the encoder wrapper of a GIF, PNG or JPG export (tests replace it).
    std::function<std::unique_ptr<cGdiPlus>()> makeEncoder;

private:
    MainWindow& w;
};
