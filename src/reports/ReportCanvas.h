#pragma once

#include "reports/ReportDefinition.h"

#include <string>
#include <string_view>

// The page model the report generator writes to, in inches from the page's top left corner.
// The generator never knows whether its pages go to a printer, a PDF file, the preview's
// recorded pages or a text file: each is one implementation of this interface.
//
// Lines go into the current section (a horizontal band of the page); the line cursor starts
// at the section's first line and moves down by the line height of the current font. Text is
// printed into tab stops: each stop is a column with a justification, an inner margin and box
// lines drawn around it. Texts are the table's 8-bit bytes (Windows-1252).
namespace reports {

enum class Justify { Left, Center, Right };

// Box lines around a tab stop's column, as bits.
enum BoxLine : int { BoxLeft = 1, BoxRight = 2, BoxTop = 4, BoxBottom = 8, BoxAll = 15 };

struct TabStop {
    double left = 0;  // inches from the page's left edge
    double width = 0; // inches
    Justify justify = Justify::Left;
    double margin = 0.02; // inner margin on both sides, inches
    int boxes = 0;        // BoxLine bits
};

class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;

    // The page, in inches, in the orientation of the run.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;

    // Pages are numbered from 1; beginPage starts the next one.
    virtual void beginPage() = 0;
    virtual void endPage() = 0;
    virtual int pageNumber() const = 0;

    // The band the next lines go into; the cursor goes to its first line.
    virtual void setSection(double top, double bottom) = 0;
    // Whole lines of the current font left below the cursor in the section.
    virtual int linesLeft() const = 0;

    virtual void setFont(const ReportFont& font) = 0;
    virtual double textWidth(std::string_view text) const = 0; // inches, current font

    virtual void clearTabs() = 0;
    virtual void addTab(const TabStop& tab) = 0;
    // Prints the text in the next tab stop of the line (the first after a new line).
    virtual void printTab(std::string_view text) = 0;
    // Ends the line: draws the box lines of the stops used, cursor down one line.
    virtual void newLine() = 0;
    // Prints the text on the cursor's line, centred on x (inches from the left edge).
    virtual void printCentered(std::string_view text, double x) = 0;
    // Prints a footer text on the cursor's line: at the left margin, centred, or ending at the
    // right margin.
    virtual void printFooter(std::string_view text, Justify where) = 0;
    // Margins of the page, in inches; the footer texts keep inside them.
    virtual void setMargins(double top, double bottom, double left, double right) = 0;
};

} // namespace reports
