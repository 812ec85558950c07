// The program game_d3d9 itself, started as a user starts it: from another
// working directory, ended by a signal, and in a private X server driven by
// real key events.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/high_scores.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/app/game_data_fixture.h"
#include "tests/platform/window/xvfb_session.h"

namespace {

constexpr const char* FIRST_RUN_CONFIG =
    "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 10\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_ = scratch_.path() + "/game";
        game_data::write(game_);
        stderr_path_ = scratch_.path() + "/stderr.txt";
    }
    void TearDown() override
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }

    // Starts game_d3d9 from /tmp with the arguments and extra environment.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        std::vector<std::string> argument_copies = {program_};
        argument_copies.insert(argument_copies.end(), arguments.begin(), arguments.end());
        // The first of two settings of a name wins: the test's own come first.
        std::vector<std::string> environment_copies = environment;
        for (const char* setting : {"GAME_NO_BROWSER=1", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1"})
            environment_copies.push_back(setting);
        environment_copies.push_back("XDG_DATA_HOME=" + scratch_.path() + "/xdg");
        for (const char* name : {"PATH", "HOME", "LSAN_OPTIONS", "ASAN_OPTIONS"})
            if (const char* value = std::getenv(name)) environment_copies.push_back(std::string(name) + "=" + value);
        std::vector<char*> argv, envp;
        for (std::string& a : argument_copies) argv.push_back(a.data());
        for (std::string& e : environment_copies) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, "/tmp");
        ASSERT_EQ(posix_spawn(&child_, program_.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit code, or -1 when the program did not exit by itself in time.
    int wait_exit(int seconds = 120)
    {
        for (int waited = 0; waited < seconds * 100; waited++) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Waits until the path exists (the program has come that far).
    bool wait_for(const std::string& path, int seconds = 120)
    {
        for (int waited = 0; waited < seconds * 100; waited++) {
            if (std::filesystem::exists(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string saves() const { return game_ + "/Games/Saves/"; }

    ScratchFolder scratch_;
    std::string program_ = GAME_D3D9_PATH;
    std::string game_, stderr_path_;
    pid_t child_ = -1;
};

TEST_F(RealProgram, MissingDataExitsTwoNamingTheFolders)
{
    // A copy of the program, away from the data the build puts beside it.
    program_ = scratch_.path() + "/game_d3d9";
    std::filesystem::copy_file(GAME_D3D9_PATH, program_);
    start({"--data-dir", scratch_.path() + "/nothing"}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(wait_exit(), 2);
    const std::string message = file_bytes(stderr_path_);
    EXPECT_NE(message.find(scratch_.path() + "/nothing"), std::string::npos) << message;
    const std::string program_folder = scratch_.path();
    EXPECT_NE(message.find("  " + program_folder + "\n"), std::string::npos) << message;
    EXPECT_NE(message.find("--data-dir"), std::string::npos);
}

TEST_F(RealProgram, SigtermEndsLikeClosingTheWindowAndSaves)
{
    // Settings by position with odd key words, and score names with bytes
    // after their end: both come back rewritten only by the saves at exit.
    game_data::write_text(saves() + "config.txt", "a 1 b 1 c 1 d 1 e 4 f 0 g 1 h 0 i 1");
    highscores_reset();
    std::vector<uint8_t> scores(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, scores.data());
    scores[4 + 100] = 'x';
    game_data::write_text(saves() + "highscores.dat", std::string(scores.begin(), scores.end()));

    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(wait_for(game_ + "/Games/Captures"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(child_, SIGTERM);
    EXPECT_EQ(wait_exit(), 0) << file_bytes(stderr_path_);
    EXPECT_EQ(file_bytes(saves() + "config.txt"),
              "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 4\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
              "COLLISION 0\r\nZAVRO_MANIAC 1\r\n");
    const std::string saved = file_bytes(saves() + "highscores.dat");
    ASSERT_EQ(saved.size(), HIGH_SCORE_FILE_BYTES);
    EXPECT_EQ(saved[4 + 100], '\0');
}

TEST_F(RealProgram, XdotoolDrivesTheMenuAndOptionsThenQuits)
{
    if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    std::string display;
    const pid_t server = xvfb_start(&display);
    if (server <= 0) GTEST_SKIP() << "Xvfb is installed but did not start here";
    setenv("DISPLAY", display.c_str(), 1);
    // Leak checks stay with the offscreen runs: the X libraries leave blocks
    // from modules they unload, whose stacks cannot be told apart.
    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(wait_for(game_ + "/Games/Captures"));
    // F9 until a screenshot comes: the screen loop runs and shows the menu.
    // Without a window manager the keyboard follows the pointer.
    run_xdotool({"mousemove", "512", "100"});
    bool shot = false;
    for (int attempt = 0; attempt < 60 && !shot; attempt++) {
        run_xdotool({"key", "F9"});
        shot = wait_for(game_ + "/Games/Captures/screenshot0000.tga", 1);
    }
    ASSERT_TRUE(shot) << file_bytes(stderr_path_);
    // Menu lines stand 20 x 800 / 1024 pixels apart from y = 300 of the
    // 800 x 600 picture, which the window shows scaled to the 1024 x 768
    // screen: options (line 3), then on that screen music (line 2) and back
    // (line 10), the quit line (6) and Escape on the confirmation.
    const auto click_line = [](int line) {
        const double y = 300 + (line + 0.5) * 20 * 800 / 1024;
        run_xdotool({"mousemove", "512", std::to_string(int(y * 1024 / 800))});
        // Generous pauses: a sanitized build on a busy machine draws slowly,
        // and a click must land after the hover has been seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        run_xdotool({"click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    };
    click_line(3);
    click_line(2);
    click_line(10);
    click_line(6);
    run_xdotool({"key", "Escape"});
    const int code = wait_exit(120);
    if (child_ > 0) {  // ended before its X server, never by it
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(code, 0) << file_bytes(stderr_path_);
    // The quit line: the settings are written, with the music switched off.
    std::string expected = FIRST_RUN_CONFIG;
    expected.replace(expected.find("MUSIC 1"), 7, "MUSIC 0");
    EXPECT_EQ(file_bytes(saves() + "config.txt"), expected);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
    const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot0000.tga");
    ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
    // The first menu line (red glyphs) at h / 2, left of the centre.
    const size_t at = 18 + (size_t(600 - 1 - (300 + 7)) * 800 + 397) * 3;
    EXPECT_GT(uint8_t(tga[at + 2]), 200);
    EXPECT_LT(uint8_t(tga[at + 1]), 50);
}

}  // namespace
