/*
 * Builds the report definitions the program ships with, and the starting definition for a new
 * report, from small tables of parts. Each table lists labels, fillers, fields and totals with
 * their widths in characters; lineOf turns such a list into a report line through itemOf, which
 * looks up each field or total number from its name. builtInBase gives each definition its name,
 * width, one size for all five fonts and empty lines, and each report function then sets its own
 * body and totals lines and switches.
 */
#include "reports/BuiltInReports.h"

#include "reports/ReportRecord.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace reports {
namespace {

// One item of a line as the tables of built-in reports write it: a label with its text, a
// filler, or a field or total by its name (the number is looked up from the name).
struct Part {
    enum Kind { Label, Filler, Field, Total } kind;
    std::string text; // the label's text, or the field's column name, or the total's name
    int16_t width;
};

Part label(std::string text, int16_t width) {
    return {Part::Label, std::move(text), width};
}
Part filler(int16_t width) {
    return {Part::Filler, {}, width};
}
Part field(std::string name, int16_t width) {
    return {Part::Field, std::move(name), width};
}
Part total(TotalKind kind, int16_t width) {
    return {Part::Total, std::string(TotalName(kind)), width};
}

// A label carries the name "<LABEL>" and its text; a filler keeps the item's default name and
// number and sets only its width.
ReportItem itemOf(const Part& part) {
    ReportItem item;
    item.ItemWidth = part.width;
    switch (part.kind) {
    case Part::Label:
        item.ItemName = "<LABEL>";
        item.LabelText = part.text;
        break;
    case Part::Filler:
        break;
    case Part::Field:
        item.ItemName = part.text;
        item.ItemNumber = static_cast<uint8_t>(FieldNumberOfName(part.text));
        // A misspelt column name in these tables comes back as number 0 and is thrown as a logic
        // error while the list is built, rather than printing an empty column.
        if (item.ItemNumber == 0) throw std::logic_error("no such field: " + part.text);
        break;
    case Part::Total:
        item.ItemName = part.text;
        // The total's number comes from the name that TotalName made of its kind.
        item.ItemNumber = static_cast<uint8_t>(TotalKindOfName(part.text));
        break;
    }
    return item;
}

// A line of these parts; the slots after them stay fillers of width 0, which end the line.
ReportLine lineOf(std::initializer_list<Part> parts) {
    ReportLine line;
    size_t slot = 0;
    for (const Part& part : parts)
        line.at(slot++) = itemOf(part);
    return line;
}

// A line that prints nothing: the form of every unused line.
ReportLine emptyLine() {
    return lineOf({filler(kEmptyLineWidth)});
}

// Every line empty; the rest of the common defaults are the definition's own.
ReportDefinition builtInBase(std::string name, int16_t charsPerLine, int16_t fontSize) {
    ReportDefinition d;
    d.ReportName = std::move(name);
    d.CharsPerLine = charsPerLine;
    // Each font is reset to its default before the size is set, so all five start alike but for
    // what is set afterwards.
    for (ReportFont* font :
         {&d.TitleFont, &d.ColumnFont, &d.BodyFont, &d.SpareFont, &d.FootnoteFont}) {
        *font = ReportFont{};
        font->FontSize = fontSize;
    }
    d.TotalsLine = emptyLine();
    for (ReportLine& line : d.BodyLines)
        line = emptyLine();
    return d;
}

ReportLine standardTotals() {
    using enum TotalKind;
    // In the text file labels are right-aligned in their width, so "Cost:" in 10 characters prints
    // after five spaces, and the filler of 1 parts it from its total.
    return lineOf({label("Cost:", 10), filler(1), total(Cost, 12), label("Replacement Cost:", 19),
                   filler(1), total(ReplacementCost, 12), label("Value:", 8), filler(1),
                   total(Value, 12), filler(60)});
}

ReportLine mediumLine1() {
    // The widths add up to the 120-character line: 5 + 1 + 40 + 11 + 1 + 30 + 11 + 1 + 20. A label
    // wider than its text, as "Location:" in 11, leaves spaces that part it from the field before
    // it.
    return lineOf({label("Item:", 5), filler(1), field("Item", 40), label("Location:", 11),
                   filler(1), field("Location", 30), label("Category:", 11), filler(1),
                   field("Category", 20)});
}

ReportLine mediumLine2() {
    // These widths come to 119, one short of the 120-character line.
    return lineOf({label("Brand:", 6), filler(1), field("Brand", 20), label("Model:", 8), filler(1),
                   field("Model", 15), label("Serial:", 9), filler(1), field("Serial", 14),
                   label("Cost:", 7), filler(1), field("Cost", 12), label("Rep Cost:", 11),
                   filler(1), field("RepCost", 12)});
}

ReportLine descriptionLine() {
    // 5 + 1 + 110 = 116 characters; the name must match a field name exactly, as itemOf checks.
    return lineOf({label("Desc:", 5), filler(1), field("Descriptio", 110)});
}

ReportDefinition shortNarrow() {
    ReportDefinition d = builtInBase("Short Narrow Report", 90, 10);
    // One body line of bare fields that fill the 90 characters exactly: 32 + 17 + 14 + 14 + 13.
    d.VertLines = d.HorzLines = true;
    d.TotalsLine = standardTotals();
    d.BodyLines[0] = lineOf({field("Item", 32), field("Location", 17), field("Cost", 14),
                             field("RepCost", 14), field("Quantity", 13)});
    return d;
}

ReportDefinition shortWide() {
    ReportDefinition d = builtInBase("Short Wide Report", 120, 8);
    d.VertLines = d.HorzLines = true;
    d.TotalsLine = standardTotals();
    // Eight fields add up to the 120 characters: 26 + 12 + 12 + 12 + 17 + 14 + 14 + 13.
    d.BodyLines[0] = lineOf({field("Item", 26), field("Brand", 12), field("Model", 12),
                             field("Serial", 12), field("Location", 17), field("Cost", 14),
                             field("RepCost", 14), field("Quantity", 13)});
    return d;
}

ReportDefinition medium() {
    ReportDefinition d = builtInBase("Medium Report", 120, 8);
    // The labels inside the lines take the place of column headers; NumLines tells how many of
    // BodyLines each record prints.
    d.ColumnHeaders = false;
    d.NumLines = 2;
    d.TotalsLine = standardTotals();
    d.BodyLines[0] = mediumLine1();
    d.BodyLines[1] = mediumLine2();
    return d;
}

ReportDefinition mediumLarge() {
    ReportDefinition d = builtInBase("Medium Large Report", 120, 8);
    d.ColumnHeaders = false;
    d.NumLines = 4;
    d.TotalsLine = standardTotals();
    d.BodyLines[0] = mediumLine1();
    d.BodyLines[1] = mediumLine2();
    d.BodyLines[2] = descriptionLine();
    d.BodyLines[3] = emptyLine(); // printed: a blank line between records
    return d;
}

ReportDefinition full() {
    ReportDefinition d = builtInBase("Full Report", 120, 8);
    d.ColumnHeaders = false;
    d.NumLines = 7;
    d.TotalsLine = standardTotals();
    d.BodyLines[0] = mediumLine1();
    // This second line widens Serial to 20 and puts Owner where the medium reports have the costs,
    // which move to the fourth line here.
    d.BodyLines[1] =
        lineOf({label("Brand:", 6), filler(1), field("Brand", 20), label("Model:", 8), filler(1),
                field("Model", 15), label("Serial:", 9), filler(1), field("Serial", 20),
                label("Owner:", 8), filler(1), field("Owner", 30)});
    d.BodyLines[2] = descriptionLine();
    d.BodyLines[3] =
        lineOf({label("Cost:", 5), filler(1), field("Cost", 13), label("Rep. Cost:", 11), filler(1),
                field("RepCost", 13), label("Value:", 8), filler(1), field("Value", 13),
                label("Purch From:", 13), filler(1), field("BoughtFrom", 40)});
    d.BodyLines[4] = lineOf({label("Purch Date:", 11), filler(1), field("PurchDate", 11),
                             label("Warranty:", 12), filler(1), field("Warranty", 3),
                             label("Expiration Date:", 19), filler(1), field("WarDate", 11),
                             label("Warranty Notes:", 18), filler(1), field("WarNotes", 30)});
    d.BodyLines[5] = lineOf({label("ID Marks:", 9), filler(1), field("IDMarks", 60),
                             label("Quantity:", 11), filler(1), field("Quantity", 10)});
    d.BodyLines[6] = emptyLine();
    return d;
}

ReportDefinition warranty() {
    ReportDefinition d = builtInBase("Warranty Report", 120, 8);
    d.UseTotals = false; // and the totals line stays empty
    // Fillers of 2 keep the columns apart; the line takes 110 of the 120 characters.
    d.BodyLines[0] = lineOf({field("Item", 30), filler(2), field("Location", 15), filler(2),
                             field("PurchDate", 11), filler(2), field("Warranty", 3), filler(2),
                             field("WarDate", 11), filler(2), field("WarNotes", 30)});
    return d;
}

ReportDefinition locationAndOwner() {
    ReportDefinition d = builtInBase("Location & Owner Report", 90, 10);
    d.VertLines = d.HorzLines = true;
    d.TotalsLine = standardTotals();
    // 33 + 30 + 27 fill the 90 characters.
    d.BodyLines[0] = lineOf({field("Item", 33), field("Location", 30), field("Owner", 27)});
    return d;
}

ReportDefinition statistics() {
    // No body lines: the report is its group headers and totals.
    ReportDefinition d = builtInBase("Statistics/Summary Report", 120, 8);
    d.ColumnHeaders = false;
    d.NumLines = 0;
    d.TotalsLine = standardTotals();
    return d;
}

} // namespace

std::vector<ReportDefinition> BuiltInReports() {
    return {shortNarrow(), shortWide(), medium(),           mediumLarge(),
            full(),        warranty(),  locationAndOwner(), statistics()};
}

ReportDefinition NewReportDefaults() {
    ReportDefinition d = builtInBase("", 90, 10);
    // Courier New gives every letter the same width, which matches widths counted in characters.
    for (ReportFont* font :
         {&d.TitleFont, &d.ColumnFont, &d.BodyFont, &d.SpareFont, &d.FootnoteFont})
        font->FontName = "Courier New";
    // The body and spare fonts stay as the base left them.
    d.TitleFont.Bold = d.ColumnFont.Bold = d.FootnoteFont.Bold = true;
    d.HorzLines = d.VertLines = true;
    return d;
}

} // namespace reports
