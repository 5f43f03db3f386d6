#pragma once
// The real window on the full card's template, filled in, for the print pipeline's tests: what the
// user sees and keeps (zoom, fit, settings file, layout file, the card itself) is captured before a
// run and compared after it; printouts are rasterised with poppler and measured.
#include "app/layoutbuild.h"
#include "app/settings.h"
#include "print/printing.h"
#include "test_view_fixture.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace printtest {

// What a print run must leave exactly as it found it.
struct Snapshot {
    int zoomIndex = 0;
    double fitFactor = 0;
    bool fitWidth = false, fitHeight = false;
    QByteArray settings, layout;
    files::CardData card;
    QString name;
    bool modified = false;
    QStringList files;
};

// Runs a program and returns its standard output; empty when it cannot run.
inline QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return QByteArray();
    if (exitCode) *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

inline int pdfPages(const QString& pdf) {
    const QString text = QString::fromLatin1(run(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The first page of a PDF as an image at the given resolution.
inline QImage rasterise(const QString& pdf, int dpi) {
    const QString base = pdf + QStringLiteral(".page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                     QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

// The size in inches at which the first image of a PDF is drawn (its pixels over its resolution);
// an empty size when the PDF holds no image.
inline QSizeF drawnImageInches(const QString& pdf) {
    const QString text = QString::fromLatin1(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 14 || f[2] != QLatin1String("image")) continue;
        const double xppi = f[12].toDouble(), yppi = f[13].toDouble();
        if (xppi <= 0 || yppi <= 0) continue;
        return QSizeF(f[3].toDouble() / xppi, f[4].toDouble() / yppi);
    }
    return QSizeF();
}

// The smallest rectangle holding every pixel that is not (nearly) white.
inline QRect inkBounds(const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(row[x]) > 245 && qGreen(row[x]) > 245 && qBlue(row[x]) > 245) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline int countColour(const QImage& image, QRgb colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((row[x] & 0xffffff) == (colour & 0xffffff)) ++n;
    }
    return n;
}

// Pixels of two images of one size that differ clearly in any channel.
inline int differentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > 40 || std::abs(qGreen(p[col]) - qGreen(q[col])) > 40 ||
                std::abs(qBlue(p[col]) - qBlue(q[col])) > 40)
                ++n;
    }
    return n;
}

inline bool allGrey(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x])) return false;
    }
    return true;
}

}  // namespace printtest

class PrintWindowTest : public ViewWindowTest {
protected:
    void SetUp() override {
        // No test reaches a real printer: CUPS is out of reach unless a test starts a private server.
        qputenv("CUPS_SERVER", "/nonexistent/vek-test/cups.sock");
        pdf = home.home() + QStringLiteral("/printout.pdf");
        qputenv("VEK_PDF_OUTPUT", QFile::encodeName(pdf));
    }
    void TearDown() override {
        ViewWindowTest::TearDown();
        qunsetenv("VEK_PDF_OUTPUT");
    }

    // The full card, filled in: ticks in every ink colour, texts, a partner; named and modified.
    void startFilled() {
        startView("ColorScheme=0\r\n");
        ASSERT_TRUE(layoutBuilt());
        fillCard();
        MainWindow& w = win();
        MainControls& c = *w.ui;
        // One tick in each pen colour the layout uses.
        for (long colour : {w.pens.PenBlack, w.pens.PenRed, w.pens.PenBlue}) {
            for (int i = 1; i <= c.AMark->UBound(); ++i) {
                if (c.AMark->exists(i) && !(*c.AMark)(i).Visible() && (*c.AMark)(i).ForeColor() == colour) {
                    (*c.AMark)(i).setVisible(true);
                    break;
                }
            }
        }
        pump();
    }

    // The n-th printout of the built-in printer in this test: printout.pdf, "printout (2).pdf", ...
    QString printout(int n) const {
        return n <= 1 ? pdf : home.home() + QStringLiteral("/printout (%1).pdf").arg(n);
    }

