// The program's restart onto large heap pages, run in a child process: the
// restarted program (this test program again) writes what GLIBC_TUNABLES it
// got to a file before any test runs, and exits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/heap_pages.h"
#include "support/scratch_dir.h"

namespace {

constexpr const char* kProbe = "KORRIN_HEAP_PAGES_PROBE";

// In the restarted program: report and end before the tests run.
const bool g_probed = [] {
    const char* out = std::getenv(kProbe);
    if (!out) return false;
    std::ofstream(out) << "restarted with " << (std::getenv("GLIBC_TUNABLES") ? std::getenv("GLIBC_TUNABLES") : "");
    std::_Exit(0);
}();

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kRestarts = false;
#else
constexpr bool kRestarts = true;
#endif

void SetOrUnset(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

// What the child's start-up led to: the restarted program's report, or
// "not restarted".
std::string StartChild(const char* tunables, const char* preload, const std::string& report) {
    const pid_t pid = fork();
    if (pid == 0) {
        SetOrUnset("GLIBC_TUNABLES", tunables);
        SetOrUnset("LD_PRELOAD", preload);
        setenv(kProbe, report.c_str(), 1);
        char self[] = "heap_pages_test";
        char* argv[] = {self, nullptr};
        RestartWithLargeHeapPages(argv);
        std::ofstream(report) << "not restarted";
        std::_Exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return "no child";
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(HeapPages, TheProgramStartsAgainOnceWithTheTunableAddedToWhatItWasGiven) {
    struct Case {
        const char* tunables;
        const char* preload;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "restarted with glibc.malloc.hugetlb=1"},
        {"", nullptr, "restarted with glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=0", nullptr, "restarted with glibc.malloc.check=0:glibc.malloc.hugetlb=1"},
        // Set already (an earlier start, or a choice of whoever started it).
        {"glibc.malloc.hugetlb=1", nullptr, "not restarted"},
        {"glibc.malloc.hugetlb=0", nullptr, "not restarted"},
        {nullptr, "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so", "not restarted"},
    };
    ScratchDir scratch;
    int n = 0;
    for (const Case& c : cases) {
        const std::string report = scratch.File("report" + std::to_string(n++));
        const std::string expected = kRestarts ? c.expected : "not restarted";
        EXPECT_EQ(StartChild(c.tunables, c.preload, report), expected)
            << "GLIBC_TUNABLES " << (c.tunables ? c.tunables : "unset") << ", LD_PRELOAD "
            << (c.preload ? c.preload : "unset");
    }
}
