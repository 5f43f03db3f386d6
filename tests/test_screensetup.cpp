// Screen set-up: the card's scale, the pens, the window's place and size, the font sizes read back
// from the fonts, and the font tests.
#include "app/screensetup.h"
#include "support/case_names.h"
#include "app/settings.h"
#include "forms/font.h"
#include "support/window_fixture.h"
#include "support/fixtures.h"
#include "platform/gifwriter.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace {

QByteArray smallLayout(int tpp) { return fixtureBytes(QStringLiteral("layout/small-%1.ini").arg(tpp)); }

class ScreenSetupTest : public WindowTest {
protected:
    void startAt(int tpp, const QByteArray& settings = "' settings\r\n") {
        forms::setTwipsPerPixelOverride(tpp);
        home.write(QStringLiteral("VEK.Ini"), settings);
        home.write(QStringLiteral("Definitions.Ini"), smallLayout(tpp));
        start();
    }
    void runSetup() {
        int step = 0;
        win().screenSetup->run(step);
        EXPECT_EQ(step, 1250);
    }
};

// The expected values are worked out by hand. The card picture is the 2396-pixel blank card times
// the zoom level's factor, to the nearest pixel; the scale is that width over 1198. Each size is the
// scale times 11, 14, 18 (text) and 18, 22, 30 (marks) points, taken by the font as a whole number
// of pixels (points x 20 / twips per pixel, rounded) and read back in points.
struct ScaleCase {
    int tpp;
    int zoom;
    int cardWidthPx;
    double scale;
    double text[3];    // small, medium, large
    double symbol[3];  // small, medium, large
};
VEK_ROW_NAMES(ScaleCase, return "tpp_" + std::to_string(row.tpp) + "_zoom_" + std::to_string(row.zoom);)

class ScaleAndSizes : public ScreenSetupTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleAndSizes, FollowTheCardPictureAndTheFonts) {
    const ScaleCase& c = GetParam();
    startAt(c.tpp, QByteArray("Zoom=") + QByteArray::number(c.zoom) + "\r\n");
    ASSERT_FALSE(ended);
    const MainWindow& m = win();
    ASSERT_EQ(m.ui->P1->width(), c.cardWidthPx);
    EXPECT_FLOAT_EQ(m.scale.ScaleFactor, float(c.scale));
    EXPECT_EQ(m.scale.MarkScale, m.scale.ScaleFactor);
    EXPECT_EQ(m.scale.TextScale, m.scale.ScaleFactor);
    EXPECT_EQ(m.pens.PenBlack, 0);
    EXPECT_EQ(m.pens.PenRed, forms::RGB(195, 17, 25));
    EXPECT_EQ(m.pens.PenBlue, forms::RGB(62, 153, 206));
    // Each size is the one the font really takes.
    EXPECT_FLOAT_EQ(m.scale.TextSizeSmall, float(c.text[0]));
    EXPECT_FLOAT_EQ(m.scale.TextSizeMedium, float(c.text[1]));
    EXPECT_FLOAT_EQ(m.scale.TextSizeLarge, float(c.text[2]));
    EXPECT_FLOAT_EQ(m.scale.SymbolSizeSmall, float(c.symbol[0]));
    EXPECT_FLOAT_EQ(m.scale.SymbolSizeMedium, float(c.symbol[1]));
    EXPECT_FLOAT_EQ(m.scale.SymbolSizeLarge, float(c.symbol[2]));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleAndSizes,
    ::testing::Values(
        // 479.2 pixels; 11 x 0.3998 = 4.398 points = 5.86 pixels -> 6 = 4.5 points ...
        ScaleCase{15, 1, 479, 479.0 / 1198, {4.5, 5.25, 7.5}, {7.5, 9.0, 12.0}},
        // 1018.3 pixels; 11 x 0.8497 = 9.347 points = 12.46 pixels -> 12 = 9 points ...
        ScaleCase{15, 4, 1018, 1018.0 / 1198, {9.0, 12.0, 15.0}, {15.0, 18.75, 25.5}},
        // Scale 2: 22 points = 29.33 pixels -> 29 = 21.75 points ...
        ScaleCase{15, 11, 2396, 2.0, {21.75, 27.75, 36.0}, {36.0, 44.25, 60.0}},
        // Scale 1 at 12 twips per pixel: 11 points = 18.33 pixels -> 18 = 10.8 points ...
        ScaleCase{12, 5, 1198, 1.0, {10.8, 13.8, 18.0}, {18.0, 22.2, 30.0}},
        // Scale 1.5 at 13: 16.5 points = 25.38 pixels -> 25 = 16.25 points ...
        ScaleCase{13, 8, 1797, 1.5, {16.25, 20.8, 27.3}, {27.3, 33.15, 44.85}}),
    RowName());

