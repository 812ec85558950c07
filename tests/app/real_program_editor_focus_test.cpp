// The focus going away and coming back while the player edits, as a player
// meets it: a notice opens under the pointer and takes the focus while a
// button is down, or another program takes the focus and gives it back
// several times in quick succession. The editor of the real program full
// screen in a private X server, driven as the player drives it, with no
// window manager and with a real one (openbox).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/app/real_program_editor_focus.h"

namespace {

class RealProgramEditorFocus : public RealProgramEditorFocusMoves {
protected:
    void presses_end_and_the_next_clicks_act(int changes);
};

// The button goes down on a cell seven to the left of (10, 20); a window of
// another client opens there and takes the focus; the focus changes hands
// `changes` times, 15 ms apart, the other window raising itself each time it
// takes the focus, and ends with it (`changes` is odd). Once the game has let
// the pointer go, the test's client holds it while the button comes up over
// that window: the game cannot see the release, and only the loss of the
// focus ends the press. The window goes, the game has the focus again and
// the pointer crosses the row past (10, 20), no button down: a press still
// held would paint or erase there. Then a click of the same button acts at
// (10, 20): the left one places a brick, the right one erases it.
void RealProgramEditorFocus::presses_end_and_the_next_clicks_act(int changes)
{
    const auto let_go_away = [this, changes](const char* button) {
        const double x = CELL_X - 7 * CELL_WIDTH, y = CELL_Y;
        move_to(x, y);
        run_xdotool({"mousedown", button});
        const ScreenPoint pointer = on_screen(x, y);
        const Window notice = window_shown_at(pointer.x - 100, pointer.y - 100, 200);
        ASSERT_NE(notice, Window(0));
        for (int change = 1; change <= changes; change++) {
            if (change > 1) std::this_thread::sleep_for(std::chrono::milliseconds(15));
            if (change % 2 == 1) XRaiseWindow(other_.get(), notice);
            XSetInputFocus(other_.get(), change % 2 == 1 ? notice : game_window_, RevertToPointerRoot, CurrentTime);
            XSync(other_.get(), False);
        }
        ASSERT_TRUE(pointer_held_by(notice)) << "the game kept the pointer 30 s after the focus went";
        run_xdotool({"mouseup", button});
        pointer_let_go();
        destroy(notice);
        game_focused();
        for (int step = 1; step <= 14; step++) move_to(x + step * CELL_WIDTH, y);
    };

    let_go_away("1");
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_EQ(green_in_cell(1), 0) << "the left button painted after its release: its press did not end as the focus went";
    click_in_game(CELL_X, CELL_Y, "1");
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    ASSERT_GT(green_in_cell(2), 10) << "the placed brick";

    let_go_away("3");
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_GT(green_in_cell(3), 10) << "the right button erased after its release: its press did not end as the focus went";
    click_in_game(CELL_X, CELL_Y, "3");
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
                         ::testing::Values(Desktop{"no_window_manager", false, false}, Desktop{"openbox", true, false}));

}  // namespace
