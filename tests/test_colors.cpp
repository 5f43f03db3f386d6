// Pen colours: the standard scheme, the black scheme and one custom colour chosen on the colour
// panel, with the panel's swatches, sliders, number labels, OK and Cancel.
#include "card/palette.h"
#include "files/cardfiles.h"
#include "support/window_fixture.h"
#include "test_card_fixture.h"

#include <QPushButton>
#include <QScrollBar>
#include <set>

namespace {

// The scheme items are a menu array: item 0 is the standard scheme and item 1 the custom colour.
const QString kScheme = QStringLiteral("mcolorscheme");

// Gives a card whose colours are all known, so that a test can paint over them and then check that
// each field gets its own colour back. Clicks go through the real menu items and panel, and the
// results are read from the controls and from win().pens.
class ColorsTest : public cardfixture::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function. Going on would touch a
        // window that may not have been built.
        if (HasFatalFailure()) return;
        // A red suit symbol on text field 2 and the three templates in colours of their own.
        MainControls& c = *win().ui;
        // Element 0 of each array is the template and element 1 is loaded from it, so the new suit
        // symbol must exist before it can be coloured.
        c.SText->Load(1);
        (*c.SText)(1).setForeColor(win().pens.PenRed);
        // The standard lists are indexed by field number and are what the standard scheme is
        // restored from. They must agree with the colours set on the controls, here black for
        // template 0 and red for symbol 1.
        win().pens.StandardSymbolColors = {0, win().pens.PenRed};
        (*c.AMark)(0).setForeColor(0);
        (*c.AText)(0).setForeColor(0);
        // The templates were just set to black on the controls, so entry 0 of both lists has to
        // say the same.
        win().pens.StandardMarkColors[0] = 0;
        win().pens.StandardTextColors[0] = 0;
    }
    MainControls& ui() { return *win().ui; }
    forms::MenuItem& item(int i) { return win().menu(kScheme, i); }
    void choose(int i) { item(i).action()->trigger(); }
    // The middle of a swatch in panel pixels. Tests click the panel itself at this point, and the
    // panel finds out which label was hit.
    QPoint swatchPoint(int i) {
        const forms::Label& s = (*ui().ColorSample)(i);
        return QPoint(forms::toPx(s.Left() + s.Width() / 2), forms::toPx(s.Top() + s.Height() / 2));
    }
    QPoint idPoint(int i) {
        const forms::Label& s = (*ui().ColorID)(i);
        return QPoint(forms::toPx(s.Left() + s.Width() / 2), forms::toPx(s.Top() + s.Height() / 2));
    }
    // Every mark, text field and suit symbol, templates included, in one colour.
    void expectAll(long color) {
        for (forms::LabelArray* arr : {ui().AMark.get(), ui().AText.get(), ui().SText.get()})
            for (int i : arr->indexes()) EXPECT_EQ((*arr)(i).ForeColor(), color) << i;
    }
    // The expected colours come from the fixture's own tables and not from the lists in pens, so a
    // damaged list cannot confirm itself.
    void expectStandard() {
        for (const auto& f : cardfixture::marks()) EXPECT_EQ((*ui().AMark)(f.number).ForeColor(), f.color) << f.number;
        for (const auto& f : cardfixture::texts()) EXPECT_EQ((*ui().AText)(f.number).ForeColor(), f.color) << f.number;
        EXPECT_EQ((*ui().SText)(1).ForeColor(), win().pens.PenRed);
    }
};

TEST(ColorParts, RedGreenBlueOfAPackedValue) {
    // The packed value has red in the lowest byte: 128 + 64 * 256 + 255 * 65536 = 16728192. The
    // three parts differ, so a mix-up of bytes would show.
    const long c = forms::RGB(128, 64, 255);
    EXPECT_EQ(c, 16728192);
    EXPECT_EQ(Palette::red(c), 128);
    EXPECT_EQ(Palette::green(c), 64);
    EXPECT_EQ(Palette::blue(c), 255);
    // Read the same way, 8388608 is blue 128, 32768 is green 128, 160 is red 160, and 16512 is red
    // 128 with green 64.
    const long packed[6] = {0, 8388608, 32768, 16728192, 160, 16512};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Palette::swatchColor(i), packed[i]) << i;
}

