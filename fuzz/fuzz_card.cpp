// Feeds arbitrary bytes to the card reader, which must never throw, and checks the round trip:
// a card the reader accepts, written back as Save writes it, must read back the same.
#include "files/cardfile.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Save writes the running program's version, never the version the card was read with.
const QString kWriterVersion = QStringLiteral("1.1.29(00)");

void describe(const char* what, const files::CardData& c) {
    std::fprintf(stderr, "%s: version \"%s\", partner \"%s\" / \"%s\", %zu marks, %zu texts\n", what,
                 qPrintable(c.version), qPrintable(c.partnerName), qPrintable(c.partnerNumber), c.marks.size(),
                 c.texts.size());
    for (std::size_t k = 0; k < c.texts.size(); ++k)
        std::fprintf(stderr, "  text %zu: \"%s\" bits %d\n", k + 1, qPrintable(c.texts[k].text), c.texts[k].bits());
}

[[noreturn]] void mismatch(const char* what, const files::CardData& expected, const files::CardData& got) {
    std::fprintf(stderr, "card round trip: %s\n", what);
    describe("expected", expected);
    describe("got", got);
    std::abort();
}

files::CardReadResult readBack(const files::CardData& card, const files::ReadOptions& options) {
    files::CardReadResult r = files::readCard(files::cardBytes(card, QStringLiteral("Fuzz")), options);
    if (!r.ok()) {
        std::fprintf(stderr, "card round trip: the written card does not read back: %s\n",
                     qPrintable(r.traceLine(QStringLiteral("written"))));
        describe("written", card);
        std::abort();
    }
    return r;
}

void check(const QByteArray& bytes, const files::ReadOptions& options) {
    const files::CardReadResult first = files::readCard(bytes, options);  // must not throw
    if (first.card.marks.size() != std::size_t(options.highestMark) ||
        first.card.texts.size() != std::size_t(options.highestText)) {
        std::fprintf(stderr, "card reader: the card is not the layout's size\n");
        std::abort();
    }
    if (!first.ok())
        return;
    files::CardData one = first.card;
    one.version = kWriterVersion;
    const files::CardData two = readBack(one, options).card;
    if (two != one)
        mismatch("second generation differs from the first", one, two);
    const files::CardData three = readBack(two, options).card;
    if (three != two)
        mismatch("third generation differs from the second", two, three);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(bytes, files::ReadOptions{40, 20, false});
    check(bytes, files::ReadOptions{3, 5, true});  // the size of the golden cards, Boldface on
    return 0;
}
