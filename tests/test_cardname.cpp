// Card names: the one check for every name a user gives, and the command-line rule.
#include "files/cardname.h"

#include <gtest/gtest.h>

using namespace files;
using Fault = CardNameFault;

// The rows fix how the rules rank and how far each reaches. "../x" reports its slash, not its
// dots, because the dot rule takes only the whole names "." and "..". The reserved name is
// likewise matched whole but without regard to case: "$$TEMPCARD" is refused, while "$$Tempcard2"
// passes.
TEST(CardName, Check) {
    const struct {
        QString name;
        Fault fault;
    } cases[] = {
        {QStringLiteral("Club"), Fault::None},
        {QStringLiteral("Club & Co"), Fault::None},
        {QStringLiteral("my.card"), Fault::None},
        {QStringLiteral(".hidden"), Fault::None},
        {QStringLiteral(" Club "), Fault::None},  // trimming is the caller's
        {QStringLiteral("a|b"), Fault::None},     // a file name here may hold it
        {QStringLiteral("\u00d6konom \u2663"), Fault::None},
        {QStringLiteral("$$Tempcard2"), Fault::None},
        {QString(), Fault::Blank},
        {QStringLiteral("a/b"), Fault::RefusedCharacter},
        {QStringLiteral("a\\b"), Fault::RefusedCharacter},
        {QStringLiteral("c:x"), Fault::RefusedCharacter},
        {QStringLiteral("a*"), Fault::RefusedCharacter},
        {QStringLiteral("?"), Fault::RefusedCharacter},
        {QStringLiteral("say \"x\""), Fault::RefusedCharacter},
        {QStringLiteral("<a>"), Fault::RefusedCharacter},
        {QStringLiteral("m>n"), Fault::RefusedCharacter},
        {QStringLiteral("../x"), Fault::RefusedCharacter},
        {QStringLiteral("a\tb"), Fault::ControlCharacter},
        {QStringLiteral("a\nb"), Fault::ControlCharacter},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), Fault::ControlCharacter},
        {QStringLiteral("del\x7f"), Fault::ControlCharacter},
        {QStringLiteral("c1\u0085"), Fault::ControlCharacter},
        {QStringLiteral("."), Fault::DotName},
        {QStringLiteral(".."), Fault::DotName},
        // Dots are harmless once no "/" or "\\" can follow them.
        {QStringLiteral("..."), Fault::None},
        {QStringLiteral("Wait..."), Fault::None},
        {QStringLiteral("a..b"), Fault::None},
        {QStringLiteral("..x"), Fault::None},
        {QStringLiteral(". "), Fault::None},
        {QStringLiteral("$$Tempcard"), Fault::Reserved},
        {QStringLiteral("$$TEMPCARD"), Fault::Reserved},
    };
    // EXPECT_EQ does not stop the test, so one run reports every row that fails. The name is
    // printed through toStdString, which keeps the zero character of the "a", QChar(0), "b" row
    // instead of ending the text there.
    for (const auto& c : cases)
        EXPECT_EQ(checkCardName(c.name).fault, c.fault) << c.name.toStdString();
}

// Internal names drop just the reserved-name rule. The dot, character and blank rules give the
// same faults as checkCardName, so code that may use the temporary card still cannot pass a folder
// name or a path.
TEST(CardName, InternalNamesMayBeTheTemporaryCard) {
    EXPECT_TRUE(checkInternalCardName(QStringLiteral("$$Tempcard")).ok());
    EXPECT_TRUE(checkInternalCardName(QStringLiteral("Club")).ok());
    EXPECT_EQ(checkInternalCardName(QStringLiteral("..")).fault, Fault::DotName);
    EXPECT_EQ(checkInternalCardName(QStringLiteral(".")).fault, Fault::DotName);
    EXPECT_EQ(checkInternalCardName(QStringLiteral("x/y")).fault, Fault::RefusedCharacter);
    EXPECT_EQ(checkInternalCardName(QString()).fault, Fault::Blank);
}

