#pragma once

#include <cstddef>

// TALBEX.URP, the file of report definitions: fixed records of 20,622 bytes one after another,
// with no header, no count and no padding. The record number (its 0-based position) is the
// only key. Everything is packed and little-endian.
//
// A string[n] is one length byte (0..n) and n character bytes (Windows-1252); only as many
// bytes as the length byte says count, the rest is undefined. A reader clamps a length byte
// above n to n. A flag is one byte: 0 off, anything else on; we write 1.
//
// Report definition record (20,622 bytes):
//
//   OFFSET SIZE  MEANING
//   0      31    ReportName, string[30]
//   31     2     CharsPerLine, int16: 90, 120 or 150
//   33     61    TitleFont, font record (below)
//   94     61    ColumnFont
//   155    61    BodyFont
//   216    61    SpareFont: stored like the others, never printed
//   277    61    FootnoteFont
//   338    1     ColumnHeaders, flag
//   339    1     PageNumbers, flag
//   340    1     LandOrient, flag
//   341    1     DateOnPage, flag
//   342    1     UseTotals, flag
//   343    2     NumLines, int16: body lines printed per record, 0..12
//   345    1500  TotalsLine: 20 items (below)
//   1845   8     TopMargin, IEEE double, inches
//   1853   8     BottomMargin
//   1861   8     LeftMargin
//   1869   8     RightMargin
//   1877   1     VertLines, flag
//   1878   1     HorzLines, flag
//   1879   81    Title1, string[80]
//   1960   81    Title2, string[80]
//   2041   81    Title3, string[80]
//   2122   18000 BodyLines: 12 lines of 20 items; line i (1..12) at 2122 + 1500 * (i - 1)
//   20122  1     Level1Group, flag
//   20123  1     Level2Group, flag
//   20124  498   reserved: not read, written as zeros
//
// Font record (61 bytes):
//
//   OFFSET SIZE MEANING
//   0      51   FontName, string[50]
//   51     2    FontSize, int16, points
//   53     1    Bold, flag
//   54     1    Italic, flag
//   55     1    Underline, flag
//   56     1    StrikeOut, flag
//   57     4    FontColor, int32, 0x00BBGGRR (0 black)
//
// Report item (75 bytes); a line is 20 items, item j (1..20) at line start + 75 * (j - 1):
//
//   OFFSET SIZE MEANING
//   0      31   ItemName, string[30]: "<FILLER>", "<LABEL>", or the field's column name
//                (body lines) or the total's name (the totals line)
//   31     1    ItemNumber: catalogue number 1..22 (body line) or total kind 1..4 (totals
//                line); not read for fillers and labels
//   32     2    ItemWidth, int16, characters; the line ends at the first item narrower than 1
//   34     41   LabelText, string[40]: the text of a "<LABEL>" item
//
// HOME.URP, the file of the previous version, holds records of 20,365 bytes. What the
// conversion reads of one:
//
//   OFFSET SIZE  MEANING
//   0      31    name, string[30]
//   31     2     characters per line, int16
//   33     62    not carried over
//   95     1     column headers, flag
//   96     1     page numbers, flag
//   97     1     use totals, flag
//   98     2     number of lines, int16
//   100    2     not carried over
//   102    1540  totals line: 20 old items (below)
//   1642   243   three title lines, string[80] each
//   1885   18480 12 body lines of 20 old items, 1540 bytes a line
//
// Old item (77 bytes):
//
//   OFFSET SIZE MEANING
//   0      31   name, string[30]
//   31     1    not carried over (it lies where the new ItemNumber lies)
//   32     2    width, int16
//   34     2    not carried over
//   36     41   label text, string[40]
namespace reports::layout {

// Report definition record.
constexpr size_t kReportName = 0;
constexpr size_t kReportNameSize = 31;
constexpr size_t kCharsPerLine = 31;
constexpr size_t kTitleFont = 33;
constexpr size_t kColumnFont = 94;
constexpr size_t kBodyFont = 155;
constexpr size_t kSpareFont = 216;
constexpr size_t kFootnoteFont = 277;
constexpr size_t kColumnHeaders = 338;
constexpr size_t kPageNumbers = 339;
constexpr size_t kLandOrient = 340;
constexpr size_t kDateOnPage = 341;
constexpr size_t kUseTotals = 342;
constexpr size_t kNumLines = 343;
constexpr size_t kTotalsLine = 345;
constexpr size_t kTopMargin = 1845;
constexpr size_t kBottomMargin = 1853;
constexpr size_t kLeftMargin = 1861;
constexpr size_t kRightMargin = 1869;
constexpr size_t kVertLines = 1877;
constexpr size_t kHorzLines = 1878;
constexpr size_t kTitle1 = 1879;
constexpr size_t kTitle2 = 1960;
constexpr size_t kTitle3 = 2041;
constexpr size_t kTitleSize = 81;
constexpr size_t kBodyLines = 2122;
constexpr size_t kLevel1Group = 20122;
constexpr size_t kLevel2Group = 20123;
constexpr size_t kReserved = 20124;
constexpr size_t kReservedSize = 498;
constexpr size_t kRecordSize = 20622;

constexpr size_t kInt16Size = 2;
constexpr size_t kDoubleSize = 8;

// Font record.
constexpr size_t kFontName = 0;
constexpr size_t kFontNameSize = 51;
constexpr size_t kFontSize = 51;
constexpr size_t kBold = 53;
constexpr size_t kItalic = 54;
constexpr size_t kUnderline = 55;
constexpr size_t kStrikeOut = 56;
constexpr size_t kFontColor = 57;
constexpr size_t kFontRecordSize = 61;

// Report item and line.
constexpr size_t kItemName = 0;
constexpr size_t kItemNameSize = 31;
constexpr size_t kItemNumber = 31;
constexpr size_t kItemWidth = 32;
constexpr size_t kLabelText = 34;
constexpr size_t kLabelTextSize = 41;
constexpr size_t kItemSize = 75;
constexpr size_t kLineItems = 20;
constexpr size_t kLineSize = kItemSize * kLineItems; // 1500
constexpr size_t kBodyLineCount = 12;

// The longest text each string[n] holds: n, one less than its size.
constexpr size_t kMaxReportName = kReportNameSize - 1;
constexpr size_t kMaxTitle = kTitleSize - 1;
constexpr size_t kMaxFontName = kFontNameSize - 1;
constexpr size_t kMaxItemName = kItemNameSize - 1;
constexpr size_t kMaxLabelText = kLabelTextSize - 1;

constexpr size_t bodyLine(size_t line) {
    return kBodyLines + kLineSize * (line - 1);
} // 1..12
constexpr size_t lineItem(size_t item) {
    return kItemSize * (item - 1);
} // 1..20

static_assert(kReportName + kReportNameSize == kCharsPerLine);
static_assert(kCharsPerLine + kInt16Size == kTitleFont);
static_assert(kTitleFont + kFontRecordSize == kColumnFont);
static_assert(kColumnFont + kFontRecordSize == kBodyFont);
static_assert(kBodyFont + kFontRecordSize == kSpareFont);
static_assert(kSpareFont + kFontRecordSize == kFootnoteFont);
static_assert(kFootnoteFont + kFontRecordSize == kColumnHeaders);
static_assert(kColumnHeaders + 1 == kPageNumbers && kPageNumbers + 1 == kLandOrient &&
              kLandOrient + 1 == kDateOnPage && kDateOnPage + 1 == kUseTotals &&
              kUseTotals + 1 == kNumLines);
static_assert(kNumLines + kInt16Size == kTotalsLine);
static_assert(kTotalsLine + kLineSize == kTopMargin);
static_assert(kTopMargin + kDoubleSize == kBottomMargin &&
              kBottomMargin + kDoubleSize == kLeftMargin &&
              kLeftMargin + kDoubleSize == kRightMargin &&
              kRightMargin + kDoubleSize == kVertLines);
static_assert(kVertLines + 1 == kHorzLines && kHorzLines + 1 == kTitle1);
static_assert(kTitle1 + kTitleSize == kTitle2 && kTitle2 + kTitleSize == kTitle3 &&
              kTitle3 + kTitleSize == kBodyLines);
static_assert(kBodyLines + kLineSize * kBodyLineCount == kLevel1Group);
static_assert(kLevel1Group + 1 == kLevel2Group && kLevel2Group + 1 == kReserved);
static_assert(kReserved + kReservedSize == kRecordSize);
static_assert(bodyLine(12) + kLineSize == kLevel1Group);

static_assert(kFontName + kFontNameSize == kFontSize && kFontSize + kInt16Size == kBold);
static_assert(kBold + 1 == kItalic && kItalic + 1 == kUnderline && kUnderline + 1 == kStrikeOut &&
              kStrikeOut + 1 == kFontColor);
static_assert(kFontColor + 4 == kFontRecordSize);

static_assert(kItemName + kItemNameSize == kItemNumber && kItemNumber + 1 == kItemWidth);
static_assert(kItemWidth + kInt16Size == kLabelText && kLabelText + kLabelTextSize == kItemSize);
static_assert(kLineSize == 1500);

// Records of the previous version (HOME.URP).
constexpr size_t kOldName = 0;
constexpr size_t kOldCharsPerLine = 31;
constexpr size_t kOldUnused1 = 33;
constexpr size_t kOldUnused1Size = 62;
constexpr size_t kOldColumnHeaders = 95;
constexpr size_t kOldPageNumbers = 96;
constexpr size_t kOldUseTotals = 97;
constexpr size_t kOldNumLines = 98;
constexpr size_t kOldUnused2 = 100;
constexpr size_t kOldUnused2Size = 2;
constexpr size_t kOldTotalsLine = 102;
constexpr size_t kOldTitles = 1642;
constexpr size_t kOldBodyLines = 1885;
constexpr size_t kOldRecordSize = 20365;

constexpr size_t kOldItemName = 0;
constexpr size_t kOldItemNumber = 31;
constexpr size_t kOldItemWidth = 32;
constexpr size_t kOldItemUnused = 34;
constexpr size_t kOldItemUnusedSize = 2;
constexpr size_t kOldLabelText = 36;
constexpr size_t kOldItemSize = 77;
constexpr size_t kOldLineSize = kOldItemSize * kLineItems; // 1540

constexpr size_t oldTitle(size_t title) {
    return kOldTitles + kTitleSize * (title - 1);
} // 1..3
constexpr size_t oldBodyLine(size_t line) {
    return kOldBodyLines + kOldLineSize * (line - 1);
}
constexpr size_t oldLineItem(size_t item) {
    return kOldItemSize * (item - 1);
}

static_assert(kOldName + kReportNameSize == kOldCharsPerLine);
static_assert(kOldCharsPerLine + kInt16Size == kOldUnused1);
static_assert(kOldUnused1 + kOldUnused1Size == kOldColumnHeaders);
static_assert(kOldColumnHeaders + 1 == kOldPageNumbers && kOldPageNumbers + 1 == kOldUseTotals &&
              kOldUseTotals + 1 == kOldNumLines);
static_assert(kOldNumLines + kInt16Size == kOldUnused2);
static_assert(kOldUnused2 + kOldUnused2Size == kOldTotalsLine);
static_assert(kOldTotalsLine + kOldLineSize == kOldTitles);
static_assert(kOldTitles + 3 * kTitleSize == kOldBodyLines);
static_assert(kOldBodyLines + kOldLineSize * kBodyLineCount == kOldRecordSize);

static_assert(kOldItemName + kItemNameSize == kOldItemNumber &&
              kOldItemNumber + 1 == kOldItemWidth);
static_assert(kOldItemWidth + kInt16Size == kOldItemUnused);
static_assert(kOldItemUnused + kOldItemUnusedSize == kOldLabelText);
static_assert(kOldLabelText + kLabelTextSize == kOldItemSize);

} // namespace reports::layout
