#include "reports/ReportNumbers.h"

#include "core/Cp1252.h"
#include "core/TextFormat.h"

#include <algorithm>

namespace reports {

namespace {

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

std::string FormatNumber(double value, int decimals, int style, const IntlSettings& intl) {
    decimals = std::max(decimals, 0);
    // The core routine rounds and writes "." and ",", and leaves no separator after a minus.
    std::string text = core::FormatThousands(value, 1, decimals);
    if (style != SystemStyle) return text;
    for (char& c : text) {
        if (c == '.')
            c = intl.decimal;
        else if (c == ',')
            c = intl.thousand;
    }
    return text;
}

std::string FormatMoney(double value, int style, const IntlSettings& intl) {
    return FormatNumber(value, style == SystemStyle ? intl.currencyDigits : 2, style, intl);
}

} // namespace reports
