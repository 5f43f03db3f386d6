// The image encoder wrapper: the encoder table and its patterns, the file extension, the status
// texts, every format written and read back, the JPEG quality, the GIF of a card with more than
// 256 colours, and failures that leave files as they were.
#include "platform/errors.h"
#include "print/gdiplus.h"
#include "support/case_names.h"
#include "support/filesizelimit.h"
#include "support/notafile.h"
#include "support/ownerpermissions.h"
#include "test_export_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// The tests' view of the table the class keeps to itself.
struct GdiPlusProbe {
    static int index(const cGdiPlus& g, const QString& key) { return g.EncoderIndex(key); }
    // An index outside the table gives an empty string, so the -1 for an unknown pattern can be
    // compared with a row whose encoder is "".
    static QString encoderAt(const cGdiPlus& g, int index) {
        return index < 0 || index >= g.EncoderCount ? QString() : g.Encoders[size_t(index)].name;
    }
    static int count(const cGdiPlus& g) { return g.EncoderCount; }
    static QString extension(const QString& fileName) { return cGdiPlus::FileExtension(fileName); }
    // Fixes the separator to a semicolon, the one used in the pattern lists below.
    static void add(cGdiPlus& g, const QString& list, int index) { g.AddExtensions(list, QStringLiteral(";"), index); }
};

using exporttest::inks;

namespace {

// Collects each error the wrapper raises, so a test can check the status, the text and how many
// times it happened.
struct Events {
    std::vector<std::pair<int, QString>> raised;
    void attach(cGdiPlus& g) {
        // The handler keeps a pointer to this object, which therefore must stay alive and in place
        // while calls are made on g.
        g.Error = [this](int status, const QString& text) { raised.emplace_back(status, text); };
    }
};

// A file that cannot be opened reads as empty, so comparing with known contents fails when the
// file is gone.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drawn at the first call and then shared. Tests get it as const, so none of them can change the
// picture for the next.
const QImage& card() {
    static const QImage c = exporttest::filledCard();
    return c;
}

}  // namespace

// ---- the table ----

struct KeyCase {
    const char* name;
    const char* key;
    const char* encoder;  // "" when none declares it
};
// The rows bring their own names, which have to be unique and made of letters, digits or
// underscores for gtest.
VEK_ROW_NAMES(KeyCase, return std::string(row.name);)
class EncoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EncoderTable, PatternFindsItsEncoderWhateverItsCase) {
    cGdiPlus g;
    const int index = GdiPlusProbe::index(g, QString::fromUtf8(GetParam().key));
    EXPECT_EQ(GdiPlusProbe::encoderAt(g, index), QString::fromUtf8(GetParam().encoder));
    // encoderAt gives an empty name for any index outside the table, so the exact -1 is checked
    // separately.
    if (!*GetParam().encoder) {
        EXPECT_EQ(index, -1);
    }
}

// The key is a whole pattern with star and dot, not a bare extension: "PNG" finds nothing, and
// neither does "*." with nothing after it.
INSTANTIATE_TEST_SUITE_P(Keys, EncoderTable,
                         ::testing::Values(KeyCase{"PngCapitals", "*.PNG", "PNG"}, KeyCase{"PngSmall", "*.png", "PNG"},
                                           KeyCase{"Jpg", "*.JPG", "JPEG"}, KeyCase{"JpegMixed", "*.JpEg", "JPEG"},
                                           KeyCase{"Jpe", "*.jpe", "JPEG"}, KeyCase{"Jfif", "*.jfif", "JPEG"},
                                           KeyCase{"Gif", "*.gif", "GIF"}, KeyCase{"Bmp", "*.BMP", "BMP"},
                                           KeyCase{"Dib", "*.dib", "BMP"}, KeyCase{"Rle", "*.RLE", "BMP"},
                                           KeyCase{"TiffUndeclared", "*.TIF", ""}, KeyCase{"StarDotAlone", "*.", ""},
                                           KeyCase{"NoStar", "PNG", ""}, KeyCase{"Empty", "", ""}),
                         RowName());

