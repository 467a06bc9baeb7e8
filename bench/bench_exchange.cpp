// bench_exchange: how fast records leave and enter an inventory database.
//
//   bench_exchange FOLDER [N]     writes N records (default 1,000,000) of 22 values as
//                                 delimited text and as spreadsheet CSV in FOLDER, reads each
//                                 back, and reads each file's bytes once as the reference
//   bench_exchange export TABLE FORMAT OUT
//                                 exports every field of every record of TABLE, in the order
//                                 of its NEWINDEX tag, to OUT; FORMAT is text, csv or dbf
//   bench_exchange import FORMAT SOURCE DATABASE
//                                 makes DATABASE an empty inventory table with the program's
//                                 default sort index and imports SOURCE into it, each import
//                                 field into the field of its place (text and csv: the first
//                                 line holds names)
//   bench_exchange replace TABLE FROM TO
//                                 search and replace of the Brand FROM by TO over every record,
//                                 without confirmation, the sort index dropped and rebuilt
//
// Each result is one tab-separated line: name, records, seconds, bytes. The records look like
// an inventory's: short texts, numbers, dates, some values with quotes, commas and accented
// letters, so that the quoting paths are taken as often as in a real export.

#include "InventoryRecords.h"

#include "core/Cp1252.h"
#include "core/FieldCatalogue.h"
#include "core/Settings.h"
#include "core/SortKey.h"
#include "dbase/Table.h"
#include "exchange/CsvReader.h"
#include "exchange/CsvWriter.h"
#include "exchange/DelimitedReader.h"
#include "exchange/DelimitedWriter.h"
#include "exchange/Exporter.h"
#include "exchange/Importer.h"
#include "exchange/SearchReplace.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Every record has this many values, and the readers are asked for the same number, so what is
// written and what is read back stay aligned.
constexpr size_t kValues = 22;

// Uses the steady clock, so changes to the wall clock during a run do not change the measured
// seconds.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Prints one result line and flushes at once, so a script reading the pipe sees each figure as
// soon as it is measured, even if a later step throws.
void report(const char* name, uint32_t records, double seconds, qint64 bytes) {
    std::printf("%s\t%u\t%.3f\t%lld\n", name, records, seconds, static_cast<long long>(bytes));
    std::fflush(stdout);
}

// Overwrites the kValues slots of a vector that must already have that size. The kind of value
// depends on the column modulo 4: a text that may hold quotes, a comma or an accented byte; the
// record and column numbers, such as "7-5" for record 7, column 5; a decimal number; or a date.
// For example, if below(9) gives 3 and below(10) gives 6, the date is "04/16/2003".
void makeRecord(bench::Random& random, uint32_t n, std::vector<std::string>& values) {
    static const char* const texts[] = {"Chair \"A\"", "Desk, oak", "Lamp", "Caf\xE9 table",
                                        "Sofa",        "Clock",     "TV",   "Book shelf"};
    for (size_t i = 0; i < kValues; ++i) {
        std::string& v = values[i];
        switch (i % 4) {
        case 0:
            v = texts[random.below(8)];
            break;
        case 1:
            v = std::to_string(n) + "-" + std::to_string(i);
            break;
        case 2:
            v = std::to_string(random.below(100000)) + "." + std::to_string(random.below(100));
            break;
        default:
            // When chance(10) is true the date stays empty, so the writers and readers also handle
            // empty fields.
            v = random.chance(10) ? std::string()
                                  : "0" + std::to_string(1 + random.below(9)) + "/1" +
                                        std::to_string(random.below(10)) + "/2003";
        }
    }
}

// Returns the size of the finished file. The byte column of each result line is taken from here,
// not from the writer.
qint64 fileSize(const QString& path) {
    return QFile(path).size();
}

// Reads the whole file once in 64 KB blocks and does nothing with the data. It gives a floor for
// what the parsing readers cost. The measured time includes opening the file.
void referenceRead(const char* name, const QString& path, uint32_t records) {
    const auto start = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    std::vector<char> block(64 * 1024);
    qint64 total = 0;
    // The loop stops at end of file (0) and also on a read error (-1), so an error shows up only
    // as a smaller byte total.
    for (qint64 got; (got = file.read(block.data(), static_cast<qint64>(block.size()))) > 0;)
        total += got;
    report(name, records, secondsSince(start), total);
}

