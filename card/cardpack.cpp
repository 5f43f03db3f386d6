/*
 * Packs a 32-bit picture of few colours into a short byte string and draws it back whole, as a
 * rectangle or row by row. The bytes are a four-byte mark, width, height and colour count, the
 * colour table, then runs of one colour that read on across row ends. Each way back starts with
 * the same bounds-checked cursor, head check and colour table, and gives up with a null or false
 * result at bytes that make no sense. Because a run can begin many rows before the one wanted,
 * packedRows makes an index of where each row starts; the drawing functions take it to jump ahead
 * and to share work among threads.
 */
#include "card/cardpack.h"

#include <QHash>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace card {

namespace {

// Four bytes with no terminating zero, so they are copied and compared with an explicit length.
constexpr char kMagic[4] = {'V', 'K', 'P', '1'};
// At four bytes a pixel this is a picture of 1 GiB.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// 300 becomes two bytes: its low seven bits, 0x2C, with the top bit set give 0xAC, and 300 >> 7
// leaves 0x02. Numbers below 128 take one byte.
void putNumber(QByteArray& out, quint64 n) {
    // Seven bits a byte, the low ones first; the top bit says that more follow.
    while (n >= 0x80) {
        out.append(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.append(char(n));
}

// A cursor over bytes it does not own. A failed read clears ok and nothing sets it again, so a
// caller may read several values and check once at the end; the values read after a failure mean
// nothing.
struct Reader {
    Reader(const char* data, qsizetype size) : at(reinterpret_cast<const uchar*>(data)), end(at + size) {}
    const uchar* at;
    const uchar* end;
    bool ok = true;
    quint64 number() {
        quint64 n = 0;
        // Ten bytes at most, so a chain of continuation bits cannot shift past the 64 bits of n.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end) break;
            const uchar b = *at++;
            n |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80)) return n;
        }
        ok = false;
        return 0;
    }
    quint32 word() {
        // Compares the distance left instead of forming at + 4, which could point past the buffer.
        if (end - at < 4) {
            ok = false;
            return 0;
        }
        // Put together byte by byte, so neither the alignment of the data nor the machine's byte
        // order matters.
        const quint32 v = quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16 | quint32(at[3]) << 24;
        at += 4;
        return v;
    }
    // The next run: its colour's index and its length, at most `room` pixels; not ok when the bytes
    // hold no such run.
    std::pair<quint32, quint64> run(quint64 room) {
        if (at >= end) {
            ok = false;
            return {0, 0};
        }
        const quint32 index = *at++;
        const quint64 length = number();
        // A zero length would let a reader loop without advancing, and one above room would run
        // past the last pixel. A broken number comes back as 0 and is caught here too.
        if (length == 0 || length > room) ok = false;
        return {index, length};
    }
};

}  // namespace

// Gives empty bytes for a null picture, another pixel format or more than 256 colours. A 1000x1000
// picture of one colour takes 24 bytes: 16 of head, 4 for the colour, 1 for its index and 3 for
// the length 1000000.
QByteArray packPicture(const QImage& picture) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32) return QByteArray();
    const qint64 count = qint64(picture.width()) * picture.height();
    std::vector<QRgb> colours;
    QHash<QRgb, int> indexOf;
    QByteArray runs;
    // Colours are numbered in the order their first runs are written, and the table is written out
    // in that same order.
    auto colourIndex = [&](QRgb c) {
        auto it = indexOf.constFind(c);
        if (it != indexOf.constEnd()) return *it;
        indexOf.insert(c, int(colours.size()));
        colours.push_back(c);
        return int(colours.size()) - 1;
    };
    QRgb current = 0;
    quint64 length = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The test of length matters at the first pixel: current starts as 0, which could also
            // be a real pixel value.
            if (length > 0 && row[x] == current) {
                ++length;
                continue;
            }
            if (length > 0) {
                runs.append(char(colourIndex(current)));
                putNumber(runs, length);
            }
            current = row[x];
            length = 1;
        }
    }
    // The loop writes a run only when the next one begins, so the last is still waiting here.
    if (length > 0) {
        runs.append(char(colourIndex(current)));
        putNumber(runs, length);
    }
    // With more than 256 colours the one-byte indexes above have wrapped, so the runs are thrown
    // away.
    if (colours.size() > 256 || count <= 0) return QByteArray();
    QByteArray out(kMagic, 4);
    auto word = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
    };
    word(quint32(picture.width()));
    word(quint32(picture.height()));
    word(quint32(colours.size()));
    for (QRgb c : colours) word(c);
    out.append(runs);
    return out;
}

