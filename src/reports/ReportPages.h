#pragma once

#include "reports/ReportDefinition.h"

#include <QByteArray>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

// The recorded pages of one report, kept in memory while the preview shows them: the preview
// draws a page from them at any zoom, the file printer replays them onto a printer and "Save as
// PDF" onto a PDF file, all without running the report again.
//
// A page is kept as a small list of drawing operations (the fonts, texts and box lines the page
// model drew, in 1/1200 inch) compressed with zlib, about 4 KB for a page full of boxed
// columns, so that a report of many thousand pages still fits in memory. Texts keep the
// table's Windows-1252 bytes; a text that code page cannot hold (none the generator writes)
// is kept as UTF-8.
namespace reports {

class ReportPages {
public:
    // Letter, portrait, until the recording canvas says otherwise.
    ReportPages();

    // The page every recorded page was laid out on, in inches, orientation applied.
    QSizeF pageSize() const { return pageSize_; }
    void setPageSize(const QSizeF& inches);
    bool landscape() const { return pageSize_.width() > pageSize_.height(); }

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Memory held by the recorded pages: their compressed lists and what keeps them.
    std::size_t storedBytes() const;
    void clear();

    // Recording, one page at a time: beginPage, the page's operations, endPage.
    void beginPage();
    void setFont(const ReportFont& font);
    // A text inside a rectangle (inches from the page's top left corner) with this alignment.
    void drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text);
    void drawLine(const QLineF& inches);
    void endPage();

    // Draws page `page` (from 1) with the page's top left corner at the painter's origin and
    // `dotsPerInch` painter units to the inch. Colored text is drawn in grey where `color` is
    // off. A page number outside 1..pageCount() draws nothing.
    void paintPage(int page, QPainter& painter, double dotsPerInch, bool color) const;

    // What the operations of a page hold, for tests that look at what was recorded.
    struct TextRun {
        QRectF inches;
        Qt::Alignment alignment;
        QString text;
        int font; // index into fonts()
    };
    std::vector<TextRun> pageTexts(int page) const;
    const std::vector<ReportFont>& fonts() const { return fonts_; }

    // Four positions of an operation, in whole units of the list.
    using Quad = std::array<int32_t, 4>;

private:
    int fontIndex(const ReportFont& font);

    QSizeF pageSize_;
    // Every font the report used, once; the pages refer to them by index.
    std::vector<ReportFont> fonts_;
    std::vector<QByteArray> pages_;
    // The page being recorded, not yet compressed: its fonts and texts, and its lines (top,
    // left, bottom, right), which are written at its end.
    std::string recording_;
    std::vector<Quad> pageLines_;
    bool recordingPage_ = false;
    Quad lastText_{}; // the last text's rectangle, which the next is written against
};

} // namespace reports
