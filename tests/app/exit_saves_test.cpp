// The saves made when the game must end while its main thread is busy: a
// termination signal the watcher acts on after its grace time. Each case
// runs in a child process, which the watcher ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/exit_saves.h"
#include "game/front_end_values.h"
#include "game/high_scores.h"
#include "game/level_file.h"
#include "platform/win32/atomic_file.h"
#include "platform/window/termination_signal.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/bounded_child.h"
#include "tests/platform/win32/system_call_hook.h"

namespace {

std::string g_level_path;                  // as the editor names it, in the path layer
std::string g_level_folder;                // its real folder, with a final slash
std::unique_ptr<LevelBlock> g_new_level;   // what the editor saves there

// A write of the settings or the scores given up before its rename, but for the saves' name.
constexpr const char* GIVEN_UP_BEFORE_SAFE =
    "the saves being written did not end within 2 s: given up before its data was safe: this file stays as it was, "
    "without the new";
// The same of a file that was not there.
constexpr const char* GIVEN_UP_NOT_MADE =
    "the saves being written did not end within 2 s: given up before its data was safe: this file is not made: the "
    "game loses the new";

class ExitSaves : public PlayerFilesFixture {
protected:
    void SetUp() override
    {
        PlayerFilesFixture::SetUp();
        g_config_path = scratch_.path() + "/config.txt";
        g_highscores_path = scratch_.path() + "/highscores.dat";
        scratch_.write("config.txt", OLD_CONFIG);
        highscores_reset();
    }

    struct LevelPaths {
        std::string saves;  // the folder of the settings and scores copy
        std::string real;   // the file the level being edited is saved in
    };
    // Starts the game's paths with A.niv of the first personal folder as the
    // level being edited, an empty level.
    LevelPaths init_with_level()
    {
        init();
        g_level_path = g_personal_dirs[0] + "A.niv";
        g_level_folder = drives_ + "/c/QEV Games/Data/personal 1/";
        g_new_level = std::make_unique<LevelBlock>();
        return {drives_ + "/c/QEV Games/Saves/", g_level_folder + "A.niv"};
    }

    // An empty saves folder and no level file, for the next case.
    static void clear_saves_and_level(const LevelPaths& paths)
    {
        std::filesystem::remove_all(paths.saves);
        std::filesystem::create_directories(paths.saves);
        std::filesystem::remove(paths.real);
    }

