#pragma once

#include "dbase/Date.h"
#include "exchange/ExchangeProgress.h"
#include "exchange/ImportFields.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Adding the records of a file to an inventory database: the run itself and what the user is
// told afterwards. No window here; the import windows drive it.
namespace exchange {

struct ImportOptions {
    ImportSource source = ImportSource::Delimited;
    QString sourcePath;
    QString databasePath; // the inventory table's .DBF; opened shared, for reading and writing
    dbase::DateFormat dateFormat;
    std::vector<int> mapping; // per import field: catalogue number 1..22, or 0
    bool skipFirst = true;    // delimited text: the first line is not a record
    // Spreadsheet CSV: told when the check of the whole file starts (true) and ends (false).
    std::function<void(bool checking)> checkingFile{};
};

// Values that lost something on the way in, with where the first of them stand.
struct ValueNotes {
    static constexpr size_t kLinesKept = 5;
    int64_t count = 0;
    std::vector<int64_t> lines; // the first kLinesKept lines (or rows), each once
    bool moreLines = false;     // values on lines after those

    void note(int64_t line);
};

// A spreadsheet CSV value that would not go into its field.
struct CsvRefusal {
    int64_t line = 0;
    int column = 0;
    QString reason;
};

struct ImportResult {
    int64_t imported = 0;
    bool completed = false; // went to the end of the source
    bool cancelled = false;
    // When the run stopped on a failure: the message, and the line of a text file or the row
    // of a table it stopped at (0 when it never started).
    QString failure;
    int64_t stoppedAt = 0;
    ValueNotes cut;       // longer than 255 characters or than the field
    ValueNotes zeroed;    // numbers that were none, or too large: stored as 0
    ValueNotes leftEmpty; // date values that were no date
    // Spreadsheet CSV: the refused values (the first kRefusalsKept) and how many there were.
    static constexpr size_t kRefusalsKept = 20;
    std::vector<CsvRefusal> refusals;
    int64_t refusedCount = 0;
};

// Adds the source's records to the database. Every record is posted as soon as it is filled,
// so a failure or a cancel keeps what came before it; the record being filled when it happens
// is cancelled, never half-posted. A spreadsheet CSV file is checked whole first and imported
// only when no value is refused. Never throws for a bad source or a table that refuses.
ImportResult RunImport(const ImportOptions& options, ExchangeProgress& progress);

struct ImportMessage {
    QString caption;
    QString text;
};
// What the user is told when a run has ended.
ImportMessage DescribeImport(const ImportResult& result, ImportSource source);

} // namespace exchange