// The small size at scale 1 and 15 twips per pixel, as the font takes it in whole pixels:
// 9.5 points = 12.67 pixels -> 13 = 9.75; 11 -> 15 = 11.25; 12.5 -> 17 = 12.75; 14 -> 19 = 14.25.
struct TextOptionCase {
    std::vector<const char*> checked;
    double taken;
};
VEK_ROW_NAMES(TextOptionCase, std::string n;
              for (const char* item : row.checked) n += (n.empty() ? "" : "_") + caseName(item);
              return n.empty() ? std::string("none_checked") : n;)

class TextOption : public ScreenSetupTest, public ::testing::WithParamInterface<TextOptionCase> {};

TEST_P(TextOption, SmallTextSizeFollowsTheFirstCheckedOption) {
    startAt(15, "Zoom=5\r\n");  // the reference card width: scale 1
    ASSERT_FALSE(ended);
    ASSERT_FLOAT_EQ(win().scale.ScaleFactor, 1.0f);
    for (const char* item : {"mSmallerTextFont", "mLargerTextFont", "mBigTextFont"})
        win().menu(QString::fromLatin1(item)).setChecked(false);
    for (const char* item : GetParam().checked) win().menu(QString::fromLatin1(item)).setChecked(true);
    runSetup();
    EXPECT_FLOAT_EQ(win().scale.TextSizeSmall, float(GetParam().taken));
    EXPECT_FLOAT_EQ(win().scale.TextSizeMedium, 14.25f);  // 14 points = 18.67 pixels -> 19
}

INSTANTIATE_TEST_SUITE_P(Cases, TextOption,
                         ::testing::Values(TextOptionCase{{}, 11.25}, TextOptionCase{{"mSmallerTextFont"}, 9.75},
                                           TextOptionCase{{"mLargerTextFont"}, 12.75},
                                           TextOptionCase{{"mBigTextFont"}, 14.25},
                                           TextOptionCase{{"mBigTextFont", "mLargerTextFont"}, 12.75},
                                           TextOptionCase{{"mBigTextFont", "mSmallerTextFont"}, 9.75}),
    RowName());

TEST(FontTest, OnlyALineTallerThanFivePercentOfTheCardFails) {
    EXPECT_FALSE(ScreenSetup::tooTall(50, 1000));
    EXPECT_TRUE(ScreenSetup::tooTall(50.1, 1000));
    EXPECT_FALSE(ScreenSetup::tooTall(10, 1000));
    EXPECT_FALSE(ScreenSetup::tooTall(10, 0));
}

