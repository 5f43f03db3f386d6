// The layout build on the real window: every mark and text field placed from the layout file at
// 15, 12 and 13 twips per pixel, the template installed for a missing layout, the font-change
// question, the glyph metrics, the layout writer and the checkpoint.
#include "app/layoutbuild.h"
#include "support/case_names.h"
#include "app/layoutfile.h"
#include "app/help.h"
#include "app/settings.h"
#include "app/tracelog.h"
#include "card/view.h"
#include "design/designer.h"
#include "forms/font.h"
#include "support/window_fixture.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// The layout is handled as raw bytes, so that the tests can replace text including its \r\n line
// ends and compare whole files exactly.
QByteArray fixture(const QString& name) { return fixtureBytes(QStringLiteral("layout/") + name); }

// Reads a layout with the program's own reader, so expected positions come from the same records
// the window uses. The version that the reader also returns is dropped.
app::LayoutFile parse(const QByteArray& bytes) {
    platform::TextReader in = platform::TextReader::fromBytes(bytes);
    QString version;
    return app::readLayout(in, version);
}

// Sets no option, so a test that passes nothing else runs with the program's defaults.
const QByteArray kSettings = "' settings\r\n";

// The scale at the start's zoom level 4: the card picture is 1018 of the layout's 1198 pixels wide
// (2396 x 0.425 = 1018.3).
const double kScaleAtLevel4 = 1018.0 / 1198;

// Starts the window on files prepared in the test's home folder and looks into its controls
// afterwards. A program that ends is recorded in ended, so tests assert on that flag before they
// touch the window's fields.
class LayoutBuildTest : public WindowTest {
protected:
    // The density and both files must be in place before start(), because the window reads them
    // while it is being built.
    void startWith(const QByteArray& layout, int tpp, const QByteArray& settings = kSettings) {
        forms::setTwipsPerPixelOverride(tpp);
        home.write(QStringLiteral("VEK.Ini"), settings);
        home.write(QStringLiteral("Definitions.Ini"), layout);
        start();
    }
    // Builds the card again in the same window, as opposed to a new start. The end of the program
    // arrives as an exception and is turned into the flag, so that a test can go on to check it.
    void rerun() {
        try {
            win().frame->Initialize();
        } catch (const forms::ProgramEnd&) {
            ended = true;
        }
    }
    // Counts by title, because other message boxes may stand in the same script.
    int asked(const QString& title) const {
        int n = 0;
        for (const auto& a : prompts.script.asked) n += a.title == title ? 1 : 0;
        return n;
    }
    // Fields count from 1, since element 0 is the template control. The records of a parsed file
    // count from 0, hence the i - 1 wherever the two are compared.
    forms::Label& mark(int i) { return (*win().ui->AMark)(i); }
    forms::Label& text(int i) { return (*win().ui->AText)(i); }
    // Where a layout position lands: layout pixels times the scale times the twips per pixel.
    double at(double pixels, double scale) const {
        // Worked in single precision, with the density of the running window, so it needs a
        // started one. At zoom level 4 and 15 twips per pixel, layout pixel 100 lands at 100 x
        // 0.84975 x 15, about 1274.6 twips.
        return float(pixels) * float(scale) * float(w->scale.TwipsPerPixel);
    }
    // The kinds are 1 for checkmarks, 2 for circles and 3 for text, the sizes run from 1 to 3, and
    // edge 1 shifts Left while edge 2 shifts Top.
    double correction(int kind, int size, int edge) const { return w->layoutBuild->OffsetCorrections[kind][size][edge]; }
};

struct Expected {
    int kind;  // glyph kind of the correction table
    int size;  // size index of the font and the correction
};

// Marks of the small layouts: checkmark small, red checkmark medium, blue circle small, large
// checkmark, large circle. At 15 twips per pixel a circle takes the medium size whatever its code.
Expected markAt(int i, int tpp) {
    // Marks 3 and 5 are the circles. At 12 or 13 twips they follow their codes, 1 and 3, while at
    // 15 both answer with size 2. The default branch stands for mark 5, the last of the small
    // layouts.
    switch (i) {
        case 1: return {1, 1};
        case 2: return {1, 2};
        case 3: return {2, tpp == 15 ? 2 : 1};
        case 4: return {1, 3};
        default: return {2, tpp == 15 ? 2 : 3};
    }
}

