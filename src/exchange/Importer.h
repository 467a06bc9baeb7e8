#pragma once

#include "dbase/Date.h"
#include "exchange/CsvReader.h"
#include "exchange/DelimitedReader.h"
#include "exchange/ExchangeProgress.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Adding the records of a file to an inventory database: the field list a source offers, the
// run itself, and what the user is told afterwards. No window here; the import windows drive it.
namespace exchange {

// The numbers are the ImportFileType setting's.
enum class ImportSource { Delimited = 1, DBase = 2, Csv = 3 };

// The source kind an ImportFileType setting stands for: any other value is delimited text.
ImportSource ImportSourceOf(int fileType);

// The import fields a source offers, in their order.
struct ImportFieldList {
    std::vector<QString> names; // each at most 20 characters; "<BLANK FIELD>" for an empty one
    FirstLineCode code = FirstLineCode::Ok; // delimited text: what the first-line check found
    // Spreadsheet CSV: what was detected.
    QChar separator = QLatin1Char(',');
    CsvEncoding encoding = CsvEncoding::Utf8;
};

// The first line of a delimited text file, checked (ExchangeError when it cannot be read).
ImportFieldList ReadDelimitedFields(const QString& path);
// The columns of a dBASE table, opened shared and read-only (dbase::Error when it cannot be).
ImportFieldList ReadDBaseFields(const QString& path);
// The first line of a spreadsheet CSV file: its field names (ExchangeError when it cannot be
// read or is empty).
ImportFieldList ReadCsvFields(const QString& path);

// The message for a first line that failed the check, made of the pieces the user has always
// been shown.
QString FirstLineMessage(FirstLineCode code);

// Which inventory field receives each import field. `rowField` holds, for the grid rows 1..22
// in order, the import field (0-based) standing in the row or -1 for none; `rowUsed` whether
// the row's USE cell reads "Yes". Import fields standing below row 22 receive nothing. The
// result holds a catalogue number 1..22 or 0 per import field.
std::vector<int> BuildMapping(size_t fieldCount, const std::vector<int>& rowField,
                              const std::vector<bool>& rowUsed);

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