    // Forks a child that runs `busy` as the game's main thread would, with
    // the program's termination handling, set up after `first` (when given)
    // has run with the child's stderr in place; once `busy` says it is ready
    // (by calling the function it is given), the signal is sent and
    // `after_signal` (when given) runs. The child's exit status, or -1 when
    // a signal ended it. A child not ready, or not ended, within
    // CHILD_BOUND is killed, failing the test with what was waited for
    // (CHILD_HELD); a kernel that refuses the system call hook skips the
    // test (SYSTEM_CALL_HOOK_REFUSED: the caller returns when IsSkipped()),
    // and the hook's failures and a main thread that came through fail it
    // with their reason.
    int run_then_signal(int number, void (*busy)(void (*ready)()), void (*first)() = nullptr,
                        const std::function<void()>& after_signal = {})
    {
        if (pipe(ready_) != 0) return -2;
        const pid_t child = fork();
        if (child == 0) {
            close(ready_[0]);
            const int said = open(said_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(said, STDERR_FILENO);
            if (first) first();
            // As started from a terminal, whatever this test runs under.
            signal(SIGHUP, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            termination_signal_install();
            // No request has come: the words are taken.
            if (!termination_signal_set_last_words(exit_saves_write)) _exit(LAST_WORDS_REFUSED);
            busy([] {
                const char byte = 1;
                [[maybe_unused]] ssize_t written = ::write(ready_[1], &byte, 1);
            });
            _exit(MAIN_THREAD_CAME_THROUGH);  // the watcher never ended it
        }
        close(ready_[1]);
        child_ = child;
        const ChildBound bound = std::chrono::steady_clock::now() + CHILD_BOUND;
        char byte;
        const bool ready = readable_before(ready_[0], bound) && read(ready_[0], &byte, 1) == 1;
        close(ready_[0]);
        if (ready) {
            kill(child, number);
            signalled_ = std::chrono::steady_clock::now();
        }
        if (ready && after_signal) after_signal();
        const std::optional<int> ended = child_ended_before(child, bound);
        ended_ = std::chrono::steady_clock::now();
        if (!ended) {
            ADD_FAILURE() << "the child was not "
                          << (!ready ? "ready" : number ? std::string("ended by ") + strsignal(number) : "ended")
                          << " within " << CHILD_BOUND.count() << " s";
            return CHILD_HELD;
        }
        const int status = *ended;
        const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (exit_status == SYSTEM_CALL_HOOK_REFUSED) skip_without_the_hook();
        if (exit_status == SYSTEM_CALL_HOOK_FAILED || exit_status == SYSTEM_CALL_HOOK_RUNAWAY ||
            exit_status == MAIN_THREAD_CAME_THROUGH || exit_status == LAST_WORDS_REFUSED)
            ADD_FAILURE() << "the child ended with status " << exit_status << ": "
                          << (exit_status == SYSTEM_CALL_HOOK_FAILED    ? "the system call hook could not be set"
                              : exit_status == SYSTEM_CALL_HOOK_RUNAWAY ? "its hooked calls never ended"
                              : exit_status == LAST_WORDS_REFUSED       ? "its last words were refused"
                                                                        : "its main thread came through");
        return exit_status;
    }

    static void skip_without_the_hook()
    {
        GTEST_SKIP() << "this kernel refuses a flag the system call hook asks for (its listener needs Linux 5.0, "
                        "a call held as on a disk Linux 5.19)";
    }

    // What the child said on stderr.
    std::string said_path() const { return scratch_.path() + "/said.txt"; }

    // The last words of the last run given up within their wait: the
    // status of lost saves and exactly `said` on stderr, the child ended
    // within the grace time and the 2 s wait after the signal, with room
    // for a loaded machine.
    void expect_given_up_in_time(int status, const std::string& said) const
    {
        EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
        EXPECT_EQ(file_bytes(said_path()), said);
        EXPECT_LT(ended_ - signalled_, std::chrono::milliseconds(TERMINATION_GRACE_MS + 2000 + 2500));
    }

    static constexpr const char* OLD_CONFIG = "settings before the session";
    // The child's own statuses, apart from the game's and the hook's.
    static constexpr int MAIN_THREAD_CAME_THROUGH = 90;
    static constexpr int LAST_WORDS_REFUSED = 91;
    static constexpr int CHILD_HELD = -3;
    static int ready_[2];
    pid_t child_ = -1;  // the child of the last run
    std::chrono::steady_clock::time_point signalled_, ended_;  // when the last run was signalled, and ended
};

int ExitSaves::ready_[2];

// A main thread busy for good after taking its copy of the saves.
void busy(void (*ready)())
{
    exit_saves_capture();
    ready();
    for (;;) pause();
}

// The same after the leave path of an Escape quit on the main menu.
void busy_after_escape_quit(void (*ready)())
{
    exit_saves_capture_final(false);
    exit_saves_capture();  // later copies change nothing
    ready();
    for (;;) pause();
}

// A second run of the game in the same process, after the first ended by
// an Escape quit: its copies hold again.
void busy_in_a_second_run(void (*ready)())
{
    exit_saves_capture_final(false);
    exit_saves_begin();
    ready();
    for (;;) pause();
}

// A busy main thread: SIGTERM, SIGINT and SIGHUP all end the game with the
// saves of its last copy; after Escape on the main menu, the final copy
// holds no settings, and a signal then does not write them either.
TEST_F(ExitSaves, SignalsEndABusyGameWithTheLastCopySaved)
{
    struct Case {
        const char* name;
        int number;
        void (*main_thread)(void (*ready)());
        bool settings_saved;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, busy, true},
        {"SIGINT", SIGINT, busy, true},
        {"SIGHUP", SIGHUP, busy, true},
        {"SIGTERM after an Escape quit", SIGTERM, busy_after_escape_quit, false},
        {"SIGTERM in a second run", SIGTERM, busy_in_a_second_run, true},
    };
    for (const Case& c : cases) {
        scratch_.write("config.txt", OLD_CONFIG);
        std::filesystem::remove(g_highscores_path);
        g_setting_volume = 3;
        highscores_reset();
        highscores_insert(1, 777777, "SESSION");
        const int status = run_then_signal(c.number, c.main_thread);
        EXPECT_EQ(status, 0) << c.name;
        g_setting_volume = 3;
        EXPECT_EQ(file_bytes(g_config_path), c.settings_saved ? config_text() : std::string(OLD_CONFIG)) << c.name;
        std::vector<uint8_t> scores(HIGH_SCORE_FILE_BYTES);
        highscores_to_bytes(g_high_scores, scores.data());
        EXPECT_TRUE(file_bytes(g_highscores_path) == std::string(scores.begin(), scores.end())) << c.name;
    }
}

std::string g_gone_folder;

// The copy of the saves taken, then their folder gone, then the child ready.
void saves_then_folder_gone(void (*ready)())
{
    exit_saves_capture();
    std::filesystem::remove_all(g_gone_folder);
    ready();
}

// The same, then the request taken as the game's way out takes it: its own
// saves, then the status of its own end.
int saves_then_folder_gone_then_request_taken(void (*ready)())
{
    saves_then_folder_gone(ready);
    while (!termination_signal_take()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    exit_saves_capture_final(true);
    exit_saves_write_here();
    return termination_end_status(0);
}

// Saves that cannot be written (their folder went away during the game) are
// said, and the program ends with the status of lost saves, whichever thread
// writes them: the watcher for a busy game, the main thread for one that
// takes the request, the handler of a lost display.
TEST_F(ExitSaves, ASaveGivenUpIsSaidAndEndsWithItsOwnStatus)
{
    const std::string gone = scratch_.path() + "/gone";
    g_gone_folder = gone;
    struct Case {
        const char* name;
        int number;  // the signal sent once the child is ready; 0 for none
        void (*main_thread)(void (*ready)());
        const char* said_first;
    };
    const Case cases[] = {
        {"SIGTERM into a busy game", SIGTERM,
         [](void (*ready)()) {
             saves_then_folder_gone(ready);
             for (;;) pause();
         },
         ""},
        {"SIGTERM the game takes", SIGTERM,
         [](void (*ready)()) { _exit(saves_then_folder_gone_then_request_taken(ready)); },
         ""},
        {"SIGTERM the game takes, then a slow end", SIGTERM,
         [](void (*ready)()) {
             saves_then_folder_gone_then_request_taken(ready);
             for (;;) pause();  // until the watcher ends it
         },
         ""},
        {"display lost", 0,
         [](void (*ready)()) {
             saves_then_folder_gone(ready);
             termination_end_now("The connection to the display was lost: the game ends", 1);
         },
         "The connection to the display was lost: the game ends\n"},
    };
    const std::string cannot = std::string(": ") + std::strerror(ENOENT) + "\n";
    for (const Case& c : cases) {
        std::filesystem::create_directories(gone);
        g_config_path = gone + "/config.txt";
        g_highscores_path = gone + "/highscores.dat";
        EXPECT_EQ(run_then_signal(c.number, c.main_thread), TERMINATION_SAVES_LOST_STATUS) << c.name;
        EXPECT_EQ(file_bytes(said_path()), c.said_first + ("Cannot write " + gone + "/config.txt" + cannot +
                                                           "Cannot write " + gone + "/highscores.dat" + cannot +
                                                           "The game ends without its settings and high scores (exit status 3)\n"))
            << c.name;
    }
}

// What a signal into a busy game ends without, by where the saves failed:
// the saves folder or a file found unfit at the start (said then), or a
// write at the end. The status is 3 and the closing line names what was
// lost whenever a save due was not made; the settings of a quit that began
// with Escape on the main menu are not due, so they are not lost.
TEST_F(ExitSaves, ASignalEndsWithThreeNamingEachSaveDueThatWasNotMade)
{
    using Damage = void (*)(const std::string& saves);
    const Damage none = [](const std::string&) {};
    const Damage saves_folder_a_file = [](const std::string& saves) {
        std::filesystem::create_directories(std::filesystem::path(saves).parent_path().parent_path());
        std::ofstream(saves.substr(0, saves.size() - 1)) << "in the way";
    };
    const Damage config_a_folder = [](const std::string& saves) {
        std::filesystem::remove(saves + "config.txt");
        std::filesystem::create_directories(saves + "config.txt");
    };
    const Damage scores_a_folder = [](const std::string& saves) {
        std::filesystem::remove(saves + "highscores.dat");
        std::filesystem::create_directories(saves + "highscores.dat");
    };
    const Damage saves_folder_gone = [](const std::string& saves) { std::filesystem::remove_all(saves); };
    struct Case {
        const char* name;
        Damage at_start;  // before the game folder is made
        Damage at_end;    // after the last copy, before the signal
        bool escape_quit;
        const char* lost;  // null: the status is 0
    };
    const Case cases[] = {
        {"nothing failed", none, none, false, nullptr},
        {"saves folder failed at the start", saves_folder_a_file, none, false, "settings and high scores"},
        {"config.txt a folder at the start", config_a_folder, none, false, "settings"},
        {"config.txt failed at the end", none, config_a_folder, false, "settings"},
        {"highscores.dat failed at the end", none, scores_a_folder, false, "high scores"},
        {"both failed at the end", none, saves_folder_gone, false, "settings and high scores"},
        {"Escape quit, config.txt a folder at the start", config_a_folder, none, true, nullptr},
        {"Escape quit, saves folder failed at the start", saves_folder_a_file, none, true, "high scores"},
    };
    static const Case* running = nullptr;
    static std::string saves;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string game = scratch_.path() + "/game" + std::to_string(n++) + "/";
        saves = game + "Saves/";
        write("repertoire.ini", "[Path]\nGamePath=" + game + "\n");
        c.at_start(saves);
        testing::internal::CaptureStderr();  // what is unfit, said at the start
        init();
        config_read();
        highscores_load();
        testing::internal::GetCapturedStderr();
        g_setting_volume = 3;
        highscores_reset();
        highscores_insert(1, 777777, "SESSION");
        std::vector<uint8_t> scores(HIGH_SCORE_FILE_BYTES);
        highscores_to_bytes(g_high_scores, scores.data());
        running = &c;
        const int status = run_then_signal(SIGTERM, [](void (*ready)()) {
            exit_saves_begin();
            if (running->escape_quit) exit_saves_capture_final(false);
            running->at_end(saves);
            ready();
            for (;;) pause();
        });
        const std::string said = file_bytes(said_path());
        if (c.lost) {
            EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
            const std::string closing = std::string("The game ends without its ") + c.lost + " (exit status 3)\n";
            EXPECT_TRUE(said.size() >= closing.size() && said.substr(said.size() - closing.size()) == closing) << said;
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(said.find("The game ends"), std::string::npos) << said;
        }
        const auto saved = [](const std::string& file) {
            return std::filesystem::is_regular_file(saves + file) ? file_bytes(saves + file) : std::string();
        };
        const std::string lost = c.lost ? c.lost : "";
        const bool settings_due = !c.escape_quit;
        EXPECT_EQ(saved("config.txt") == config_text(), settings_due && lost.find("settings") == std::string::npos);
        EXPECT_EQ(saved("highscores.dat") == std::string(scores.begin(), scores.end()),
                  lost.find("high scores") == std::string::npos);
    }
}

// A save the game is making that does not end (a disk that hangs) when a
// signal comes: the watcher waits its time for it, gives it up and says so,
// and the program ends with the status of lost saves, naming the saves that
// write was due to make (no settings after an Escape quit on the main menu).
TEST_F(ExitSaves, ASaveThatDoesNotEndIsGivenUp)
{
    struct Case {
        const char* name;
        void (*last_copy)();
        const char* lost;
        std::string given_up;
    };
    const std::string config_given_up = g_config_path + ": " + GIVEN_UP_BEFORE_SAFE + " settings\n";
    const std::string scores_given_up = g_highscores_path + ": " + GIVEN_UP_NOT_MADE + " high scores\n";
    const Case cases[] = {
        {"a copy between two frames", [] { exit_saves_capture(); }, "settings and high scores",
         config_given_up + scores_given_up},
        {"the final copy of an Escape quit", [] { exit_saves_capture_final(false); }, "high scores", scores_given_up},
    };
    static const Case* running = nullptr;
    static void (*tell_ready)() = nullptr;
    for (const Case& c : cases) {
        running = &c;
        const int status = run_then_signal(SIGTERM, [](void (*ready)()) {
            tell_ready = ready;
            g_exit_saves_writing_hook = [] {
                tell_ready();
                for (;;) pause();
            };
            running->last_copy();
            exit_saves_write_here();
        });
        EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS) << c.name;
        EXPECT_EQ(file_bytes(said_path()), c.given_up + "The game ends without its " + c.lost + " (exit status 3)\n")
            << c.name;
        EXPECT_EQ(file_bytes(g_config_path), OLD_CONFIG) << c.name;
    }
}

int g_release[2] = {-1, -1};               // a byte lets a held save go on
int g_save_ended[2] = {-1, -1};            // a byte says the save has returned

// A level save under way when a signal comes, its sync of the temporary
// held as on a slow disk (a USB stick, a network folder): the last words
// write the settings and the scores, then wait for it. One that does not
// end in time is given up and said with its real file; one that ends
// failing, while waited for or already between the signal and the wait, is
// said by the save itself; either way the level is lost, named in the
// closing line with what else was, and the status is 3. One that ends saved
// loses nothing; one that failed before the signal (its dialog said so) was
// no save under way. The old level, or none, is left whole whenever the new
// one is not saved.
TEST_F(ExitSaves, ALevelSaveUnderWayIsWaitedForAndNamedWhenLost)
{
    enum Hold { NO_SAVE_UNDER_WAY, HELD, HELD_UNTIL_THE_SCORES_ARE_WRITTEN, HELD_UNTIL_THE_LAST_WORDS_BEGIN };
    struct Case {
        const char* name;
        bool failed_first;    // a save that failed (its sync) before the signal
        Hold hold;            // the save under way when the signal comes
        long long sync_then;  // what its sync gives once it is not held
        bool old_level;       // a level to replace, else a new name
        bool saves_folder_gone;
        const char* lost;     // the closing line's name before the level; null: no closing line
        bool level_saved;
        bool linked = false;  // the name a link to the level, which the lines name
    };
    const Case cases[] = {
        {"held for good", false, HELD, SYSTEM_CALL_RUNS, true, false, "", false},
        {"held for good, a new name", false, HELD, SYSTEM_CALL_RUNS, false, false, "", false},
        {"held for good, a level kept as a link", false, HELD, SYSTEM_CALL_RUNS, true, false, "", false, true},
        {"held for good, the saves lost too", false, HELD, SYSTEM_CALL_RUNS, true, true, "settings, high scores and ",
         false},
        {"ends saved within the wait", false, HELD_UNTIL_THE_SCORES_ARE_WRITTEN, SYSTEM_CALL_RUNS, true, false, nullptr,
         true},
        {"ends failing within the wait", false, HELD_UNTIL_THE_SCORES_ARE_WRITTEN, -EIO, true, false, "", false},
        {"ends failing before the wait", false, HELD_UNTIL_THE_LAST_WORDS_BEGIN, -EIO, true, false, "", false},
        {"failed before the signal", true, NO_SAVE_UNDER_WAY, SYSTEM_CALL_RUNS, true, false, nullptr, false},
        {"failed before the signal, then one ends saved within the wait", true, HELD_UNTIL_THE_SCORES_ARE_WRITTEN,
         SYSTEM_CALL_RUNS, false, false, nullptr, true},
    };
    const LevelPaths paths = init_with_level();
    const std::string& saves = paths.saves;
    const std::string& real = paths.real;
    g_new_level->boss = 2;
    const std::string new_level(reinterpret_cast<const char*>(g_new_level.get()), LEVEL_FILE_SIZE);
    g_setting_volume = 3;
    highscores_reset();
    highscores_insert(1, 777777, "SESSION");
    std::vector<uint8_t> scores_bytes(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, scores_bytes.data());
    const std::string scores(scores_bytes.begin(), scores_bytes.end());
    const std::string failed = real + ": cannot be written: " + std::strerror(EIO) + ": the level is not saved\n";
    static const Case* running = nullptr;
    static int syncs = 0;
    static void (*tell_ready)() = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_saves_and_level(paths);
        const std::string kept = g_level_folder + "B.niv";
        std::filesystem::remove(kept);
        if (c.linked) std::filesystem::create_symlink("B.niv", real);
        if (c.old_level) std::ofstream(c.linked ? kept : real, std::ios::binary) << "the old level";
        const std::string named = c.linked ? kept : real;
        ASSERT_EQ(pipe(g_release), 0);
        ASSERT_EQ(pipe(g_save_ended), 0);
        running = &c;
        syncs = 0;
        const int status = run_then_signal(
            SIGTERM,
            [](void (*ready)()) {
                tell_ready = ready;
                exit_saves_begin();
                if (running->saves_folder_gone) std::filesystem::remove_all(win_resolve_path(g_saves_dir.c_str()));
                system_call_hook_install({__NR_fsync}, [](const seccomp_data& call) -> long long {
                    // The temporary's (the sync of the folder after the rename names the folder).
                    if (system_call_hook_open_path(call.args[0]).rfind(g_level_folder, 0) != 0) return SYSTEM_CALL_RUNS;
                    if (syncs++ == 0 && running->failed_first) return -EIO;
                    if (syncs == 1 + running->failed_first) {
                        tell_ready();
                        char byte;
                        [[maybe_unused]] ssize_t got = read(g_release[0], &byte, 1);  // none comes to a save held for good
                    }
                    return running->sync_then;
                });
                // The last words let the save go on and begin their writes
                // only once it has returned.
                if (running->hold == HELD_UNTIL_THE_LAST_WORDS_BEGIN)
                    g_exit_saves_writing_hook = [] {
                        const char byte = 1;
                        [[maybe_unused]] ssize_t written = ::write(g_release[1], &byte, 1);
                        char ended;
                        [[maybe_unused]] ssize_t got = read(g_save_ended[0], &ended, 1);
                    };
                const AtomicPut how = running->old_level ? AtomicPut::Replace : AtomicPut::KeepExisting;
                if (running->failed_first) level_file_write(g_level_path.c_str(), *g_new_level, how);
                if (running->hold == NO_SAVE_UNDER_WAY) tell_ready();
                else level_file_write(g_level_path.c_str(), *g_new_level, how);
                // A save that never came to the sync held never told it was ready.
                if (running->hold != NO_SAVE_UNDER_WAY && syncs < 1 + running->failed_first)
                    _exit(MAIN_THREAD_CAME_THROUGH);
                const char byte = 1;
                [[maybe_unused]] ssize_t written = ::write(g_save_ended[1], &byte, 1);
                for (;;) pause();
            },
            nullptr,
            [&] {
                if (c.hold != HELD_UNTIL_THE_SCORES_ARE_WRITTEN) return;
                const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                // A child that ended has written all it will.
                while (file_bytes(saves + "highscores.dat") != scores && !child_has_ended(child_) &&
                       std::chrono::steady_clock::now() < bound)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const char byte = 1;
                [[maybe_unused]] ssize_t written = ::write(g_release[1], &byte, 1);
            });
        for (int* pipe_ends : {g_release, g_save_ended}) {
            close(pipe_ends[0]);
            close(pipe_ends[1]);
        }
        if (IsSkipped()) return;
        EXPECT_EQ(status, c.lost ? TERMINATION_SAVES_LOST_STATUS : 0);
        std::string said = c.failed_first ? failed : "";
        if (c.saves_folder_gone)
            said += "Cannot write " + saves + "config.txt: " + std::strerror(ENOENT) + "\nCannot write " + saves +
                    "highscores.dat: " + std::strerror(ENOENT) + "\n";
        if (c.hold == HELD)
            said += named + ": the save being written did not end within 2 s: given up before its data was safe: " +
                    (c.old_level ? "this file stays as it was, without the new level\n"
                                 : "this file is not made: the game loses the new level\n");
        const bool released = c.hold == HELD_UNTIL_THE_SCORES_ARE_WRITTEN || c.hold == HELD_UNTIL_THE_LAST_WORDS_BEGIN;
        if (released && c.sync_then != SYSTEM_CALL_RUNS) said += failed;
        if (c.lost) said += std::string("The game ends without its ") + c.lost + "level " + named + " (exit status 3)\n";
        EXPECT_EQ(file_bytes(said_path()), said);
        if (!c.saves_folder_gone) {
            EXPECT_EQ(file_bytes(saves + "config.txt"), config_text());
            EXPECT_EQ(file_bytes(saves + "highscores.dat"), scores);
        }
        const std::string left = std::filesystem::exists(real) ? file_bytes(real) : std::string("(none)");
        EXPECT_EQ(left, c.level_saved ? new_level : c.old_level ? "the old level" : "(none)");
        EXPECT_EQ(std::filesystem::is_symlink(real), c.linked);
    }
}

