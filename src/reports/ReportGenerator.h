#pragma once

#include "dbase/Date.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportNumbers.h"

#include <QString>

namespace core {
struct Settings;
}
namespace dbase {
class Table;
}

// The report generator: it walks the records of a table through a report definition and lays
// out pages of titles, column headers, records, group headers and totals, the report's end
// with grand totals and the insurance statement, and a footer on every page.
namespace reports {

class ReportCanvas;

// What a running report tells its window, and how the window stops it.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;
    // A page begins; the text is the status line for it ("Printing Page 3").
    virtual void status(int page, const QString& text) = 0;
    // Asked between pages: true ends the run before the next page.
    virtual bool aborted() = 0;
};

// How a run ended.
struct ReportResult {
    int pages = 0;        // pages laid out (and, for a text file, written)
    bool aborted = false; // the window stopped it; a text file was not written
    // Why the report stopped before its end although nothing failed: a page whose body cannot
    // hold what must go on it in one piece. The pages up to there are kept. Empty when the
    // report is whole.
    QString problem;
};

class ReportGenerator {
public:
    static inline const QString kStatusFormat = QStringLiteral("Printing Page %p");
    static inline const QString kDoesNotFit =
        QStringLiteral("The report's lines do not fit on one page.");

    // The height of a page's body, where the records go, on paper that high with that bottom
    // margin (inches); 0 or less where the margin leaves the body no room at all.
    static double bodyHeight(double pageHeight, double bottomMargin);

    // The run reads the definition, the settings (sort levels for grouping, display names,
    // number and date formats, the insurance texts) and today's date; all must outlive it.
    ReportGenerator(const ReportDefinition& definition, const core::Settings& settings,
                    const IntlSettings& intl, dbase::Date today);

    // Lays the report out on the canvas (the printer, the preview's pages). The table is the
    // caller's own reader, already in the order and with the filter the report is to follow;
    // it is walked from its first record, in bulk, and left on its last.
    //
    // Throws ReportError before the first page for a definition that cannot be printed with
    // this table, and passes on the engine's errors while reading.
    ReportResult print(dbase::Table& table, ReportCanvas& canvas, ReportProgress& progress) const;

    // The same report as a text file: one line of characters for each line of the report, the
    // pages broken where the canvas (which only measures) breaks them, each ending in an empty
    // line and a footer with a form feed. The file takes its name only when the report has
    // ended: a failed or cancelled run leaves what was there before. Throws ReportError with
    // the system's reason when the file cannot be created or written.
    ReportResult writeTextFile(dbase::Table& table, ReportCanvas& canvas, const QString& path,
                               ReportProgress& progress) const;

private:
    const ReportDefinition& definition_;
    const core::Settings& settings_;
    IntlSettings intl_;
    dbase::Date today_;
};

} // namespace reports