// Uses the same seed as csv(), so both files hold identical values and their timings can be
// compared.
void delimited(const QString& path, uint32_t count) {
    std::vector<std::string> values(kValues);
    bench::Random random(bench::kTableSeed);
    auto start = Clock::now();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot create " + path.toStdString());
        exchange::DelimitedWriter writer(file);
        for (uint32_t n = 1; n <= count; ++n) {
            makeRecord(random, n, values);
            writer.writeLine(values);
        }
        writer.flush();
    }
    report("delimited_write", count, secondsSince(start), fileSize(path));

    referenceRead("delimited_reference_read", path, count);

    start = Clock::now();
    exchange::DelimitedReader reader(path);
    exchange::DelimitedRecord record;
    uint32_t read = 0;
    while (!reader.atEnd())
        if (reader.ReadInAsciiRecord(kValues, record)) ++read;
    if (read != count) throw std::runtime_error("delimited: records lost");
    report("delimited_read", read, secondsSince(start), fileSize(path));
}

// Converts each value from table text to a QString inside the timed loop, so csv_write includes
// that conversion and delimited_write does not.
void csv(const QString& path, uint32_t count) {
    std::vector<std::string> values(kValues);
    QStringList texts;
    bench::Random random(bench::kTableSeed);
    auto start = Clock::now();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot create " + path.toStdString());
        exchange::CsvWriter writer(file);
        for (uint32_t n = 1; n <= count; ++n) {
            makeRecord(random, n, values);
            texts.clear();
            for (const std::string& v : values)
                texts.append(core::fromTableText(v));
            writer.writeRecord(texts);
        }
        writer.flush();
    }
    report("csv_write", count, secondsSince(start), fileSize(path));

    referenceRead("csv_reference_read", path, count);

    start = Clock::now();
    exchange::CsvReader reader(path);
    exchange::CsvRecord record;
    uint32_t read = 0;
    while (reader.readRecord(record))
        ++read;
    if (read != count) throw std::runtime_error("csv: records lost");
    report("csv_read", read, secondsSince(start), fileSize(path));
}

// Maps a format word to an export format and throws for any word other than text, csv or dbf.
exchange::ExportFormat formatNamed(const std::string& name) {
    if (name == "text") return exchange::ExportFormat::Delimited;
    if (name == "csv") return exchange::ExportFormat::Csv;
    if (name == "dbf") return exchange::ExportFormat::DBase;
    throw std::runtime_error("unknown format " + name + " (text, csv or dbf)");
}

// Selects the NEWINDEX tag when the table has one. Otherwise the table stays in whatever order
// openFile leaves it. Write access is requested even when the table is only exported.
void openInOrder(dbase::Table& table, const std::string& path, dbase::ShareMode share) {
    table.openFile(path, share, dbase::Access::ReadWrite);
    for (const dbase::IndexDefinition& tag : table.indexes())
        if (tag.name == "NEWINDEX") table.selectIndex(tag.name);
}

int exportTable(const std::string& tablePath, const std::string& format, const QString& out) {
    dbase::Table table;
    openInOrder(table, tablePath, dbase::ShareMode::Shared);
    exchange::ExportJob job;
    // Exports fields 1 through kFieldCount in catalogue order, each labelled with its default
    // caption.
    for (int n = 1; n <= core::kFieldCount; ++n) {
        job.fields.push_back(n);
        job.labels.push_back(core::fromTableText(core::DefaultCaption(n)));
    }
    job.format = formatNamed(format);
    job.path = out;
    exchange::NoProgress progress;
    const auto start = Clock::now();
    const exchange::ExportResult result = exchange::RunExport(table, job, progress);
    report(("export_" + format).c_str(), static_cast<uint32_t>(result.written), secondsSince(start),
           fileSize(out));
    return 0;
}

