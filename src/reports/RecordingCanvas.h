#pragma once

#include "reports/PageCanvas.h"

namespace reports {

class ReportPages;

// The page model of a report run for the preview: every page it draws is recorded into the
// report's pages, which the preview then shows and the file printer prints.
class RecordingCanvas : public PageCanvas {
public:
    // The page's width and height in inches, orientation applied; the pages take this size.
    RecordingCanvas(ReportPages& pages, double pageWidth, double pageHeight);

protected:
    void pageStarted(int number) override;
    void pageFinished() override;
    void drawFont(const ReportFont& font) override;
    void drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) override;
    void drawLine(const QLineF& inches) override;

private:
    ReportPages& pages_;
};

} // namespace reports
