// The import without its windows: delimited text, dBASE and spreadsheet CSV sources into a real
// inventory table with a sort index, the values each field kind makes of what it is given, the
// stops that keep what came before, and what the user is told.

#include "exchange/Importer.h"
#include "exchange/ImportConversion.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "dbase/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

// googletest calls PrintTo to show a QString in failure messages; it is at global scope, beside
// QString, where that lookup finds it.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using exchange::ImportOptions;
using exchange::ImportResult;
using exchange::ImportSource;

// Catalogue numbers of the fields the tests fill.
constexpr int kItem = 1;
// Catalogue numbers, unlike the column positions a dbase::Record takes; records() subtracts one,
// so Quantity 9 is read from column 8.
constexpr int kQuantity = 9;
constexpr int kPurchDate = 10;
constexpr int kCost = 11;
constexpr int kCategory = 12;

// Stops after `limit` records, as a user pressing Exit and answering Yes would.
class StopAfter : public exchange::ExchangeProgress {
public:
    explicit StopAfter(int64_t limit) : limit_(limit) {}
    // Returns false once done reaches limit; with limit 2 the stop test keeps two records.
    bool advance(int64_t done) override { return done < limit_; }

private:
    int64_t limit_;
};

// Each test gets a temporary folder whose MASTER.DBF starts as an empty inventory table.
class ImporterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        database_ = folder_.filePath(QStringLiteral("MASTER.DBF"));
        makeDatabase();
    }

    // An empty inventory database with its sort index.
    void makeDatabase() {
        // The old index file is removed first, so a database made again within a test does not
        // meet the index of the one before; the looping tests call this to start empty.
        QFile::remove(folder_.filePath(QStringLiteral("MASTER.MDX")));
        dbase::Table::create(database_.toStdString(), core::InventoryColumns());
        // Appends must keep the sort index in step, as in a real database.
        dbase::Table table;
        table.openFile(database_.toStdString(), dbase::ShareMode::Exclusive,
                       dbase::Access::ReadWrite);
        // Every appended record must be entered in this index, and verifyIndexes in records()
        // checks that it was.
        table.addIndex("NEWINDEX", "UPPER(CATEGORY)");
    }

    // Writes the bytes as given, with no change of line ends or encoding, and returns the full
    // path.
    QString write(const char* name, const std::string& bytes) {
        const QString path = folder_.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return path;
    }

    // mapping holds, for each source column in order, the catalogue number of the field it fills,
    // 0 for none. A negative stopAfter runs to the end; skipFirst true treats the first line as
    // field names.
    ImportResult run(ImportSource source, const QString& path, std::vector<int> mapping,
                     bool skipFirst = true, int64_t stopAfter = -1) {
        ImportOptions options;
        options.source = source;
        options.sourcePath = path;
        options.databasePath = database_;
        options.mapping = std::move(mapping);
        options.skipFirst = skipFirst;
        if (stopAfter >= 0) {
            // The progress object lives in this branch, which lasts until RunImport returns.
            StopAfter progress(stopAfter);
            return exchange::RunImport(options, progress);
        }
        exchange::NoProgress progress;
        return exchange::RunImport(options, progress);
    }

    // Every record of the database, each as the text of the given fields.
    std::vector<std::vector<std::string>> records(const std::vector<int>& fields) {
        // A second, read-only handle, so the test reads what reached the file.
        dbase::Table table;
        table.openFile(database_.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        // An empty string means the indexes agree with the records, so every test that reads back
        // also checks that the import kept NEWINDEX in step.
        EXPECT_EQ(table.verifyIndexes(), "");
        std::vector<std::vector<std::string>> all;
        for (table.first(); !table.eof(); table.next()) {
            std::vector<std::string> row;
            for (const int field : fields)
                row.push_back(table.record().text(field - 1));
            all.push_back(row);
        }
        return all;
    }

    QTemporaryDir folder_;
    QString database_;
};

using Rows = std::vector<std::vector<std::string>>;