// File and screen agree on 15 twips per pixel here, so no question is asked and each position is
// the plain scaling of the file's pixels, with no correction added.
TEST_F(LayoutBuildTest, EveryFieldLandsAtItsLayoutPixelsAt15) {
    const QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    startWith(layout, 15);
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0);
    EXPECT_EQ(m.scale.origtwips, 15);
    const app::LayoutFile file = parse(layout);
    const double scale = kScaleAtLevel4;
    // Every position below is computed from this scale, so a wrong one stops the test here instead
    // of failing in each field.
    ASSERT_FLOAT_EQ(m.scale.MarkScale, float(scale));
    ASSERT_EQ(m.ui->AMark->UBound(), 5);
    // Indexed by size code. Codes start at 1, so slot 0 only fills the place.
    const double symbolSizes[4] = {0, m.scale.SymbolSizeSmall, m.scale.SymbolSizeMedium, m.scale.SymbolSizeLarge};
    // Indexed by the colour code of the record: 1 is black, 2 red and 3 blue.
    const long colours[4] = {0, 0, m.pens.PenRed, m.pens.PenBlue};
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const app::MarkRecord& r = file.marks[std::size_t(i - 1)];
        forms::Label& l = mark(i);
        EXPECT_EQ(l.Container(), m.ui->P1);
        EXPECT_NEAR(l.Left(), at(r.left, scale), 1e-2);
        EXPECT_NEAR(l.Top(), at(r.top, scale), 1e-2);
        EXPECT_EQ(l.Caption(), QString(QChar(r.symbol)));
        EXPECT_EQ(l.font().Name, QStringLiteral("Wingdings"));
        EXPECT_FLOAT_EQ(l.font().Size, symbolSizes[markAt(i, 15).size]);
        // Symbol 252 is the checkmark and is shown bold; the circles, symbol 161, are not.
        EXPECT_EQ(l.font().Bold, r.symbol == 252);
        EXPECT_EQ(l.ForeColor(), colours[r.color]);
        EXPECT_GT(l.Width(), 0);
        EXPECT_GT(l.Height(), 0);
        EXPECT_FALSE(l.Visible());  // unticked
    }
    // These are the codes as the file gives them. Marks 3 and 5 keep 1 and 3 although both circles
    // are shown in the medium size at this density. Slot 0 belongs to no mark.
    EXPECT_EQ(m.layout.MarkSizeCodes, (std::vector<int>{0, 1, 2, 1, 3, 3}));
    EXPECT_EQ(m.layoutBuild->FirstLargeMark, 4);
    EXPECT_DOUBLE_EQ(m.scale.CopyrightTop, mark(4).Top() + mark(4).Height() - 8 * 15);

    // Clearing the card at start-up sets every field's bold flag from the Boldface option; a rebuild
    // without it shows the layout's own.
    rerun();
    ASSERT_FALSE(ended);
    ASSERT_EQ(m.ui->AText->UBound(), 4);
    const double textSizes[4] = {0, m.scale.TextSizeSmall, m.scale.TextSizeMedium, m.scale.TextSizeLarge};
    // Half the field's size, in whole pixels: the text sizes at this scale are 9, 12 and 15 points
    // (12, 16 and 20 pixels), so the strips take 6, 8 and 10 pixels.
    const double kStripSizes[4] = {0, 4.5, 6.0, 7.5};
    // The text fields are checked together with their highlight strips, because each strip is
    // placed from the finished position and size of its field.
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const app::TextRecord& r = file.texts[std::size_t(i - 1)];
        forms::Label& t = text(i);
        EXPECT_EQ(t.Container(), m.ui->P1);
        EXPECT_NEAR(t.Left(), at(r.left, scale), 1e-2);
        EXPECT_NEAR(t.Top(), at(r.top, scale), 1e-2);
        EXPECT_NEAR(t.Width(), at(r.width, scale), 1e-2);
        EXPECT_FLOAT_EQ(t.font().Size, textSizes[r.sizeCode]);
        // Bold begins more than 2 points above the small size. With sizes of 9, 12 and 15 points
        // the limit is 11, so medium and large fields are bold and small ones are not.
        EXPECT_EQ(t.font().Bold, textSizes[r.sizeCode] > m.scale.TextSizeSmall + 2);
        // Alignment 2 is centred.
        EXPECT_EQ(t.Alignment(), 2);
        EXPECT_EQ(t.ForeColor(), colours[r.color]);
        EXPECT_TRUE(t.Visible());
        EXPECT_GT(t.Height(), 0);
        forms::Label& strip = (*m.ui->Highlight)(i);
        EXPECT_EQ(strip.Caption(), QStringLiteral("    "));
        // The strip is inset by 2 pixels on the left and is 4 pixels narrower, which leaves 2 on
        // the right as well. It starts one pixel below the field's top and covers 67 percent of
        // its height.
        EXPECT_DOUBLE_EQ(strip.Left(), t.Left() + 2 * 15);
        EXPECT_DOUBLE_EQ(strip.Top(), t.Top() + 15);
        EXPECT_DOUBLE_EQ(strip.Width(), t.Width() - 4 * 15);
        EXPECT_DOUBLE_EQ(strip.Height(), 0.67 * t.Height());
        EXPECT_DOUBLE_EQ(strip.font().Size, kStripSizes[r.sizeCode]);
        EXPECT_FALSE(strip.Visible());
        EXPECT_EQ(strip.BackStyle(), 1);
        EXPECT_EQ(strip.BackColor(), forms::RGB(255, 255, 0));
    }
    EXPECT_EQ(m.layout.TextSizeCodes, (std::vector<int>{0, 1, 2, 3, 1}));
    EXPECT_EQ(m.doc.NamesField, 3);
    // The height limit shrinks with the card: 900 twips, or 60 pixels at this density, apply when
    // P1 is as wide as PBase.
    EXPECT_LE(text(3).Height(), 900.0 * m.ui->P1->Width() / m.ui->PBase->Width());

    // Each entry names the field that follows its index, and the size is asserted first because
    // slots up to 1004 are read. The chain runs 1, 2, 4, 1001, 1002, 1004 and back to 1. Field 3
    // is not part of it, so its entry stays 0.
    ASSERT_EQ(m.layout.TabSequence.size(), 1006u);
    EXPECT_EQ(m.layout.TabSequence[1], 2);
    EXPECT_EQ(m.layout.TabSequence[2], 4);
    EXPECT_EQ(m.layout.TabSequence[4], 1001);
    EXPECT_EQ(m.layout.TabSequence[1001], 1002);
    EXPECT_EQ(m.layout.TabSequence[1002], 1004);
    EXPECT_EQ(m.layout.TabSequence[1004], 1);
    EXPECT_EQ(m.layout.TabSequence[3], 0);

    // The same layout at the same density is not re-saved.
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), layout);
}

// The parameter is the density of the screen, in twips per pixel, while the layout file stays the
// one made at 15.
class OtherDensity : public LayoutBuildTest, public ::testing::WithParamInterface<int> {};

