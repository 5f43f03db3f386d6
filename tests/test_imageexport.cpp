// Image export: the name rules as tables, then the export on the real window with the name prompt
// answered by a script: the proposed names, what each answer writes, Cancel and blanks, the
// program's own files refused, the replace question, and failures told to the user with their
// cause while the files stay as they were.
#include "print/gdiplus.h"
#include "print/imageexport.h"
#include "support/case_names.h"
#include "platform/ownfile.h"
#include "support/filesizelimit.h"
#include "support/notafile.h"
#include "support/ownerpermissions.h"
#include "support/window_fixture.h"
#include "test_export_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using imageexport::cleanName;
using imageexport::defaultBaseName;
using imageexport::isProgramFileName;

// ---- the name rules ----

struct CleanCase {
    // RowName() hands this text to GoogleTest unchanged as the test's name, so it has to be unique
    // within its table and made of letters, digits or underscores.
    const char* name;
    const char* answer;
    const char* ext;
    const char* file;  // "" when nothing is written
};
VEK_ROW_NAMES(CleanCase, return std::string(row.name);)
class CleanName : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanName, AnswerGivesItsFileName) {
    EXPECT_EQ(cleanName(QString::fromUtf8(GetParam().answer), QString::fromUtf8(GetParam().ext)),
              QString::fromUtf8(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CleanName,
    ::testing::Values(CleanCase{"BareNameGetsTheExtension", "pic", ".gif", "pic.gif"},
                      CleanCase{"OtherExtensionReplaced", "pic.png", ".gif", "pic.gif"},
                      CleanCase{"ExtensionTestIsCaseSensitive", "pic.GIF", ".gif", "pic.gif"},
                      CleanCase{"ContainedExtensionKeepsTheName", "pic.gif.old", ".gif", "pic.gif.old"},
                      CleanCase{"ExtensionAnywhereKeepsTheName", "my.gifts", ".gif", "my.gifts"},
                      CleanCase{"NothingBeforeTheDot", ".png", ".gif", ""},
                      CleanCase{"BlanksOnlyAreACancel", "    ", ".gif", ""},
                      CleanCase{"EmptyIsACancel", "", ".png", ""},
                      CleanCase{"TheExtensionAloneIsNoName", ".gif", ".gif", ""},
                      CleanCase{"BlanksAroundTrimmed", "  pic  ", ".bmp", "pic.bmp"},
                      CleanCase{"PartBeforeTheFirstDotTrimmed", "my card . v2", ".png", "my card.png"},
                      CleanCase{"SecondDotIgnored", "a.b.c", ".jpg", "a.jpg"},
                      CleanCase{"FolderKept", "sub/pic", ".png", "sub/pic.png"},
                      CleanCase{"BlanksInside", "my pic", ".jpg", "my pic.jpg"},
                      CleanCase{"DotInAFolderName", "/home/me/bridge.cards/club", ".png", "/home/me/bridge.cards/club.png"},
                      CleanCase{"DotInAFolderOtherExtension", "a.b/c.png", ".gif", "a.b/c.gif"},
                      CleanCase{"ExtensionInAFolderNameKeepsTheName", "x.png.d/card", ".png", "x.png.d/card"},
                      CleanCase{"DottedFolderAndName", "my.cards/a.b.c", ".jpg", "my.cards/a.jpg"},
                      CleanCase{"ParentFolder", "../x", ".png", "../x.png"},
                      CleanCase{"ThisFolder", "./x", ".bmp", "./x.bmp"},
                      CleanCase{"HiddenNameHasNothingBeforeItsDot", ".hidden", ".png", ""},
                      CleanCase{"FolderWithoutAName", "sub/", ".png", ""},
                      CleanCase{"ParentFolderWithoutAName", "sub/..", ".gif", ""}),
    RowName());

// The card name is cut at its first dot, so a.b.c gives a. An empty name and one that starts with
// a dot leave nothing, and then the fixed Card Image steps in, so that the proposal is not blank.
TEST(DefaultBaseName, CardNameBeforeItsFirstDotOrCardImage) {
    const std::vector<std::pair<const char*, const char*>> table = {
        {"", "Card Image"}, {"MyCard", "MyCard"}, {"a.b", "a"}, {"a.b.c", "a"}, {".hidden", "Card Image"},
        {"Club 2", "Club 2"},
    };
    for (const auto& [card, base] : table)
        EXPECT_EQ(defaultBaseName(QString::fromUtf8(card)), QString::fromUtf8(base)) << card;
}

// The last part of a name decides for card files, so x.gif.VEK counts and plain vek, without a
// dot, does not. Definitions.Ini followed by a number counts, Definitions.Ini.gif does not.
// Convention card.gif is taken by its full name, while Club.gif stays free for an export.
TEST(ProgramFileName, TheProgramsOwnFilesWhateverTheirCase) {
    const std::vector<std::pair<const char*, bool>> table = {
        {"Club.vek", true},           {"x.gif.VEK", true},          {"VEK.Ini", true},
        {"vek.ini", true},            {"Definitions.Ini", true},    {"Definitions.old", true},
        {"$$TempDef.Ini", true},      {"Trace.txt", true},          {"Definitions.Ini.15", true},
        {"Definitions.Ini.12", true}, {"Convention card.gif", true}, {"$$Tempcard", true},
        {"Definitions.Ini.gif", false}, {"Club.gif", false},        {"VEK.gif", false},
        {"Trace.txt.png", false},     {"vek", false},               {"Card Image.png", false},
    };
    for (const auto& [name, own] : table) EXPECT_EQ(isProgramFileName(QString::fromUtf8(name)), own) << name;
}

// ---- on the window ----

namespace {

// Answers the name prompt from a script, as the test prompts do, and keeps each proposed name;
// the answer kAccept takes the proposed name as it stands.
const QString kAccept = QStringLiteral("<accept>");
class NamePrompts : public platform::ScriptedPrompts {
public:
    std::vector<QString> proposed;
    QString inputBox(const QString& prompt, const QString& title, const QString& def) override {
        proposed.push_back(def);
        // front() on an empty queue is undefined, so emptiness is tested first. The marker is
        // exchanged for the proposed name before the base class runs, so that an accepted proposal
        // takes the same path as a typed answer.
        if (!inputAnswers.empty() && inputAnswers.front() == kAccept) {
            inputAnswers.pop_front();
            inputAnswers.push_front(def);
        }
        return ScriptedPrompts::inputBox(prompt, title, def);
    }
};

const char* const kItems[] = {"mPrintToDiskGIF", "mPrintToDiskPNG", "mPrintToDiskJPG"};

// canRead() looks at the file's content, so a GIF called pic.gif.old is still reported as gif. A
// missing file or one that is no picture gives an empty array, which equals none of the expected
// formats.
QByteArray formatOf(const QString& path) {
    QImageReader reader(path);
    return reader.canRead() ? reader.format() : QByteArray();
}

}  // namespace

// Each test gets a started window with the sample card in PDisk, a prompt script of its own and a
// list of the files already there; it then exports and checks the boxes, the new files and their
// contents.
class ImageExportTest : public WindowTest {
protected:
    void SetUp() override {
        start();
        ASSERT_FALSE(ended);
        // Set after start(), so names records nothing that the start itself asks and the counts of
        // boxes begin at zero.
        platform::setPrompts(&names);
        card = exporttest::filledCard();
        forms::PictureBox& disk = *win().ui->PDisk;
        disk.resize(card.size());
        disk.setPicture(card);
        // Taken last, so that files made while the window starts do not count as new. A test that
        // puts further files there takes the list again or allows for them.
        before = files();
    }
    // names dies with this fixture, so the prompts have to point back to the base fixture's script
    // before the base TearDown runs. GoogleTest calls this even when an assertion in SetUp failed.
    void TearDown() override {
        platform::setPrompts(&prompts.script);
        WindowTest::TearDown();
    }

    // Ticks one export item (nullptr: none, which is BMP) and clears the others.
    void tick(const char* item) {
        for (const char* name : kItems) {
            forms::MenuItem* m = win().menu.find(QString::fromLatin1(name));
            ASSERT_NE(m, nullptr) << name << " is a menu item";
            // The comparison goes through QByteArray to compare the text and not the two pointers.
            // The test of item comes first, so that nullptr clears all three.
            m->setChecked(item && QByteArray(item) == name);
        }
    }
    // Replaces the whole queue of names by one answer; a test that expects a question sets
    // msgAnswers itself. The exporter is a temporary, but the encoder wrapper is held by the
    // window as gdip and can be checked afterwards.
    void exportAs(const char* item, const QString& answer) {
        tick(item);
        names.inputAnswers = {answer};
        ImageExport(win()).SaveImageToDisk(*win().ui->PDisk);
    }
    // The data folder's files; the trace log, which failures write to, is left out.
    QStringList files() const {
        // Hidden entries are listed too, so that a temporary file left behind under a dotted name
        // would show. Sorting by name makes two listings comparable item by item.
        QStringList all = QDir(home.data()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        all.removeAll(QStringLiteral("Trace.txt"));
        return all;
    }
    // Reports additions only: a file overwritten or deleted since the list was taken does not
    // appear, so the tests of replacing compare contents and files() instead.
    QStringList newFiles() const {
        QStringList now = files();
        for (const QString& f : before) now.removeAll(f);
        return now;
    }
    int boxes() const { return names.count(QStringLiteral("msgbox")); }
    QString lastBox() const {
        for (auto it = names.asked.rbegin(); it != names.asked.rend(); ++it)
            if (it->kind == QLatin1String("msgbox")) return it->text;
        return QString();
    }

    NamePrompts names;
    QImage card;
    QStringList before;
};

struct ProposedCase {
    const char* name;
    const char* cardName;
    const char* item;
    const char* proposed;
    // Qt's name of the format, which differs from the extension for JPG: a .jpg file reads as
    // jpeg.
    const char* readsAs;
};
VEK_ROW_NAMES(ProposedCase, return std::string(row.name);)
class ProposedName : public ImageExportTest, public ::testing::WithParamInterface<ProposedCase> {};

TEST_P(ProposedName, AcceptedItWritesTheCardThereInItsFormat) {
    win().doc.CurrentCardName = QString::fromUtf8(GetParam().cardName);
    exportAs(GetParam().item, kAccept);

    ASSERT_EQ(names.proposed.size(), 1u);
    EXPECT_EQ(names.proposed[0], QString::fromUtf8(GetParam().proposed));
    ASSERT_EQ(names.count(QStringLiteral("inputbox")), 1);
    EXPECT_EQ(names.asked[0].text, QStringLiteral("Enter name to use for image file"));
    EXPECT_EQ(names.asked[0].title, QStringLiteral("Print card image to disk"));
    EXPECT_EQ(boxes(), 0) << "no success message";
    EXPECT_EQ(newFiles(), QStringList{QString::fromUtf8(GetParam().proposed)});
    const QString path = home.data() + QLatin1Char('/') + QString::fromUtf8(GetParam().proposed);
    EXPECT_EQ(formatOf(path), QByteArray(GetParam().readsAs));
    const QImage back = exporttest::readImage(path);
    EXPECT_EQ(back.size(), card.size());
    EXPECT_EQ(win().gdip != nullptr, GetParam().item != nullptr) << "the wrapper of a GIF, PNG or JPG export is kept";
}

INSTANTIATE_TEST_SUITE_P(Cards, ProposedName,
                         ::testing::Values(ProposedCase{"UnnamedPng", "", "mPrintToDiskPNG", "Card Image.png", "png"},
                                           ProposedCase{"DottedNamePng", "a.b", "mPrintToDiskPNG", "a.png", "png"},
                                           ProposedCase{"Gif", "MyCard", "mPrintToDiskGIF", "MyCard.gif", "gif"},
                                           ProposedCase{"Jpg", "MyCard", "mPrintToDiskJPG", "MyCard.jpg", "jpeg"},
                                           ProposedCase{"NoneTickedIsBmp", "MyCard", nullptr, "MyCard.bmp", "bmp"}),
                         RowName());

struct AnswerCase {
    const char* name;
    const char* item;
    const char* answer;
    const char* file;  // "" when nothing is written
    bool told = false;  // nothing written, and a message says why
};
VEK_ROW_NAMES(AnswerCase, return std::string(row.name);)
class Answer : public ImageExportTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answer, WritesItsFileInTheTickedFormatOrNothing) {
    exportAs(GetParam().item, QString::fromUtf8(GetParam().answer));
    EXPECT_EQ(boxes(), GetParam().told ? 1 : 0);
    const QString file = QString::fromUtf8(GetParam().file);
    if (file.isEmpty()) {
        EXPECT_EQ(newFiles(), QStringList());
        return;
    }
    EXPECT_EQ(newFiles(), QStringList{file});
    const QByteArray format = GetParam().item ? QByteArray(GetParam().item).mid(12).toLower() : QByteArray("bmp");
    EXPECT_EQ(formatOf(home.data() + QLatin1Char('/') + file), format == "jpg" ? QByteArray("jpeg") : format);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Answer,
    ::testing::Values(AnswerCase{"Bare", "mPrintToDiskGIF", "pic", "pic.gif"},
                      AnswerCase{"OtherExtension", "mPrintToDiskGIF", "pic.png", "pic.gif"},
                      AnswerCase{"CapitalExtension", "mPrintToDiskGIF", "pic.GIF", "pic.gif"},
                      AnswerCase{"ContainedExtensionIsStillAGif", "mPrintToDiskGIF", "pic.gif.old", "pic.gif.old"},
                      AnswerCase{"BmpTrimmed", nullptr, "  pic  ", "pic.bmp"},
                      AnswerCase{"PngWithBlank", "mPrintToDiskPNG", "my card", "my card.png"},
                      AnswerCase{"Cancel", "mPrintToDiskGIF", "", ""},
                      AnswerCase{"BlanksOnly", "mPrintToDiskGIF", "   ", ""},
                      AnswerCase{"NothingBeforeTheDot", "mPrintToDiskGIF", ".png", "", true}),
    RowName());

// A GIF holds at most 256 colours in a palette, so a picture may have to be reduced. Every pixel
// of an ink has to come out in exactly its colour all the same.
TEST_F(ImageExportTest, AGifKeepsTheCardsInks) {
    exportAs("mPrintToDiskGIF", QStringLiteral("inks"));
    const exporttest::GifContent gif = exporttest::readGif(home.data() + QStringLiteral("/inks.gif"));
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(QSize(gif.width, gif.height), card.size());
    for (QRgb ink : exporttest::inks()) {
        const exporttest::InkKept k = exporttest::inkKept(card, gif.picture, ink);
        // Without this a card that lacks the ink would pass the next check with 0 of 0 pixels.
        EXPECT_GT(k.pixels, 0);
        EXPECT_EQ(k.exact, k.pixels) << std::hex << ink;
    }
}

TEST_F(ImageExportTest, ANameWithAFolderIsWrittenThere) {
    QTemporaryDir elsewhere;
    exportAs("mPrintToDiskPNG", elsewhere.filePath(QStringLiteral("out")));
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(newFiles(), QStringList());
    EXPECT_EQ(exporttest::readImage(elsewhere.filePath(QStringLiteral("out.png"))), card);
}

TEST_F(ImageExportTest, ADotInAFolderNameKeepsTheFolder) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(QStringLiteral("bridge.cards"))));
    exportAs("mPrintToDiskPNG", elsewhere.filePath(QStringLiteral("bridge.cards/club")));
    EXPECT_EQ(boxes(), 0);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("bridge.png"))));
    EXPECT_EQ(exporttest::readImage(elsewhere.filePath(QStringLiteral("bridge.cards/club.png"))), card);
}