TEST(CardName, EveryRefusalSaysWhy) {
    // Compared as one string, so the order counts as well as the set. The message below lists the
    // same eight characters in another order, so a change to the set has to be made in both texts.
    EXPECT_EQ(refusedNameCharacters(), QStringLiteral("/\\:*?\"<>"));
    const struct {
        const char* why;
        QString name;
        Fault fault;
        // Empty for None and also for Blank: a caller that gets no text back cannot conclude that
        // the name was accepted and has to look at the fault.
        QString message;
    } cases[] = {
        {"refused character", QStringLiteral("a/b"), Fault::RefusedCharacter,
         QStringLiteral("'a/b' is an invalid file name.  Names cannot contain any of these characters:  "
                        "/  :  *  \\  ?  \"  <  >")},
        {"control character", QStringLiteral("a\tb"), Fault::ControlCharacter,
         QStringLiteral("'a\tb' is an invalid file name.  Names cannot contain control characters such as tabs or "
                        "line breaks.")},
        {"dot", QStringLiteral("."), Fault::DotName,
         QStringLiteral("'.' is an invalid file name.  \".\" and \"..\" name folders, not cards.")},
        {"dot dot", QStringLiteral(".."), Fault::DotName,
         QStringLiteral("'..' is an invalid file name.  \".\" and \"..\" name folders, not cards.")},
        {"reserved", QStringLiteral("$$Tempcard"), Fault::Reserved,
         QStringLiteral("'$$Tempcard' is an invalid file name.  The program keeps that name for its own temporary "
                        "card.")},
        {"accepted", QStringLiteral("Club"), Fault::None, QString()},
        {"blank", QString(), Fault::Blank, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkCardName(c.name).fault, c.fault) << c.why;
        // The message is built from the row's fault, not from the result of the check above, so a
        // wrong check and a wrong text fail separately. The name goes in unchanged: the tab in
        // "a\tb" appears in the message as a tab.
        EXPECT_EQ(invalidCardNameMessage(c.name, c.fault), c.message) << c.why;
    }
}

// Only spaces at the two ends go. Spaces inside stay, and a tab is no blank here: "\tx " loses its
// last space but keeps the tab, which checkCardName then refuses as a control character.
TEST(CardName, TrimBlanks) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"Club", "Club"}, {"  Club  ", "Club"}, {"   ", ""}, {"", ""}, {" a b ", "a b"}, {"\tx ", "\tx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimBlanks(QLatin1String(c.text)), QLatin1String(c.trimmed)) << c.text;
}

// The name is what follows the last "/" or "\\", whichever comes later, cut at its first dot:
// "a\\b/c.d" leaves "c.d", then "c", and "my.card.vek" gives "my". What remains must still pass as
// a card name, so the reserved name comes back empty.
TEST(CardName, CommandLine) {
    const struct {
        const char* commandLine;
        const char* name;
    } cases[] = {
        {"", ""},
        {"Club", "Club"},
        {"Club.vek", "Club"},
        {"C:\\Cards\\Club.vek", "Club"},
        {"\"C:\\Program Files\\VEK\\Club.vek\"", "Club"},  // the closing quote goes with the extension
        {"/home/pat/Cards/Club.vek", "Club"},
        {"\"/home/pat/My Cards/Club.vek\"", "Club"},
        {"my.card.vek", "my"},
        {"C:\\Cards\\", ""},
        {".vek", ""},
        {"/home/pat/", ""},
        {"a\\b/c.d", "c"},
        {"a/b\\c", "c"},
        {"../../etc/passwd", "passwd"},  // only the last part counts: it stays in the data folder
        {" Club.vek", " Club"},          // taken untrimmed
        {"/tmp/$$Tempcard.vek", ""},
        {"\"Club\"", ""},                // a quote left in the name: no card
        {"C:\\Cards\\A&B.vek", "A&B"},
    };
    // A null QString equals an empty one in this comparison, so the rows with "" accept either.
    // Callers should test with isEmpty, not isNull.
    for (const auto& c : cases)
        EXPECT_EQ(cardNameFromCommandLine(QLatin1String(c.commandLine)), QLatin1String(c.name)) << c.commandLine;
}