// How long a slow disk holds a sync below: far past the last words' wait.
constexpr int SLOW_SYNC_MS = 10000;

// Whether thread `tid` of this process blocks signal `number`.
bool thread_blocks(pid_t tid, int number)
{
    const std::string status = file_bytes("/proc/self/task/" + std::to_string(tid) + "/status");
    const size_t blocked_at = status.find("\nSigBlk:");
    return blocked_at != std::string::npos &&
           (std::stoull(status.substr(blocked_at + 8), nullptr, 16) >> (number - 1) & 1) != 0;
}

// A signal while the main thread is held inside a sync as on a slow disk,
// where no handler of its own can run until the call returns (a level save
// of the editor, or the settings written on the way out): the watcher hears
// it all the same, gives the held save up within its wait and ends with the
// status of lost saves, long before the disk answers. Each request to end
// is heard so: the held main thread blocks it (said when not: it would wait
// there for the disk, or be heard by chance on another thread).
TEST_F(ExitSaves, ASignalIsHeardWhileTheMainThreadIsHeldInTheSystem)
{
    struct Case {
        const char* name;
        bool level_save;  // else the settings' write is held
        int number;
    };
    const Case cases[] = {
        {"a level save held, SIGTERM", true, SIGTERM},
        {"the settings' write held, SIGTERM", false, SIGTERM},
        {"the settings' write held, SIGINT", false, SIGINT},
        {"the settings' write held, SIGHUP", false, SIGHUP},
        {"the settings' write held, SIGHUP", false, SIGHUP},
    };
    const LevelPaths paths = init_with_level();
    const std::string& saves = paths.saves;
    const std::string& real = paths.real;
    static const Case* running = nullptr;
    static std::string held_folder;
    static bool held = false;
    static void (*tell_ready)() = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_saves_and_level(paths);
        running = &c;
        held_folder = c.level_save ? g_level_folder : saves;
        held = false;
        const int status = run_then_signal(
            c.number,
            [](void (*ready)()) {
                tell_ready = ready;
                exit_saves_begin();
                system_call_hook_install(
                    {__NR_fsync},
                    [](const seccomp_data& call) -> long long {
                        if (held || system_call_hook_open_path(call.args[0]).rfind(held_folder, 0) != 0)
                            return SYSTEM_CALL_RUNS;
                        held = true;
                        if (!thread_blocks(getpid(), running->number))
                            std::fprintf(stderr, "The held main thread does not block %s\n", strsignal(running->number));
                        tell_ready();
                        std::this_thread::sleep_for(std::chrono::milliseconds(SLOW_SYNC_MS));
                        return SYSTEM_CALL_RUNS;
                    },
                    HeldCall::AsOnADisk);
                if (running->level_save) level_file_write(g_level_path.c_str(), *g_new_level, AtomicPut::KeepExisting);
                else exit_saves_write_here();
                if (!held) _exit(MAIN_THREAD_CAME_THROUGH);  // never held, never ready
                for (;;) pause();
            });
        if (IsSkipped()) return;
        expect_given_up_in_time(
            status, c.level_save ? real + ": the save being written did not end within 2 s: given up before its data "
                                          "was safe: this file is not made: the game loses the new level\nThe game "
                                          "ends without its level " + real + " (exit status 3)\n"
                                 : saves + "config.txt: " + GIVEN_UP_NOT_MADE + " settings\n" + saves +
                                       "highscores.dat: " + GIVEN_UP_NOT_MADE + " high scores\n"
                                       "The game ends without its settings and high scores (exit status 3)\n");
    }
}

