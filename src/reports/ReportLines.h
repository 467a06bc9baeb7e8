#pragma once

#include "reports/ReportDefinition.h"
#include "reports/ReportNumbers.h"

#include <array>
#include <string>
#include <vector>

namespace dbase {
class Record;
class Table;
} // namespace dbase

// The printed lines of one report definition, resolved once before a run: which table field
// or total each item prints, how numbers are written, and where each column lies on paper.
namespace reports {

// The four sums a report keeps, for a group and for the whole report. Long doubles: a million
// amounts with cents add up without losing a cent.
struct ReportTotals {
    long double cost = 0;            // quantity x cost
    long double value = 0;           // quantity x value
    long double replacementCost = 0; // quantity x replacement cost
    long double quantity = 0;

    double operator[](TotalKind kind) const;
};

// One item of a printed line.
struct PrintColumn {
    ReportItem::Kind kind = ReportItem::Kind::Filler;
    const std::string* label = nullptr; // LabelText of a label
    int field = -1;                     // table position of a body line's field
    bool number = false; // a numeric field of the catalogue, written by the number formats
    bool money = false;  // ... with the money format
    TotalKind total = TotalKind::Cost; // of a totals item
    int chars = 0;                     // width in characters: the text file's width
    // On paper: inches from the page's left edge and wide. A line wider than the report is
    // cut at its right edge: the item across it is narrowed, those past it are not printed
    // (width 0).
    double left = 0;
    double width = 0;
};

using PrintLine = std::vector<PrintColumn>;

// How a report writes numbers: the settings' choices of format and the system's separators.
struct NumberFormats {
    int numeric = UsStyle;
    int currency = UsStyle;
    IntlSettings intl;
};

class ReportLines {
public:
    // Resolves the lines the definition prints against the table's fields and the page.
    // Throws ReportError, before anything is printed, for a definition no run can print: a
    // width or line count out of range, a field number outside 1..22 or one that names no
    // field of the table, a total kind outside 1..4.
    ReportLines(const ReportDefinition& definition, const dbase::Table& table,
                const NumberFormats& formats, double leftMargin, double printableWidth);

    // Body line 1..NumLines, and the totals line (empty when the report keeps no totals).
    const PrintLine& body(int line) const { return body_[static_cast<size_t>(line - 1)]; }
    const PrintLine& totals() const { return totals_; }

    // The text of an item of a body line for the record, or of the totals line for the sums,
    // appended to out. Fillers are empty.
    void appendText(const PrintColumn& column, const dbase::Record& record, std::string& out) const;
    void appendText(const PrintColumn& column, const ReportTotals& totals, std::string& out) const;

    // Adds the record to both sets: each amount times the quantity, and the quantity; an empty
    // quantity adds nothing but 0.
    void accumulate(const dbase::Record& record, ReportTotals& group, ReportTotals& grand) const;

    // The table position of the field with catalogue number 1..22 (checked as an item is).
    static int tableField(const dbase::Table& table, int catalogueNumber);

private:
    PrintLine resolve(const ReportLine& items, bool totalsLine, int lineNumber,
                      const dbase::Table& table) const;

    NumberFormats formats_;
    int charsPerLine_;
    double leftMargin_;
    double printableWidth_;
    std::vector<PrintLine> body_;
    PrintLine totals_;
    // Table positions of Quantity, Cost, Value and RepCost, for the totals (-1 without them).
    int quantityField_ = -1;
    int costField_ = -1;
    int valueField_ = -1;
    int repCostField_ = -1;
};

} // namespace reports