TEST(EncoderTableBuild, FourEncodersInTheirOrderWhenEveryWriterIsThere) {
    cGdiPlus g;
    ASSERT_EQ(GdiPlusProbe::count(g), 4);
    // The table keeps its own fixed order, and the index of an encoder depends on it.
    const char* order[] = {"BMP", "JPEG", "GIF", "PNG"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GdiPlusProbe::encoderAt(g, i), QString::fromLatin1(order[i])) << i;
}

TEST(EncoderTableBuild, AMissingQtWriterLeavesItsFormatOut) {
    // The list stands in for the image writers Qt offers. JPEG is not in it and drops out, while
    // GIF stays although it is not listed either, so GIF does not depend on a Qt writer.
    cGdiPlus g(QList<QByteArray>{"png", "bmp"});
    EXPECT_EQ(GdiPlusProbe::encoderAt(g, GdiPlusProbe::index(g, QStringLiteral("*.PNG"))), QStringLiteral("PNG"));
    EXPECT_EQ(GdiPlusProbe::index(g, QStringLiteral("*.JPG")), -1);
    EXPECT_EQ(GdiPlusProbe::encoderAt(g, GdiPlusProbe::index(g, QStringLiteral("*.GIF"))), QStringLiteral("GIF"));
}

struct SplitCase {
    const char* name;
    const char* list;
    // Patterns that must lead to the added index, and patterns that must not be in the table at
    // all.
    std::vector<const char*> found, absent;
};
VEK_ROW_NAMES(SplitCase, return std::string(row.name);)
class PatternSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PatternSplit, PiecesBeforeTheLastSeparatorAsTheyAreTheLastTrimmed) {
    // With no Qt writers the table holds one encoder at index 0, so the 7 used below can come only
    // from the list under test.
    cGdiPlus g(QList<QByteArray>{});  // GIF only: *.GIF at 0
    GdiPlusProbe::add(g, QString::fromUtf8(GetParam().list), 7);
    for (const char* k : GetParam().found) EXPECT_EQ(GdiPlusProbe::index(g, QString::fromUtf8(k)), 7) << k;
    for (const char* k : GetParam().absent) EXPECT_EQ(GdiPlusProbe::index(g, QString::fromUtf8(k)), -1) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PatternSplit,
    ::testing::Values(SplitCase{"Single", "*.ABC", {"*.ABC", "*.abc"}, {"*.AB"}},
                      SplitCase{"Two", "*.ABC;*.DEF", {"*.ABC", "*.DEF"}, {"*.ABC;*.DEF"}},
                      SplitCase{"LastTrimmed", "*.ABC; *.DEF ", {"*.ABC", "*.DEF"}, {" *.DEF ", " *.DEF"}},
                      SplitCase{"EarlierKeptWithBlanks", " *.ABC ;*.DEF", {" *.ABC ", "*.DEF"}, {"*.ABC"}},
                      SplitCase{"EmptyLastLeftOut", "*.ABC;", {"*.ABC"}, {""}},
                      SplitCase{"BlankLastLeftOut", "*.ABC;   ", {"*.ABC"}, {"   ", ""}}),
    RowName());

TEST(PatternSplitDuplicate, APatternTwoEncodersDeclareIsARunTimeError) {
    cGdiPlus g;
    try {
        // "*.XYZ" is new, but "*.png" is the same key as the PNG encoder's own pattern, since case
        // does not count. The duplicate throws and does not replace the earlier entry quietly.
        GdiPlusProbe::add(g, QStringLiteral("*.XYZ;*.png"), 9);
        FAIL() << "a second *.PNG was taken";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 457);
    }
}

struct ExtCase {
    const char* name;
    const char* file;
    const char* ext;
};
VEK_ROW_NAMES(ExtCase, return std::string(row.name);)
class FileExtension : public ::testing::TestWithParam<ExtCase> {};

// The extension comes without its dot and keeps the case of the name.
TEST_P(FileExtension, TextAfterTheLastDotOfTheFileName) {
    EXPECT_EQ(GdiPlusProbe::extension(QString::fromUtf8(GetParam().file)), QString::fromUtf8(GetParam().ext));
}

