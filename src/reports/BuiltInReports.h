#pragma once

#include "reports/ReportDefinition.h"

#include <vector>

namespace reports {

// The eight reports a new TALBEX.URP starts with, in the order of the report list: "Short
// Narrow Report", "Short Wide Report", "Medium Report", "Medium Large Report", "Full Report",
// "Warranty Report", "Location & Owner Report", "Statistics/Summary Report".
std::vector<ReportDefinition> BuiltInReports();

// What a new report starts from in the designer: 90 characters, one line, lines between
// columns and records, Courier New 10 with bold titles, column headers and footnotes.
ReportDefinition NewReportDefaults();

} // namespace reports