// The calls of a save the hooks below hold.
const std::vector<long> SAVE_CALLS = {__NR_fsync, __NR_rename, __NR_renameat, __NR_renameat2};

// Whether a rename call renames into `folder` (with a final slash).
bool renames_into(const seccomp_data& call, const std::string& folder)
{
    if (call.nr == __NR_fsync) return false;
    const uint64_t to = call.nr == __NR_rename ? call.args[1] : call.args[3];
    return std::string(reinterpret_cast<const char*>(to)).rfind(folder, 0) == 0;
}

// Lets a rename run, then holds it for good: the disk has put the file in
// place, and the call does not return.
[[noreturn]] void rename_then_hold(const seccomp_data& call)
{
    syscall(call.nr, call.args[0], call.args[1], call.args[2], call.args[3], call.args[4]);
    for (;;) pause();
}

// The watcher's own write of the settings held by the disk past the last
// words' wait (its sync, or its rename once the disk has done it), the main
// thread busy in a frame: the lines given up and the status come within the
// grace time and the wait, and what the file holds once the held call is
// gone agrees with its line; the high scores, never begun, are not made.
TEST_F(ExitSaves, TheWatchersOwnWriteHeldIsGivenUpWithinTheWait)
{
    struct Case {
        const char* name;
        bool rename_held;  // else the temporary's sync
        std::string said;
        bool new_in_place;
    };
    const std::string settings = g_config_path + ": the saves being written did not end within 2 s: given up ";
    const std::string scores_not_made = g_highscores_path + ": " + GIVEN_UP_NOT_MADE + " high scores\n";
    const Case cases[] = {
        {"its sync held", false,
         settings + "before its data was safe: this file stays as it was, without the new settings\n" +
             scores_not_made + "The game ends without its settings and high scores (exit status 3)\n",
         false},
        {"its rename held", true,
         settings + "after the rename over this file was asked: this file may hold the old or the new settings: check "
                    "it\n" +
             scores_not_made +
             "The game ends without its high scores, not knowing what the disk holds of its settings (exit status 3)\n",
         true},
    };
    static const Case* running = nullptr;
    static std::string held_folder;
    held_folder = scratch_.path() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_.write("config.txt", OLD_CONFIG);
        std::filesystem::remove(g_highscores_path);
        running = &c;
        // Hooked before the watcher starts, which has the hook then.
        const int status = run_then_signal(
            SIGTERM, busy,
            [] {
                system_call_hook_install(
                    SAVE_CALLS,
                    [](const seccomp_data& call) -> long long {
                        if (running->rename_held ? !renames_into(call, held_folder)
                                                 : call.nr != __NR_fsync ||
                                                       system_call_hook_open_path(call.args[0]).rfind(held_folder, 0) !=
                                                           0)
                            return SYSTEM_CALL_RUNS;
                        if (running->rename_held) rename_then_hold(call);
                        for (;;) pause();
                    },
                    HeldCall::AsOnADisk);
            });
        if (IsSkipped()) return;
        expect_given_up_in_time(status, c.said);
        g_setting_volume = 3;
        EXPECT_EQ(file_bytes(g_config_path), c.new_in_place ? config_text() : std::string(OLD_CONFIG));
    }
}