// A dot in a folder name does not count, whether the separator is a slash or a backslash, so
// "/x/my.cards/card" has no extension. A name ending in a dot has an empty one.
INSTANTIATE_TEST_SUITE_P(Names, FileExtension,
                         ::testing::Values(ExtCase{"Plain", "card.png", "png"}, ExtCase{"TwoDots", "a.b.gif", "gif"},
                                           ExtCase{"Capitals", "/x/y/Card.JPG", "JPG"}, ExtCase{"None", "card", ""},
                                           ExtCase{"DottedFolder", "/x/my.cards/card", ""},
                                           ExtCase{"DottedFolderBackslash", "my.cards\\card", ""},
                                           ExtCase{"EndsInDot", "card.", ""}, ExtCase{"OnlyDot", ".", ""}),
                         RowName());

// ---- the status texts ----

TEST(GdiErrorString, EveryStatusHasItsText) {
    // Statuses 1 to 20 have texts of their own. The rows for 0, 21, -1 and 1000 show that
    // everything tried outside that range falls back to the unknown error.
    const std::vector<std::pair<int, const char*>> table = {
        {0, "Unknown GDI+ Error"},      {1, "Generic Error"},
        {2, "Invalid Parameter"},       {3, "Out Of Memory"},
        {4, "Object Busy"},             {5, "Insufficient Buffer"},
        {6, "Not Implemented"},         {7, "Win32 Error"},
        {8, "Wrong State"},             {9, "Aborted"},
        {10, "File Not Found"},         {11, "Value Overflow"},
        {12, "Access Denied"},          {13, "Unknown Image Format"},
        {14, "FontFamily Not Found"},   {15, "FontStyle Not Found"},
        {16, "Not TrueType Font"},      {17, "Unsupported Gdiplus Version"},
        {18, "Gdiplus Not Initialized"}, {19, "Property Not Found"},
        {20, "Property Not Supported"}, {21, "Unknown GDI+ Error"},
        {-1, "Unknown GDI+ Error"},     {1000, "Unknown GDI+ Error"},
    };
    cGdiPlus g;
    for (const auto& [status, text] : table) EXPECT_EQ(g.GdiErrorString(status), QString::fromLatin1(text)) << status;
}

// ---- writing ----

struct FormatCase {
    const char* name;
    const char* file;
    // Names the format to read, so the check does not depend on Qt knowing the extension; a .jfif
    // file is read as jpeg.
    const char* readAs;  // Qt's reader format
    // True where the picture must come back pixel for pixel.
    bool lossless;
};
VEK_ROW_NAMES(FormatCase, return std::string(row.name);)
class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, WritesAFileThatReadsBackAsTheCard) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().file));
    cGdiPlus g;
    Events events;
    events.attach(g);
    // The quality is passed by reference, so it needs a variable even for formats that take none.
    int quality = 80;
    ASSERT_TRUE(g.PictureBoxToFile(card(), path, quality)) << g.lastReason().toStdString();
    EXPECT_TRUE(events.raised.empty());
    const QImage back = exporttest::readImage(path, GetParam().readAs);
    ASSERT_EQ(back.size(), card().size());
    if (GetParam().lossless) {
        // Images of different formats do not compare as equal, so the card is brought to RGB32
        // first.
        EXPECT_EQ(back, card().convertToFormat(QImage::Format_RGB32));
    } else {
        // JPEG: close on average; the inks are not kept exactly by any JPEG.
        EXPECT_LT(exporttest::difference(card(), back).mean, 3.0);
    }
    // Hidden files are listed too, so a temporary file left under a dotted name would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromUtf8(GetParam().file)})
        << "nothing but the file is left";
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         ::testing::Values(FormatCase{"Png", "card.png", "png", true},
                                           FormatCase{"PngCapitals", "card.PNG", "png", true},
                                           FormatCase{"Bmp", "card.bmp", "bmp", true},
                                           FormatCase{"Dib", "card.dib", "bmp", true},
                                           FormatCase{"Jpg", "card.jpg", "jpeg", false},
                                           FormatCase{"Jpeg", "card.jpeg", "jpeg", false},
                                           FormatCase{"Jfif", "card.jfif", "jpeg", false}),
                         RowName());

