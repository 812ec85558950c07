// What the game says when a signal ends it while a write is held by the
// disk: each line given up names its file and says what is true of it at
// that moment, and the file agrees once the disk has answered. A signal at
// the very start of the program gets the game's own handling. Each case runs
// in a child process, which a signal it sends itself from the moment the
// system-call hook holds ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_last_words.h"
#include "app/program_main.h"
#include "engine/screenshot_file.h"
#include "game/exit_saves.h"
#include "game/game_paths.h"
#include "game/level_file.h"
#include "game/settings.h"
#include "platform/win32/atomic_file.h"
#include "platform/window/termination_signal.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/bounded_child.h"
#include "tests/platform/win32/system_call_hook.h"

namespace {

// The child's status when the watcher never ended it.
constexpr int CAME_THROUGH = 97;
// The child's status when the program did not hear the signal.
constexpr int NOT_HEARD = 96;

// Where the held call leaves the file: held before the data is safe (the
// temporary's sync), or held once the rename has been done by the disk (the
// call does not return).
enum class Held { Sync, RenameDone };

// The calls the hook is shown.
const std::vector<long> SAVE_CALLS = {__NR_fsync, __NR_rename, __NR_renameat, __NR_renameat2};

// The file a rename call is to put its temporary in place of.
std::string renamed_to(const seccomp_data& call)
{
    const uint64_t to = call.nr == __NR_rename ? call.args[1] : call.args[3];
    return reinterpret_cast<const char*>(to);
}

Held g_held = Held::Sync;
std::string g_held_folder;  // the real folder whose write is held, with a final slash
int g_held_after = 0;       // how many such calls run before the one held
int g_failed_at = -1;       // which of those fails as a disk's fault, if any
int g_seen = 0;             // such calls seen

// Holds a sync or a rename in g_held_folder (of a temporary there, or the
// folder's own sync), as g_held says, the first after g_held_after such
// calls have run or failed, after sending the process SIGTERM.
long long hold_then_signal(const seccomp_data& call)
{
    const bool sync = call.nr == __NR_fsync;
    if (sync != (g_held == Held::Sync)) return SYSTEM_CALL_RUNS;
    const std::string file = sync ? system_call_hook_open_path(call.args[0]) : renamed_to(call);
    // The folder's own path has no final slash.
    if ((file + '/').rfind(g_held_folder, 0) != 0) return SYSTEM_CALL_RUNS;
    const int seen = g_seen++;
    if (seen == g_failed_at) return -EIO;
    if (seen < g_held_after) return SYSTEM_CALL_RUNS;
    // The disk does the rename, then the call is held for good.
    if (!sync) syscall(call.nr, call.args[0], call.args[1], call.args[2], call.args[3], call.args[4]);
    kill(getpid(), SIGTERM);
    for (;;) pause();
}

// What hold_then_signal holds, from the next call on.
void hold_from_now(Held held, const std::string& folder, int after, int failed_at = -1)
{
    g_held = held;
    g_held_folder = folder;
    g_held_after = after;
    g_failed_at = failed_at;
    g_seen = 0;
}

class GivenUpSaves : public PlayerFilesFixture {
protected:
    // Forks a child that, with its stderr in said_path() and the game's
    // termination handling and last words, holds its saves as `hold`
    // decides (as g_held says unless told) and runs `save`. The child's exit status, or -1 when a signal ended it
    // or it did not end in time (failing the test).
    int run_held(const std::function<void()>& save, SystemCallDecision hold = hold_then_signal)
    {
        const pid_t child = fork();
        if (child == 0) {
            const int said = open(said_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(said, STDERR_FILENO);
            termination_signal_install();
            termination_signal_set_last_words(game_last_words);
            exit_saves_begin();
            system_call_hook_install(SAVE_CALLS, hold, HeldCall::AsOnADisk);
            save();
            _exit(CAME_THROUGH);
        }
        const std::optional<int> status = child_ended_in_time(child, "end by the signal its held save sends");
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    // Starts the game's paths with a level and the settings of an earlier session.
    void SetUp() override
    {
        PlayerFilesFixture::SetUp();
        init();
        saves_ = win_resolve_path(g_saves_dir.c_str());
        if (saves_.back() != '/') saves_ += '/';
        level_folder_ = drives_ + "/c/QEV Games/Data/personal 1/";
        level_ = level_folder_ + "A.niv";
        std::filesystem::create_directories(saves_);
        std::ofstream(saves_ + "config.txt") << OLD;
        std::ofstream(level_) << OLD;
    }

    std::string said_path() const { return scratch_.path() + "/said.txt"; }

    static constexpr const char* OLD = "as before the session";
    std::string saves_, level_folder_, level_;
};

// The rename of a level or of the settings held by the disk after it has
// put the new file in place (or the folder's sync after it), and a sync
// held before it: the line given up names the file and says what it holds,
// and the file holds that once the disk has answered; the status is that of
// lost saves all the same. A write of the copy not begun when given up
// leaves its file as it was, or not made when there was none; one that
// failed before is lost with it.
TEST_F(GivenUpSaves, TheLineAndTheFileAgreeWhereverTheDiskHoldsTheWrite)
{
    const std::string waited = ": the save being written did not end within 2 s: given up ";
    const std::string copy_waited = ": the saves being written did not end within 2 s: given up ";
    const std::string stays = "before its data was safe: this file stays as it was, without the new ";
    const std::string not_made = "before its data was safe: this file is not made: the game loses the new ";
    const std::string may_hold = "after the rename over this file was asked: this file may hold the old or the new ";
    struct Case {
        const char* name;
        bool level;  // else the settings and scores
        Held held;
        int held_after;
        std::string said;
        bool new_in_place;
        bool copy_written_before = false;  // the same copy written whole once before
        int failed_at = -1;                // the call of the held kind failed before the one held
        bool linked = false;               // config.txt a link to the file the settings are in
    };
    LevelBlock new_level;
    new_level.boss = 2;
    const std::string new_level_bytes(reinterpret_cast<const char*>(&new_level), LEVEL_FILE_SIZE);
    const std::string ended = " (exit status 3)\n";
    const std::string settings_may_hold = saves_ + "config.txt" + copy_waited + may_hold + "settings: check it\n";
    const std::string scores_not_made = saves_ + "highscores.dat" + copy_waited + not_made + "high scores\n";
    const std::string unknown_settings =
        "The game ends without its high scores, not knowing what the disk holds of its settings" + ended;
    const Case cases[] = {
        {"a level, its sync held", true, Held::Sync, 0,
         level_ + waited + stays + "level\nThe game ends without its level " + level_ + ended, false},
        {"a level, its rename held", true, Held::RenameDone, 0,
         level_ + waited + may_hold + "level: check it\nThe game ends not knowing what the disk holds of its level " +
             level_ + ended,
         true},
        {"the settings, their rename held", false, Held::RenameDone, 0,
         settings_may_hold + scores_not_made + unknown_settings, true},
        {"the settings, their folder's sync held after the rename", false, Held::Sync, 1,
         settings_may_hold + scores_not_made + unknown_settings, true},
        {"the settings kept as a link, their rename held", false, Held::RenameDone, 0,
         settings_may_hold + scores_not_made + unknown_settings, true, false, -1, true},
        {"the high scores' sync held, the settings written before", false, Held::Sync, 2,
         scores_not_made + "The game ends without its high scores" + ended, true},
        {"the high scores' sync held, the settings' write failed before", false, Held::Sync, 1,
         "Cannot write " + saves_ + "config.txt: " + std::strerror(EIO) + "\n" + scores_not_made +
             "The game ends without its settings and high scores" + ended,
         false, false, 0},
        {"the settings' sync held, the copy written whole before", false, Held::Sync, 4,
         saves_ + "config.txt" + copy_waited + stays + "settings\n" + saves_ + "highscores.dat" + copy_waited + stays +
             "high scores\nThe game ends without its settings and high scores" + ended,
         true, true},
    };
    const std::string kept = saves_ + "kept-config.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : {saves_ + "config.txt", kept, saves_ + "highscores.dat"})
            std::filesystem::remove(file);
        if (c.linked) std::filesystem::create_symlink("kept-config.txt", saves_ + "config.txt");
        std::ofstream(c.linked ? kept : saves_ + "config.txt") << OLD;
        std::ofstream(level_) << OLD;
        hold_from_now(c.held, c.level ? level_folder_ : saves_, c.held_after, c.failed_at);
        const int status = run_held([&] {
            if (c.level) {
                level_file_write((g_personal_dirs[0] + "A.niv").c_str(), new_level);
                return;
            }
            if (c.copy_written_before) {
                exit_saves_write_here();
                exit_saves_capture();
            }
            exit_saves_write_here();
        });
        EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
        EXPECT_EQ(file_bytes(said_path()), c.said);
        const std::string file = c.level ? level_ : c.linked ? kept : saves_ + "config.txt";
        const std::string new_bytes = c.level ? new_level_bytes : config_text();
        EXPECT_EQ(file_bytes(file), c.new_in_place ? new_bytes : std::string(OLD));
        EXPECT_EQ(std::filesystem::is_symlink(saves_ + "config.txt"), c.linked);
    }
}

// A screenshot (F9) whose write the disk holds when a signal comes is lost
// with the process, or put in place without the write's return: a line
// says which, naming the file.
TEST_F(GivenUpSaves, AScreenshotCutShortByTheEndIsSaid)
{
    const std::string shots = scratch_.path() + "/captures/";
    const std::string shot = shots + "shot0000.tga";
    struct Case {
        const char* name;
        Held held;
        bool held_for_good;  // else the capture ends, then the signal finds the main thread busy
        std::string said;
        bool in_place;
    };
    const Case cases[] = {
        {"its sync held", Held::Sync, true,
         "Cannot save the screenshot " + shot + ": the game ended while it was being written\n", false},
        {"its rename held", Held::RenameDone, true,
         "The screenshot " + shot + " was being put in place when the game ended: check whether it is there\n", true},
        {"one saved before", Held::Sync, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        hold_from_now(c.held, shots, c.held_for_good ? 0 : INT_MAX);
        const uint8_t rgb[3] = {1, 2, 3};
        const int status = run_held([&] {
            screenshot_save((shots + "shot").c_str(), rgb, 1, 1);
            kill(getpid(), SIGTERM);
            for (;;) pause();
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(file_bytes(said_path()), c.said);
        EXPECT_EQ(std::filesystem::exists(shot), c.in_place);
    }
}

int g_let_go[2] = {-1, -1};  // a byte lets the held capture go on

// The capture's sync held when the signal comes, let go once the last words
// write the saves, which the disk holds past their wait: the capture ends
// during that wait, and the last words, said after it, do not call it cut
// short.
TEST_F(GivenUpSaves, ACaptureThatEndsWhileTheSavesAreWaitedForIsNotSaidCutShort)
{
    const std::string shots = scratch_.path() + "/captures/";
    std::filesystem::create_directories(shots);
    std::filesystem::remove(saves_ + "highscores.dat");
    g_held_folder = shots;
    ASSERT_EQ(pipe(g_let_go), 0);
    const uint8_t rgb[3] = {1, 2, 3};
    const int status = run_held(
        [&] {
            g_exit_saves_writing_hook = [] {
                const char byte = 1;
                [[maybe_unused]] ssize_t written = ::write(g_let_go[1], &byte, 1);
                for (;;) pause();
            };
            screenshot_save((shots + "shot").c_str(), rgb, 1, 1);
            for (;;) pause();
        },
        [](const seccomp_data& call) -> long long {
            static bool held = false;
            if (held || call.nr != __NR_fsync || system_call_hook_open_path(call.args[0]).rfind(g_held_folder, 0) != 0)
                return SYSTEM_CALL_RUNS;
            held = true;
            kill(getpid(), SIGTERM);
            char byte;
            [[maybe_unused]] ssize_t got = read(g_let_go[0], &byte, 1);
            return SYSTEM_CALL_RUNS;
        });
    for (int end : g_let_go) close(end);
    const std::string copy_waited = ": the saves being written did not end within 2 s: given up before its data was "
                                    "safe: this file ";
    EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
    EXPECT_EQ(file_bytes(said_path()),
              saves_ + "config.txt" + copy_waited + "stays as it was, without the new settings\n" + saves_ +
                  "highscores.dat" + copy_waited +
                  "is not made: the game loses the new high scores\nThe game ends without its settings and high "
                  "scores (exit status 3)\n");
    EXPECT_TRUE(std::filesystem::exists(shots + "shot0000.tga")) << "the capture did not end during the wait";
}

int g_signal = 0;  // what the start is sent

// Each signal that ends the game, sent at the program's first call into the
// system (the check of its standard streams, before any other work): the
// program hears it and ends as it promises before its video device exists,
// with status 0, never by the signal.
TEST_F(GivenUpSaves, ASignalAtTheVeryStartIsTheGamesToHandle)
{
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        g_signal = number;
        const pid_t child = fork();
        if (child == 0) {
            const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
            dup2(nowhere, STDOUT_FILENO);
            signal(SIGINT, SIG_DFL);
            signal(SIGHUP, SIG_DFL);
            system_call_hook_install({__NR_fcntl}, [](const seccomp_data& call) -> long long {
                if (call.args[0] == STDIN_FILENO && call.args[1] == F_GETFD) kill(getpid(), g_signal);
                return SYSTEM_CALL_RUNS;
            });
            char program[] = "game";
            char help[] = "--help";
            char* argv[] = {program, help, nullptr};
            const int status = program_main(2, argv);
            _exit(termination_signal_requested() ? status : NOT_HEARD);
        }
        const std::optional<int> ended = child_ended_in_time(child, "end after the signal at its start");
        ASSERT_TRUE(ended);
        const int status = *ended;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The handling comes before the standard streams are made sure of: started
// with stdin and stderr closed, the program still gets /dev/null on them,
// never a descriptor of its own handling (whose pipe a message would wake).
TEST_F(GivenUpSaves, TheHandlingAtTheStartKeepsClearOfClosedStreams)
{
    const pid_t child = fork();
    if (child == 0) {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
        close(STDIN_FILENO);
        close(STDERR_FILENO);
        char program[] = "game";
        char help[] = "--help";
        char* argv[] = {program, help, nullptr};
        program_main(2, argv);
        for (int stream : {STDIN_FILENO, STDERR_FILENO})
            if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(stream)) != "/dev/null") _exit(1);
        _exit(0);
    }
    const std::optional<int> status = child_ended_in_time(child, "end its start with the streams closed");
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "a stream is not the null device";
}

// A pipe that cannot be moved clear of a closed stream's number (no
// descriptor left above them) leaves the handling out, as when the pipe
// itself cannot be made: a request then ends the process as the system
// would, never blocked with no thread left to take it.
TEST_F(GivenUpSaves, AHandlingThatCannotKeepClearOfTheStreamsIsLeftOut)
{
    constexpr int BLOCKED_FOR_GOOD = 2;
    struct Case {
        const char* name;
        std::vector<int> closed;
    };
    // Four descriptors at most: the pipe takes the closed streams' numbers
    // (and 3), and one end finds nothing left above the streams.
    const Case cases[] = {
        {"stdin closed: the reading end", {STDIN_FILENO}},
        {"stdin and stdout closed: the writing end", {STDIN_FILENO, STDOUT_FILENO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        if (child == 0) {
            for (int fd : c.closed) close(fd);
            for (int fd = STDERR_FILENO + 1; fd < 1024; fd++) close(fd);
            const rlimit four = {4, 4};
            if (setrlimit(RLIMIT_NOFILE, &four) != 0) _exit(3);
            termination_signal_install();
            kill(getpid(), SIGTERM);
            sigset_t pending;
            sigpending(&pending);
            _exit(sigismember(&pending, SIGTERM) ? BLOCKED_FOR_GOOD : 0);
        }
        const std::optional<int> ended = child_ended_in_time(child, "end by its request");
        ASSERT_TRUE(ended);
        const int status = *ended;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
            << (WIFEXITED(status) && WEXITSTATUS(status) == BLOCKED_FOR_GOOD ? "the request is blocked for good"
                                                                               : "ended otherwise");
    }
}

}  // namespace
