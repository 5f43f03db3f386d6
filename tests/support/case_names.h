#pragma once
// Readable names for the rows of parameterised tests, so that a failure in a log says which case
// failed instead of a row number or a dump of the row's bytes.
#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <string>
#include <string_view>

// A test name from free text. Letters and digits stay and every blank is one "_", so that texts
// differing only in their blanks keep different names; other characters are spelled out ("&" "amp",
// "^" "caret", "." "dot"...) between underscores. An empty text is "empty".
inline std::string caseName(std::string_view text) {
    std::string out;
    bool afterPart = false;
    auto letter = [&](char ch) {
        if (afterPart) out += '_';
        afterPart = false;
        out += ch;
    };
    auto part = [&](std::string_view p) {
        if (!out.empty() && out.back() != '_') out += '_';
        out += p;
        afterPart = true;
    };
    for (unsigned char ch : text) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
            letter(char(ch));
            continue;
        }
        switch (ch) {
        case ' ': case '_': out += '_'; afterPart = false; break;
        case '-': part("dash"); break;
        case '&': part("amp"); break;
        case '^': part("caret"); break;
        case '.': part("dot"); break;
        case ',': part("comma"); break;
        case '/': part("slash"); break;
        case '\\': part("backslash"); break;
        case ':': part("colon"); break;
        case ';': part("semicolon"); break;
        case '*': part("star"); break;
        case '?': part("question"); break;
        case '"': part("quote"); break;
        case '\'': part("apostrophe"); break;
        case '<': part("lt"); break;
        case '>': part("gt"); break;
        case '|': part("bar"); break;
        case '+': part("plus"); break;
        case '=': part("eq"); break;
        case '#': part("hash"); break;
        case '$': part("dollar"); break;
        case '%': part("percent"); break;
        case '!': part("bang"); break;
        case '~': part("tilde"); break;
        case '@': part("at"); break;
        case '(': part("lparen"); break;
        case ')': part("rparen"); break;
        case '[': part("lbracket"); break;
        case ']': part("rbracket"); break;
        case '\t': part("tab"); break;
        case '\r': part("cr"); break;
        case '\n': part("lf"); break;
        default: {
            static const char* hex = "0123456789ABCDEF";
            const char code[] = {'x', hex[ch >> 4], hex[ch & 15], '\0'};
            part(code);
        }
        }
    }
    return out.empty() ? std::string("empty") : out;
}

inline std::string caseName(const char* text) { return caseName(std::string_view(text ? text : "null")); }
inline std::string caseName(const QString& text) { return caseName(std::string_view(text.toStdString())); }

// Names the rows of a table type. The body (statements that return the name, the row being `row`)
// gives the suite's test names through RowName, and a failing case prints its row by that name.
#define VEK_ROW_NAMES(Row, ...)                                                 \
    [[maybe_unused]] std::string caseNameOf(const Row& row) { __VA_ARGS__ } \
    [[maybe_unused]] void PrintTo(const Row& row, std::ostream* os) { *os << caseNameOf(row); }

// The name generator of a suite whose row type has its names (VEK_ROW_NAMES).
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return caseNameOf(info.param);
    }
};

// A message-box answer by its button's name.
inline std::string answerName(int answer) {
    switch (answer) {
    case 1: return "OK";
    case 2: return "Cancel";
    case 3: return "Abort";
    case 4: return "Retry";
    case 5: return "Ignore";
    case 6: return "Yes";
    case 7: return "No";
    default: return "Answer" + std::to_string(answer);
    }
}

// A number as a name: "12", "2_dot_5" for 2.5, "minus_3" for -3.
inline std::string numberName(double value) {
    std::string n = caseName(QString::number(value));
    return value < 0 ? "minus_" + n.substr(n.find('_') + 1) : n;
}
