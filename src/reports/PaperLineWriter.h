#pragma once

#include "reports/ReportCanvas.h"
#include "reports/ReportLineWriter.h"

#include <string>
#include <string_view>

namespace reports {

// The lines of a report on paper (the printer, the preview's pages): each item in its column,
// fitted to it, labels of multi-line reports and of the totals line right-aligned, box lines
// around the columns of a one-line report as the definition asks.
class PaperLineWriter : public ReportLineWriter {
public:
    PaperLineWriter(const LineSetting& setting, ReportCanvas& canvas);

    void title(std::string_view text) override;
    void columnHeaders() override;
    void recordStops() override;
    void recordLine(int line, const dbase::Record& record) override;
    void totalsLine(const ReportTotals& totals) override;
    void caption(std::string_view text) override;
    void groupHeader(std::string_view text) override;
    void emptyLine() override;
    void plainLine(std::string_view text) override;
    void footer(std::string_view page, std::string_view insurance, std::string_view date) override;

    // The longest start of the text no wider than `width` inches in the canvas's current font.
    static std::string_view Fit(const ReportCanvas& canvas, std::string_view text, double width);

private:
    // One stop per column of the line that lies on the page.
    void setStops(const PrintLine& line, Justify fields, Justify labels, int boxes);
    // A line of one centred, boxed column as wide as the text, which is cut to fit the page.
    void centredBox(std::string_view text, int boxes);

    int boxes_ = 0; // around the columns of a one-line report
    std::string text_;
};

} // namespace reports
