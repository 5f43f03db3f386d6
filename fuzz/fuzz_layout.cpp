// Feeds arbitrary bytes to the layout reader, whole and by stages, and to the template version
// check against a real shipped template. A bad file may only end in StepError / RuntimeError;
// anything else escapes and libFuzzer reports it. A layout the reader accepts is written back as
// Save Design writes it and read again: from the second reading on, nothing may change. Every layout the reader accepts is then auto-adjusted on a small card drawn here:
// fields anywhere, of any size, may only move, never read outside the picture or run away.
#include "app/layoutfile.h"
#include "design/autoadjust.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QImage>
#include <cmath>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#ifndef VEK_RESOURCES
#define VEK_RESOURCES "resources"
#endif

namespace {

// A small card: paper with box lines, a shape to centre and ink at the edge.
QImage smallCard() {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 250));
    for (int x = 0; x < 160; ++x) img.setPixel(x, 60, qRgb(0, 0, 0));
    for (int y = 20; y < 100; ++y) img.setPixel(30, y, qRgb(0, 0, 0));
    for (int x = 80; x < 120; ++x) img.setPixel(x, 20, qRgb(200, 0, 0)), img.setPixel(x, 40, qRgb(200, 0, 0));
    for (int y = 20; y <= 40; ++y) img.setPixel(80, y, qRgb(200, 0, 0)), img.setPixel(119, y, qRgb(200, 0, 0));
    for (int y = 0; y < 120; ++y) img.setPixel(159, y, qRgb(0, 0, 0));
    return img;
}

// Auto-adjust of every field at the reference scale, as the designer does it.
void autoAdjust(const app::LayoutFile& layout) {
    constexpr double p = 15;
    QImage img = smallCard();
    design::CardPixels card(img, p);
    const design::Grid g{p, 1};
    auto off = [&](int kind, int size, int edge) { return layout.charOffsets.at(kind, size, edge) * p; };
    for (const app::MarkRecord& m : layout.marks) {
        const int s = m.sizeCode >= 1 && m.sizeCode <= 3 ? m.sizeCode : 1;
        const double left = m.left * p, top = m.top * p, width = m.width * p, height = m.height * p;
        if (m.symbol != app::SymbolCircle) {
            double h = 0;
            (void)design::FindHVAdj(card, g, left + off(1, s, 1), width, top + off(1, s, 2), s, h);
        } else {
            double h = 0, v = 0;
            (void)design::FindCircleAdj(card, g, left + off(2, s, 1), left + width, top, top + off(2, s, 2) + height, h, v);
        }
    }
    for (const app::TextRecord& t : layout.texts) {
        const int s = t.sizeCode >= 1 && t.sizeCode <= 3 ? t.sizeCode : 1;
        double h = -1;
        (void)design::FindHVAdj(card, g, t.left * p, t.width * p, t.top * p + off(3, s, 2), s, h);
    }
}

const app::LayoutWriteContext kContext{QStringLiteral("1.1.29(00)"), QStringLiteral("Symbol")};

QByteArray shippedTemplate() {
    QFile f(QStringLiteral(VEK_RESOURCES "/Definitions.Ini.15"));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_layout: no template at %s\n", VEK_RESOURCES "/Definitions.Ini.15");
        std::abort();
    }
    return f.readAll();
}

std::optional<app::LayoutFile> readBytes(const QByteArray& bytes) {
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        QString version;
        return app::readLayout(in, version);
    } catch (const app::StepError&) {
    } catch (const platform::RuntimeError&) {
    }
    return std::nullopt;
}

// What the reader accepted, written back and read again, twice: the second and third readings agree.
void roundTrip(const app::LayoutFile& first) {
    const QByteArray once = app::writeLayout(first, kContext);
    if (once.isEmpty()) return;  // an empty layout is not written
    const std::optional<app::LayoutFile> second = readBytes(once);
    if (!second) {
        std::fprintf(stderr, "layout round trip: the written file does not read back\n%s\n", once.constData());
        std::abort();
    }
    const QByteArray twice = app::writeLayout(*second, kContext);
    const std::optional<app::LayoutFile> third = readBytes(twice);
    if (!third || !(*third == *second) || twice != app::writeLayout(*third, kContext)) {
        std::fprintf(stderr, "layout round trip: the third reading differs from the second\n%s\n", twice.constData());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray templ = shippedTemplate();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        QString version;
        const app::LayoutFile layout = app::readLayout(in, version);
        autoAdjust(layout);
        roundTrip(layout);
    } catch (const app::StepError&) {
    } catch (const platform::RuntimeError&) {
    }
    // The stages as start-up calls them, the screen record first and the body on its own.
    try {
        platform::TextReader in = platform::TextReader::fromBytes(bytes);
        QString version;
        app::LayoutFile layout;
        layout.screen = app::readScreenRecord(in, version);
        app::readFontAndOffsetRecords(in, version, layout);
        app::readFieldRecords(in, version, layout);
    } catch (const app::StepError&) {
    } catch (const platform::RuntimeError&) {
    }
    (void)app::layoutVersionKey(bytes);
    (void)app::templateIsNewer(bytes, templ);
    (void)app::templateIsNewer(templ, bytes);
    (void)app::isNoLayout(bytes);
    return 0;
}
