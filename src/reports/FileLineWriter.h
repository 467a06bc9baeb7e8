#pragma once

#include "reports/ReportLineWriter.h"

#include <string>
#include <string_view>

namespace reports {

class ReportTextFile;

// The lines of a report in its text file: each item cut or padded to its width in characters,
// labels right-aligned and everything else left-aligned, the pieces joined without separators.
// Group headers are underlined and overlined with "-", captions centred with spaces.
class FileLineWriter : public ReportLineWriter {
public:
    FileLineWriter(const LineSetting& setting, ReportCanvas& canvas, ReportTextFile& file);

    void title(std::string_view text) override;
    void columnHeaders() override;
    void recordStops() override {}
    void recordLine(int line, const dbase::Record& record) override;
    void totalsLine(const ReportTotals& totals) override;
    void caption(std::string_view text) override;
    void groupHeader(std::string_view text) override;
    void emptyLine() override;
    void plainLine(std::string_view text) override;
    void footer(std::string_view page, std::string_view insurance, std::string_view date) override;

private:
    // Writes a line and moves down the page by one line.
    void lineToFile(std::string_view text);
    // Spaces that centre a text of `length` characters in the report's width.
    std::string indentFor(size_t length) const;

    ReportTextFile& file_;
};

} // namespace reports
