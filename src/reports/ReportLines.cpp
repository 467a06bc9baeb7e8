/*
 * ReportLines turns a report definition into printable lines once, before a run. The constructor
 * checks the width and line count, then resolve maps each item of every body line and of the
 * totals line to a table field or a total kind and to its place on paper. During the run,
 * appendText writes one column's text for a record or for a set of sums, and accumulate adds a
 * record into both the group and the grand sums. The four field positions that accumulate reads
 * are only looked up when the definition uses totals.
 */
#include "reports/ReportLines.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "dbase/Table.h"
#include "reports/ReportError.h"

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Catalogue numbers of the fields the totals add up.
constexpr int kQuantityNumber = 9;
constexpr int kCostNumber = 11;
constexpr int kRepCostNumber = 13;
constexpr int kValueNumber = 18;

// Line number 0 stands for the totals line; the name begins each error message from resolve.
QString lineName(int lineNumber) {
    return lineNumber == 0 ? QStringLiteral("The totals line of the report")
                           : QStringLiteral("Line %1 of the report").arg(lineNumber);
}

} // namespace

// Gives the chosen sum as a double for printing; the final return 0 covers a kind value outside
// the four listed ones.
double ReportTotals::operator[](TotalKind kind) const {
    switch (kind) {
    case TotalKind::Cost:
        return static_cast<double>(cost);
    case TotalKind::Value:
        return static_cast<double>(value);
    case TotalKind::ReplacementCost:
        return static_cast<double>(replacementCost);
    case TotalKind::Quantity:
        return static_cast<double>(quantity);
    }
    return 0;
}

// The field is found by its catalogue name, so its table position need not equal its catalogue
// number; a negative position from findField becomes a ReportError before any page.
int ReportLines::tableField(const dbase::Table& table, int catalogueNumber) {
    const std::string_view name = core::CatalogueName(catalogueNumber);
    const int field = table.findField(name);
    if (field < 0) {
        throw ReportError(
            QStringLiteral("The report prints the field \"%1\", which the database does not have.")
                .arg(core::fromTableText(name)));
    }
    return field;
}

ReportLines::ReportLines(const ReportDefinition& definition, const dbase::Table& table,
                         const NumberFormats& formats, double leftMargin, double printableWidth)
    : formats_(formats), charsPerLine_(definition.CharsPerLine), leftMargin_(leftMargin),
      printableWidth_(printableWidth) {
    // CharsPerLine is the divisor of the character width in resolve, so 0 or less must be rejected
    // here.
    if (definition.CharsPerLine < 1) {
        throw ReportError(QStringLiteral("The report is %1 characters wide; it must be at least 1.")
                              .arg(definition.CharsPerLine));
    }
    // Bounds the loop below to the 12 stored body lines, so body(line) later indexes only resolved
    // lines.
    if (definition.NumLines < 0 || definition.NumLines > kBodyLineCount) {
        throw ReportError(
            QStringLiteral("The report prints %1 lines per record; it can print 0 to %2.")
                .arg(definition.NumLines)
                .arg(kBodyLineCount));
    }
    for (int line = 1; line <= definition.NumLines; ++line)
        body_.push_back(
            resolve(definition.BodyLines[static_cast<size_t>(line - 1)], false, line, table));
    // Only a report with totals needs Quantity, Cost, Value and RepCost, so a table without them
    // can still print a report that keeps no totals.
    if (definition.UseTotals) {
        totals_ = resolve(definition.TotalsLine, true, 0, table);
        quantityField_ = tableField(table, kQuantityNumber);
        costField_ = tableField(table, kCostNumber);
        valueField_ = tableField(table, kValueNumber);
        repCostField_ = tableField(table, kRepCostNumber);
    }
}

