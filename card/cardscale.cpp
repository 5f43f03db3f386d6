#include "card/cardscale.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <vector>

namespace card {

namespace {

// One output pixel's source pixels along an axis, and what each weighs in 1/16384ths: the first
// `first`, the inner ones `inner` each, the last `last`; together exactly 16384. The same fixed-point
// steps as Qt's smooth scale, so that the sums come out bit for bit as its own.
struct Box {
    int start = 0;
    int count = 0;  // two at least
    int first = 0, inner = 0, last = 0;
};

constexpr int kWhole = 1 << 14;

std::vector<Box> boxes(int source, int dest) {
    std::vector<Box> out(static_cast<std::size_t>(dest));
    const qint64 step = (qint64(source) << 16) / dest;
    const int inner = int(((qint64(dest) << 14) + source - 1) / source);
    qint64 at = 0;
    for (Box& b : out) {
        b.start = int(at >> 16);
        b.first = int(((0x10000 - (at & 0xffff)) * inner) >> 16);
        b.inner = inner;
        int rest = kWhole - b.first, between = 0;
        for (; rest > inner; rest -= inner) ++between;
        b.count = between + 2;
        b.last = rest;
        at += step;
    }
    return out;
}

// What the columns [from, to) of a box weigh together.
inline quint32 weightOf(const Box& b, int from, int to) {
    quint32 w = quint32(to - from) * quint32(b.inner);
    if (from == b.start) w += quint32(b.first) - quint32(b.inner);
    if (to == b.start + b.count) w += quint32(b.last) - quint32(b.inner);
    return w;
}

// The boxes along the rows of the columns kept, and for each source column how many of them end
// at or before it.
struct Columns {
    std::vector<Box> boxes;
    std::vector<std::size_t> endingBy;
    Columns(std::vector<Box> all, int source, int kept) : boxes(std::move(all)), endingBy(std::size_t(source) + 1) {
        boxes.resize(std::size_t(kept));
        std::size_t x = 0;
        for (int c = 0; c <= source; ++c) {
            while (x < boxes.size() && boxes[x].start + boxes[x].count <= c) ++x;
            endingBy[std::size_t(c)] = x;
        }
    }
};

// Each output column of one source row: the weighted sum of its box per channel, a sixteenth of
// it kept as the vertical pass takes it. A run's pixels share a colour, so a run inside a box
// counts once with the weights of its columns added up: the same integer sum; and a box inside a
// run is its colour times the whole 16384.
void reduceRow(const std::vector<PackedRowReader::Run>& runs, const PackedRowReader& reader, const Columns& columns,
               quint32* red, quint32* green, quint32* blue) {
    const std::vector<Box>& xb = columns.boxes;
    std::size_t ri = 0;
    for (std::size_t x = 0; x < xb.size();) {
        const Box& b = xb[x];
        const int end = b.start + b.count;
        while (runs[ri].end <= b.start) ++ri;
        if (runs[ri].end >= end) {
            // This box and those after it that end inside the same run.
            const std::size_t upTo = columns.endingBy[std::size_t(runs[ri].end)];
            const QRgb c = reader.colour(runs[ri].colour);
            std::fill(red + x, red + upTo, quint32(qRed(c)) << 10);
            std::fill(green + x, green + upTo, quint32(qGreen(c)) << 10);
            std::fill(blue + x, blue + upTo, quint32(qBlue(c)) << 10);
            x = upTo;
            continue;
        }
        quint32 r = 0, g = 0, bl = 0;
        int from = b.start;
        for (std::size_t k = ri; from < end; ++k) {
            const int to = std::min(runs[k].end, end);
            const quint32 w = weightOf(b, from, to);
            const QRgb c = reader.colour(runs[k].colour);
            r += quint32(qRed(c)) * w;
            g += quint32(qGreen(c)) * w;
            bl += quint32(qBlue(c)) * w;
            from = to;
        }
        red[x] = r >> 4;
        green[x] = g >> 4;
        blue[x] = bl >> 4;
        ++x;
    }
}

// The output rows [y0, y1), from the source rows their boxes cover. Equal neighbouring source rows
// are reduced once and weigh together.
bool scaleRows(const QByteArray& packed, const PackedRows* rows, const Columns& columns, const std::vector<Box>& yb,
               int y0, int y1, QRgb* out, qsizetype stride) {
    const std::size_t dw = columns.boxes.size();
    const int firstRow = yb[std::size_t(y0)].start;
    PackedRowReader reader(packed, firstRow, rows);
    if (!reader.ok()) return false;
    int span = 0;
    for (int y = y0; y < y1; ++y) span = std::max(span, yb[std::size_t(y)].count);
    // A source row's sums stay while an output row may still want them: one slot more than a box
    // has rows is enough, as distinct rows take the slots in turn.
    const std::size_t kept = std::size_t(span) + 1;
    std::vector<quint32> sums(kept * dw * 3);
    auto sumsOf = [&](int id) { return sums.data() + std::size_t(id) % kept * dw * 3; };
    std::vector<int> ids;  // the distinct-row number of each source row from firstRow on
    std::vector<PackedRowReader::Run> runs, previous;
    int nextRow = firstRow, lastId = -1;
    auto readTo = [&](int row) {
        for (; nextRow <= row; ++nextRow) {
            if (!reader.nextRow(runs)) return false;
            if (lastId < 0 || runs != previous) {
                ++lastId;
                quint32* s = sumsOf(lastId);
                reduceRow(runs, reader, columns, s, s + dw, s + 2 * dw);
                std::swap(runs, previous);
            }
            ids.push_back(lastId);
        }
        return true;
    };
    std::vector<quint32> acc(dw * 3);
    quint32 *ar = acc.data(), *ag = ar + dw, *ab = ag + dw;
    for (int y = y0; y < y1; ++y) {
        const Box& b = yb[std::size_t(y)];
        if (!readTo(b.start + b.count - 1)) return false;
        QRgb* line = out + y * stride;
        const int* id = ids.data() + (b.start - firstRow);
        if (id[0] == id[b.count - 1]) {
            // One row's sums weighing the whole 16384: (s * 16384) >> 24 is s >> 10.
            const quint32* s = sumsOf(id[0]);
            for (std::size_t x = 0; x < dw; ++x)
                line[x] = 0xff000000u | (s[x] >> 10) << 16 | (s[dw + x] >> 10) << 8 | (s[2 * dw + x] >> 10);
            continue;
        }
        bool firstGroup = true;
        for (int i = 0; i < b.count;) {
            int j = i + 1;
            while (j < b.count && id[j] == id[i]) ++j;
            const quint32 w = weightOf(b, b.start + i, b.start + j);
            const quint32* s = sumsOf(id[i]);
            const quint32 *sr = s, *sg = s + dw, *sb = s + 2 * dw;
            if (firstGroup) {
                for (std::size_t x = 0; x < dw; ++x) {
                    ar[x] = sr[x] * w;
                    ag[x] = sg[x] * w;
                    ab[x] = sb[x] * w;
                }
                firstGroup = false;
            } else {
                for (std::size_t x = 0; x < dw; ++x) {
                    ar[x] += sr[x] * w;
                    ag[x] += sg[x] * w;
                    ab[x] += sb[x] * w;
                }
            }
            i = j;
        }
        for (std::size_t x = 0; x < dw; ++x) line[x] = 0xff000000u | (ar[x] >> 24) << 16 | (ag[x] >> 24) << 8 | (ab[x] >> 24);
    }
    return true;
}

}  // namespace

bool smoothScalePackedInto(const QByteArray& packed, QSize size, QImage& into, const PackedRows* rows) {
    const QSize source = packedPictureSize(packed);
    const int dw = size.width(), dh = size.height();
    if (source.isEmpty() || dw <= 0 || dh <= 0 || dw >= source.width() || dh >= source.height()) return false;
    if (into.format() != QImage::Format_RGB32 || into.isNull()) return false;
    std::vector<Box> xb = boxes(source.width(), dw);
    const std::vector<Box> yb = boxes(source.height(), dh);
    // A box that would reach past the picture is left to the caller.
    const Box &right = xb.back(), &bottom = yb.back();
    if (right.start + right.count > source.width() || bottom.start + bottom.count > source.height()) return false;
    const int keptRows = std::min(dh, into.height());
    const Columns columns(std::move(xb), source.width(), std::min(dw, into.width()));

    // A large picture in a few parts of rows, the calling thread taking the first; each part reads
    // its own source rows. A screen-sized card takes a millisecond or two on one thread, less than
    // waking others costs.
    QThreadPool* pool = QThreadPool::globalInstance();
    const bool threaded = pool && !pool->contains(QThread::currentThread());
    const qint64 megapixels = (qint64(columns.boxes.size()) * keptRows) >> 20;
    const int parts = threaded ? int(std::clamp<qint64>(megapixels, 1, std::clamp(pool->maxThreadCount(), 1, 4))) : 1;
    PackedRows found;
    if (parts > 1 && (!rows || rows->offset.size() != std::size_t(source.height()))) {
        found = packedRows(packed);
        rows = &found;
    }
    QRgb* pixels = reinterpret_cast<QRgb*>(into.bits());
    const qsizetype stride = into.bytesPerLine() / qsizetype(sizeof(QRgb));
    std::atomic<bool> ok{true};
    QSemaphore done;
    std::vector<int> bounds;
    for (int i = 0; i <= parts; ++i) bounds.push_back(int(qint64(keptRows) * i / parts));
    for (int i = 1; i < parts; ++i) {
        pool->start([&, i] {
            if (!scaleRows(packed, rows, columns, yb, bounds[std::size_t(i)], bounds[std::size_t(i) + 1], pixels, stride)) ok = false;
            done.release();
        });
    }
    if (!scaleRows(packed, rows, columns, yb, bounds[0], bounds[1], pixels, stride)) ok = false;
    done.acquire(parts - 1);
    return ok;
}

QImage smoothScaledPacked(const QByteArray& packed, QSize size, const PackedRows* rows) {
    const QSize source = packedPictureSize(packed);
    if (source.isEmpty() || size.width() <= 0 || size.height() <= 0 || size.width() >= source.width() ||
        size.height() >= source.height())
        return QImage();
    QImage out(size, QImage::Format_RGB32);
    return smoothScalePackedInto(packed, size, out, rows) ? out : QImage();
}

}  // namespace card
