// Several processes share one indexed table and change it at random at the same time: appends,
// edits that move keys in both tags, deletes, and reads that walk the tags. When they are done
// the table must hold exactly what they committed, every record whole, and every tag must
// list every record once; no worker may have met an error other than a record that someone
// else was editing.
//
// Settings from the environment:
//   VANTOREL_STRESS_OPS    operations per process (default 5000)
//   VANTOREL_STRESS_RUNS   rounds of each case, each on a new table with the next seed (default 1)
//   VANTOREL_STRESS_PROCS  processes of the FromEnvironment case, which is skipped without it
//   VANTOREL_STRESS_SEED   the first seed (default 1)

#include "StressTable.h"
#include "TableAudit.h"
#include "WorkerProcesses.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

using namespace stress;

// The table starts with 300 records from createTable, so expected_ is first sized to 301 and each
// record number indexes it directly.
constexpr uint32_t kInitialRecords = 300;
// Passed to waitAll; the hung flag it sets is reported as a stall in which no worker logged
// anything for this many seconds.
constexpr int kStallSeconds = 120;

// What a record number must hold according to the workers' logs.
struct Expected {
    // Only entries marked appended are compared with the table; any other record number must be
    // explained by an uncertain append, or it is reported.
    bool appended = false;
    Identity origin;
    // Appends and the initial records start at version 0; each edit or delete logged at a higher
    // version replaces it.
    uint32_t version = 0;
    std::string checksum;
    bool deleted = false;
};

// A post that threw: it may have landed or not.
struct Uncertain {
    char op = 0;
    uint32_t version = 0;
    std::string checksum;
};

// Runs one round on a fresh table in its own temporary folder, so each round sees none of another
// round's files. run() must come last in this order: checkWorkers sets appends_, and
// expectFromLogs fills expected_ and uncertain_ before checkTable reads them.
class Round {
public:
    Round(int processes, long ops, uint64_t seed)
        : processes_(processes), ops_(ops), seed_(seed), path_(dir_.file("STRESS.DBF")) {
        where_ = "(" + std::to_string(processes) + " processes x " + std::to_string(ops) +
                 " operations, seed " + std::to_string(seed) + ")";
    }

    void run() {
        createTable(path_, kInitialRecords, seed_);
        // Slot 0 stays unused; slots 1 to 300 are filled from the scan below.
        expected_.resize(kInitialRecords + 1);
        {
            dbase::Table t;
            // Read before any worker starts, so this scan sees only what createTable wrote.
            t.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
            for (const RecordState& s : scanRecords(t)) {
                Expected& e = expected_[s.recno];
                e.appended = true;
                e.origin = s.signature->origin;
                e.checksum = s.signature->checksum;
            }
        }
        WorkerGroup group(STRESS_WORKER);
        // Worker i gets writer number i + 1, its own log and seed seed_ * 1000 + i + 1; with seed
        // 1, two workers get seeds 1001 and 1002.
        for (int i = 0; i < processes_; ++i)
            group.start({"mixed", path_, dir_.file("WORKER" + std::to_string(i + 1) + ".LOG"),
                         static_cast<uint32_t>(i + 1), ops_,
                         seed_ * 1000 + static_cast<uint64_t>(i) + 1},
                        false);
        bool hung = false;
        // Waits for every worker; the logs are read only after all have ended, so no log is still
        // growing while it is read.
        const std::vector<WorkerEnd> ends = group.waitAll(kStallSeconds, &hung);
        EXPECT_FALSE(hung) << "no worker logged anything for " << kStallSeconds
                           << " s: a lock that is never released? " << where_;
        for (size_t i = 0; i < ends.size(); ++i)
            logs_.push_back(readLog(group.specs()[i].log));

        checkWorkers(ends);
        expectFromLogs();
        checkTable();
    }

private:
    void checkWorkers(const std::vector<WorkerEnd>& ends) {
        std::vector<std::string> problems;
        // In the order of the printf below: appends, edits, deletes, reads and refused locks,
        // summed over every worker's 'S' lines.
        uint64_t counts[5] = {0, 0, 0, 0, 0};
        for (size_t i = 0; i < ends.size(); ++i) {
            const std::string who = "worker " + std::to_string(i + 1) + ": ";
            // A worker fails here if it ended by a signal or returned a nonzero exit code.
            if (!ends[i].exited || ends[i].exitCode != 0) problems.push_back(who + ends[i].text());
            bool summary = false;
            for (const LogEntry& e : logs_[i]) {
                if (e.kind == 'X') problems.push_back(who + e.text);
                if (e.kind != 'S') continue;
                summary = true;
                for (size_t c = 0; c < 5; ++c)
                    counts[c] += e.counts[c];
            }
            // A log with no 'S' line means the worker stopped before it could write its counts.
            if (!summary) problems.push_back(who + "its log has no summary line");
        }
        // Kept for checkTable, which bounds the record count with it.
        appends_ = counts[0];
        std::printf(
            "%s: %llu appends, %llu edits, %llu deletes, %llu reads, %llu refused locks\n",
            where_.c_str(), static_cast<unsigned long long>(counts[0]),
            static_cast<unsigned long long>(counts[1]), static_cast<unsigned long long>(counts[2]),
            static_cast<unsigned long long>(counts[3]), static_cast<unsigned long long>(counts[4]));
        EXPECT_TRUE(problems.empty()) << "the workers met errors " << where_ << listed(problems);
    }

