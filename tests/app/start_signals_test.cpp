// A request to end that comes before the video device exists ends the game
// without saving anything, even when the device is made while the request
// waits to be taken. The whole program runs in a child process on a small
// game folder; a system-call hook sends the request at a moment of the start
// and holds the byte its handler writes to wake the watcher, so that the
// watcher cannot end the process before the start has made the device: the
// request provably waits through the device's making. Once the program's
// entry has returned, the byte goes through and the watcher ends the child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/page_opener.h"
#include "app/program_main.h"
#include "game/high_scores.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/window/window_test_hooks.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/app/game_data_fixture.h"
#include "tests/platform/win32/bounded_child.h"
#include "tests/platform/win32/system_call_hook.h"

namespace {

// The child's statuses that say why the run proves nothing.
constexpr int REQUEST_NOT_SENT = 90;    // the start never reached the moment
constexpr int REQUEST_NOT_HELD = 91;    // no byte of the handler's was seen on a pipe
constexpr int NO_DEVICE_MADE = 92;      // the start made no device while the request waited
constexpr int FRAMES_RAN_ON = 93;       // the game played on for many frames
constexpr int FRAME_BOUND = 600;

// Settings a save would rewrite: values out of their range, odd line ends.
constexpr const char* PLAYERS_CONFIG =
    "RESOLUTION 17\nCARTESON 1\r\r\nSOUND 1\rMUSIC 1\r\nVOLUME 99\nLANGUE 0\r\nAFFICHAGE3D 1\r\nCOLLISION 0\r\n"
    "ZAVRO_MANIAC 1";

// The moment the request is sent, in the main thread's calls.
enum class Moment {
    FirstCall,     // the check of the first standard stream, the second thing the program does
    SettingsRead,  // the settings' file opened, after the window is made and settled
};

Moment g_moment = Moment::FirstCall;
int g_request = SIGTERM;
std::atomic<bool> g_sent{false};
std::atomic<int> g_wake_end{-1};  // the pipe end the handler wrote its byte to

bool at_the_moment(const seccomp_data& call)
{
    if (g_moment == Moment::FirstCall)
        return call.nr == __NR_fcntl && call.args[0] == STDIN_FILENO && call.args[1] == F_GETFD;
    if (call.nr != __NR_openat) return false;
    const std::string path = reinterpret_cast<const char*>(call.args[1]);
    return path.size() >= 10 && path.compare(path.size() - 10, 10, "config.txt") == 0;
}

// Sends the request at the moment; the first one-byte write to a pipe after
// it, the handler's to the watcher, is taken without reaching the pipe.
long long send_and_hold_the_request(const seccomp_data& call)
{
    if (!g_sent.load() && at_the_moment(call)) {
        g_sent.store(true);
        kill(getpid(), g_request);  // to the process, as a real request comes
        return SYSTEM_CALL_RUNS;
    }
    if (call.nr == __NR_write && g_sent.load() && g_wake_end.load() < 0 && call.args[2] == 1 &&
        system_call_hook_open_path(call.args[0]).rfind("pipe:", 0) == 0) {
        g_wake_end.store(int(call.args[0]));
        return 1;
    }
    return SYSTEM_CALL_RUNS;
}

bool device_was_made()
{
    const std::vector<std::string>& calls = d3d9_trace_calls();
    return std::find(calls.begin(), calls.end(), "Release(device)") != calls.end();
}

int g_frames = 0;

class StartSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_ = scratch_.path() + "/game";
        game_data::write(game_);
        // The first-run scores with a byte left after a name's end, which
        // a save writes as zero.
        highscores_reset();
        scores_.resize(HIGH_SCORE_FILE_BYTES);
        highscores_to_bytes(g_high_scores, reinterpret_cast<uint8_t*>(scores_.data()));
        scores_[4 + 40] = 'x';
        setenv("XDG_DATA_HOME", (scratch_.path() + "/xdg").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    // In the child: the program's entry on the game folder with the
    // arguments, the request sent at g_moment and held from the watcher
    // until the entry has returned; then the watcher ends the process.
    [[noreturn]] void run_child(const std::vector<std::string>& arguments)
    {
        // As started from a terminal, whatever this test runs under.
        signal(SIGINT, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        // The hook's thread never takes a request: the watcher does.
        sigset_t requests, given;
        sigemptyset(&requests);
        for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&requests, number);
        pthread_sigmask(SIG_BLOCK, &requests, &given);
        system_call_hook_install({__NR_fcntl, __NR_openat, __NR_write}, send_and_hold_the_request);
        pthread_sigmask(SIG_SETMASK, &given, nullptr);
        d3d9_trace_enable(true);
        window_test_set_desktop_size(800, 600);
        g_page_open_hook = [](const char*) {};
        g_screen_loop_frame_hook = [] {
            if (++g_frames == FRAME_BOUND) _exit(FRAMES_RAN_ON);
        };
        std::vector<std::string> words = {"game", "--data-dir", game_};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const int status = program_main(int(words.size()), argv.data());
        if (!g_sent.load()) _exit(REQUEST_NOT_SENT);
        if (g_wake_end.load() < 0) _exit(REQUEST_NOT_HELD);
        if (!device_was_made()) _exit(NO_DEVICE_MADE);
        if (status != 0) _exit(status);
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(g_wake_end.load(), &byte, 1);
        for (;;) pause();
    }

    std::string saves() const { return game_ + "/Games/Saves/"; }

    // The player's settings and scores, as a save would never write them.
    void write_players_files() const
    {
        std::filesystem::remove_all(saves());
        game_data::write_text(saves() + "config.txt", PLAYERS_CONFIG);
        game_data::write_text(saves() + "highscores.dat", scores_);
    }

    std::set<std::string> saves_folder() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(saves()))
            names.insert(entry.path().filename().string());
        return names;
    }

    ScratchFolder scratch_;
    std::string game_, scores_;
};

