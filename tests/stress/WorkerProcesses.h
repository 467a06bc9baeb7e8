#pragma once

// Starting, waiting for and killing stress_worker processes, and the settings the tests read
// from the environment.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace stress {

// A whole number from the environment, `fallback` when the variable is unset or empty.
long environmentNumber(const char* name, long fallback);
bool environmentHas(const char* name);

struct WorkerSpec {
    std::string mode;
    std::string table;
    std::string log;
    uint32_t writer = 0;
    long ops = 0;
    uint64_t seed = 0;
};

// How a worker ended.
struct WorkerEnd {
    bool exited = false;
    int exitCode = -1;
    int signal = 0; // the signal that ended it, when one did
    std::string text() const;
};

// The workers of one round. They run in a process group of their own, so that one kill()
// reaches all of them at the same moment, and die with the test if it dies first.
class WorkerGroup {
public:
    explicit WorkerGroup(std::string program) : program_(std::move(program)) {}
    ~WorkerGroup();
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // Starts a worker; with `signalReady` it writes a byte to the group's pipe once it has the
    // table open.
    void start(const WorkerSpec& spec, bool signalReady);
    // Waits until every worker that signals has done so; false when one ended first.
    bool waitReady();
    // SIGKILL to the whole group.
    void killAll();
    // Waits for every worker. A round whose logs stop growing for `stallSeconds` is taken as
    // hung (a lock never released): its workers are killed and `hung` is set.
    std::vector<WorkerEnd> waitAll(int stallSeconds, bool* hung = nullptr);

    const std::vector<WorkerSpec>& specs() const { return specs_; }

private:
    std::string program_;
    std::vector<WorkerSpec> specs_;
    std::vector<pid_t> pids_;
    pid_t group_ = 0;
    int readyRead_ = -1;
    int readyWrite_ = -1;
    int signalling_ = 0;
};

} // namespace stress