TEST_P(OtherDensity, LayoutOf15IsCorrectedAndTheQuestionIsAskedOncePerRun) {
    const int tpp = GetParam();
    const QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    // One answer is scripted, No, which keeps the layout and lets the start go on with corrected
    // positions.
    prompts.script.msgAnswers = {platform::vbNo};
    startWith(layout, tpp);
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    ASSERT_EQ(asked(QStringLiteral("VEK Configuration error")), 1);
    const auto& question = prompts.script.asked.front();
    EXPECT_EQ(question.style, platform::vbYesNo | platform::vbExclamation);
    EXPECT_TRUE(question.text.startsWith(QStringLiteral(
        "The screen fonts have changed since the last time you used VEK, so checkmarks, circles, and text will "
        "not line up properly on the card.\r\n\r\nVEK can update itself")));
    EXPECT_TRUE(question.text.endsWith(QStringLiteral("(click 'Yes' and then restart VEK)?")));

    // The correction: the file's offset in twips at this density, scaled by the density ratio, less
    // what this screen measures.
    const float ratio = float(tpp) / 15.0f;
    EXPECT_FLOAT_EQ(m.layoutBuild->ratio(), ratio);
    const app::LayoutFile file = parse(layout);
    for (int k = 1; k <= 3; ++k)
        for (int s = 1; s <= 3; ++s)
            for (int e = 1; e <= 2; ++e)
                EXPECT_FLOAT_EQ(float(correction(k, s, e)),
                                float(file.charOffsets.at(k, s, e) * tpp) * ratio - float(m.layout.CharOffsets[k][s][e]))
                    << k << s << e;
    const double scale = kScaleAtLevel4;
    ASSERT_FLOAT_EQ(m.scale.MarkScale, float(scale));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const app::MarkRecord& r = file.marks[std::size_t(i - 1)];
        // The correction must be the one for the size really shown, so kind and size come from
        // markAt and not from the record's own size code.
        const Expected x = markAt(i, tpp);
        EXPECT_NEAR(mark(i).Left(), at(r.left, scale) + correction(x.kind, x.size, 1), 1e-3);
        EXPECT_NEAR(mark(i).Top(), at(r.top, scale) + correction(x.kind, x.size, 2), 1e-3);
    }
    // At this density a circle takes its own size.
    EXPECT_FLOAT_EQ(mark(3).font().Size, m.scale.SymbolSizeSmall);
    EXPECT_FLOAT_EQ(mark(5).font().Size, m.scale.SymbolSizeLarge);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const app::TextRecord& r = file.texts[std::size_t(i - 1)];
        const int size = r.sizeCode;
        // Text fields use kind 3 of the correction table, with the record's size code unchanged.
        EXPECT_NEAR(text(i).Left(), at(r.left, scale) + correction(3, size, 1), 1e-3);
        EXPECT_NEAR(text(i).Top(), at(r.top, scale) + correction(3, size, 2), 1e-3);
    }
    // The end of the run re-saved the layout for this density, so the next start asks nothing.
    const app::LayoutFile saved = parse(home.read(QStringLiteral("Definitions.Ini")));
    EXPECT_EQ(saved.screen.origtwips, tpp);

    // A rebuild in the same run never asks again, even when the file is again from another screen.
    home.write(QStringLiteral("Definitions.Ini"), layout);
    // Taken before the file made at 15 is put back and the card rebuilt. The same position
    // afterwards shows that the file was corrected again, although nobody was asked.
    const double left1 = mark(1).Left();
    rerun();
    ASSERT_FALSE(ended);
    EXPECT_EQ(asked(QStringLiteral("VEK Configuration error")), 1);
    EXPECT_NEAR(mark(1).Left(), left1, 1e-3);
}

// The suffix uses an underscore because test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Densities, OtherDensity, ::testing::Values(12, 13),
    [](const ::testing::TestParamInfo<int>& i) { return "tpp_" + std::to_string(i.param); });

// Yes moves the user's layout to Definitions.old and ends the program, which leaves no layout for
// the next start to find. The older backup written first shows that an existing Definitions.old is
// replaced and does not stop the move.
TEST_F(LayoutBuildTest, FontChangeAnsweredYesKeepsTheLayoutAsBackupAndEnds) {
    const QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    home.write(QStringLiteral("Definitions.old"), "older backup\r\n");
    prompts.script.msgAnswers = {platform::vbYes};
    startWith(layout, 12);
    EXPECT_TRUE(ended);
    EXPECT_EQ(asked(QStringLiteral("VEK Configuration error")), 1);
    EXPECT_FALSE(home.exists(QStringLiteral("Definitions.Ini")));
    EXPECT_EQ(home.read(QStringLiteral("Definitions.old")), layout);
}

TEST_F(LayoutBuildTest, ScreenRecordBelowFiveAsksAndIsTakenAsThisScreen) {
    QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    // A density of 0 in the screen record cannot be used as a divisor for the ratio. The program
    // asks the same question, and after No it takes the file as made for this screen, so the
    // corrections checked below are 0.
    layout.replace("\r\n15,28800\r\n", "\r\n0,28800\r\n");
    prompts.script.msgAnswers = {platform::vbNo};
    startWith(layout, 15);
    ASSERT_FALSE(ended);
    EXPECT_EQ(asked(QStringLiteral("VEK Configuration error")), 1);
    EXPECT_EQ(win().scale.origtwips, 15);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(correction(k, 1, 1), 0);
    const QByteArray trace = home.read(QStringLiteral("Trace.txt"));
    // The trace names both values: the 15 of this screen and the 0 that was read from the file.
    EXPECT_TRUE(trace.contains("Error in Initialize, step 1500 (check for zero divide or overflow): twips=15; origtwips=0"));
}

// The parameter is the density of the screen, which also selects the template by its file suffix.
class TemplateInstall : public LayoutBuildTest, public ::testing::WithParamInterface<int> {};

