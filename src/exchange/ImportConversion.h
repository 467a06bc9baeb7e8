#pragma once

#include "core/FieldCatalogue.h"
#include "dbase/Date.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {
class Table;
}

// How an imported value becomes the value of an inventory field, chosen by the kind of the
// field that receives it.
namespace exchange {

// Quantity as the import reads it: blanks, a sign and the digits that follow; whatever comes
// after the digits is not part of the number.
struct WholeNumberReading {
    int32_t value = 0;
    bool whole = true;     // the text was a whole number (or empty), nothing left over
    bool overflow = false; // more than a 32-bit number holds: value is 0
    bool hasDigits = false;
};
WholeNumberReading ReadWholeNumber(std::string_view text);

// What a value meant for a date field is.
enum class DateKind {
    Empty,    // nothing, or blanks only
    NotADate, // holds a letter, or not the date separator: the field stays empty
    Date,     // converted
    Invalid,  // looks like a date in the current format but is none
};
struct DateReading {
    DateKind kind = DateKind::Empty;
    dbase::Date date;
};
// The value is read in the current short date format when it holds its separator and no
// letter a..z or A..Z; with `iso`, YYYY-MM-DD is a date as well (what spreadsheets write).
DateReading ReadDate(std::string_view text, const dbase::DateFormat& format, bool iso);

// What became of one value on its way into its field.
enum class ValueFate {
    Stored,
    Cut,       // longer than its field (or than 255 characters): the rest is lost
    Zeroed,    // not a number, or too large for its field: 0 was stored
    LeftEmpty, // meant for a date field but not a date: the field stays empty
};

// A date value in the current format that is not a real date: the import stops here.
class InvalidDateError : public std::runtime_error {
public:
    explicit InvalidDateError(const std::string& value)
        : std::runtime_error("'" + value + "' is not a valid date"), value_(value) {}
    const std::string& value() const { return value_; }

private:
    std::string value_;
};

// Fills the record a table is inserting from the values of one source record. `mapping`
// holds, for each import field in order, the catalogue number 1..22 of the field that receives
// it or 0. The table's columns are found by catalogue name once, when the filler is made
// (dbase::Error when one is missing).
class RecordFiller {
public:
    RecordFiller(dbase::Table& table, std::span<const int> mapping);

    size_t fieldCount() const { return targets_.size(); }
    bool mapped(size_t field) const { return targets_[field].column >= 0; }

    // The delimited text and dBASE rules: the value's bytes are stored as they are, cut to
    // the column; numbers are read as far as they go. Throws InvalidDateError for a date in
    // the current format that is none, dbase::Error when the engine refuses.
    ValueFate store(size_t field, std::string_view value);

    // The spreadsheet CSV rules: a value is stored only when it converts whole. Returns why it
    // cannot be, or nothing when it was stored.
    std::optional<QString> storeExactly(size_t field, const QString& value);

private:
    struct Target {
        int column = -1; // in the table; -1 for an import field that is not used
        core::FieldKind kind = core::FieldKind::Text;
        size_t width = 0;
    };

    // Stores the number; one too large for the column stores 0 instead (false).
    bool setNumberOrZero(int column, double value);

    dbase::Table& table_;
    std::vector<Target> targets_;
    std::string bytes_; // reused for the table text of a CSV value
};

} // namespace exchange
