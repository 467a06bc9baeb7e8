// bench_shared: how many operations a second 1, 2 and 4 processes get done together on one
// shared, indexed inventory table, beside one process that has the table to itself.
//
//   bench_shared [RECORDS [OPS [FOLDER]]]
//
// RECORDS: the table every measurement starts from (default 50000); OPS: operations per process
// and measurement (default 5000); FOLDER: where the tables go (default: a new folder in the
// temporary folder, removed at the end).
//
// The table has the tags Upper(Left(Brand,20))+STR(Quantity,8,0) and DTOS(PurchDate). The
// workloads:
//   append   new records
//   edit     a record picked at random gets a new brand, quantity and purchase date, so its
//            keys move in both tags
//   mixed    30% appends, 40% edits, 30% reads: a findNearest on a brand and 20 records on in
//            the order of the tag
// Each measurement starts from a fresh copy of the same table. The processes open the table
// before the clock starts and begin together. An edit of a record another process is editing
// is refused and counted, not retried; an error other than that is counted too (and should be
// 0). Figures are wall-clock time for all processes' operations together.

#include "InventoryRecords.h"

#include "dbase/Table.h"

#include "core/FieldCatalogue.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kBrandTag = "BRANDQTY";
constexpr const char* kBrandExpression = "Upper(Left(Brand,20))+STR(Quantity,8,0)";
constexpr const char* kDateTag = "PURCHDATE";
constexpr const char* kDateExpression = "DTOS(PurchDate)";
constexpr int kBrand = 1, kQuantity = 8, kPurchDate = 9; // catalogue number minus one

constexpr std::array<std::string_view, 12> kBrands{
    "Halvern", "Brightmoor",     "Kestrel", "Orlind", "Tamsworth", "Velto",
    "Quillon", "Marrow & Finch", "Dunmere", "Axelby", "Corvane",   "Pellisar"};

enum class Workload { Append, Edit, Mixed };

const char* nameOf(Workload w) {
    switch (w) {
    case Workload::Append:
        return "append";
    case Workload::Edit:
        return "edit";
    case Workload::Mixed:
        return "mixed";
    }
    return "";
}

struct Tally {
    uint64_t done = 0;
    uint64_t refused = 0; // the record was being edited by another process
    uint64_t errors = 0;
};

class Operations {
public:
    Operations(dbase::Table& table, uint64_t seed) : table_(table), random_(seed) {}

    void run(Workload workload, uint64_t count, Tally& tally) {
        for (uint64_t i = 0; i < count; ++i) {
            try {
                const int roll = random_.below(100);
                if (workload == Workload::Append || (workload == Workload::Mixed && roll < 30))
                    append();
                else if (workload == Workload::Edit || roll < 70)
                    edit();
                else
                    read();
                ++tally.done;
            } catch (const dbase::LockError&) {
                ++tally.refused;
                table_.cancel();
            } catch (const dbase::Error&) {
                ++tally.errors;
                try {
                    table_.cancel();
                } catch (...) {
                }
            }
        }
    }

private:
    void append() {
        table_.insert();
        bench::fillInventoryRecord(table_, random_, ++number_, text_);
        table_.post();
    }

    void edit() {
        const uint32_t count = table_.recordCount();
        table_.gotoBookmark(
            dbase::Bookmark{1 + static_cast<uint32_t>(random_.below(static_cast<int>(count)))});
        table_.edit();
        table_.setText(
            kBrand, kBrands[static_cast<size_t>(random_.below(static_cast<int>(kBrands.size())))]);
        table_.setInteger(kQuantity, 1 + random_.below(20));
        table_.setDate(kPurchDate, dbase::Date{1995 + random_.below(30), 1 + random_.below(12),
                                               1 + random_.below(28)});
        table_.post();
    }

    void read() {
        std::string prefix(
            kBrands[static_cast<size_t>(random_.below(static_cast<int>(kBrands.size())))]);
        prefix.resize(1 + static_cast<size_t>(random_.below(static_cast<int>(prefix.size()))));
        for (char& c : prefix)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        table_.findNearest(prefix);
        for (int i = 0; i < 20 && !table_.eof(); ++i)
            table_.next();
    }

    dbase::Table& table_;
    bench::Random random_;
    uint32_t number_ = 1000000;
    std::string text_;
};

// The copy keeps the table's name (in a folder of its own): the index names its table.
void copyTable(const fs::path& fromFolder, const fs::path& toFolder) {
    fs::create_directories(toFolder);
    for (const char* name : {"INVENT.DBF", "INVENT.MDX"})
        fs::copy_file(fromFolder / name, toFolder / name, fs::copy_options::overwrite_existing);
}

