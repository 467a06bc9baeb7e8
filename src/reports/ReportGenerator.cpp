#include "reports/ReportGenerator.h"

#include "core/DateFormats.h"
#include "core/FieldCatalogue.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "dbase/Table.h"
#include "reports/ReportCanvas.h"
#include "reports/ReportError.h"
#include "reports/ReportLines.h"
#include "reports/ReportTextFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace reports {

namespace {

// The bands of a page, in inches: titles from 0.5 to 1.25 inch below the top of the page, the
// body from there to 0.75 inch above the bottom margin, the footer in the last half inch above
// the bottom margin.
constexpr double kTitleTop = 0.5;
constexpr double kBodyTop = 1.25;
constexpr double kBodyEndAboveMargin = 0.75;
constexpr double kFooterHeight = 0.5;

constexpr double kInnerMargin = 0.02;   // inside each column, on both sides
constexpr double kCaptionPadding = 0.2; // around a group header or a totals caption

constexpr size_t kGroupValueLength = 120;
constexpr int kSignatureLength = 35;

// Lines the report's end needs: the two totals lines with their captions and a blank between,
// and the statement with its blanks, signature line and name.
constexpr int kTotalsEndLines = 5;
constexpr int kStatementLines = 5;

// Puts back what a run changes on the caller's table.
class TableSettingsKeeper {
public:
    explicit TableSettingsKeeper(dbase::Table& table)
        : table_(table), bulk_(table.bulkReading()), dateFormat_(table.dateFormat()) {}
    ~TableSettingsKeeper() {
        table_.setBulkReading(bulk_);
        table_.setDateFormat(dateFormat_);
    }
    TableSettingsKeeper(const TableSettingsKeeper&) = delete;
    TableSettingsKeeper& operator=(const TableSettingsKeeper&) = delete;

private:
    dbase::Table& table_;
    bool bulk_;
    dbase::DateFormat dateFormat_;
};

// One run of a report: the state that lives from the first page to the last.
class ReportRun {
public:
    // Checks the definition against the table and the page; throws ReportError.
    ReportRun(const ReportDefinition& definition, const core::Settings& settings,
              const IntlSettings& intl, dbase::Date today, dbase::Table& table,
              ReportCanvas& canvas);

    // The report goes to this text file instead of onto paper.
    void writeTo(ReportTextFile& file) { file_ = &file; }

    ReportResult run(ReportProgress& progress);

private:
    bool paper() const { return file_ == nullptr; }
    int numLines() const { return definition_.NumLines; }
    bool oneLine() const { return definition_.NumLines == 1; }

    void header();
    bool body();
    void footer();

    void columnHeaders();
    void printRecord();
    void checkGroup();
    void startGroup();
    void subtotals();
    void groupHeader();
    void reportEnd();

    // Lines of the page. Each advances the canvas exactly as paper does, in both outputs, so
    // the text file breaks its pages where paper would.
    void recordLine(const PrintLine& line);
    void totalsLine(const ReportTotals& totals);
    void centeredCaption(std::string_view text);
    void emptyLine();
    void plainLine(std::string_view text); // at the left margin, no tabs
    void writeLine(std::string_view text) { file_->writeLine(text); }

    void setTabs(const PrintLine& line, Justify fields, Justify labels, int boxes);
    void setOneLineTabs() { setTabs(lines_.body(1), Justify::Left, Justify::Left, boxes_); }
    // The longest start of the text no wider than `width` inches in the current font.
    std::string_view fit(std::string_view text, double width) const;
    // Makes the text appended to `out` from `start` on exactly `chars` characters: cut, or
    // padded on the left (alignRight) or on the right.
    static void fitPiece(std::string& out, size_t start, int chars, bool alignRight);

    const ReportDefinition& definition_;
    const core::Settings& settings_;
    dbase::Table& table_;
    ReportCanvas& canvas_;
    ReportTextFile* file_ = nullptr;
    dbase::DateFormat dateFormat_;
    std::string today_;

    double printableWidth_;
    ReportLines lines_;
    int groupField1_ = -1; // table positions; -1 = no grouping on that level
    int groupField2_ = -1;
    int boxes_ = 0;