struct PlacementCase {
    const char* name;
    double l, t, w, h;  // taskbar, screen pixels
    double left, top;   // window, twips (top -1: kept)
    double width, height;
};
VEK_ROW_NAMES(PlacementCase, return caseName(row.name);)

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// A 1920 x 1080 screen at 15 twips per pixel, a frame of 16 x 60 pixels and a card larger than the screen.
TEST_P(Placement, ByTaskbarPosition) {
    const PlacementCase& c = GetParam();
    const ScreenSetup::Placement p = ScreenSetup::placement(28800, 16200, 15, c.l, c.t, c.w, c.h, 240, 900, 40000, 40000);
    EXPECT_DOUBLE_EQ(p.availableWidth, c.width);
    EXPECT_DOUBLE_EQ(p.availableHeight, c.height);
    EXPECT_DOUBLE_EQ(p.moveToLeftEdge ? 0 : p.left, c.left);
    if (c.top >= 0) {
        EXPECT_TRUE(p.belowTopTaskbar);
        EXPECT_DOUBLE_EQ(p.top, c.top);
    } else {
        EXPECT_FALSE(p.belowTopTaskbar);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Placement,
    ::testing::Values(PlacementCase{"bottom", 0, 1040, 1920, 40, 0, -1, 28800, 15600},
                      PlacementCase{"top", 0, 0, 1920, 40, 0, 600, 28800, 15600},
                      PlacementCase{"left", 0, 0, 60, 1080, 900, -1, 27900, 16200},
                      PlacementCase{"right", 1860, 0, 60, 1080, 0, -1, 27900, 16200},
                      PlacementCase{"none", 0, 0, 0, 0, 0, -1, 28800, 16200}),
    RowName());

TEST(PlacementSmallCard, WindowIsTheCardPlusItsFrameAndCentred) {
    const ScreenSetup::Placement p = ScreenSetup::placement(28800, 16200, 15, 0, 1040, 1920, 40, 240, 900, 12000, 9000);
    EXPECT_DOUBLE_EQ(p.availableWidth, 12240);
    EXPECT_DOUBLE_EQ(p.availableHeight, 9900);
    EXPECT_DOUBLE_EQ(p.left, (28800 - 12240) / 2.0);
}

TEST_F(ScreenSetupTest, WindowTakesTheScreenOrTheCardAndStaysPutWhilePrinting) {
    startAt(15, "Zoom=1\r\n");  // a card smaller than the screen
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    EXPECT_EQ(m.ui->P1->x(), 0);
    EXPECT_EQ(m.ui->P1->y(), 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The card plus the frame, centred.
    const int frameW = m.frameGeometry().width() - m.form->width();
    const int frameH = m.frameGeometry().height() - m.form->height();
    EXPECT_EQ(m.frameGeometry().width(), m.ui->P1->width() + frameW);
    EXPECT_EQ(m.frameGeometry().height(), m.ui->P1->height() + frameH);
    // The window system's frame is known once the window has been shown: the next set-up centres it.
    runSetup();
    EXPECT_NEAR(m.frameGeometry().x(), (screen.width() - m.frameGeometry().width()) / 2, 1);
    EXPECT_EQ(m.frameGeometry().width(), m.ui->P1->width() + frameW);

    // While printing re-lays the card the window keeps its place and size, but the card moves to the corner.
    const QRect before = m.frameGeometry();
    m.flags.Printing = true;
    m.zoom.ZoomIndex = 11;
    m.ui->P1->Move(300, 300);
    runSetup();
    m.flags.Printing = false;
    EXPECT_EQ(m.frameGeometry(), before);
    EXPECT_EQ(m.ui->P1->x(), 0);
    EXPECT_GT(m.ui->P1->width(), screen.width());

    // A card larger than the screen: the window takes the screen's width.
    runSetup();
    EXPECT_EQ(m.frameGeometry().width(), screen.width());
    EXPECT_LE(m.frameGeometry().height(), screen.height());
}

// Where the window goes so that it and its frame stay inside the available area. A frame of 1 pixel
// at the sides, a title bar of 20 and a bottom edge of 5; the client is the outer rectangle less
// the frame, worked out by hand.
struct InsideCase {
    const char* name;
    QRect available;
    QMargins frame;  // left, top, right, bottom
    QRect outer;     // wanted, frame included
    QRect client;    // expected
};
VEK_ROW_NAMES(InsideCase, return caseName(row.name);)

class ClientInside : public ::testing::TestWithParam<InsideCase> {};

TEST_P(ClientInside, KeepsTheWindowAndItsFrameInsideTheAvailableArea) {
    const InsideCase& c = GetParam();
    const QRect client = ScreenSetup::clientInside(c.available, c.frame, c.outer);
    EXPECT_EQ(client, c.client) << client.x() << "," << client.y() << " " << client.width() << "x" << client.height();
}

const QMargins kFrame(1, 20, 1, 5);
INSTANTIATE_TEST_SUITE_P(
    Rows, ClientInside,
    ::testing::Values(
        InsideCase{"already inside", QRect(0, 0, 1280, 800), kFrame, QRect(100, 50, 800, 600), QRect(101, 70, 798, 575)},
        InsideCase{"taller than the screen", QRect(0, 0, 1280, 800), kFrame, QRect(0, 0, 1280, 845),
                   QRect(1, 20, 1278, 775)},
        InsideCase{"title bar above the top", QRect(0, 0, 1280, 800), kFrame, QRect(0, -20, 1282, 825),
                   QRect(1, 20, 1278, 775)},
        InsideCase{"past the right edge", QRect(0, 0, 1280, 800), kFrame, QRect(600, 0, 800, 600),
                   QRect(481, 20, 798, 575)},
        InsideCase{"past the bottom", QRect(0, 0, 1280, 800), kFrame, QRect(100, 500, 800, 600),
                   QRect(101, 220, 798, 575)},
        InsideCase{"below a top panel", QRect(0, 30, 1280, 770), kFrame, QRect(0, 0, 1000, 800),
                   QRect(1, 50, 998, 745)},
        InsideCase{"above a bottom panel", QRect(0, 0, 1280, 760), kFrame, QRect(140, 0, 1000, 800),
                   QRect(141, 20, 998, 735)},
        InsideCase{"right of a side panel", QRect(60, 0, 1220, 800), kFrame, QRect(0, 0, 1282, 800),
                   QRect(61, 20, 1218, 775)},
        InsideCase{"no frame", QRect(0, 0, 1280, 800), QMargins(), QRect(10, 10, 300, 200), QRect(10, 10, 300, 200)},
        InsideCase{"second screen", QRect(1280, 0, 1600, 1200), kFrame, QRect(1200, -10, 800, 600),
                   QRect(1281, 20, 798, 575)}),
    RowName());

// Half-way through framing, the frame measured from the desktop's windows can be smaller than the
// window itself (seen: 0, 0, -1017, -799 for a 1018 x 800 window): no frame is known then.
TEST(KnownFrame, AFrameWithANegativeEdgeIsNoFrameYet) {
    EXPECT_EQ(ScreenSetup::knownFrame(QMargins(1, 20, 1, 5)), QMargins(1, 20, 1, 5));
    EXPECT_EQ(ScreenSetup::knownFrame(QMargins(0, 0, 0, 0)), QMargins());
    EXPECT_EQ(ScreenSetup::knownFrame(QMargins(0, 0, -1017, -799)), QMargins());
    EXPECT_EQ(ScreenSetup::knownFrame(QMargins(4, -2, 4, 4)), QMargins());
}

// A window the desktop left with its title bar above the screen's top comes back at the next set-up.
TEST_F(ScreenSetupTest, AWindowPartlyAboveTheScreenComesBackWithItsFrame) {
    startAt(15, "Zoom=11\r\n");  // a card larger than the screen
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    m.show();
    const QRect available = m.screen()->availableGeometry();
    const QRect client = m.geometry();
    m.setGeometry(client.x(), available.top() - 40, client.width(), client.height());
    ASSERT_LT(m.frameGeometry().top(), available.top());
    runSetup();
    const QRect outer = m.frameGeometry();
    EXPECT_TRUE(available.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
    EXPECT_EQ(outer.top(), available.top());
    EXPECT_EQ(outer.height(), available.height());
}

TEST_F(ScreenSetupTest, NarrowFontProbeFallsBackOnTheMeasuringBoxOnly) {
    startAt(15);
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    runSetup();
    EXPECT_EQ(m.ui->Testtext->font().Name, QStringLiteral("Arial Narrow"));
    // The narrow font missing: the alternative, when it is there.
    m.fonts.Narrowfont = QStringLiteral("No Such Narrow Font");
    m.fonts.AltNarrowfont = QStringLiteral("DejaVu Sans");
    runSetup();
    EXPECT_EQ(m.ui->Testtext->font().Name, QStringLiteral("DejaVu Sans"));
    // Neither: the normal text font, and the setting keeps its (missing) name.
    m.fonts.AltNarrowfont = QStringLiteral("No Such Alternative Font");
    runSetup();
    EXPECT_EQ(m.ui->Testtext->font().Name, QStringLiteral("Arial"));
    EXPECT_EQ(m.fonts.Narrowfont, QStringLiteral("No Such Narrow Font"));
    EXPECT_DOUBLE_EQ(m.ui->Testtext->font().Size, m.scale.TextSizeSmall);
}

// The font tests measure "|" against the card picture's height. A card picture of our own (a
// "Convention card.gif" in the data folder) shown at full size, 1198 pixels wide, keeps the text
// sizes at their layout sizes (scale 1: the small text 11 points, 15 pixels) and lets its height
// decide where 5 % lies. The card picture is the blank card and a white strip of 15 pixels below it.
class FontTestTest : public ScreenSetupTest {
protected:
    void startWithCard(int cardPictureHeightPx, const QByteArray& settings = "") {
        QImage card(1198, cardPictureHeightPx - 15, QImage::Format_RGB32);
        card.fill(Qt::white);
        QDir().mkpath(home.data());
        ASSERT_TRUE(platform::writeGif(card, home.abs(QStringLiteral("Convention card.gif"))));
        startAt(15, "Zoom=11\r\n" + settings);
    }
    // The height a face gives "|" at the small text size of the full-size card.
    static double lineHeightPx(const QString& face) {
        QFont f(face);
        f.setPixelSize(15);
        return QFontMetricsF(f).height();
    }
};

TEST_F(FontTestTest, ATextFontTallerThanFivePercentOfTheCardStopsTheProgram) {
    startWithCard(55);  // "|" is some 17 pixels: far more than 3
    EXPECT_TRUE(ended);
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    const auto& box = prompts.script.asked.back();
    EXPECT_EQ(box.text, QStringLiteral("The text font (Arial) needed by VEK is defective.  The program cannot run on this "
                                       "computer."));
    EXPECT_EQ(box.style, platform::vbExclamation | platform::vbOKOnly);
    EXPECT_EQ(box.title, platform::applicationTitle());  // no title of its own
    // Nothing is saved: the settings and the layout are as they were.
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), QByteArray("Zoom=11\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), smallLayout(15));
    EXPECT_EQ(win().frame->initStep(), 1100);
}

TEST_F(FontTestTest, ANarrowFontTallerThanFivePercentIsReplacedByTheNormalFont) {
    // A narrow font that draws taller than the normal one, and a card on which 5 % lies between them.
    const double normal = lineHeightPx(QStringLiteral("Arial")), narrow = lineHeightPx(QStringLiteral("DejaVu Sans"));
    ASSERT_GT(narrow - normal, 0.3) << "the fixture needs a narrow font taller than the normal one";
    const int height = int((normal + narrow) / 2 / 0.05);
    startWithCard(height, "Narrowfont=DejaVu Sans\r\n");
    ASSERT_FALSE(ended) << prompts.script.lastText().toStdString();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0);
    ASSERT_EQ(win().ui->P1->height(), height);
    EXPECT_EQ(win().fonts.Narrowfont, QStringLiteral("Arial"));
    // The only sign is the trace line, an error line, so the block reaches the log at once.
    EXPECT_TRUE(home.read(QStringLiteral("Trace.txt"))
                    .contains("Error in Initialize step 1250: the narrow text font is defective, using the normal "
                              "text font instead\r\n"));
}

TEST_F(FontTestTest, ANarrowFontWithinFivePercentIsKept) {
    const double narrow = lineHeightPx(QStringLiteral("DejaVu Sans"));
    startWithCard(int(narrow / 0.05) + 2, "Narrowfont=DejaVu Sans\r\n");
    ASSERT_FALSE(ended) << prompts.script.lastText().toStdString();
    EXPECT_EQ(win().fonts.Narrowfont, QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(home.read(QStringLiteral("Trace.txt")).contains("step 1250"));
}

}  // namespace
