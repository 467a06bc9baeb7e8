/*
 * Reads the field names an import source offers, in order, for each of the three source kinds, and
 * turns the grid the user fills in into the per-field mapping that RecordFiller takes. Delimited
 * and dBASE names go through the table-text conversion, while CSV names come already as text. Each
 * reader opens its source only to get the names and keeps nothing between calls.
 */
#include "exchange/ImportFields.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "dbase/Table.h"

#include <QFile>

#include <algorithm>
#include <string>

namespace exchange {
namespace {

constexpr int kNameLength = 20;
// Only the grid rows with a catalogue field behind them count; rows past this limit never map.
constexpr size_t kMappedRows = core::kFieldCount;

// Turns the path into the local 8-bit form the file engine opens.
std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

// Values 0, 1 and any other number all give delimited text.
ImportSource ImportSourceOf(int fileType) {
    if (fileType == 2) return ImportSource::DBase;
    if (fileType == 3) return ImportSource::Csv;
    return ImportSource::Delimited;
}

ImportFieldList ReadDelimitedFields(const QString& path) {
    DelimitedReader reader(path);
    const FirstLine first = reader.GetFirstLine();
    ImportFieldList list;
    list.code = first.code;
    for (const std::string& value : first.values)
        list.names.push_back(core::fromTableText(DelimitedReader::ImportFieldName(value)));
    return list;
}

// Column names are cut to 20 bytes before conversion, so a multi-byte name is cut by bytes, not
// characters.
ImportFieldList ReadDBaseFields(const QString& path) {
    dbase::Table table;
    table.openFile(nativePath(path), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    ImportFieldList list;
    for (const dbase::FieldDef& field : table.fields())
        list.names.push_back(
            core::fromTableText(std::string_view(field.name).substr(0, kNameLength)));
    table.close();
    return list;
}

ImportFieldList ReadCsvFields(const QString& path) {
    CsvReader reader(path);
    CsvRecord record;
    // Without a first line there are no names to line up, so this stops the import instead of
    // offering an empty list.
    if (!reader.readRecord(record))
        throw ExchangeError("The file is empty: its first line should name its fields.");
    ImportFieldList list;
    list.separator = reader.separator();
    list.encoding = reader.encoding();
    for (const CsvValue& value : record.values)
        list.names.push_back(value.text.isEmpty() ? QStringLiteral("<BLANK FIELD>")
                                                  : value.text.left(kNameLength));
    return list;
}

QString FirstLineMessage(FirstLineCode code) {
    QString text =
        QStringLiteral("The file selected does not appear to be an ASCII delimited text file.  "
                       "An ASCII delimited file requires a unique format of each field being "
                       "surrounded by double quotes and separated by a comma.  ");
    // Ok gives an empty message; a code this switch does not list gets only the shared opening
    // text.
    switch (code) {
    case FirstLineCode::Ok:
        return QString();
    case FirstLineCode::ValueTooLong:
        return text + QStringLiteral("The selected file has a field that is greater than 255 "
                                     "characters.");
    case FirstLineCode::UnexpectedEndOfLine:
        return text + QStringLiteral("The selected file had an unexpected end of a line most "
                                     "likely due to an unmatched quote.");
    case FirstLineCode::TooManyValues:
        return text + QStringLiteral("The selected file has too many fields.  "
                                     "There are at least 10 more fields than are required by "
                                     "Vantorel.");
    }
    return text;
}

std::vector<int> BuildMapping(size_t fieldCount, const std::vector<int>& rowField,
                              const std::vector<bool>& rowUsed) {
    std::vector<int> mapping(fieldCount, 0);
    // Whichever of the two vectors is shorter decides how many rows are read, up to the catalogue
    // count.
    const size_t rows = std::min({rowField.size(), rowUsed.size(), kMappedRows});
    for (size_t r = 0; r < rows; ++r) {
        const int field = rowField[r];
        // A row with no import field (-1) or one past the source's fields is skipped.
        if (field < 0 || static_cast<size_t>(field) >= fieldCount) continue;
        // The stored number is the row plus one, so 0 stays free for unmapped fields. When two
        // used rows name the same field, the later row wins. For example, rowField {2,-1,0} with
        // rowUsed {true,true,false} and fieldCount 3 gives mapping {0,0,1}.
        if (rowUsed[r]) mapping[static_cast<size_t>(field)] = static_cast<int>(r) + 1;
    }
    return mapping;
}

} // namespace exchange
