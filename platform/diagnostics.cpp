/*
 * Turns memory and kernel-version figures into the texts and byte counts used for diagnostics. The
 * variants that are handed text do the parsing; the others fetch that text from /proc or QSysInfo
 * and pass it on. Both memory paths go through procFieldKb, whose -1 for a missing or malformed
 * field becomes an empty string or 0 bytes.
 */
#include "platform/diagnostics.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>
#include <unistd.h>

namespace platform {

namespace {

QString readProcFile(const QString& path) {
    QFile f(path);
    // /proc files report size 0, so read until the end rather than by size.
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromLatin1(f.readAll()) : QString();
}

}  // namespace

// The name is matched literally from the start of a line up to its colon, so "Mem" does not find
// "MemTotal:". Digits too large for 64 bits count as malformed.
qint64 procFieldKb(const QString& text, const QString& name) {
    // The settings file and the trace log read the same few fields at every rebuild: each pattern
    // is compiled once.
    thread_local QHash<QString, QRegularExpression> patterns;
    auto it = patterns.constFind(name);
    if (it == patterns.constEnd())
        it = patterns.insert(name, QRegularExpression(QStringLiteral("^%1:\\s*(\\d+)\\s*kB").arg(QRegularExpression::escape(name)),
                                                      QRegularExpression::MultilineOption));
    const QRegularExpressionMatch m = it->match(text);
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const qint64 v = m.captured(1).toLongLong(&ok);
    return ok ? v : -1;
}

QString memoryLoadText(const QString& meminfoText) {
    const qint64 total = procFieldKb(meminfoText, QStringLiteral("MemTotal"));
    const qint64 available = procFieldKb(meminfoText, QStringLiteral("MemAvailable"));
    if (total <= 0 || available < 0)
        return QString();
    // With a total of 16000 and 4000 available the load is 100 - 25, shown as "75%". The clamp
    // gives "0%" if available exceeds the total.
    const double load = 100.0 - double(available) * 100.0 / double(total);
    return QString::number(qBound(0, int(std::lround(load)), 100)) + QLatin1Char('%');
}

QString memoryLoadText() { return memoryLoadText(readProcFile(QStringLiteral("/proc/meminfo"))); }

QString winVerText(const QString& kernelVersion) {
    // Anchored only at the start, so "6.1.0-18-amd64" yields 6, 1 and 0 and the suffix is ignored.
    // A missing third number becomes build 0.
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(kernelVersion);
    const bool ok = m.hasMatch();
    const QString major = ok ? m.captured(1) : QStringLiteral("0");
    const QString minor = ok ? m.captured(2) : QStringLiteral("0");
    const QString build = ok && !m.captured(3).isEmpty() ? m.captured(3) : QStringLiteral("0");
    const QString platformId = ok ? QStringLiteral("2") : QStringLiteral("0");
    return QStringLiteral("%1.%2, Build %3, Platform %4, SP 0.0").arg(major, minor, build, platformId);
}

QString winVerText() { return winVerText(QSysInfo::kernelVersion()); }

qint64 processMemoryFromStatus(const QString& statusText, qint64* peak) {
    const qint64 rss = procFieldKb(statusText, QStringLiteral("VmRSS"));
    if (rss < 0)
        return 0;
    // A missing VmHWM line does not fail the call: the resident size is still returned and *peak
    // keeps its value.
    const qint64 hwm = procFieldKb(statusText, QStringLiteral("VmHWM"));
    if (peak && hwm >= 0)
        *peak = hwm * 1024;
    return rss * 1024;
}

qint64 processMemory(qint64 pid, qint64* peak) {
    if (pid <= 0)
        return 0;
    return processMemoryFromStatus(readProcFile(QStringLiteral("/proc/%1/status").arg(pid)), peak);
}

qint64 ownMemory(qint64* peak) { return processMemory(qint64(getpid()), peak); }

QString groupThousands(qint64 value) {
    const bool negative = value < 0;
    // Work on the digits so the smallest 64-bit number needs no negation.
    QString digits = QString::number(value);
    if (negative)
        digits.remove(0, 1);
    // Working from the right keeps the remaining positions valid: "1234567" gets a comma at 4,
    // then at 1. Stopping above 0 spares "123" a leading comma.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

}  // namespace platform
