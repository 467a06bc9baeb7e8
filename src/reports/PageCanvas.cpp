/*
 * Keeps a report page's geometry in inches and measures text without drawing it. Each font is
 * measured once at kMeasureDpi into a per-byte advance table, so a text's width is just the sum of
 * its bytes' advances. A page runs as beginPage, setSection, then printTab calls and newLine per
 * line, and ends with endPage; the cursor, the section and the tab stops used carry state between
 * these calls. The drawing hooks are empty here and are called only after setDrawing(true).
 */
#include "reports/PageCanvas.h"

#include "core/Cp1252.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>

namespace reports {

namespace {

// Left, and any value not listed, falls through to AlignLeft.
Qt::Alignment horizontal(Justify justify) {
    switch (justify) {
    case Justify::Left:
        break;
    case Justify::Center:
        return Qt::AlignHCenter;
    case Justify::Right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// The device every font is measured on: an image that says it has kMeasureDpi dots per inch.
// Only its resolution matters; nothing is ever drawn on it.
const QImage& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // 1200 dots per inch is 1200 / 0.0254 = 47244.09 dots per metre, rounded to 47244, because
        // QImage stores its resolution per metre.
        const int dotsPerMeter = qRound(PageCanvas::kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// A line is "left" when it fits to within a millionth of an inch, so that a section an exact
// number of lines high holds all of them despite rounding.
constexpr double kFitTolerance = 1e-6;

} // namespace

// Advances and line spacing are converted from measuring-device dots to inches by dividing by
// kMeasureDpi, so 60 dots make 0.05 inch.
struct PageCanvas::Metrics {
    ReportFont font;
    std::array<double, 256> advance{}; // inches, per Windows-1252 byte
    double lineHeight = 0;             // inches
};

PageCanvas::PageCanvas(double pageWidth, double pageHeight)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), sectionBottom_(pageHeight) {}

PageCanvas::~PageCanvas() = default;

QFont PageCanvas::qfontFor(const ReportFont& font) {
    QFont q(core::fromTableText(font.FontName));
    // A size the file cannot sensibly hold still gives a font that has lines.
    q.setPointSizeF(std::max<double>(1, font.FontSize));
    q.setBold(font.Bold);
    q.setItalic(font.Italic);
    q.setUnderline(font.Underline);
    q.setStrikeOut(font.StrikeOut);
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    // No shaping: no ligatures, no kerning, each character its own advance.
    q.setStyleStrategy(QFont::PreferNoShaping);
    return q;
}

// Asking for metrics before any setFont selects the default ReportFont as a side effect, which is
// why this const method casts; font(), lineHeight() and textWidth() all rely on it.
const PageCanvas::Metrics& PageCanvas::metrics() const {
    if (current_) return *current_;
    // No font was set yet: the default report font, as a fresh definition has it.
    const_cast<PageCanvas*>(this)->setFont(ReportFont{});
    return *current_;
}

void PageCanvas::setFont(const ReportFont& font) {
    // Fonts are found in the cache by equality, so switching back to an earlier font costs no
    // measuring.
    const auto known = std::find_if(fonts_.begin(), fonts_.end(),
                                    [&](const auto& metrics) { return metrics->font == font; });
    if (known != fonts_.end()) {
        current_ = known->get();
    } else {
        auto metrics = std::make_unique<Metrics>();
        metrics->font = font;
        const QFontMetricsF measure(qfontFor(font), &measureDevice());
        // All 256 byte values are converted in one string and then indexed by position, one
        // character per byte.
        std::string all(256, '\0');
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<char>(i);
        const QString characters = core::fromTableText(all);
        for (size_t i = 0; i < metrics->advance.size(); ++i) {
            metrics->advance[i] =
                measure.horizontalAdvance(characters[static_cast<qsizetype>(i)]) / kMeasureDpi;
        }
        metrics->lineHeight = measure.lineSpacing() / kMeasureDpi;
        current_ = metrics.get();
        fonts_.push_back(std::move(metrics));
    }
    // The cached height serves lineHeight() on every line. When drawing, the hook follows each
    // change so that measuring and drawing use the same font.
    lineHeight_ = current_->lineHeight;
    if (drawing_) drawFont(current_->font);
}

double PageCanvas::defaultLineHeight() const {
    metrics();
    return lineHeight_;
}

const ReportFont& PageCanvas::font() const {
    return metrics().font;
}

double PageCanvas::textWidth(std::string_view text) const {
    const Metrics& m = metrics();
    double width = 0;
    for (const char c : text)
        width += m.advance[static_cast<unsigned char>(c)];
    return width;
}

// The number is raised before pageStarted so that the hook sees the new page. A font that was
// already chosen is sent again to the drawing hooks.
void PageCanvas::beginPage() {
    ++pageNumber_;
    tabsUsed_ = 0;
    sectionTop_ = cursor_ = 0;
    sectionBottom_ = pageHeight_;
    pageStarted(pageNumber_);
    if (drawing_ && current_) drawFont(current_->font);
}

void PageCanvas::endPage() {
    pageFinished();
}

void PageCanvas::setSection(double top, double bottom) {
    sectionTop_ = top;
    sectionBottom_ = bottom;
    cursor_ = top;
    tabsUsed_ = 0;
}

int PageCanvas::linesLeft() const {
    const double room = (sectionBottom_ - cursor_) / lineHeight();
    return room <= 0 ? 0 : static_cast<int>(std::floor(room + kFitTolerance));
}

void PageCanvas::setMargins(double top, double bottom, double left, double right) {
    topMargin_ = top;
    bottomMargin_ = bottom;
    leftMargin_ = left;
    rightMargin_ = right;
}

void PageCanvas::clearTabs() {
    tabs_.clear();
    tabsUsed_ = 0;
}

void PageCanvas::addTab(const TabStop& tab) {
    tabs_.push_back(tab);
}

// Every call uses up the next stop, even when nothing is drawn, so the following texts stay in
// their own columns.
void PageCanvas::printTab(std::string_view text) {
    if (tabsUsed_ >= tabs_.size()) return; // no stop left on this line: nowhere to print
    const TabStop& tab = tabs_[tabsUsed_++];
    if (!drawing_ || text.empty()) return;
    const QRectF inner(tab.left + tab.margin, cursor_, tab.width - 2 * tab.margin, lineHeight());
    const Qt::Alignment alignment = Qt::AlignTop | horizontal(tab.justify);
    drawText(inner, alignment, core::fromTableText(text));
}

// Frames only the stops used on this line. newLine calls it before moving the cursor, so the boxes
// surround the line just printed.
void PageCanvas::drawBoxes() {
    const double top = cursor_;
    const double bottom = cursor_ + lineHeight();
    for (size_t i = 0; i < tabsUsed_ && i < tabs_.size(); ++i) {
        const TabStop& tab = tabs_[i];
        const double left = tab.left;
        const double right = tab.left + tab.width;
        if (tab.boxes & BoxLeft) drawLine(QLineF(left, top, left, bottom));
        if (tab.boxes & BoxRight) drawLine(QLineF(right, top, right, bottom));
        if (tab.boxes & BoxTop) drawLine(QLineF(left, top, right, top));
        if (tab.boxes & BoxBottom) drawLine(QLineF(left, bottom, right, bottom));
    }
}

void PageCanvas::newLine() {
    if (drawing_) drawBoxes();
    tabsUsed_ = 0;
    cursor_ += lineHeight();
}

// The rectangle is exactly the text's measured width, centred on x.
void PageCanvas::printCentered(std::string_view text, double x) {
    if (!drawing_ || text.empty()) return;
    const double width = textWidth(text);
    drawText(QRectF(x - width / 2, cursor_, width, lineHeight()), Qt::AlignTop | Qt::AlignHCenter,
             core::fromTableText(text));
}

void PageCanvas::printFooter(std::string_view text, Justify where) {
    if (!drawing_ || text.empty()) return;
    const QRectF line(leftMargin_, cursor_, pageWidth_ - leftMargin_ - rightMargin_, lineHeight());
    const Qt::Alignment alignment = Qt::AlignTop | horizontal(where);
    drawText(line, alignment, core::fromTableText(text));
}

void PageCanvas::pageStarted(int) {}
void PageCanvas::pageFinished() {}
void PageCanvas::drawFont(const ReportFont&) {}
void PageCanvas::drawText(const QRectF&, Qt::Alignment, const QString&) {}
void PageCanvas::drawLine(const QLineF&) {}

} // namespace reports
