/*
 * Prints each kind of report line as tab stops on a ReportCanvas. A line clears the stops and adds
 * one for each column with a width. It prints each column's text cut by Fit to the column less
 * both inner margins, then ends with newLine, which draws the box lines. A one-line report sets
 * its stops once through recordStops, again after each group header, and reuses them for every
 * record. Multi-line records and the totals line set fresh stops each time, with labels
 * right-aligned and no boxes. Captions and group headers go through centredBox.
 */
#include "reports/PaperLineWriter.h"

namespace reports {

namespace {

constexpr double kInnerMargin = 0.02;   // inside each column, on both sides
constexpr double kCaptionPadding = 0.2; // around a group header or a totals caption

} // namespace

PaperLineWriter::PaperLineWriter(const LineSetting& setting, ReportCanvas& canvas)
    : ReportLineWriter(setting, canvas) {
    // Box lines belong to one-line reports only.
    if (oneLine()) {
        // HorzLines gives every column top and bottom edges and VertLines gives it left and right
        // ones; in other reports boxes_ stays 0.
        if (definition().HorzLines) boxes_ |= BoxTop | BoxBottom;
        if (definition().VertLines) boxes_ |= BoxLeft | BoxRight;
    }
}

std::string_view PaperLineWriter::Fit(const ReportCanvas& canvas, std::string_view text,
                                      double width) {
    // A text that fits whole costs one measurement.
    if (canvas.textWidth(text) <= width) return text;
    // Widths only grow as characters are added, so the longest start that fits is found by
    // halving rather than by dropping one character at a time.
    size_t fits = 0;
    size_t tooWide = text.size();
    // fits is always a length known to fit and tooWide one known not to. For 10 characters of
    // which 6 fit, fits and tooWide go 0/10, 5/10, 5/7, 6/7, and the first 6 characters are
    // returned.
    while (tooWide - fits > 1) {
        const size_t middle = fits + (tooWide - fits) / 2;
        if (canvas.textWidth(text.substr(0, middle)) <= width)
            fits = middle;
        else
            tooWide = middle;
    }
    // Empty when not even the first character fits.
    return text.substr(0, fits);
}

void PaperLineWriter::setStops(const PrintLine& line, Justify fields, Justify labels, int boxes) {
    canvas_.clearTabs();
    for (const PrintColumn& column : line) {
        // Columns of width zero or less get no stop, and every printing loop skips the same
        // columns so each text lands in its own column's stop.
        if (column.width <= 0) continue;
        canvas_.addTab({column.left, column.width,
                        column.kind == ReportItem::Kind::Label ? labels : fields, kInnerMargin,
                        boxes});
    }
}

void PaperLineWriter::title(std::string_view text) {
    // Centred on the middle of the page, not between the margins, and printed without tab stops.
    canvas_.printCentered(text, canvas_.pageWidth() / 2);
    canvas_.newLine();
}

void PaperLineWriter::columnHeaders() {
    const PrintLine& line = setting_.lines.body(1);
    const ReportLine& items = definition().BodyLines[0];
    setStops(line, Justify::Center, Justify::Center, boxes_);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i].width <= 0) continue;
        if (line[i].kind == ReportItem::Kind::Value) {
            const std::string& name = setting_.displayNames[items[i].ItemNumber];
            canvas_.printTab(Fit(canvas_, name, line[i].width - 2 * kInnerMargin));
        } else {
            // An empty text still takes its stop, which keeps the later names in their own
            // columns.
            canvas_.printTab({});
        }
    }
    canvas_.newLine();
}

void PaperLineWriter::recordStops() {
    // Fields and labels are both left-aligned, with the box lines the definition asks for.
    setStops(setting_.lines.body(1), Justify::Left, Justify::Left, boxes_);
}

void PaperLineWriter::recordLine(int line, const dbase::Record& record) {
    const PrintLine& columns = setting_.lines.body(line);
    // A one-line report keeps its stops from record to record.
    if (!oneLine()) setStops(columns, Justify::Left, Justify::Right, 0);
    for (const PrintColumn& column : columns) {
        if (column.width <= 0) continue;
        // appendText adds to the buffer, so it is emptied for each column.
        text_.clear();
        setting_.lines.appendText(column, record, text_);
        canvas_.printTab(Fit(canvas_, text_, column.width - 2 * kInnerMargin));
    }
    canvas_.newLine();
}

void PaperLineWriter::totalsLine(const ReportTotals& totals) {
    const PrintLine& columns = setting_.lines.totals();
    // Set on every call, because the record stops of a one-line report differ from the totals
    // columns.
    setStops(columns, Justify::Left, Justify::Right, 0);
    for (const PrintColumn& column : columns) {
        if (column.width <= 0) continue;
        text_.clear();
        setting_.lines.appendText(column, totals, text_);
        canvas_.printTab(Fit(canvas_, text_, column.width - 2 * kInnerMargin));
    }
    canvas_.newLine();
}

void PaperLineWriter::centredBox(std::string_view text, int boxes) {
    // A long text is cut so that its box stays within the margins; the box is centred
    // between them.
    const double room = setting_.printableWidth;
    // Fitting to room less the padding keeps the box within the margins. Example: a room of 7.5
    // and a 2.0-inch text give a width of 2.2 and a left of LeftMargin + 2.65.
    const std::string_view shown = Fit(canvas_, text, room - kCaptionPadding);
    const double width = canvas_.textWidth(shown) + kCaptionPadding;
    canvas_.clearTabs();
    canvas_.addTab({definition().LeftMargin + (room - width) / 2, width, Justify::Center,
                    kInnerMargin, boxes});
    canvas_.printTab(shown);
    canvas_.newLine();
}

void PaperLineWriter::caption(std::string_view text) {
    // Only the bottom edge is drawn, underlining the caption.
    centredBox(text, BoxBottom);
}

void PaperLineWriter::groupHeader(std::string_view text) {
    // A blank line goes above each group header.
    canvas_.newLine();
    centredBox(text, BoxAll);
    // centredBox cleared the stops, so a one-line report gets its record stops back.
    if (oneLine()) recordStops();
}

void PaperLineWriter::emptyLine() {
    canvas_.newLine();
}

void PaperLineWriter::plainLine(std::string_view text) {
    canvas_.clearTabs();
    // One stop across the whole printable width with no inner margin and no boxes.
    canvas_.addTab({definition().LeftMargin, setting_.printableWidth, Justify::Left, 0, 0});
    canvas_.printTab(Fit(canvas_, text, setting_.printableWidth));
    canvas_.newLine();
}

void PaperLineWriter::footer(std::string_view page, std::string_view insurance,
                             std::string_view date) {
    canvas_.printFooter(page, Justify::Left);
    canvas_.printFooter(insurance, Justify::Center);
    // Page and insurance are printed even when empty; the date only when it is given.
    if (!date.empty()) canvas_.printFooter(date, Justify::Right);
}

} // namespace reports