TEST_F(ImageExportTest, RelativeFoldersAreWrittenWhereTheySay) {
    exportAs("mPrintToDiskPNG", QStringLiteral("./here"));
    exportAs("mPrintToDiskPNG", QStringLiteral("../above"));
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(newFiles(), QStringList{QStringLiteral("here.png")});
    EXPECT_EQ(exporttest::readImage(home.data() + QStringLiteral("/here.png")), card);
    EXPECT_EQ(exporttest::readImage(home.documents() + QStringLiteral("/above.png")), card);
}

TEST_F(ImageExportTest, ANameWithNothingBeforeItsDotIsToldWhy) {
    for (const char* answer : {".hidden", "sub/"}) {
        SCOPED_TRACE(answer);
        const int shown = boxes();
        exportAs("mPrintToDiskPNG", QString::fromLatin1(answer));
        ASSERT_EQ(boxes(), shown + 1);
        EXPECT_EQ(lastBox(), QStringLiteral("Could not save card image. '%1' gives no file name: a name is needed "
                                            "before the first '.' of the file's name.")
                                 .arg(QString::fromLatin1(answer)));
        EXPECT_EQ(names.asked.back().style, platform::vbExclamation);
    }
    EXPECT_EQ(newFiles(), QStringList());
}

TEST_F(ImageExportTest, TheProgramItselfAndItsFolderAreNeverReplaced) {
    // The program as if it ran from a folder of this home.
    const QString bin = home.home() + QStringLiteral("/bin");
    home.write(bin + QStringLiteral("/vek"), "the program\x7f");
    home.write(bin + QStringLiteral("/libhelper.so"), "a library of it");
    home.write(home.program() + QStringLiteral("/README"), "shipped with it");
    win().paths.ExecutableFile = bin + QStringLiteral("/vek");
    const QStringList answers = {bin + QStringLiteral("/x.png/../vek"), bin + QStringLiteral("/x.png/../libhelper.so"),
                                 home.program() + QStringLiteral("/x.png/../README")};
    for (const QString& answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        names.msgAnswers = {platform::vbYes, platform::vbYes};
        const int shown = boxes();
        exportAs("mPrintToDiskPNG", answer);
        ASSERT_EQ(boxes(), shown + 1);
        EXPECT_TRUE(lastBox().endsWith(QStringLiteral(" is one of the program's own files and cannot be replaced by a "
                                                      "card image. Please choose another name.")))
            << lastBox().toStdString();
    }
    EXPECT_EQ(home.read(bin + QStringLiteral("/vek")), QByteArray("the program\x7f"));
    EXPECT_EQ(home.read(bin + QStringLiteral("/libhelper.so")), QByteArray("a library of it"));
    EXPECT_EQ(home.read(home.program() + QStringLiteral("/README")), QByteArray("shipped with it"));
    // Reached through a link of another name, it is still the program.
    ASSERT_TRUE(QFile::link(bin + QStringLiteral("/vek"), home.data() + QStringLiteral("/prog.png")));
    names.msgAnswers = {platform::vbYes, platform::vbYes};
    exportAs("mPrintToDiskPNG", QStringLiteral("prog.png"));
    EXPECT_TRUE(lastBox().contains(QStringLiteral(" is one of the program's own files"))) << lastBox().toStdString();
    EXPECT_EQ(home.read(bin + QStringLiteral("/vek")), QByteArray("the program\x7f"));
}

