// A press let go over another client's window, as a player meets it when a
// notice opens under the pointer and takes the focus: the editor of the real
// program in a private X server, driven as the player drives it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

#include "tests/app/real_program_editor.h"

namespace {

// A grid cell's width in the game's picture.
constexpr double CELL_WIDTH = 0.025 * 800 / 1.55;

// The pointer to a point of the game's picture.
void move_to(double x, double y)
{
    run_xdotool({"mousemove", std::to_string(int(x * 1024 / 800)), std::to_string(int(y * 768 / 600))});
}

TEST_F(RealProgramEditor, APressLetGoOverAnotherWindowPaintsAndErasesNothingAfter)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    // The other client; its connection also keeps the server up.
    XDisplayHeld held(XOpenDisplay(display_.c_str()));
    ASSERT_NE(held, nullptr);
    Display* other = held.get();
    start_in_x_with({"--editor", "--data-dir", game_});
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    run_xdotool({"mousemove", "1000", "10"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    expect_editor_shown(0);

    // The button goes down on a cell seven to the left of (10, 20); a window
    // of another client opens there and takes the focus, and the button
    // comes up over it; the window goes, the game has the focus again, and
    // the pointer crosses the row past (10, 20), no button down.
    const auto let_go_away = [other](const char* button) {
        const double x = CELL_X - 7 * CELL_WIDTH, y = CELL_Y;
        move_to(x, y);
        run_xdotool({"mousedown", button});
        const Window notice = XCreateSimpleWindow(other, DefaultRootWindow(other), int(x * 1024 / 800) - 100,
                                                  int(y * 768 / 600) - 100, 200, 200, 0, 0,
                                                  WhitePixel(other, DefaultScreen(other)));
        XMapRaised(other, notice);
        XSync(other, False);
        XSetInputFocus(other, notice, RevertToPointerRoot, CurrentTime);
        XSync(other, False);
        run_xdotool({"mouseup", button});
        XDestroyWindow(other, notice);
        XSync(other, False);
        run_xdotool({"search", "--name", "^3D Orvinax$", "windowfocus", "--sync"});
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

    quit_from_the_editor(held);
}

}  // namespace
