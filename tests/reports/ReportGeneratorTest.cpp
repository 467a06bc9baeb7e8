#include "reports/ReportGenerator.h"

#include "core/FieldCatalogue.h"
#include "core/Settings.h"
#include "dbase/Table.h"
#include "reports/BuiltInReports.h"
#include "reports/PageCanvas.h"
#include "reports/ReportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <string>
#include <vector>

// Golden files: data/golden/<report>.txt hold the text files of the eight built-in reports
// over the household table below. After a deliberate change of the output, run the tests once
// with VANTOREL_REGENERATE_GOLDEN=1 to write them again, and read the differences before
// committing them.
namespace reports {
namespace {

// Catalogue numbers of the fields the tables below fill.
enum Field {
    Item = 1,
    Brand = 2,
    Model = 3,
    Serial = 4,
    Location = 5,
    Descriptio = 6,
    BoughtFrom = 7,
    Quantity = 9,
    PurchDate = 10,
    Cost = 11,
    Category = 12,
    RepCost = 13,
    Warranty = 14,
    WarDate = 15,
    WarNotes = 16,
    Owner = 17,
    Value = 18,
};

struct FieldValue {
    int field;
    std::string text; // dates as YYYYMMDD
};
using Row = std::vector<FieldValue>;

const dbase::Date kToday{2024, 3, 4};

// A household in category order, as the category index gives it: groups of one, two and three
// records, a category that differs from the one before it only in letter case, a quantity of 3
// at 10.00 alone in its group, an empty quantity, an amount in the millions, an item name
// longer than the narrow reports' column.
const std::vector<Row> kHousehold = {
    {{Item, "Oil painting, harbour at dawn"},
     {Location, "Living Room"},
     {Quantity, "1"},
     {Cost, "1234567.50"},
     {RepCost, "1500000"},
     {Value, "1234567.50"},
     {Category, "Art"},
     {PurchDate, "20150612"},
     {Owner, "Ann Mercer"}},
    {{Item, "Atlas of the World"},
     {Location, "Study"},
     {Quantity, "1"},
     {Cost, "45"},
     {RepCost, "60"},
     {Value, "40"},
     {Category, "Books"},
     {PurchDate, "20190314"}},
    {{Item, "Cookbook collection"},
     {Location, "Kitchen"},
     {Quantity, "12"},
     {Cost, "18.50"},
     {RepCost, "22"},
     {Value, "10"},
     {Category, "Books"},
     {Descriptio, "Hardback and paperback cookbooks on the shelf above the bread bin"}},
    {{Item, "Television"},
     {Brand, "Norvik"},
     {Model, "TX-55 Ultra"},
     {Serial, "NV5500123456"},
     {Location, "Living Room"},
     {BoughtFrom, "City Electric"},
     {Quantity, "1"},
     {Cost, "1299.99"},
     {RepCost, "1099"},
     {Value, "800"},
     {Category, "Electronics"},
     {PurchDate, "20211126"},
     {Warranty, "Yes"},
     {WarDate, "20241126"},
     {WarNotes, "Extended plan, paid by card"},
     {Owner, "Ann Mercer"}},
    {{Item, "Laptop computer, 15 inch, with its dock"},
     {Brand, "Kestrel"},
     {Model, "Aero 15"},
     {Location, "Study"},
     {Quantity, "1"},
     {Cost, "999"},
     {RepCost, "1150"},
     {Value, "600"},
     {Category, "Electronics"},
     {Warranty, "No"},
     {Owner, "Tom Mercer"}},
    {{Item, "Batteries AA"},
     {Location, "Garage"},
     {Cost, "10"},
     {RepCost, "12"},
     {Category, "Electronics"}},
    {{Item, "Chair"},
     {Location, "Kitchen"},
     {Quantity, "3"},
     {Cost, "10"},
     {RepCost, "14"},
     {Value, "6"},
     {Category, "Kitchen"}},
    {{Item, "Blender"},
     {Brand, "Mixwell"},
     {Location, "Kitchen"},
     {Quantity, "1"},
     {Cost, "49.95"},
     {RepCost, "55"},
     {Value, "20"},
     {Category, "kitchen"},
     {PurchDate, "20220201"}},
    {{Item, "Toaster"},
     {Location, "Kitchen"},
     {Quantity, "1"},
     {Cost, "25"},
     {RepCost, "30"},
     {Value, "5"},
     {Category, "kitchen"}},
    {{Item, "Lawn mower"},
     {Brand, "Greenline"},
     {Serial, "LM-2020-77"},
     {Location, "Garage"},
     {Quantity, "1"},
     {Cost, "329"},
     {RepCost, "380"},
     {Value, "150"},
     {Category, "Tools & Garden Equip"},
     {PurchDate, "20200420"},
     {Owner, "Tom Mercer"}},
    {{Item, "Cordless drill"},
     {Location, "Garage"},
     {Quantity, "2"},
     {Cost, "89.90"},
     {RepCost, "99"},
     {Value, "40"},
     {Category, "Tools & Garden Equip"}},
    {{Item, "Garden hose"},
     {Location, "Garden"},
     {Quantity, "1"},
     {Cost, "24.50"},
     {RepCost, "27"},
     {Value, "10"},
     {Category, "Tools & Garden Equip"}},
};

// The table of the rows in a scratch folder, open for reading as a report's reader is.
class ReportTable {
public:
    explicit ReportTable(const std::vector<Row>& rows,
                         std::vector<dbase::ColumnDef> columns = core::InventoryColumns()) {
        const std::string path = folder_.filePath(QStringLiteral("HOUSE.DBF")).toStdString();
        dbase::Table::create(path, columns);
        {
            dbase::Table writer;
            writer.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
            for (const Row& row : rows) {
                writer.insert();
                for (const FieldValue& value : row) {
                    // A table without some of the columns simply leaves their values out.
                    const int field = writer.findField(core::CatalogueName(value.field));
                    if (field < 0) continue;
                    if (core::TypeLetter(value.field) == 'D')
                        writer.setDate(field, *dbase::Date::fromStorage(value.text));
                    else
                        writer.setText(field, value.text);
                }
                writer.post();
            }
        }
        table.openFile(path, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    }

    QString filePath(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

    dbase::Table table;

private:
    QTemporaryDir folder_;
};

// Answers the generator's questions and keeps its status lines; stops it after a number of
// pages when asked to.
class ScriptedProgress : public ReportProgress {
public:
    explicit ScriptedProgress(int stopAfter = -1) : stopAfter_(stopAfter) {}
    void status(int page, const QString& text) override {
        pages.push_back(page);
        texts.push_back(text);
    }
    bool aborted() override {
        return stopAfter_ >= 0 && static_cast<int>(pages.size()) >= stopAfter_;
    }

    std::vector<int> pages;
    std::vector<QString> texts;

private:
    int stopAfter_;
};

// Letter paper, as every built-in report is printed.
constexpr double kPageWidth = 8.5;
constexpr double kPageHeight = 11;

core::Settings householdSettings() {
    core::Settings settings;
    settings.PrintStatement = true;
    settings.YourName = "Ann Mercer";
    settings.PrintInsuranceCompany = true;
    settings.InsuranceCompany = "Harbour Mutual";
    settings.PrintPolicyNumber = true;
    settings.PolicyNumber = "HM-4471-02";
    return settings;
}

ReportDefinition builtIn(const std::string& name) {
    for (const ReportDefinition& definition : BuiltInReports())
        if (definition.ReportName == name) return definition;
    ADD_FAILURE() << "no built-in report " << name;
    return {};
}

std::string readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

void writeAll(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The lines of a text file; every line must end in CR LF.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "the last line has no CR LF";
        if (end == std::string::npos) break;
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare line feed in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

struct TextRun {
    ReportResult result;
    std::string text;
};

TextRun runText(ReportTable& house, const ReportDefinition& definition,
                const core::Settings& settings, double pageHeight = kPageHeight) {
    const QString path = house.filePath("REPORT.TXT");
    PageCanvas canvas(kPageWidth, pageHeight);
    ScriptedProgress progress;
    ReportGenerator generator(definition, settings, IntlSettings{}, kToday);
    TextRun run{generator.writeTextFile(house.table, canvas, path, progress), readAll(path)};
    EXPECT_EQ(progress.pages.size(), static_cast<size_t>(run.result.pages));
    return run;
}

// The file name of a report's golden file: its name in lower case, words joined by "-".
std::string goldenName(const std::string& reportName) {
    std::string name;
    for (const char c : reportName) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    return name + ".txt";
}

TEST(ReportGenerator, BuiltInReportsMatchTheirGoldenFiles) {
    ReportTable house(kHousehold);
    const bool regenerate = qEnvironmentVariableIsSet("VANTOREL_REGENERATE_GOLDEN");
    const auto settings = householdSettings();
    for (const ReportDefinition& definition : BuiltInReports()) {
        SCOPED_TRACE(definition.ReportName);
        const TextRun run = runText(house, definition, settings);
        EXPECT_TRUE(run.result.problem.isEmpty());
        linesOf(run.text);
        const QString golden = QStringLiteral(REPORTS_TEST_DATA "/golden/") +
                               QString::fromStdString(goldenName(definition.ReportName));
        if (regenerate)
            writeAll(golden, run.text);
        else
            EXPECT_EQ(run.text, readAll(golden)) << "compare with " << golden.toStdString();
    }
    // The run leaves the caller's reader as it found it.
    EXPECT_FALSE(house.table.bulkReading());
}

// Fillers become spaces and trailing spaces stay: a record's lines are exactly as long as the
// widths of their items add up to, whatever the values hold.
TEST(ReportGenerator, RecordLinesInTheTextFileAreExactlyAsWideAsTheirItems) {
    ReportTable house(kHousehold);
    core::Settings settings;
    for (const ReportDefinition& definition : BuiltInReports()) {
        if (definition.NumLines == 0) continue;
        SCOPED_TRACE(definition.ReportName);
        const std::vector<std::string> lines = linesOf(runText(house, definition, settings).text);
        // The drill's first line, and the lines of the record after it.
        const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Cordless drill") != std::string::npos;
        });
        ASSERT_NE(first, lines.end());
        for (int i = 0; i < definition.NumLines; ++i) {
            const ReportLine& items = definition.BodyLines[static_cast<size_t>(i)];
            const int width = std::accumulate(
                items.begin(), items.begin() + UsedItemCount(items), 0,
                [](int sum, const ReportItem& item) { return sum + item.ItemWidth; });
            EXPECT_EQ(first[i].size(), static_cast<size_t>(width)) << "line " << i + 1;
        }
    }
}

// What a report of headers and totals only prints, each line reduced to its text, a totals
// line to its cost: the groups it saw and what each cost.
std::vector<std::string> groupsAndCosts(const std::string& text) {
    std::vector<std::string> seen;
    for (const std::string& line : linesOf(text)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '-') continue;
        if (line.compare(0, 4, "Page") == 0) break; // the footer
        const size_t cost = line.find("Cost: ");
        if (line.compare(start, 5, "Cost:") == 0) {
            seen.push_back("Cost: " + line.substr(cost + 6, line.find(' ', cost + 6) - cost - 6));
        } else {
            seen.push_back(line.substr(start));
        }
    }
    return seen;
}

// Every change of the group value closes the group before it with its totals and opens the
// next with its header; the first group has nothing to close. Values are compared letter case
// included. A record without a quantity adds nothing; 3 at 10.00 adds 30.00.
TEST(ReportGenerator, GroupsAreHeadedAndTotalled) {
    const struct {
        const char* name;
        std::vector<Row> rows;
        core::SortLevels levels;
        bool level2;
        std::vector<std::string> expected;
    } cases[] = {
        {"categories of the household",
         kHousehold,
         {12, 0, 0, 0},
         false,
         {"Art",
          "TOTALS",
          "Cost: 1,234,567.50", // 1 x 1,234,567.50
          "Books",
          "TOTALS",
          "Cost: 267.00", // 45.00 + 12 x 18.50
          "Electronics",
          "TOTALS",
          "Cost: 2,298.99", // 1,299.99 + 999.00 + (no quantity) x 10.00
          "Kitchen",
          "TOTALS",
          "Cost: 30.00", // 3 x 10.00
          "kitchen",
          "TOTALS",
          "Cost: 74.95", // 49.95 + 25.00
          "Tools & Garden Equip",
          "TOTALS",
          "Cost: 533.30", // 329.00 + 2 x 89.90 + 24.50
          "GRAND TOTALS",
          "Cost: 1,237,771.74"}},
        // Two levels: a group is a pair of values, and the header names both.
        {"category and location",
         {{{Category, "Books"}, {Location, "Study"}, {Quantity, "1"}, {Cost, "1"}},
          {{Category, "Books"}, {Location, "Study"}, {Quantity, "1"}, {Cost, "2"}},
          {{Category, "Books"}, {Location, "Attic"}, {Quantity, "1"}, {Cost, "4"}}},
         {0, 12, 5, 0},
         true,
         {"Books, Study", "TOTALS", "Cost: 3.00", "Books, Attic", "TOTALS", "Cost: 4.00",
          "GRAND TOTALS", "Cost: 7.00"}},
        // A first value that happens to be any particular text still opens a group of its own.
        {"a first value like no other",
         {{{Category, "zzxkytrweq"}, {Quantity, "1"}, {Cost, "5"}},
          {{Category, "Books"}, {Quantity, "1"}, {Cost, "7"}}},
         {12, 0, 0, 0},
         false,
         {"zzxkytrweq", "TOTALS", "Cost: 5.00", "Books", "TOTALS", "Cost: 7.00", "GRAND TOTALS",
          "Cost: 12.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportTable house(c.rows);
        core::Settings settings;
        settings.SortLevels = c.levels;
        ReportDefinition definition = builtIn("Statistics/Summary Report");
        definition.Level2Group = c.level2;
        EXPECT_EQ(groupsAndCosts(runText(house, definition, settings).text), c.expected);
    }
}

// Draws nothing, keeps what would be drawn and counts the lines of each page.
class TracingCanvas : public PageCanvas {
public:
    TracingCanvas(double width = kPageWidth, double height = kPageHeight)
        : PageCanvas(width, height) {
        setDrawing(true);
    }
    struct Text {
        QRectF rect;
        Qt::Alignment alignment;
        QString text;
    };
    std::vector<Text> texts;
    std::vector<int> linesPerPage;

    const Text* find(const QString& text) const {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    void newLine() override {
        PageCanvas::newLine();
        ++linesPerPage.back();
    }

protected:
    void pageStarted(int) override { linesPerPage.push_back(0); }
    void drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) override {
        texts.push_back({inches, alignment, text});
    }
};

ReportResult runPaper(ReportTable& house, const ReportDefinition& definition,
                      const core::Settings& settings, ReportCanvas& canvas,
                      ReportProgress&& progress = ScriptedProgress()) {
    ReportGenerator generator(definition, settings, IntlSettings{}, kToday);
    return generator.print(house.table, canvas, progress);
}

// A label is right-aligned in its column on paper in reports of several lines only; in the
// text file always: "Location:" in a column of 11 gets two spaces before it.
TEST(ReportGenerator, LabelsAreRightAlignedOnPaperOnlyInMultiLineReports) {
    ReportTable house({{{Item, "Lamp"}, {Location, "Hall"}, {Category, "Lights"}}});
    core::Settings settings;

    ReportDefinition oneLine = builtIn("Short Narrow Report");
    oneLine.BodyLines[0][0].ItemName = "<LABEL>";
    oneLine.BodyLines[0][0].LabelText = "Location:";
    oneLine.BodyLines[0][0].ItemWidth = 11;
    oneLine.BodyLines[0][1].ItemWidth = 38; // the line stays 90 wide
    const ReportDefinition multiLine = builtIn("Medium Report");
    ASSERT_EQ(multiLine.BodyLines[0][3].LabelText, "Location:");
    ASSERT_EQ(multiLine.BodyLines[0][3].ItemWidth, 11);

    const struct {
        ReportDefinition definition;
        Qt::Alignment alignment;
        std::string textLine; // the start of the record's line in the text file
    } cases[] = {
        {oneLine, Qt::AlignLeft, "  Location:Hall "},
        {multiLine, Qt::AlignRight, "Item: Lamp" + std::string(36, ' ') + "  Location: Hall "},
    };
    for (const auto& [definition, alignment, textLine] : cases) {
        SCOPED_TRACE(definition.ReportName);
        TracingCanvas canvas;
        runPaper(house, definition, settings, canvas);
        const TracingCanvas::Text* label = canvas.find(QStringLiteral("Location:"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->alignment & Qt::AlignHorizontal_Mask, alignment);
        // The field after it starts at the left of its own column either way.
        EXPECT_EQ(canvas.find(QStringLiteral("Hall"))->alignment & Qt::AlignHorizontal_Mask,
                  Qt::AlignLeft);

        const std::string text = runText(house, definition, settings).text;
        const std::vector<std::string> lines = linesOf(text);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(textLine);
        })) << text;
    }
}

// The report's end is printed whole: five lines for the totals, five for the statement. With
// fewer left it goes onto a page of its own.
TEST(ReportGenerator, ReportEndNeedsItsFreeLines) {
    const struct {
        bool totals;
        bool statement;
        int needed;
    } cases[] = {{true, false, 5}, {false, true, 5}, {true, true, 10}, {false, false, 0}};
    // A one-line report of twenty records without headers: the body of a page holds exactly
    // `room` lines, so room - 20 are left at the end.
    std::vector<Row> rows(20, Row{{Item, "Cup"}, {Quantity, "1"}, {Cost, "2"}});
    ReportTable house(rows);
    ReportDefinition definition = builtIn("Short Narrow Report");
    definition.ColumnHeaders = false;
    definition.Level1Group = false;
    PageCanvas measure(kPageWidth, kPageHeight);
    measure.setFont(definition.BodyFont);
    const double line = measure.lineHeight();
    for (const auto& c : cases) {
        for (const int left : {c.needed, c.needed - 1}) {
            if (left < 0) continue;
            SCOPED_TRACE(std::to_string(c.needed) + " needed, " + std::to_string(left) + " left");
            definition.UseTotals = c.totals;
            core::Settings settings;
            settings.PrintStatement = c.statement;
            // Body from 1.25 inch to 0.75 inch above the bottom margin of 0.5.
            const double height = 1.25 + (20 + left) * line + 0.75 + 0.5 + 1e-9;
            const TextRun run = runText(house, definition, settings, height);
            EXPECT_EQ(run.result.pages, left >= c.needed ? 1 : 2);
            EXPECT_TRUE(run.result.problem.isEmpty());
            EXPECT_EQ(run.text.find("GRAND TOTALS") != std::string::npos, c.totals);
            EXPECT_EQ(run.text.find("As of this date, 3/4/24, this is a true and accurate "
                                    "inventory of my home.\r\n\r\n___________________________"
                                    "________\r\n\r\n") != std::string::npos,
                      c.statement);
        }
    }
}

// The text file is laid out line for line on the same page model as paper, so its pages end
// after the same records, group headers and totals, although some of its lines differ.
TEST(ReportGenerator, TheTextFileBreaksItsPagesWherePaperDoes) {
    ReportTable house(kHousehold);
    const auto settings = householdSettings();
    for (const char* name : {"Short Narrow Report", "Full Report", "Statistics/Summary Report"}) {
        SCOPED_TRACE(name);
        const ReportDefinition definition = builtIn(name);
        TracingCanvas paper(kPageWidth, 5);
        runPaper(house, definition, settings, paper);
        TracingCanvas text(kPageWidth, 5);
        ScriptedProgress progress;
        ReportGenerator(definition, settings, IntlSettings{}, kToday)
            .writeTextFile(house.table, text, house.filePath("PAGES.TXT"), progress);
        EXPECT_GT(paper.linesPerPage.size(), 1u);
        EXPECT_EQ(text.linesPerPage, paper.linesPerPage);
        const std::string file = readAll(house.filePath("PAGES.TXT"));
        EXPECT_EQ(std::count(file.begin(), file.end(), '\f'),
                  static_cast<long>(paper.linesPerPage.size()));
    }
}

// A group value wider than the page is cut from its end, and its box stays between the
// margins.
TEST(ReportGenerator, AGroupHeaderWiderThanThePageIsCut) {
    const std::string description(110, 'W');
    ReportTable house({{{Item, "Rug"}, {Descriptio, description}}});
    core::Settings settings;
    settings.SortLevels = {6, 0, 0, 0};
    ReportDefinition definition = builtIn("Short Narrow Report");
    TracingCanvas canvas;
    runPaper(house, definition, settings, canvas);
    const auto header = std::find_if(canvas.texts.begin(), canvas.texts.end(),
                                     [](const auto& t) { return t.text.startsWith(u'W'); });
    ASSERT_NE(header, canvas.texts.end());
    EXPECT_LT(header->text.size(), 110);
    EXPECT_GE(header->rect.left(), definition.LeftMargin);
    EXPECT_LE(header->rect.right(), kPageWidth - definition.RightMargin);
    EXPECT_LE(canvas.textWidth(header->text.toStdString()),
              kPageWidth - definition.LeftMargin - definition.RightMargin - 0.2);
}

// When a page cannot hold one record, the report stops after its first page and says why,
// rather than starting page after empty page.
TEST(ReportGenerator, AReportWhoseRecordsDoNotFitOnAPageStops) {
    ReportTable house(kHousehold);
    const ReportDefinition definition = builtIn("Full Report"); // seven lines a record
    core::Settings settings;
    // A body of about four lines.
    const double height = 1.25 + 0.55 + 0.75 + 0.5;
    TracingCanvas canvas(kPageWidth, height);
    const ReportResult paper = runPaper(house, definition, settings, canvas);
    EXPECT_EQ(paper.pages, 1);
    EXPECT_EQ(paper.problem, ReportGenerator::kDoesNotFit);

    const TextRun text = runText(house, definition, settings, height);
    EXPECT_EQ(text.result.pages, 1);
    EXPECT_EQ(text.result.problem, ReportGenerator::kDoesNotFit);
    EXPECT_EQ(std::count(text.text.begin(), text.text.end(), '\f'), 1);
}

// A definition that cannot be printed with the table is refused before the first page, and a
// text file is not even begun.
TEST(ReportGenerator, DefinitionsThatCannotBePrintedAreRefusedBeforeAnyPage) {
    std::vector<dbase::ColumnDef> withoutOwner = core::InventoryColumns();
    std::erase_if(withoutOwner, [](const auto& c) { return c.name == "Owner"; });
    ReportTable house(kHousehold, withoutOwner);
    const auto set = [](const char* report, auto change) {
        ReportDefinition definition = builtIn(report);
        change(definition);
        return definition;
    };
    const struct {
        const char* name;
        ReportDefinition definition;
        const char* message;
        core::SortLevels levels = {12, 0, 0, 0};
    } cases[] = {
        {"field number 0", set("Medium Report", [](auto& d) { d.BodyLines[1][2].ItemNumber = 0; }),
         "Line 2 of the report prints field number 0; fields are numbered 1 to 22."},
        {"field number 23",
         set("Short Wide Report", [](auto& d) { d.BodyLines[0][0].ItemNumber = 23; }),
         "Line 1 of the report prints field number 23; fields are numbered 1 to 22."},
        {"a field the table lacks", builtIn("Location & Owner Report"),
         "The report prints the field \"Owner\", which the database does not have."},
        {"total kind 5", set("Medium Report", [](auto& d) { d.TotalsLine[2].ItemNumber = 5; }),
         "The totals line of the report prints total number 5; totals are numbered 1 to 4."},
        {"13 lines a record", set("Full Report", [](auto& d) { d.NumLines = 13; }),
         "The report prints 13 lines per record; it can print 0 to 12."},
        {"no width", set("Full Report", [](auto& d) { d.CharsPerLine = 0; }),
         "The report is 0 characters wide; it must be at least 1."},
        {"margins wider than the page",
         set("Full Report", [](auto& d) { d.LeftMargin = d.RightMargin = 4.25; }),
         "The report's left and right margins leave no room on the page."},
        {"a sort level that is no field",
         builtIn("Medium Report"),
         "The sort order names field number 23; fields are numbered 1 to 22.",
         {0, 23, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProgress progress;
        PageCanvas canvas(kPageWidth, kPageHeight);
        core::Settings settings;
        settings.SortLevels = c.levels;
        ReportGenerator generator(c.definition, settings, IntlSettings{}, kToday);
        const QString path = house.filePath("BAD.TXT");
        try {
            generator.writeTextFile(house.table, canvas, path, progress);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(c.message));
        }
        EXPECT_TRUE(progress.pages.empty());
        EXPECT_EQ(canvas.pageNumber(), 0);
        EXPECT_FALSE(QFile::exists(path));
    }
}

// Cancel is honoured between pages. A cancelled text file is not written: what the file
// held before stays.
TEST(ReportGenerator, CancelStopsBetweenPagesAndKeepsTheOldFile) {
    ReportTable house(kHousehold);
    const ReportDefinition definition = builtIn("Full Report");
    const QString path = house.filePath("REPORT.TXT");
    writeAll(path, "the report of last year\r\n");

    PageCanvas canvas(kPageWidth, 4);
    ScriptedProgress stopAfterTwo(2);
    const ReportResult text = ReportGenerator(definition, core::Settings{}, IntlSettings{}, kToday)
                                  .writeTextFile(house.table, canvas, path, stopAfterTwo);
    EXPECT_TRUE(text.aborted);
    EXPECT_EQ(text.pages, 2);
    EXPECT_EQ(stopAfterTwo.texts, (std::vector<QString>{QStringLiteral("Printing Page 1"),
                                                        QStringLiteral("Printing Page 2")}));
    EXPECT_EQ(readAll(path), "the report of last year\r\n");

    TracingCanvas paper(kPageWidth, 4);
    const ReportResult printed =
        runPaper(house, definition, core::Settings{}, paper, ScriptedProgress(3));
    EXPECT_TRUE(printed.aborted);
    EXPECT_EQ(paper.pageNumber(), 3);
}

TEST(ReportGenerator, ATextFileThatCannotBeCreatedIsAnErrorWithTheSystemsReason) {
    ReportTable house(kHousehold);
    PageCanvas canvas(kPageWidth, kPageHeight);
    ScriptedProgress progress;
    const QString path = house.filePath("missing/REPORT.TXT");
    try {
        ReportGenerator(builtIn("Medium Report"), core::Settings{}, IntlSettings{}, kToday)
            .writeTextFile(house.table, canvas, path, progress);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().startsWith(path + QStringLiteral(" could not be created: ")))
            << error.what();
        EXPECT_TRUE(error.message().endsWith(u'.'));
    }
    EXPECT_TRUE(progress.pages.empty());
}

// The system refuses a write when the file would grow past a limit, as on a full disk: the run
// ends with the system's reason, and neither the old file nor a piece of the new one is harmed
// or left behind.
TEST(ReportGenerator, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    ReportTable house(kHousehold);
    const ReportDefinition definition = builtIn("Full Report");
    const QString path = house.filePath("REPORT.TXT");
    const std::string whole = runText(house, definition, core::Settings{}).text;
    ASSERT_GT(whole.size(), 1000u);
    writeAll(path, "the report of last year\r\n");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto keepSignal = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed test
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{whole.size() - 1}}) {
        SCOPED_TRACE(limit);
        rlimit small = saved;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        PageCanvas canvas(kPageWidth, kPageHeight);
        ScriptedProgress progress;
        QString message;
        try {
            ReportGenerator(definition, core::Settings{}, IntlSettings{}, kToday)
                .writeTextFile(house.table, canvas, path, progress);
        } catch (const ReportError& error) {
            message = error.message();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(message.toStdString(),
                  (path + QStringLiteral(" could not be written: File too large.")).toStdString());
        EXPECT_EQ(readAll(path), "the report of last year\r\n");
        EXPECT_EQ(QDir(house.filePath(".")).entryList(QDir::Files),
                  (QStringList{QStringLiteral("HOUSE.DBF"), QStringLiteral("REPORT.TXT")}));
    }
    std::signal(SIGXFSZ, keepSignal);
}

} // namespace
} // namespace reports
