#pragma once

#include "core/Settings.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportLines.h"

#include <string_view>

namespace dbase {
class Record;
}

// How the lines of a report reach their output. The report's run decides what goes on which
// page; a line writer prints it on paper, or writes it to the text file. Both move down the
// page model by exactly the lines paper takes, so that the text file's pages end where the
// printed pages end.
namespace reports {

class ReportCanvas;

// What every line writer reads of the run.
struct LineSetting {
    const ReportDefinition& definition;
    const ReportLines& lines;
    const core::FieldArray<std::string>& displayNames; // column headers
    double printableWidth;                             // inches between the side margins
};

class ReportLineWriter {
public:
    ReportLineWriter(const LineSetting& setting, ReportCanvas& canvas)
        : setting_(setting), canvas_(canvas) {}
    virtual ~ReportLineWriter() = default;
    ReportLineWriter(const ReportLineWriter&) = delete;
    ReportLineWriter& operator=(const ReportLineWriter&) = delete;

    // A title, in the title font.
    virtual void title(std::string_view text) = 0;
    // The display name of each field of a one-line report's line, in the column font.
    virtual void columnHeaders() = 0;
    // Sets up a one-line report's record line again after something else used the stops.
    virtual void recordStops() = 0;
    // Body line 1..NumLines of the record.
    virtual void recordLine(int line, const dbase::Record& record) = 0;
    virtual void totalsLine(const ReportTotals& totals) = 0;
    // "TOTALS" and "GRAND TOTALS".
    virtual void caption(std::string_view text) = 0;
    // The group's value (or values): paper takes two lines for it.
    virtual void groupHeader(std::string_view text) = 0;
    virtual void emptyLine() = 0;
    // A line from the left margin, no columns: the statement, its signature line, the name.
    virtual void plainLine(std::string_view text) = 0;
    // The page's footer in its own band; `date` empty when the report prints none.
    virtual void footer(std::string_view page, std::string_view insurance,
                        std::string_view date) = 0;

protected:
    const ReportDefinition& definition() const { return setting_.definition; }
    bool oneLine() const { return setting_.definition.NumLines == 1; }

    LineSetting setting_;
    ReportCanvas& canvas_;
};

} // namespace reports
