#pragma once

#include "reports/ReportDefinition.h"
#include "reports/ReportFile.h"

#include <QString>

#include <string>
#include <string_view>

// Carrying the reports of the previous version's HOME.URP (20,365-byte records, ReportLayout.h)
// over into TALBEX.URP.
namespace reports {

// What becomes of one old record.
struct OldReport {
    enum class Outcome {
        Skipped,   // one of the previous version's seven built-in reports
        Converted, // `definition` is ready to be appended
        Refused,   // `problem` says why it cannot be carried over
    } outcome = Outcome::Refused;
    ReportDefinition definition;
    std::string problem;
};

// Converts one record of HOME.URP (layout::kOldRecordSize bytes). Name, width, flags, titles
// and items are copied; fonts become Courier New (10 points for 90 characters, else 8; bold
// titles, column headers and footnotes). The old file keeps no field numbers we can trust, so
// a field item takes the catalogue number of its column name (a totals item the kind of its
// name); the old byte where the number now lies counts only for a name that is no column or
// total. A printed item that has neither, or a record the reader would refuse, is Refused.
OldReport ConvertOldReport(std::string_view record);

// Appends the converted reports of HOME.URP (looked up in the folder without regard to letter
// case) to `target`, which must exist, and records what happened in `setup`. HOME.URP is
// deleted once every report in it was carried over or skipped. Otherwise it is rewritten to
// hold only the reports that were not (nothing is lost, and none is appended twice by a later
// start), or left as it was when nothing was carried over.
void ConvertPreviousReports(const QString& programDirectory, ReportFile target,
                            ReportFileSetup& setup);

} // namespace reports
