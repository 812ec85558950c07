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

// Holds a sync or a rename of a temporary in g_held_folder, as g_held says,
// the first after g_held_after such calls have run, after sending the
// process SIGTERM.
long long hold_then_signal(const seccomp_data& call)
{
    const bool sync = call.nr == __NR_fsync;
    if (sync != (g_held == Held::Sync)) return SYSTEM_CALL_RUNS;
    const std::string file = sync ? system_call_hook_open_path(call.args[0]) : renamed_to(call);
    if (file.rfind(g_held_folder, 0) != 0 || g_held_after-- > 0) return SYSTEM_CALL_RUNS;
    // The disk does the rename, then the call is held for good.
    if (!sync) syscall(call.nr, call.args[0], call.args[1], call.args[2], call.args[3], call.args[4]);
    kill(getpid(), SIGTERM);
    for (;;) pause();
}

class GivenUpSaves : public PlayerFilesFixture {
protected:
    // Forks a child that, with its stderr in said_path() and the game's
    // termination handling and last words, holds its saves as g_held says
    // and runs `save`. The child's exit status, or -1 when a signal ended it.
    int run_held(const std::function<void()>& save)
    {
        const pid_t child = fork();
        if (child == 0) {
            const int said = open(said_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(said, STDERR_FILENO);
            termination_signal_install();
            termination_signal_set_last_words(game_last_words);
            exit_saves_begin();
            system_call_hook_install(SAVE_CALLS, hold_then_signal, HeldCall::AsOnADisk);
            save();
            _exit(CAME_THROUGH);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
// put the new file in place, and a sync held before it: the line given up
// names the file and says what it holds, and the file holds that once the
// disk has answered; the status is that of lost saves all the same. A
// write of the copy not begun when given up leaves its file as it was.
TEST_F(GivenUpSaves, TheLineAndTheFileAgreeWhereverTheDiskHoldsTheWrite)
{
    const std::string waited = ": the save being written did not end within 2 s: given up ";
    const std::string copy_waited = ": the saves being written did not end within 2 s: given up ";
    const std::string stays = "before its data was safe: this file stays as it was, without the new ";
    const std::string may_hold = "after the rename over this file was asked: this file may hold the old or the new ";
    struct Case {
        const char* name;
        bool level;  // else the settings and scores
        Held held;
        int held_after;
        std::string said;
        bool new_in_place;
        bool copy_written_before = false;  // the same copy written whole once before
    };
    LevelBlock new_level;
    new_level.boss = 2;
    const std::string new_level_bytes(reinterpret_cast<const char*>(&new_level), LEVEL_FILE_SIZE);
    const std::string ended = " (exit status 3)\n";
    const Case cases[] = {
        {"a level, its sync held", true, Held::Sync, 0,
         level_ + waited + stays + "level\nThe game ends without its level " + level_ + ended, false},
        {"a level, its rename held", true, Held::RenameDone, 0,
         level_ + waited + may_hold + "level: check it\nThe game ends not knowing what the disk holds of its level " +
             level_ + ended,
         true},
        {"the settings, their rename held", false, Held::RenameDone, 0,
         saves_ + "config.txt" + copy_waited + may_hold + "settings: check it\n" + saves_ + "highscores.dat" +
             copy_waited + stays +
             "high scores\nThe game ends without its high scores, not knowing what the disk holds of its settings" +
             ended,
         true},
        {"the high scores' sync held, the settings written before", false, Held::Sync, 1,
         saves_ + "highscores.dat" + copy_waited + stays + "high scores\nThe game ends without its high scores" + ended,
         true},
        {"the settings' sync held, the copy written whole before", false, Held::Sync, 2,
         saves_ + "config.txt" + copy_waited + stays + "settings\n" + saves_ + "highscores.dat" + copy_waited + stays +
             "high scores\nThe game ends without its settings and high scores" + ended,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(saves_ + "config.txt") << OLD;
        std::ofstream(level_) << OLD;
        g_held = c.held;
        g_held_folder = c.level ? level_folder_ : saves_;
        g_held_after = c.held_after;
        const int status = run_held([&] {
            if (c.level) {
                level_file_write((g_personal_dirs[0] + "A.niv").c_str(), new_level);
                return;
            }
            if (c.copy_written_before) {
                exit_saves_write();
                exit_saves_capture();
            }
            exit_saves_write();
        });
        EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
        EXPECT_EQ(file_bytes(said_path()), c.said);
        const std::string file = c.level ? level_ : saves_ + "config.txt";
        const std::string new_bytes = c.level ? new_level_bytes : config_text();
        EXPECT_EQ(file_bytes(file), c.new_in_place ? new_bytes : std::string(OLD));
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
        g_held = c.held;
        g_held_folder = shots;
        g_held_after = c.held_for_good ? 0 : INT_MAX;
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
        int status = 0;
        waitpid(child, &status, 0);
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
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a stream is not the null device";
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
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
            << (WIFEXITED(status) && WEXITSTATUS(status) == BLOCKED_FOR_GOOD ? "the request is blocked for good"
                                                                               : "ended otherwise");
    }
}

}  // namespace
