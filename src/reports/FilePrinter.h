#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QPagedPaintDevice;
class QPainter;

namespace reports {

class ReportPages;

// A printer or PDF file that failed: it could not be started, a page could not be added, or
// the file could not be written. The message is meant for the user.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Prints recorded pages: replays them onto a printer (or any paged device: a PDF writer, a
// printer printing to a file) without running the report again. Each page is drawn from the
// paper's top left corner as it was laid out, in the recorded orientation; on paper smaller
// than the recorded page it is shrunk to fit.
class FilePrinter {
public:
    struct Job {
        int first = 1; // pages first..last, counted from 1
        int last = 1;
        int copies = 1; // for devices that do not make copies themselves
        bool color = true;
    };
    // Called after each page with its number; false stops the job there (the pages printed so
    // far still go out).
    using PageDone = std::function<bool(int page)>;

    // Prints the job and returns the number of pages drawn. The device is set to the pages'
    // orientation first. Throws PrintError when the device cannot be started or takes no
    // further page, std::invalid_argument for pages outside the report.
    int print(const ReportPages& pages, QPagedPaintDevice& device, const Job& job,
              const PageDone& pageDone = {});

    // Whether a job is still being printed. print() returns only when its job has gone to the
    // device, but the caller may let the user act meanwhile (from pageDone).
    bool printing() const { return printing_; }
    // Stops the running job after its current page.
    void abort() { aborted_ = true; }

private:
    bool printing_ = false;
    bool aborted_ = false;
};

// Draws one recorded page onto a painter that is active on a paged device: from the paper's
// top left corner, whatever margins the device keeps, shrunk to fit smaller paper.
void PaintOnPaper(const ReportPages& pages, int page, QPainter& painter, QPagedPaintDevice& device,
                  bool color);

// Writes every recorded page to a PDF file, page for page as the preview shows them, with its
// text in embedded fonts. The file is written beside its final name and renamed over it only
// when whole: a failure leaves an earlier file of that name as it was. Throws PrintError.
void SavePdf(const ReportPages& pages, const QString& path, const QString& title);

} // namespace reports