TEST_F(ImageExportTest, ANewFileGetsTheUsualPermissions) {
    exportAs("mPrintToDiskPNG", QStringLiteral("perm"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(home.data() + QStringLiteral("/perm.png")).constData(), &st), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0666 & ~022 = 0644; a file still carrying a private temporary
    // file's 0600 would fail.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// ---- the program's own files ----

struct OwnCase {
    const char* name;
    const char* item;
    const char* answer;  // "<program>" stands for the program folder
    const char* file;    // the file that must stay as it was, relative to the data folder or <program>
};
VEK_ROW_NAMES(OwnCase, return std::string(row.name);)
class ProgramsOwnFile : public ImageExportTest, public ::testing::WithParamInterface<OwnCase> {};

// The file is created first and its bytes are compared afterwards. Exactly one box is expected, so
// the refusal comes instead of the replace question, although the file exists.
TEST_P(ProgramsOwnFile, IsRefusedWithAMessageAndStaysAsItWas) {
    auto expand = [&](const char* text) {
        return QString::fromUtf8(text).replace(QStringLiteral("<program>"), home.program());
    };
    const QString kept = home.abs(expand(GetParam().file));
    home.write(kept, "the program's own file\r\n");
    before = files();
    exportAs(GetParam().item, expand(GetParam().answer));

    ASSERT_EQ(boxes(), 1);
    // The message names the file that would be hit, not the answer: Convention card is reported as
    // Convention card.gif.
    EXPECT_EQ(lastBox(), QFileInfo(kept).fileName() + QStringLiteral(" is one of the program's own files and cannot be "
                                                                     "replaced by a card image. Please choose another name."));
    EXPECT_EQ(names.asked.back().style, platform::vbExclamation);
    EXPECT_EQ(home.read(kept), QByteArray("the program's own file\r\n"));
    EXPECT_EQ(newFiles(), QStringList());
}

// The rows with /../ pass the name rules unchanged: x.gif/../VEK.Ini contains .gif and is kept
// whole, yet it leads to VEK.Ini in the data folder. The refusal therefore has to look at the
// resolved path and not at the typed text.
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramsOwnFile,
    ::testing::Values(OwnCase{"CardFile", "mPrintToDiskGIF", "Club.gif.vek", "Club.gif.vek"},
                      OwnCase{"BlankCardPicture", "mPrintToDiskGIF", "Convention card", "Convention card.gif"},
                      OwnCase{"SettingsThroughAFolder", "mPrintToDiskGIF", "x.gif/../VEK.Ini", "VEK.Ini"},
                      OwnCase{"LayoutThroughAFolder", "mPrintToDiskPNG", "x.png/../Definitions.Ini", "Definitions.Ini"},
                      OwnCase{"LayoutBackup", "mPrintToDiskJPG", "x.jpg/../Definitions.old", "Definitions.old"},
                      OwnCase{"Checkpoint", nullptr, "x.bmp/../$$TempDef.Ini", "$$TempDef.Ini"},
                      OwnCase{"LayoutSetAside", "mPrintToDiskGIF", "x.gif/../Definitions.bad", "Definitions.bad"},
                      OwnCase{"SettingsSetAside", "mPrintToDiskPNG", "x.png/../VEK.Ini.bad", "VEK.Ini.bad"},
                      OwnCase{"TraceCapitalised", "mPrintToDiskGIF", "x.gif/../TRACE.TXT", "TRACE.TXT"},
                      OwnCase{"TemplateInTheProgramFolder", "mPrintToDiskPNG", "<program>/x.png/../Definitions.Ini.15",
                              "<program>/Definitions.Ini.15"}),
    RowName());

TEST_F(ImageExportTest, ALinkToTheSettingsFileIsRefused) {
    home.write(QStringLiteral("VEK.Ini"), "settings\r\n");
    // link.gif is an ordinary name by itself; the refusal has to come from the file it points to,
    // which writing through the link would overwrite.
    ASSERT_TRUE(QFile::link(home.data() + QStringLiteral("/VEK.Ini"), home.data() + QStringLiteral("/link.gif")));
    exportAs("mPrintToDiskGIF", QStringLiteral("link.gif"));
    ASSERT_EQ(boxes(), 1);
    EXPECT_TRUE(lastBox().contains(QStringLiteral("is one of the program's own files")));
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), QByteArray("settings\r\n"));
}

