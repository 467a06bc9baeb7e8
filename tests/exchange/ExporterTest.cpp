// The export without its window: the export list made from the grid's rows, and the export run
// in the three formats over a real table, byte for byte, read back, and failing or cancelled
// part-way without harm to a file of the same name.

#include "exchange/Exporter.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/Settings.h"
#include "exchange/ByteInput.h"
#include "exchange/CsvReader.h"
#include "exchange/ExportList.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using exchange::ExportFormat;
using exchange::ExportJob;
using exchange::ExportRow;

// Table positions: catalogue number - 1.
constexpr int kItem = 0;
// Column positions for table_.setText and record.text, which count from 0; each is the catalogue
// number below less one, e.g. Warranty is field 14 and column 13.
constexpr int kBrand = 1;
constexpr int kQuantity = 8;
constexpr int kPurchDate = 9;
constexpr int kCost = 10;
constexpr int kCategory = 11;
constexpr int kWarranty = 13;

// Catalogue numbers.
constexpr int nItem = 1, nBrand = 2, nQuantity = 9, nPurchDate = 10, nCost = 11, nWarranty = 14;
// The fields of the golden files as catalogue numbers, in the order their columns appear; the CSV
// read-back's line of labels shows this order: Item, Quantity, Purchase Date, Cost, Brand,
// Warranty.
const std::vector<int> kSmallFields = {nItem, nQuantity, nPurchDate, nCost, nBrand, nWarranty};

// Returns the whole golden file as bytes so that a test can compare an export byte for byte.
std::string golden(const char* name) {
    return test_support::readAll(std::string(EXCHANGE_TEST_DATA) + "/export/small/" + name);
}

QString q(const char* text) {
    return QString::fromUtf8(text);
}

// ---------------------------------------------------------------------------------------------
// The export list

std::vector<ExportRow> rowsOf(const core::Settings& settings, const std::vector<int>& numbers,
                              const std::vector<bool>& yes) {
    // Builds the grid's rows as the export list shows them: row i names field numbers[i] by its
    // display name and is marked yes[i]; yes needs at least as many entries as numbers.
    std::vector<ExportRow> rows;
    for (size_t i = 0; i < numbers.size(); ++i)
        rows.push_back({core::fromTableText(settings.FieldDisplayNames[numbers[i]]), yes[i]});
    return rows;
}

// The catalogue numbers 1 to kFieldCount in order, the grid before any row is moved.
std::vector<int> catalogueOrder() {
    std::vector<int> numbers;
    for (int n = 1; n <= core::kFieldCount; ++n)
        numbers.push_back(n);
    return numbers;
}

// The list is read from the top row down and takes only rows marked Yes, while the settings record
// each field's row. Here rows 1, 2, 11 and 22 hold fields 11, 2, 1 and 22, so the list is Cost,
// Brand, Item, 22.
TEST(ExportList, FollowsTheGridFromTheTopSkippingNo) {
    core::Settings settings;
    std::vector<int> numbers = catalogueOrder();
    std::swap(numbers[0], numbers[10]); // Cost on top, Item in row 11
    std::vector<bool> yes(22, false);
    yes[0] = yes[1] = yes[10] = yes[21] = true; // rows 1, 2, 11, 22
    yes[5] = false;
    const std::vector<int> list =
        exchange::CalcIndexOrder(settings, rowsOf(settings, numbers, yes));
    EXPECT_EQ(list, (std::vector<int>{nCost, nBrand, nItem, 22}));
    // ExportOrder and ExportFields are indexed by catalogue number; ExportOrder holds the 1-based
    // grid row, so Cost, moved to the top, gets 1 and Item gets 11.
    EXPECT_EQ(settings.ExportOrder[nCost], 1);
    EXPECT_EQ(settings.ExportOrder[nItem], 11);
    // Field 3 stayed in row 3, which is marked No.
    EXPECT_FALSE(settings.ExportFields[3]);

    // Every row marked "No": an empty list.
    EXPECT_TRUE(exchange::CalcIndexOrder(
                    settings, rowsOf(settings, catalogueOrder(), std::vector<bool>(22, false)))
                    .empty());
}

