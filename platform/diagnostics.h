#pragma once
// Memory and system-version figures for the trace log and the diagnostics report.
#include <QString>

namespace platform {

// Memory in use as a percentage of the total, "NN%" (from /proc/meminfo); "" when unavailable.
QString memoryLoadText();
QString memoryLoadText(const QString& meminfoText);  // the same from given /proc/meminfo text

// The system version in the form "major.minor, Build N, Platform N, SP 0.0": kernel major.minor, build
// = the kernel's patch number, platform 2; all numbers 0 when the version cannot be read.
QString winVerText();
QString winVerText(const QString& kernelVersion);  // from a kernel version text such as "6.1.0-18-amd64"

// Resident memory of a process in bytes (VmRSS); *peak gets its peak (VmHWM). 0 on failure, *peak unchanged.
qint64 processMemory(qint64 pid, qint64* peak = nullptr);
qint64 ownMemory(qint64* peak = nullptr);
qint64 processMemoryFromStatus(const QString& statusText, qint64* peak = nullptr);

// The number of a "Name:   1234 kB" line of a /proc text such as /proc/meminfo, in kB; -1 when the
// line is missing or malformed.
qint64 procFieldKb(const QString& text, const QString& name);

// "#,##0": whole number with a comma between groups of three digits.
QString groupThousands(qint64 value);

}  // namespace platform