TEST_F(ColorsTest, TheSampleTextIsNotClippedAtTheLargestTextSize) {
    struct Row {
        const char* name;
        double textSize;  // the card's small text size in points
    };
    for (const Row& r : {Row{"half size", 5.5}, Row{"reference", 11}, Row{"full size, big text", 28}}) {
        SCOPED_TRACE(r.name);
        // The size has to be set before the panel opens, as that is when the sample text gets its
        // font.
        win().scale.TextSizeSmall = r.textSize;
        choose(1);
        const forms::Label& sample = *ui().ColorText;
        forms::PictureBox& t = *ui().Testtext;
        // Testtext measures in its own font, so it takes the sample's font before the height is
        // compared.
        t.setFont(sample.font());
        EXPECT_LE(t.TextHeight(sample.Caption()), sample.Height()) << "at " << sample.font().Size << " points";
        EXPECT_LE(sample.Top() + sample.Height(), (*ui().ColorSample)(0).Top()) << "the sample runs under the swatches";
        // The sample follows the card's text size but may be made smaller to fit. At 5.5 points
        // there is room, so there the size must match exactly.
        EXPECT_LE(sample.font().Size, forms::realizedSize(r.textSize, win().scale.TwipsPerPixel));
        if (r.textSize <= 5.5) {
            EXPECT_DOUBLE_EQ(sample.font().Size, forms::realizedSize(r.textSize, win().scale.TwipsPerPixel));
        }
        // Cancel closes the panel, so the next round opens it afresh with its own text size.
        QTest::mouseClick(&win().ui->ColorBut(1), Qt::LeftButton);
    }
}

TEST_F(ColorsTest, CustomOpensThePanelAtTextFieldOnesColour) {
    (*ui().AText)(1).setForeColor(forms::RGB(10, 20, 30));
    choose(1);
    EXPECT_TRUE(ui().ColorPic->isVisible());
    EXPECT_FALSE(ui().P1->isVisible());
    EXPECT_TRUE(item(1).Checked());
    EXPECT_FALSE(item(0).Checked());
    // The scheme left behind is remembered when the panel opens, so that Cancel can go back to it.
    EXPECT_EQ(win().pens.PreviousScheme, 0);
    // The three parts are all different, so a slider tied to the wrong colour would be noticed.
    EXPECT_EQ(ui().ColorScroll(0).value(), 10);
    EXPECT_EQ(ui().ColorScroll(1).value(), 20);
    EXPECT_EQ(ui().ColorScroll(2).value(), 30);
    EXPECT_EQ(ui().ColorLabel->BackColor(), forms::RGB(10, 20, 30));
    EXPECT_EQ(ui().ColorText->ForeColor(), forms::RGB(10, 20, 30));
    EXPECT_EQ((*ui().ColorID)(0).Caption(), QStringLiteral("10"));
    EXPECT_EQ((*ui().ColorID)(2).Caption(), QStringLiteral("30"));
    // Centred in the window's client area.
    const forms::PictureBox& panel = *ui().ColorPic;
    // The panel measures 5235 by 5415 twips and half of the remaining space goes on each side. The
    // tolerance of 15 twips is one pixel at 96 dots per inch.
    EXPECT_NEAR(panel.Left(), (win().form->ScaleWidth() - 5235) / 2, 15);
    EXPECT_NEAR(panel.Top(), (win().form->ScaleHeight() - 5415) / 2, 15);
    // Six swatches, 60 twips apart, on the first opening; the panel is rounded.
    ASSERT_EQ(ui().ColorSample->UBound(), 5);
    for (int i = 1; i <= 5; ++i) {
        const forms::Label& s = (*ui().ColorSample)(i);
        // Swatches start at 180 twips and repeat every 810, so swatch 1 is at 990 and swatch 5 at
        // 4230.
        EXPECT_DOUBLE_EQ(s.Left(), 180 + i * 810.0);
        EXPECT_DOUBLE_EQ(s.Top(), 2160);
        EXPECT_TRUE(s.Visible());
        EXPECT_EQ(s.BackColor(), Palette::swatchColor(i));
    }
    // A window mask is what cuts the corners off; an empty one would mean a plain rectangle.
    EXPECT_FALSE(panel.mask().isEmpty());
}