// Delimited values are converted by field kind: a bad value is cut, zeroed or left empty and
// noted, not refused.
TEST_F(ImporterTest, DelimitedLinesBecomeRecordsByFieldKind) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> stored; // Item, Quantity, Purchase Date, Cost
    };
    const Case cases[] = {
        {"all_four",
         "\"Chair\",\"2\",\"12/31/1999\",\"12.5\"",
         {"Chair", "2", "12/31/1999", "12.5"}},
        {"quantity_digits_then_letters", "\"Lamp\",\"12abc\",\"\",\"1\"", {"Lamp", "12", "", "1"}},
        {"empty_quantity_and_cost_stay_empty", "\"Desk\",\"\",\"\",\"\"", {"Desk", "", "", ""}},
        {"quantity_sign_and_blanks", "\"Bin\",\"  -7\",\"\",\"\"", {"Bin", "-7", "", ""}},
        {"date_without_separator", "\"Sofa\",\"1\",\"Dec 31 1999\",\"\"", {"Sofa", "1", "", ""}},
        {"money_exponent", "\"TV\",\"1\",\"1/2/2003\",\"1.5e2\"", {"TV", "1", "1/2/2003", "150"}},
        {"money_not_a_number_is_0", "\"Rug\",\"1\",\"\",\"12,50\"", {"Rug", "1", "", "0"}},
        {"short_line_leaves_the_rest_empty", "\"Vase\"", {"Vase", "", "", ""}},
        {"surplus_values_dropped",
         "\"Box\",\"3\",\"\",\"4\",\"extra\",\"more\"",
         {"Box", "3", "", "4"}},
        {"doubled_quote_is_one",
         "\"Chair \"\"A\"\"\",\"1\",\"\",\"\"",
         {"Chair \"A\"", "1", "", ""}},
        {"leading_blanks_kept", "\"  Clock\",\"1\",\"\",\"\"", {"  Clock", "1", "", ""}},
    };
    std::string file = "\"Item\",\"Quantity\",\"Purchase Date\",\"Cost\"\r\n\r\n";
    for (const Case& c : cases)
        file += c.line + "\r\n\r\n"; // a blank line after each: no record
    const ImportResult result =
        run(ImportSource::Delimited, write("in.txt", file), {kItem, kQuantity, kPurchDate, kCost});

    ASSERT_TRUE(result.completed) << result.failure.toStdString();
    // Blank lines make no records: 11 cases, 11 records.
    EXPECT_EQ(result.imported, std::size(cases));
    // Read in record order through a second table with no index selected.
    const Rows stored = records({kItem, kQuantity, kPurchDate, kCost});
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(stored[i], cases[i].stored) << cases[i].name;
    // "12abc" lost its letters; "12,50" became 0; "Dec 31 1999" was no date. The header is
    // line 1 and each case stands two lines below the one before.
    EXPECT_EQ(result.cut.count, 1);
    EXPECT_EQ(result.cut.lines, (std::vector<int64_t>{5}));
    EXPECT_EQ(result.zeroed.lines, (std::vector<int64_t>{15}));
    EXPECT_EQ(result.leftEmpty.lines, (std::vector<int64_t>{11}));
}

// With skipFirst false the line that would hold names is imported as a record.
TEST_F(ImporterTest, TheFirstLineIsARecordWhenNotSkipped) {
    const QString path = write("in.txt", "\"First\"\r\n\"Second\"\r\n");
    ASSERT_TRUE(run(ImportSource::Delimited, path, {kItem}, false).completed);
    EXPECT_EQ(records({kItem}), (Rows{{"First"}, {"Second"}}));
}

TEST_F(ImporterTest, UnmappedFieldsAreNotStored) {
    const QString path = write("in.txt", "\"a\",\"b\"\r\n\"Chair\",\"Books\"\r\n");
    // Mapping 0 for the first column drops its value, so Item stays empty.
    ASSERT_TRUE(run(ImportSource::Delimited, path, {0, kCategory}).completed);
    EXPECT_EQ(records({kItem, kCategory}), (Rows{{"", "Books"}}));
}

