#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace core {
struct Settings;
}

// Which fields an export writes and in which order: the export window's grid of display names
// marked "Yes" or "No", and the settings it is kept in between exports.
namespace exchange {

// One row of the export grid: a field's display name and whether it is exported.
struct ExportRow {
    QString name;
    bool yes = true;
    friend bool operator==(const ExportRow&, const ExportRow&) = default;
};

// The 22 grid rows as the settings describe them: field k stands in row ExportOrder[k]. A
// settings file whose order is not a permutation of 1..22 (edited by hand, cut short) must
// not lose a field from the grid: a field whose row is out of range or already taken goes to
// the first free row instead.
std::vector<ExportRow> ExportGridRows(const core::Settings& settings);

// Every field, in catalogue order, exported.
std::vector<ExportRow> DefaultExportRows(const core::Settings& settings);

// Grid to settings. A row is tied to its field by the display name's text: field k takes the
// first row whose name is its display name, for its ExportOrder and ExportFields. A field
// whose name stands in no row keeps its old values.
void UpdateConfigs(core::Settings& settings, const std::vector<ExportRow>& rows);

// The export list: runs UpdateConfigs, then reads the grid from the top and gives, for each
// row marked "Yes", the catalogue number of the field standing there. No field comes twice.
std::vector<int> CalcIndexOrder(core::Settings& settings, const std::vector<ExportRow>& rows);

// The formats an export writes, and the ExportFileType setting that stands for each.
enum class ExportFormat { Delimited, DBase, Csv };
// 2 dBASE, 3 spreadsheet CSV; 1 and any other value the delimited text format.
ExportFormat ExportFormatOf(int32_t fileType);
int32_t ExportFileTypeOf(ExportFormat format);

} // namespace exchange