TEST_F(ColorsTest, SwatchAndOkPaintEverythingInThatColourAndWriteTheSettings) {
    // Known text goes into the settings file first. If it is different after OK, the file has been
    // written.
    home.write(QStringLiteral("VEK.Ini"), "' before\r\n");
    choose(1);
    QTest::mouseClick(ui().ColorPic, Qt::LeftButton, Qt::NoModifier, swatchPoint(2));
    const long green = forms::RGB(0, 128, 0);
    EXPECT_EQ(ui().ColorLabel->BackColor(), green);
    EXPECT_EQ(ui().ColorScroll(1).value(), 128);
    EXPECT_EQ((*ui().ColorID)(1).Caption(), QStringLiteral("128"));
    // The X marks the swatch whose colour is showing, and the other five must have no caption.
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ((*ui().ColorSample)(i).Caption(), i == 2 ? QStringLiteral("X") : QString()) << i;
    QTest::mouseClick(&ui().ColorBut(0), Qt::LeftButton);
    EXPECT_EQ(win().pens.ColorScheme, green);
    expectAll(green);
    EXPECT_TRUE(item(1).Checked());
    EXPECT_TRUE(ui().P1->isVisible());
    EXPECT_FALSE(ui().ColorPic->isVisible());
    EXPECT_NE(home.read(QStringLiteral("VEK.Ini")), QByteArray("' before\r\n")) << "the settings file is rewritten";
}

TEST_F(ColorsTest, PureBlackIsStoredAsOneAndMarksSwatchZeroNextTime) {
    choose(1);
    QTest::mouseClick(ui().ColorPic, Qt::LeftButton, Qt::NoModifier, swatchPoint(0));
    QTest::mouseClick(&ui().ColorBut(0), Qt::LeftButton);
    // Zero in ColorScheme means the standard scheme, so a chosen black is stored as 1, the darkest
    // red, which looks the same. The panel must still treat 1 as swatch 0 on its next opening.
    EXPECT_EQ(win().pens.ColorScheme, 1);
    expectAll(1);
    choose(1);
    EXPECT_EQ(ui().ColorSample->UBound(), 5) << "the second showing makes no further swatches";
    EXPECT_EQ(ui().ColorLabel->BackColor(), 1);
    EXPECT_EQ((*ui().ColorSample)(0).Caption(), QStringLiteral("X"));
}

TEST_F(ColorsTest, NumberLabelsPickPureRedGreenAndBlue) {
    choose(1);
    const long pure[3] = {forms::RGB(255, 0, 0), forms::RGB(0, 255, 0), forms::RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(ui().ColorPic, Qt::LeftButton, Qt::NoModifier, idPoint(i));
        EXPECT_EQ(ui().ColorLabel->BackColor(), pure[i]);
        // Clicking a number label sets its own slider to 255 and the other two to 0, whatever they
        // were before.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ui().ColorScroll(k).value(), k == i ? 255 : 0);
    }
}

TEST_F(ColorsTest, SlidersComposeTheColourByThumbArrowTrackAndKeys) {
    choose(1);
    QScrollBar& r = ui().ColorScroll(0);
    QScrollBar& b = ui().ColorScroll(2);
    // Holding the slider down, moving it and letting go imitates a drag with the mouse.
    r.setSliderDown(true);
    r.setSliderPosition(200);  // the thumb dragged
    r.setSliderDown(false);
    EXPECT_EQ(ui().ColorLabel->BackColor() & 255, 200);
    EXPECT_EQ((*ui().ColorID)(0).Caption(), QStringLiteral("200"));
    r.triggerAction(QAbstractSlider::SliderSingleStepAdd);  // an arrow
    b.triggerAction(QAbstractSlider::SliderPageStepAdd);    // the track
    QTest::keyClick(&b, Qt::Key_Right);                      // the keyboard
    // The expected colour is put together from the sliders' own values, so the test does not
    // depend on how far a page step or an arrow key moves.
    const long expected = r.value() + 256L * ui().ColorScroll(1).value() + 65536L * b.value();
    EXPECT_EQ(r.value(), 201);
    EXPECT_EQ(ui().ColorLabel->BackColor(), expected);
    EXPECT_EQ(ui().ColorText->ForeColor(), expected);
    EXPECT_EQ((*ui().ColorID)(2).Caption(), QString::number(b.value()));
    QTest::mouseClick(&ui().ColorBut(0), Qt::LeftButton);
    EXPECT_EQ(win().pens.ColorScheme, expected) << "OK stores what the panel shows";
}

TEST_F(ColorsTest, CancelFromTheStandardSchemeChangesNothing) {
    choose(1);
    QTest::mouseClick(ui().ColorPic, Qt::LeftButton, Qt::NoModifier, swatchPoint(4));
    // The known text is written after the panel has opened and a swatch was tried, so a later
    // change to the file comes from Cancel.
    home.write(QStringLiteral("VEK.Ini"), "' before\r\n");
    QTest::mouseClick(&ui().ColorBut(1), Qt::LeftButton);
    EXPECT_TRUE(item(0).Checked());
    EXPECT_FALSE(item(1).Checked());
    EXPECT_EQ(win().pens.ColorScheme, 0);
    // The swatch click changed the panel alone. The fields keep their colours until OK.
    expectStandard();
    EXPECT_TRUE(ui().P1->isVisible());
    EXPECT_FALSE(ui().ColorPic->isVisible());
    EXPECT_NE(home.read(QStringLiteral("VEK.Ini")), QByteArray("' before\r\n")) << "the scheme is written again";
}

