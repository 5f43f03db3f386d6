#include "platform/textfile.h"

#include "platform/errors.h"
#include "platform/ownfile.h"


#include <array>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control with the same number, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char encodeOne(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighTable.size(); ++i)
        if (kHighTable[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

[[noreturn]] void raisePastEnd() { raise(ErrInputPastEnd, QStringLiteral("Input past end of file")); }

// Digits of |v| in the runtime's shortest form: up to 15 significant digits, no trailing zeros,
// exponent form "1E+15" / "1E-05" where %G would use it, and no "0" before the decimal point
// (the runtime prints 0.5 as ".5").
QString shortestDigits(double v) {
    if (!std::isfinite(v))
        return std::isnan(v) ? QStringLiteral("NaN") : QStringLiteral("Inf");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", std::fabs(v));
    QString s = QString::fromLatin1(buf);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return s;
}

}  // namespace

QString fromCp1252(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        to[i] = b >= 0x80 && b <= 0x9F ? kHighTable[b - 0x80] : char16_t(b);
    }
    return out;
}

QByteArray toCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (char32_t cp : text.toUcs4())
        out.append(encodeOne(cp));
    return out;
}

bool fitsCp1252(const QString& text) { return fromCp1252(toCp1252(text)) == text; }

// ---- TextReader ----

TextReader TextReader::fromBytes(const QByteArray& bytes) {
    TextReader r;
    r.text_ = fromCp1252(bytes);
    return r;
}

TextReader TextReader::openFile(const QString& path) { return fromBytes(readOwnFile(path)); }

bool TextReader::atEnd() const { return pos_ >= text_.size(); }

int TextReader::lineNumber() const { return line_; }

qsizetype TextReader::lineEnd() const {
    if (lineFrom_ < 0 || pos_ < lineFrom_ || pos_ > lineEnd_) {
        qsizetype end = pos_;
        while (end < text_.size() && !isLineEnd(text_[end]))
            ++end;
        lineFrom_ = pos_;
        lineEnd_ = end;
    }
    return lineEnd_;
}

QStringView TextReader::restOfLine() const { return QStringView(text_).mid(pos_, lineEnd() - pos_); }

QString TextReader::peekLine() const { return restOfLine().toString(); }

std::optional<QString> TextReader::blankTrimmedAfter(const QString& marker) const {
    const qsizetype end = lineEnd();
    const bool kept = marker == marker_ && markerFrom_ >= 0 && pos_ >= markerFrom_ &&
                      (markerAt_ >= 0 ? pos_ <= markerAt_ : pos_ <= markerLineEnd_);
    if (!kept) {
        marker_ = marker;
        markerFrom_ = pos_;
        markerLineEnd_ = end;
        const qsizetype at = restOfLine().indexOf(marker);
        markerAt_ = at < 0 ? -1 : pos_ + at;
        if (markerAt_ < 0)
            markerText_.reset();
        else
            markerText_ = trimBlanks(QStringView(text_).mid(markerAt_ + marker.size(), end - markerAt_ - marker.size()))
                              .toString();
    }
    return markerText_;
}

QStringView trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// Consumes one line end (CR LF, LF or CR) when the reader stands on one.
static bool consumeLineEnd(const QString& t, qsizetype& pos, int& line) {
    if (pos >= t.size() || !isLineEnd(t[pos]))
        return false;
    if (t[pos] == QLatin1Char('\r') && pos + 1 < t.size() && t[pos + 1] == QLatin1Char('\n'))
        ++pos;
    ++pos;
    ++line;
    return true;
}

QString TextReader::lineInput() {
    if (atEnd())
        raisePastEnd();
    QString line = peekLine();
    pos_ += line.size();
    consumeLineEnd(text_, pos_, line_);
    return line;
}

// After a field: drops everything up to the next comma or line end and steps over it.
void TextReader::skipFieldEnd() {
    while (pos_ < text_.size() && text_[pos_] != QLatin1Char(',') && !isLineEnd(text_[pos_]))
        ++pos_;
    if (pos_ < text_.size() && text_[pos_] == QLatin1Char(','))
        ++pos_;
    else
        consumeLineEnd(text_, pos_, line_);
}

QString TextReader::inputString() {
    if (atEnd())
        raisePastEnd();
    while (pos_ < text_.size() && isBlank(text_[pos_]))
        ++pos_;
    if (pos_ < text_.size() && text_[pos_] == QLatin1Char('"')) {
        // A quoted field may hold commas; nothing is escaped, the next quote ends it (or the file does).
        const qsizetype start = pos_ + 1;
        qsizetype close = text_.indexOf(QLatin1Char('"'), start);
        if (close < 0)
            close = text_.size();
        QString field = text_.mid(start, close - start);
        line_ += int(field.count(QLatin1Char('\n')) + field.count(QLatin1Char('\r')) -
                     field.count(QLatin1String("\r\n")));
        pos_ = qMin(close + 1, text_.size());
        skipFieldEnd();
        return field;
    }
    const qsizetype start = pos_;
    while (pos_ < text_.size() && text_[pos_] != QLatin1Char(',') && !isLineEnd(text_[pos_]))
        ++pos_;
    QString field = text_.mid(start, pos_ - start).trimmed();
    skipFieldEnd();
    return field;
}

double TextReader::inputNumber() {
    const QString field = inputString();
    if (field.isEmpty())
        return 0.0;
    // Whole numbers, which are nearly all a card file holds, are read digit by digit: the locale-aware
    // conversion costs many times more.
    const bool minus = field.front() == u'-';
    const qsizetype digits = field.size() - (minus ? 1 : 0);
    if (digits > 0 && digits <= 15) {
        qint64 whole = 0;
        qsizetype i = minus ? 1 : 0;
        for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) whole = whole * 10 + (field[i].unicode() - u'0');
        if (i == field.size()) return minus ? -double(whole) : double(whole);
    }
    bool ok = false;
    const double v = field.toDouble(&ok);  // QString::toDouble always uses the C locale: "." as decimal point
    if (!ok)
        raise(ErrTypeMismatch, QStringLiteral("Type mismatch"));
    return v;
}

long TextReader::inputLong() {
    const double v = std::nearbyint(inputNumber());  // round half to even, as the runtime's conversion does
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        raise(ErrOverflow, QStringLiteral("Overflow"));
    return static_cast<long>(v);
}

// ---- TextWriter ----

void TextWriter::print(const QString& line) {
    bytes_ += toCp1252(line);
    bytes_ += "\r\n";
}

void TextWriter::printNoNewline(const QString& text) { bytes_ += toCp1252(text); }

void TextWriter::writeFields(const QStringList& alreadyFormatted) { print(alreadyFormatted.join(QLatin1Char(','))); }

// The same digits as the print form, without the blanks around them.
QString TextWriter::number(double v) {
    return (v < 0 ? QStringLiteral("-") : QString()) + shortestDigits(v);
}

bool TextWriter::commit(const QString& path, QString* error) const {
    try {
        writeOwnFile(path, bytes_);
        return true;
    } catch (const FileError& e) {
        if (error) *error = e.problem();
        return false;
    }
}

QString printForm(double v) {
    return (v < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + shortestDigits(v) + QLatin1Char(' ');
}

}  // namespace platform
