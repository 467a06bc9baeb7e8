#pragma once

#include "reports/ReportDefinition.h"

#include <optional>
#include <string>
#include <string_view>

// One report definition as the 20,622 bytes of its record in TALBEX.URP (ReportLayout.h), and
// the checks that keep a record the rest of the program cannot draw out of the file.
namespace reports {

// Limits a stored definition keeps to. The designer never writes anything outside them, and
// the generator and the layout editor count on them for their page and box arithmetic.
constexpr int kWidestLine = 150;         // no line is wider than the widest report
constexpr int kMinFontSize = 1;          // points
constexpr int kMaxFontSize = 200;        // far beyond any report text; keeps line heights sane
constexpr double kMaxMarginInches = 100; // beyond any paper a printer takes

// What is wrong with the definition, as the end of a sentence ("the width in characters is
// 100, not 90, 120 or 150"); nullopt when it can be stored and printed. A body line or the
// totals line may be wider than the report (the built-in reports' totals line and blank lines
// are 150 characters wide in narrower reports) but never wider than kWidestLine.
std::optional<std::string> ReportProblem(const ReportDefinition& definition);

// The record of a definition: flags written as 1, texts after their length byte and the
// reserved bytes as zeros. Throws ReportFileError (Invalid) when ReportProblem finds a fault,
// so that no record the reader would refuse is ever written.
std::string EncodeReport(const ReportDefinition& definition);

// The definition a record holds, without judging it (ReportProblem does): a length byte above
// its string's size counts as that size, any nonzero flag as on. `record` must be
// layout::kRecordSize bytes (std::invalid_argument otherwise).
ReportDefinition DecodeReport(std::string_view record);

// The catalogue number of a column name (letter case ignored, as dBASE does), or 0.
int FieldNumberOfName(std::string_view name);
// The total kind of a totals item's name ("Cost", "Value", "Replacement Cost", "Quantity";
// letter case ignored), or 0.
int TotalKindOfName(std::string_view name);
// The name a totals item of that kind carries (1..4).
std::string_view TotalName(TotalKind kind);

} // namespace reports
