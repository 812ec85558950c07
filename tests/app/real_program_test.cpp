// The program itself (game_d3d9, or game_d3d8 in its twin test program),
// started as a user starts it: from another working directory, ended by a
// signal, and in a private X server driven by real key events.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/high_scores.h"
#include "tests/app/file_events.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/app/game_data_fixture.h"
#include "tests/platform/window/xvfb_session.h"
#include "tests/sanitizer_options.h"

namespace {

// Asks the top-level window named `name` to close, as a window manager does
// when the user closes it; false when no such window is shown.
bool x11_close_window(const std::string& display_name, const char* name)
{
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool sent = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !sent; i++) {
            char* window_name = nullptr;
            if (!XFetchName(display, children[i], &window_name) || !window_name) continue;
            if (std::string(window_name) == name) {
                XEvent event = {};
                event.xclient.type = ClientMessage;
                event.xclient.window = children[i];
                event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
                event.xclient.format = 32;
                event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
                event.xclient.data.l[1] = CurrentTime;
                sent = XSendEvent(display, children[i], False, NoEventMask, &event) != 0;
            }
            XFree(window_name);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return sent;
}

// Settings by position with odd key words; the saves at exit write them
// again with the right ones.
constexpr const char* ODD_CONFIG = "a 1 b 1 c 1 d 1 e 4 f 0 g 1 h 0 i 1";
constexpr const char* ODD_CONFIG_REWRITTEN =
    "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 4\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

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
        // The score server's settings, without a server: the program reads
        // them once, right after its video device is made. From then a way
        // out saves the player's files.
        game_data::write_text(saves() + "scoreserver.ini", "[Server]\r\n");
        saves_opened_ = std::make_unique<FileEvents>(saves(), IN_OPEN);
        // The phong map is opened last, once the intros have ended: the
        // screen loop, which takes F9, runs from then.
        phong_opened_ = std::make_unique<FileEvents>(game_ + "/data/gfx/divers/phong.png", IN_OPEN);
    }
    void TearDown() override
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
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
        // Otherwise the program runs with this test program's own sanitizer settings.
        environment_copies.push_back(std::string("LSAN_OPTIONS=") + __lsan_default_options());
        environment_copies.push_back(std::string("ASAN_OPTIONS=") + __asan_default_options());
        std::vector<char*> argv, envp;
        for (std::string& a : argument_copies) argv.push_back(a.data());
        for (std::string& e : environment_copies) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (error_stream_ >= 0) {
            posix_spawn_file_actions_addclose(&actions, 0);
            posix_spawn_file_actions_addclose(&actions, 1);
            posix_spawn_file_actions_adddup2(&actions, error_stream_, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        posix_spawn_file_actions_addchdir_np(&actions, "/tmp");
        // As from a terminal, whatever this test runs under (a background job ignores SIGINT).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGHUP);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        ASSERT_EQ(posix_spawn(&child_, program_.c_str(), &actions, &attributes, argv.data(), envp.data()), 0);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Waits until the program's stderr holds `text`.
    bool said(const std::string& text, int seconds = 120)
    {
        for (int waited = 0; waited < seconds * 100; waited++) {
            if (file_bytes(stderr_path_).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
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

    // Waits until the program has made its video device.
    bool device_made() { return saves_opened_->next("scoreserver.ini"); }
    // Waits until the screen loop runs.
    bool screen_loop_runs()
    {
        if (!screen_loop_seen_) screen_loop_seen_ = phong_opened_->next();
        return screen_loop_seen_;
    }

    // A private X server for the program; false (the test is skipped) when
    // Xvfb or xdotool cannot be had here.
    bool x_server_start()
    {
        if (!on_path("Xvfb") || !on_path("xdotool")) return false;
        server_ = xvfb_start(&display_);
        if (server_ <= 0) return false;
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }
    // Leak checks stay with the offscreen runs: the X libraries leave blocks
    // from modules they unload, whose stacks cannot be told apart.
    void start_in_x() { start({"--data-dir", game_}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display_, "ASAN_OPTIONS=detect_leaks=0"}); }
    // Waits until the game's window is shown.
    bool window_shown(int seconds = 120)
    {
        if (!wait_for(game_ + "/Games/Captures", seconds)) return false;
        for (int waited = 0; waited < seconds * 10; waited++) {
            if (run_xdotool({"search", "--name", "^3D Orvinax$"}) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The program's exit code; a program still running then is killed
    // before its X server ends.
    int exit_code_then_stop_x(int seconds = 120)
    {
        const int code = wait_exit(seconds);
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            child_ = -1;
        }
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        server_ = -1;
        return code;
    }
    // F9 once the screen loop runs, and the next capture written whole: all
    // that was sent before has been taken and a frame drawn after it.
    bool screenshot_taken()
    {
        if (!screen_loop_runs()) return false;
        if (!captures_written_) captures_written_ = std::make_unique<FileEvents>(game_ + "/Games/Captures", IN_CLOSE_WRITE);
        char name[32];
        std::snprintf(name, sizeof name, "screenshot%04d.tga", shots_++);
        run_xdotool({"key", "F9"});
        return captures_written_->next(name);
    }

    ScratchFolder scratch_;
    std::unique_ptr<FileEvents> saves_opened_, phong_opened_, captures_written_;
    bool screen_loop_seen_ = false;
    int shots_ = 0;
    std::string program_ = GAME_PROGRAM_PATH;
    std::string game_, stderr_path_, display_;
    // A descriptor to start the program with as its stderr, its input and
    // output closed; -1: stderr_path_, the others as this test's.
    int error_stream_ = -1;
    pid_t child_ = -1;
    pid_t server_ = -1;
};

// The cases that start a private X server (labelled x_server in CTest).
class RealProgramInX : public RealProgram {};

TEST_F(RealProgram, MissingDataExitsTwoNamingTheFolders)
{
    // A copy of the program, away from the data the build puts beside it.
    program_ = scratch_.path() + "/" + std::filesystem::path(GAME_PROGRAM_PATH).filename().string();
    std::filesystem::copy_file(GAME_PROGRAM_PATH, program_);
    start({"--data-dir", scratch_.path() + "/nothing"}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(wait_exit(), 2);
    const std::string message = file_bytes(stderr_path_);
    EXPECT_NE(message.find(scratch_.path() + "/nothing"), std::string::npos) << message;
    const std::string program_folder = scratch_.path();
    EXPECT_NE(message.find("  " + program_folder + "\n"), std::string::npos) << message;
    EXPECT_NE(message.find("--data-dir"), std::string::npos);
}

// A display server that takes the connection and never answers (a local
// port that listens and stays silent): the game says which display it waits
// for and that Ctrl-C ends it, and Ctrl-C does.
TEST_F(RealProgram, ADisplayThatNeverAnswersIsSaidAndCtrlCEndsTheGame)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int display = -1;
    for (int n = 90; n < 400 && display < 0; n++) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) display = n;
    }
    ASSERT_GE(display, 0);
    ASSERT_EQ(listen(listener, 4), 0);
    const std::string name = "127.0.0.1:" + std::to_string(display);
    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + name});
    EXPECT_TRUE(said("Waiting for the display \"" + name + "\", which does not answer; Ctrl-C ends the game\n"))
        << file_bytes(stderr_path_);
    kill(child_, SIGINT);
    EXPECT_EQ(wait_exit(), 0) << file_bytes(stderr_path_);
    close(listener);
}

TEST_F(RealProgram, SigtermEndsLikeClosingTheWindowAndSaves)
{
    // Settings by position with odd key words, and score names with bytes
    // after their end: both come back rewritten only by the saves at exit.
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    highscores_reset();
    std::vector<uint8_t> scores(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, scores.data());
    scores[4 + 100] = 'x';
    game_data::write_text(saves() + "highscores.dat", std::string(scores.begin(), scores.end()));

    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    kill(child_, SIGTERM);
    EXPECT_EQ(wait_exit(), 0) << file_bytes(stderr_path_);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
    const std::string saved = file_bytes(saves() + "highscores.dat");
    ASSERT_EQ(saved.size(), HIGH_SCORE_FILE_BYTES);
    EXPECT_EQ(saved[4 + 100], '\0');
}

// Started as `game <&- >&- 2>&1 | head -0` once head has ended: its messages
// (the fixture's missing sounds among them) are failed writes, not SIGPIPE,
// and a SIGTERM ends it as usual, with its saves.
TEST_F(RealProgram, ClosedStreamsAndAPipeNobodyReadsEndWithTheUsualStatus)
{
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    close(pipe_ends[0]);
    error_stream_ = pipe_ends[1];
    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=offscreen"});
    close(pipe_ends[1]);
    ASSERT_TRUE(device_made());
    kill(child_, SIGTERM);
    EXPECT_EQ(wait_exit(), 0);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
}

TEST_F(RealProgramInX, XdotoolDrivesTheMenuAndOptionsThenQuits)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    // A capture once the screen loop runs: it shows the menu. Without a
    // window manager the keyboard follows the pointer.
    run_xdotool({"mousemove", "512", "100"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    // Menu lines stand 20 x 800 / 1024 pixels apart from y = 300 of the
    // 800 x 600 picture, which the window shows scaled to the 1024 x 768
    // screen: options (line 3), then on that screen music (line 2) and back
    // (line 10), the quit line (6) and Escape on the confirmation. A capture
    // after the pointer's move and one after the click: each lands once what
    // came before it has been taken.
    const auto click_line = [&](int line) {
        const double y = 300 + (line + 0.5) * 20 * 800 / 1024;
        run_xdotool({"mousemove", "512", std::to_string(int(y * 1024 / 800))});
        ASSERT_TRUE(screenshot_taken()) << "line " << line << "\n" << file_bytes(stderr_path_);
        run_xdotool({"click", "1"});
        ASSERT_TRUE(screenshot_taken()) << "line " << line << "\n" << file_bytes(stderr_path_);
    };
    click_line(3);
    click_line(2);
    click_line(10);
    click_line(6);
    run_xdotool({"key", "Escape"});
    EXPECT_EQ(exit_code_then_stop_x(), 0) << file_bytes(stderr_path_);
    // The quit line: the settings are written, with the music switched off.
    std::string expected = FIRST_RUN_CONFIG;
    expected.replace(expected.find("MUSIC 1"), 7, "MUSIC 0");
    EXPECT_EQ(file_bytes(saves() + "config.txt"), expected);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
    const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot0000.tga");
    ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
    // The first menu line (red glyphs) at h / 2, left of the centre.
    const size_t at = 18 + (size_t(300 + 7) * 800 + 397) * 3;
    EXPECT_GT(uint8_t(tga[at + 2]), 200);
    EXPECT_LT(uint8_t(tga[at + 1]), 50);
}

// The 3D title's fixtures: DejaVu Sans Bold as the title font and a red
// title map. False when the font is not installed.
bool title_fixture(const std::string& game)
{
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(font)) return false;
    std::filesystem::copy_file(font, game + "/data/gfx/fontes/qev.fnt");
    game_data::write_picture(game + "/data/gfx/logo/titlemap.png", 64, 64, 255, 0, 0);
    game_data::write_picture(game + "/data/gfx/fontes/chrome.png", 64, 64, 255, 0, 0);
    game_data::write_picture(game + "/data/gfx/fontes/logo.png", 64, 64, 255, 0, 0);
    return true;
}

TEST_F(RealProgramInX, EscapeEndsTheLogoIntroAndTheMenuShowsItsBackdropAndTitle)
{
    if (!title_fixture(game_)) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    run_xdotool({"mousemove", "512", "100"});
    run_xdotool({"key", "Escape"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    // Escape on the menu, a capture once it is taken (the confirmation
    // shows), then Escape on the confirmation: the program ends.
    run_xdotool({"key", "Escape"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    run_xdotool({"key", "Escape"});
    EXPECT_EQ(exit_code_then_stop_x(), 0) << file_bytes(stderr_path_);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG);  // leave code 2 writes no settings
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);

    const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot0000.tga");
    ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
    const auto pixel = [&](int x, int y) {
        const size_t at = 18 + (size_t(y) * 800 + x) * 3;
        return std::array<int, 3>{uint8_t(tga[at + 2]), uint8_t(tga[at + 1]), uint8_t(tga[at])};
    };
    // The backdrop lights the whole screen, corners included.
    for (const auto& corner : {pixel(2, 2), pixel(797, 2), pixel(2, 597), pixel(797, 597)})
        EXPECT_GT(corner[0] + corner[1] + corner[2], 60);
    // The menu's first line: red glyphs at h / 2, left of the centre.
    EXPECT_GT(pixel(397, 307)[0], 200);
    EXPECT_LT(pixel(397, 307)[1], 60);
    // The title's red letter faces, away from the menu lines.
    int title = 0;
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
            if (x > 370 && x < 430 && y > 290 && y < 430) continue;
            const auto p = pixel(x, y);
            title += p[0] > 150 && p[1] < 90 && p[2] < 90;
        }
    EXPECT_GT(title, 200);
}

TEST_F(RealProgramInX, ClosingTheWindowDuringTheLogoIntroEndsAndSaves)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    // Closed once the video device exists: the loading and the intro that
    // follow take the close.
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    ASSERT_TRUE(x11_close_window(display_, "3D Orvinax"));
    EXPECT_EQ(exit_code_then_stop_x(60), 0) << file_bytes(stderr_path_);
    // Leave code 1: the settings and the scores are written; no screen of
    // the menu ran, so nothing was captured.
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
    EXPECT_FALSE(std::filesystem::exists(game_ + "/Games/Captures/screenshot0000.tga"));
    EXPECT_EQ(file_bytes(stderr_path_).find("ERROR"), std::string::npos) << file_bytes(stderr_path_);
}

// The X server going away under the game (here killed once its video device
// exists, during the loading or the logo intro): the game says so, saves the
// settings and the scores, and ends with status 1, without a crash in its
// exit.
TEST_F(RealProgramInX, LosingTheDisplaySavesAndEnds)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = -1;
    EXPECT_EQ(wait_exit(60), 1) << file_bytes(stderr_path_);
    const std::string said = file_bytes(stderr_path_);
    EXPECT_NE(said.find("The connection to the display was lost: the game ends\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
}

}  // namespace