// A save given up before its path was looked up, but for the saves' name.
constexpr const char* GIVEN_UP_UNLOOKED =
    "did not end within 2 s: given up before its path was looked up: this file stays as it was, whether there or "
    "not, without the new";

// A look-up of a save's file (a stat of its path) that the disk holds for
// good, as a stalled network folder does, with the main thread held too: in
// a level save's sync while the last words look the settings or the high
// scores up, in the look-up of the level it saves, or in the look-up of its
// own write of the saves on the way out. The lines given up come within the
// grace time and the wait, each naming its file and saying what it holds,
// the status is that of lost saves, and each file agrees with its line once
// the process is gone.
TEST_F(ExitSaves, ALookUpHeldIsGivenUpWithinTheWait)
{
    enum MainThread { IN_A_LEVEL_SYNC, IN_THE_LEVEL_LOOK_UP, IN_ITS_OWN_WRITE };
    struct Case {
        const char* name;
        MainThread main_thread;
        std::string held;  // the real file whose look-up is held
        std::string said;
        bool settings_saved, scores_saved;
    };
    const LevelPaths paths = init_with_level();
    const std::string& saves = paths.saves;
    const std::string& real = paths.real;
    const std::string config = saves + "config.txt", scores = saves + "highscores.dat";
    const std::string copy_unlooked = std::string(": the saves being written ") + GIVEN_UP_UNLOOKED;
    const std::string settings_unlooked = config + copy_unlooked + " settings\n";
    const std::string scores_unlooked = scores + copy_unlooked + " high scores\n";
    const std::string level_kept = real + ": the save being written did not end within 2 s: given up before its "
                                          "data was safe: this file stays as it was, without the new level\n";
    const std::string ended = " (exit status 3)\n";
    const Case cases[] = {
        {"the settings' look-up held, the main thread in a level's sync", IN_A_LEVEL_SYNC, config,
         settings_unlooked + scores_unlooked + level_kept + "The game ends without its settings, high scores and level " +
             real + ended,
         false, false},
        {"the high scores' look-up held, the main thread in a level's sync", IN_A_LEVEL_SYNC, scores,
         config + ": the saves being written did not end within 2 s: given up before its data was safe: this file "
                  "stays as it was, without the new settings\n" +
             scores_unlooked + level_kept + "The game ends without its settings, high scores and level " + real +
             ended,
         false, false},
        {"the level's look-up held", IN_THE_LEVEL_LOOK_UP, real,
         real + ": the save being written " + GIVEN_UP_UNLOOKED + " level\nThe game ends without its level " + real +
             ended,
         true, true},
        {"the settings' look-up held in the main thread's own write", IN_ITS_OWN_WRITE, config,
         settings_unlooked + scores_unlooked + "The game ends without its settings and high scores" + ended, false,
         false},
    };
    g_new_level->boss = 2;
    g_setting_volume = 3;
    highscores_reset();
    highscores_insert(1, 777777, "SESSION");
    std::vector<uint8_t> scores_bytes(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, scores_bytes.data());
    static const Case* running = nullptr;
    static void (*tell_ready)() = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_saves_and_level(paths);
        std::ofstream(config) << OLD_CONFIG;
        std::ofstream(real, std::ios::binary) << "the old level";
        running = &c;
        // Hooked before the watcher starts, which has the hook then, as
        // the threads it starts to write the saves do.
        const int status = run_then_signal(
            SIGTERM,
            [](void (*ready)()) {
                tell_ready = ready;
                exit_saves_begin();
                if (running->main_thread == IN_ITS_OWN_WRITE) {
                    exit_saves_capture_final(true);
                    exit_saves_write_here();
                } else {
                    level_file_write(g_level_path.c_str(), *g_new_level);
                }
            },
            [] {
                system_call_hook_install(
                    {__NR_fsync, __NR_newfstatat},
                    [](const seccomp_data& call) -> long long {
                        // The level's temporary (its folder's sync comes after the rename).
                        const bool level_sync = call.nr == __NR_fsync &&
                                                system_call_hook_open_path(call.args[0]).rfind(g_level_folder, 0) == 0;
                        if (level_sync && running->main_thread == IN_A_LEVEL_SYNC) {
                            tell_ready();
                            return SYSTEM_CALL_HELD_FOR_GOOD;
                        }
                        if (call.nr != __NR_newfstatat || reinterpret_cast<const char*>(call.args[1]) != running->held)
                            return SYSTEM_CALL_RUNS;
                        if (running->main_thread != IN_A_LEVEL_SYNC) tell_ready();
                        return SYSTEM_CALL_HELD_FOR_GOOD;
                    },
                    HeldCall::AsOnADisk);
            });
        if (IsSkipped()) return;
        expect_given_up_in_time(status, c.said);
        g_setting_volume = 3;
        EXPECT_EQ(file_bytes(config), c.settings_saved ? config_text() : std::string(OLD_CONFIG));
        EXPECT_EQ(std::filesystem::exists(scores) ? file_bytes(scores) : std::string("(none)"),
                  c.scores_saved ? std::string(scores_bytes.begin(), scores_bytes.end()) : std::string("(none)"));
        EXPECT_EQ(file_bytes(real), "the old level");
    }
}