TEST_P(TemplateInstall, MissingLayoutComesFromTheTemplateOfTheDensityAndMakesAFirstRun) {
    const int tpp = GetParam();
    // All three templates are installed, so the right contents can come only from choosing the one
    // whose number matches the density.
    for (int n : {12, 13, 15})
        home.write(home.program() + QStringLiteral("/Definitions.Ini.%1").arg(n),
                   fixture(QStringLiteral("small-%1.ini").arg(n)));
    const QByteArray wanted = fixture(QStringLiteral("small-%1.ini").arg(tpp));
    // startWith is not used here because it would write a Definitions.Ini, and the point is to
    // start without one.
    forms::setTwipsPerPixelOverride(tpp);
    home.write(QStringLiteral("VEK.Ini"), kSettings);
    start();
    ASSERT_FALSE(ended);
    // The installed template was made for this very density, so the font question does not come
    // up.
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0);
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), wanted);
    EXPECT_EQ(win().ui->AMark->UBound(), 5);
    // A first run: fit-to-width on and written, the help shown.
    EXPECT_TRUE(win().menu(QStringLiteral("MFitScreenWidth")).Checked());
    EXPECT_TRUE(home.read(QStringLiteral("VEK.Ini")).contains("\r\nFit=1 "));
    EXPECT_TRUE(win().help->showing());
}

INSTANTIATE_TEST_SUITE_P(Densities, TemplateInstall, ::testing::Values(12, 13, 15),
    [](const ::testing::TestParamInfo<int>& i) { return "tpp_" + std::to_string(i.param); });

// With the program folder gone there is neither a layout nor a template to copy, so the start must
// end. Density 13 appears as the suffix of the file named in the message.
TEST_F(LayoutBuildTest, MissingTemplateGivesItsMessageAndEnds) {
    QDir(home.program()).removeRecursively();
    forms::setTwipsPerPixelOverride(13);
    home.write(QStringLiteral("VEK.Ini"), kSettings);
    start();
    EXPECT_TRUE(ended);
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 1);
    const auto& box = prompts.script.asked.back();
    EXPECT_EQ(box.style, platform::vbOKOnly | platform::vbExclamation);
    EXPECT_EQ(box.title, platform::applicationTitle());  // no title of its own
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("An original installation file named 'Definitions.Ini.13' is missing.\n"
                                                   "It should be in this folder: ") +
                                    home.program() + QStringLiteral("\n\nPlease reinstall VEK and try again.")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("\nand clicking the 'Install' button on that web page.\n\n")));
    EXPECT_FALSE(home.exists(QStringLiteral("Definitions.Ini")));
}

// One damaged layout: the text from is looked for in small-15.ini and replaced with to, and step
// is the number the error message must end with. The name becomes part of the test's name.
struct BadLayoutCase {
    const char* name;
    const char* from;
    const char* to;
    int step;
};
VEK_ROW_NAMES(BadLayoutCase, return caseName(row.name);)

class BadLayout : public LayoutBuildTest, public ::testing::WithParamInterface<BadLayoutCase> {};

TEST_P(BadLayout, NamesTheLayoutFileAndTheStep) {
    QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    // If the fixture no longer held this text, the replacement would change nothing and the test
    // would start on a good layout.
    ASSERT_TRUE(layout.contains(GetParam().from));
    layout.replace(GetParam().from, GetParam().to);
    // OK is the answer that has the damaged file deleted, as checked at the end.
    prompts.script.msgAnswers = {platform::vbOK};
    startWith(layout, 15);
    EXPECT_TRUE(ended);
    ASSERT_GE(prompts.script.count(QStringLiteral("msgbox")), 1);
    const QString text = prompts.script.asked.back().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The 'Definitions.Ini' file in '%1' contains errors.").arg(home.data())))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("and mention this Step#: %1").arg(GetParam().step))) << text.toStdString();
    // OK deletes the file, so that the next start installs the template again.
    EXPECT_FALSE(home.exists(QStringLiteral("Definitions.Ini")));
}

// The step numbers rise with the place of the damage in the file, from 1500 at the screen record
// to 2300 at the Tab order. Numbers out of range count as damage too: mark 9 of 5, text 7 of 4,
// and Tab entry 2000 in a table of 1006.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayout,
    ::testing::Values(BadLayoutCase{"screen_twips_not_a_number", "\r\n15,28800\r\n", "\r\nfifteen,28800\r\n", 1500},
                      BadLayoutCase{"character_offset_not_a_number", "2,20,3,25,", "2,x,3,25,", 1515},
                      BadLayoutCase{"mark_count_not_a_number", "\r\n5\r\n", "\r\nfive\r\n", 1900},
                      BadLayoutCase{"mark_top_not_a_number", "1,100,100,20,28,1,1,252,0", "1,100,abc,20,28,1,1,252,0", 2000},
                      BadLayoutCase{"mark_number_beyond_the_count", "1,100,100,20,28,1,1,252,0", "9,100,100,20,28,1,1,252,0", 2000},
                      BadLayoutCase{"text_count_not_a_number", "\r\n4\r\n", "\r\n-\r\n", 2100},
                      BadLayoutCase{"text_number_beyond_the_count", "4,400,340,150,20,3,1,0", "7,400,340,150,20,3,1,0", 2200},
                      BadLayoutCase{"tab_entry_beyond_the_table", "\r\n2,4\r\n", "\r\n2000,4\r\n", 2300}),
    RowName());

