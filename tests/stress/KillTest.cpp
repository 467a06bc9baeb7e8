// Writers killed with SIGKILL at a random moment, trial after trial on one table: appending,
// editing, both with reads, packing, rebuilding the tags, adding and dropping a tag, appending
// in bulk. After each kill the table must open for exclusive use, which mends what a writer left
// half done, with every tag sound and every change a writer saw committed still there (or a
// later one).
//
// Settings from the environment:
//   VANTOREL_KILL_TRIALS   the number of kills (default 56)
//   VANTOREL_STRESS_SEED   the seed (default 1)

#include "StressTable.h"
#include "TableAudit.h"
#include "WorkerProcesses.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace stress;

constexpr uint32_t kInitialRecords = 400;
constexpr int kStallSeconds = 120;
// Failures reported in full; later ones are counted in the summary.
constexpr int kReportedTrials = 8;

struct Kind {
    const char* mode;
    bool shared; // several writers at once, on shared use
};
constexpr Kind kKinds[] = {{"append", true},   {"edit", true},   {"mixed", true}, {"pack", false},
                           {"reindex", false}, {"index", false}, {"bulk", false}};

// The last committed state of each record, by origin (record numbers change with a pack).
struct Committed {
    uint32_t version = 0;
    std::string checksum;
    bool deleted = false;
};
using Model = std::map<Identity, Committed>;

struct Pending {
    char op = 0;
    uint32_t version = 0;
    std::string checksum;
};

Model modelOf(const std::vector<RecordState>& records) {
    Model model;
    for (const RecordState& r : records)
        if (r.signature)
            model[r.signature->origin] = {r.signature->version, r.signature->checksum, r.deleted};
    return model;
}