namespace {

// The three words after the mark, as stored.
struct Head {
    quint32 width = 0, height = 0, colourCount = 0;
};

// Moves the reader on to the colour table when it succeeds. The 16 bytes tested for are the mark
// and three words, so the comparison never reads beyond the data.
bool readHead(Reader& r, Head& head) {
    if (!r.at || r.end - r.at < 16 || std::memcmp(r.at, kMagic, 4) != 0) return false;
    r.at += 4;
    head.width = r.word();
    head.height = r.word();
    head.colourCount = r.word();
    // The limit of 256 also keeps readColours within its fixed table.
    return r.ok && head.width > 0 && head.height > 0 && head.colourCount > 0 && head.colourCount <= 256 &&
           qint64(head.width) * qint64(head.height) <= kMaxPixels;
}

// The colours listed after the head; false when the bytes end before the last of them.
bool readColours(Reader& r, const Head& head, QRgb (&colours)[256]) {
    for (quint32 i = 0; i < head.colourCount; ++i) colours[i] = r.word();
    return r.ok;
}

}  // namespace

// Reads the head alone, so a valid size does not show that the runs behind it are whole.
QSize packedPictureSize(const QByteArray& bytes) {
    Reader r(bytes.constData(), bytes.size());
    Head head;
    if (!readHead(r, head)) return QSize();
    return QSize(int(head.width), int(head.height));
}

// The head is read here only to size the picture; unpackPictureInto reads the bytes again from the
// start. A picture that could not be allocated is null and is turned down there.
QImage unpackPicture(const char* data, qsizetype size, int rowsBelow, QRgb below) {
    Reader r(data, size);
    Head head;
    if (rowsBelow < 0 || rowsBelow > 4096 || !readHead(r, head)) return QImage();
    QImage picture(int(head.width), int(head.height) + rowsBelow, QImage::Format_RGB32);
    return unpackPictureInto(picture, data, size, rowsBelow, below) ? picture : QImage();
}

namespace {

// The pixels [first, last) of the picture from the runs, reading from the run that covers `first`,
// which begins at pixel `runStart` and at `at` among the bytes; false at bytes that go wrong.
bool unpackPart(Reader r, const Head& head, const QRgb (&colours)[256], quint64 runStart, quint64 first, quint64 last,
                QRgb* out) {
    // The reader comes by value, so each part moves its own cursor. Writes are cut to [first,
    // last), which keeps parts that run at the same time off each other's pixels, even where one
    // run spans two parts.
    const quint64 total = quint64(head.width) * head.height;
    quint64 done = runStart;
    while (done < last) {
        const auto [index, length] = r.run(total - done);
        if (!r.ok || index >= head.colourCount) return false;
        const quint64 from = std::max(done, first), to = std::min(done + length, last);
        if (to > from) std::fill_n(out + from, to - from, colours[index]);
        done += length;
    }
    // The last part ends with the bytes; the others end inside a run or at its end.
    return last < total || r.at == r.end;
}

}  // namespace