    // The players' names line as printed on the first page of a PDF, rasterised at dpi: the card is
    // drawn from the printable area's corner at its drawn size, and the line stands where it stands
    // on the card.
    QImage namesBand(const QString& file, int dpi = 100) {
        MainWindow& w = win();
        const QImage page = printtest::rasterise(file, dpi);
        const QSizeF drawn = printtest::drawnImageInches(file);
        const forms::Label& line = (*w.ui->AText)(w.doc.NamesField);
        const double left = w.Myprinter.OffsetX / w.Myprinter.PixPerInchx;
        const double top = w.Myprinter.OffsetY / w.Myprinter.PixPerInchy;
        const double inchesPerTwip = drawn.height() / w.ui->P1->Height();
        const QRect band(int(left * dpi), int((top + line.Top() * inchesPerTwip) * dpi) - 2, int(drawn.width() * dpi),
                         int(line.Height() * inchesPerTwip * dpi) + 4);
        return page.copy(band);
    }

    // The narrow-page alerts asked so far.
    int alertsAsked() const {
        int n = 0;
        for (const auto& a : prompts.script.asked)
            if (a.kind == QLatin1String("msgbox") && a.title == QLatin1String("Orlentide Print Alert")) ++n;
        return n;
    }

    // The settings file as the program writes it, so that the files compared are the program's own.
    printtest::Snapshot snapshot() {
        MainWindow& w = win();
        if (!baselineWritten_) {
            w.settings->IniWrite();
            baselineWritten_ = true;
        }
        printtest::Snapshot s;
        s.zoomIndex = w.zoom.ZoomIndex;
        s.fitFactor = w.zoom.ZoomFactors[0];
        s.fitWidth = w.menu(QStringLiteral("MFitScreenWidth")).Checked();
        s.fitHeight = w.menu(QStringLiteral("MFitScreenHeight")).Checked();
        s.settings = home.read(QStringLiteral("VEK.Ini"));
        s.layout = home.read(QStringLiteral("Definitions.Ini"));
        s.card = card();
        s.name = w.doc.CurrentCardName;
        s.modified = w.doc.Modified;
        QDirIterator it(home.data(), QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QString f = QFileInfo(it.next()).fileName();
            if (f != QLatin1String("Trace.txt")) s.files << f;
        }
        s.files.sort();
        return s;
    }

    void expectUnchanged(const printtest::Snapshot& before) {
        const printtest::Snapshot after = snapshot();
        EXPECT_EQ(after.zoomIndex, before.zoomIndex);
        EXPECT_EQ(after.fitFactor, before.fitFactor);
        EXPECT_EQ(after.fitWidth, before.fitWidth);
        EXPECT_EQ(after.fitHeight, before.fitHeight);
        expectSameLines(after.settings, before.settings, "the settings file");
        expectSameLines(after.layout, before.layout, "the layout file");
        EXPECT_TRUE(after.card == before.card) << "the card changed";
        EXPECT_EQ(after.name, before.name);
        EXPECT_EQ(after.modified, before.modified);
        EXPECT_EQ(after.files, before.files) << "files were left behind or removed";
        EXPECT_FALSE(win().flags.Printing);
        EXPECT_TRUE(win().ui->P2->isHidden());
        EXPECT_TRUE(win().ui->P2->Picture().isNull());
    }

    // Byte for byte, reported by the first line that differs.
    static void expectSameLines(const QByteArray& after, const QByteArray& before, const char* what) {
        if (after == before) return;
        // The diagnostics block's memory figures change with every write of the settings file.
        auto lines = [](const QByteArray& text) {
            QList<QByteArray> out;
            for (const QByteArray& l : text.split('\n'))
                if (!(l.startsWith("'") && l.contains("Memory"))) out << l;
            return out;
        };
        const QList<QByteArray> a = lines(after), b = lines(before);
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QByteArray x = i < a.size() ? a[i] : QByteArray("<none>"), y = i < b.size() ? b[i] : QByteArray("<none>");
            if (x != y) {
                ADD_FAILURE() << what << " changed at line " << i + 1 << ": before \"" << y.toStdString() << "\", after \""
                              << x.toStdString() << "\"";
                return;
            }
        }
    }

    QString pdf;
    bool baselineWritten_ = false;
};
