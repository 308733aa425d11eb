// The account forms' field rules, as tables of inputs.
#include "ui/panels/FieldRules.h"

#include <gtest/gtest.h>

#include <string>

using Zentrel::Framework::UI::FieldRules;

namespace {

// One row of a table: `valid` is the verdict expected for `text`, and `label` names the row when
// the check fails.
struct Case {
    const char* label;
    std::string text;
    bool valid;
};

// Rows that should fail mostly break one condition only, so a failure points at the rule
// concerned: "Abcd1" has its capital and digit but is five units long.
TEST(FieldRules, PasswordNeedsAnUpperCaseLetterADecimalDigitAndSixUtf16Units) {
    const std::string longPassword = "A1" + std::string(100 * 1024, 'a');
    // Length is counted in UTF-16 units: "Ab1c" plus an emoji is 4 + 2 = 6 and passes, while "Ab1"
    // plus the same emoji is 3 + 2 = 5 and fails. The capital beyond the first plane counts two as
    // well, so with "bcd1" it just reaches six.
    const Case cases[] = {
        {"six, capital and digit", "Abcde1", true},
        {"no capital", "abcde1", false},
        {"no digit", "Abcdef", false},
        {"five units", "Abcd1", false},
        {"capitals and a digit, no lower case", "ABCDE1", true},
        {"digits only", "123456", false},
        {"empty", "", false},
        {"Greek capital", "Ωμέγα1", true},
        {"Greek lower case only", "ωμέγα1", false},
        {"Cyrillic capital", "Жизнь1", true},
        {"Arabic-Indic digit", "Abcde\u0663", true},
        {"Arabic-Indic digit, no capital", "abcde\u0663", false},
        {"Devanagari digit", "Abcde\u0967", true},
        {"superscript two is no decimal digit", "Abcde\u00B2", false},
        {"a fraction is no decimal digit", "Abcde\u00BD", false},
        {"a title-case letter is no capital", "\u01C5abcd1", false},
        {"surrogate pair counts two: six units", "Ab1c\U0001F600", true},
        {"surrogate pair counts two: five units", "Ab1\U0001F600", false},
        {"capital beyond the first plane", "\U00010400bcd1", true},
        {"100 kB", longPassword, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldRules::ValidPassword(c.text), c.valid) << c.label;
}

// The third argument lets an empty confirmation pass only when the password is empty too; against
// "Abcde1" it is still refused. Case and trailing spaces count in the comparison.
TEST(FieldRules, ConfirmationMustMatchExactlyAndIsEmptyOnlyWhereTheFormAllowsIt) {
    EXPECT_TRUE(FieldRules::ValidConfirmPassword("Abcde1", "Abcde1"));
    EXPECT_FALSE(FieldRules::ValidConfirmPassword("abcde1", "Abcde1"));
    EXPECT_FALSE(FieldRules::ValidConfirmPassword("Abcde1 ", "Abcde1"));
    EXPECT_FALSE(FieldRules::ValidConfirmPassword("", "Abcde1"));
    EXPECT_FALSE(FieldRules::ValidConfirmPassword("", ""));
    EXPECT_TRUE(FieldRules::ValidConfirmPassword("", "", true));
    EXPECT_FALSE(FieldRules::ValidConfirmPassword("", "Abcde1", true));
    EXPECT_FALSE(FieldRules::ValidUsername(""));
    EXPECT_TRUE(FieldRules::ValidUsername("a"));
}

TEST(FieldRules, EmailIsOneAtSignThenADottedDomainWithNoWhiteSpaceAnywhere) {
    const std::string longLocal = std::string(100 * 1024, 'a') + "@example.com";
    const std::string noAt(100 * 1024, 'a');
    std::string manyDots = "a@";
    while (manyDots.size() < 100 * 1024)
        manyDots += "b.";
    // White space includes the no-break space and the line separator, not just ASCII. The trailing
    // newline has its own row because in some regex dialects an end anchor also matches just
    // before a final newline.
    const Case cases[] = {
        {"plain", "a@b.c", true},
        {"upper case", "USER@EXAMPLE.COM", true},
        {"dots on both sides", "first.last@mail.example.co.uk", true},
        {"plus sign", "demo+tag@zentrel.test", true},
        {"non-Latin letters", "χρήστης@παράδειγμα.ελ", true},
        {"space inside", "a b@c.d", false},
        {"tab inside", "a\tb@c.d", false},
        {"two at signs", "a@b@c.d", false},
        {"no dot after the at sign", "a@bc", false},
        {"nothing before the at sign", "@b.c", false},
        {"trailing newline", "a@b.c\n", false},
        {"leading newline", "\na@b.c", false},
        {"trailing space", "a@b.c ", false},
        {"no-break space", "a@b.c\u00A0", false},
        {"line separator", "a@b\u2028.c", false},
        {"empty", "", false},
        {"100 kB before the at sign", longLocal, true},
        {"100 kB without an at sign", noAt, false},
        {"100 kB of dotted domain", manyDots, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldRules::ValidEmail(c.text), c.valid) << c.label;
}

// Units are neither bytes nor characters: "Ωa" is three bytes but two units, and U+1F600 is one
// character but two units.
TEST(FieldRules, Utf16LengthCountsCharactersBeyondTheFirstPlaneTwice) {
    EXPECT_EQ(FieldRules::Utf16Length(""), 0u);
    EXPECT_EQ(FieldRules::Utf16Length("Ωa"), 2u);
    EXPECT_EQ(FieldRules::Utf16Length("\U0001F600"), 2u);
    EXPECT_EQ(FieldRules::Utf16Length("\xFF"), 1u); // a malformed byte is one replacement character
}

} // namespace
