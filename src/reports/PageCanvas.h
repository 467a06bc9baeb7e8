#pragma once

#include "reports/ReportCanvas.h"

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

// The geometry of a report page, worked out once for every output. Lines, sections, tab stops
// and text widths are in inches and are measured at one fixed resolution, whatever the page is
// finally drawn on: a report therefore breaks its pages in the same places on paper, in the
// preview, in a PDF and in the text file.
//
// PageCanvas draws nothing itself. An output that draws (the painted pages of the preview and
// the printer) derives from it, calls setDrawing(true) and overrides the drawing hooks; each
// hook gets its geometry in inches from the page's top left corner. Without drawing the canvas
// only measures, which is all the text file needs.
namespace reports {

class PageCanvas : public ReportCanvas {
public:
    // Fonts are measured as if drawn at this many dots per inch: fine enough that hinting and
    // rounding to whole pixels no longer move a glyph's advance.
    static constexpr int kMeasureDpi = 1200;

    // The page's width and height in inches, orientation already applied.
    PageCanvas(double pageWidth, double pageHeight);
    ~PageCanvas() override;
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    double pageWidth() const override { return pageWidth_; }
    double pageHeight() const override { return pageHeight_; }

    void beginPage() override;
    void endPage() override;
    int pageNumber() const override { return pageNumber_; }

    void setSection(double top, double bottom) override;
    int linesLeft() const override;

    void setFont(const ReportFont& font) override;
    double textWidth(std::string_view text) const override;

    void clearTabs() override;
    void addTab(const TabStop& tab) override;
    void printTab(std::string_view text) override;
    void newLine() override;
    void printCentered(std::string_view text, double x) override;
    void printFooter(std::string_view text, Justify where) override;
    void setMargins(double top, double bottom, double left, double right) override;

    // The current font and the height of one of its lines, in inches.
    const ReportFont& font() const;
    double lineHeight() const { return current_ ? lineHeight_ : defaultLineHeight(); }
    // The top of the line the next text goes on, in inches from the top of the page.
    double cursor() const { return cursor_; }
    double sectionTop() const { return sectionTop_; }
    double sectionBottom() const { return sectionBottom_; }
    double topMargin() const { return topMargin_; }
    double bottomMargin() const { return bottomMargin_; }
    double leftMargin() const { return leftMargin_; }
    double rightMargin() const { return rightMargin_; }
    const std::vector<TabStop>& tabs() const { return tabs_; }

    // The QFont a report font is measured with, and must be drawn with for the widths to hold:
    // no kerning, no ligatures, no hinting, so that a text is exactly as wide as its
    // characters' advances added up. Its point size is for a device of kMeasureDpi.
    static QFont qfontFor(const ReportFont& font);

protected:
    // Whether the drawing hooks below are called; off by default, so that a canvas that only
    // measures does not pay for turning every text into a QString.
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }

    // Called whatever setDrawing says: a page begins (numbered from 1) or ends.
    virtual void pageStarted(int number);
    virtual void pageFinished();
    // The font the following texts are drawn in; called on every change, and again at the start
    // of each page, since a drawing device may start each page afresh.
    virtual void drawFont(const ReportFont& font);
    // A text drawn inside the rectangle (the height of its line) with this alignment; the text
    // may be wider than the rectangle, since fitting it is the caller's business.
    virtual void drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text);
    // A box line around a tab stop.
    virtual void drawLine(const QLineF& inches);

private:
    struct Metrics;

    const Metrics& metrics() const;
    double defaultLineHeight() const;
    void drawBoxes();

    double pageWidth_;
    double pageHeight_;
    int pageNumber_ = 0;
    double topMargin_ = 0.5;
    double bottomMargin_ = 0.5;
    double leftMargin_ = 0.5;
    double rightMargin_ = 0.5;
    double sectionTop_ = 0;
    double sectionBottom_;
    double cursor_ = 0;
    std::vector<TabStop> tabs_;
    size_t tabsUsed_ = 0; // stops printed into on the current line
    bool drawing_ = false;

    // A report uses at most five fonts: each is measured once and kept for the run.
    std::vector<std::unique_ptr<Metrics>> fonts_;
    const Metrics* current_ = nullptr;
    double lineHeight_ = 0; // of the current font, asked for on every line
};

} // namespace reports
