/*
 * Turns a report definition into the fixed-size record the report file stores, turns such a record
 * back, and checks a definition before it may be written. EncodeReport first runs ReportProblem
 * and throws ReportFileError on the first problem it finds. It then fills a zeroed record through
 * Writer at the offsets the layout header gives. DecodeReport reads the same offsets back through
 * the file reader without checking them. Numbers are stored little-endian byte by byte, and texts
 * as a length byte followed by their characters.
 */
#include "reports/ReportRecord.h"

#include "core/FieldCatalogue.h"
#include "reports/ReportFileError.h"
#include "reports/ReportFileIo.h"
#include "reports/ReportLayout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace reports {

// The record's layout and the definition must agree on how many items a line holds and how many
// body lines there are, or the item and body-line loops below would step past one of their arrays.
static_assert(layout::kLineItems == kItemsPerLine);
static_assert(layout::kBodyLineCount == kBodyLineCount);
static_assert(std::numeric_limits<double>::is_iec559, "margins are stored as IEEE doubles");

namespace {

// The total kinds 1 to 4, in this order: TotalKindOfName returns the index plus one and TotalName
// subtracts one, so kind 3 is "Replacement Cost".
constexpr std::array<std::string_view, 4> kTotalNames = {"Cost", "Value", "Replacement Cost",
                                                         "Quantity"};

// Only a to z are folded to upper case, so any byte outside ASCII must match exactly; strings of
// different lengths never match.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// ---- writing

class Writer {
public:
    // Writes into a buffer the caller has already sized to the whole record; no write checks its
    // offset, so each `at` must lie inside that buffer.
    explicit Writer(std::string& bytes) : p_(reinterpret_cast<unsigned char*>(bytes.data())) {}

