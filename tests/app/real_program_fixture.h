// The program itself (game_d3d9 or game_d3d8, as GAME_PROGRAM_PATH names it)
// started as a user starts it, from another working directory, on a small
// game folder, with what its files say of it: the video device made, the
// screen loop running, captures written; and, for the cases that need one,
// a private X server driven by xdotool.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/file_events.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/app/game_data_fixture.h"
#include "tests/platform/window/xvfb_session.h"
#include "tests/sanitizer_options.h"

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
            // A server a test stopped takes the signal once let go on.
            kill(server_, SIGCONT);
            waitpid(server_, nullptr, 0);
        }
    }

    // Starts game_d3d9 from the temporary folder (the build's: $TMPDIR is
    // passed on) with the arguments and extra environment.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        std::vector<std::string> argument_copies = {program_};
        argument_copies.insert(argument_copies.end(), arguments.begin(), arguments.end());
        // The first of two settings of a name wins: the test's own come first.
        std::vector<std::string> environment_copies = environment;
        for (const char* setting : {"GAME_NO_BROWSER=1", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1"})
            environment_copies.push_back(setting);
        environment_copies.push_back("XDG_DATA_HOME=" + scratch_.path() + "/xdg");
        for (const char* name : {"PATH", "HOME", "TMPDIR", "LSAN_OPTIONS", "ASAN_OPTIONS"})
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
        posix_spawn_file_actions_addchdir_np(&actions, std::filesystem::temp_directory_path().c_str());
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
    // Xvfb or xdotool cannot be had here. The program reaches it over TCP
    // ("localhost:N", as ssh -X forwards X) when `over_tcp`, else by its
    // local socket; the test by its local socket.
    bool x_server_start(bool over_tcp = false)
    {
        if (!on_path("Xvfb") || !on_path("xdotool")) return false;
        server_ = xvfb_start(&display_, over_tcp);
        if (server_ <= 0) return false;
        program_display_ = over_tcp ? "localhost" + display_ : display_;
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }
    // Starts the program in the private server, with any further settings,
    // on SDL's x11 driver asked for by name or (`driver_named` false) on the
    // driver SDL chooses itself, as a player's start does. Leak checks stay
    // with the offscreen runs: the X libraries leave blocks from modules
    // they unload, whose stacks cannot be told apart.
    void start_in_x(const std::vector<std::string>& environment = {}, bool driver_named = true)
    {
        std::vector<std::string> settings = {"DISPLAY=" + program_display_, "ASAN_OPTIONS=detect_leaks=0"};
        if (driver_named) settings.push_back("SDL_VIDEODRIVER=x11");
        settings.insert(settings.end(), environment.begin(), environment.end());
        start({"--data-dir", game_}, settings);
    }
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
    // F9 once the screen loop runs, and the next capture written whole (put
    // in place under its name): all that was sent before has been taken and
    // a frame drawn after it.
    bool screenshot_taken()
    {
        if (!screen_loop_runs()) return false;
        if (!captures_written_) captures_written_ = std::make_unique<FileEvents>(game_ + "/Games/Captures", IN_MOVED_TO);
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
    std::string game_, stderr_path_, display_, program_display_;
    // A descriptor to start the program with as its stderr, its input and
    // output closed; -1: stderr_path_, the others as this test's.
    int error_stream_ = -1;
    pid_t child_ = -1;
    pid_t server_ = -1;
};

// The cases that start a private X server (labelled x_server in CTest).
class RealProgramInX : public RealProgram {};

// How the program is started in X: its driver named or chosen by SDL, in a
// window or full screen.
struct XStart {
    const char* name;
    bool driver_named;
    std::vector<std::string> environment;
};
inline void PrintTo(const XStart& start, std::ostream* out) { *out << start.name; }
class RealProgramInXStarted : public RealProgramInX, public ::testing::WithParamInterface<XStart> {};