TEST_F(ColorsTest, CancelWhileACustomColourIsInForceKeepsIt) {
    choose(1);
    QTest::mouseClick(ui().ColorPic, Qt::LeftButton, Qt::NoModifier, swatchPoint(3));
    QTest::mouseClick(&ui().ColorBut(0), Qt::LeftButton);
    const long violet = forms::RGB(128, 64, 255);
    choose(1);
    // The panel reads its opening colour from text field 1, which OK has just painted violet like
    // everything else.
    EXPECT_EQ(ui().ColorLabel->BackColor(), violet) << "the panel opens at the pen in force";
    QTest::mouseClick(ui().ColorPic, Qt::LeftButton, Qt::NoModifier, swatchPoint(5));
    QTest::mouseClick(&ui().ColorBut(1), Qt::LeftButton);
    EXPECT_TRUE(item(1).Checked());
    // Cancel returns to the scheme in force when the panel opened, here the earlier custom colour
    // and not the standard scheme.
    EXPECT_EQ(win().pens.ColorScheme, violet);
    expectAll(violet);
    EXPECT_TRUE(ui().P1->isVisible());
    EXPECT_FALSE(ui().ColorPic->isVisible());
}

TEST_F(ColorsTest, BackToTheStandardSchemeRestoresEveryColourExactly) {
    choose(1);
    QTest::mouseClick(ui().ColorPic, Qt::LeftButton, Qt::NoModifier, swatchPoint(1));
    QTest::mouseClick(&ui().ColorBut(0), Qt::LeftButton);
    expectAll(forms::RGB(0, 0, 128));
    choose(0);
    EXPECT_TRUE(item(0).Checked());
    EXPECT_FALSE(item(1).Checked());
    EXPECT_EQ(win().pens.ColorScheme, 0);
    // Leaving the custom colour records item 1 as the previous scheme, just as opening the panel
    // from the standard scheme records item 0.
    EXPECT_EQ(win().pens.PreviousScheme, 1);
    expectStandard();
}

TEST_F(ColorsTest, AValueThatIsNoColourPaintsEverythingBlack) {
    // The largest colour is 16777215, with all three parts at 255. One more no longer fits into
    // three bytes, so the value is replaced by 1 and the fields are painted with plain 0.
    win().pens.ColorScheme = 16777216;
    item(0).setChecked(false);
    win().colors->SetGlobalColors();
    EXPECT_EQ(win().pens.ColorScheme, 1);
    EXPECT_TRUE(item(1).Checked());
    for (const auto& f : cardfixture::marks()) EXPECT_EQ((*ui().AMark)(f.number).ForeColor(), 0);
    for (const auto& f : cardfixture::texts()) EXPECT_EQ((*ui().AText)(f.number).ForeColor(), 0);
}

TEST_F(ColorsTest, StartUpSchemeTicksCustomWithoutThePanelOrAWrite) {
    home.write(QStringLiteral("VEK.Ini"), "' kept\r\n");
    // The flag tells the click handler that the scheme comes from the settings. It then ticks the
    // item and paints the card, but neither opens the panel nor writes the file.
    win().flags.Initializing = true;
    win().pens.ColorScheme = 32768;
    win().colors->mColorScheme_Click(win().pens.CustomSchemeIndex);
    win().flags.Initializing = false;
    EXPECT_TRUE(item(1).Checked());
    EXPECT_FALSE(ui().ColorPic->isVisible());
    EXPECT_TRUE(ui().P1->isVisible());
    EXPECT_EQ(home.read(QStringLiteral("VEK.Ini")), QByteArray("' kept\r\n"));
    expectAll(32768);
}

TEST_F(ColorsTest, SchemeIndexIsTheLastCheckedItem) {
    EXPECT_EQ(win().colors->ColorSchemeIndex(), 0);
    // Both items are ticked at this point, and the higher index wins. With none ticked the answer
    // falls back to 0, the standard scheme.
    item(1).setChecked(true);
    EXPECT_EQ(win().colors->ColorSchemeIndex(), 1);
    item(0).setChecked(false);
    item(1).setChecked(false);
    EXPECT_EQ(win().colors->ColorSchemeIndex(), 0);
}