// The threads of process `pid` and, of them, those asleep in a futex.
struct ThreadsAsleep {
    int threads = 0;
    int in_a_futex = 0;
};
ThreadsAsleep threads_asleep(pid_t pid)
{
    ThreadsAsleep seen;
    const std::string futex = std::to_string(SYS_futex) + " ";
    std::error_code gone;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        seen.threads++;
        seen.in_a_futex += file_bytes(task.path().string() + "/syscall").rfind(futex, 0) == 0;
    }
    return seen;
}

// A level save whose sync the disk holds when the signal comes, let go once
// the last words wait for it (the settings and scores written before), and
// whose rename the disk then does and holds: the rename was asked during
// the wait, and the line given up says the file may hold either level,
// which it then does.
TEST_F(ExitSaves, ALevelRenameAskedDuringTheWaitIsSaidAsMaybeInPlace)
{
    const LevelPaths paths = init_with_level();
    const std::string& real = paths.real;
    clear_saves_and_level(paths);
    std::ofstream(real, std::ios::binary) << "the old level";
    g_new_level->boss = 2;
    const std::string new_level(reinterpret_cast<const char*>(g_new_level.get()), LEVEL_FILE_SIZE);
    ASSERT_EQ(pipe(g_release), 0);
    static void (*tell_ready)() = nullptr;
    static bool held = false;
    // Before the signal: the main thread held in the level's sync (in the
    // hook, whose thread waits in a read), the watcher waiting for the
    // signal in a read. The last words' writer thread comes and goes; then
    // the watcher sleeps in a futex: the level save's wait.
    bool waiting = false;
    const int status = run_then_signal(
        SIGTERM,
        [](void (*ready)()) {
            tell_ready = ready;
            exit_saves_begin();
            exit_saves_write_here();
            system_call_hook_install(
                SAVE_CALLS,
                [](const seccomp_data& call) -> long long {
                    if (renames_into(call, g_level_folder)) rename_then_hold(call);
                    if (call.nr != __NR_fsync ||
                        system_call_hook_open_path(call.args[0]).rfind(g_level_folder, 0) != 0)
                        return SYSTEM_CALL_RUNS;
                    held = true;
                    tell_ready();
                    char byte;
                    [[maybe_unused]] ssize_t got = read(g_release[0], &byte, 1);
                    return SYSTEM_CALL_RUNS;
                },
                HeldCall::AsOnADisk);
            level_file_write(g_level_path.c_str(), *g_new_level);
            if (!held) _exit(MAIN_THREAD_CAME_THROUGH);  // never held, never ready
            for (;;) pause();
        },
        nullptr,
        [&] {
            const auto bound = std::chrono::steady_clock::now() + CHILD_BOUND;
            for (ThreadsAsleep seen = threads_asleep(child_); !(waiting = seen.threads == 3 && seen.in_a_futex == 1);
                 seen = threads_asleep(child_))
                if (std::chrono::steady_clock::now() > bound) break;
                else std::this_thread::yield();
            const char byte = 1;
            [[maybe_unused]] ssize_t written = ::write(g_release[1], &byte, 1);
        });
    for (int end : g_release) close(end);
    if (IsSkipped()) return;
    EXPECT_TRUE(waiting) << "the last words were not seen waiting for the level save within " << CHILD_BOUND.count()
                         << " s";
    EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
    EXPECT_EQ(file_bytes(said_path()),
              real + ": the save being written did not end within 2 s: given up after the rename over this file was "
                     "asked: this file may hold the old or the new level: check it\nThe game ends not knowing what "
                     "the disk holds of its level " +
                  real + " (exit status 3)\n");
    EXPECT_EQ(file_bytes(real), new_level);
}

