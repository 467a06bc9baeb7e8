/*
 * Runs stress worker processes by fork and execv of one program. All workers share one process
 * group, so a single SIGKILL reaches them together, and each dies with the test through
 * PR_SET_PDEATHSIG. A worker that signals readiness inherits the write end of a shared pipe, and
 * waitReady reads one byte per such worker. waitAll reaps the workers and, when given a stall
 * limit, kills the group once their logs stop growing. The destructor kills and reaps whatever is
 * left.
 */
#include "WorkerProcesses.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace stress {

long environmentNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    // Unset or empty gives the fallback. Text with trailing characters, such as "12x", or a
    // negative number such as "-1" throws.
    if (!value || !*value) return fallback;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (*end != '\0' || n < 0)
        throw std::invalid_argument(std::string(name) + " is not a whole number");
    return n;
}

bool environmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string WorkerEnd::text() const {
    if (exited) return "exit code " + std::to_string(exitCode);
    if (signal) return std::string("killed by signal ") + ::strsignal(signal);
    return "still running";
}

WorkerGroup::~WorkerGroup() {
    if (!pids_.empty()) {
        killAll();
        // With a limit of 0 each waitpid blocks, so no child is left unreaped.
        waitAll(0);
    }
    if (readyRead_ >= 0) ::close(readyRead_);
    if (readyWrite_ >= 0) ::close(readyWrite_);
}

void WorkerGroup::start(const WorkerSpec& spec, bool signalReady) {
    // The pipe is made once per group. O_CLOEXEC keeps the read end out of every worker and the
    // write end out of non-signalling ones, which would otherwise hold the pipe open.
    if (signalReady && readyRead_ < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        readyRead_ = fds[0];
        readyWrite_ = fds[1];
    }
    // The order must match stress_worker's MODE TABLE LOG WRITER OPS SEED [READY_FD]. It is built
    // before fork so the child only makes system calls.
    std::vector<std::string> args{program_,
                                  spec.mode,
                                  spec.table,
                                  spec.log,
                                  std::to_string(spec.writer),
                                  std::to_string(spec.ops),
                                  std::to_string(spec.seed)};
    if (signalReady) args.push_back(std::to_string(readyWrite_));
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // If the test died between fork and prctl, getppid no longer matches and the child quits with
    // 126.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(126); // the test is gone already
        ::setpgid(0, group_);
        if (signalReady) ::fcntl(readyWrite_, F_SETFD, 0); // kept across exec
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, group_); // as the child does: whichever runs first
    if (group_ == 0) group_ = pid;
    pids_.push_back(pid);
    specs_.push_back(spec);
    if (signalReady) ++signalling_;
}

bool WorkerGroup::waitReady() {
    if (readyWrite_ >= 0) {
        ::close(readyWrite_); // so that the pipe ends when every worker has gone
        readyWrite_ = -1;
    }
    while (signalling_ > 0) {
        char byte;
        const ssize_t n = ::read(readyRead_, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        // 0 means a signalling worker ended without writing its byte.
        if (n != 1) return false;
        --signalling_;
    }
    return true;
}

void WorkerGroup::killAll() {
    // group_ 0 means nothing was started; kill(0) would hit the test's own group.
    if (group_ > 0) ::kill(-group_, SIGKILL);
}

namespace {

uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // A log not yet created counts as 0 bytes.
    return ec ? 0 : size;
}

} // namespace

std::vector<WorkerEnd> WorkerGroup::waitAll(int stallSeconds, bool* hung) {
    using Clock = std::chrono::steady_clock;
    std::vector<WorkerEnd> ends(pids_.size());
    std::vector<bool> done(pids_.size(), false);
    size_t left = pids_.size();
    uintmax_t logged = 0;
    Clock::time_point lastProgress = Clock::now();
    if (hung) *hung = false;
    while (left > 0) {
        bool reaped = false;
        for (size_t i = 0; i < pids_.size(); ++i) {
            if (done[i]) continue;
            int status = 0;
            const pid_t r = ::waitpid(pids_[i], &status, stallSeconds > 0 ? WNOHANG : 0);
            // Also skips 0, which WNOHANG returns for a worker still running.
            if (r != pids_[i]) continue;
            done[i] = true;
            reaped = true;
            --left;
            ends[i].exited = WIFEXITED(status);
            ends[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            ends[i].signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        // After a reap, poll again at once instead of judging progress.
        if (left == 0 || reaped) continue;
        uintmax_t now = 0;
        for (const WorkerSpec& s : specs_)
            now += sizeOf(s.log);
        if (now != logged) {
            logged = now;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress > std::chrono::seconds(stallSeconds)) {
            if (hung) *hung = true;
            killAll();
            // Blocking waits from here on collect the killed workers.
            stallSeconds = 0; // and reap them
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Cleared so the destructor does not kill or wait again; specs_ stays.
    pids_.clear();
    return ends;
}

} // namespace stress