TEST(ExportList, TiesRowsToFieldsByDisplayName) {
    core::Settings settings;
    // A row whose name no field has: the field of that name keeps its old place and choice.
    std::vector<ExportRow> rows = exchange::DefaultExportRows(settings);
    rows[4].name = q("Somewhere");
    rows[4].yes = false;
    // Values for field 5 that the renamed row must not overwrite, even though that row is marked
    // No.
    settings.ExportOrder[5] = 5;
    settings.ExportFields[5] = true;
    exchange::UpdateConfigs(settings, rows);
    EXPECT_EQ(settings.ExportOrder[5], 5);
    EXPECT_TRUE(settings.ExportFields[5]);

    // Two fields of one name both take the first row of that name; the second row then stands
    // for no field and the list holds the first field once.
    core::Settings twins;
    twins.FieldDisplayNames[3] = "Twin";
    twins.FieldDisplayNames[4] = "Twin";
    const std::vector<int> list =
        exchange::CalcIndexOrder(twins, exchange::DefaultExportRows(twins));
    // Row 3 is the first row named Twin, so both fields record it; 21 is the 22 fields less field
    // 4.
    EXPECT_EQ(twins.ExportOrder[3], 3);
    EXPECT_EQ(twins.ExportOrder[4], 3);
    EXPECT_EQ(std::count(list.begin(), list.end(), 3), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), 4), 0);
    EXPECT_EQ(list.size(), 21u);
}

// Every stored ExportOrder, however broken, must still give 22 rows with each field's name exactly
// once; each case sets only the fields it lists over the default settings.
TEST(ExportList, GridRowsShowEveryFieldOnceWhateverTheStoredOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> order; // field, stored row
        std::vector<int> expectedTop;           // catalogue numbers of the first rows
    };
    // In the last case field 22 takes row 1 and field 1 row 22, so rows 2 and 3 keep fields 2 and
    // 3; in the out-of-range case rows 0 and 99 count for nothing and every field keeps its
    // catalogue place.
    const std::vector<Case> cases = {
        {"catalogue order", {}, {1, 2, 3}},
        {"two fields exchanged", {{1, 2}, {2, 1}}, {2, 1, 3}},
        // Field 2 claims row 1, which field 1 holds already; row 2 is left free for it.
        {"a row claimed twice", {{2, 1}}, {1, 2, 3}},
        {"a row out of range", {{1, 0}, {2, 99}}, {1, 2, 3}},
        {"the last field first", {{22, 1}, {1, 22}}, {22, 2, 3}},
    };
    for (const Case& c : cases) {
        core::Settings settings;
        for (const auto& [field, row] : c.order)
            settings.ExportOrder[field] = row;
        const std::vector<ExportRow> rows = exchange::ExportGridRows(settings);
        ASSERT_EQ(rows.size(), 22u) << c.name;
        std::vector<QString> names;
        for (const ExportRow& r : rows)
            names.push_back(r.name);
        // Counting each name, rather than comparing whole lists, catches a field dropped or shown
        // twice when two fields claim one row.
        for (int n = 1; n <= 22; ++n)
            EXPECT_EQ(std::count(names.begin(), names.end(),
                                 core::fromTableText(settings.FieldDisplayNames[n])),
                      1)
                << c.name << ": field " << n;
        for (size_t i = 0; i < c.expectedTop.size(); ++i)
            EXPECT_EQ(rows[i].name,
                      core::fromTableText(settings.FieldDisplayNames[c.expectedTop[i]]))
                << c.name << ": row " << i + 1;
    }
}

