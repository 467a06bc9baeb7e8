#pragma once

#include "support/RunProcess.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace backup_test {

// Marks the running test as skipped; the caller then returns.
inline void SkipBecause(const std::string& why) {
    GTEST_SKIP() << why;
}

// Read-only folders mean nothing to root, who may write anything: as root the current test runs
// again as the user "nobody" and passes or fails with that run. Returns true when the caller
// is to go on with the test itself (not root).
inline bool RunningAsUser() {
    if (::geteuid() != 0) return true;
    if (::access("/usr/sbin/runuser", X_OK) != 0) {
        SkipBecause("running as root and runuser is missing");
        return false;
    }
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        ADD_FAILURE() << "/proc/self/exe is missing";
        return false;
    }
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const test_support::ProcessResult run = test_support::runCommand(
        std::string("cd / && QT_QPA_PLATFORM=offscreen /usr/sbin/runuser -u nobody -- '") + self +
        "' --gtest_filter=" + test->test_suite_name() + "." + test->name());
    // 126 and 127: "nobody" may not run this program (a build folder closed to others).
    if (run.exitCode == 126 || run.exitCode == 127) {
        SkipBecause("cannot run as nobody: " + run.output);
        return false;
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return false;
}

} // namespace backup_test