// A record whose number is within the count but not its own place is no error, unlike a number
// beyond the count, which ends the program.
TEST_F(LayoutBuildTest, RecordsOutOfPlaceArePassedOver) {
    QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    // Mark record 3 carries number 2 (it overwrites the size code of field 2), text record 2 number 1.
    layout.replace("3,300,100,32,34,3,1,161,0", "2,300,100,32,34,3,3,161,0");
    layout.replace("2,50,340,300,25,2,2,0", "1,50,340,300,25,2,2,0");
    startWith(layout, 15);
    ASSERT_FALSE(ended);
    // Slot 2 first received code 2 from its own record and then 3 from the third one, while slot 3
    // never got a value and stays 0.
    EXPECT_EQ(win().layout.MarkSizeCodes, (std::vector<int>{0, 1, 3, 0, 3, 3}));
    EXPECT_TRUE(mark(3).Caption().isEmpty());  // loaded, never set up
    // The second text record wrote its code 2 over the 1 of field 1. Field 2 is therefore never
    // set up and stays hidden, and the records after it are still placed.
    EXPECT_EQ(win().layout.TextSizeCodes[1], 2);
    EXPECT_FALSE(text(2).Visible());
    EXPECT_TRUE(text(3).Visible());
}

// Guards against a rebuild that goes on using layout data read earlier, both when the file changes
// and when it changes back.
TEST_F(LayoutBuildTest, EveryRebuildFollowsTheLayoutFileAsItStandsThen) {
    const QByteArray first = fixture(QStringLiteral("small-15.ini"));
    startWith(first, 15);
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    // Other positions and another Tab order, the file as long as before.
    QByteArray second = first;
    second.replace("1,100,100,20,28,1,1,252,0", "1,140,100,20,28,1,1,252,0");
    second.replace("4,400,340,150,20,3,1,0", "4,460,340,150,20,3,1,0");
    second.replace("\r\n2,4\r\n", "\r\n2,1\r\n");
    // Equal length with different contents is the hard case: a check of the file's size alone
    // would miss the change.
    ASSERT_EQ(second.size(), first.size());
    ASSERT_NE(second, first);
    // One zoom click with the file that is in place at the time and the layout pixels expected
    // from it.
    struct Step {
        const QByteArray* file;
        bool zoomIn;
        double markLeft, textLeft;
        int tabFrom2;
    };
    // Each file is built twice, once zooming in and once out, so it is met both right after a
    // change and unchanged. The last step returns to the first file, whose old values must come
    // back.
    const Step steps[] = {{&first, true, 100, 400, 4},
                          {&first, false, 100, 400, 4},
                          {&second, true, 140, 460, 1},
                          {&second, false, 140, 460, 1},
                          {&first, true, 100, 400, 4}};
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++n);
        // Written before the click, because the zoom handler is what rebuilds the card from the
        // file.
        home.write(QStringLiteral("Definitions.Ini"), *s.file);
        s.zoomIn ? m.view->MZoomIn_Click() : m.view->MZoomOut_Click();
        ASSERT_FALSE(ended);
        // The zoom changes the scales, so the expected positions use those in force after the
        // click. Marks and texts each have their own.
        EXPECT_NEAR(mark(1).Left(), at(s.markLeft, m.scale.MarkScale), 1e-2);
        EXPECT_NEAR(text(4).Left(), at(s.textLeft, m.scale.TextScale), 1e-2);
        ASSERT_GT(m.layout.TabSequence.size(), 2u);
        EXPECT_EQ(m.layout.TabSequence[2], s.tabFrom2);
    }
}

TEST_F(LayoutBuildTest, GlyphMetricsAreWholePixelsOfTheInk) {
    startWith(fixture(QStringLiteral("small-15.ini")), 15);
    ASSERT_FALSE(ended);
    const auto& off = win().layout.CharOffsets;
    const auto& ext = win().layout.CircleExtents;
    for (int k = 1; k <= 3; ++k)
        for (int s = 1; s <= 3; ++s) {
            SCOPED_TRACE(k * 10 + s);
            // The left edge of the ink is a whole number of pixels, a multiple of 15 twips. The
            // lower edge is the last twip of its pixel, so ink that fills 20 pixel rows gives 20 x
            // 15 - 1 = 299.
            EXPECT_EQ(std::fmod(off[k][s][1], 15.0), 0.0);
            EXPECT_EQ(std::fmod(off[k][s][2] + 1, 15.0), 0.0);  // one twip less than a whole pixel
            EXPECT_GT(off[k][s][2], 0);
        }
    // For circles the right and upper edges are measured as well. The right edge must lie beyond
    // the left one, and the top above the bottom, with positions counted downwards from 0.
    for (int s = 1; s <= 3; ++s) {
        EXPECT_GT(ext[s][1], off[2][s][1]);
        EXPECT_GE(ext[s][2], 0);
        EXPECT_LT(ext[s][2], off[2][s][2]);
    }
    EXPECT_GT(off[1][3][2], off[1][1][2]);  // bigger glyphs reach lower
    // The templates end without a caption.
    EXPECT_TRUE((*win().ui->AMark)(0).Caption().isEmpty());
    EXPECT_TRUE((*win().ui->AText)(0).Caption().isEmpty());
}

// Calibrate returns true when it finds no ink, and then leaves the caller's values as they were.
TEST_F(LayoutBuildTest, CalibrateFindsNoInkInABlank) {
    startWith(fixture(QStringLiteral("small-15.ini")), 15);
    ASSERT_FALSE(ended);
    forms::Label blank;
    blank.setCaption(QStringLiteral(" "));
    // Values no measurement is expected to give, so an untouched result can be told from a
    // measured one.
    double l = 77, b = 77, r = -1, t = -1;
    EXPECT_TRUE(win().layoutBuild->Calibrate(blank, l, b, r, t));
    EXPECT_EQ(l, 77);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(r, -1);
    forms::Label bar;
    bar.setCaption(QStringLiteral("|"));
    bar.setFontSize(20);
    // The same variables go in again, and now they are overwritten with real edges. The top is the
    // smaller number because positions grow downwards.
    EXPECT_FALSE(win().layoutBuild->Calibrate(bar, l, b, r, t));
    EXPECT_GT(r, l);
    EXPECT_LT(t, b);
}

