// bench_exchange: how fast the two text formats are written and read back.
//
//   bench_exchange FOLDER [N]     writes N records (default 1,000,000) of 22 values as
//                                 delimited text and as spreadsheet CSV in FOLDER, reads each
//                                 back, and reads each file's bytes once as the reference
//
// Each result is one tab-separated line: name, records, seconds, bytes. The records look like
// an inventory's: short texts, numbers, dates, some values with quotes, commas and accented
// letters, so that the quoting paths are taken as often as in a real export.

#include "InventoryRecords.h"

#include "core/Cp1252.h"
#include "exchange/CsvReader.h"
#include "exchange/CsvWriter.h"
#include "exchange/DelimitedReader.h"
#include "exchange/DelimitedWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kValues = 22;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* name, uint32_t records, double seconds, qint64 bytes) {
    std::printf("%s\t%u\t%.3f\t%lld\n", name, records, seconds, static_cast<long long>(bytes));
    std::fflush(stdout);
}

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
            v = random.chance(10) ? std::string()
                                  : "0" + std::to_string(1 + random.below(9)) + "/1" +
                                        std::to_string(random.below(10)) + "/2003";
        }
    }
}

qint64 fileSize(const QString& path) {
    return QFile(path).size();
}

void referenceRead(const char* name, const QString& path, uint32_t records) {
    const auto start = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    std::vector<char> block(64 * 1024);
    qint64 total = 0;
    for (qint64 got; (got = file.read(block.data(), static_cast<qint64>(block.size()))) > 0;)
        total += got;
    report(name, records, secondsSince(start), total);
}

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_exchange FOLDER [N]\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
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
