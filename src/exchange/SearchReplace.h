#pragma once

#include "dbase/Date.h"
#include "dbase/Table.h"
#include "exchange/ExchangeProgress.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

// Search and replace without a window: reading the two values the user typed, and the run that
// replaces, in one field of every record, each value equal to the search value.
namespace exchange {

// The sort index tag of the main table. The run takes it away while it walks the records and
// always puts it back.
inline constexpr const char* kSortIndexTag = "NewIndex";

// The box a refused value came from, where the focus goes.
enum class ReplaceInput { Field, Search, Replacement };

struct ReplaceRefusal {
    QString message;
    ReplaceInput input = ReplaceInput::Search;
    friend bool operator==(const ReplaceRefusal&, const ReplaceRefusal&) = default;
};

// What a run looks for and what it writes.
struct ReplaceValues {
    int field = 0;   // catalogue number 1..22
    char type = 'C'; // the field's type letter: C, N or D
    // C: the search text as the table stores text, in capitals (a to z only).
    std::string search;
    // C: the replacement as the table stores text, trimmed, in its own case. N: the number as
    // typed, trimmed ("." as the decimal point), which the column converts.
    std::string replacement;
    double searchNumber = 0;       // N
    dbase::Date searchDate{};      // D
    dbase::Date replacementDate{}; // D
};

// A date box left blank: only its separators stand, whichever of the three it uses.
bool IsBlankDate(const QString& trimmed);

// Reads the two boxes for the chosen field (0: none chosen). Both texts lose their leading and
// trailing blanks. A number is read with "." as the only decimal point; a date in the short
// date format given, a blank date refused. Text the tables' code page cannot hold is refused
// too: it could never match, and could not be stored.
std::variant<ReplaceValues, ReplaceRefusal> ReadReplaceValues(int field, const QString& searchText,
                                                              const QString& replacementText,
                                                              const dbase::DateFormat& dateFormat);

// Whether the table's column can take the replacement: a text no longer than the column, a
// whole number for a column without decimals, a number with no more digits than the column
// holds. Checked before a run starts, so that no record is left half-way because one value
// could not be stored. nullopt when it fits.
std::optional<ReplaceRefusal> CheckReplacementFits(const ReplaceValues& values,
                                                   const dbase::Table& table);

struct ReplaceCounts {
    int64_t processed = 0; // records visited
    int64_t found = 0;     // records whose value matched, changed or not
    int64_t changed = 0;   // records changed
    friend bool operator==(const ReplaceCounts&, const ReplaceCounts&) = default;
};

// One run over a table the caller has opened for sole use (exclusive, read-write). The sort
// index tag is deleted first, so that the records are read in record order and a changed value
// cannot move its record ahead of the walk or behind it; after the walk the tag is built again
// from the sort expression and selected. That happens however the run ends, a cancel or an
// error included: an error is thrown on once the tag is back (or could not be put back, in
// which case the original error still wins). Every change is posted at once, so the records
// changed before a cancel or an error stay changed.
class SearchReplace {
public:
    // Where the run was when it ended; after an error, where the error arose.
    enum class Stage {
        NotStarted,
        Preparing,  // checking the table and deleting the sort index tag: nothing changed yet
        Walking,    // visiting the records
        Rebuilding, // building the sort index tag again
        Finished,
    };
    enum class Outcome { Completed, Cancelled };
    // Asked about each match when the user wants to confirm; the table stands on the record.
    // True changes it.
    using Confirm = std::function<bool(const dbase::Table& table)>;

    SearchReplace(dbase::Table& table, ReplaceValues values);

    // Runs from the first record to the last. An empty sort expression means record order: no
    // tag is built. progress is told after each record; when it answers false the run stops
    // there. Without a confirm function every match is changed.
    Outcome run(const std::string& sortExpression, ExchangeProgress& progress,
                const Confirm& confirm = {});

    // The counters so far; the progress reads them while the run goes on.
    const ReplaceCounts& counts() const { return counts_; }
    Stage stage() const { return stage_; }

private:
    void prepare();
    Outcome walk(ExchangeProgress& progress, const Confirm& confirm);
    bool matches() const;
    void change();
    void restoreSortIndex(const std::string& sortExpression);

    dbase::Table& table_;
    ReplaceValues values_;
    int column_ = -1;
    ReplaceCounts counts_;
    Stage stage_ = Stage::NotStarted;
};

} // namespace exchange
