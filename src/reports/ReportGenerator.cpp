#include "reports/ReportGenerator.h"

#include "core/DateFormats.h"
#include "core/FieldCatalogue.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "reports/FileLineWriter.h"
#include "reports/PaperLineWriter.h"
#include "reports/ReportCanvas.h"
#include "reports/ReportError.h"
#include "reports/ReportLineWriter.h"
#include "reports/ReportLines.h"
#include "reports/ReportTextFile.h"

#include <memory>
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

// One run of a report: the state that lives from the first page to the last, and what goes
// on each page. The line writer puts the lines on paper or in the text file.
class ReportRun {
public:
    // Checks the definition against the table and the page; throws ReportError.
    ReportRun(const ReportDefinition& definition, const core::Settings& settings,
              const IntlSettings& intl, dbase::Date today, dbase::Table& table,
              ReportCanvas& canvas);

    // The report goes to this text file instead of onto paper.
    void writeTo(ReportTextFile& file) {
        writer_ = std::make_unique<FileLineWriter>(setting_, canvas_, file);
    }

    ReportResult run(ReportProgress& progress);

private:
    int numLines() const { return definition_.NumLines; }
    bool oneLine() const { return definition_.NumLines == 1; }

    void header();
    bool body();
    void footer();

    void printRecord();
    void checkGroup();
    void startGroup();
    void subtotals();
    void groupHeader();
    void reportEnd();

    const ReportDefinition& definition_;
    const core::Settings& settings_;
    dbase::Table& table_;
    ReportCanvas& canvas_;
    dbase::DateFormat dateFormat_;
    std::string today_;

    ReportLines lines_;
    LineSetting setting_;
    std::unique_ptr<ReportLineWriter> writer_;
    int groupField1_ = -1; // table positions; -1 = no grouping on that level
    int groupField2_ = -1;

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
      today_(dateFormat_.format(today)),
      lines_(makeLines(definition, settings, intl, table, canvas)),
      setting_{definition, lines_, settings.FieldDisplayNames,
               printableWidthOf(definition, canvas)},
      writer_(std::make_unique<PaperLineWriter>(setting_, canvas)) {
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
        if (!title->empty()) writer_->title(*title);
    }
}

bool ReportRun::body() {
    canvas_.setSection(kBodyTop,
                       canvas_.pageHeight() - definition_.BottomMargin - kBodyEndAboveMargin);
    newPage_ = false;
    if (oneLine() && definition_.ColumnHeaders) {
        canvas_.setFont(definition_.ColumnFont);
        writer_->columnHeaders();
        canvas_.setFont(definition_.BodyFont);
        canvas_.newLine(); // a blank on paper; the text file goes straight on
    } else {
        canvas_.setFont(definition_.BodyFont);
    }
    if (oneLine()) writer_->recordStops();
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
    writer_->footer("Page " + std::to_string(canvas_.pageNumber()), insurance,
                    definition_.DateOnPage ? std::string_view(today_) : std::string_view());
}

// ---------------------------------------------------------------------------------------------
// The body

void ReportRun::printRecord() {
    for (int line = 1; line <= numLines(); ++line)
        writer_->recordLine(line, table_.record());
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
    writer_->caption("TOTALS");
    writer_->totalsLine(group_);
    group_ = ReportTotals{};
    if (oneLine()) writer_->recordStops();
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
    if (groupField2_ >= 0) text.append(", ").append(prevGroup2_);
    writer_->groupHeader(text);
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
        writer_->caption("TOTALS");
        writer_->totalsLine(group_);
        writer_->emptyLine();
        writer_->caption("GRAND TOTALS");
        writer_->totalsLine(grand_);
    }
    if (settings_.PrintStatement) {
        writer_->emptyLine();
        writer_->plainLine("As of this date, " + today_ +
                           ", this is a true and accurate inventory of my home.");
        writer_->emptyLine();
        writer_->plainLine(std::string(kSignatureLength, '_'));
        writer_->plainLine(settings_.YourName);
    }
    finalPending_ = false;
    ++progress_;
}

} // namespace

double ReportGenerator::bodyHeight(double pageHeight, double bottomMargin) {
    return pageHeight - bottomMargin - kBodyEndAboveMargin - kBodyTop;
}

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
