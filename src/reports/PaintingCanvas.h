#pragma once

#include "reports/PageCanvas.h"
#include "reports/ReportPages.h"

#include <QPainter>

class QPagedPaintDevice;

namespace reports {

// The page model of a report run that goes straight to a printer or a PDF file, without a
// preview: each page is painted onto the device as soon as it is complete, with a new page of
// the device between pages. A page is drawn exactly as the preview and the file printer draw
// a recorded one, so paper looks the same whichever way the report reached it.
class PaintingCanvas : public PageCanvas {
public:
    // The device's paper, in the orientation the caller gave the device, is the page.
    explicit PaintingCanvas(QPagedPaintDevice& device, bool color = true);
    ~PaintingCanvas() override;

    // Ends the job, sending it to the device; a run that printed no page sends nothing.
    void finish();

protected:
    // Throw PrintError when the device cannot be started or takes no further page.
    void pageStarted(int number) override;
    void pageFinished() override;
    void drawFont(const ReportFont& font) override;
    void drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) override;
    void drawLine(const QLineF& inches) override;

private:
    QPagedPaintDevice& device_;
    bool color_;
    QPainter painter_;
    bool started_ = false;
    // The page being drawn; it holds one page at a time.
    ReportPages page_;
};

} // namespace reports
