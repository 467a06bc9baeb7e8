#pragma once

// Report pages laid out by hand through the page model, as a one-line report lays them out, for
// tests of the recorded pages, the preview and printing that need no table or generator.
#include "reports/RecordingCanvas.h"
#include "reports/ReportCanvas.h"
#include "reports/ReportPages.h"

#include <string>

namespace test_pages {

inline reports::ReportFont font(const char* name, int size, bool bold = false, int32_t color = 0) {
    reports::ReportFont f;
    f.FontName = name;
    f.FontSize = static_cast<int16_t>(size);
    f.Bold = bold;
    f.FontColor = color;
    return f;
}

// A centred title in red, rows of three boxed columns (left, centred and right-justified) and a
// footer "Page n". Each cell names its page and row ("p2 r1 item").
inline void layOutPages(reports::ReportCanvas& canvas, int pages, int rows = 3) {
    using reports::Justify;
    canvas.setMargins(0.5, 0.5, 0.5, 0.5);
    const double width = canvas.pageWidth();
    for (int page = 1; page <= pages; ++page) {
        canvas.beginPage();
        canvas.setSection(0.5, 1.25);
        canvas.setFont(font("Arial", 14, true, 0x0000FF));
        canvas.printCentered("Household Inventory", width / 2);
        canvas.newLine();
        canvas.setSection(1.25, canvas.pageHeight() - 1.25);
        canvas.setFont(font("Courier New", 10));
        canvas.clearTabs();
        canvas.addTab({.left = 0.5, .width = 2.5, .boxes = reports::BoxAll});
        canvas.addTab(
            {.left = 3.0, .width = 2.5, .justify = Justify::Center, .boxes = reports::BoxAll});
        canvas.addTab(
            {.left = 5.5, .width = 2.5, .justify = Justify::Right, .boxes = reports::BoxAll});
        for (int row = 1; row <= rows; ++row) {
            const std::string cell = "p" + std::to_string(page) + " r" + std::to_string(row);
            canvas.printTab(cell + " item");
            canvas.printTab(cell + " Caf\xE9");
            canvas.printTab(cell + " 1,234.50");
            canvas.newLine();
        }
        canvas.setSection(canvas.pageHeight() - 1.0, canvas.pageHeight() - 0.5);
        canvas.setFont(font("Arial", 8, true));
        canvas.printFooter("Page " + std::to_string(page), Justify::Left);
        canvas.endPage();
    }
}

// The pages recorded on Letter paper, portrait.
inline reports::ReportPages recorded(int pages, int rows = 3) {
    reports::ReportPages report;
    reports::RecordingCanvas canvas(report, 8.5, 11);
    layOutPages(canvas, pages, rows);
    return report;
}

} // namespace test_pages