// Measures one label again and again and changes one property at a time: size, colour, caption,
// weight. A result remembered for an earlier state would show as a wrong edge.
TEST_F(LayoutBuildTest, CalibrateMeasuresAgainWhateverChangesInTheGlyph) {
    startWith(fixture(QStringLiteral("small-15.ini")), 15);
    ASSERT_FALSE(ended);
    struct Ink {
        bool none;
        double l, b, r, t;
    };
    auto measure = [&](const forms::Label& glyph) {
        // Each measurement starts from the same marker values, so edges left over from the one
        // before cannot pass for new ones.
        Ink ink{false, 77, 77, -1, -1};
        // Calibrate takes a label it may change, hence the cast; the labels handed in are not
        // const themselves.
        ink.none = win().layoutBuild->Calibrate(const_cast<forms::Label&>(glyph), ink.l, ink.b, ink.r, ink.t);
        return ink;
    };
    forms::Label bar;
    bar.setCaption(QStringLiteral("|"));
    bar.setFontSize(20);
    const Ink first = measure(bar);
    ASSERT_FALSE(first.none);
    const Ink again = measure(bar);
    EXPECT_EQ(again.l, first.l);
    EXPECT_EQ(again.b, first.b);
    EXPECT_EQ(again.r, first.r);
    EXPECT_EQ(again.t, first.t);
    bar.setFontSize(40);
    const Ink bigger = measure(bar);
    EXPECT_GT(bigger.b, first.b);
    EXPECT_GT(bigger.b - bigger.t, first.b - first.t);
    // In the background colour of PTest the bar is drawn but cannot be seen, so the measurement
    // must report no ink. This shows that the colour counts as well as the shape.
    bar.setForeColor(win().ui->PTest->BackColor());
    const Ink unseen = measure(bar);
    EXPECT_TRUE(unseen.none);
    EXPECT_EQ(unseen.l, 77);
    bar.setForeColor(0);
    bar.setCaption(QStringLiteral("_"));
    const Ink low = measure(bar);
    ASSERT_FALSE(low.none);
    // An underscore has its ink near the base line, so its top lies lower than that of the bar at
    // the same size.
    EXPECT_GT(low.t, bigger.t);
    bar.setCaption(QStringLiteral("|"));
    bar.setFontBold(true);
    const Ink bold = measure(bar);
    // Compared with bigger, which is the same bar at the same size in normal weight. Equal widths
    // are accepted, because a bold face need not give a wider bar in whole pixels.
    EXPECT_GE(bold.r - bold.l, bigger.r - bigger.l);
}

// With the option on, checkmarks show symbol 110 in normal weight, and circles keep their symbol
// 161.
TEST_F(LayoutBuildTest, FillInCheckmarksShowAndMeasureTheFilledSquare) {
    startWith(fixture(QStringLiteral("small-15.ini")), 15, "Fillincheckmarks=1\r\n");
    ASSERT_FALSE(ended);
    EXPECT_EQ(mark(1).Caption(), QString(QChar(110)));
    EXPECT_FALSE(mark(1).font().Bold);
    EXPECT_EQ(mark(3).Caption(), QString(QChar(161)));
    // A label of its own with the font, size and symbol of a small filled mark. Its measured left
    // and lower edges must equal the stored offsets of kind 1, size 1, which shows that the stored
    // offsets follow the symbol shown and not the checkmark.
    forms::Label square;
    square.setFontName(QStringLiteral("Wingdings"));
    square.setFontSize(win().scale.SymbolSizeSmall);
    square.setCaption(QString(QChar(110)));
    double l = 0, b = 0, r = 0, t = 0;
    ASSERT_FALSE(win().layoutBuild->Calibrate(square, l, b, r, t));
    EXPECT_EQ(win().layout.CharOffsets[1][1][1], l);
    EXPECT_EQ(win().layout.CharOffsets[1][1][2], b);
}

TEST_F(LayoutBuildTest, SaveDesignWritesWhatTheControlsHold) {
    const QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    startWith(layout, 15);
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    // These three are set to non-default values so that the checks after the save can see it reset
    // them.
    m.doc.Modified = true;
    m.edit.origindex = 2;
    m.layout.LayoutChanged = true;
    m.designer->MSaveShapes_Click();
    EXPECT_FALSE(m.doc.Modified);
    EXPECT_EQ(m.edit.origindex, 0);
    EXPECT_FALSE(m.layout.LayoutChanged);

    const QByteArray bytes = home.read(QStringLiteral("Definitions.Ini"));
    EXPECT_TRUE(bytes.contains("\r\n' Program version: 1.1.29(00)\r\n"));
    const app::LayoutFile saved = parse(bytes);
    const app::LayoutFile original = parse(layout);
    EXPECT_EQ(saved.screen.origtwips, 15);
    EXPECT_EQ(saved.textFont.name, QStringLiteral("Arial"));
    // Font sizes are written as they would be at a scale factor of 1, so the size on screen is
    // divided by the factor. The decimal sign is the one of the system's locale.
    EXPECT_EQ(saved.textFont.small, app::formatFontSize(m.scale.TextSizeSmall / m.scale.ScaleFactor,
                                                        QLocale::system().decimalPoint().at(0)));
    EXPECT_EQ(saved.marksFont.name, QStringLiteral("Wingdings"));
    // The controls and the table hold twips and the file holds pixels, so the offsets are compared
    // after the same conversion that px makes.
    for (int k = 1; k <= 3; ++k)
        for (int s = 1; s <= 3; ++s)
            for (int e = 1; e <= 2; ++e)
                EXPECT_EQ(saved.charOffsets.at(k, s, e), app::px(m.layout.CharOffsets[k][s][e], 15));
    ASSERT_EQ(saved.marks.size(), original.marks.size());
    for (std::size_t i = 0; i < saved.marks.size(); ++i) {
        SCOPED_TRACE(i);
        // Left and top went from the file's pixels to scaled twips and back again, and must return
        // without being off by one.
        EXPECT_EQ(saved.marks[i].left, original.marks[i].left);
        EXPECT_EQ(saved.marks[i].top, original.marks[i].top);
        // A mark's width is compared with what its control has now, not with the original record;
        // the text fields below must give back the width of the original.
        EXPECT_EQ(saved.marks[i].width, app::px(mark(int(i) + 1).Width() / m.scale.MarkScale, 15));
        EXPECT_EQ(saved.marks[i].color, original.marks[i].color);
        EXPECT_EQ(saved.marks[i].sizeCode, original.marks[i].sizeCode);
        EXPECT_EQ(saved.marks[i].symbol, original.marks[i].symbol);
    }
    ASSERT_EQ(saved.texts.size(), original.texts.size());
    for (std::size_t i = 0; i < saved.texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved.texts[i].left, original.texts[i].left);
        EXPECT_EQ(saved.texts[i].top, original.texts[i].top);
        EXPECT_EQ(saved.texts[i].width, original.texts[i].width);
        EXPECT_EQ(saved.texts[i].color, original.texts[i].color);
        EXPECT_EQ(saved.texts[i].sizeCode, original.texts[i].sizeCode);
    }
    EXPECT_EQ(saved.TabSequence, original.TabSequence);
}