// Club.gif.vek is refused in the data folder, but here the same name lies in a temporary folder
// and is written: the names are reserved by place as well as by form.
TEST_F(ImageExportTest, TheSameNameInAnotherFolderIsNoProgramFile) {
    QTemporaryDir elsewhere;
    exportAs("mPrintToDiskGIF", elsewhere.filePath(QStringLiteral("Club.gif.vek")));
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(formatOf(elsewhere.filePath(QStringLiteral("Club.gif.vek"))), QByteArray("gif"));
}

// ---- replacing ----

class Replace : public ImageExportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Replace, AnExistingFileIsAskedAboutFirst) {
    const bool yes = GetParam();
    home.write(QStringLiteral("pic.gif"), "older picture");
    names.msgAnswers = {yes ? platform::vbYes : platform::vbNo};
    exportAs("mPrintToDiskGIF", QStringLiteral("pic"));

    ASSERT_EQ(boxes(), 1);
    EXPECT_EQ(lastBox(), QStringLiteral("pic.gif already exists. Do you want to replace it?"));
    EXPECT_EQ(names.asked.back().style, platform::vbYesNo | platform::vbQuestion);
    // "older picture" is no readable image, so reading gif afterwards proves that the content was
    // replaced; after No the old bytes must still be there.
    if (yes)
        EXPECT_EQ(formatOf(home.data() + QStringLiteral("/pic.gif")), QByteArray("gif"));
    else
        EXPECT_EQ(home.read(QStringLiteral("pic.gif")), QByteArray("older picture"));
    // before was taken without pic.gif, so it is added here. Appending it at the end is right as
    // long as it sorts after the other names in the folder.
    EXPECT_EQ(files(), before + QStringList{QStringLiteral("pic.gif")}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Answers, Replace, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("Yes") : std::string("No"); });