std::string why(int status)
{
    switch (status) {
    case REQUEST_NOT_SENT: return "the start never reached the moment of the request";
    case REQUEST_NOT_HELD: return "the handler's byte was never seen: the request was not held from the watcher";
    case NO_DEVICE_MADE: return "no video device was made while the request waited";
    case FRAMES_RAN_ON: return "the game played on for " + std::to_string(FRAME_BOUND) + " frames after the request";
    case 1: return "the program said no video device could be made";
    case 3: return "the program ended with the status of lost saves";
    case SYSTEM_CALL_HOOK_FAILED: return "the system call hook could not be set";
    case SYSTEM_CALL_HOOK_RUNAWAY: return "the hooked calls never ended";
    default: return "the program's own status";
    }
}

// TERM, INT and HUP, sent at the program's first call and as its settings
// are read, with and without the editor's switch (whose start must hear the
// request as soon): the device is made while the request waits, and the
// game ends with status 0, its settings (out of range, odd line ends) and
// scores as they were and nothing else in their folder.
TEST_F(StartSignals, ARequestBeforeTheDeviceEndsTheGameWithoutSavingThoughTheDeviceComesFirst)
{
    struct Case {
        const char* name;
        int request;
        Moment moment;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"TERM at the first call", SIGTERM, Moment::FirstCall, {}},
        {"INT at the first call, editor", SIGINT, Moment::FirstCall, {"--editor"}},
        {"HUP as the settings are read", SIGHUP, Moment::SettingsRead, {}},
        {"TERM as the settings are read, editor", SIGTERM, Moment::SettingsRead, {"--editor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_players_files();
        const std::set<std::string> folder_before = saves_folder();
        g_request = c.request;
        g_moment = c.moment;
        const pid_t child = fork();
        if (child == 0) run_child(c.arguments);
        const std::optional<int> ended =
            child_ended_before(child, std::chrono::steady_clock::now() + std::chrono::seconds(120));
        ASSERT_TRUE(ended) << "the child did not end within 120 s";
        const int status = *ended;
        if (WIFEXITED(status) && WEXITSTATUS(status) == SYSTEM_CALL_HOOK_REFUSED)
            GTEST_SKIP() << "this kernel refuses the system call hook's listener (Linux 5.0)";
        if (!WIFEXITED(status)) {
            ADD_FAILURE() << "ended by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status))
                          << "): the request was not the game's to handle";
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << why(WEXITSTATUS(status));
        EXPECT_EQ(file_bytes(saves() + "config.txt"), PLAYERS_CONFIG);
        EXPECT_TRUE(file_bytes(saves() + "highscores.dat") == scores_) << "highscores.dat was rewritten";
        EXPECT_EQ(saves_folder(), folder_before);
    }
}

}  // namespace