TEST(GifOfAFilledCard, KeepsEveryInkExactAndTheRestClose) {
    // With 256 colours or fewer the palette could hold them all, and the test would say nothing
    // about how colours are chosen.
    ASSERT_GT(exporttest::colourCount(card()), 256) << "the fixture must need a palette reduction";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.gif"));
    cGdiPlus g;
    int quality = 80;
    ASSERT_TRUE(g.PictureBoxToFile(card(), path, quality)) << g.lastReason().toStdString();

    const exporttest::GifContent gif = exporttest::readGif(path);
    ASSERT_TRUE(gif.ok) << "giflib reads the file";
    EXPECT_EQ(gif.width, 1198);
    EXPECT_EQ(gif.height, card().height());
    // The palette is used to the full, which leaves the most room for shades beside the inks.
    EXPECT_EQ(gif.colours, 256);
    // For each ink, all pixels that have it in the card must have exactly the same colour in the
    // GIF. The count above 0 keeps the check from passing on an ink that does not occur.
    for (QRgb ink : inks()) {
        const exporttest::InkKept k = exporttest::inkKept(card(), gif.picture, ink);
        ASSERT_GT(k.pixels, 0) << std::hex << ink << ": the fixture uses every ink";
        EXPECT_EQ(k.exact, k.pixels) << std::hex << ink;
    }
    // Measured 0.2 on average, 0.5 on the text; giflib's quantizer alone gives 5.7 and 1.8.
    const exporttest::Difference d = exporttest::difference(card(), gif.picture);
    EXPECT_LT(d.mean, 1.0);
    // The dark part has a looser limit of its own, so a loss on the text is not hidden by the
    // average over the whole picture.
    EXPECT_LT(d.dark, 2.0);
    // Qt's reader sees the same picture.
    EXPECT_EQ(exporttest::readImage(path, "gif"), gif.picture);
}

TEST(GifOfFewColours, KeepsEveryColourExactly) {
    QImage few(40, 30, QImage::Format_RGB32);
    // Squares of 5 by 5 pixels in four inks. The pixel at x 12, y 7 gets ink (2 + 1) % 4 = 3. So
    // few colours all fit into the palette, and the picture must come back unchanged.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) few.setPixel(x, y, inks()[size_t((x / 5 + y / 5) % 4)]);
    QTemporaryDir dir;
    cGdiPlus g;
    int quality = 80;
    ASSERT_TRUE(g.PictureBoxToFile(few, dir.filePath(QStringLiteral("few.GIF")), quality));
    EXPECT_EQ(exporttest::readGif(dir.filePath(QStringLiteral("few.GIF"))).picture, few);
}

// The first two entries of a JPEG file's first quantisation table; empty when it has none.
std::vector<int> firstQuantisers(const QByteArray& jpeg) {
    // The bound keeps i + 6, the last byte read below, inside the data. Files shorter than 7 bytes
    // skip the loop and give an empty result.
    for (qsizetype i = 0; i + 6 < jpeg.size(); ++i) {
        // FF DB marks a quantisation table in a JPEG. Two bytes of length follow, then at i + 4
        // the precision and table number in one byte, and the entries begin at i + 5.
        if (uchar(jpeg[i]) != 0xFF || uchar(jpeg[i + 1]) != 0xDB) continue;
        const uchar precision = uchar(jpeg[i + 4]) >> 4;  // 0: one byte a value
        // With another precision an entry takes two bytes, and reading single bytes would give
        // wrong values, so the result is left empty.
        if (precision != 0) return {};
        return {uchar(jpeg[i + 5]), uchar(jpeg[i + 6])};
    }
    return {};
}

struct QualityCase {
    const char* name;
    const char* file;
    // True for the JPEG names, whose tables must follow the quality; false where the bytes must
    // not depend on it.
    bool takesQuality;
};
VEK_ROW_NAMES(QualityCase, return std::string(row.name);)
class QualityParameter : public ::testing::TestWithParam<QualityCase> {};

