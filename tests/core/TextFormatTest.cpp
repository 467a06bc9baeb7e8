#include "core/TextFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

struct NumberCase {
    const char* name;
    bool thousands; // FormatThousands, else FormatFixed
    double number;
    int width;
    int decimals;
    std::string expected;
};

// Shown in the test list instead of the row's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberFormat : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, Writes) {
    const NumberCase& c = GetParam();
    const std::string text = c.thousands ? core::FormatThousands(c.number, c.width, c.decimals)
                                         : core::FormatFixed(c.number, c.width, c.decimals);
    EXPECT_EQ(text, c.expected);
}

// Commas go in from the right: p = decimals + 4 (or 3 without decimals), then every 4 more.
const NumberCase kNumberCases[] = {
    // "1234567.89": commas before 567.89 and before 234,567.89
    {"thousands_two_groups_rounded", true, 1234567.891, 1, 2, "1,234,567.89"},
    {"thousands_one_group_padded_decimals", true, 1234.5, 1, 2, "1,234.50"},
    {"thousands_below_one_thousand", true, 123.45, 1, 2, "123.45"},
    // "-123.45" would get ",123.45" after the sign; that comma is taken out again
    {"thousands_negative_no_comma_after_sign", true, -123.45, 1, 2, "-123.45"},
    {"thousands_negative_one_group", true, -1234.5, 1, 2, "-1,234.50"},
    {"thousands_negative_whole_six_digits", true, -123456, 1, 0, "-123,456"},
    {"thousands_whole_two_groups", true, 1234567, 1, 0, "1,234,567"},
    {"thousands_whole_three_digits", true, 999, 1, 0, "999"},
    // 8 characters "1,234.50" padded to 12: 4 blanks
    {"thousands_padded_to_width", true, 1234.5, 12, 2, "    1,234.50"},
    // rounding 999.999 to 1000.00 makes the fourth digit that needs a comma
    {"thousands_rounding_adds_a_group", true, 999.999, 1, 2, "1,000.00"},
    {"fixed_whole", false, 42, 1, 0, "42"},
    {"fixed_padded_to_width", false, 42, 5, 0, "   42"},
    {"fixed_adds_decimals", false, 2.5, 1, 2, "2.50"},
    {"fixed_never_cut_to_width", false, 123456, 3, 0, "123456"},
    {"fixed_negative_padded", false, -2.5, 6, 1, "  -2.5"},
    // -0.001 rounds to 0.00: no sign on a zero
    {"fixed_negative_rounding_to_zero", false, -0.001, 1, 2, "0.00"},
    {"thousands_negative_rounding_to_zero", true, -0.4, 1, 0, "0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NumberFormat, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) {
                             return std::string(info.param.name);
                         });

// What windows show: the fixed form while the whole part has at most 15 digits, which a double
// holds exactly, and the exponent form with 15 significant digits after that.
TEST(TextRoutines, FormatForDisplayKeepsHugeNumbersShort) {
    struct Case {
        const char* name;
        double number;
        int decimals;
        bool thousands;
        const char* expected;
    };
    const Case cases[] = {
        {"ordinary amount", 1234.5, 2, true, "1,234.50"},
        {"whole part of 15 digits stays fixed", 999999999999999.0, 0, true, "999,999,999,999,999"},
        {"16 digits take the exponent form", 1e15, 2, false, "1E+15"},
        {"another tool's 1E300", 1e300, 2, false, "1E+300"},
        {"negative", -2.5e21, 2, true, "-2.5E+21"},
        // 2147483647 x 999999999999 = 2147483646997852516353: cut to 15 digits, the 16th a 2.
        {"15 significant digits", 2147483647.0 * 999999999999.0, 2, true, "2.14748364699785E+21"},
        {"infinity has no form", std::numeric_limits<double>::infinity(), 2, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::FormatForDisplay(c.number, c.decimals, c.thousands), c.expected) << c.name;
}

// Bytes and typed text are trimmed alike.
TEST(TextRoutines, TrimBlanksRemovesSpacesOnly) {
    const struct {
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {"  a b  ", "a b"}, {"     ", ""}, {"", ""}, {"\t a \t", "\t a \t"}, {" \ta\n ", "\ta\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::TrimBlanks(c.text), c.trimmed);
        const QString typed =
            QString::fromLatin1(c.text.data(), static_cast<qsizetype>(c.text.size()));
        EXPECT_EQ(core::TrimBlanks(typed).toStdString(), c.trimmed);
    }
}

TEST(TextRoutines, PaddingNeverCuts) {
    EXPECT_EQ(core::PadRight("ab", 5), "ab   ");
    EXPECT_EQ(core::PadLeft("ab", 5), "   ab");
    EXPECT_EQ(core::PadRight("abcdef", 3), "abcdef");
    EXPECT_EQ(core::PadLeft("abcdef", 3), "abcdef");
    EXPECT_EQ(core::PadLeft("", 0), "");
}

TEST(TextRoutines, RepeatChar) {
    EXPECT_EQ(core::RepeatChar('-', 0), "");
    EXPECT_EQ(core::RepeatChar('-', 3), "---");
    EXPECT_EQ(core::RepeatChar('=', 255).size(), 255u);
}

TEST(TextRoutines, UpperAsciiChangesAToZOnly) {
    // 0xE9 is e-acute in the table code page; it stays, as do digits and signs.
    EXPECT_EQ(core::UpperAscii("az AZ 09 {}\xE9"), "AZ AZ 09 {}\xE9");
}

} // namespace
