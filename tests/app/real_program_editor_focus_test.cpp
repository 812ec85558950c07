// The focus going away and coming back while the player edits, as a player
// meets it: a notice opens under the pointer and takes the focus while a
// button is down, or another program takes the focus and gives it back
// several times in quick succession. The editor of the real program in a
// private X server, driven as the player drives it, with no window manager
// and with a real one (openbox).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/app/real_program_editor.h"

namespace {

// A grid cell's width in the game's picture.
constexpr double CELL_WIDTH = 0.025 * 800 / 1.55;

// The pointer to a point of the game's picture.
void move_to(double x, double y)
{
    run_xdotool({"mousemove", std::to_string(int(x * 1024 / 800)), std::to_string(int(y * 768 / 600))});
}

// Whether openbox manages the private server's windows.
struct WindowManager {
    const char* name;
    bool openbox;
};
void PrintTo(const WindowManager& manager, std::ostream* out) { *out << manager.name; }

class RealProgramEditorFocus : public RealProgramEditor, public ::testing::WithParamInterface<WindowManager> {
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
    // it up) and, when the case asks for one, openbox managing its windows;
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
        settings.insert(settings.end(), environment.begin(), environment.end());
        start({"--editor", "--data-dir", game_}, settings);
        ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
        game_window_ = game_window();
        ASSERT_NE(game_window_, Window(0));
        run_xdotool({"mousemove", "1000", "10"});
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
            Atom type;
            int format;
            unsigned long count, left;
            unsigned char* data = nullptr;
            XGetWindowProperty(other_.get(), DefaultRootWindow(other_.get()), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &left, &data);
            if (data) XFree(data);
            if (count == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "openbox did not take the screen within 30 s";
        return false;
    }

    // A window of the test's own client at a point of the screen (a window
    // manager is told the place is the user's), mapped and raised.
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
        do XWindowEvent(other_.get(), window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        return window;
    }

    // Waits until no client holds the pointer: the button went down in the
    // game's window, which holds the pointer until the button comes up or
    // the game lets it go as it takes the loss of the focus.
    bool pointer_let_go(Window window)
    {
        for (int waited = 0; waited < 3000; waited++) {
            if (XGrabPointer(other_.get(), window, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
                GrabSuccess) {
                XUngrabPointer(other_.get(), CurrentTime);
                XSync(other_.get(), False);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The game's X window, as xdotool finds it by its name; 0 if none.
    static Window game_window()
    {
        FILE* found = std::tmpfile();
        if (!found) return 0;
        run_xdotool({"search", "--name", "^3D Orvinax$"}, fileno(found));
        std::rewind(found);
        unsigned long window = 0;
        if (std::fscanf(found, "%lu", &window) != 1) window = 0;
        std::fclose(found);
        return Window(window);
    }

    void presses_end_and_the_next_clicks_act(int changes);

    // The game's window takes the focus back.
    static void game_focused() { run_xdotool({"search", "--name", "^3D Orvinax$", "windowfocus", "--sync"}); }

    XDisplayHeld other_;
    Window game_window_ = 0;
    pid_t manager_ = -1;
};

// The button goes down on a cell seven to the left of (10, 20); a window of
// another client opens there and takes the focus; the focus changes hands
// `changes` times, 15 ms apart, the other window raising itself each time it
// takes the focus, and ends with it (`changes` is odd). Once the game has let
// the pointer go, the button comes up over that window: the game never hears
// of the release. The window goes, the game has the focus again and the
// pointer crosses the row past (10, 20), no button down: a press still held
// would paint or erase there. Then a click of the same button acts at
// (10, 20): the left one places a brick, the right one erases it.
void RealProgramEditorFocus::presses_end_and_the_next_clicks_act(int changes)
{
    const auto let_go_away = [this, changes](const char* button) {
        const double x = CELL_X - 7 * CELL_WIDTH, y = CELL_Y;
        move_to(x, y);
        run_xdotool({"mousedown", button});
        const Window notice = window_shown_at(int(x * 1024 / 800) - 100, int(y * 768 / 600) - 100, 200);
        for (int change = 1; change <= changes; change++) {
            if (change > 1) std::this_thread::sleep_for(std::chrono::milliseconds(15));
            if (change % 2 == 1) XRaiseWindow(other_.get(), notice);
            XSetInputFocus(other_.get(), change % 2 == 1 ? notice : game_window_, RevertToPointerRoot, CurrentTime);
            XSync(other_.get(), False);
        }
        ASSERT_TRUE(pointer_let_go(notice)) << "the game kept the pointer 30 s after the focus went";
        run_xdotool({"mouseup", button});
        XDestroyWindow(other_.get(), notice);
        XSync(other_.get(), False);
        game_focused();
        for (int step = 1; step <= 14; step++) move_to(x + step * CELL_WIDTH, y);
    };

    let_go_away("1");
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_EQ(green_in_cell(1), 0) << "the left button painted after its release";
    click_at(CELL_X, CELL_Y);
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    ASSERT_GT(green_in_cell(2), 10) << "the placed brick";

    let_go_away("3");
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_GT(green_in_cell(3), 10) << "the right button erased after its release";
    move_to(CELL_X, CELL_Y);
    run_xdotool({"click", "3"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_EQ(green_in_cell(4), 0) << "the erased brick";

    quit_from_the_editor(other_);
}

TEST_P(RealProgramEditorFocus, APressLetGoOverAnotherWindowEndsAndTheNextClickActs)
{
    start_editor();
    presses_end_and_the_next_clicks_act(1);
}

// As when no sound device opens, which turns the game's sound off.
TEST_P(RealProgramEditorFocus, FiveQuickFocusChangesEndAHeldPressAndTheNextClickActsWithTheSoundOff)
{
    start_editor({"SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_TRUE(said("No sound device could be opened")) << file_bytes(stderr_path_);
    presses_end_and_the_next_clicks_act(5);
}

INSTANTIATE_TEST_SUITE_P(, RealProgramEditorFocus,
                         ::testing::Values(WindowManager{"no_window_manager", false}, WindowManager{"openbox", true}));

}  // namespace
