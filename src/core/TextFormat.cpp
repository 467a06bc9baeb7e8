/*
 * Formats numbers and trims, pads and upper-cases 8-bit text without consulting any locale.
 * FormatFixed rounds through std::to_chars and pads with PadLeft. FormatThousands puts commas into
 * FormatFixed's unpadded output. FormatForDisplay picks one of those two, or an exponent form, by
 * the number's size.
 */
#include "core/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

namespace core {

std::string FormatFixed(double number, int width, int decimals) {
    decimals = std::max(decimals, 0);
    // to_chars never looks at the C locale, which Qt sets from the environment at start-up;
    // printf would write "2,50" for a German user.
    std::string text(32, '\0');
    // The buffer doubles until to_chars fits. For example, 1e300 with 2 decimals needs 304
    // characters, so the 32 bytes grow to 64, 128, 256 and then 512.
    for (;;) {
        auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), number,
                                          std::chars_format::fixed, decimals);
        if (error == std::errc()) {
            text.resize(static_cast<size_t>(end - text.data()));
            break;
        }
        text.resize(text.size() * 2);
    }
    // A negative number that rounds to zero is written without its sign: "-0.00" would read
    // as a debt in a total.
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return PadLeft(text, width);
}

std::string FormatThousands(double number, int width, int decimals) {
    decimals = std::max(decimals, 0);
    std::string text = FormatFixed(number, 1, decimals);
    // p counts from the right end: the decimals, the point and the three digits left of it.
    size_t p = decimals == 0 ? 3 : static_cast<size_t>(decimals) + 4;
    // Trace for 1234567.89 with 2 decimals: p starts at 6 and a comma goes in at index 4, giving
    // "1234,567.89". Then p is 10 and a comma goes in at index 1, giving "1,234,567.89". Then p is
    // 14, which is past the end, so the loop stops.
    while (p < text.size()) {
        text.insert(text.size() - p, 1, ',');
        p += 4;
    }
    // The sign counts as a character, so a negative number whose digits fill whole groups gets a
    // comma right after it. For example, "-123456" becomes "-,123,456", and this erase turns it
    // into "-123,456".
    if (text.size() > 1 && text[0] == '-' && text[1] == ',') text.erase(1, 1);
    return PadLeft(text, width);
}

std::string FormatForDisplay(double number, int decimals, bool thousands) {
    // NaN and the infinities return empty before any formatting is tried.
    if (!std::isfinite(number)) return {};
    constexpr int kExactDigits = std::numeric_limits<double>::digits10;
    static_assert(kExactDigits == 15, "the bound below is 10 to this power");
    if (std::fabs(number) < 1e15) {
        return thousands ? FormatThousands(number, 1, decimals) : FormatFixed(number, 1, decimals);
    }
    // "d.dddddddddddddde+NNN": 15 significant digits, then the zeros at the end are dropped.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number,
                                            std::chars_format::scientific, kExactDigits - 1);
    if (error != std::errc()) return {};
    const std::string text(buffer, end);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
        // Only zeros after the point are stripped, so "2.50000000000000" becomes "2.5" and
        // "1.00000000000000" becomes "1". Zeros in a mantissa with no point stay.
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    // to_chars writes the exponent with its sign, as in "e+300", so the result reads "1E+300".
    return mantissa + 'E' + text.substr(e + 1);
}

std::string TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    // For all-blank text, first meets last, and the slice of length 0 is empty.
    return text.sliced(first, last - first);
}

std::string PadRight(std::string_view text, int width) {
    std::string result(text);
    if (width > 0 && result.size() < static_cast<size_t>(width)) {
        result.append(static_cast<size_t>(width) - result.size(), ' ');
    }
    return result;
}

std::string PadLeft(std::string_view text, int width) {
    // A width of zero or less returns the text unchanged.
    if (width <= 0 || text.size() >= static_cast<size_t>(width)) return std::string(text);
    std::string result(static_cast<size_t>(width) - text.size(), ' ');
    result.append(text);
    return result;
}

std::string RepeatChar(char character, int count) {
    // The clamp matters because a negative count cast to size_t would ask for an enormous string.
    return std::string(static_cast<size_t>(std::max(count, 0)), character);
}

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

} // namespace core