    // Appends first, for an edit may be logged by another worker than the append it follows.
    void expectFromLogs() {
        // First pass: 'A' entries only. A second append logged at the same record number is
        // reported, and the later one replaces the first.
        for (size_t w = 0; w < logs_.size(); ++w) {
            for (const LogEntry& e : logs_[w]) {
                if (e.kind != 'A') continue;
                // Workers append past the initial records, so the vector grows to fit the highest
                // record number logged.
                if (e.recno >= expected_.size()) expected_.resize(e.recno + 1);
                Expected& x = expected_[e.recno];
                if (x.appended)
                    problems_.push_back("record " + std::to_string(e.recno) + " was appended as " +
                                        x.origin.text() + " and again as " + e.origin.text());
                x = Expected{true, e.origin, 0, e.checksum, false};
            }
        }
        for (size_t w = 0; w < logs_.size(); ++w) {
            // A 'U' entry refers to the last 'P' entry before it in the same worker's log; that
            // post becomes uncertain, kept by origin, because it may or may not have landed.
            const LogEntry* lastPending = nullptr;
            for (const LogEntry& e : logs_[w]) {
                if (e.kind == 'P') lastPending = &e;
                if (e.kind == 'U' && lastPending)
                    uncertain_[lastPending->origin].push_back(
                        {lastPending->op, lastPending->version, lastPending->checksum});
                if (e.kind != 'E' && e.kind != 'D') continue;
                const std::string which = "record " + std::to_string(e.recno);
                // An edit or delete of a record number that no append explains cannot be checked
                // any further, so it is skipped after the report.
                if (e.recno >= expected_.size() || !expected_[e.recno].appended) {
                    problems_.push_back("worker " + std::to_string(w + 1) + " changed " + which +
                                        ", which nobody appended");
                    continue;
                }
                Expected& x = expected_[e.recno];
                if (x.origin != e.origin)
                    problems_.push_back("worker " + std::to_string(w + 1) + " changed " + which +
                                        " as " + e.origin.text() + ", but it was appended as " +
                                        x.origin.text());
                // Two posts logged with the same version mean an edit was written over another
                // that it never read, so one change was lost.
                if (e.version == x.version)
                    problems_.push_back(which + ": version " + std::to_string(e.version) +
                                        " was posted twice, so one edit overwrote another it "
                                        "never read");
                // Only a higher version replaces the expectation, so the logs may be read in any
                // order: if worker 2 logs version 5 and worker 1's version 3 comes later in the
                // loop, version 5 stays.
                if (e.version > x.version) {
                    x.version = e.version;
                    x.checksum = e.checksum;
                    x.deleted = e.kind == 'D';
                }
            }
        }
    }

    // True only if an uncertain post of that origin matches the version and checksum, and was a
    // delete exactly when the record is now deleted.
    bool mayHold(const Signature& s, bool deleted) const {
        const auto it = uncertain_.find(s.origin);
        if (it == uncertain_.end()) return false;
        for (const Uncertain& u : it->second)
            if (u.version == s.version && u.checksum == s.checksum && (u.op == 'D') == deleted)
                return true;
        return false;
    }

