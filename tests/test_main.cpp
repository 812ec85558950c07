// The main of every GoogleTest program. Under CI=true a run must show that
// what it names was checked: a test that skipped, or a run in which no test
// ran at all (a filter or shard that matches nothing), makes the program end
// with status 1, naming the test and the reason the skip gave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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
