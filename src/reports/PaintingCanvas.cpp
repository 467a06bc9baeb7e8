/*
 * Paints report pages onto a paged device while the report runs. The canvas takes the paper's full
 * size in inches, records each page's drawing into page_, and when the page ends hands it to
 * PaintOnPaper as page 1. The painter begins on the first page, and each later page asks the
 * device for a new page; failures throw PrintError.
 */
#include "reports/PaintingCanvas.h"

#include "reports/FilePrinter.h"

#include <QPagedPaintDevice>

namespace reports {

namespace {

QSizeF paperInches(const QPagedPaintDevice& device) {
    return device.pageLayout().fullRect(QPageLayout::Inch).size();
}

} // namespace

PaintingCanvas::PaintingCanvas(QPagedPaintDevice& device, bool color)
    : PageCanvas(paperInches(device).width(), paperInches(device).height()), device_(device),
      color_(color) {
    page_.setPageSize(paperInches(device));
    setDrawing(true);
}

PaintingCanvas::~PaintingCanvas() {
    if (painter_.isActive()) painter_.end();
}

void PaintingCanvas::finish() {
    if (painter_.isActive()) painter_.end();
}

// Clearing page_ here comes before PageCanvas::beginPage sends the font again, so each recorded
// page starts with its font.
void PaintingCanvas::pageStarted(int) {
    if (!started_) {
        if (!painter_.begin(&device_))
            throw PrintError(QStringLiteral("The printer could not be started."));
        started_ = true;
    } else if (!device_.newPage()) {
        throw PrintError(QStringLiteral("The printer took no further page after page %1.")
                             .arg(pageNumber() - 1));
    }
    page_.clear();
    page_.beginPage();
}

void PaintingCanvas::pageFinished() {
    page_.endPage();
    if (painter_.isActive()) PaintOnPaper(page_, 1, painter_, device_, color_);
}

void PaintingCanvas::drawFont(const ReportFont& font) {
    page_.setFont(font);
}

void PaintingCanvas::drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) {
    page_.drawText(inches, alignment, text);
}

void PaintingCanvas::drawLine(const QLineF& inches) {
    page_.drawLine(inches);
}

} // namespace reports
