#include "reports/ReportNumbers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <string>

namespace reports {
namespace {

// Germany's separators, as the system settings of a German desktop give them.
const IntlSettings kGerman{.decimal = ',', .thousand = '.', .currencyDigits = 2};
const IntlSettings kNoCents{.decimal = '.', .thousand = ' ', .currencyDigits = 0};

TEST(ReportNumbers, MoneyAndQuantitiesInBothStyles) {
    const struct {
        const char* name;
        bool money;
        double value;
        int style;
        IntlSettings intl;
        std::string expected;
    } cases[] = {
        // Groups of three counted from the decimal point: 1|234|567 . 50.
        {"us money with two groups", true, 1234567.5, UsStyle, kGerman, "1,234,567.50"},
        // "-" then 123 is a group of three: no separator may follow the sign.
        {"us negative money of three digits", true, -123.5, UsStyle, {}, "-123.50"},
        {"us negative money with a group", true, -1234.5, UsStyle, {}, "-1,234.50"},
        {"us money rounds to cents", true, 1234.5678, UsStyle, {}, "1,234.57"},
        {"us money below a cent is not negative", true, -0.001, UsStyle, {}, "0.00"},
        {"us quantity", false, 1234, UsStyle, {}, "1,234"},
        {"us quantity of three digits", false, 999, UsStyle, {}, "999"},
        {"system money, decimal comma", true, 1234.5, SystemStyle, kGerman, "1.234,50"},
        {"system money, negative", true, -123456.5, SystemStyle, kGerman, "-123.456,50"},
        {"system money without cents", true, 1234.6, SystemStyle, kNoCents, "1 235"},
        {"system quantity", false, 1234567, SystemStyle, kGerman, "1.234.567"},
        {"unknown style reads as us", true, 1234.5, 0, kGerman, "1,234.50"},
        // The double nearest 0.125 is exactly 0.125: a tie, rounded to the even cent, as the
        // grid rounds it.
        {"a tie rounds to even", true, 0.125, UsStyle, {}, "0.12"},
        {"beyond the cents of a double", true, 1e20, UsStyle, {}, "100,000,000,000,000,000,000.00"},
    };
    for (const auto& c : cases) {
        const std::string text = c.money ? FormatMoney(c.value, c.style, c.intl)
                                         : FormatNumber(c.value, 0, c.style, c.intl);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(ReportNumbers, ReadsTheLocalesSeparatorsAndCurrencyDigits) {
    EXPECT_EQ(ReadIntlSettings(QLocale(QLocale::English, QLocale::UnitedStates)), IntlSettings{});
    EXPECT_EQ(ReadIntlSettings(QLocale(QLocale::German, QLocale::Germany)), kGerman);
    const IntlSettings japan = ReadIntlSettings(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(japan.currencyDigits, 0);
    // A separator outside the report's code page (a narrow no-break space) becomes a space.
    const IntlSettings france = ReadIntlSettings(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(france.decimal, ',');
    EXPECT_EQ(france.thousand, ' ');
}

} // namespace
} // namespace reports
