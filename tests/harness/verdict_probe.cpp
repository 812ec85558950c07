// A GoogleTest program that passes, fails, skips, leaks or leaves early as a
// test of tests/run_test_program.sh asks: the test picks its tests with
// --gtest_filter and how the program leaves after them with VERDICT_PROBE_END.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

bool leaves_by(const char* way)
{
    const char* end = std::getenv("VERDICT_PROBE_END");
    return end && std::strcmp(end, way) == 0;
}

// Built before main: destroyed after GoogleTest's summary, before the exit
// handlers registered ahead of it.
struct LeavesFromStaticDestructor {
    ~LeavesFromStaticDestructor()
    {
        if (leaves_by("static_destructor")) _exit(0);
    }
} leaves_from_static_destructor;

// Registered before main, so run before the handlers registered ahead of it.
const bool leaves_from_exit_handler = [] {
    std::atexit([] {
        if (leaves_by("exit_handler")) _exit(0);
    });
    return true;
}();

// Run after every exit handler, among the destructors of the loaded objects.
__attribute__((destructor)) void leave_from_destructor_function()
{
    if (leaves_by("destructor_function")) _exit(0);
}

// The block's only address is overwritten: LeakSanitizer finds it unreachable.
void* volatile g_last_block = nullptr;

TEST(Probe, Passes) {}

TEST(Probe, Fails)
{
    ADD_FAILURE() << "the probe's failure";
}

TEST(Probe, Skips)
{
    GTEST_SKIP() << "the probe's skip";
}

TEST(Probe, Leaks)
{
    g_last_block = std::malloc(64);
    g_last_block = nullptr;
}

// A fork of the program and the program started anew, both ending through
// their whole exit path, while the program itself may not.
TEST(Probe, ChildrenEndNormally)
{
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("VERDICT_PROBE_END");
        std::exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::system(("env -u VERDICT_PROBE_END '" + program + "' --gtest_filter=Probe.Passes >/dev/null").c_str()), 0);
}

TEST(Probe, LeavesInTheMiddle)
{
    std::exit(0);
}

}  // namespace
