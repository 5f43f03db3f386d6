#pragma once
// The texts of the card's state that need no window: the time stamp and the credit line.
#include <QDateTime>
#include <QString>

namespace docstate {

// "[ name ]  " (only for a named card), the date, two blanks, the time with seconds, four blanks;
// every "&" doubled so that the label shows it.
QString timeStampText(const QString& cardName, const QDateTime& when);
// The credit line printed beside the time stamp.
QString creditLine();

}  // namespace docstate