// The stored file type 1, 2 or 3 picks Delimited, DBase or Csv; any other number, 0 or 7 here,
// falls back to Delimited, and ExportFileTypeOf gives back each format's number.
TEST(ExportList, FileTypeSetting) {
    EXPECT_EQ(exchange::ExportFormatOf(1), ExportFormat::Delimited);
    EXPECT_EQ(exchange::ExportFormatOf(2), ExportFormat::DBase);
    EXPECT_EQ(exchange::ExportFormatOf(3), ExportFormat::Csv);
    EXPECT_EQ(exchange::ExportFormatOf(0), ExportFormat::Delimited);
    EXPECT_EQ(exchange::ExportFormatOf(7), ExportFormat::Delimited);
    for (const ExportFormat f : {ExportFormat::Delimited, ExportFormat::DBase, ExportFormat::Csv})
        EXPECT_EQ(exchange::ExportFormatOf(exchange::ExportFileTypeOf(f)), f);
}

// ---------------------------------------------------------------------------------------------
// The export run

// Stops the run after `stopAfter` records.
class StopAfter : public exchange::ExchangeProgress {
public:
    explicit StopAfter(int64_t stopAfter) : stopAfter_(stopAfter) {}
    // RunExport reports how many records it will write: the empty run gives 0 and the filtered run
    // 3, the records that pass the filter rather than the table's five. total_ stays -1 if this is
    // never called.
    void start(int64_t total) override { total_ = total; }
    // Called with the count written so far; returning false asks the run to stop. With stopAfter
    // 5, calls 1 to 4 return true and call 5 returns false, so the cancelled test sees 5 records
    // written.
    bool advance(int64_t done) override {
        seen_.push_back(done);
        return done < stopAfter_;
    }
    int64_t total_ = -1;
    std::vector<int64_t> seen_;

private:
    int64_t stopAfter_;
};

// Each test gets a new temporary folder holding MASTER.DBF, made with the inventory columns and
// open shared for reading and writing, and an empty out folder where the exports go.
class ExportRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // Exports go into their own folder so that outFolder can show any stray file a run leaves
        // beside its target.
        QDir(folder_.path()).mkpath(QStringLiteral("out"));
        databasePath_ = folder_.filePath(QStringLiteral("MASTER.DBF")).toStdString();
        dbase::Table::create(databasePath_, core::InventoryColumns());
        table_.openFile(databasePath_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    }

    // Appends one record; values are set by 0-based column and any column not listed stays blank.
    void add(const std::vector<std::pair<int, std::string>>& values) {
        table_.insert();
        for (const auto& [field, text] : values)
            table_.setText(field, text);
        table_.post();
    }

    // The two records of the golden files.
    void addSmallTable() {
        // The first record has blanks round the item and quotes inside it, no date and no brand;
        // the second has a comma in the item, a negative quantity, a date and a brand ending in
        // the Windows-1252 byte for e-acute.
        add({{kItem, "  Chair \"A\" "}, {kQuantity, "2"}, {kCost, "1234.5"}, {kWarranty, "Yes"}});
        add({{kItem, "Lamp, brass"},
             {kQuantity, "-1"},
             {kPurchDate, "3/7/1996"},
             {kCost, "12"},
             {kBrand, "Caf\xE9"}});
    }

    QString out(const char* name) const {
        return folder_.filePath(QStringLiteral("out/")) + QString::fromLatin1(name);
    }

    // Labels are the display names of the chosen fields in the same order as fields; firstRow asks
    // for the line of labels.
    ExportJob job(ExportFormat format, const char* name, std::vector<int> fields = kSmallFields,
                  bool firstRow = true) const {
        ExportJob j;
        j.fields = std::move(fields);
        for (const int n : j.fields)
            j.labels.push_back(core::fromTableText(settings_.FieldDisplayNames[n]));
        j.firstRow = firstRow;
        j.format = format;
        j.path = out(name);
        return j;
    }

    // NoProgress lets the run go to the end.
    exchange::ExportResult run(const ExportJob& j) {
        exchange::NoProgress progress;
        return exchange::RunExport(table_, j, progress);
    }

    // The path is turned into local file-name bytes the way Qt would open it.
    std::string bytesOf(const QString& path) const {
        return test_support::readAll(QFile::encodeName(path).toStdString());
    }

    // Lists plain and hidden files by name, so a leftover temporary file shows up in the
    // comparisons.
    QStringList outFolder() const {
        return QDir(folder_.filePath(QStringLiteral("out")))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir folder_;
    core::Settings settings_;
    std::string databasePath_;
    dbase::Table table_;
};

