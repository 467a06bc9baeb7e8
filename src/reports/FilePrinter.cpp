#include "reports/FilePrinter.h"

#include "reports/ReportPages.h"

#include <QDir>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace reports {

namespace {

// Clears the running flag however print() ends.
class Running {
public:
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    ~Running() { flag_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& flag_;
};

QPageLayout::Orientation orientationOf(const ReportPages& pages) {
    return pages.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

void PaintOnPaper(const ReportPages& pages, int page, QPainter& painter, QPagedPaintDevice& device,
                  bool color) {
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    painter.save();
    // The painter starts at the corner of the area the device prints on; the page was laid out
    // from the corner of the paper.
    painter.translate(-layout.paintRectPixels(dpi).topLeft());
    const QRectF paper = layout.fullRect(QPageLayout::Inch);
    const QSizeF laidOut = pages.pageSize();
    const double fit =
        std::min({1.0, paper.width() / laidOut.width(), paper.height() / laidOut.height()});
    pages.paintPage(page, painter, dpi * fit, color);
    painter.restore();
}

int FilePrinter::print(const ReportPages& pages, QPagedPaintDevice& device, const Job& job,
                       const PageDone& pageDone) {
    if (job.first < 1 || job.last > pages.pageCount() || job.first > job.last)
        throw std::invalid_argument("The pages to print must lie within the report.");
    const Running running(printing_);
    aborted_ = false;
    device.setPageOrientation(orientationOf(pages));
    QPainter painter;
    if (!painter.begin(&device))
        throw PrintError(QStringLiteral("The printer could not be started."));
    int printed = 0;
    const int copies = std::max(1, job.copies);
    for (int copy = 0; copy < copies && !aborted_; ++copy) {
        for (int page = job.first; page <= job.last && !aborted_; ++page) {
            if (printed > 0 && !device.newPage()) {
                painter.end();
                throw PrintError(QStringLiteral("The printer took no further page after "
                                                "page %1.")
                                     .arg(page - 1));
            }
            PaintOnPaper(pages, page, painter, device, job.color);
            ++printed;
            if (pageDone && !pageDone(page)) aborted_ = true;
        }
    }
    painter.end();
    return printed;
}

void SavePdf(const ReportPages& pages, const QString& path, const QString& title) {
    const QString shown = QDir::toNativeSeparators(path);
    if (pages.pageCount() < 1)
        throw PrintError(QStringLiteral("The report has no pages to save in %1.").arg(shown));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PrintError(
            QStringLiteral("%1 could not be created: %2.").arg(shown, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Vantorel Inventory"));
        // The paper is the page the report was laid out on, without margins, so every page
        // is the preview's to the inch.
        const QSizeF size = pages.pageSize();
        const QSizeF portrait(std::min(size.width(), size.height()),
                              std::max(size.width(), size.height()));
        pdf.setPageLayout(
            QPageLayout(QPageSize(portrait, QPageSize::Inch), orientationOf(pages), QMarginsF()));
        FilePrinter printer;
        try {
            printer.print(pages, pdf, {.first = 1, .last = pages.pageCount()});
        } catch (const PrintError&) {
            file.cancelWriting();
            throw PrintError(QStringLiteral("%1 could not be written.").arg(shown));
        }
    }
    // The file's own buffer still holds the last bytes: a disk that refuses them must be found
    // here, since commit() would put the cut file in place.
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw PrintError(QStringLiteral("%1 could not be written: %2.").arg(shown, reason));
    }
    if (!file.commit())
        throw PrintError(
            QStringLiteral("%1 could not be written: %2.").arg(shown, file.errorString()));
}

} // namespace reports