// Waits until thread `tid` of this process sleeps in a futex (a condition
// variable's wait): whether it did before it ended and within 30 s.
bool sleeps_in_a_futex(pid_t tid)
{
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    const std::string futex = std::to_string(SYS_futex) + " ";
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::string call = file_bytes(path); call.rfind(futex, 0) != 0; call = file_bytes(path)) {
        if (call.empty() || std::chrono::steady_clock::now() > bound) return false;
        std::this_thread::yield();
    }
    return true;
}

// The last words' waits, timed: a level save is waited for at most 2 s
// from the call, shared with a write of the settings and scores another
// thread is making, and one that ends while it is waited for ends the wait
// then. A timed wait never ends before its time, so the bounds below 2 s
// and 4 s tell a wait woken by the save's end, or sharing its time, from
// one that timed out, whatever the machine's load.
TEST_F(ExitSaves, TheLevelSaveIsWaitedForTwoSecondsInAllAndNoLonger)
{
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        bool settings_held;  // by another thread's write, past the wait
        bool level_ends;     // once the last words wait for it, else held past the wait
        const char* lost;    // null: nothing lost
        milliseconds least, most;  // the last words' time, `most` excluded
    };
    const std::string level = scratch_.path() + "/A.niv";
    const Case cases[] = {
        {"a level save that ends while waited for", false, true, nullptr, milliseconds(0), milliseconds(2000)},
        {"a level save held past the wait", false, false, "without its level", milliseconds(2000),
         milliseconds(3500)},
        {"the settings' write and a level save held together", true, false,
         "without its settings, high scores and level",
         milliseconds(2000), milliseconds(4000)},
    };
    static std::promise<void>* writing = nullptr;
    static std::shared_future<void> release;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exit_saves_begin();
        std::promise<void> entered, released;
        writing = &entered;
        release = released.get_future().share();
        std::thread other;
        if (c.settings_held) {
            g_exit_saves_writing_hook = [] {
                writing->set_value();
                release.wait();
            };
            other = std::thread([] { exit_saves_write_here(); });
            entered.get_future().wait();
        }
        auto save = std::make_unique<LevelSaveUnderWay>(level.c_str());
        save->found(level);
        testing::internal::CaptureStderr();
        std::promise<pid_t> last_words_thread;
        Clock::time_point called, returned;
        const char* lost = nullptr;
        std::thread last_words([&] {
            last_words_thread.set_value(gettid());
            called = Clock::now();
            lost = exit_saves_write();
            returned = Clock::now();
        });
        Clock::time_point ended = Clock::time_point::max();
        bool waited = false;
        if (c.level_ends) {
            waited = sleeps_in_a_futex(last_words_thread.get_future().get());
            ended = Clock::now();
            save.reset();
        }
        last_words.join();
        save.reset();
        released.set_value();
        if (other.joinable()) other.join();
        g_exit_saves_writing_hook = nullptr;
        const std::string said = testing::internal::GetCapturedStderr();
        const auto took = returned - called;
        EXPECT_GE(took, c.least);
        EXPECT_LT(took, c.most);
        if (c.level_ends) {
            EXPECT_TRUE(waited) << "the last words did not wait for the level save within 30 s";
            EXPECT_GE(returned, ended) << "the wait ended before the save it waited for";
        }
        EXPECT_EQ(lost ? std::string(lost) : std::string("(nothing)"),
                  c.lost ? std::string(c.lost) + " " + level : std::string("(nothing)"));
        EXPECT_EQ(said.find("did not end within 2 s") != std::string::npos, c.lost != nullptr) << said;
    }
}

