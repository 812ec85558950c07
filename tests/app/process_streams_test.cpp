// The program's process as a user may start it: with standard streams
// closed, into a pipe whose reader stopped, or under nohup. Each case runs in
// a child that prepares itself as the program's entry does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/window/process_streams.h"
#include "platform/window/termination_signal.h"
#include "tests/app/front_end_files_fixture.h"

namespace {

constexpr int WENT_ON = 42;

class ProcessStreams : public PlayerFilesFixture {
protected:
    void SetUp() override
    {
        PlayerFilesFixture::SetUp();
        g_config_path = scratch_.path() + "/config.txt";
        scratch_.write("config.txt", "R \x01");
    }

    // The child's exit status, or -signal when a signal ended it.
    static int run_child(int (*child_main)())
    {
        const pid_t child = fork();
        if (child == 0) _exit(child_main());
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    // As the program runs: prepared, watched for signals, then reading a
    // damaged config.txt, which it says on stderr and moves aside. WENT_ON
    // when it went on.
    static int read_damaged_settings()
    {
        process_streams_prepare();
        termination_signal_install();
        config_read();
        return std::filesystem::exists(g_config_path + ".damaged") && !termination_signal_pending() ? WENT_ON : 2;
    }

    // read_damaged_settings in a process started with `closed` streams
    // closed: WENT_ON when each of them is /dev/null after it, not a pipe
    // the program made, open the stream's way (input read, output written).
    template <int... closed>
    static int read_damaged_settings_with_closed()
    {
        (close(closed), ...);
        const int went_on = read_damaged_settings();
        for (int stream : {closed...}) {
            struct stat info;
            if (fstat(stream, &info) != 0 || !S_ISCHR(info.st_mode)) return 1;
            char byte = 0;
            if ((stream == STDIN_FILENO ? ::read(stream, &byte, 1) : ::write(stream, &byte, 1)) < 0) return 3;
        }
        return went_on;
    }
};

// Started as `game >&- 2>&-`: the notice goes nowhere, and the game goes on
// (the watcher's pipe does not take the numbers of the closed streams).
TEST_F(ProcessStreams, ClosedOutputAndErrorTakeNothingTheProgramOpens)
{
    EXPECT_EQ(run_child(read_damaged_settings_with_closed<STDOUT_FILENO, STDERR_FILENO>), WENT_ON);
    EXPECT_EQ(run_child(read_damaged_settings_with_closed<STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO>), WENT_ON);
}

// Started as `game 2>&1 | head -1` once head has ended: the notice is a
// failed write, not the end of the game.
TEST_F(ProcessStreams, ErrorIntoAPipeNobodyReadsIsAFailedWrite)
{
    EXPECT_EQ(run_child([] {
                  int pipe_ends[2];
                  if (pipe(pipe_ends) != 0) return 1;
                  close(pipe_ends[0]);
                  dup2(pipe_ends[1], STDERR_FILENO);
                  close(pipe_ends[1]);
                  return read_damaged_settings();
              }),
              WENT_ON);
}

// Under nohup (SIGINT and SIGHUP ignored when the program starts) the two
// stay ignored and make no request; SIGTERM is handled all the same.
TEST_F(ProcessStreams, SignalsIgnoredAtTheStartStayIgnored)
{
    EXPECT_EQ(run_child([] {
                  signal(SIGINT, SIG_IGN);
                  signal(SIGHUP, SIG_IGN);
                  signal(SIGTERM, SIG_IGN);
                  termination_signal_install();
                  raise(SIGINT);
                  raise(SIGHUP);
                  if (termination_signal_pending()) return 1;
                  struct sigaction term = {};
                  sigaction(SIGTERM, nullptr, &term);
                  return term.sa_handler != SIG_IGN && term.sa_handler != SIG_DFL ? WENT_ON : 2;
              }),
              WENT_ON);
}

// The promise of the README, "ends within a second or two" of a request,
// as the watcher's times make it (bench/platform/window measures it).
TEST(TerminationTimes, TheWatcherEndsWithinASecond)
{
    EXPECT_LT(TERMINATION_GRACE_MS, TERMINATION_LIMIT_MS);
    EXPECT_LE(TERMINATION_LIMIT_MS, 1000);
}

}  // namespace