// ---- what stands under the name ----

// Anything but a file under the name is refused before any question, in the words a card save
// uses; a file with a second name is asked about and replaced.
struct StandingCase {
    Standing standing;
    const char* item;              // nullptr: BMP
    platform::FileType type;       // what stands there, and still does after a refusal
    const char* problem;           // "" when the export replaces the file
};
VEK_ROW_NAMES(StandingCase, return standingName(row.standing) + "_" +
                                   (row.item ? std::string(row.item).substr(12) : std::string("BMP"));)

std::vector<StandingCase> standingCases() {
    std::vector<StandingCase> rows;
    for (const StandingRow& r : kStandingRows)
        for (const char* item : {"mPrintToDiskGIF", "mPrintToDiskPNG", "mPrintToDiskJPG", static_cast<const char*>(nullptr)})
            rows.push_back({r.standing, item, r.type, r.problem});
    return rows;
}

class StandingUnderTheName : public ImageExportTest, public ::testing::WithParamInterface<StandingCase> {};

TEST_P(StandingUnderTheName, IsRefusedAsACardSaveRefusesItOrReplacedWhenItIsAFile) {
    const StandingCase& c = GetParam();
    if (const char* why = standingSkipReason(c.standing)) GTEST_SKIP() << why;
    const QString ext = c.item ? QString::fromLatin1(c.item).mid(12).toLower() : QStringLiteral("bmp");
    const QString name = QStringLiteral("x.") + ext;
    const QString path = home.data() + QLatin1Char('/') + name;
    const QString other = home.home() + QStringLiteral("/elsewhere/") + name;
    ASSERT_TRUE(putStanding(path, c.standing, other, "someone else's file"));
    const auto everything = [&] {
        QStringList all = QDir(home.data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        all.removeAll(QStringLiteral("Trace.txt"));  // a failure writes its trace line there
        return all;
    };
    const QStringList was = everything();
    names.msgAnswers = {platform::vbYes};  // a replace question, if one came, would be answered Yes
    exportAs(c.item, QStringLiteral("x"));

    ASSERT_EQ(boxes(), 1);
    EXPECT_EQ(names.asked.back().style, c.problem[0] ? platform::vbExclamation : platform::vbYesNo | platform::vbQuestion);
    EXPECT_EQ(platform::fileType(path), c.type);
    EXPECT_EQ(everything(), was) << "no temporary file is left";
    if (c.problem[0]) {
        const QString told = QStringLiteral("'%1' in '%2' %3").arg(name, home.data(), QString::fromLatin1(c.problem));
        EXPECT_EQ(lastBox(), QStringLiteral("Could not save card image. ") + told);
        EXPECT_TRUE(home.read(QStringLiteral("Trace.txt"))
                        .contains((QStringLiteral("Error in SaveImageToDisk: #75, ") + told).toUtf8()));
    } else {
        EXPECT_EQ(lastBox(), name + QStringLiteral(" already exists. Do you want to replace it?"));
        EXPECT_EQ(formatOf(path), ext == QLatin1String("jpg") ? QByteArray("jpeg") : ext.toLatin1());
        EXPECT_EQ(exporttest::readImage(path).size(), card.size());
    }
    // What another name leads to is never written.
    if (c.standing == Standing::Link || c.standing == Standing::HardLinked) {
        EXPECT_EQ(standingBytes(other), QByteArray("someone else's file"));
    }
    if (c.standing == Standing::DanglingLink) {
        EXPECT_FALSE(QFileInfo::exists(other)) << "a link to nothing made its target";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StandingUnderTheName, ::testing::ValuesIn(standingCases()), RowName());

// ---- failures ----

TEST_F(ImageExportTest, AFolderThatIsNotThereIsToldAndNothingWritten) {
    home.write(QStringLiteral("plain"), "a file, not a folder");
    before = files();
    const std::vector<std::pair<const char*, QString>> table = {
        {"missing/pic", home.data() + QStringLiteral("/missing")},
        {"plain/pic", home.data() + QStringLiteral("/plain")},
    };
    for (const auto& [answer, folder] : table) {
        // boxes() counts everything since the start of the test, so the record is emptied for each
        // row.
        names.asked.clear();
        exportAs("mPrintToDiskPNG", QString::fromUtf8(answer));
        ASSERT_EQ(boxes(), 1) << answer;
        EXPECT_EQ(lastBox(), QStringLiteral("Could not save card image. The folder %1 does not exist").arg(folder));
        EXPECT_EQ(names.asked.back().style, platform::vbExclamation);
    }
    EXPECT_EQ(newFiles(), QStringList());
}

TEST_F(ImageExportTest, AReadOnlyFolderIsToldWithItsCause) {
    OwnerPermissionsOnly owner;
    ASSERT_TRUE(owner.ok()) << "root's permission overrides could not be dropped";
    const QString folder = home.data() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // made in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    exportAs("mPrintToDiskGIF", QStringLiteral("locked/pic"));
    // Put back before the first assertion, which may leave the test, so that the folder can be
    // cleaned up in any case.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(boxes(), 1);
    EXPECT_EQ(lastBox(),
              QStringLiteral("Could not save card image. The folder %1 cannot be written: Permission denied").arg(folder));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

class FullDiskExport : public ImageExportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullDiskExport, IsToldWithItsCauseAndTheOlderFileStays) {
    const char* item = GetParam();
    const QByteArray ext = item ? QByteArray(item).mid(12).toLower() : QByteArray("bmp");
    const QString name = QStringLiteral("full.") + QString::fromLatin1(ext);
    home.write(name, "older picture");
    before = files();
    names.msgAnswers = {platform::vbYes};

    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        exportAs(item, QStringLiteral("full"));
    }

    ASSERT_EQ(boxes(), 2) << "the replace question, then the failure";
    EXPECT_EQ(lastBox(), QStringLiteral("Could not save card image. %1/%2 could not be written: File too large")
                             .arg(home.data(), name));
    EXPECT_EQ(names.asked.back().style, platform::vbExclamation);
    EXPECT_EQ(home.read(name), QByteArray("older picture"));
    EXPECT_EQ(files(), before) << "no temporary file is left";
    if (item) {
        EXPECT_EQ(win().gdip, nullptr) << "the wrapper is released after a failed export";
    }
    EXPECT_TRUE(home.read(QStringLiteral("Trace.txt"))
                    .contains(QStringLiteral("Error in SaveImageToDisk: #75, %1/%2 could not be written: File too large")
                                  .arg(home.data(), name)
                                  .toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDiskExport,
                         ::testing::Values("mPrintToDiskGIF", "mPrintToDiskPNG", "mPrintToDiskJPG", nullptr),
                         [](const auto& info) {
                             return info.param ? std::string(info.param).substr(12) : std::string("BMP");
                         });

TEST_F(ImageExportTest, AMissingImageWriterIsNamedForThisSystem) {
    tick("mPrintToDiskJPG");
    names.inputAnswers = {QStringLiteral("nojpeg")};
    ImageExport exporter(win());
    // This encoder is given png and bmp as its writers, so the JPG export finds none, even on a
    // machine where Qt can write JPEG. It has to be set before the export runs, which is why
    // exportAs() is not used.
    exporter.makeEncoder = [] { return std::make_unique<cGdiPlus>(QList<QByteArray>{"png", "bmp"}); };
    exporter.SaveImageToDisk(*win().ui->PDisk);
    ASSERT_EQ(boxes(), 1);
    EXPECT_EQ(lastBox(), QStringLiteral("Could not save card image. Your computer may be missing the required image "
                                        "writer for JPG files (the Qt image format plugin for JPEG)"));
    EXPECT_EQ(names.asked.back().style, platform::vbExclamation);
    EXPECT_EQ(newFiles(), QStringList());
}
