/*
 * Records a report run into ReportPages. The pages take the canvas's size when it is built, and
 * every page start and end, font change, text and line that PageCanvas hands down is passed on
 * unchanged, in inches and in order.
 */
#include "reports/RecordingCanvas.h"

#include "reports/ReportPages.h"

namespace reports {

RecordingCanvas::RecordingCanvas(ReportPages& pages, double pageWidth, double pageHeight)
    : PageCanvas(pageWidth, pageHeight), pages_(pages) {
    pages_.setPageSize(QSizeF(pageWidth, pageHeight));
    setDrawing(true);
}

void RecordingCanvas::pageStarted(int) {
    pages_.beginPage();
}

void RecordingCanvas::pageFinished() {
    pages_.endPage();
}

void RecordingCanvas::drawFont(const ReportFont& font) {
    pages_.setFont(font);
}

void RecordingCanvas::drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) {
    pages_.drawText(inches, alignment, text);
}

void RecordingCanvas::drawLine(const QLineF& inches) {
    pages_.drawLine(inches);
}

} // namespace reports