PrintLine ReportLines::resolve(const ReportLine& items, bool totalsLine, int lineNumber,
                               const dbase::Table& table) const {
    PrintLine line;
    // Every character gets the same share of the width: 7.5 inches across 90 characters gives 1/12
    // inch each.
    const double charWidth = printableWidth_ / charsPerLine_;
    int used = 0; // characters taken by the items before this one
    for (int i = 0; i < UsedItemCount(items); ++i) {
        const ReportItem& item = items[static_cast<size_t>(i)];
        PrintColumn column;
        column.kind = item.kind();
        column.chars = item.ItemWidth;
        column.label = &item.LabelText;
        if (column.kind == ReportItem::Kind::Value) {
            const int number = item.ItemNumber;
            if (totalsLine) {
                if (number < 1 || number > 4) {
                    throw ReportError(
                        QStringLiteral("%1 prints total number %2; totals are numbered 1 to 4.")
                            .arg(lineName(lineNumber))
                            .arg(number));
                }
                // The stored kind 1..4 is cast straight to TotalKind, after the range check above.
                column.total = static_cast<TotalKind>(number);
            } else {
                if (number < 1 || number > core::kFieldCount) {
                    throw ReportError(
                        QStringLiteral("%1 prints field number %2; fields are numbered 1 to %3.")
                            .arg(lineName(lineNumber))
                            .arg(number)
                            .arg(core::kFieldCount));
                }
                column.field = tableField(table, number);
                // A numeric catalogue field with 2 decimals is printed as money; any other numeric
                // field is printed as a whole number.
                column.number = core::TypeLetter(number) == 'N';
                column.money = core::FieldDecimals(number) == 2;
            }
        }
        // Clips the item at the report's right edge: with 90 characters, used 80 and width 20, 10
        // stay visible; with used 95, none do. used still grows by the full width, so every later
        // column keeps its position past the edge.
        const int visible = std::clamp(charsPerLine_ - used, 0, static_cast<int>(item.ItemWidth));
        column.left = leftMargin_ + used * charWidth;
        column.width = visible * charWidth;
        used += item.ItemWidth;
        line.push_back(column);
    }
    return line;
}

void ReportLines::appendText(const PrintColumn& column, const dbase::Record& record,
                             std::string& out) const {
    switch (column.kind) {
    case ReportItem::Kind::Filler:
        return;
    case ReportItem::Kind::Label:
        out.append(*column.label);
        return;
    case ReportItem::Kind::Value:
        break;
    }
    // A non-numeric field is copied as the record's text, unformatted.
    if (!column.number) {
        record.appendText(column.field, out);
        return;
    }
    // An empty number prints as 0.
    const double value = record.number(column.field);
    if (column.money)
        AppendMoney(value, formats_.currency, formats_.intl, out);
    else
        AppendNumber(value, 0, formats_.numeric, formats_.intl, out);
}

void ReportLines::appendText(const PrintColumn& column, const ReportTotals& totals,
                             std::string& out) const {
    switch (column.kind) {
    case ReportItem::Kind::Filler:
        return;
    case ReportItem::Kind::Label:
        out.append(*column.label);
        return;
    case ReportItem::Kind::Value:
        break;
    }
    // Quantity is a count, so it prints without decimals; the other three sums are amounts and
    // print as money.
    const double sum = totals[column.total];
    if (column.total == TotalKind::Quantity)
        AppendNumber(sum, 0, formats_.numeric, formats_.intl, out);
    else
        AppendMoney(sum, formats_.currency, formats_.intl, out);
}

void ReportLines::accumulate(const dbase::Record& record, ReportTotals& group,
                             ReportTotals& grand) const {
    // The quantity is truncated toward zero, so 2.7 counts as 2, and each amount is multiplied by
    // that count before the same four values go into both sets of sums.
    const long double count = std::trunc(record.number(quantityField_));
    const long double cost = count * record.number(costField_);
    const long double value = count * record.number(valueField_);
    const long double repCost = count * record.number(repCostField_);
    for (ReportTotals* totals : {&group, &grand}) {
        totals->cost += cost;
        totals->value += value;
        totals->replacementCost += repCost;
        totals->quantity += count;
    }
}

} // namespace reports