void makeTable(const std::string& stem, uint32_t records) {
    const std::string path = stem + ".DBF";
    dbase::Table::create(path, core::InventoryColumns());
    dbase::Table table;
    table.openFile(path, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    bench::Random random(bench::kTableSeed);
    std::string text;
    for (uint32_t i = 1; i <= records; ++i) {
        table.insert();
        bench::fillInventoryRecord(table, random, i, text);
        table.post();
    }
    table.addIndex(kBrandTag, kBrandExpression);
    table.addIndex(kDateTag, kDateExpression);
    table.close();
}

struct Result {
    Workload workload;
    bool exclusive;
    int processes;
    double seconds;
    Tally tally;
};

Result exclusiveRun(const std::string& stem, Workload workload, uint64_t ops) {
    dbase::Table table;
    table.openFile(stem + ".DBF", dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    table.selectIndex(kBrandTag);
    Operations operations(table, 1);
    Result r{workload, true, 1, 0, {}};
    const auto start = Clock::now();
    operations.run(workload, ops, r.tally);
    table.close(); // an exclusive writer's last writes happen here
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
}

void writeAll(int fd, const void* data, size_t size) {
    if (::write(fd, data, size) != static_cast<ssize_t>(size))
        throw std::runtime_error("pipe write failed");
}

bool readAll(int fd, void* data, size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Each process opens the table, says it is ready, waits for the start, works, and sends back
// its tally. The clock runs from the start to the last tally.
Result sharedRun(const std::string& stem, Workload workload, int processes, uint64_t ops) {
    int ready[2], start[2], results[2];
    if (::pipe(ready) || ::pipe(start) || ::pipe(results)) throw std::runtime_error("pipe failed");
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            int code = 0;
            try {
                ::close(ready[0]);
                ::close(start[1]);
                ::close(results[0]);
                dbase::Table table;
                table.openFile(stem + ".DBF", dbase::ShareMode::Shared, dbase::Access::ReadWrite);
                table.selectIndex(kBrandTag);
                Operations operations(table, 1000 + static_cast<uint64_t>(p));
                writeAll(ready[1], "R", 1);
                char go;
                if (!readAll(start[0], &go, 1)) ::_exit(2);
                Tally tally;
                operations.run(workload, ops, tally);
                table.close();
                writeAll(results[1], &tally, sizeof tally);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "bench_shared: process %d: %s\n", p, e.what());
                code = 1;
            }
            ::_exit(code);
        }
        children.push_back(pid);
    }
    ::close(ready[1]);
    ::close(start[0]);
    ::close(results[1]);
    for (int p = 0; p < processes; ++p) {
        char r;
        if (!readAll(ready[0], &r, 1))
            throw std::runtime_error("a process did not get the table open");
    }
    Result result{workload, false, processes, 0, {}};
    const auto begin = Clock::now();
    const std::string go(static_cast<size_t>(processes), 'G');
    writeAll(start[1], go.data(), go.size());
    for (int p = 0; p < processes; ++p) {
        Tally t;
        if (!readAll(results[0], &t, sizeof t)) throw std::runtime_error("a process failed");
        result.tally.done += t.done;
        result.tally.refused += t.refused;
        result.tally.errors += t.errors;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(start[1]);
    ::close(results[0]);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const uint32_t records =
            argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 50000;
        const uint64_t ops = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5000;
        const bool ownFolder = argc <= 3;
        const fs::path folder =
            ownFolder ? fs::temp_directory_path() / ("bench-shared-" + std::to_string(::getpid()))
                      : fs::path(argv[3]);
        if (records == 0 || ops == 0) {
            std::fputs("usage: bench_shared [RECORDS [OPS [FOLDER]]]\n", stderr);
            return 2;
        }
        fs::create_directories(folder);
        // The folder goes at the end, whether the run got there or not.
        struct Cleanup {
            fs::path folder;
            ~Cleanup() {
                std::error_code ignored;
                if (!folder.empty()) fs::remove_all(folder, ignored);
            }
        } cleanup{ownFolder ? folder : fs::path()};
        const fs::path master = folder / "master";
        const fs::path work = folder / "work";
        fs::create_directories(master);
        makeTable((master / "INVENT").string(), records);
        const std::string table = (work / "INVENT").string();

        std::vector<Result> results;
        for (Workload w : {Workload::Append, Workload::Edit, Workload::Mixed}) {
            copyTable(master, work);
            results.push_back(exclusiveRun(table, w, ops));
            for (int processes : {1, 2, 4}) {
                copyTable(master, work);
                results.push_back(sharedRun(table, w, processes, ops));
            }
        }

        std::printf("%u records, tags %s and %s, %llu operations per process\n\n", records,
                    kBrandExpression, kDateExpression, static_cast<unsigned long long>(ops));
        std::printf("%-8s %-10s %9s %10s %10s %10s %8s %7s %7s\n", "workload", "use", "processes",
                    "operations", "seconds", "ops/s", "vs excl.", "refused", "errors");
        double reference = 0;
        for (const Result& r : results) {
            const double rate = static_cast<double>(r.tally.done) / r.seconds;
            if (r.exclusive) reference = rate;
            std::printf("%-8s %-10s %9d %10llu %10.3f %10.0f %8.2f %7llu %7llu\n",
                        nameOf(r.workload), r.exclusive ? "exclusive" : "shared", r.processes,
                        static_cast<unsigned long long>(r.tally.done), r.seconds, rate,
                        rate / reference, static_cast<unsigned long long>(r.tally.refused),
                        static_cast<unsigned long long>(r.tally.errors));
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_shared: %s\n", e.what());
        return 1;
    }
}