int importFile(const std::string& format, const QString& source, const std::string& database) {
    // Creates the table, then adds the default sort index in a block of its own. The Table closes
    // at the end of the block, before RunImport opens the database by its path.
    dbase::Table::create(database, core::InventoryColumns());
    {
        dbase::Table table;
        table.openFile(database, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        table.addIndex("NewIndex", core::BuildSortString(core::Settings{}.SortLevels));
    }
    exchange::ImportOptions options;
    // Only "text" and "csv" are tested. Any other word, including a misspelling, is treated as a
    // dBASE source.
    options.source = format == "text"  ? exchange::ImportSource::Delimited
                     : format == "csv" ? exchange::ImportSource::Csv
                                       : exchange::ImportSource::DBase;
    options.sourcePath = source;
    options.databasePath = QFile::decodeName(database.c_str());
    options.skipFirst = true;
    // Maps import field n to database field n, so the source must list its fields in catalogue
    // order.
    for (int n = 1; n <= core::kFieldCount; ++n)
        options.mapping.push_back(n);
    exchange::NoProgress progress;
    const auto start = Clock::now();
    const exchange::ImportResult result = exchange::RunImport(options, progress);
    // The time is taken before the failure check and the verification, so neither is included in
    // the figure.
    const double seconds = secondsSince(start);
    if (!result.failure.isEmpty())
        throw std::runtime_error("import: " + result.failure.toStdString());
    report(("import_" + format).c_str(), static_cast<uint32_t>(result.imported), seconds,
           fileSize(source));
    dbase::Table check;
    check.openFile(database, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
    // Reopens the database read-only and requires the record count to match the import count and
    // the index check to report nothing.
    if (check.recordCount() != result.imported || !check.verifyIndexes().empty())
        throw std::runtime_error("import: the database does not hold what was imported");
    return 0;
}

int replace(const std::string& tablePath, const QString& from, const QString& to) {
    constexpr int kBrand = 2; // catalogue number
    // Checks the FROM and TO values for the Brand field first. Any alternative other than
    // ReplaceValues ends the run before the table is opened.
    const auto values = exchange::ReadReplaceValues(kBrand, from, to, dbase::DateFormat{});
    if (!std::holds_alternative<exchange::ReplaceValues>(values))
        throw std::runtime_error("replace: the values are refused");
    dbase::Table table;
    // Opened exclusively, because the run drops and rebuilds the sort index.
    openInOrder(table, tablePath, dbase::ShareMode::Exclusive);
    exchange::NoProgress progress;
    const auto start = Clock::now();
    exchange::SearchReplace run(table, std::get<exchange::ReplaceValues>(values));
    run.run(core::BuildSortString(core::Settings{}.SortLevels), progress);
    const double seconds = secondsSince(start);
    // Uses its own layout rather than report(): the second column is records processed and the
    // last column is records changed, not bytes.
    std::printf("replace\t%lld\t%.3f\t%lld\n", static_cast<long long>(run.counts().processed),
                seconds, static_cast<long long>(run.counts().changed));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The usage message names only the folder form. The other modes are chosen by the word in
    // argv[1].
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_exchange FOLDER [N]\n");
        return 2;
    }
    const std::string mode = argv[1];
    try {
        // Each mode needs exactly five arguments. A mode word with any other count falls through
        // and is taken as the FOLDER of the default run.
        if (mode == "export" && argc == 5)
            return exportTable(argv[2], argv[3], QFile::decodeName(argv[4]));
        if (mode == "import" && argc == 5)
            return importFile(argv[2], QFile::decodeName(argv[3]), argv[4]);
        if (mode == "replace" && argc == 5)
            return replace(argv[2], QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_exchange: %s\n", e.what());
        return 1;
    }
    const QString folder = QFile::decodeName(argv[1]);
    // If the count is not a number, strtoul gives 0. Zero records are then written and read, and
    // the loss checks still pass.
    const uint32_t count =
        argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000u;
    try {
        delimited(folder + QStringLiteral("/EXPORT.TXT"), count);
        csv(folder + QStringLiteral("/EXPORT.CSV"), count);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_exchange: %s\n", e.what());
        return 1;
    }
    return 0;
}
