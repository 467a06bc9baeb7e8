// stress_worker: one process of the multi-process tests. It opens the table and works on it at
// random, logging every change it commits, until it has done OPS operations (0: until it is
// killed).
//
//   stress_worker MODE TABLE LOG WRITER OPS SEED [READY_FD]
//
// MODE, on shared use: mixed (appends, edits, deletes, reads in tag order and now and then a
// fresh open), append, edit (edits and a few deletes); on exclusive use: pack (an append, a
// delete or two, a pack), reindex, index (adds, replaces and drops a tag). WRITER is the number the
// worker signs its records with; READY_FD a descriptor that gets one byte once the table is open.
//
// Exit code 0 after OPS operations, 2 when the table does not open, 3 on bad arguments. The
// errors a worker meets are in its log, not in its exit code: a damage error while reading is
// a fault of the engine, a refused record lock is not.

#include "StressTable.h"

#include "dbase/KeyExpression.h"
#include "dbase/Table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

using namespace stress;

enum Count { kAppends, kEdits, kDeletes, kReads, kBusy };

constexpr const char* kExtraTag = "EXTRA";
constexpr std::array<const char*, 3> kExtraExpressions{
    "Upper(Owner)+DTOS(PurchDate)", "STR(Cost,20,4)", "Upper(Left(Item,30))+Left(Location,10)"};

struct Options {
    std::string mode;
    std::string table;
    std::string log;
    uint32_t writer = 0;
    long ops = 0;
    uint64_t seed = 0;
    int readyFd = -1;
};

class Worker {
public:
    explicit Worker(const Options& options)
        : options_(options), log_(options.log), random_(options.seed) {}

    int run() {
        const bool exclusive =
            options_.mode == "pack" || options_.mode == "reindex" || options_.mode == "index" ||
            options_.mode == "bulk";
        try {
            table_.openFile(options_.table,
                            exclusive ? dbase::ShareMode::Exclusive : dbase::ShareMode::Shared,
                            dbase::Access::ReadWrite);
            if (!exclusive) {
                brandKey_ = dbase::KeyExpression::compile(kBrandExpression, table_.fields());
                table_.selectIndex(kBrandTag);
            }
        } catch (const std::exception& e) {
            log_.error(std::string("open: ") + e.what());
            return 2;
        }
        if (options_.readyFd >= 0) {
            const char ready = 'R';
            if (::write(options_.readyFd, &ready, 1) != 1) return 2;
            ::close(options_.readyFd);
        }
        for (long i = 0; options_.ops == 0 || i < options_.ops; ++i) {
            if (exclusive)
                exclusiveStep();
            else
                sharedStep(i);
        }
        log_.summary(counts_);
        try {
            table_.close();
        } catch (const std::exception& e) {
            failed("close", e);
        }
        return 0;
    }

private:
    void sharedStep(long i) {
        // Others' appends come into view at a refresh; a worker that never refreshed would
        // edit only the records it knew at the start.
        if (i % 16 == 0) guarded("refresh", [&] { table_.refresh(); });
        const uint32_t roll = random_.below(100);
        if (options_.mode == "append") {
            guarded("append", [&] { append(); });
        } else if (options_.mode == "edit") {
            guarded(roll < 90 ? "edit" : "delete", [&] { change(roll >= 90); });
        } else if (roll < 25) {
            guarded("append", [&] { append(); });
        } else if (roll < 60) {
            guarded("edit", [&] { change(false); });
        } else if (roll < 65) {
            guarded("delete", [&] { change(true); });
        } else if (roll < 97) {
            guarded("read", [&] { read(); });
        } else {
            guarded("open", [&] { reopen(); });
        }
    }

    // As a user starting the program while others work: the header and the index are read
    // while they change.
    void reopen() {
        table_.close();
        try {
            openShared();
        } catch (const std::exception& e) {
            failed("open", e);
            openShared(); // the worker goes on, to find what else goes wrong
        }
    }

    void openShared() {
        table_.openFile(options_.table, dbase::ShareMode::Shared, dbase::Access::ReadWrite);
        table_.selectIndex(kBrandTag);
    }

    void exclusiveStep() {
        if (options_.mode == "pack") {
            // Something to pack away each time, and the table keeps its size.
            guarded("append", [&] { append(); });
            for (uint32_t n = 1 + random_.below(2); n > 0; --n)
                guarded("delete", [&] { change(true); });
            guarded("pack", [&] { table_.pack(); });
        } else if (options_.mode == "reindex") {
            guarded("reindex", [&] { table_.reindex(); });
        } else if (options_.mode == "bulk") {
            guarded("bulk append", [&] { bulkAppend(); });
        } else {
            bool present = false;
            for (const dbase::IndexDefinition& d : table_.indexes())
                present |= d.name == kExtraTag;
            if (present && random_.chance(30))
                guarded("delete tag", [&] { table_.deleteIndex(kExtraTag); });
            else
                guarded("add tag", [&] {
                    table_.addIndex(kExtraTag,
                                    kExtraExpressions[random_.below(kExtraExpressions.size())]);
                });
        }
    }

    template <class F> void guarded(const char* operation, F&& work) {
        try {
            work();
        } catch (const dbase::LockError&) {
            ++counts_[kBusy]; // another user has the record: a normal outcome
            cancelQuietly();
        } catch (const std::exception& e) {
            failed(operation, e);
        }
    }

    void failed(const char* operation, const std::exception& e) {
        if (++errors_ <= 50) log_.error(std::string(operation) + ": " + e.what());
        cancelQuietly();
    }

    void cancelQuietly() {
        try {
            table_.cancel();
        } catch (...) {
        }
    }