// The same layout is saved from a small and a large picture of the card, and both files must
// agree.
TEST_F(LayoutBuildTest, SavedPositionsDoNotDependOnTheZoom) {
    startWith(fixture(QStringLiteral("small-15.ini")), 15, "Zoom=5\r\n");
    ASSERT_FALSE(ended);
    win().designer->MSaveShapes_Click();
    const app::LayoutFile half = parse(home.read(QStringLiteral("Definitions.Ini")));
    win().zoom.ZoomIndex = 11;
    win().settings->IniWrite();  // as a rebuild does, so that the settings read back carry the zoom
    rerun();
    ASSERT_FALSE(ended);
    // Proves that the rebuild took up the new zoom. Without it the test could compare two saves
    // made at the same scale.
    EXPECT_GT(win().scale.ScaleFactor, 1.9);
    win().designer->MSaveShapes_Click();
    const app::LayoutFile full = parse(home.read(QStringLiteral("Definitions.Ini")));
    ASSERT_EQ(half.marks.size(), full.marks.size());
    for (std::size_t i = 0; i < half.marks.size(); ++i) {
        // One layout pixel of difference is allowed for the rounding at each zoom.
        EXPECT_NEAR(half.marks[i].left, full.marks[i].left, 1);
        EXPECT_NEAR(half.marks[i].top, full.marks[i].top, 1);
    }
    for (std::size_t i = 0; i < half.texts.size(); ++i) {
        EXPECT_NEAR(half.texts[i].left, full.texts[i].left, 1);
        EXPECT_NEAR(half.texts[i].width, full.texts[i].width, 1);
    }
}

// The save fails in two ways, first while the contents are put together and then at the file
// itself. Both times the old layout must stay byte for byte.
TEST_F(LayoutBuildTest, FailedSaveKeepsThePreviousFileWhole) {
    const QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    startWith(layout, 15);
    ASSERT_FALSE(ended);
    win().doc.Modified = true;
    win().layout.TabSequence.clear();  // the tab table is missing
    win().designer->MSaveShapes_Click();
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), layout);
    // The design still counts as modified, so the unsaved changes are not forgotten.
    EXPECT_TRUE(win().doc.Modified);
    EXPECT_TRUE(home.read(QStringLiteral("Trace.txt")).contains("Error in MSaveShapes 9, Subscript out of range"));

    // A file that cannot be written at all.
    win().layout.TabSequence.assign(1, 0);
    const QString data = win().paths.DataFolder;
    win().paths.DataFolder = home.home() + QStringLiteral("/no such folder");
    win().designer->MSaveShapes_Click();
    win().paths.DataFolder = data;
    EXPECT_TRUE(home.read(QStringLiteral("Trace.txt")).contains("Error in MSaveShapes 75, "));
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), layout);
}

TEST_F(LayoutBuildTest, CheckpointWritesTheLayoutInMemoryAndRestoresTheUsersFile) {
    const QByteArray layout = fixture(QStringLiteral("small-15.ini"));
    startWith(layout, 15);
    ASSERT_FALSE(ended);
    // 300 twips are 20 pixels on the screen, or about 23.5 layout pixels at this scale. The mark
    // therefore moves from 100 to about 123, clearly past the 110 tested below.
    mark(1).Move(mark(1).Left() + 300, mark(1).Top());
    // The user's file is set aside as $$TempDef.Ini, and Definitions.Ini now holds the layout as
    // the controls have it.
    win().layoutBuild->CheckPointShapes();
    EXPECT_EQ(home.read(QStringLiteral("$$TempDef.Ini")), layout);
    const app::LayoutFile inForce = parse(home.read(QStringLiteral("Definitions.Ini")));
    EXPECT_GT(inForce.marks[0].left, 110);
    // A second checkpoint while one is in force keeps the user's file.
    win().layoutBuild->CheckPointShapes();
    EXPECT_EQ(home.read(QStringLiteral("$$TempDef.Ini")), layout);
    // Puts the user's file back and removes the copy, so its absence afterwards means that no
    // checkpoint is in force.
    win().layoutBuild->RestoreShapes();
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), layout);
    EXPECT_FALSE(home.exists(QStringLiteral("$$TempDef.Ini")));
    // Without a checkpoint nothing happens.
    win().layoutBuild->RestoreShapes();
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), layout);
}