    void checkTable() {
        dbase::Table t;
        t.openFile(path_, dbase::ShareMode::Shared, dbase::Access::ReadOnly);
        // firstBadRecord returns 0 when every record starts with a deletion mark.
        EXPECT_EQ(t.firstBadRecord(), 0u)
            << "a record does not start with a deletion mark " << where_;

        uint64_t uncertainAppends = 0;
        for (const auto& [origin, posts] : uncertain_)
            for (const Uncertain& u : posts)
                uncertainAppends += u.op == 'A';
        // The count must lie between the initial records plus the confirmed appends and that sum
        // plus the uncertain appends: with 120 confirmed appends and 2 uncertain ones, 420 to 422
        // records.
        const uint64_t appended = kInitialRecords + appends_;
        if (t.recordCount() < appended || t.recordCount() > appended + uncertainAppends)
            problems_.push_back("the table holds " + std::to_string(t.recordCount()) +
                                " records; it had " + std::to_string(kInitialRecords) +
                                " and the workers appended " + std::to_string(appends_));

        for (const RecordState& s : scanRecords(t)) {
            const std::string which = s.describe();
            // Each record faces the checks in turn: readable signature, sealed, explained by an
            // append, same origin, exact match, then an uncertain post. Only a record that fails
            // all of them is sorted by what differs.
            if (!s.signature) {
                problems_.push_back(which + ": its signature does not read, the record is torn");
                continue;
            }
            const Signature& sig = *s.signature;
            if (!sig.sealed) {
                problems_.push_back(which + " is torn: it stores checksum " + sig.checksum +
                                    ", its bytes give another");
                continue;
            }
            // A record past the known appends is accepted only when an uncertain append matches
            // it.
            if (s.recno >= expected_.size() || !expected_[s.recno].appended) {
                if (!mayHold(sig, s.deleted))
                    problems_.push_back(which + " was appended by no worker that said so");
                continue;
            }
            const Expected& x = expected_[s.recno];
            if (sig.origin != x.origin) {
                problems_.push_back(which + " was appended as " + x.origin.text());
                continue;
            }
            if (sig.version == x.version && sig.checksum == x.checksum && s.deleted == x.deleted)
                continue;
            // Before any difference is reported, a matching uncertain post from the same origin
            // clears it.
            if (mayHold(sig, s.deleted)) continue;
            if (sig.version != x.version)
                problems_.push_back(which + " is at version " + std::to_string(sig.version) +
                                    " by worker " + std::to_string(sig.lastWriter) +
                                    "; the last post returned version " +
                                    std::to_string(x.version));
            else if (sig.checksum != x.checksum)
                problems_.push_back(which + " does not hold what version " +
                                    std::to_string(x.version) + " was posted with");
            else
                problems_.push_back(which + (x.deleted ? " is not deleted; its delete was posted"
                                                       : " is deleted; nobody deleted it"));
        }
        EXPECT_TRUE(problems_.empty())
            << "the records differ from what the workers committed " << where_ << listed(problems_);

        // An empty string from verifyIndexes means the index check found nothing.
        EXPECT_EQ(t.verifyIndexes(), "") << where_;
        // walkTags returns one line per problem met while walking the tags; an empty list passes.
        const std::vector<std::string> walk = walkTags(t);
        EXPECT_TRUE(walk.empty()) << "walking the tags " << where_ << listed(walk);
    }

    test_support::TempFolder dir_;
    int processes_;
    long ops_;
    uint64_t seed_;
    std::string path_;
    std::string where_;
    std::vector<std::vector<LogEntry>> logs_;
    std::vector<Expected> expected_; // by record number
    std::map<Identity, std::vector<Uncertain>> uncertain_;
    std::vector<std::string> problems_;
    uint64_t appends_ = 0;
};

// The parameter is the number of processes; 0 stands for the FromEnvironment case.
class SharedTableStress : public testing::TestWithParam<int> {};

TEST_P(SharedTableStress, EveryCommitLandsWholeAndEveryTagListsEveryRecordOnce) {
    int processes = GetParam();
    if (processes == 0) {
        if (!environmentHas("VANTOREL_STRESS_PROCS"))
            GTEST_SKIP() << "set VANTOREL_STRESS_PROCS (and VANTOREL_STRESS_OPS) for this run";
        processes = static_cast<int>(environmentNumber("VANTOREL_STRESS_PROCS", 2));
    }
    const long ops = environmentNumber("VANTOREL_STRESS_OPS", 5000);
    const long runs = environmentNumber("VANTOREL_STRESS_RUNS", 1);
    const auto seed = static_cast<uint64_t>(environmentNumber("VANTOREL_STRESS_SEED", 1));
    // Each run builds a new Round, with its own folder and table, at the next seed. The loop stops
    // after the first run that fails, so later runs cannot bury its report.
    for (long run = 0; run < runs && !HasFailure(); ++run)
        Round(processes, ops, seed + static_cast<uint64_t>(run)).run();
}

// Maps each parameter to a readable test name; 0 falls to the default branch and is named
// FromEnvironment.
INSTANTIATE_TEST_SUITE_P(Processes, SharedTableStress, testing::Values(2, 4, 0),
                         [](const testing::TestParamInfo<int>& info) -> std::string {
                             switch (info.param) {
                             case 2:
                                 return "Two";
                             case 4:
                                 return "Four";
                             default:
                                 return "FromEnvironment";
                             }
                         });

} // namespace
