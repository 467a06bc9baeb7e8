/*
 * Translates between the export window's grid and the ExportOrder and ExportFields settings, both
 * indexed by catalogue number 1..kFields. ExportGridRows builds the grid from the settings, and
 * UpdateConfigs writes an edited grid back, matching rows by display name. CalcIndexOrder first
 * runs UpdateConfigs, then reads the catalogue numbers to export in row order from the refreshed
 * settings. ExportFormatOf and ExportFileTypeOf map the file type setting both ways.
 */
#include "exchange/ExportList.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/Settings.h"

#include <algorithm>
#include <array>

namespace exchange {
namespace {

constexpr int kFields = core::kFieldCount;

QString displayName(const core::Settings& settings, int number) {
    return core::fromTableText(settings.FieldDisplayNames[number]);
}

} // namespace

std::vector<ExportRow> ExportGridRows(const core::Settings& settings) {
    // fieldInRow[r] holds the catalogue number standing in row r+1.
    std::array<int, kFields> fieldInRow{}; // 0: row still free
    std::vector<int> homeless;
    for (int number = 1; number <= kFields; ++number) {
        const int row = settings.ExportOrder[number];
        if (row >= 1 && row <= kFields && fieldInRow[static_cast<size_t>(row - 1)] == 0) {
            fieldInRow[static_cast<size_t>(row - 1)] = number;
        } else {
            // Each field lands either in a row or here, so there are exactly as many homeless
            // fields as rows left at 0, and next never runs past the end.
            homeless.push_back(number);
        }
    }
    auto next = homeless.begin();
    std::vector<ExportRow> rows;
    rows.reserve(kFields);
    for (int& number : fieldInRow) {
        // Example: ExportOrder[5] and ExportOrder[9] both 3; field 5 takes row 3, and field 9
        // fills the first row no field claimed.
        if (number == 0) number = *next++;
        rows.push_back({displayName(settings, number), settings.ExportFields[number]});
    }
    return rows;
}

std::vector<ExportRow> DefaultExportRows(const core::Settings& settings) {
    std::vector<ExportRow> rows;
    rows.reserve(kFields);
    for (int number = 1; number <= kFields; ++number)
        rows.push_back({displayName(settings, number), true});
    return rows;
}

void UpdateConfigs(core::Settings& settings, const std::vector<ExportRow>& rows) {
    // Grid rows beyond kFields are never matched.
    const int count = std::min(static_cast<int>(rows.size()), kFields);
    for (int number = 1; number <= kFields; ++number) {
        const QString name = displayName(settings, number);
        for (int row = 0; row < count; ++row) {
            if (rows[static_cast<size_t>(row)].name == name) {
                settings.ExportOrder[number] = row + 1;
                settings.ExportFields[number] = rows[static_cast<size_t>(row)].yes;
                break;
            }
        }
    }
}

std::vector<int> CalcIndexOrder(core::Settings& settings, const std::vector<ExportRow>& rows) {
    UpdateConfigs(settings, rows);
    std::vector<int> list;
    // For each row, the first field whose order names it; a row no field claims gives nothing.
    for (int row = 1; row <= kFields; ++row) {
        for (int number = 1; number <= kFields; ++number) {
            if (settings.ExportOrder[number] != row) continue;
            if (settings.ExportFields[number]) list.push_back(number);
            break;
        }
    }
    return list;
}

ExportFormat ExportFormatOf(int32_t fileType) {
    switch (fileType) {
    case 2:
        return ExportFormat::DBase;
    case 3:
        return ExportFormat::Csv;
    default:
        return ExportFormat::Delimited;
    }
}

int32_t ExportFileTypeOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::DBase:
        return 2;
    case ExportFormat::Csv:
        return 3;
    case ExportFormat::Delimited:
        break;
    }
    // Delimited and any value outside the enum give 1.
    return 1;
}

} // namespace exchange
