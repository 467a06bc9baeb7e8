#pragma once

#include <array>
#include <cstdint>
#include <string>

// One report definition as the program holds it: how wide the report is, its fonts and flags,
// its titles, and which items make up each printed line of a record and the totals line.
// ReportFile turns it into the 20,622-byte record of TALBEX.URP and back (ReportLayout.h has
// the byte layout). Texts are kept as the file's 8-bit bytes (Windows-1252), like the table's.
namespace reports {

struct ReportFont {
    std::string FontName = "Arial";
    int16_t FontSize = 8; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int32_t FontColor = 0; // 0x00BBGGRR

    bool operator==(const ReportFont&) const = default;
};

// One column of a printed line. What it prints is decided by ItemName alone: "<FILLER>" is
// empty space, "<LABEL>" prints LabelText, anything else is a field (body lines) or a total
// (the totals line) chosen by ItemNumber; the name is only shown in the designer.
struct ReportItem {
    enum class Kind { Filler, Label, Value };

    std::string ItemName = "<FILLER>";
    uint8_t ItemNumber = 0; // body line: catalogue number 1..22; totals line: TotalKind
    int16_t ItemWidth = 0;  // characters; the line ends at the first item narrower than 1
    std::string LabelText;

    Kind kind() const; // compares the name byte for byte, letter case included
    bool operator==(const ReportItem&) const = default;
};

// The value a totals item prints (its ItemNumber).
enum class TotalKind : uint8_t { Cost = 1, Value = 2, ReplacementCost = 3, Quantity = 4 };

constexpr int kItemsPerLine = 20;
constexpr int kBodyLineCount = 12;
constexpr int kCharsPerLineChoices[] = {90, 120, 150};
constexpr int kEmptyLineWidth = 150; // an unused line is one filler this wide

using ReportLine = std::array<ReportItem, kItemsPerLine>;

// The items of a line that are printed: those before the first one narrower than 1.
int UsedItemCount(const ReportLine& line);

struct ReportDefinition {
    std::string ReportName; // at most 30 bytes
    int16_t CharsPerLine = 120;
    ReportFont TitleFont;
    ReportFont ColumnFont;
    ReportFont BodyFont;
    ReportFont SpareFont; // stored like the others, never printed or shown
    ReportFont FootnoteFont;
    bool ColumnHeaders = true; // one-line reports only
    bool PageNumbers = true;
    bool LandOrient = false;
    bool DateOnPage = true;
    bool UseTotals = true;
    int16_t NumLines = 1; // body lines printed per record, 0..12
    ReportLine TotalsLine;
    double TopMargin = 0.5; // inches
    double BottomMargin = 0.5;
    double LeftMargin = 0.5;
    double RightMargin = 0.5;
    bool VertLines = false; // one-line reports only
    bool HorzLines = false; // one-line reports only
    std::string Title1;     // at most 80 bytes each; empty titles are not printed
    std::string Title2;
    std::string Title3;
    std::array<ReportLine, kBodyLineCount> BodyLines; // line i (1..12) is BodyLines[i - 1]
    bool Level1Group = true;                          // group by the first sort level
    bool Level2Group = false;                         // and by the second

    bool operator==(const ReportDefinition&) const = default;
};

} // namespace reports
