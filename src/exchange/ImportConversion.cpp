/*
 * Turns imported text into typed table fields. ReadWholeNumber and ReadDate only parse text.
 * RecordFiller ties each import position to a table column through the catalogue when it is built,
 * then writes one value per call into the table's current record. store is the lenient path: it
 * writes or clears the field and reports through ValueFate whether the value was kept, cut, zeroed
 * or left empty, throwing only on an invalid date. storeExactly is the strict path: it writes a
 * value only when it fits and otherwise returns a message for the user.
 */
#include "exchange/ImportConversion.h"

#include "core/Cp1252.h"
#include "dbase/NumberText.h"
#include "dbase/Table.h"
#include "exchange/CsvWriter.h"

#include <limits>

namespace exchange {
namespace {

// Only the space character counts as a blank; tabs stay.
std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// YYYY-MM-DD and nothing else.
std::optional<dbase::Date> readIsoDate(std::string_view text) {
    // Fixed positions only: "2024-1-05" fails here, and so do year 0 and dates Date::isValid
    // rejects.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (size_t i = 0; i < lengths[p]; ++i) {
            const char c = text[starts[p] + i];
            if (!isDigit(c)) return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    const dbase::Date date{parts[0], parts[1], parts[2]};
    if (date.year == 0 || !date.isValid()) return std::nullopt;
    return date;
}

// Shape only, so "2024-1x-05" looks ISO and then fails readIsoDate, giving Invalid rather than
// NotADate.
bool looksIso(std::string_view text) {
    return text.size() == 10 && text[4] == '-' && text[7] == '-';
}

// Messages show at most 40 characters of a value, then "...".
QString shown(const QString& value) {
    constexpr int kShown = 40;
    return value.size() > kShown ? value.left(kShown) + QStringLiteral("...") : value;
}

} // namespace

WholeNumberReading ReadWholeNumber(std::string_view text) {
    WholeNumberReading reading;
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos == text.size()) return reading; // empty: 0, and nothing was lost
    bool negative = false;
    // A sign alone leaves hasDigits false.
    if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
    int64_t value = 0;
    // The negative limit is 2147483648, so "-2147483648" reaches the limit without overflow and
    // still fits int32_t after negation.
    const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                   : int64_t{std::numeric_limits<int32_t>::max()};
    while (pos < text.size() && isDigit(text[pos])) {
        reading.hasDigits = true;
        // After an overflow the digits are still consumed, so pos moves on, but value stops
        // growing.
        if (!reading.overflow) {
            value = value * 10 + (text[pos] - '0');
            if (value > limit) reading.overflow = true;
        }
        ++pos;
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    // whole needs the number to be the entire text: "12abc" gives value 12 with whole false.
    reading.whole = reading.hasDigits && !reading.overflow && pos == text.size();
    // On overflow value keeps the reading's default.
    if (!reading.overflow) reading.value = static_cast<int32_t>(negative ? -value : value);
    return reading;
}

DateReading ReadDate(std::string_view text, const dbase::DateFormat& format, bool iso) {
    DateReading reading;
    const std::string_view value = withoutBlanks(text);
    if (value.empty()) return reading;
    // Any ASCII letter, as in "N/A", means no date is meant.
    for (const char c : value) {
        if (isLetter(c)) {
            reading.kind = DateKind::NotADate;
            return reading;
        }
    }
    const bool hasSeparator = value.find(format.separator) != std::string_view::npos;
    if (hasSeparator) {
        // A failed parse falls through to the ISO check or to Invalid.
        if (const auto date = format.parse(value)) {
            reading = {DateKind::Date, *date};
            return reading;
        }
    }
    if (iso && looksIso(value)) {
        const auto date = readIsoDate(value);
        reading.kind = date ? DateKind::Date : DateKind::Invalid;
        if (date) reading.date = *date;
        return reading;
    }
    // Example with "/" as separator: "31/13/2020" is Invalid, "12345" is NotADate.
    reading.kind = hasSeparator ? DateKind::Invalid : DateKind::NotADate;
    return reading;
}

RecordFiller::RecordFiller(dbase::Table& table, std::span<const int> mapping) : table_(table) {
    targets_.resize(mapping.size());
    for (size_t i = 0; i < mapping.size(); ++i) {
        const int number = mapping[i];
        // Out-of-range numbers leave that position's Target as default-constructed.
        if (number < 1 || number > core::kFieldCount) continue;
        Target& target = targets_[i];
        target.column = table.fieldIndex(core::CatalogueName(number));
        target.kind = core::KindOfField(number);
        // The width comes from the table's column, not the catalogue.
        target.width = static_cast<size_t>(table.field(target.column).width);
    }
}

// Writes value, or 0 when the column rejects it; false tells the caller which happened.
bool RecordFiller::setNumberOrZero(int column, double value) {
    try {
        table_.setNumber(column, value);
        return true;
    } catch (const dbase::Error&) {
        // Too large for the column: the field keeps 0 instead.
        table_.setNumber(column, 0);
        return false;
    }
}

ValueFate RecordFiller::store(size_t field, std::string_view value) {
    const Target& target = targets_[field];
    switch (target.kind) {
    case core::FieldKind::Text: {
        // Only trailing blanks go; leading ones are kept. Example: width 10, a 12-character value
        // stores its first 10 and reports Cut.
        std::string_view text = value;
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        const bool cut = text.size() > target.width;
        if (cut) text = text.substr(0, target.width);
        table_.setText(target.column, text);
        return cut ? ValueFate::Cut : ValueFate::Stored;
    }
    case core::FieldKind::WholeNumber: {
        // An empty quantity stays empty, as the export writes an empty one: a blank is not a
        // count of none, and every record must come back as it went out.
        if (withoutBlanks(value).empty()) {
            table_.clear(target.column);
            return ValueFate::Stored;
        }
        const WholeNumberReading number = ReadWholeNumber(value);
        // setNumberOrZero is the left operand, so the number is written before the fate is chosen:
        // overflow or text without digits, such as "abc", gives Zeroed.
        if (!setNumberOrZero(target.column, number.value) || number.overflow ||
            (!number.hasDigits && !withoutBlanks(value).empty()))
            return ValueFate::Zeroed;
        // Digits followed by other text, such as "12abc", store 12 and report Cut.
        return number.whole || !number.hasDigits ? ValueFate::Stored : ValueFate::Cut;
    }
    case core::FieldKind::Money: {
        // An empty amount stays empty, as the export writes an empty one.
        if (withoutBlanks(value).empty()) {
            table_.clear(target.column);
            return ValueFate::Stored;
        }
        const auto number = dbase::number_text::parse(value);
        // Text number_text::parse rejects is stored as 0.
        if (!number) {
            table_.setNumber(target.column, 0);
            return ValueFate::Zeroed;
        }
        return setNumberOrZero(target.column, *number) ? ValueFate::Stored : ValueFate::Zeroed;
    }
    case core::FieldKind::Date: {
        // Without ISO: with "/" as separator, "2024-01-05" is NotADate, so the field is cleared
        // and reported LeftEmpty.
        const DateReading date = ReadDate(value, table_.dateFormat(), false);
        switch (date.kind) {
        case DateKind::Date:
            table_.setDate(target.column, date.date);
            return ValueFate::Stored;
        case DateKind::Invalid:
            // Nothing is written to the field before this throw.
            throw InvalidDateError(std::string(value));
        case DateKind::Empty:
            table_.clear(target.column);
            return ValueFate::Stored;
        case DateKind::NotADate:
            table_.clear(target.column);
            return ValueFate::LeftEmpty;
        }
    }
    }
    // Reached only for a kind outside the switch.
    return ValueFate::Stored;
}

std::optional<QString> RecordFiller::storeExactly(size_t field, const QString& value) {
    const Target& target = targets_[field];
    const auto bytes = core::toTableText(value);
    // The value is converted to Windows-1252 before any check; a character outside it stops the
    // value here.
    if (!bytes) {
        return QStringLiteral("\"%1\" holds a character that the table's code page "
                              "(Windows-1252) cannot store")
            .arg(shown(value));
    }
    std::string_view text = *bytes;
    switch (target.kind) {
    case core::FieldKind::Text: {
        // The export writes a text a spreadsheet would run as a formula behind one more
        // apostrophe; that one goes again.
        if (text.starts_with('\'') && CsvWriter::NeedsFormulaGuard(text.substr(1)))
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        // Unlike store, an over-long text is refused rather than cut, and the field is left
        // unwritten.
        if (text.size() > target.width)
            return QStringLiteral("\"%1\" is longer than the field's %2 characters")
                .arg(shown(value))
                .arg(target.width);
        table_.setText(target.column, text);
        return std::nullopt;
    }
    case core::FieldKind::WholeNumber: {
        // Nothing is made up for a value the file leaves empty.
        if (withoutBlanks(text).empty()) {
            table_.clear(target.column);
            return std::nullopt;
        }
        const WholeNumberReading number = ReadWholeNumber(text);
        // Overflow also makes whole false, so "12abc" and a number past the int32_t range are both
        // refused here.
        if (!number.whole) return QStringLiteral("\"%1\" is not a whole number").arg(shown(value));
        // A value inside the int32_t range can still be too wide for the column.
        if (!setNumberOrZero(target.column, number.value))
            return QStringLiteral("\"%1\" is too large for the field").arg(shown(value));
        return std::nullopt;
    }
    case core::FieldKind::Money: {
        if (withoutBlanks(text).empty()) {
            table_.clear(target.column);
            return std::nullopt;
        }
        const auto number = dbase::number_text::parse(text);
        if (!number)
            return QStringLiteral("\"%1\" is not a number (the decimal point is \".\")")
                .arg(shown(value));
        if (!setNumberOrZero(target.column, *number))
            return QStringLiteral("\"%1\" is too large for the field").arg(shown(value));
        return std::nullopt;
    }
    case core::FieldKind::Date: {
        // The strict path also accepts YYYY-MM-DD, the form the spreadsheet CSV export writes.
        const DateReading date = ReadDate(text, table_.dateFormat(), true);
        if (date.kind == DateKind::Empty) {
            table_.clear(target.column);
            return std::nullopt;
        }
        if (date.kind != DateKind::Date) {
            const dbase::DateFormat& format = table_.dateFormat();
            // The table's date format is shown by formatting the sample date 1999-12-31 with it.
            return QStringLiteral("\"%1\" is not a date (%2 or YYYY-MM-DD)")
                .arg(shown(value), core::fromTableText(format.format({1999, 12, 31})));
        }
        table_.setDate(target.column, date.date);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace exchange