TEST_F(ColorsTest, WithoutTextFieldOneThePanelStaysClosed) {
    // Text field 1 supplies the colour the panel opens with. Without it the choice is dropped and
    // the card stays in view.
    ui().AText->Unload(1);
    choose(1);
    EXPECT_FALSE(ui().ColorPic->isVisible());
    EXPECT_TRUE(ui().P1->isVisible());
}

// The whole road on the real layout: the choice is written to the settings file, the next start
// restores it, and the standard scheme brings back every field's own colour.
class ColorSchemeRestartTest : public WindowTest {
protected:
    // The old window is destroyed before start() builds the next, so whatever the new one knows
    // must have come from the files in the home folder.
    void restart() {
        w->Ended = true;
        w->close();
        w.reset();
        start();
        ASSERT_FALSE(ended);
    }
    // The colours are taken in index order, so two of these lists can be compared as a whole.
    std::vector<long> markColors() {
        std::vector<long> v;
        for (int i : win().ui->AMark->indexes()) v.push_back((*win().ui->AMark)(i).ForeColor());
        return v;
    }
};

TEST_F(ColorSchemeRestartTest, ChoiceIsWrittenAndRestoredAndStandardComesBackExactly) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    ASSERT_FALSE(ended);
    ASSERT_GT(win().ui->AMark->UBound(), 0) << "the layout has marks";
    const std::vector<long> standard = markColors();
    // If all marks had one colour, a restore that gave them a single pen would still pass. The
    // layout must therefore have at least two.
    ASSERT_GT(std::set<long>(standard.begin(), standard.end()).size(), 1u) << "the layout has pens of its own";
    win().menu(kScheme, 1).action()->trigger();
    ASSERT_TRUE(win().ui->ColorPic->isVisible());
    const forms::Label& swatch = (*win().ui->ColorSample)(4);
    QTest::mouseClick(win().ui->ColorPic, Qt::LeftButton, Qt::NoModifier,
                      QPoint(forms::toPx(swatch.Left() + 100), forms::toPx(swatch.Top() + 100)));
    QTest::mouseClick(&win().ui->ColorBut(0), Qt::LeftButton);
    // Swatch 4 is red 160 with no green or blue, so the packed number in the settings is simply
    // 160.
    EXPECT_TRUE(home.read(QStringLiteral("VEK.Ini")).contains("ColorScheme=160")) << home.read(QStringLiteral("VEK.Ini")).toStdString();

    restart();
    EXPECT_EQ(win().pens.ColorScheme, 160);
    EXPECT_TRUE(win().menu(kScheme, 1).Checked());
    EXPECT_FALSE(win().menu(kScheme, 0).Checked());
    EXPECT_FALSE(win().ui->ColorPic->isVisible()) << "start-up never opens the panel";
    for (long c : markColors()) EXPECT_EQ(c, 160);

    win().menu(kScheme, 0).action()->trigger();
    // The window was started with the custom colour in force, so the fields' own colours have to
    // come from the layout and not from what was on screen.
    EXPECT_EQ(markColors(), standard);
    EXPECT_TRUE(home.read(QStringLiteral("VEK.Ini")).contains("ColorScheme=0"));
    restart();
    EXPECT_TRUE(win().menu(kScheme, 0).Checked());
    EXPECT_EQ(markColors(), standard);
}

TEST_F(ColorSchemeRestartTest, AFirstRunWithACustomSchemeStillKnowsTheLayoutsColours) {
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\n");
    start();
    ASSERT_FALSE(ended);
    const std::vector<long> standard = markColors();
    ASSERT_GT(std::set<long>(standard.begin(), standard.end()).size(), 1u) << "the layout has pens of its own";
    // A custom scheme in the settings, and the layout file gone: the next start is a first run.
    w->Ended = true;
    w->close();
    w.reset();
    // The settings are written once the window is gone, so nothing it does while closing can
    // replace them.
    home.write(QStringLiteral("VEK.Ini"), "' settings\r\nColorScheme=160\r\n");
    QFile::remove(home.abs(QStringLiteral("Definitions.Ini")));
    start();
    ASSERT_FALSE(ended);
    ASSERT_TRUE(home.exists(QStringLiteral("Definitions.Ini")));
    for (long c : markColors()) EXPECT_EQ(c, 160);
    win().menu(kScheme, 0).action()->trigger();
    // The marks were already painted 160 when the window came up. They get their own colours back
    // only if those were recorded before the custom colour went on; otherwise the standard scheme
    // would be 160 throughout.
    EXPECT_EQ(markColors(), standard);
}

}  // namespace
