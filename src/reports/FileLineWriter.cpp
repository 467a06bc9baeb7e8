/*
 * Writes a report's lines into its text file and moves the canvas down by the lines they take.
 * Body, totals and header lines are built piece by piece in the file's current line, each item's
 * text appended and then fitted to its width by fitPiece; titles, captions and plain lines go
 * through lineToFile. Group headers and footers write more file lines than they count on the
 * canvas.
 */
#include "reports/FileLineWriter.h"

#include "reports/ReportCanvas.h"
#include "reports/ReportTextFile.h"

#include <algorithm>

namespace reports {

namespace {

// Makes what was appended to `out` from `start` on exactly `chars` characters: cut, or padded
// with spaces on the left (alignRight) or on the right. Trailing spaces are kept, so a line
// is exactly as long as its items' widths add up to.
void fitPiece(std::string& out, size_t start, int chars, bool alignRight) {
    // A negative width counts as 0 and removes the piece. With "abc" and 5 characters: "  abc"
    // right-aligned, "abc  " left-aligned; with 2, "ab".
    const size_t width = static_cast<size_t>(std::max(chars, 0));
    const size_t length = out.size() - start;
    if (length >= width)
        out.resize(start + width);
    else if (alignRight)
        out.insert(start, width - length, ' ');
    else
        out.append(width - length, ' ');
}

} // namespace

FileLineWriter::FileLineWriter(const LineSetting& setting, ReportCanvas& canvas,
                               ReportTextFile& file)
    : ReportLineWriter(setting, canvas), file_(file) {}

void FileLineWriter::lineToFile(std::string_view text) {
    file_.writeLine(text);
    canvas_.newLine();
}

std::string FileLineWriter::indentFor(size_t length) const {
    // Signed arithmetic keeps a text longer than the line from wrapping around; it gets no indent.
    // At 90 characters a 20-character text gets (90 - 20) / 2 = 35 spaces.
    const auto chars = static_cast<long>(definition().CharsPerLine);
    return std::string(static_cast<size_t>(std::max(0L, (chars - static_cast<long>(length)) / 2)),
                       ' ');
}

void FileLineWriter::title(std::string_view text) {
    lineToFile(text);
}

void FileLineWriter::columnHeaders() {
    const PrintLine& line = setting_.lines.body(1);
    const ReportLine& items = definition().BodyLines[0];
    std::string& out = file_.line();
    // The header row follows the first body line: slot i of the print line and of the definition's
    // first line are the same item, whose number picks the display name; label slots print as
    // spaces of their width.
    for (size_t i = 0; i < line.size(); ++i) {
        const size_t start = out.size();
        if (line[i].kind == ReportItem::Kind::Value)
            out.append(setting_.displayNames[items[i].ItemNumber]);
        fitPiece(out, start, line[i].chars, false);
    }
    file_.endLine();
    canvas_.newLine();
}

void FileLineWriter::recordLine(int line, const dbase::Record& record) {
    std::string& out = file_.line();
    for (const PrintColumn& column : setting_.lines.body(line)) {
        const size_t start = out.size();
        setting_.lines.appendText(column, record, out);
        fitPiece(out, start, column.chars, column.kind == ReportItem::Kind::Label);
    }
    file_.endLine();
    canvas_.newLine();
}

void FileLineWriter::totalsLine(const ReportTotals& totals) {
    std::string& out = file_.line();
    for (const PrintColumn& column : setting_.lines.totals()) {
        const size_t start = out.size();
        setting_.lines.appendText(column, totals, out);
        fitPiece(out, start, column.chars, column.kind == ReportItem::Kind::Label);
    }
    file_.endLine();
    canvas_.newLine();
}

void FileLineWriter::caption(std::string_view text) {
    lineToFile(indentFor(text.size()).append(text));
}

void FileLineWriter::groupHeader(std::string_view text) {
    const std::string indent = indentFor(text.size());
    // The rule starts at the same indent and has one dash per character of the text, so it lies
    // exactly over and under it.
    const std::string rule = indent + std::string(text.size(), '-');
    file_.writeLine({});
    file_.writeLine(rule);
    file_.writeLine(std::string(indent).append(text));
    file_.writeLine(rule);
    // On paper the header is a blank line and its boxed line.
    canvas_.newLine();
    canvas_.newLine();
}

void FileLineWriter::emptyLine() {
    lineToFile({});
}

void FileLineWriter::plainLine(std::string_view text) {
    lineToFile(text);
}

void FileLineWriter::footer(std::string_view page, std::string_view insurance,
                            std::string_view date) {
    std::string line(page);
    line.append("     ").append(insurance);
    if (!date.empty()) line.append("     ").append(date);
    // The form feed ends the page in the file; the footer moves the canvas by no line.
    line += '\f';
    file_.writeLine({});
    file_.writeLine(line);
}

} // namespace reports