constexpr uid_t USER_WITHOUT_ENTRY = 12345;  // in no password database

// Writes `text` to the file `path` of /proc: whether it was taken whole.
bool proc_write(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) close(fd);
    return written;
}

// Makes this process, still single-threaded, USER_WITHOUT_ENTRY without a
// HOME: as root by taking that user's ids, else in a user namespace of its
// own where it is that user. A child that cannot ends with status 98.
void become_a_user_without_a_home()
{
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const std::string as_that_user = std::to_string(USER_WITHOUT_ENTRY) + " ";
    const bool became =
        uid == 0 ? setresgid(USER_WITHOUT_ENTRY, USER_WITHOUT_ENTRY, USER_WITHOUT_ENTRY) == 0 &&
                       setresuid(USER_WITHOUT_ENTRY, USER_WITHOUT_ENTRY, USER_WITHOUT_ENTRY) == 0
                 : unshare(CLONE_NEWUSER) == 0 && proc_write("/proc/self/setgroups", "deny") &&
                       proc_write("/proc/self/uid_map", as_that_user + std::to_string(uid) + " 1") &&
                       proc_write("/proc/self/gid_map", as_that_user + std::to_string(gid) + " 1");
    if (!became || getuid() != USER_WITHOUT_ENTRY) _exit(98);
}

// A start without a home folder saves nothing and says so; a signal then
// ends the game with the status of lost saves, naming the settings and the
// high scores this run could not save.
TEST_F(ExitSaves, AStartWithoutAHomeFolderLosesItsSaves)
{
    const int status = run_then_signal(SIGTERM, [](void (*ready)()) {
        paths_init();
        exit_saves_begin();
        ready();
        for (;;) pause();
    }, become_a_user_without_a_home);
    EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
    EXPECT_EQ(file_bytes(said_path()),
              "The game plays without saving settings, high scores, screenshots or levels: no home folder: HOME is "
              "unset and the password database gives none for user " +
                  std::to_string(USER_WITHOUT_ENTRY) +
                  "\nThe game ends without its settings and high scores (exit status 3)\n");
}

// SIGTERM while the main thread is inside a high-score insert (held there
// half done): the saved table is the one before the insert, whole.
TEST_F(ExitSaves, SigtermDuringASlowInsertSavesOneWholeTable)
{
    std::vector<uint8_t> before(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, before.data());
    static void (*tell_ready)() = nullptr;
    const int status = run_then_signal(SIGTERM, [](void (*ready)()) {
        exit_saves_capture();
        tell_ready = ready;
        g_highscores_insert_hook = [] {
            tell_ready();
            std::this_thread::sleep_for(std::chrono::seconds(20));
        };
        highscores_insert(0, 999999, "NEW");
        exit_saves_capture();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(file_bytes(g_highscores_path) == std::string(before.begin(), before.end()));
}

}  // namespace