class KillTrials : public testing::Test {
protected:
    void SetUp() override {
        trials_ = environmentNumber("VANTOREL_KILL_TRIALS", 56);
        seed_ = static_cast<uint64_t>(environmentNumber("VANTOREL_STRESS_SEED", 1));
        createTable(path_, kInitialRecords, seed_);
        dbase::Table t;
        t.openFile(path_, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        model_ = modelOf(scanRecords(t));
    }

    // Returns false when the table cannot be used for another trial.
    bool trial(long number, const Kind& kind, Random& random) {
        const uint32_t writers = kind.shared ? 1 + random.below(3) : 1;
        // From a few microseconds to tens of milliseconds, evenly over the orders of magnitude.
        const auto delay = std::chrono::microseconds(static_cast<long>(
            20 * std::exp(std::log(2000.0) * static_cast<double>(random.below(1000)) / 1000)));
        const std::string what = "trial " + std::to_string(number + 1) + ": " +
                                 std::to_string(writers) + " " + kind.mode + " writer" +
                                 (writers > 1 ? "s" : "") + " killed after " +
                                 std::to_string(delay.count()) + " us";
        WorkerGroup group(STRESS_WORKER);
        for (uint32_t w = 0; w < writers; ++w) {
            const uint32_t writer = static_cast<uint32_t>(number) * 4 + w + 1;
            group.start(
                {kind.mode, path_,
                 dir_.file("T" + std::to_string(number + 1) + "W" + std::to_string(w + 1) + ".LOG"),
                 writer, 0, seed_ * 7919 + writer},
                true);
        }
        std::vector<std::string> problems;
        if (group.waitReady()) std::this_thread::sleep_for(delay);
        group.killAll();
        const std::vector<WorkerEnd> ends = group.waitAll(kStallSeconds);

        std::map<Identity, Committed> committed;
        std::map<Identity, std::vector<Pending>> pending;
        std::set<Identity> inFlight; // a write begun and not returned when the kill came
        for (size_t w = 0; w < ends.size(); ++w) {
            const std::string who = "writer " + std::to_string(w + 1) + ": ";
            if (ends[w].signal != SIGKILL)
                problems.push_back(who + ends[w].text() + " before the kill");
            const std::vector<LogEntry> log = readLog(group.specs()[w].log);
            const LogEntry* begun = nullptr;
            for (const LogEntry& e : log) {
                if (e.kind == 'X') problems.push_back(who + e.text);
                if (e.kind == 'P') {
                    pending[e.origin].push_back({e.op, e.version, e.checksum});
                    begun = &e;
                }
                if (e.kind != 'A' && e.kind != 'E' && e.kind != 'D') continue;
                begun = nullptr;
                // The latest version wins, whichever writer's log names it first.
                const auto [at, added] = committed.try_emplace(e.origin);
                if (added || e.version > at->second.version)
                    at->second = {e.version, e.checksum, e.kind == 'D'};
            }
            if (begun) inFlight.insert(begun->origin);
        }
        Model expected = model_;
        for (const auto& [origin, c] : committed)
            expected[origin] = c;

        dbase::Table t;
        try {
            t.openFile(path_, dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": the table does not open: " << e.what();
            return false;
        }
        const std::string fault = t.verifyIndexes();
        if (!fault.empty()) problems.push_back("the index check says: " + fault);
        for (const char* tag : {kBrandTag, kDateTag}) {
            bool found = false;
            for (const dbase::IndexDefinition& d : t.indexes())
                found |= d.name == tag;
            if (!found) problems.push_back(std::string("tag ") + tag + " is gone");
        }
        if (const uint32_t bad = t.firstBadRecord())
            problems.push_back("record " + std::to_string(bad) +
                               " does not start with a deletion mark");

        std::vector<RecordState> records = scanRecords(t);
        bool rescan = checkRecords(records, expected, pending, inFlight, problems, t);

        ++tally_[kind.mode].first;
        if (!problems.empty()) {
            ++tally_[kind.mode].second;
            if (++failedTrials_ <= kReportedTrials)
                ADD_FAILURE() << what << listed(problems);
            else
                ADD_FAILURE() << what << ": " << problems.front();
        }
        if (!fault.empty()) {
            // Mend by hand to go on with the next trial: what failed is reported above.
            try {
                t.reindex();
            } catch (const std::exception& e) {
                ADD_FAILURE() << what << ": even reindex refuses the index: " << e.what();
                return false;
            }
            if (const std::string still = t.verifyIndexes(); !still.empty()) {
                ADD_FAILURE() << what << ": after reindex the index check still says: " << still;
                return false;
            }
            rescan = true;
        }
        if (rescan) records = scanRecords(t);
        model_ = modelOf(records);
        return true;
    }

    // Every record committed before the kill is there with its committed contents, or with those
    // of a post the kill interrupted; nothing else is there. Returns whether a torn record was
    // sealed again.
    bool checkRecords(const std::vector<RecordState>& records, const Model& expected,
                      const std::map<Identity, std::vector<Pending>>& pending,
                      const std::set<Identity>& inFlight, std::vector<std::string>& problems,
                      dbase::Table& t) {
        auto wasPending = [&](const Identity& origin, const Signature& s, bool deleted) {
            const auto it = pending.find(origin);
            if (it == pending.end()) return false;
            for (const Pending& p : it->second)
                if (p.version == s.version && p.checksum == s.checksum && (p.op == 'D') == deleted)
                    return true;
            return false;
        };
        bool resealed = false;
        std::map<Identity, const RecordState*> present;
        for (const RecordState& r : records) {
            if (!r.signature) {
                problems.push_back(r.describe() +
                                   ": its signature does not read, the record is torn");
                continue;
            }
            const Identity& origin = r.signature->origin;
            if (const auto [it, added] = present.emplace(origin, &r); !added)
                problems.push_back(r.describe() + " is a second copy of record " +
                                   std::to_string(it->second->recno));
        }
        for (const auto& [origin, c] : expected) {
            const auto it = present.find(origin);
            if (it == present.end()) {
                if (!c.deleted)
                    problems.push_back("the record appended as " + origin.text() +
                                       ", committed at version " + std::to_string(c.version) +
                                       ", is gone");
                continue;
            }
            const RecordState& r = *it->second;
            const Signature& s = *r.signature;
            if (!s.sealed) {
                // A write the kill cut short between two pages of the file is as much as the
                // system promises; any other torn record is a fault. Either way the test seals
                // it again, so that later trials report only faults of their own.
                if (inFlight.count(origin))
                    ++tornByKill_;
                else
                    problems.push_back(r.describe() + " is torn, and no write to it was under way");
                reseal(t, r.recno);
                resealed = true;
                continue;
            }
            if (s.version == c.version && s.checksum == c.checksum && r.deleted == c.deleted)
                continue;
            if (s.version > c.version && wasPending(origin, s, r.deleted)) continue;
            if (s.version < c.version)
                problems.push_back(r.describe() + " lost version " + std::to_string(c.version) +
                                   ", whose post had returned");
            else if (s.version == c.version && s.checksum == c.checksum)
                problems.push_back(r.describe() + (c.deleted
                                                       ? " is not deleted; its delete had returned"
                                                       : " is deleted; no delete of it returned"));
            else
                problems.push_back(r.describe() + " holds contents that no writer posted");
        }
        for (const auto& [origin, r] : present) {
            if (expected.count(origin)) continue;
            if (!wasPending(origin, *r->signature, r->deleted))
                problems.push_back(r->describe() + " was appended by no writer that said so");
        }
        return resealed;
    }

    static void reseal(dbase::Table& t, uint32_t recno) {
        t.gotoBookmark(dbase::Bookmark{recno});
        t.edit();
        seal(t);
        t.post();
    }

    void printSummary() const {
        std::printf("kills by kind (trials, failed):");
        for (const auto& [mode, counts] : tally_)
            std::printf("  %s %d/%d", mode.c_str(), counts.first, counts.second);
        std::printf("\n");
        if (tornByKill_)
            std::printf("records cut short by a kill in the middle of their write, sealed again by "
                        "the test: %d\n",
                        tornByKill_);
    }

    test_support::TempFolder dir_;
    std::string path_ = dir_.file("KILLED.DBF");
    long trials_ = 0;
    uint64_t seed_ = 1;
    Model model_;
    std::map<std::string, std::pair<int, int>> tally_;
    int failedTrials_ = 0;
    int tornByKill_ = 0;
};

TEST_F(KillTrials, EachKillLeavesATableThatOpensWithEveryCommittedChange) {
    Random random(seed_ * 31 + 7);
    for (long n = 0; n < trials_; ++n) {
        // Every kind in turn, so that a short run meets them all.
        if (!trial(n, kKinds[n % std::size(kKinds)], random)) break;
    }
    printSummary();
}

} // namespace
