#pragma once

#include <QLocale>

#include <string>

// How a report writes its numbers: quantities and money in the U.S. format or in the
// separators of the system, shortest form, no currency symbol.
namespace reports {

// The system's number settings, read once at start-up. Each separator is one Windows-1252
// byte, since report texts are.
struct IntlSettings {
    char decimal = '.';
    char thousand = ',';
    int currencyDigits = 2;

    bool operator==(const IntlSettings&) const = default;
};

// The separators and currency digits of the locale (the desktop's own by default). Only the
// first character of a separator is kept; one the report's code page cannot hold, or none at
// all, gives a space.
IntlSettings ReadIntlSettings(const QLocale& locale = QLocale::system());

// The values of the NumericFormat and CurrencyFormat settings; any other value is read as
// U.S., which is what a fresh settings file holds.
enum NumberStyle : int { UsStyle = 1, SystemStyle = 2 };

// The number rounded to `decimals` digits, with a thousands separator every three digits left
// of the decimal point: "." and "," in the U.S. style, the system's separators otherwise.
std::string FormatNumber(double value, int decimals, int style, const IntlSettings& intl);

// Money: two decimals in the U.S. style, the system's currency digits otherwise.
std::string FormatMoney(double value, int style, const IntlSettings& intl);

// The same, appended to out: a report writes millions of them.
void AppendNumber(double value, int decimals, int style, const IntlSettings& intl,
                  std::string& out);
void AppendMoney(double value, int style, const IntlSettings& intl, std::string& out);

} // namespace reports
