#pragma once

#include "dbase/Table.h"
#include "reports/ReportGenerator.h"

#include <QSizeF>
#include <QString>

#include <memory>

class QPagedPaintDevice;

// Where a report goes, and what sends it there: the one step between the report window's
// buttons and the generator.
namespace reports {

class ReportPages;

// The report window's three outputs, numbered as the program has always numbered them.
enum class OutputMode : int { Printer = 1, Preview = 2, TextFile = 3 };

struct ReportOutput {
    OutputMode mode = OutputMode::Preview;
    // Printer: the device, already set up by the print dialog; the report sets its
    // orientation. Grey instead of colored text where `color` is off.
    QPagedPaintDevice* printer = nullptr;
    bool color = true;
    // Preview: the pages are recorded here, the report window then shows them.
    ReportPages* pages = nullptr;
    // Text file: its path.
    QString textFile{};
    // Preview and text file: the paper the report is laid out on, in inches, upright (the
    // printer's, so that the preview breaks pages where paper will).
    QSizeF paper{8.5, 11.0};
};

// Runs the report to the output. Throws what the generator throws (ReportError, the engine's
// dbase::Error) and PrintError from a printer.
ReportResult ProduceReport(const ReportGenerator& generator, const ReportDefinition& definition,
                           dbase::Table& reader, const ReportOutput& output,
                           ReportProgress& progress);

} // namespace reports