TEST_F(LayoutBuildTest, CheckpointLeftByACrashIsPutBackAtStartUp) {
    const QByteArray users = fixture(QStringLiteral("small-15.ini"));
    // The layout left in force differs from the user's in the first mark, 150 in place of 100, so
    // the two can be told apart on the card as well as in the files.
    QByteArray temporary = users;
    temporary.replace("1,100,100,20,28,1,1,252,0", "1,150,100,20,28,1,1,252,0");
    home.write(QStringLiteral("$$TempDef.Ini"), users);
    startWith(temporary, 15);
    ASSERT_FALSE(ended);
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), users);
    EXPECT_FALSE(home.exists(QStringLiteral("$$TempDef.Ini")));
    // The mark stands at about 1274.6 twips and not at the 1911.9 of the temporary layout, so the
    // user's file was put back before the card was built.
    EXPECT_NEAR(mark(1).Left(), at(100, kScaleAtLevel4), 1e-2);
}

TEST_F(LayoutBuildTest, NewerTemplateOkKeepsTheUsersLayoutAndInstallsTheTemplate) {
    const QByteArray users = fixture(QStringLiteral("small-15.ini"));
    QByteArray shipped = users;
    // Only the version line differs. As numbers, 1.2.0 is newer than 1.1.29, and that alone brings
    // up the update.
    shipped.replace("' Program version: 1.1.29(00)", "' Program version: 1.2.0");
    home.write(home.program() + QStringLiteral("/Definitions.Ini.15"), shipped);
    prompts.script.msgAnswers = {platform::vbOK};
    startWith(users, 15);
    ASSERT_FALSE(ended);
    ASSERT_EQ(asked(QStringLiteral("VEK Update")), 1);
    const auto& box = prompts.script.asked.front();
    EXPECT_EQ(box.text, QStringLiteral("The new version of VEK needs to update the 'Definitions.Ini' file.  This will not "
                                       "affect your existing cards.  Please click 'OK' to continue"));
    EXPECT_EQ(box.style, platform::vbOKCancel | platform::vbInformation);
    // The user's layout becomes the backup before the template takes its place, so nothing in it
    // is lost.
    EXPECT_EQ(home.read(QStringLiteral("Definitions.old")), users);
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), shipped);
    EXPECT_TRUE(win().menu(QStringLiteral("MFitScreenWidth")).Checked());  // a first run
}

TEST_F(LayoutBuildTest, NewerTemplateCancelChangesNothing) {
    const QByteArray users = fixture(QStringLiteral("small-15.ini"));
    QByteArray shipped = users;
    shipped.replace("' Program version: 1.1.29(00)", "' Program version: 1.2.0");
    home.write(home.program() + QStringLiteral("/Definitions.Ini.15"), shipped);
    // Cancel answers the update question and OK closes the notice that follows it.
    prompts.script.msgAnswers = {platform::vbCancel, platform::vbOK};
    startWith(users, 15);
    ASSERT_FALSE(ended);
    // Asserted because the second box is read by its index just below.
    ASSERT_EQ(prompts.script.count(QStringLiteral("msgbox")), 2);
    EXPECT_EQ(prompts.script.asked[1].text,
              QStringLiteral("No changes made, but VEK may not work properly until you complete this update."));
    EXPECT_EQ(prompts.script.asked[1].style, platform::vbOKOnly);
    EXPECT_EQ(home.read(QStringLiteral("Definitions.Ini")), users);
    // With no update there is no backup either, and the start goes on with the user's layout.
    EXPECT_FALSE(home.exists(QStringLiteral("Definitions.old")));
}

// Runs the template from the source tree, not a small fixture, through a whole start, to see that
// each of its fields ends up on the card.
TEST_F(LayoutBuildTest, TheFullCardTemplatePlacesEveryField) {
    const QString templ = QStringLiteral(VEK_SOURCE_DIR "/resources/Definitions.Ini.15");
    QFile f(templ);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const app::LayoutFile file = parse(bytes);
    startWith(bytes, 15, "Zoom=11\r\n");  // the card at full size
    ASSERT_FALSE(ended);
    MainWindow& m = win();
    EXPECT_EQ(prompts.script.count(QStringLiteral("msgbox")), 0);
    ASSERT_EQ(m.ui->AMark->UBound(), int(file.marks.size()));
    ASSERT_EQ(m.ui->AText->UBound(), int(file.texts.size()));
    // Fields are placed relative to P1, so the card's rectangle starts at 0, 0 whatever P1's own
    // position is.
    const QRectF card(0, 0, m.ui->P1->Width(), m.ui->P1->Height());
    for (int i = 1; i <= m.ui->AMark->UBound(); ++i) {
        EXPECT_FALSE(mark(i).Caption().isEmpty()) << i;
        EXPECT_TRUE(card.contains(mark(i).rect())) << "mark " << i;
        // At scale 2 and 15 twips per pixel, layout pixel 100 lands at 3000 twips.
        EXPECT_NEAR(mark(i).Left(), at(file.marks[std::size_t(i - 1)].left, 2.0), 1e-2) << i;  // full size: scale 2
    }
    for (int i = 1; i <= m.ui->AText->UBound(); ++i) {
        EXPECT_TRUE(text(i).Visible()) << i;
        EXPECT_TRUE(card.contains(text(i).rect())) << "text " << i;
    }
    EXPECT_GT(m.doc.NamesField, 0);
    // VEK_RENDER_DIR set: the card with every mark shown, to look at.
    const QString dir = qEnvironmentVariable("VEK_RENDER_DIR");
    if (!dir.isEmpty()) {
        // This comes after all checks because it shows the marks and overwrites the captions. Each
        // text field shows its own number, so it can be found in the picture.
        for (int i = 1; i <= m.ui->AMark->UBound(); ++i) mark(i).setVisible(true);
        for (int i = 1; i <= m.ui->AText->UBound(); ++i) text(i).setCaption(QString::number(i));
        m.ui->P1->composed().save(dir + QStringLiteral("/all-marks.png"));
    }
}

}  // namespace
