#pragma once

#include <cstdint>

namespace exchange {

// How a long run (an export, an import, a search and replace) tells its window how far it has
// come, and learns that the user wants it to stop. The window draws its gauge or counters and
// keeps processing events, so the window is never frozen; the run calls it once per record.
class ExchangeProgress {
public:
    virtual ~ExchangeProgress() = default;

    // The number of records the run expects to visit (0 when it cannot know).
    virtual void start(int64_t total) { (void)total; }
    // `done` records visited so far. False when the user has cancelled: the run stops before
    // the next record, keeping what it has done and leaving nothing half-written.
    virtual bool advance(int64_t done) = 0;
};

// For runs nobody watches (tests, benchmarks).
class NoProgress : public ExchangeProgress {
public:
    bool advance(int64_t) override { return true; }
};

} // namespace exchange
