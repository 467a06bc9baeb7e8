#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <optional>
#include <string_view>

namespace reports {

class ReportPages;

// What the preview window shows of a report's recorded pages: which page, at what zoom, in
// color or not. It draws nothing itself; the window draws the page where pageRect() says and
// listens to the two change events.
//
// The zoom is in percent of actual size, always held within 10 and 200. The page sits in its
// viewing area with a margin of 2.5 percent of the page's width on every side.
class FilePreview {
public:
    static constexpr double kMinZoom = 10;
    static constexpr double kMaxZoom = 200;
    static constexpr double kZoomStep = 10;
    static constexpr double kMarginPercent = 2.5;

    explicit FilePreview(const ReportPages& pages);

    // Start shows the first page; finish lets the page go until the next start.
    void start();
    void finish();
    bool started() const { return started_; }

    int firstPage() const { return 1; }
    int pageCount() const;
    int currentPage() const { return page_; }
    // Shows page n; false (and nothing changes) for a page the report does not have.
    bool showPage(int page);
    void nextPage();
    void prevPage();

    double zoom() const { return zoom_; }
    // Every zoom set raises the zoom event, also one that is held at a limit and so does not
    // change: whoever shows the zoom then shows the held one.
    void setZoom(double percent);
    void zoomIn() { setZoom(zoom_ + kZoomStep); }
    void zoomOut() { setZoom(zoom_ - kZoomStep); }
    // The zooms at which the page's width, or the whole page, fits a viewing area of this
    // many pixels, margins included, on a screen of `dotsPerInch` at actual size; not held
    // within the limits.
    double pageWidthZoom(int areaWidth, double dotsPerInch) const;
    double wholePageZoom(QSize area, double dotsPerInch) const;

    bool color() const { return color_; }
    void setColor(bool on) { color_ = on; }

    // The page at the current zoom, and the area that holds it with its margins, in pixels.
    double dotsPerInch(double screenDotsPerInch) const { return screenDotsPerInch * zoom_ / 100; }
    QRect pageRect(double screenDotsPerInch) const;
    QSize areaSize(double screenDotsPerInch) const;

    std::function<void()> onZoomChange;
    std::function<void()> onPageChange;

private:
    QSizeF pageInches() const;

    const ReportPages& pages_;
    bool started_ = false;
    int page_ = 1;
    double zoom_ = 100;
    bool color_ = true;
};

// What the user typed into the preview's edits. A zoom is a real number with "." as its only
// decimal point, a page a whole number, both with blanks around them allowed; anything else
// does not convert.
std::optional<double> ReadZoom(std::string_view text);
std::optional<int> ReadPageNumber(std::string_view text);

} // namespace reports