TEST_F(ExportRun, DelimitedTextMatchesTheGoldenFile) {
    addSmallTable();
    const auto result = run(job(ExportFormat::Delimited, "SMALL.TXT"));
    // written counts records, not the line of labels.
    EXPECT_EQ(result.written, 2);
    EXPECT_FALSE(result.cancelled);
    // The item's inner quotes doubled and its blanks dropped; the empty date as "";
    // numbers and dates quoted like text; money with "."; the brand's e-acute as one byte.
    EXPECT_EQ(bytesOf(out("SMALL.TXT")), golden("expected.txt"));
}

TEST_F(ExportRun, SpreadsheetCsvMatchesTheGoldenFileAndReadsBack) {
    addSmallTable();
    run(job(ExportFormat::Csv, "SMALL.CSV"));
    EXPECT_EQ(bytesOf(out("SMALL.CSV")), golden("expected.csv"));

    exchange::CsvReader reader(out("SMALL.CSV"));
    // The CSV export starts with a UTF-8 byte-order mark, which the reader reports.
    EXPECT_EQ(reader.encoding(), exchange::CsvEncoding::Utf8WithMark);
    std::vector<QStringList> records;
    exchange::CsvRecord record;
    while (reader.readRecord(record)) {
        QStringList values;
        for (const exchange::CsvValue& v : record.values)
            values.append(v.text);
        records.push_back(values);
    }
    // The line of labels and the two records.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (QStringList{q("Item"), q("Quantity"), q("Purchase Date"), q("Cost"),
                                       q("Brand"), q("Warranty")}));
    // The stored item's trailing blank does not come back, while its leading blanks and inner
    // quotes do; the date 3/7/1996 comes back as 1996-03-07.
    EXPECT_EQ(records[1],
              (QStringList{q("  Chair \"A\""), q("2"), q(""), q("1234.5"), q(""), q("Yes")}));
    EXPECT_EQ(records[2], (QStringList{q("Lamp, brass"), q("-1"), q("1996-03-07"), q("12"),
                                       q("Caf\u00e9"), q("")}));
}