// The picture must already have the exact size, rowsBelow included. Its old contents don't matter,
// but after a false result it may be partly overwritten.
bool unpackPictureInto(QImage& picture, const char* data, qsizetype size, int rowsBelow, QRgb below,
                       const PackedRows* rows) {
    Reader r(data, size);
    Head head;
    if (rowsBelow < 0 || rowsBelow > 4096 || !readHead(r, head)) return false;
    const quint32 width = head.width, height = head.height;
    QRgb colours[256];
    if (!readColours(r, head, colours)) return false;
    // A row must take exactly width * 4 bytes, since the runs are written as one unbroken array of
    // pixels across row ends.
    if (picture.isNull() || picture.format() != QImage::Format_RGB32 || picture.width() != int(width) ||
        picture.height() != int(height) + rowsBelow || picture.bytesPerLine() != qsizetype(width) * 4)
        return false;
    // Taken once, before any worker starts: bits() detaches a shared picture, and the workers then
    // use only the plain pointer.
    auto* out = reinterpret_cast<QRgb*>(picture.bits());
    const quint64 total = quint64(width) * height;
    std::fill_n(out + total, quint64(width) * quint64(rowsBelow), below);

    // A large picture in a few parts of rows, the calling thread taking the first, each part
    // starting at its first row's run; rows that do not fit these bytes are not used.
    QThreadPool* pool = QThreadPool::globalInstance();
    const bool rowsFit = rows && rows->offset.size() == std::size_t(height) && rows->runStart.size() == std::size_t(height);
    // A pool thread that waited here for other tasks of its own pool could block for good when no
    // thread is left to run them, so such a caller does all the work itself.
    const bool threaded = rowsFit && pool && !pool->contains(QThread::currentThread());
    // One part for each full 2^20 pixels, at most four and no more than the pool has threads.
    // 2000x1500 is 3000000 pixels, which gives two parts, while 4000x3000 gives 11, cut to four.
    const int parts = threaded ? int(std::clamp<qint64>(qint64(total >> 20), 1, std::clamp(pool->maxThreadCount(), 1, 4))) : 1;
    std::vector<quint32> bounds;
    // Four parts of 3000 rows get the bounds 0, 750, 1500, 2250 and 3000.
    for (int i = 0; i <= parts; ++i) bounds.push_back(quint32(quint64(height) * quint64(i) / quint64(parts)));
    for (int i = 1; i < parts; ++i) {
        const std::size_t y = bounds[std::size_t(i)];
        // An offset must lie behind the colour table, inside the data and not before the previous
        // part's, and its run must not begin after the row. Otherwise the work starts over without
        // rows, which means one part, so the call repeats only once.
        if (rows->offset[y] < r.at - reinterpret_cast<const uchar*>(data) || rows->offset[y] >= size ||
            rows->runStart[y] > quint64(y) * width || (i > 1 && rows->offset[y] < rows->offset[bounds[std::size_t(i) - 1]]))
            return unpackPictureInto(picture, data, size, rowsBelow, below, nullptr);
    }
    // Workers only ever set this to false, so the order in which they finish doesn't matter.
    std::atomic<bool> ok{true};
    QSemaphore done;
    for (int i = 1; i < parts; ++i) {
        pool->start([&, i] {
            const std::size_t y = bounds[std::size_t(i)];
            Reader part = r;
            part.at = reinterpret_cast<const uchar*>(data) + rows->offset[y];
            if (!unpackPart(part, head, colours, rows->runStart[y], quint64(y) * width,
                            quint64(bounds[std::size_t(i) + 1]) * width, out))
                ok = false;
            // Comes last, because the caller may return, and the captured locals vanish, once
            // every part has released.
            done.release();
        });
    }
    if (!unpackPart(r, head, colours, 0, 0, quint64(bounds[1]) * width, out)) ok = false;
    // Waits even if a part has failed, since the workers still use this call's locals. With one
    // part it acquires 0 and returns at once.
    done.acquire(parts - 1);
    return ok;
}

// For each row, gives the run that covers its first pixel: the run's place in the bytes and the
// pixel it begins at. With width 10 and two runs of 15, rows 0 and 1 point to the first run (start
// 0) and row 2 to the second (start 15). Bytes that go wrong give empty lists, which fail the size
// checks where rows are used.
PackedRows packedRows(const QByteArray& bytes) {
    const char* data = bytes.constData();
    Reader r(data, bytes.size());
    Head head;
    PackedRows rows;
    QRgb colours[256];
    if (!readHead(r, head) || !readColours(r, head, colours)) return rows;
    const quint64 width = head.width, total = width * head.height;
    quint64 done = 0, nextRow = 0;
    while (done < total) {
        const qsizetype offset = reinterpret_cast<const char*>(r.at) - data;
        const quint64 length = r.run(total - done).second;
        if (!r.ok) return PackedRows();
        // A long run may cover the starts of several rows, or a short one of none.
        for (; nextRow < done + length; nextRow += width) {
            rows.offset.push_back(offset);
            rows.runStart.push_back(done);
        }
        done += length;
    }
    return rows;
}

// The rectangle is first cut to the picture, so the result may be smaller than asked for; it is
// null when nothing is left. Reading stops after the last row wanted, and later bytes go
// unchecked.
QImage unpackRect(const QByteArray& bytes, const QRect& rect, const PackedRows* rows) {
    const char* data = bytes.constData();
    Reader r(data, bytes.size());
    Head head;
    if (!readHead(r, head)) return QImage();
    const QRect area = rect.intersected(QRect(0, 0, int(head.width), int(head.height)));
    if (area.isEmpty()) return QImage();
    QRgb colours[256];
    if (!readColours(r, head, colours)) return QImage();
    QImage part(area.size(), QImage::Format_RGB32);
    if (part.isNull()) return QImage();
    const quint64 width = head.width;
    const quint64 first = quint64(area.top()) * width, end = quint64(area.bottom() + 1) * width;
    quint64 done = 0;
    if (rows && rows->offset.size() == std::size_t(head.height) && rows->offset[std::size_t(area.top())] < bytes.size()) {
        r.at = reinterpret_cast<const uchar*>(data) + rows->offset[std::size_t(area.top())];
        done = rows->runStart[std::size_t(area.top())];
    }
    // The runs before the rectangle's first row are only skipped; each run after is cut to the
    // rectangle's columns on every row it covers.
    const quint64 left = quint64(area.left()), right = quint64(area.right()) + 1;
    bool inRows = false;
    quint64 rowStart = 0;
    int partRow = 0;
    auto* out = reinterpret_cast<QRgb*>(part.bits());
    const qsizetype stride = part.bytesPerLine() / 4;
    while (done < end) {
        const auto [index, length] = r.run(width * head.height - done);
        if (!r.ok || index >= head.colourCount) return QImage();
        const quint64 runEnd = done + length;
        if (runEnd <= first) {
            done = runEnd;
            continue;
        }
        if (!inRows) {
            // The first run to reach the rectangle may begin in an earlier row; that share is
            // dropped here.
            done = std::max(done, first);
            rowStart = done - done % width;
            partRow = int((rowStart - first) / width);
            inRows = true;
        }
        // One turn for each row the run touches. With width 10, columns 3 to 5, rows 1 and 2, and
        // a run over pixels 8 to 27, done starts at 10; the turns fill pixels 13 to 15 and 23 to
        // 25, then stop at 28 in mid-row for the next run to go on from.
        while (done < runEnd && done < end) {
            const quint64 rowEnd = rowStart + width;
            const quint64 segmentEnd = std::min(runEnd, rowEnd);
            const quint64 from = std::max(done, rowStart + left), to = std::min(segmentEnd, rowStart + right);
            if (from < to) std::fill_n(out + qsizetype(partRow) * stride + (from - rowStart - left), to - from, colours[index]);
            done = segmentEnd;
            if (done == rowEnd) {
                rowStart = rowEnd;
                ++partRow;
            }
        }
    }
    return part;
}