// The quality reaches the JPEG encoder: its luminance table begins 16, 11 and is scaled by
// 200 - 2q (q of 50 and more) or 5000 / q (below 50), as (entry x scale + 50) / 100 in whole
// numbers, at least 1. Quality 80: scale 40, 690 / 100 = 6 and 490 / 100 = 4; quality 100: scale 0,
// so 1 and 1; quality 10: scale 500, 8050 / 100 = 80 and 5550 / 100 = 55. A PNG takes no quality:
// the same picture gives the same bytes whatever quality is passed.
TEST_P(QualityParameter, PassedExactlyForNamesBeginningWithJ) {
    struct Row {
        int quality;
        std::vector<int> quantisers;
    };
    const Row rows[] = {{80, {6, 4}}, {100, {1, 1}}, {10, {80, 55}}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().file));
    cGdiPlus g;
    // Holds the PNG of the first round, with which the later rounds are compared.
    QByteArray first;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.quality);
        // A copy, because the wrapper takes a reference; comparing it with the row afterwards
        // shows that it was not written to.
        int q = r.quality;
        ASSERT_TRUE(g.PictureBoxToFile(card(), path, q));
        EXPECT_EQ(q, r.quality) << "the quality is read, not changed";
        const QByteArray bytes = bytesOf(path);
        if (GetParam().takesQuality) {
            EXPECT_EQ(firstQuantisers(bytes), r.quantisers);
        } else {
            EXPECT_TRUE(firstQuantisers(bytes).empty());
            if (first.isEmpty()) first = bytes;
            EXPECT_EQ(bytes, first) << "the quality changed the PNG";
            // Equal bytes could still be equally wrong, so the picture is read back as well.
            EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), card().convertToFormat(QImage::Format_RGB32));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, QualityParameter,
                         ::testing::Values(QualityCase{"JpgCapitals", "card.JPG", true},
                                           QualityCase{"Jpeg", "card.jpeg", true},
                                           QualityCase{"Jfif", "card.jfif", true},
                                           QualityCase{"Png", "card.png", false}),
                         RowName());

TEST(QualityParameter, JpegAtEightyIsSmallerThanAtAHundred) {
    QTemporaryDir dir;
    cGdiPlus g;
    int q80 = 80, q100 = 100;
    ASSERT_TRUE(g.PictureBoxToFile(card(), dir.filePath(QStringLiteral("a.jpg")), q80));
    ASSERT_TRUE(g.PictureBoxToFile(card(), dir.filePath(QStringLiteral("b.jpg")), q100));
    // The finer tables of quality 100 keep more detail and take more bytes. This checks the effect
    // on the file without looking at the tables themselves.
    EXPECT_LT(bytesOf(dir.filePath(QStringLiteral("a.jpg"))).size(), bytesOf(dir.filePath(QStringLiteral("b.jpg"))).size());
}

// ---- refusals and failures ----

struct NoWriterCase {
    const char* name;
    const char* file;  // relative to the folder
};
VEK_ROW_NAMES(NoWriterCase, return std::string(row.name);)
class NoEncoder : public ::testing::TestWithParam<NoWriterCase> {};

TEST_P(NoEncoder, FalseWithoutAnEventAndNoFileTouched) {
    QTemporaryDir dir;
    // The folder exists beforehand, so the refusal comes from the missing extension and not from a
    // missing folder.
    QDir(dir.path()).mkpath(QStringLiteral("my.cards"));
    cGdiPlus g;
    Events events;
    events.attach(g);
    int quality = 80;
    EXPECT_FALSE(g.PictureBoxToFile(card(), dir.filePath(QString::fromUtf8(GetParam().file)), quality));
    EXPECT_TRUE(events.raised.empty());
    // A status of -1 without an event tells "no encoder for this name" apart from a failed write,
    // which raises an error with its own status.
    EXPECT_EQ(g.lastStatus(), -1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // One row names a file inside this folder, which the listing above does not look into.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("my.cards"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The last dot of the file name decides: "card.gif.old" is an unknown type although .gif stands in
// it, and "my.cards/card" has no extension at all.
INSTANTIATE_TEST_SUITE_P(Names, NoEncoder,
                         ::testing::Values(NoWriterCase{"DottedFolderNoExtension", "my.cards/card"},
                                           NoWriterCase{"EndsInDot", "card."}, NoWriterCase{"NoExtension", "card"},
                                           NoWriterCase{"Undeclared", "card.tif"},
                                           NoWriterCase{"ExportSuffix", "card.gif.old"}),
                         RowName());

TEST(NoEncoderPresent, AMissingJpegWriterIsFalseWithoutAnEvent) {
    QTemporaryDir dir;
    // The name is a usual JPEG one, but its writer is absent. The caller gets the same quiet
    // refusal as for an unknown extension.
    cGdiPlus g(QList<QByteArray>{"png", "bmp"});
    Events events;
    events.attach(g);
    int quality = 80;
    EXPECT_FALSE(g.PictureBoxToFile(card(), dir.filePath(QStringLiteral("card.jpg")), quality));
    EXPECT_TRUE(events.raised.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("card.jpg"))));
}

