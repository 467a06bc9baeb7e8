#pragma once

#include "exchange/CsvReader.h"
#include "exchange/DelimitedReader.h"

#include <QString>

#include <cstddef>
#include <vector>

// What an import source offers to be lined up with the inventory fields, and which inventory
// field each import field then goes to.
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

} // namespace exchange
