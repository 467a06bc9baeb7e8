#include "reports/ReportNumbers.h"

#include "core/Cp1252.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace reports {

namespace {

// More decimals than money or a count ever has; the cap keeps the digits in their buffer.
constexpr int kMaxDecimals = 20;

char separatorByte(const QString& text) {
    if (text.isEmpty()) return ' ';
    const auto bytes = core::toTableText(text.left(1));
    return bytes ? bytes->front() : ' ';
}

// The number of decimals the locale writes money with: the digits after its decimal point in
// an amount written with no currency symbol.
int currencyDigits(const QLocale& locale) {
    const QString amount = locale.toCurrencyString(1.0, QStringLiteral(""));
    const qsizetype point = amount.lastIndexOf(locale.decimalPoint());
    if (point < 0) return 0;
    int digits = 0;
    for (qsizetype i = point + 1; i < amount.size() && amount[i].isDigit(); ++i)
        ++digits;
    return digits;
}

} // namespace

IntlSettings ReadIntlSettings(const QLocale& locale) {
    IntlSettings intl;
    intl.decimal = separatorByte(locale.decimalPoint());
    intl.thousand = separatorByte(locale.groupSeparator());
    intl.currencyDigits = currencyDigits(locale);
    return intl;
}

void AppendNumber(double value, int decimals, int style, const IntlSettings& intl,
                  std::string& out) {
    // Rounded as the rest of the program rounds (core::FormatFixed): the double's exact value
    // to the nearest, ties to even.
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    std::array<char, 400> digits; // a double's 309 whole digits, the point, the decimals
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) return; // cannot happen with this buffer
    std::string_view text(digits.data(), static_cast<size_t>(end - digits.data()));
    const bool minus = !text.empty() && text.front() == '-';
    if (minus) text.remove_prefix(1);
    // A negative amount that rounds to zero is written without its sign: "-0.00" would read
    // as a debt.
    if (minus && text.find_first_not_of("0.") != std::string_view::npos) out.push_back('-');
    const bool system = style == SystemStyle;
    const size_t point = std::min(text.find('.'), text.size());
    // A separator every three digits left of the point, counted from it.
    for (size_t i = 0; i < point; ++i) {
        if (i > 0 && (point - i) % 3 == 0) out.push_back(system ? intl.thousand : ',');
        out.push_back(text[i]);
    }
    if (point < text.size()) {
        out.push_back(system ? intl.decimal : '.');
        out.append(text.substr(point + 1));
    }
}

void AppendMoney(double value, int style, const IntlSettings& intl, std::string& out) {
    AppendNumber(value, style == SystemStyle ? intl.currencyDigits : 2, style, intl, out);
}

std::string FormatNumber(double value, int decimals, int style, const IntlSettings& intl) {
    std::string text;
    AppendNumber(value, decimals, style, intl, text);
    return text;
}

std::string FormatMoney(double value, int style, const IntlSettings& intl) {
    std::string text;
    AppendMoney(value, style, intl, text);
    return text;
}

} // namespace reports
