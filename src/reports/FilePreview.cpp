/*
 * Keeps the preview's page and zoom and computes where the page sits on screen, calling the window
 * back through onPageChange and onZoomChange; the page size and count come from the recorded
 * pages. The two free functions turn the edits' text into a zoom or a page number and refuse
 * anything but plain numbers.
 */
#include "reports/FilePreview.h"

#include "core/TextFormat.h"
#include "reports/ReportPages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace reports {

FilePreview::FilePreview(const ReportPages& pages) : pages_(pages) {}

void FilePreview::start() {
    started_ = true;
    page_ = firstPage();
    if (onPageChange) onPageChange();
}

void FilePreview::finish() {
    started_ = false;
}

int FilePreview::pageCount() const {
    return pages_.pageCount();
}

bool FilePreview::showPage(int page) {
    // With no pages every number is refused, as the first page is 1.
    if (page < firstPage() || page > pageCount()) return false;
    page_ = page;
    if (onPageChange) onPageChange();
    return true;
}

void FilePreview::nextPage() {
    // At either end nothing moves and no event is raised.
    if (page_ < pageCount()) showPage(page_ + 1);
}

void FilePreview::prevPage() {
    if (page_ > firstPage()) showPage(page_ - 1);
}

void FilePreview::setZoom(double percent) {
    // NaN (no zoom at all) keeps the zoom as it is; everything else is held within the limits.
    if (!std::isnan(percent)) zoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
    if (onZoomChange) onZoomChange();
}

QSizeF FilePreview::pageInches() const {
    return pages_.pageSize();
}

// The page and its margins are rounded to whole pixels each, which may add up to two; the
// fitting zooms leave those two pixels spare, so that what fits never shows a scroll bar.
constexpr int kRoundingPixels = 2;

double FilePreview::pageWidthZoom(int areaWidth, double dotsPerInch) const {
    const double widthAtFull = pageInches().width() * dotsPerInch;
    // A page 8.5 inches wide at 96 dots per inch is 816 pixels, 856.8 with both margins of 2.5
    // percent; in an area 900 pixels wide the zoom is 100 × 898 / 856.8, about 104.8.
    return 100.0 * (areaWidth - kRoundingPixels) / (widthAtFull * (1 + 2 * kMarginPercent / 100));
}

double FilePreview::wholePageZoom(QSize area, double dotsPerInch) const {
    const QSizeF page = pageInches();
    // The margins above and below are also shares of the page's width, so they are added to the
    // height as such.
    const double margins = 2 * kMarginPercent / 100 * page.width();
    const double byHeight =
        100.0 * (area.height() - kRoundingPixels) / ((page.height() + margins) * dotsPerInch);
    return std::min(pageWidthZoom(area.width(), dotsPerInch), byHeight);
}

QRect FilePreview::pageRect(double screenDotsPerInch) const {
    const double dpi = dotsPerInch(screenDotsPerInch);
    // Each size is rounded on its own: the 816-pixel page of the example at 100 percent gets a
    // margin of 20.4, rounded to 20.
    const int margin =
        static_cast<int>(std::lround(pageInches().width() * dpi * kMarginPercent / 100));
    return QRect(margin, margin, static_cast<int>(std::lround(pageInches().width() * dpi)),
                 static_cast<int>(std::lround(pageInches().height() * dpi)));
}

QSize FilePreview::areaSize(double screenDotsPerInch) const {
    const QRect page = pageRect(screenDotsPerInch);
    // The margin counts twice each way: 816 + 2 × 20 = 856 pixels wide.
    return QSize(page.width() + 2 * page.left(), page.height() + 2 * page.top());
}

std::optional<double> ReadZoom(std::string_view text) {
    const std::string trimmed = core::TrimBlanks(text);
    std::string_view s = trimmed;
    // A sign, digits, at most one "." and digits: no exponent, no locale, no "inf" or "nan".
    size_t digits = 0;
    size_t points = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!((c == '-' || c == '+') && i == 0))
            return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    // from_chars takes no leading "+", so it is dropped after the check; a "-" stays and gives a
    // negative value.
    if (s.front() == '+') s.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<int> ReadPageNumber(std::string_view text) {
    const std::string trimmed = core::TrimBlanks(text);
    std::string_view s = trimmed;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // After one "+" is dropped, empty text or a second sign does not convert; "12abc" fails below,
    // as the number does not reach the end, and so does a value too large for an int.
    if (s.empty() || s.front() == '+') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

} // namespace reports
