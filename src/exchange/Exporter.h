#pragma once

#include "dbase/Table.h"
#include "exchange/ExchangeProgress.h"
#include "exchange/ExportList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace exchange {

struct ExportJob {
    std::vector<int> fields;     // catalogue numbers, in the order they are written
    std::vector<QString> labels; // the first line's names, one per field
    bool firstRow = true;        // write the first line (text formats; dBASE names its columns)
    ExportFormat format = ExportFormat::Delimited;
    QString path;
    dbase::Table::Filter filter{}; // the search's records only; none: every record
};

struct ExportResult {
    int64_t written = 0;
    bool cancelled = false;
};

// Writes the records of the table (its order, the job's filter) to the job's file.
//
// Nothing is ever half-written: the file is made under a temporary name in the target's
// folder and renamed over the chosen name only when every record is in it, so a failure or
// a cancel leaves an old file of that name as it was and no temporary file behind.
//
// Values: the table's text of each field (character fields without trailing blanks, whole
// numbers in plain digits, money in the shortest form with "." as the point, whatever the
// desktop's separator, so that the import reads it back). The delimited format quotes every
// value and drops leading and trailing blanks; dates are in the table's short date format.
// Spreadsheet CSV keeps the values as they are, dates as YYYY-MM-DD. dBASE copies the typed
// values into columns named and sized after the catalogue; an empty value stays empty.
//
// Progress: start(records in view), then advance(written) after each record; false from it
// stops the run. Throws ExchangeError (the file) or dbase::Error (the table), each with a
// message for the user.
ExportResult RunExport(const dbase::Table& table, const ExportJob& job, ExchangeProgress& progress);

} // namespace exchange
