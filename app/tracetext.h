#pragma once
// Small text forms that the procedures' trace lines share.
#include "forms/events.h"

#include <QLocale>
#include <QString>
#include <cmath>

// A number as trace lines and read-outs write it: the shortest form, no group separators.
inline QString traceNumber(double v) {
    QLocale loc = QLocale::system();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'g', 7);
}

// " B=<button> S=<shift> X=<x> Y=<y>", the tail of every mouse event's trace line.
inline QString mouseTrace(const forms::MouseArgs& a) {
    return QStringLiteral(" B=%1 S=%2 X=%3 Y=%4").arg(a.Button).arg(a.Shift).arg(traceNumber(a.X), traceNumber(a.Y));
}

inline QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The nearest whole number, a half going to the even neighbour, as the program's integer
// conversions round.
inline double roundEven(double v) { return std::nearbyint(v); }

// The number of a keyboard-focus item that is a mark: 1000 + the mark's number.
constexpr int MarkTabBase = 1000;
