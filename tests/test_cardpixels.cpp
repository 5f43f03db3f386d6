// The card as the user sees it, pixel for pixel, at every zoom level: a filled card is composed
// (the card picture with every mark and text field on it, the time stamp left out) and its
// digest compared with a table made by an earlier build. A level reached a second time, from
// either side, must give the same pixels as the first visit.
#include "test_view_fixture.h"

#include "card/levelwarm.h"
#include "support/fixtures.h"

#include <QCryptographicHash>
#include <QImage>
#include <functional>
#include <map>

namespace {

class CardPixelsTest : public ViewWindowTest {
protected:
    // Something of every kind on the card: ticks, texts with suits and "&", bold, italic,
    // left-justified and right-justified fields, highlights, a partner.
    void fillFullCard() {
        MainWindow& w = win();
        MainControls& c = *w.ui;
        for (int i = 1; i <= c.AMark->UBound(); i += 3)
            if (c.AMark->exists(i)) (*c.AMark)(i).setVisible(true);
        for (int i = 1; i <= c.AText->UBound(); ++i) {
            if (!c.AText->exists(i)) continue;
            forms::Label& t = (*c.AText)(i);
            const QString text = i % 6 == 0 ? QStringLiteral("Weak 2^d, 2^h && 2^s; strong 2^c forcing to game %1").arg(i)
                                            : QStringLiteral("1^c %1 && 1NT").arg(i);
            t.setCaption(text);
            t.setTag(text);
            t.setFontBold(i % 5 == 0);
            t.setFontItalic(i % 7 == 0);
            if (i % 4 == 0) t.setAlignment(0);
            if (i % 9 == 0) t.setAlignment(1);
            if (i % 8 == 0 && c.Highlight->exists(i)) (*c.Highlight)(i).setVisible(true);
            w.texts->SetSym(i);
        }
        w.doc.PartnerName = QStringLiteral("Pat O'Neil");
        w.doc.PartnerNumber = QStringLiteral("N123");
        w.doc.CurrentCardName = QStringLiteral("Pixels");
        w.files->SetMod();
    }

    // "<what> <width>x<height> <sha1 of the pixels>": the card without its time stamp.
    QString digest(const QString& what) {
        MainControls& c = *win().ui;
        const bool stamp = c.Timestamp->Visible();
        c.Timestamp->setVisible(false);
        const QImage img = c.P1->composed().convertToFormat(QImage::Format_RGB32);
        c.Timestamp->setVisible(stamp);
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (int y = 0; y < img.height(); ++y)
            h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
        return QStringLiteral("%1 %2x%3 %4\n")
            .arg(what)
            .arg(img.width())
            .arg(img.height())
            .arg(QString::fromLatin1(h.result().toHex()));
    }

    // Every level from both sides and the fit; beforeStep runs before every step.
    void walkEveryLevel(const std::function<void()>& beforeStep) {
        startView();
        ASSERT_TRUE(layoutBuilt()) << "the full card's layout was not built";
        MainWindow& w = win();
        ASSERT_EQ(w.zoom.ZoomIndex, 4);
        fillFullCard();

        // Down to the smallest level, up to the largest, down again: every level seen at least
        // twice, reached from below and from above.
        std::map<int, QString> firstVisit;
        auto visit = [&] {
            const int level = w.zoom.ZoomIndex;
            const QString d = digest(QStringLiteral("level %1").arg(level));
            auto [it, fresh] = firstVisit.emplace(level, d);
            if (!fresh) {
                EXPECT_EQ(d.toStdString(), it->second.toStdString()) << "level " << level << " came back different";
            }
        };
        // The card as filled in has not been through a rebuild yet (its texts are not fitted):
        // the first picture is taken after one.
        while (w.zoom.ZoomIndex > 1) {
            beforeStep();
            w.view->MZoomOut_Click();
            visit();
        }
        while (w.zoom.ZoomIndex < 11) {
            beforeStep();
            w.view->MZoomIn_Click();
            visit();
        }
        while (w.zoom.ZoomIndex > 4) {
            beforeStep();
            w.view->MZoomOut_Click();
            visit();
        }
        ASSERT_EQ(firstVisit.size(), 11u);

        // The fit to the screen's width, on and off again.
        beforeStep();
        w.view->MFitScreenWidth_Click();
        ASSERT_TRUE(w.menu(QStringLiteral("MFitScreenWidth")).Checked());
        const QString fit = digest(QStringLiteral("fit width %1").arg(w.zoom.ZoomFactors[0], 0, 'f', 6));
        beforeStep();
        w.view->MFitScreenWidth_Click();
        visit();

        QString ordered;
        for (const auto& [level, d] : firstVisit) ordered += d;
        ordered += fit;
        expectGolden(ordered.toLatin1(), fixtureBytes(QStringLiteral("cardpixels.txt")), QStringLiteral("cardpixels.txt"));
    }
};

TEST_F(CardPixelsTest, EveryZoomLevelAndTheFitShowTheCardsPixelsAsBefore) { walkEveryLevel([] {}); }

// What the program makes ready while it is idle between two steps changes no pixel.
TEST_F(CardPixelsTest, IdleTimeBetweenTheStepsLeavesEveryLevelsPixelsAsBefore) {
    walkEveryLevel([this] {
        LevelWarmer& warmer = win().view->warmer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !warmer.pending(); }, 10000)) << "the idle work did not end";
    });
}

}  // namespace