// With no records the label line is still written when asked for, and the CSV file holds at least
// its byte-order mark; the run still reports a total, 0.
TEST_F(ExportRun, EmptyDatabaseWritesTheFirstLineOrNothing) {
    struct Case {
        ExportFormat format;
        bool firstRow;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {ExportFormat::Delimited, true, "\"Item\",\"Cost\"\r\n"},
        {ExportFormat::Delimited, false, ""},
        {ExportFormat::Csv, true, "\xEF\xBB\xBFItem,Cost\r\n"},
        {ExportFormat::Csv, false, "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        // Every case writes to one name, so each replaces the file of the case before.
        const ExportJob j = job(c.format, "EMPTY", {nItem, nCost}, c.firstRow);
        StopAfter progress(100);
        const auto result = exchange::RunExport(table_, j, progress);
        EXPECT_EQ(result.written, 0);
        EXPECT_EQ(progress.total_, 0);
        EXPECT_EQ(bytesOf(j.path), c.expected) << static_cast<int>(c.format) << c.firstRow;
    }
}

// The records are entered out of alphabetical order and in mixed case; the index on UPPER(ITEM)
// orders them without regard to case, so the expected bytes show the export following the selected
// index, not the order of entry.
TEST_F(ExportRun, FilteredExportWritesTheSearchResultInTheTableOrder) {
    const char* items[] = {"delta", "Alpha", "charlie", "Bravo", "echo"};
    const char* categories[] = {"Books", "Tools", "Books", "Books", "Garden"};
    for (int i = 0; i < 5; ++i)
        add({{kItem, items[i]}, {kCategory, categories[i]}});
    // The index is added with the table open exclusively, then the table is opened shared again as
    // in the other tests.
    table_.close();
    table_.openFile(databasePath_, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    table_.addIndex("NEWINDEX", "UPPER(ITEM)");
    table_.close();
    table_.openFile(databasePath_, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    table_.selectIndex("NEWINDEX");

    ExportJob j = job(ExportFormat::Delimited, "BOOKS.TXT", {nItem}, false);
    // Only records whose Category text is exactly Books pass: delta, charlie and Bravo.
    j.filter = [](const dbase::Record& record) { return record.text(kCategory) == "Books"; };
    StopAfter progress(100);
    const auto result = exchange::RunExport(table_, j, progress);
    EXPECT_EQ(result.written, 3);
    EXPECT_EQ(progress.total_, 3);
    // advance is called once for each written record, counting only those that passed.
    EXPECT_EQ(progress.seen_, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(bytesOf(j.path), "\"Bravo\"\r\n\"charlie\"\r\n\"delta\"\r\n");

    // Without the filter: every record, still in the index's order.
    j.filter = nullptr;
    run(j);
    EXPECT_EQ(bytesOf(j.path),
              "\"Alpha\"\r\n\"Bravo\"\r\n\"charlie\"\r\n\"delta\"\r\n\"echo\"\r\n");
}

TEST_F(ExportRun, DBaseExportReadsBackThroughTheEngine) {
    addSmallTable();
    // A third record with only an item shows how blank values come back from a table.
    add({{kItem, "Nothing else"}});
    const ExportJob j = job(ExportFormat::DBase, "SMALL.DBF");
    EXPECT_EQ(run(j).written, 3);

    dbase::Table back;
    back.openFile(QFile::encodeName(j.path).toStdString(), dbase::ShareMode::Shared,
                  dbase::Access::ReadOnly);
    // Columns in the list's order, named after the catalogue; text as wide as the catalogue
    // says, the others as the engine lays out their kinds. No index.
    ASSERT_EQ(back.fieldCount(), 6);
    // Purchase Date, as the labels call it, is stored as PurchDate: the job's labels do not name
    // the table's columns.
    const std::vector<std::tuple<std::string, char, int, int>> columns = {
        {"Item", 'C', 40, 0}, {"Quantity", 'N', 11, 0}, {"PurchDate", 'D', 8, 0},
        {"Cost", 'N', 20, 4}, {"Brand", 'C', 20, 0},    {"Warranty", 'C', 3, 0}};
    for (int i = 0; i < 6; ++i) {
        const dbase::FieldDef& f = back.field(i);
        EXPECT_EQ(std::tie(f.name, f.type, f.width, f.decimals),
                  std::tie(std::get<0>(columns[static_cast<size_t>(i)]),
                           std::get<1>(columns[static_cast<size_t>(i)]),
                           std::get<2>(columns[static_cast<size_t>(i)]),
                           std::get<3>(columns[static_cast<size_t>(i)])))
            << i;
    }
    EXPECT_FALSE(back.hasProductionIndexFlag());
    // 32-byte header, 32 per column, terminator; records of 1 + 40 + 11 + 8 + 20 + 20 + 3 bytes;
    // the end-of-file byte.
    EXPECT_EQ(std::filesystem::file_size(QFile::encodeName(j.path).toStdString()),
              32u + 6 * 32 + 1 + 3 * 103 + 1);

    std::vector<std::vector<std::string>> records;
    for (back.first(); !back.eof(); back.next()) {
        std::vector<std::string> values;
        for (int i = 0; i < 6; ++i)
            values.push_back(back.text(i));
        // Only the second record, found when records.size() is 1, has a date; the first and third
        // must read as blank.
        EXPECT_TRUE(back.record().isBlank(2) || records.size() == 1) << "date left empty";
        records.push_back(values);
    }
    // Stored as the engine stores typed values; the item keeps its leading blanks (the text
    // format drops them, a table has no quotes to keep them in).
    const std::vector<std::vector<std::string>> expected = {
        {"  Chair \"A\"", "2", "", "1234.5", "", "Yes"},
        {"Lamp, brass", "-1", "3/7/1996", "12", "Caf\xE9", ""},
        {"Nothing else", "", "", "", "", ""},
    };
    EXPECT_EQ(records, expected);
}

// The foreign table has Item but no Cost, so a job asking for Cost fails with dbase::Error in
// every format, and the check comes before the target is made: out stays empty.
TEST_F(ExportRun, MissingColumnIsToldBeforeAnyFileIsMade) {
    const std::string foreign = folder_.filePath(QStringLiteral("FOREIGN.DBF")).toStdString();
    dbase::Table::create(foreign,
                         std::vector<dbase::ColumnDef>{
                             {.name = "Item", .kind = dbase::ColumnKind::Character, .width = 40}});
    dbase::Table other;
    other.openFile(foreign, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
    for (const ExportFormat format :
         {ExportFormat::Delimited, ExportFormat::DBase, ExportFormat::Csv}) {
        exchange::NoProgress progress;
        EXPECT_THROW(exchange::RunExport(other, job(format, "X.DBF", {nItem, nCost}), progress),
                     dbase::Error);
        EXPECT_TRUE(outFolder().isEmpty());
    }
}

// The target is set to MASTER.DBF itself, the table being read; every format must refuse with
// ExchangeError and leave its bytes as they were.
TEST_F(ExportRun, TheOpenDatabaseIsNeverTheTarget) {
    addSmallTable();
    const std::string before = test_support::readAll(databasePath_);
    for (const ExportFormat format :
         {ExportFormat::Delimited, ExportFormat::DBase, ExportFormat::Csv}) {
        ExportJob j = job(format, "");
        j.path = QFile::decodeName(databasePath_.c_str());
        EXPECT_THROW(run(j), exchange::ExchangeError);
        EXPECT_EQ(test_support::readAll(databasePath_), before);
    }
}

// While another handle has the exported table open, a new export to that name fails and the file
// keeps its bytes; once it is closed, the same job replaces it with three records, the one added
// since included.
TEST_F(ExportRun, DBaseTableInUseIsNotReplaced) {
    addSmallTable();
    const ExportJob j = job(ExportFormat::DBase, "SHARED.DBF");
    run(j);
    const std::string before = bytesOf(j.path);
    dbase::Table reader;
    reader.openFile(QFile::encodeName(j.path).toStdString(), dbase::ShareMode::Shared,
                    dbase::Access::ReadOnly);
    add({{kItem, "One more"}});
    EXPECT_THROW(run(j), exchange::ExchangeError);
    EXPECT_EQ(bytesOf(j.path), before);
    reader.close();
    EXPECT_EQ(run(j).written, 3);
}

// The files made beforehand stand for an old table, its index with a lower-case extension, and two
// names a glob pattern would treat as near matches.
TEST_F(ExportRun, ReplacedTableLosesItsOldIndexOnly) {
    addSmallTable();
    for (const char* name : {"OLD[1].DBF", "OLD[1].mdx", "OLD1.MDX", "OLD[1]X.MDX"})
        test_support::writeAll(QFile::encodeName(out(name)).toStdString(), "old");
    // Only OLD[1].mdx goes: the lower-case extension still counts as the index, the brackets are
    // taken literally so OLD1.MDX stays, and OLD[1]X.MDX stays because its base name differs.
    run(job(ExportFormat::DBase, "OLD[1].DBF"));
    // The index of the table it replaced would describe records that are gone; names that a
    // pattern "OLD[1].MDX" would match stay.
    EXPECT_EQ(outFolder(), (QStringList{q("OLD1.MDX"), q("OLD[1].DBF"), q("OLD[1]X.MDX")}));
}

// Others may read an export as they may read any new file of the user's; a replaced file keeps
// the rights it had.
TEST_F(ExportRun, ExportsTakeTheRightsOfANewFileOrOfTheFileTheyReplace) {
    // usual is what a file new in this process gets, MASTER.DBF having just been made; kept adds
    // read for the group and nothing for others.
    addSmallTable();
    const auto usual = QFileInfo(QFile::decodeName(databasePath_.c_str())).permissions();
    const auto kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                      QFile::ReadGroup;
    for (const auto& [format, name] :
         std::vector<std::pair<ExportFormat, const char*>>{{ExportFormat::Delimited, "R.TXT"},
                                                           {ExportFormat::DBase, "R.DBF"},
                                                           {ExportFormat::Csv, "R.CSV"}}) {
        const ExportJob j = job(format, name);
        run(j);
        EXPECT_EQ(QFileInfo(j.path).permissions(), usual) << name;
        QFile::setPermissions(j.path, kept);
        // The second run replaces the file and must carry over the rights set just before.
        run(j);
        EXPECT_EQ(QFileInfo(j.path).permissions(), kept) << name;
    }
}

// A run stopped part-way or cut off by a full disk leaves the file of that name as it was, and
// nothing else in the folder.
TEST_F(ExportRun, CancelledOrFailedRunLeavesTheOldFileWhole) {
    // Twenty records, so a stop after five leaves most of them unwritten.
    for (int i = 0; i < 20; ++i)
        add({{kItem, "Item number " + std::to_string(i)}, {kCost, std::to_string(i) + ".25"}});
    const std::string old = "the old file\r\n";
    for (const auto& [format, name] :
         std::vector<std::pair<ExportFormat, const char*>>{{ExportFormat::Delimited, "OLD.TXT"},
                                                           {ExportFormat::DBase, "OLD.DBF"},
                                                           {ExportFormat::Csv, "OLD.CSV"}}) {
        const ExportJob j = job(format, name);
        const std::string path = QFile::encodeName(j.path).toStdString();
        test_support::writeAll(path, old);

        // The run stops after 5 records: it reports cancelled with 5 written, the old file is
        // untouched and no other file remains in out.
        StopAfter stop(5);
        const auto result = exchange::RunExport(table_, j, stop);
        EXPECT_TRUE(result.cancelled) << name;
        EXPECT_EQ(result.written, 5) << name;
        EXPECT_EQ(test_support::readAll(path), old) << name;
        EXPECT_EQ(outFolder(), QStringList{QString::fromLatin1(name)}) << name;

        // The whole export's size, then every shorter limit.
        const std::string whole = [&] {
            // The full export is made once under another name to learn its size, then removed so
            // the folder checks still see only the one name.
            const ExportJob probe = job(format, "WHOLE");
            run(probe);
            const std::string bytes = bytesOf(probe.path);
            QFile::remove(probe.path);
            return bytes;
        }();
        // Each limit below the full size must make the run fail; dBASE files are tried at 0, 37,
        // 74 and so on, the text formats at every byte count.
        for (size_t limit = 0; limit < whole.size();
             limit += format == ExportFormat::DBase ? 37 : 1) {
            {
                // The block ends cap before the checks, so reading the file and the final run are
                // not limited.
                test_support::FileSizeLimit cap(limit);
                ASSERT_TRUE(cap.ok());
                // Any std::exception counts, whatever layer reports the short write.
                EXPECT_THROW(run(j), std::exception) << name << " cut at " << limit;
            }
            ASSERT_EQ(test_support::readAll(path), old) << name << " cut at " << limit;
            ASSERT_EQ(outFolder(), QStringList{QString::fromLatin1(name)})
                << name << " cut at " << limit;
        }
        // And with room to spare it is replaced.
        run(j);
        EXPECT_EQ(bytesOf(j.path), whole) << name;
        QFile::remove(j.path);
    }
}

} // namespace