// Keeps pointers into the bytes, so the caller must hold them unchanged for as long as rows are
// read. ok_ is set only at the very end, so each early return leaves a reader that was not made
// ready.
PackedRowReader::PackedRowReader(const QByteArray& bytes, int firstRow, const PackedRows* rows) {
    const char* data = bytes.constData();
    Reader r(data, bytes.size());
    Head head;
    if (!readHead(r, head) || !readColours(r, head, colours_) || firstRow < 0 || quint32(firstRow) >= head.height) return;
    width_ = int(head.width);
    height_ = int(head.height);
    colourCount_ = int(head.colourCount);
    end_ = r.end;
    const quint64 width = head.width, first = quint64(firstRow) * width, total = width * head.height;
    quint64 done = 0;
    if (rows && rows->offset.size() == std::size_t(head.height) && rows->offset[std::size_t(firstRow)] < bytes.size()) {
        r.at = reinterpret_cast<const uchar*>(data) + rows->offset[std::size_t(firstRow)];
        done = rows->runStart[std::size_t(firstRow)];
    }
    // The runs that end before the first row are only read past.
    while (true) {
        const auto [index, length] = r.run(total - done);
        if (!r.ok || index >= head.colourCount) return;
        if (done + length > first) {
            pendingColour_ = int(index);
            // Only the share of the run from the first row on is kept. With width 10 and first row
            // 2, a run of 12 that begins at pixel 15 leaves 27 - 20 = 7 pixels.
            pending_ = done + length - first;
            break;
        }
        done += length;
    }
    at_ = r.at;
    row_ = firstRow;
    ok_ = true;
}

// Gives one row as runs, each with the column it ends before and its colour index, so the last one
// ends at the width. False means the rows are used up or the bytes went wrong; in the second case
// later calls fail too.
bool PackedRowReader::nextRow(std::vector<Run>& runs) {
    runs.clear();
    if (!ok_ || row_ >= height_) return false;
    Reader r(reinterpret_cast<const char*>(at_), end_ - at_);
    const quint64 width = quint64(width_);
    const quint64 room = (quint64(height_) - quint64(row_)) * width;
    quint64 column = 0;
    while (true) {
        if (pending_ == 0) {
            const auto [index, length] = r.run(room - column);
            if (!r.ok || index >= quint32(colourCount_)) {
                ok_ = false;
                return false;
            }
            pendingColour_ = int(index);
            pending_ = length;
        }
        // A run longer than the row is split and the rest waits in pending_. With width 10, 7
        // pixels pending and a next run of 5, the row ends at columns 7 and 10, and 2 pixels go
        // over to the next row.
        const quint64 take = std::min(pending_, width - column);
        column += take;
        pending_ -= take;
        runs.push_back({int(column), pendingColour_});
        if (column == width) break;
    }
    at_ = r.at;
    ++row_;
    return true;
}

// Tells the kernel to drop the memory behind a range that can be read again from its file. It must
// not be used on ordinary heap memory, whose contents would be lost.
void releaseReadOnlyPages(const void* data, qsizetype size) {
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    if (!data || size <= 0 || page == 0 || page == quintptr(-1)) return;
    // The start is rounded up and the end down, so pages shared with neighbouring data stay. With
    // 4096-byte pages, 10000 bytes from address 5000 release just 8192 to 12288; a range holding
    // no whole page releases nothing.
    const quintptr first = (quintptr(data) + page - 1) / page * page;
    const quintptr end = (quintptr(data) + quintptr(size)) / page * page;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace card