// Alone with the database the import appends in blocks; while the program has it open (as it
// does while its grid shows it) record by record. Either way a stop keeps what came before.
TEST_F(ImporterTest, ABadDateStopsTheImportAndKeepsTheRecordsBeforeIt) {
    const QString path = write("in.txt", "\"Item\",\"Date\"\r\n"
                                         "\"One\",\"1/2/2003\"\r\n"
                                         "\"Two\",\"\"\r\n"
                                         "\"Three\",\"13/45/1999\"\r\n"
                                         "\"Four\",\"1/1/2000\"\r\n");
    // The import runs once alone with the database and once while a second handle holds it open
    // for reading and writing, each time on a database made anew.
    for (const bool heldByTheProgram : {false, true}) {
        makeDatabase();
        dbase::Table grid;
        if (heldByTheProgram)
            grid.openFile(database_.toStdString(), dbase::ShareMode::Shared,
                          dbase::Access::ReadWrite);
        const ImportResult result = run(ImportSource::Delimited, path, {kItem, kPurchDate});
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.imported, 2);
        EXPECT_EQ(result.stoppedAt, 4);
        EXPECT_EQ(result.failure, QStringLiteral("'13/45/1999' is not a valid date"));
        // "Three" was being filled: it is dropped whole, and the table stays usable.
        EXPECT_EQ(records({kItem}), (Rows{{"One"}, {"Two"}})) << heldByTheProgram;
        EXPECT_EQ(exchange::DescribeImport(result, ImportSource::Delimited).text,
                  QStringLiteral("'13/45/1999' is not a valid date\n\n"
                                 "The import stopped at line 4.  2 records were imported."));
        if (heldByTheProgram) {
            // The open handle sees the two appended records once refreshed.
            grid.refresh();
            EXPECT_EQ(grid.recordCount(), 2u);
        }
    }
}

TEST_F(ImporterTest, CutAndZeroedValuesAreToldAfterImportComplete) {
    // Both long items keep their first 40 characters; "lots" and "1e30" in Cost are stored as 0.
    const std::string longItem(45, 'x'); // Item holds 40
    const std::string longerThanAnyValue(300, 'y');
    std::string file = "\"Item\",\"Cost\"\r\n";
    file += "\"" + longItem + "\",\"1\"\r\n";
    file += "\"ok\",\"lots\"\r\n";
    file += "\"" + longerThanAnyValue + "\",\"2\"\r\n";
    file += "\"ok\",\"1e30\"\r\n";
    const QString path = write("in.txt", file);
    const ImportResult result = run(ImportSource::Delimited, path, {kItem, kCost});
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(
        records({kItem, kCost}),
        (Rows{{std::string(40, 'x'), "1"}, {"ok", "0"}, {std::string(40, 'y'), "2"}, {"ok", "0"}}));
    const exchange::ImportMessage message =
        exchange::DescribeImport(result, ImportSource::Delimited);
    EXPECT_EQ(message.caption, QStringLiteral("Ok"));
    EXPECT_EQ(message.text,
              QStringLiteral("Import Complete.\n\n"
                             "2 values were cut to fit their fields (lines 2, 4).\n"
                             "2 values were not numbers their fields hold and were stored as 0 "
                             "(lines 3, 5)."));
}

TEST_F(ImporterTest, NothingToTellIsJustImportComplete) {
    const ImportResult result =
        run(ImportSource::Delimited, write("in.txt", "\"Item\"\r\n\"Chair\"\r\n"), {kItem});
    // With nothing cut, zeroed or left empty the message is only its first sentence.
    EXPECT_EQ(exchange::DescribeImport(result, ImportSource::Delimited).text,
              QStringLiteral("Import Complete."));
}

TEST_F(ImporterTest, AStopKeepsWhatWasImported) {
    const QString path = write("in.txt", "\"Item\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n");
    const ImportResult result = run(ImportSource::Delimited, path, {kItem}, true, 2);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(records({kItem}), (Rows{{"1"}, {"2"}}));
    const exchange::ImportMessage message =
        exchange::DescribeImport(result, ImportSource::Delimited);
    // A stop reports only the count, with no line.
    EXPECT_EQ(message.text, QStringLiteral("The import was stopped.  2 records were imported."));
}