TEST(WriteFailure, NoPictureIsAnInvalidParameter) {
    QTemporaryDir dir;
    cGdiPlus g;
    Events events;
    events.attach(g);
    int quality = 80;
    // A null picture is an error in the call, so unlike a missing encoder it raises an event, and
    // does so once.
    EXPECT_FALSE(g.PictureBoxToFile(QImage(), dir.filePath(QStringLiteral("card.png")), quality));
    ASSERT_EQ(events.raised.size(), 1u);
    EXPECT_EQ(events.raised[0], std::make_pair(2, QStringLiteral("Invalid Parameter")));
}

TEST(WriteFailure, AFolderThatIsNotThereIsFileNotFoundOnce) {
    QTemporaryDir dir;
    {
        // An ordinary file used as if it were a folder in the second path below. The block closes
        // it before the test goes on.
        QFile plain(dir.filePath(QStringLiteral("plainfile")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    for (const char* file : {"missing/card.png", "plainfile/card.gif"}) {
        // A new wrapper and new events for each path, so the count of one belongs to that path
        // alone.
        cGdiPlus g;
        Events events;
        events.attach(g);
        int quality = 80;
        EXPECT_FALSE(g.PictureBoxToFile(card(), dir.filePath(QString::fromLatin1(file)), quality)) << file;
        ASSERT_EQ(events.raised.size(), 1u) << file;
        EXPECT_EQ(events.raised[0], std::make_pair(10, QStringLiteral("File Not Found"))) << file;
        EXPECT_FALSE(g.lastReason().isEmpty());
    }
}

TEST(WriteFailure, AReadOnlyFolderIsAccessDenied) {
    // Root may write regardless of permission bits, which would let this test's write succeed, so
    // those overrides are dropped for as long as the object lives.
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder can be entered and read, but no file can be made in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    cGdiPlus g;
    Events events;
    events.attach(g);
    int quality = 80;
    EXPECT_FALSE(g.PictureBoxToFile(card(), folder + QStringLiteral("/card.png"), quality));
    // Write permission comes back before the assertions, because a failed ASSERT leaves the test
    // at once and the temporary folder could then not be cleared away.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(events.raised.size(), 1u);
    EXPECT_EQ(events.raised[0], std::make_pair(12, QStringLiteral("Access Denied")));
}

TEST(WriteFailure, AReadOnlyFileIsAccessDeniedAndKept) {
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.png"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    // The folder stays writable. Unix would let a new file be renamed over this one there, so the
    // refusal must come from the permission of the file itself.
    QFile::setPermissions(path, QFile::ReadOwner);
    cGdiPlus g;
    Events events;
    events.attach(g);
    int quality = 80;
    EXPECT_FALSE(g.PictureBoxToFile(card(), path, quality));
    ASSERT_EQ(events.raised.size(), 1u);
    EXPECT_EQ(events.raised[0], std::make_pair(12, QStringLiteral("Access Denied")));
    // The old contents are still whole, so nothing was cut off before the refusal.
    EXPECT_EQ(bytesOf(path), QByteArray("kept"));
}

class FullDisk : public ::testing::TestWithParam<const char*> {};

TEST_P(FullDisk, FailsWithTheSystemsReasonAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam()));
    const QByteArray before("the older file");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    cGdiPlus g;
    Events events;
    events.attach(g);
    int quality = 80;
    bool written = true;
    {
        // Files may grow to 4096 bytes at most, so the write breaks off partway as on a full disk.
        // The block lifts the limit again before the results are checked.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        written = g.PictureBoxToFile(card(), path, quality);
    }

    EXPECT_FALSE(written);
    ASSERT_EQ(events.raised.size(), 1u);
    EXPECT_EQ(events.raised[0].first, 7);
    // The status text is general, so lastReason() has to carry the system's own words for the
    // user.
    EXPECT_EQ(g.lastReason(), QStringLiteral("File too large")) << g.lastReason().toStdString();
    // The older file survives a write that had already begun, so the new data cannot have gone
    // straight into it.
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromUtf8(GetParam())})
        << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDisk, ::testing::Values("card.png", "card.gif", "card.jpg", "card.bmp"),
                         [](const auto& info) {
                             // Names each row by its extension, "card.png" becoming "png", because
                             // a dot is not allowed in a gtest name.
                             return QString::fromUtf8(info.param).section(QLatin1Char('.'), 1).toStdString();
                         });