    void append() {
        const Identity origin{options_.writer, sequence_++};
        table_.insert();
        fillNew(table_, random_, origin);
        const std::string sum = seal(table_);
        log_.pending('A', 0, origin, 0, sum);
        try {
            table_.post();
        } catch (...) {
            log_.uncertain(origin);
            throw;
        }
        log_.commit('A', table_.recno(), origin, 0, sum);
        ++counts_[kAppends];
    }

    // An import: many new records written in blocks, the tags built once at the end. None of
    // them is committed before the end has returned.
    void bulkAppend() {
        struct Added {
            uint32_t recno;
            Identity origin;
            std::string sum;
        };
        std::vector<Added> added;
        table_.beginBulkAppend();
        for (uint32_t n = 20 + random_.below(400); n > 0; --n) {
            const Identity origin{options_.writer, sequence_++};
            table_.insert();
            fillNew(table_, random_, origin);
            const std::string sum = seal(table_);
            log_.pending('A', 0, origin, 0, sum);
            table_.post();
            added.push_back({table_.recno(), origin, sum});
        }
        table_.endBulkAppend();
        for (const Added& a : added)
            log_.commit('A', a.recno, a.origin, 0, a.sum);
        counts_[kAppends] += added.size();
    }

    // An edit (or delete) of a record picked at random among those this worker has seen.
    void change(bool remove) {
        const uint32_t count = table_.recordCount();
        if (count == 0) return;
        // One edit in five goes to the newest records, the ones others are appending next to,
        // as a user corrects what was just added.
        const uint32_t recno = random_.chance(20) ? count - random_.below(std::min(count, 4u))
                                                  : 1 + random_.below(count);
        table_.gotoBookmark(dbase::Bookmark{recno});
        table_.edit(); // reads the record again, under its lock
        if (table_.record().isDeleted()) {
            table_.cancel();
            return;
        }
        const auto before = signatureOf(table_.record());
        if (!before || !before->sealed) {
            // Under the record lock nobody else writes it: what it holds now is what the last
            // writer left.
            log_.error("edit: record " + std::to_string(recno) + " is torn: " + describe(before));
            table_.cancel();
            return;
        }
        const uint32_t version = changeForEdit(table_, random_, options_.writer);
        const std::string sum = seal(table_);
        const char op = remove ? 'D' : 'E';
        log_.pending(op, recno, before->origin, version, sum);
        try {
            if (remove)
                table_.remove();
            else
                table_.post();
        } catch (...) {
            log_.uncertain(before->origin);
            throw;
        }
        log_.commit(op, recno, before->origin, version, sum);
        ++counts_[remove ? kDeletes : kEdits];
    }

    static std::string describe(const std::optional<Signature>& s) {
        if (!s) return "its signature does not read";
        return "origin " + s->origin.text() + ", version " + std::to_string(s->version) +
               ", stored checksum " + s->checksum;
    }

    // A stretch of the table in the order of a tag, from a place found the ways the viewer
    // finds one.
    void read() {
        const uint32_t which = random_.below(10);
        const char* tag = which < 6 ? kBrandTag : which < 9 ? kDateTag : "";
        table_.selectIndex(tag);
        const uint32_t count = table_.recordCount();
        switch (random_.below(6)) {
        case 0:
            table_.first();
            break;
        case 1:
            table_.last();
            break;
        case 2:
            if (count) table_.gotoBookmark(dbase::Bookmark{1 + random_.below(count)});
            break;
        case 3:
            if (which < 6)
                table_.findNearest(brandPrefix(random_));
            else if (which < 9)
                table_.findNearest(table_.dateFormat().format(
                    dbase::Date{1990 + static_cast<int>(random_.below(36)), 1, 1}));
            else
                table_.first();
            break;
        default:
            // The exact key of a record met by bookmark: the lookup the edit window makes.
            if (count == 0) break;
            table_.gotoBookmark(dbase::Bookmark{1 + random_.below(count)});
            if (which < 6) {
                brandKey_.evaluate(table_.record(), key_);
                table_.findKey(key_);
            } else if (which < 9) {
                table_.findKey(table_.dateFormat().format(table_.record().date(kPurchDate)));
            }
            break;
        }
        for (uint32_t n = random_.below(40); n > 0 && !table_.eof(); --n)
            table_.next();
        for (uint32_t n = random_.below(20); n > 0 && !table_.bof(); --n)
            table_.prior();
        ++counts_[kReads];
    }

    Options options_;
    dbase::Table table_;
    Log log_;
    Random random_;
    dbase::KeyExpression brandKey_;
    std::string key_;
    uint32_t sequence_ = 0;
    uint64_t counts_[5] = {0, 0, 0, 0, 0};
    int errors_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 7 || argc > 8) {
        std::fputs("usage: stress_worker MODE TABLE LOG WRITER OPS SEED [READY_FD]\n", stderr);
        return 3;
    }
    Options options;
    options.mode = argv[1];
    options.table = argv[2];
    options.log = argv[3];
    options.writer = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    options.ops = std::strtol(argv[5], nullptr, 10);
    options.seed = std::strtoull(argv[6], nullptr, 10);
    if (argc == 8) options.readyFd = static_cast<int>(std::strtol(argv[7], nullptr, 10));
    const std::string& m = options.mode;
    if (m != "mixed" && m != "append" && m != "edit" && m != "pack" && m != "reindex" &&
        m != "index" && m != "bulk") {
        std::fprintf(stderr, "stress_worker: unknown mode %s\n", m.c_str());
        return 3;
    }
    try {
        Worker worker(options);
        return worker.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stress_worker: %s\n", e.what());
        return 2;
    }
}