TEST_F(ImporterTest, ADatabaseHeldBySomeoneElseImportsNothingAndSaysSo) {
    // Another handle opens the database exclusively, so the import cannot open it; it is closed
    // before records() reads the table.
    dbase::Table holder;
    holder.openFile(database_.toStdString(), dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    const ImportResult result =
        run(ImportSource::Delimited, write("in.txt", "\"Item\"\r\n\"Chair\"\r\n"), {kItem});
    holder.close();
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.imported, 0);
    EXPECT_FALSE(result.failure.isEmpty());
    const QString text = exchange::DescribeImport(result, ImportSource::Delimited).text;
    // The failure text comes first, then this sentence.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nNothing was imported."))) << text.toStdString();
    EXPECT_TRUE(records({kItem}).empty());
}

// The file may grow no further part-way (a full disk): what is told is what the file holds,
// whole records only, and the line of the first record it does not.
TEST_F(ImporterTest, AFullDiskKeepsTheWholeRecordsWrittenAndSaysHowMany) {
    std::string file = "\"Item\"\r\n";
    for (int i = 1; i <= 4000; ++i)
        file += "\"Item " + std::to_string(i) + "\"\r\n";
    const QString path = write("in.txt", file);
    for (const bool heldByTheProgram : {false, true}) {
        makeDatabase();
        dbase::Table grid;
        if (heldByTheProgram)
            grid.openFile(database_.toStdString(), dbase::ShareMode::Shared,
                          dbase::Access::ReadWrite);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit full = old;
        // The database may grow 2000 * 671 bytes beyond its present size, room for some but not
        // all of the 4000 records, as the checks below require.
        full.rlim_cur = static_cast<rlim_t>(QFileInfo(database_).size()) + 2000 * 671;
        // A process writing past RLIMIT_FSIZE gets SIGXFSZ, which by default ends it; with the
        // signal ignored the write fails instead, as on a full disk.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        const ImportResult result = run(ImportSource::Delimited, path, {kItem});
        // The limit and the handler are put back at once, before anything else is written.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);

        EXPECT_FALSE(result.completed);
        EXPECT_FALSE(result.failure.isEmpty());
        EXPECT_GT(result.imported, 0) << heldByTheProgram;
        EXPECT_LT(result.imported, 4000) << heldByTheProgram;
        dbase::Table table;
        table.openFile(database_.toStdString(), dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        // The file holds exactly the records reported.
        EXPECT_EQ(table.recordCount(), static_cast<uint32_t>(result.imported));
        table.last();
        // The source numbers its items from 1, so the last record's item shows that the records
        // kept are the first ones, in order.
        EXPECT_EQ(table.record().text(kItem - 1), "Item " + std::to_string(result.imported));
        EXPECT_EQ(result.stoppedAt, result.imported + 2); // the names are line 1
    }
}

TEST_F(ImporterTest, AMissingSourceImportsNothingAndSaysWhy) {
    const ImportResult result =
        run(ImportSource::Delimited, folder_.filePath(QStringLiteral("gone.txt")), {kItem});
    EXPECT_FALSE(result.completed);
    // The failure names the missing file.
    EXPECT_TRUE(result.failure.contains(QStringLiteral("gone.txt")));
}

// Each dBASE value is converted by its column's type, and the 50-character name is cut to Item's
// 40.
TEST_F(ImporterTest, EveryRowOfADBaseTableIsImported) {
    const std::string source = folder_.filePath(QStringLiteral("SOURCE.DBF")).toStdString();
    dbase::Table::create(source, std::vector<dbase::ColumnDef>{
                                     {"NAME", dbase::ColumnKind::Character, 60},
                                     {"COUNT", dbase::ColumnKind::Integer},
                                     {"BOUGHT", dbase::ColumnKind::Date},
                                     {"PRICE", dbase::ColumnKind::Float},
                                 });
    {
        dbase::Table table;
        table.openFile(source, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        table.insert();
        table.setText(0, std::string(50, 'n')); // longer than Item
        table.setInteger(1, 4);
        table.setDate(2, {2003, 1, 2});
        table.setNumber(3, 9.75);
        table.post();
        table.insert(); // every value empty: a record all the same
        table.post();
    }
    // Source columns map in order: NAME to Item, COUNT to Quantity, BOUGHT to Purchase Date, PRICE
    // to Cost.
    const ImportResult result = run(ImportSource::DBase, QString::fromStdString(source),
                                    {kItem, kQuantity, kPurchDate, kCost});
    ASSERT_TRUE(result.completed) << result.failure.toStdString();
    EXPECT_EQ(result.imported, 2);
    // The date comes back as m/d/yyyy text, and the all-empty row stays empty in every field,
    // numbers included.
    EXPECT_EQ(records({kItem, kQuantity, kPurchDate, kCost}),
              (Rows{{std::string(40, 'n'), "4", "1/2/2003", "9.75"}, {"", "", "", ""}}));
    // A dBASE source is told by row, counting records from 1, not by line.
    EXPECT_EQ(exchange::DescribeImport(result, ImportSource::DBase).text,
              QStringLiteral("Import Complete.\n\n"
                             "1 value was cut to fit its field (row 1)."));
}

// The open database chosen as the source: only the rows it had when the run began are read,
// or the run would read its own new records for ever.
TEST_F(ImporterTest, ADatabaseImportedIntoItselfIsReadOnce) {
    ASSERT_TRUE(
        run(ImportSource::Delimited, write("in.txt", "\"I\"\r\n\"a\"\r\n\"b\"\r\n"), {kItem})
            .completed);
    // Every field maps to itself, so the table's rows are copied onto its own end.
    std::vector<int> all;
    for (int k = 1; k <= core::kFieldCount; ++k)
        all.push_back(k);
    const ImportResult result = run(ImportSource::DBase, database_, all);
    ASSERT_TRUE(result.completed) << result.failure.toStdString();
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(records({kItem}), (Rows{{"a"}, {"b"}, {"a"}, {"b"}}));
}

// A CSV file is checked before anything is stored: one refused value anywhere and no record is
// imported. Values a delimited file would have cut or zeroed, such as "12abc" and "12,50", are
// refused here.
TEST_F(ImporterTest, ACsvFileWithARefusedValueImportsNothing) {
    const std::string csv = "Item,Quantity,Date,Cost\r\n"
                            "Chair,2,1999-12-31,10\r\n"
                            "Lamp,12abc,,1\r\n" // line 3, column 2
                            + std::string(41, 'x') +
                            ",1,,\r\n"                         // line 4, column 1
                            "Sofa,1,Dec 31 1999,\r\n"          // line 5, column 3
                            "Desk,1,,12,50\r\n"                // line 6, column 5
                            "\"Caf\xC3\xA9 \xCE\xA9\",1,,\r\n" // line 7, column 1: no omega in 1252
                            "Rug,1,,1.2.3\r\n";                // line 8, column 4
    const ImportResult result =
        run(ImportSource::Csv, write("in.csv", csv), {kItem, kQuantity, kPurchDate, kCost});
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.imported, 0);
    EXPECT_TRUE(records({kItem}).empty());
    std::vector<std::pair<int64_t, int>> where;
    for (const exchange::CsvRefusal& refusal : result.refusals)
        where.emplace_back(refusal.line, refusal.column);
    EXPECT_EQ(where, (std::vector<std::pair<int64_t, int>>{
                         {3, 2}, {4, 1}, {5, 3}, {6, 5}, {7, 1}, {8, 4}}));
    const exchange::ImportMessage message = exchange::DescribeImport(result, ImportSource::Csv);
    // The caption is Error here, against Ok for a completed import.
    EXPECT_EQ(message.caption, QStringLiteral("Error"));
    EXPECT_TRUE(message.text.startsWith(
        QStringLiteral("Nothing was imported: 6 values cannot be stored as they stand.\n\n"
                       "Line 3, column 2: \"12abc\" is not a whole number.\n")))
        << message.text.toStdString();
}

TEST_F(ImporterTest, ALongListOfRefusalsIsCut) {
    // Bare \n line ends; every "x" is refused as not a whole number.
    std::string csv = "Quantity\n";
    for (int i = 0; i < 25; ++i)
        csv += "x\n";
    const ImportResult result = run(ImportSource::Csv, write("in.csv", csv), {kQuantity});
    EXPECT_EQ(result.refusedCount, 25);
    // refusedCount counts all 25 while only kRefusalsKept are kept; the message tells the rest as
    // "and 5 more".
    EXPECT_EQ(result.refusals.size(), ImportResult::kRefusalsKept);
    EXPECT_TRUE(exchange::DescribeImport(result, ImportSource::Csv)
                    .text.endsWith(QStringLiteral("\nand 5 more.")));
}

TEST_F(ImporterTest, ACsvFileInWindows1252WithIsoDatesIsImported) {
    // Semicolons and a byte that is no UTF-8: what a spreadsheet writes in Western Europe.
    // Empty numbers stay empty: nothing is made up for them.
    const std::string csv = "Item;Date;Cost;Quantity\r\n"
                            "Caf\xE9 table;1999-12-31;1234.5;3\r\n"
                            "\"Desk; oak\";12/31/1999;;\r\n";
    // The semicolon is found as the separator and byte E9 read as Windows-1252 e-acute; both
    // 1999-12-31 and 12/31/1999 are stored as 12/31/1999.
    const ImportResult result =
        run(ImportSource::Csv, write("in.csv", csv), {kItem, kPurchDate, kCost, kQuantity});
    ASSERT_TRUE(result.completed) << result.failure.toStdString();
    EXPECT_EQ(records({kItem, kPurchDate, kCost, kQuantity}),
              (Rows{{"Caf\xE9 table", "12/31/1999", "1234.5", "3"},
                    {"Desk; oak", "12/31/1999", "", ""}}));
}

// What the export put behind an apostrophe, so that a spreadsheet would not run it, comes
// back without it; an apostrophe of the text's own stays.
TEST_F(ImporterTest, TheApostropheBeforeAFormulaIsTakenAway) {
    // One apostrophe goes before "=1+1" and "-3"; in "''=x" only the first goes; before "plain" it
    // stays.
    const std::string csv = "Item\r\n'=1+1\r\n''=x\r\n'plain\r\n'-3\r\n";
    ASSERT_TRUE(run(ImportSource::Csv, write("in.csv", csv), {kItem}).completed);
    EXPECT_EQ(records({kItem}), (Rows{{"=1+1"}, {"'=x"}, {"'plain"}, {"-3"}}));
}

TEST_F(ImporterTest, CsvFieldNamesComeFromTheFirstLine) {
    // A byte-order mark, then names separated by tabs, the last one empty.
    const exchange::ImportFieldList list = exchange::ReadCsvFields(
        write("in.csv", "\xEF\xBB\xBFName\tA very long field name indeed\t\r\n1\t2\t3\r\n"));
    // Names are cut to 20 characters and an empty name becomes "<BLANK FIELD>".
    EXPECT_EQ(list.names,
              (std::vector<QString>{QStringLiteral("Name"), QStringLiteral("A very long field na"),
                                    QStringLiteral("<BLANK FIELD>")}));
    EXPECT_EQ(list.separator, QLatin1Char('\t'));
    EXPECT_EQ(list.encoding, exchange::CsvEncoding::Utf8WithMark);
    // An empty file has no line of names and is refused.
    EXPECT_THROW(exchange::ReadCsvFields(write("empty.csv", "")), exchange::ExchangeError);
}

// Blanks round the text and a sign are accepted; value holds the leading digits even when the text
// is not whole, so "12abc" and "1.9" give 12 and 1; empty reads as a whole 0; anything outside
// int32 sets overflow with value 0.
TEST(ImportConversion, WholeNumbers) {
    struct Case {
        const char* text;
        int32_t value;
        bool whole;
        bool overflow;
    };
    const Case cases[] = {
        {"", 0, true, false},
        {"42", 42, true, false},
        {"  -7 ", -7, true, false},
        {"+3", 3, true, false},
        {"12abc", 12, false, false},
        {"1.9", 1, false, false},
        {"abc", 0, false, false},
        {"-", 0, false, false},
        {"2147483647", 2147483647, true, false},
        {"-2147483648", -2147483647 - 1, true, false},
        {"2147483648", 0, false, true},
        {"99999999999999999999", 0, false, true},
    };
    for (const Case& c : cases) {
        const exchange::WholeNumberReading reading = exchange::ReadWholeNumber(c.text);
        EXPECT_EQ(reading.value, c.value) << c.text;
        EXPECT_EQ(reading.whole, c.whole) << c.text;
        EXPECT_EQ(reading.overflow, c.overflow) << c.text;
    }
}

// Dates follow the given format, m/d/yyyy, and " 1/2/03 " gives 2003. NotADate is text of the
// wrong shape, Invalid the right shape with an impossible month or day, and yyyy-mm-dd is read
// only when iso is true.
TEST(ImportConversion, Dates) {
    using exchange::DateKind;
    struct Case {
        const char* text;
        bool iso;
        DateKind kind;
        dbase::Date date;
    };
    const Case cases[] = {
        {"12/31/1999", false, DateKind::Date, {1999, 12, 31}},
        {" 1/2/03 ", false, DateKind::Date, {2003, 1, 2}},
        {"", false, DateKind::Empty, {}},
        {"Dec 31 1999", false, DateKind::NotADate, {}},
        {"12/31/1999a", false, DateKind::NotADate, {}},
        {"19991231", false, DateKind::NotADate, {}},
        {"13/45/1999", false, DateKind::Invalid, {}},
        {"2/30/2000", false, DateKind::Invalid, {}},
        {"1999-12-31", false, DateKind::NotADate, {}},
        {"1999-12-31", true, DateKind::Date, {1999, 12, 31}},
        {"1999-02-30", true, DateKind::Invalid, {}},
    };
    const dbase::DateFormat format; // m/d/yyyy with "/"
    for (const Case& c : cases) {
        const exchange::DateReading reading = exchange::ReadDate(c.text, format, c.iso);
        EXPECT_EQ(reading.kind, c.kind) << c.text;
        EXPECT_EQ(reading.date, c.date) << c.text;
    }
}

TEST(ImportNotes, EachLineIsListedOnceAndTheRestAsMore) {
    struct Case {
        std::vector<int64_t> noted;
        std::vector<int64_t> lines;
        bool more;
    };
    const Case cases[] = {
        {{2, 2}, {2}, false},
        {{2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}, false},
        {{2, 3, 4, 5, 6, 6}, {2, 3, 4, 5, 6}, false},
        {{2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6}, true},
    };
    for (const Case& c : cases) {
        exchange::ValueNotes notes;
        for (const int64_t line : c.noted)
            notes.note(line);
        EXPECT_EQ(notes.count, static_cast<int64_t>(c.noted.size()));
        EXPECT_EQ(notes.lines, c.lines);
        EXPECT_EQ(notes.moreLines, c.more);
    }
}

// Row r stands for inventory field r + 1; rowField gives the source field shown there (-1 for
// none) and rowUsed its Yes. Source 1 sits in row 1, so mapping[1] is 1; source 0 in row 5 gives
// mapping[0] 5; source 2's row is No and source 3's row 23 has no field, so both map to 0.
TEST(ImportMapping, RowsTieFieldsToInventoryFields) {
    std::vector<int> rowField(22, -1);
    std::vector<bool> rowUsed(22, false);
    // Two fields of the same name ("<BLANK FIELD>", say) each go where they stand.
    rowField[0] = 1;
    rowUsed[0] = true;
    rowField[4] = 0;
    rowUsed[4] = true;
    rowField[5] = 2;       // USE "No"
    rowField.push_back(3); // row 23: never imported
    rowUsed.push_back(true);
    EXPECT_EQ(exchange::BuildMapping(4, rowField, rowUsed), (std::vector<int>{5, 1, 0, 0}));
}

} // namespace