// ---- what stands under the name ----

struct EncoderStandingCase {
    // What is put under the name beforehand, together with the file type expected afterwards and
    // the wording of the refusal, empty when the file is to be replaced.
    StandingRow what;
    const char* ext;
};
// Both parts are needed, since each kind occurs once for every extension and the names must
// differ.
VEK_ROW_NAMES(EncoderStandingCase, return standingName(row.what.standing) + "_" + std::string(row.ext);)

std::vector<EncoderStandingCase> encoderStandingCases() {
    // Pairs each kind with all four formats, so a format that is written by a different route is
    // held to the same rules.
    std::vector<EncoderStandingCase> rows;
    for (const StandingRow& r : kStandingRows)
        for (const char* ext : {"gif", "png", "jpg", "bmp"}) rows.push_back({r, ext});
    return rows;
}

class EncoderStanding : public ::testing::TestWithParam<EncoderStandingCase> {};

TEST_P(EncoderStanding, OnlyAFileIsReplacedAndARefusalSaysWhatStandsThere) {
    const EncoderStandingCase& c = GetParam();
    // Some kinds cannot be set up in every environment; those rows are skipped with the reason and
    // do not count as failures.
    if (const char* why = standingSkipReason(c.what.standing)) GTEST_SKIP() << why;
    QTemporaryDir dir;
    const QString name = QStringLiteral("card.") + QString::fromLatin1(c.ext);
    const QString path = dir.filePath(name);
    // The other end for kinds that involve a second file, such as the target of a link. It lies in
    // its own folder, so it does not mix with what is left beside the card.
    const QString other = dir.filePath(QStringLiteral("elsewhere/") + name);
    ASSERT_TRUE(putStanding(path, c.what.standing, other, "someone else's file"));
    cGdiPlus g;
    Events events;
    events.attach(g);
    int quality = 80;
    const bool written = g.PictureBoxToFile(card(), path, quality);

    // Checked for refusals and successes alike, before the contents are looked at.
    EXPECT_EQ(platform::fileType(path), c.what.type);
    if (c.what.problem[0]) {
        EXPECT_FALSE(written);
        ASSERT_EQ(events.raised.size(), 1u);
        EXPECT_EQ(events.raised[0], std::make_pair(7, QStringLiteral("Win32 Error")));
        // The message names the file, its folder and the problem. For a GIF it begins with
        // 'card.gif' in, followed by the folder in quotes.
        EXPECT_EQ(g.lastReason(), QStringLiteral("'%1' in '%2' %3").arg(name, dir.path(), QString::fromLatin1(c.what.problem)));
    } else {
        EXPECT_TRUE(written) << g.lastReason().toStdString();
        EXPECT_TRUE(events.raised.empty());
        EXPECT_EQ(exporttest::readImage(path).size(), card().size());
    }
    if (c.what.standing == Standing::Link || c.what.standing == Standing::HardLinked) {
        // The other file keeps its bytes even when the write succeeds, so the name was given a new
        // file and the old one was not written through.
        EXPECT_EQ(bytesOf(other), QByteArray("someone else's file"));
    }
    if (c.what.standing == Standing::DanglingLink) {
        EXPECT_FALSE(QFileInfo::exists(other)) << "a link to nothing made its target";
    }
    // QDir::System is needed for the list to include pipes, sockets and links to nothing, which
    // are among the things that can stand under a name on Unix.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // This folder belongs to the setup of the test and is not something the wrapper left behind.
    left.removeAll(QStringLiteral("elsewhere"));
    EXPECT_EQ(left, QStringList{name}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, EncoderStanding, ::testing::ValuesIn(encoderStandingCases()), RowName());
