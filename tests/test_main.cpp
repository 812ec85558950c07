// The main of every GoogleTest program. Under CI=true a run must show that
// what it names was checked: a test that skipped, or a run in which no test
// ran at all (a filter or shard that matches nothing), makes the program end
// with status 1, naming the test and the reason the skip gave.
//
// A program started with GAME_TEST_END_FILE (tests/run_test_program.sh sets
// it) shows that it went through the whole of its exit path: its last exit
// handler runs LeakSanitizer's check (the one the sanitizer would run after
// it) and then writes that file. The handler is registered before any static
// object of the program is built, so it runs after every static destructor
// and every exit handler of the program's own: one of them that leaves by
// _exit, skipping the leak check and whatever status main returned, leaves no
// file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// LeakSanitizer's check, run now instead of at exit; absent without the sanitizer.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace {

char* g_end_file = nullptr;
pid_t g_end_process = 0;

void write_end_file()
{
    // A child forked by a test runs the handlers it inherited: it is not the program.
    if (getpid() != g_end_process) return;
    // Ends the process with the sanitizer's status when it finds a leak.
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    if (FILE* file = std::fopen(g_end_file, "w")) {
        std::fputs("the exit path ran to its end\n", file);
        std::fclose(file);
    }
}

__attribute__((constructor(101))) void register_end_file()
{
    const char* path = std::getenv("GAME_TEST_END_FILE");
    if (!path) return;
    g_end_file = strdup(path);
    // Programs the tests start (a death test's among them) do not write it.
    unsetenv("GAME_TEST_END_FILE");
    g_end_process = getpid();
    std::atexit(write_end_file);
}

bool under_ci()
{
    const char* ci = std::getenv("CI");
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

std::string skip_reason(const testing::TestResult& result)
{
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped()) reason += part.message();
    }
    return reason.empty() ? "no reason given" : reason;
}

// Returns how many of the tests that ran were skipped, printing each one.
int report_skips(const testing::UnitTest& unit)
{
    int skipped = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!test.should_run() || !test.result()->Skipped()) continue;
            std::printf("CI: %s.%s was skipped (%s); under CI=true a skip is a failure\n", suite.name(), test.name(),
                        skip_reason(*test.result()).c_str());
            ++skipped;
        }
    }
    return skipped;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (status != 0 || !under_ci()) return status;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const int skipped = report_skips(unit);
    if (unit.test_to_run_count() == 0)
        std::printf("CI: no test ran (filter \"%s\"); under CI=true a run that checks nothing is a failure\n",
                    GTEST_FLAG_GET(filter).c_str());
    std::fflush(stdout);
    return skipped > 0 || unit.test_to_run_count() == 0 ? 1 : 0;
}
