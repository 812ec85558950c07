// The saves made when the game must end while its main thread is busy: a
// termination signal the watcher acts on after its grace time. Each case
// runs in a child process, which the watcher ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/exit_saves.h"
#include "game/high_scores.h"
#include "platform/window/termination_signal.h"
#include "tests/app/front_end_files_fixture.h"

namespace {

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

    // Forks a child that runs `busy` as the game's main thread would, with
    // the program's termination handling; once `busy` says it is ready (by
    // calling the function it is given), the signal is sent. The child's
    // exit status, or -1 when a signal ended it.
    int run_then_signal(int number, void (*busy)(void (*ready)()))
    {
        if (pipe(ready_) != 0) return -2;
        const pid_t child = fork();
        if (child == 0) {
            close(ready_[0]);
            const int said = open(said_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(said, STDERR_FILENO);
            // As started from a terminal, whatever this test runs under.
            signal(SIGHUP, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            termination_signal_install();
            termination_signal_set_last_words(exit_saves_write);
            busy([] {
                const char byte = 1;
                [[maybe_unused]] ssize_t written = ::write(ready_[1], &byte, 1);
            });
            _exit(MAIN_THREAD_CAME_THROUGH);  // the watcher never ended it
        }
        close(ready_[1]);
        char byte;
        const bool ready = read(ready_[0], &byte, 1) == 1;
        close(ready_[0]);
        if (ready) kill(child, number);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the child said on stderr.
    std::string said_path() const { return scratch_.path() + "/said.txt"; }

    static constexpr const char* OLD_CONFIG = "settings before the session";
    static constexpr int MAIN_THREAD_CAME_THROUGH = 99;
    static int ready_[2];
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
    exit_saves_write();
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
// and the program ends with the status of lost saves.
TEST_F(ExitSaves, ASaveThatDoesNotEndIsGivenUp)
{
    static void (*tell_ready)() = nullptr;
    const int status = run_then_signal(SIGTERM, [](void (*ready)()) {
        tell_ready = ready;
        g_exit_saves_writing_hook = [] {
            tell_ready();
            for (;;) pause();
        };
        exit_saves_capture();
        exit_saves_write();
    });
    EXPECT_EQ(status, TERMINATION_SAVES_LOST_STATUS);
    EXPECT_EQ(file_bytes(said_path()),
              "The saves being written did not end within 2 s: given up\nThe game ends without its settings and high "
              "scores (exit status 3)\n");
    EXPECT_EQ(file_bytes(g_config_path), OLD_CONFIG);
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
