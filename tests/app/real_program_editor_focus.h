// The level editor of the real program in a private X server whose focus
// another client moves, as a player meets it: a notice takes the focus
// while a button is down, goes away or keeps the focus; with no window
// manager or with a real one (openbox), the game full screen or in a
// window. The pointer moves and clicks inside the game's window wherever
// the desktop put it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/real_program_editor.h"

// The desktop the editor is shown on.
struct Desktop {
    const char* name;
    bool openbox;   // openbox manages the windows
    bool windowed;  // the game in a window (GAME_WINDOWED=1), else full screen
};
inline void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class RealProgramEditorFocusMoves : public RealProgramEditor, public ::testing::WithParamInterface<Desktop> {
protected:
    void TearDown() override
    {
        other_.reset();
        RealProgramEditor::TearDown();
        if (manager_ > 0) {
            kill(manager_, SIGTERM);
            waitpid(manager_, nullptr, 0);
        }
    }

    // The private server, the test's own connection to it (which also keeps
    // it up) and, when the desktop has one, openbox managing its windows;
    // then the editor started with the further settings and shown.
    void start_editor(const std::vector<std::string>& environment = {})
    {
        ASSERT_TRUE(x_server_start()) << "no private X server here";
        other_.reset(XOpenDisplay(display_.c_str()));
        ASSERT_NE(other_, nullptr);
        if (GetParam().openbox) {
            ASSERT_TRUE(openbox_started());
        }
        std::vector<std::string> settings = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display_,
                                             "ASAN_OPTIONS=detect_leaks=0"};
        if (GetParam().windowed) settings.push_back("GAME_WINDOWED=1");
        settings.insert(settings.end(), environment.begin(), environment.end());
        start({"--editor", "--data-dir", game_}, settings);
        ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
        game_window_ = game_window();
        ASSERT_NE(game_window_, Window(0));
        // Away from the palette and the field: the picture's top right corner.
        move_to(780, 8);
        ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
        expect_editor_shown(0);
    }

    // Starts openbox in the private server and waits until it manages the
    // screen (it names itself on the root window then).
    bool openbox_started()
    {
        const std::string config = "XDG_CONFIG_HOME=" + scratch_.path() + "/xdg-config";
        const std::string cache = "XDG_CACHE_HOME=" + scratch_.path() + "/xdg-cache";
        const std::string display = "DISPLAY=" + display_;
        const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "");
        const char* envp[] = {config.c_str(), cache.c_str(), display.c_str(), path.c_str(), nullptr};
        const char* argv[] = {"openbox", "--sm-disable", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&manager_, "openbox", &actions, nullptr, const_cast<char**>(argv),
                                         const_cast<char**>(envp));
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            manager_ = -1;
            ADD_FAILURE() << "openbox could not be started";
            return false;
        }
        const Atom check = XInternAtom(other_.get(), "_NET_SUPPORTING_WM_CHECK", False);
        for (int waited = 0; waited < 3000; waited++) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            const bool read = XGetWindowProperty(other_.get(), DefaultRootWindow(other_.get()), check, 0, 1, False,
                                                 XA_WINDOW, &type, &format, &count, &left, &data) == Success;
            if (data) XFree(data);
            if (read && count == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "openbox did not take the screen within 30 s";
        return false;
    }

    // A window of the test's own client at a point of the screen (a window
    // manager is told the place is the user's), mapped and raised; 0 when
    // it was not mapped within 30 s.
    Window window_shown_at(int x, int y, int size)
    {
        const Window window = XCreateSimpleWindow(other_.get(), DefaultRootWindow(other_.get()), x, y, size, size, 0, 0,
                                                  WhitePixel(other_.get(), DefaultScreen(other_.get())));
        XSizeHints place = {};
        place.flags = USPosition | USSize;
        place.x = x;
        place.y = y;
        place.width = place.height = size;
        XSetWMNormalHints(other_.get(), window, &place);
        XSelectInput(other_.get(), window, StructureNotifyMask);
        XMapRaised(other_.get(), window);
        XEvent event;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!XCheckTypedWindowEvent(other_.get(), window, MapNotify, &event)) {
            if (std::chrono::steady_clock::now() >= end) {
                ADD_FAILURE() << "the test's window was not mapped within 30 s";
                return 0;
            }
            pollfd wait = {ConnectionNumber(other_.get()), POLLIN, 0};
            poll(&wait, 1, 100);
        }
        return window;
    }

    // The focus to a window of the test's client, to go back to the
    // pointer's root should the window go, as a notice's does.
    void focus(Window window)
    {
        XSetInputFocus(other_.get(), window, RevertToPointerRoot, CurrentTime);
        XSync(other_.get(), False);
    }
    void destroy(Window window)
    {
        XDestroyWindow(other_.get(), window);
        XSync(other_.get(), False);
    }

    // Waits until the test's client holds the pointer, and keeps it until
    // pointer_let_go: it can only once no other client holds it (a button
    // that went down in the game's window holds it there until the button
    // comes up or the game lets it go as it takes the loss of the focus).
    bool pointer_held_by(Window window)
    {
        for (int waited = 0; waited < 3000; waited++) {
            if (XGrabPointer(other_.get(), window, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
                GrabSuccess) {
                XSync(other_.get(), False);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void pointer_let_go()
    {
        XUngrabPointer(other_.get(), CurrentTime);
        XSync(other_.get(), False);
    }

    // The point of the screen that shows a point of the game's 800 x 600
    // picture, which fills the game's window wherever that is.
    struct ScreenPoint {
        int x, y;
    };
    ScreenPoint on_screen(double x, double y)
    {
        XWindowAttributes shown = {};
        int left = 0, top = 0;
        Window child;
        XGetWindowAttributes(other_.get(), game_window_, &shown);
        XTranslateCoordinates(other_.get(), game_window_, DefaultRootWindow(other_.get()), 0, 0, &left, &top, &child);
        return {left + int(x * shown.width / 800), top + int(y * shown.height / 600)};
    }
    // The pointer to a point of the game's picture.
    void move_to(double x, double y)
    {
        const ScreenPoint point = on_screen(x, y);
        run_xdotool({"mousemove", std::to_string(point.x), std::to_string(point.y)});
    }
    // A click of the button at a point of the game's picture.
    void click_in_game(double x, double y, const char* button)
    {
        move_to(x, y);
        run_xdotool({"click", button});
    }

    // The game's X window, as xdotool finds it by its name; 0 if none.
    static Window game_window()
    {
        const std::string found = xdotool_output({"search", "--name", "^3D Orvinax$"});
        return Window(std::strtoul(found.c_str(), nullptr, 10));
    }

    // The game's window takes the focus back, as another program gives it.
    static void game_focused() { run_xdotool({"search", "--name", "^3D Orvinax$", "windowfocus", "--sync"}); }

    XDisplayHeld other_;
    Window game_window_ = 0;
    pid_t manager_ = -1;
};
