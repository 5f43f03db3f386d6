#pragma once
// Readable failures: how the tests print the values of Qt and of the program that GoogleTest cannot
// print by itself.
#include "files/cardfile.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace files {
inline void PrintTo(const TextEntry& t, std::ostream* os) { *os << '"' << t.text.toStdString() << "\" bits " << t.bits(); }
inline void PrintTo(const CardData& c, std::ostream* os) {
    *os << "version " << c.version.toStdString() << ", partner \"" << c.partnerName.toStdString() << "\", \""
        << c.partnerNumber.toStdString() << "\", marks";
    for (bool m : c.marks) *os << (m ? " 1" : " 0");
    *os << ", texts";
    for (const TextEntry& t : c.texts) {
        *os << ' ';
        PrintTo(t, os);
    }
}
}  // namespace files
