// What a print hands over and what it writes, held to the byte: the card picture drawn on the page,
// the clipboard copy, and the settings, layout and checkpoint files while the card is printed and
// afterwards, each against a digest in tests/fixtures/printpictures.txt. The settings file while the
// card is printed is the user's own, the same bytes as afterwards. The timestamp's rows, which
// show the time of printing, are painted over before a picture is digested.
#include "test_print_fixture.h"

#include "card/cardpicture.h"
#include "support/case_names.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <map>

namespace {

const QString kFixture = QStringLiteral(VEK_FIXTURES "/printpictures.txt");

std::map<QString, QString> readFixture() {
    std::map<QString, QString> rows;
    QFile f(kFixture);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        rows[line.section(QLatin1Char(' '), 0, 0)] = line.section(QLatin1Char(' '), 1);
    }
    return rows;
}

QString sha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// The picture's size and the digest of its pixels, row by row, with a rectangle painted over.
QString pictureDigest(const QImage& picture, const QRect& masked) {
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (!masked.isEmpty()) {
        QPainter p(&rgb);
        p.fillRect(masked, Qt::magenta);
    }
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 4);
    return QStringLiteral("%1x%2:%3").arg(rgb.width()).arg(rgb.height()).arg(sha1(bytes));
}

// The settings file without the memory figures of its diagnostics block, which change with every
// write, and with the test's own temporary home named the same in every run.
QByteArray settingsText(const QByteArray& text, const QString& home) {
    QByteArray out;
    for (const QByteArray& l : text.split('\n'))
        if (!(l.startsWith("'") && l.contains("Memory"))) out += l + '\n';
    return out.replace(QFile::encodeName(home), "<home>");
}

struct IdentityCase {
    const char* name;
    bool alternate;  // the alternate print method
    bool black;      // "Print in Black"
    bool partner;    // the partner's card
    bool clipboard;  // a copy to the clipboard instead of a print
};
VEK_ROW_NAMES(IdentityCase, return caseName(row.name);)

class PrintIdentity : public PrintWindowTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(PrintIdentity, PictureAndFilesAreTheSameToTheByte) {
    const IdentityCase& r = GetParam();
    startFilled();
    MainWindow& w = win();
    MainControls& c = *w.ui;
    if (r.alternate) {
        w.menu(QStringLiteral("mPrintAlt")).setChecked(true);
        w.PrintMethod = 2;
    }
    if (r.black) w.menu(QStringLiteral("MMono")).setChecked(true);
    const printtest::Snapshot before = snapshot();

    // While the card is on the page: what it shows, and the files the rebuild at print size read.
    QString picture, layoutDuring, checkpointDuring, settingsDuring;
    int drawn = 0;
    w.printing->onPrintImage = [&](const QImage& image, const QRect&, QPainter&) {
        ++drawn;
        const QRect stamp = c.P1->labelRect(*c.Timestamp);
        picture = pictureDigest(image, QRect(0, stamp.top() - 1, image.width(), stamp.height() + 2));
        layoutDuring = sha1(home.read(QStringLiteral("Definitions.Ini")));
        const QByteArray checkpoint = home.read(QStringLiteral("$$TempDef.Ini"));
        // The checkpoint is the user's own layout file as it was.
        EXPECT_EQ(checkpoint, before.layout) << "the checkpoint is not the user's layout";
        checkpointDuring = sha1(checkpoint);
        settingsDuring = sha1(settingsText(home.read(QStringLiteral("VEK.Ini")), home.home()));
        // The settings file keeps the user's zoom and fit while the card is laid out at the print's.
        EXPECT_EQ(setting(QStringLiteral("Zoom")), QString::number(before.zoomIndex));
        EXPECT_EQ(setting(QStringLiteral("Fit")), QStringLiteral("0"));
    };
    if (r.clipboard) {
        QGuiApplication::clipboard()->clear();
        w.printing->mPrintToClipboard_Click();
        // The copy is the card at half its print size: the timestamp's rows, from the screen's size to
        // that, with a few pixels of smoothing around them, across the whole card.
        const QImage copy = QGuiApplication::clipboard()->image();
        const QRect stamp = c.P1->labelRect(*c.Timestamp);
        const double f = 0.5 / w.zoom.ZoomFactors[w.zoom.ZoomIndex];
        const QRect band(0, int(stamp.top() * f) - 4, copy.width(), int(stamp.height() * f) + 9);
        picture = pictureDigest(copy, band);
    } else if (r.partner) {
        w.printing->MPrintPartner_Click();
    } else {
        w.printing->MPrint_Click();
    }
    w.printing->onPrintImage = nullptr;
    EXPECT_EQ(drawn, r.clipboard ? 0 : 1);
    expectUnchanged(before);
    EXPECT_FALSE(QFile::exists(home.data() + QStringLiteral("/$$TempDef.Ini")));

    QString row = picture;
    if (!r.clipboard) row += QStringLiteral(" layout:%1 checkpoint:%2 settings:%3").arg(layoutDuring, checkpointDuring, settingsDuring);
    row += QStringLiteral(" after:%1,%2").arg(sha1(settingsText(home.read(QStringLiteral("VEK.Ini")), home.home())),
                                             sha1(home.read(QStringLiteral("Definitions.Ini"))));
    const std::map<QString, QString> rows = readFixture();
    const auto it = rows.find(QString::fromLatin1(r.name));
    ASSERT_NE(it, rows.end()) << "no row for this case in " << kFixture.toStdString() << "; this run gives:\n"
                              << r.name << ' ' << row.toStdString();
    EXPECT_EQ(row.toStdString(), it->second.toStdString()) << r.name;
}

// Prints one right after the other, as Print two cards runs them, write the card into the pixels the
// one before let go of, and hand over the same pictures as prints on their own; the pixels are given
// to the system once the program is idle.
TEST_F(PrintWindowTest, PrintsOneRightAfterTheOtherHandOverThePicturesOfPrintsOnTheirOwn) {
    startFilled();
    MainWindow& w = win();
    MainControls& c = *w.ui;
    const std::map<QString, QString> rows = readFixture();
    QString picture;
    w.printing->onPrintImage = [&](const QImage& image, const QRect&, QPainter&) {
        const QRect stamp = c.P1->labelRect(*c.Timestamp);
        picture = pictureDigest(image, QRect(0, stamp.top() - 1, image.width(), stamp.height() + 2));
    };
    for (const char* name : {"own-colour", "own-colour", "own-black", "own-colour"}) {
        const bool black = QByteArray(name) == "own-black";
        w.menu(QStringLiteral("MMono")).setChecked(black);
        picture.clear();
        w.printing->MPrint_Click();
        const auto it = rows.find(QString::fromLatin1(name));
        ASSERT_NE(it, rows.end()) << name;
        EXPECT_EQ(picture.toStdString(), it->second.section(QLatin1Char(' '), 0, 0).toStdString()) << name;
        EXPECT_TRUE(w.cardPicture->holdsSpareSurface()) << "the card's pixels went before the program was idle";
    }
    w.printing->onPrintImage = nullptr;
    w.menu(QStringLiteral("MMono")).setChecked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.cardPicture->holdsSpareSurface(); }, 5000))
        << "the card's pixels were still held after the program was idle";
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintIdentity,
                         ::testing::Values(IdentityCase{"own-colour", false, false, false, false},
                                           IdentityCase{"own-black", false, true, false, false},
                                           IdentityCase{"partner", false, false, true, false},
                                           IdentityCase{"alternate", true, false, false, false},
                                           IdentityCase{"clipboard", false, false, false, true}),
                         RowName());

}  // namespace