    std::string prevGroup1_;
    std::string prevGroup2_;
    // No group has begun yet. (A first record whose value happened to equal a placeholder for
    // "no group" would otherwise get no header, and its totals would be added to the next
    // group's.)
    bool noGroupYet_ = true;
    bool groupHeaderPending_ = false;
    bool subtotalPending_ = false;
    bool firstGroup_ = true;
    bool finalPending_ = false;
    bool newPage_ = false;
    ReportTotals group_;
    ReportTotals grand_;

    // Counts what the report has got through (records, headers, totals, its end): a page that
    // adds nothing to it would be followed by the same page for ever.
    long progress_ = 0;

    std::string scratch_;
    std::string value1_;
    std::string value2_;
};

double printableWidthOf(const ReportDefinition& definition, const ReportCanvas& canvas) {
    const double width = canvas.pageWidth() - definition.LeftMargin - definition.RightMargin;
    if (!(width > 0)) {
        throw ReportError(
            QStringLiteral("The report's left and right margins leave no room on the page."));
    }
    return width;
}

ReportLines makeLines(const ReportDefinition& definition, const core::Settings& settings,
                      const IntlSettings& intl, const dbase::Table& table,
                      const ReportCanvas& canvas) {
    const NumberFormats formats{settings.NumericFormat, settings.CurrencyFormat, intl};
    return ReportLines(definition, table, formats, definition.LeftMargin,
                       printableWidthOf(definition, canvas));
}

ReportRun::ReportRun(const ReportDefinition& definition, const core::Settings& settings,
                     const IntlSettings& intl, dbase::Date today, dbase::Table& table,
                     ReportCanvas& canvas)
    : definition_(definition), settings_(settings), table_(table), canvas_(canvas),
      dateFormat_(core::DateFormatFor(settings.DateFormat).value_or(table.dateFormat())),
      today_(dateFormat_.format(today)), printableWidth_(printableWidthOf(definition, canvas)),
      lines_(makeLines(definition, settings, intl, table, canvas)) {
    // Records are grouped by the first one or two sort levels that name a field.
    if (definition.Level1Group) {
        std::vector<int> levels;
        for (const int number : settings.SortLevels) {
            if (number > core::kFieldCount) {
                throw ReportError(QStringLiteral("The sort order names field number %1; fields "
                                                 "are numbered 1 to %2.")
                                      .arg(number)
                                      .arg(core::kFieldCount));
            }
            if (number > 0) levels.push_back(number);
        }
        if (!levels.empty()) groupField1_ = ReportLines::tableField(table, levels[0]);
        if (levels.size() > 1 && definition.Level2Group)
            groupField2_ = ReportLines::tableField(table, levels[1]);
    }
    if (oneLine()) {
        if (definition.HorzLines) boxes_ |= BoxTop | BoxBottom;
        if (definition.VertLines) boxes_ |= BoxLeft | BoxRight;
    }
}

ReportResult ReportRun::run(ReportProgress& progress) {
    ReportResult result;
    TableSettingsKeeper keeper(table_);
    table_.setDateFormat(dateFormat_);
    table_.setBulkReading(true);
    canvas_.setMargins(definition_.TopMargin, definition_.BottomMargin, definition_.LeftMargin,
                       definition_.RightMargin);
    table_.first();
    for (;;) {
        if (progress.aborted()) {
            result.aborted = true;
            break;
        }
        canvas_.beginPage();
        ++result.pages;
        const int page = canvas_.pageNumber();
        progress.status(page, QString(ReportGenerator::kStatusFormat)
                                  .replace(QStringLiteral("%p"), QString::number(page)));
        const long before = progress_;
        header();
        const bool more = body();
        footer();
        canvas_.endPage();
        if (!more) break;
        if (progress_ == before) {
            // A whole page could not take the next record, group header or the report's end:
            // every following page would be the same.
            result.problem = ReportGenerator::kDoesNotFit;
            break;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The three bands of a page

void ReportRun::header() {
    canvas_.setSection(kTitleTop, kBodyTop);
    canvas_.setFont(definition_.TitleFont);
    for (const std::string* title :
         {&definition_.Title1, &definition_.Title2, &definition_.Title3}) {
        if (title->empty()) continue;
        if (paper())
            canvas_.printCentered(*title, canvas_.pageWidth() / 2);
        else
            writeLine(*title);
        canvas_.newLine();
    }
}

bool ReportRun::body() {
    canvas_.setSection(kBodyTop,
                       canvas_.pageHeight() - definition_.BottomMargin - kBodyEndAboveMargin);
    newPage_ = false;
    if (oneLine() && definition_.ColumnHeaders) {
        canvas_.setFont(definition_.ColumnFont);
        columnHeaders();
        canvas_.setFont(definition_.BodyFont);
        canvas_.newLine(); // a blank on paper; the text file goes straight on
    } else {
        canvas_.setFont(definition_.BodyFont);
    }
    if (oneLine() && paper()) {
        canvas_.clearTabs();
        setOneLineTabs();
    }
    while (canvas_.linesLeft() >= numLines() && !table_.eof() && !newPage_) {
        if (subtotalPending_) subtotals();
        if (groupHeaderPending_ && !newPage_) groupHeader();
        if (!newPage_) checkGroup();
        if (newPage_) break; // the record goes on the next page
        printRecord();
        if (definition_.UseTotals) lines_.accumulate(table_.record(), group_, grand_);
        table_.next();
        ++progress_;
    }
    if (table_.eof()) reportEnd();
    return !table_.eof() || finalPending_;
}

void ReportRun::footer() {
    const double bottom = canvas_.pageHeight() - definition_.BottomMargin;
    canvas_.setSection(bottom - kFooterHeight, bottom);
    canvas_.setFont(definition_.FootnoteFont);
    std::string insurance;
    if (settings_.PrintInsuranceCompany) insurance += settings_.InsuranceCompany + "    ";
    if (settings_.PrintPolicyNumber) insurance += "#" + settings_.PolicyNumber;
    // The page number is printed whatever the definition's PageNumbers flag says: a report
    // whose pages cannot be told apart is no use once it is printed.
    const std::string page = "Page " + std::to_string(canvas_.pageNumber());
    if (paper()) {
        canvas_.printFooter(page, Justify::Left);
        canvas_.printFooter(insurance, Justify::Center);
        if (definition_.DateOnPage) canvas_.printFooter(today_, Justify::Right);
        return;
    }
    std::string line = page + "     " + insurance;
    if (definition_.DateOnPage) line += "     " + today_;
    line += '\f';
    writeLine({});
    writeLine(line);
}

// ---------------------------------------------------------------------------------------------
// The body

void ReportRun::columnHeaders() {
    const PrintLine& line = lines_.body(1);
    const auto displayName = [&](const ReportItem& item) -> std::string_view {
        return settings_.FieldDisplayNames[item.ItemNumber];
    };
    const ReportLine& items = definition_.BodyLines[0];
    if (paper()) {
        canvas_.clearTabs();
        setTabs(line, Justify::Center, Justify::Center, boxes_);
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i].width <= 0) continue;
            if (line[i].kind == ReportItem::Kind::Value)
                canvas_.printTab(fit(displayName(items[i]), line[i].width - 2 * kInnerMargin));
            else
                canvas_.printTab({});
        }
        canvas_.newLine();
        return;
    }
    std::string& out = file_->line();
    for (size_t i = 0; i < line.size(); ++i) {
        const size_t start = out.size();
        if (line[i].kind == ReportItem::Kind::Value) out.append(displayName(items[i]));
        fitPiece(out, start, line[i].chars, false);
    }
    file_->endLine();
    canvas_.newLine();
}

void ReportRun::printRecord() {
    if (oneLine()) {
        recordLine(lines_.body(1));
        return;
    }
    for (int i = 1; i <= numLines(); ++i) {
        if (paper()) {
            canvas_.clearTabs();
            setTabs(lines_.body(i), Justify::Left, Justify::Right, 0);
        }
        recordLine(lines_.body(i));
    }
}

void ReportRun::recordLine(const PrintLine& line) {
    const dbase::Record& record = table_.record();
    if (paper()) {
        for (const PrintColumn& column : line) {
            if (column.width <= 0) continue;
            scratch_.clear();
            lines_.appendText(column, record, scratch_);
            canvas_.printTab(fit(scratch_, column.width - 2 * kInnerMargin));
        }
    } else {
        std::string& out = file_->line();
        for (const PrintColumn& column : line) {
            const size_t start = out.size();
            lines_.appendText(column, record, out);
            fitPiece(out, start, column.chars, column.kind == ReportItem::Kind::Label);
        }
        file_->endLine();
    }
    canvas_.newLine();
}

void ReportRun::checkGroup() {
    if (groupField1_ < 0) return;
    const dbase::Record& record = table_.record();
    const auto read = [&](int field, std::string& value) {
        value.clear();
        record.appendText(field, value);
        if (value.size() > kGroupValueLength) value.resize(kGroupValueLength);
    };
    read(groupField1_, value1_);
    if (groupField2_ >= 0) read(groupField2_, value2_);
    // Values are compared byte for byte, letter case included.
    if (noGroupYet_) {
        noGroupYet_ = false;
        prevGroup1_ = value1_;
        prevGroup2_ = value2_;
        startGroup();
    } else if (groupField2_ >= 0 && value2_ != prevGroup2_) {
        prevGroup2_ = value2_;
        prevGroup1_ = value1_;
        startGroup();
    } else if (value1_ != prevGroup1_) {
        prevGroup1_ = value1_;
        startGroup();
    }
}

void ReportRun::startGroup() {
    subtotals();
    if (subtotalPending_) {
        groupHeaderPending_ = true;
        newPage_ = true;
        return;
    }
    groupHeader();
}

void ReportRun::subtotals() {
    if (firstGroup_) {
        // The first group has no group before it to close.
        firstGroup_ = false;
        subtotalPending_ = false;
        return;
    }
    if (!definition_.UseTotals) {
        subtotalPending_ = false;
        return;
    }
    if (canvas_.linesLeft() < numLines() + 3) {
        subtotalPending_ = true;
        newPage_ = true;
        return;
    }
    centeredCaption("TOTALS");
    totalsLine(group_);
    group_ = ReportTotals{};
    if (oneLine() && paper()) {
        canvas_.clearTabs();
        setOneLineTabs();
    }
    subtotalPending_ = false;
    ++progress_;
}

void ReportRun::groupHeader() {
    if (canvas_.linesLeft() < numLines() + 2) {
        groupHeaderPending_ = true;
        newPage_ = true;
        return;
    }
    std::string text = prevGroup1_;
    if (groupField2_ >= 0) text += ", " + prevGroup2_;
    if (paper()) {
        canvas_.newLine();
        // A long value is cut so that its box stays within the margins; the box is centred
        // between them.
        const std::string_view shown = fit(text, printableWidth_ - kCaptionPadding);
        const double width = canvas_.textWidth(shown) + kCaptionPadding;
        canvas_.clearTabs();
        canvas_.addTab({definition_.LeftMargin + (printableWidth_ - width) / 2, width,
                        Justify::Center, kInnerMargin, BoxAll});
        canvas_.printTab(shown);
        canvas_.newLine();
        if (oneLine()) {
            canvas_.clearTabs();
            setOneLineTabs();
        }
    } else {
        const int length = static_cast<int>(text.size());
        const std::string indent(
            static_cast<size_t>(std::max(0, (definition_.CharsPerLine - length) / 2)), ' ');
        const std::string rule = indent + std::string(text.size(), '-');
        writeLine({});
        writeLine(rule);
        writeLine(indent + text);
        writeLine(rule);
        // On paper the header takes a blank line and its boxed line.
        canvas_.newLine();
        canvas_.newLine();
    }
    groupHeaderPending_ = false;
    ++progress_;
}

void ReportRun::reportEnd() {
    const int needed = (definition_.UseTotals ? kTotalsEndLines : 0) +
                       (settings_.PrintStatement ? kStatementLines : 0);
    if (canvas_.linesLeft() < needed) {
        finalPending_ = true;
        return;
    }
    if (definition_.UseTotals) {
        centeredCaption("TOTALS");
        totalsLine(group_);
        emptyLine();
        centeredCaption("GRAND TOTALS");
        totalsLine(grand_);
    }
    if (settings_.PrintStatement) {
        if (paper()) canvas_.clearTabs();
        emptyLine();
        plainLine("As of this date, " + today_ +
                  ", this is a true and accurate inventory of my home.");
        emptyLine();
        plainLine(std::string(kSignatureLength, '_'));
        plainLine(settings_.YourName);
    }
    finalPending_ = false;
    ++progress_;
}

// ---------------------------------------------------------------------------------------------
// Lines

void ReportRun::totalsLine(const ReportTotals& totals) {
    const PrintLine& line = lines_.totals();
    if (paper()) {
        canvas_.clearTabs();
        setTabs(line, Justify::Left, Justify::Right, 0);
        for (const PrintColumn& column : line) {
            if (column.width <= 0) continue;
            scratch_.clear();
            lines_.appendText(column, totals, scratch_);
            canvas_.printTab(fit(scratch_, column.width - 2 * kInnerMargin));
        }
    } else {
        std::string& out = file_->line();
        for (const PrintColumn& column : line) {
            const size_t start = out.size();
            lines_.appendText(column, totals, out);
            fitPiece(out, start, column.chars, column.kind == ReportItem::Kind::Label);
        }
        file_->endLine();
    }
    canvas_.newLine();
}

void ReportRun::centeredCaption(std::string_view text) {
    if (paper()) {
        const std::string_view shown = fit(text, printableWidth_ - kCaptionPadding);
        const double width = canvas_.textWidth(shown) + kCaptionPadding;
        canvas_.clearTabs();
        canvas_.addTab({definition_.LeftMargin + (printableWidth_ - width) / 2, width,
                        Justify::Center, kInnerMargin, BoxBottom});
        canvas_.printTab(shown);
    } else {
        const int indent = (definition_.CharsPerLine - static_cast<int>(text.size())) / 2;
        writeLine(std::string(static_cast<size_t>(std::max(0, indent)), ' ').append(text));
    }
    canvas_.newLine();
}

void ReportRun::emptyLine() {
    if (!paper()) writeLine({});
    canvas_.newLine();
}

void ReportRun::plainLine(std::string_view text) {
    if (paper()) {
        canvas_.clearTabs();
        canvas_.addTab({definition_.LeftMargin, printableWidth_, Justify::Left, 0, 0});
        canvas_.printTab(fit(text, printableWidth_));
    } else {
        writeLine(text);
    }
    canvas_.newLine();
}

void ReportRun::setTabs(const PrintLine& line, Justify fields, Justify labels, int boxes) {
    for (const PrintColumn& column : line) {
        if (column.width <= 0) continue;
        canvas_.addTab({column.left, column.width,
                        column.kind == ReportItem::Kind::Label ? labels : fields, kInnerMargin,
                        boxes});
    }
}

std::string_view ReportRun::fit(std::string_view text, double width) const {
    if (canvas_.textWidth(text) <= width) return text;
    // Widths only grow as characters are added, so the longest start that fits is found by
    // halving rather than by dropping one character at a time.
    size_t low = 0;            // fits
    size_t high = text.size(); // does not
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (canvas_.textWidth(text.substr(0, middle)) <= width)
            low = middle;
        else
            high = middle;
    }
    return text.substr(0, low);
}

void ReportRun::fitPiece(std::string& out, size_t start, int chars, bool alignRight) {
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

ReportGenerator::ReportGenerator(const ReportDefinition& definition, const core::Settings& settings,
                                 const IntlSettings& intl, dbase::Date today)
    : definition_(definition), settings_(settings), intl_(intl), today_(today) {}

ReportResult ReportGenerator::print(dbase::Table& table, ReportCanvas& canvas,
                                    ReportProgress& progress) const {
    ReportRun run(definition_, settings_, intl_, today_, table, canvas);
    return run.run(progress);
}

ReportResult ReportGenerator::writeTextFile(dbase::Table& table, ReportCanvas& canvas,
                                            const QString& path, ReportProgress& progress) const {
    ReportRun run(definition_, settings_, intl_, today_, table, canvas); // checks first
    ReportTextFile file(path);
    run.writeTo(file);
    ReportResult result = run.run(progress);
    if (!result.aborted) file.commit();
    return result;
}

} // namespace reports
