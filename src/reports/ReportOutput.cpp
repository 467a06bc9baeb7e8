/*
 * Runs one report into the printer, the preview's recorded pages or a text file, picking the
 * canvas by the output's mode and handing it to the generator. Preview and text file are laid out
 * on a page size worked out from the paper and the definition's orientation. The printer instead
 * gets that orientation set on the device itself.
 */
#include "reports/ReportOutput.h"

#include "reports/PageCanvas.h"
#include "reports/PaintingCanvas.h"
#include "reports/RecordingCanvas.h"
#include "reports/ReportError.h"
#include "reports/ReportPages.h"

#include <QPageLayout>
#include <QPagedPaintDevice>

#include <stdexcept>

namespace reports {

ReportResult ProduceReport(const ReportGenerator& generator, const ReportDefinition& definition,
                           dbase::Table& reader, const ReportOutput& output,
                           ReportProgress& progress) {
    // Paper given either way round is made upright first, so 11 x 8.5 and 8.5 x 11 both become 8.5
    // x 11 before landscape swaps them.
    const QSizeF upright =
        output.paper.width() <= output.paper.height() ? output.paper : output.paper.transposed();
    const QSizeF page = definition.LandOrient ? upright.transposed() : upright;
    switch (output.mode) {
    case OutputMode::Printer: {
        if (!output.printer) throw std::invalid_argument("ProduceReport: no printer");
        output.printer->setPageOrientation(definition.LandOrient ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);
        PaintingCanvas canvas(*output.printer, output.color);
        const ReportResult result = generator.print(reader, canvas, progress);
        // A cancelled job still sends the pages drawn so far: the printer has them already.
        canvas.finish();
        return result;
    }
    case OutputMode::Preview: {
        if (!output.pages) throw std::invalid_argument("ProduceReport: no pages");
        // Pages from an earlier run are dropped, so the preview holds only this one.
        output.pages->clear();
        RecordingCanvas canvas(*output.pages, page.width(), page.height());
        return generator.print(reader, canvas, progress);
    }
    case OutputMode::TextFile: {
        PageCanvas canvas(page.width(), page.height());
        return generator.writeTextFile(reader, canvas, output.textFile, progress);
    }
    }
    throw std::invalid_argument("ProduceReport: unknown output");
}

} // namespace reports