    // A text field is a length byte and then the characters: with a size of 5, "ABCDEFG" is cut to
    // four characters and stored as 4, A, B, C, D.
    void text(size_t at, size_t size, const std::string& value) {
        // ReportProblem has made sure it fits; the bytes after it stay zero.
        const size_t length = std::min(value.size(), size - 1);
        p_[at] = static_cast<unsigned char>(length);
        std::memcpy(p_ + at + 1, value.data(), length);
    }
    void flag(size_t at, bool on) { p_[at] = on ? 1 : 0; }
    void byte(size_t at, uint8_t value) { p_[at] = value; }
    // Two's complement, low byte first: -2 is written as FE FF.
    void int16(size_t at, int16_t value) {
        const auto v = static_cast<uint16_t>(value);
        p_[at] = static_cast<unsigned char>(v);
        p_[at + 1] = static_cast<unsigned char>(v >> 8);
    }
    void int32(size_t at, int32_t value) {
        const auto v = static_cast<uint32_t>(value);
        for (size_t i = 0; i < 4; ++i)
            p_[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    // The double's bit pattern, low byte first: 1.0 is written as 00 00 00 00 00 00 F0 3F.
    void real(size_t at, double value) {
        const auto v = std::bit_cast<uint64_t>(value);
        for (size_t i = 0; i < 8; ++i)
            p_[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }

private:
    unsigned char* p_;
};

// A font's fields sit at fixed offsets from the start of its block `at`, the same offsets readFont
// reads from.
void writeFont(Writer& out, size_t at, const ReportFont& font) {
    out.text(at + layout::kFontName, layout::kFontNameSize, font.FontName);
    out.int16(at + layout::kFontSize, font.FontSize);
    out.flag(at + layout::kBold, font.Bold);
    out.flag(at + layout::kItalic, font.Italic);
    out.flag(at + layout::kUnderline, font.Underline);
    out.flag(at + layout::kStrikeOut, font.StrikeOut);
    out.int32(at + layout::kFontColor, font.FontColor);
}

void writeLine(Writer& out, size_t at, const ReportLine& line) {
    // Items are numbered from 1 in layout::lineItem and from 0 in the line's array.
    for (size_t j = 1; j <= layout::kLineItems; ++j) {
        const ReportItem& item = line[j - 1];
        const size_t base = at + layout::lineItem(j);
        out.text(base + layout::kItemName, layout::kItemNameSize, item.ItemName);
        out.byte(base + layout::kItemNumber, item.ItemNumber);
        out.int16(base + layout::kItemWidth, item.ItemWidth);
        out.text(base + layout::kLabelText, layout::kLabelTextSize, item.LabelText);
    }
}

// ---- reading

ReportFont readFont(const file_io::RecordReader& in, size_t at) {
    // The mirror of writeFont; nothing is checked here, so a decoded font may have a size that
    // ReportProblem would refuse.
    ReportFont font;
    font.FontName = in.text(at + layout::kFontName, layout::kFontNameSize);
    font.FontSize = in.int16(at + layout::kFontSize);
    font.Bold = in.flag(at + layout::kBold);
    font.Italic = in.flag(at + layout::kItalic);
    font.Underline = in.flag(at + layout::kUnderline);
    font.StrikeOut = in.flag(at + layout::kStrikeOut);
    font.FontColor = in.int32(at + layout::kFontColor);
    return font;
}

ReportLine readLine(const file_io::RecordReader& in, size_t at) {
    ReportLine line;
    for (size_t j = 1; j <= layout::kLineItems; ++j) {
        ReportItem& item = line[j - 1];
        const size_t base = at + layout::lineItem(j);
        item.ItemName = in.text(base + layout::kItemName, layout::kItemNameSize);
        item.ItemNumber = in.byte(base + layout::kItemNumber);
        item.ItemWidth = in.int16(base + layout::kItemWidth);
        item.LabelText = in.text(base + layout::kLabelText, layout::kLabelTextSize);
    }
    return line;
}

// ---- checking

std::optional<std::string> textProblem(const std::string& text, size_t max,
                                       const std::string& what) {
    // The length is the string's size in bytes; a 40-byte text against a maximum of 30 gives
    // "<what> is 40 characters long, more than 30".
    if (text.size() <= max) return std::nullopt;
    return what + " is " + std::to_string(text.size()) + " characters long, more than " +
           std::to_string(max);
}

std::optional<std::string> fontProblem(const ReportFont& font, const char* what) {
    if (auto problem = textProblem(font.FontName, layout::kMaxFontName,
                                   "the name of the " + std::string(what)))
        return problem;
    // Both ends of the range are allowed.
    if (font.FontSize < kMinFontSize || font.FontSize > kMaxFontSize) {
        return "the " + std::string(what) + " is " + std::to_string(font.FontSize) +
               " points, not " + std::to_string(kMinFontSize) + " to " +
               std::to_string(kMaxFontSize);
    }
    return std::nullopt;
}

std::optional<std::string> marginProblem(double margin, const char* what) {
    const std::string name = "the " + std::string(what) + " margin";
    // NaN fails both comparisons below, so it gets its own message; an infinity falls through to
    // the range message, where %g writes it as inf.
    if (std::isnan(margin)) return name + " is not a number";
    if (margin >= 0 && margin <= kMaxMarginInches) return std::nullopt;
    char text[64];
    // %g keeps the message short: 2.5 is written as "2.5" and 1e6 as "1e+06".
    std::snprintf(text, sizeof text, "%g", margin);
    return name + " is " + text + " inches, not 0 to " +
           std::to_string(static_cast<int>(kMaxMarginInches));
}

// `name` is "body line 3" or "the totals line".
std::optional<std::string> lineProblem(const ReportLine& line, const std::string& name,
                                       bool totals) {
    // The first pass covers every item of the line, used or not, since every item's texts and
    // width go into the record.
    for (size_t j = 0; j < line.size(); ++j) {
        const ReportItem& item = line[j];
        const std::string where = "item " + std::to_string(j + 1) + " of " + name;
        if (auto p = textProblem(item.ItemName, layout::kMaxItemName, "the name of " + where))
            return p;
        if (auto p = textProblem(item.LabelText, layout::kMaxLabelText, "the label of " + where))
            return p;
        // Items after the end of the line are never printed, but the layout editor draws every
        // item of positive width: none may be wider than a line.
        if (item.ItemWidth > kWidestLine) {
            return where + " is " + std::to_string(item.ItemWidth) + " characters wide, more " +
                   "than " + std::to_string(kWidestLine);
        }
    }
    // The second pass covers only the used items. It sums their widths and checks the numbers of
    // value items: total kinds 1 to 4 on the totals line, catalogue field numbers on body lines.
    // For example, widths 60, 50 and 50 sum to 160, which is reported if that exceeds kWidestLine.
    const int used = UsedItemCount(line);
    int width = 0;
    for (int j = 0; j < used; ++j) {
        const ReportItem& item = line[static_cast<size_t>(j)];
        width += item.ItemWidth;
        // Items of other kinds carry no number to check, but their widths still count toward the
        // line.
        if (item.kind() != ReportItem::Kind::Value) continue;
        const int number = item.ItemNumber;
        if (totals && (number < 1 || number > 4)) {
            return "item " + std::to_string(j + 1) + " of " + name + " is total kind " +
                   std::to_string(number) + ", not 1 to 4";
        }
        if (!totals && (number < 1 || number > core::kFieldCount)) {
            return "item " + std::to_string(j + 1) + " of " + name + " is field number " +
                   std::to_string(number) + ", not 1 to " + std::to_string(core::kFieldCount);
        }
    }
    if (width > kWidestLine) {
        return name + " is " + std::to_string(width) + " characters wide, more than " +
               std::to_string(kWidestLine);
    }
    return std::nullopt;
}

} // namespace

// Field numbers run from 1 to core::kFieldCount, and the first matching name wins; 0 means no
// field has that name.
int FieldNumberOfName(std::string_view name) {
    for (int number = 1; number <= core::kFieldCount; ++number) {
        if (sameIgnoringAsciiCase(name, core::CatalogueName(number))) return number;
    }
    return 0;
}

// For example, "quantity" gives 4; 0 means no total has that name.
int TotalKindOfName(std::string_view name) {
    for (size_t i = 0; i < kTotalNames.size(); ++i) {
        if (sameIgnoringAsciiCase(name, kTotalNames[i])) return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string_view TotalName(TotalKind kind) {
    // Kind 0 becomes the largest size_t after the subtraction, so it throws just as any kind past
    // 4 does.
    const auto index = static_cast<size_t>(kind) - 1;
    if (index >= kTotalNames.size()) throw std::out_of_range("no such total kind");
    return kTotalNames[index];
}

// Returns the first problem found, as a phrase that EncodeReport puts into its message. The checks
// run in a fixed order: name, width, fonts, line count, margins, titles, totals line, body lines.
// nullopt means the definition can be written.
std::optional<std::string> ReportProblem(const ReportDefinition& d) {
    if (auto p = textProblem(d.ReportName, layout::kMaxReportName, "the name")) return p;
    if (d.CharsPerLine != 90 && d.CharsPerLine != 120 && d.CharsPerLine != 150) {
        return "the width in characters is " + std::to_string(d.CharsPerLine) +
               ", not 90, 120 or 150";
    }
    const std::pair<const ReportFont*, const char*> fonts[] = {
        {&d.TitleFont, "title font"},       {&d.ColumnFont, "column header font"},
        {&d.BodyFont, "body font"},         {&d.SpareFont, "spare font"},
        {&d.FootnoteFont, "footnote font"},
    };
    for (const auto& [font, what] : fonts) {
        if (auto p = fontProblem(*font, what)) return p;
    }
    if (d.NumLines < 0 || d.NumLines > kBodyLineCount) {
        return "the number of lines is " + std::to_string(d.NumLines) + ", not 0 to " +
               std::to_string(kBodyLineCount);
    }
    const std::pair<double, const char*> margins[] = {{d.TopMargin, "top"},
                                                      {d.BottomMargin, "bottom"},
                                                      {d.LeftMargin, "left"},
                                                      {d.RightMargin, "right"}};
    for (const auto& [margin, what] : margins) {
        if (auto p = marginProblem(margin, what)) return p;
    }
    const std::pair<const std::string*, const char*> titles[] = {{&d.Title1, "the first title"},
                                                                 {&d.Title2, "the second title"},
                                                                 {&d.Title3, "the third title"}};
    for (const auto& [title, what] : titles) {
        if (auto p = textProblem(*title, layout::kMaxTitle, what)) return p;
    }
    if (auto p = lineProblem(d.TotalsLine, "the totals line", true)) return p;
    // Every body line is checked, including those past NumLines, since all of them are written to
    // the record.
    for (size_t i = 0; i < d.BodyLines.size(); ++i) {
        if (auto p = lineProblem(d.BodyLines[i], "body line " + std::to_string(i + 1), false))
            return p;
    }
    return std::nullopt;
}

std::string EncodeReport(const ReportDefinition& d) {
    // No bytes are produced from a definition that fails the checks, so every text reaches
    // Writer::text already within its field.
    if (const auto problem = ReportProblem(d)) {
        throw ReportFileError(ReportFileError::Reason::Invalid,
                              QStringLiteral("The report definition cannot be saved: %1.")
                                  .arg(QString::fromStdString(*problem)));
    }
    // The record starts all zero, so any gap between fields stays zero as well.
    std::string bytes(layout::kRecordSize, '\0');
    Writer out(bytes);
    out.text(layout::kReportName, layout::kReportNameSize, d.ReportName);
    out.int16(layout::kCharsPerLine, d.CharsPerLine);
    writeFont(out, layout::kTitleFont, d.TitleFont);
    writeFont(out, layout::kColumnFont, d.ColumnFont);
    writeFont(out, layout::kBodyFont, d.BodyFont);
    writeFont(out, layout::kSpareFont, d.SpareFont);
    writeFont(out, layout::kFootnoteFont, d.FootnoteFont);
    out.flag(layout::kColumnHeaders, d.ColumnHeaders);
    out.flag(layout::kPageNumbers, d.PageNumbers);
    out.flag(layout::kLandOrient, d.LandOrient);
    out.flag(layout::kDateOnPage, d.DateOnPage);
    out.flag(layout::kUseTotals, d.UseTotals);
    out.int16(layout::kNumLines, d.NumLines);
    writeLine(out, layout::kTotalsLine, d.TotalsLine);
    out.real(layout::kTopMargin, d.TopMargin);
    out.real(layout::kBottomMargin, d.BottomMargin);
    out.real(layout::kLeftMargin, d.LeftMargin);
    out.real(layout::kRightMargin, d.RightMargin);
    out.flag(layout::kVertLines, d.VertLines);
    out.flag(layout::kHorzLines, d.HorzLines);
    out.text(layout::kTitle1, layout::kTitleSize, d.Title1);
    out.text(layout::kTitle2, layout::kTitleSize, d.Title2);
    out.text(layout::kTitle3, layout::kTitleSize, d.Title3);
    for (size_t i = 1; i <= layout::kBodyLineCount; ++i)
        writeLine(out, layout::bodyLine(i), d.BodyLines[i - 1]);
    out.flag(layout::kLevel1Group, d.Level1Group);
    out.flag(layout::kLevel2Group, d.Level2Group);
    return bytes;
}

ReportDefinition DecodeReport(std::string_view record) {
    if (record.size() != layout::kRecordSize)
        throw std::invalid_argument("a report definition record is 20622 bytes");
    // Each field is read at the offset EncodeReport wrote it to; values are taken as stored, and
    // ReportProblem is not run on them.
    const file_io::RecordReader in(record);
    ReportDefinition d;
    d.ReportName = in.text(layout::kReportName, layout::kReportNameSize);
    d.CharsPerLine = in.int16(layout::kCharsPerLine);
    d.TitleFont = readFont(in, layout::kTitleFont);
    d.ColumnFont = readFont(in, layout::kColumnFont);
    d.BodyFont = readFont(in, layout::kBodyFont);
    d.SpareFont = readFont(in, layout::kSpareFont);
    d.FootnoteFont = readFont(in, layout::kFootnoteFont);
    d.ColumnHeaders = in.flag(layout::kColumnHeaders);
    d.PageNumbers = in.flag(layout::kPageNumbers);
    d.LandOrient = in.flag(layout::kLandOrient);
    d.DateOnPage = in.flag(layout::kDateOnPage);
    d.UseTotals = in.flag(layout::kUseTotals);
    d.NumLines = in.int16(layout::kNumLines);
    d.TotalsLine = readLine(in, layout::kTotalsLine);
    d.TopMargin = in.real(layout::kTopMargin);
    d.BottomMargin = in.real(layout::kBottomMargin);
    d.LeftMargin = in.real(layout::kLeftMargin);
    d.RightMargin = in.real(layout::kRightMargin);
    d.VertLines = in.flag(layout::kVertLines);
    d.HorzLines = in.flag(layout::kHorzLines);
    d.Title1 = in.text(layout::kTitle1, layout::kTitleSize);
    d.Title2 = in.text(layout::kTitle2, layout::kTitleSize);
    d.Title3 = in.text(layout::kTitle3, layout::kTitleSize);
    for (size_t i = 1; i <= layout::kBodyLineCount; ++i)
        d.BodyLines[i - 1] = readLine(in, layout::bodyLine(i));
    d.Level1Group = in.flag(layout::kLevel1Group);
    d.Level2Group = in.flag(layout::kLevel2Group);
    return d;
}

} // namespace reports
