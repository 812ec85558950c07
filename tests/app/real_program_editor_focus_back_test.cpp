// The focus coming back to the editor of the real program as a player meets
// it on a desktop with no window manager (a cabinet, a kiosk): a notice of
// another program takes the focus and goes away by itself, which leaves the
// keyboard to the window under the pointer, the game's; or another program
// keeps the focus and the player clicks on the game. With openbox managing
// the windows, the manager gives the focus back as it decides. Each time the
// right button is held down on the field as the focus goes: the game ends
// the press then, so a drag on over bricks with the button still down
// erases none, which shows that the game took the loss of the focus.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "game/level_file.h"
#include "tests/app/real_program_editor_focus.h"

namespace {

// The click of each round at (10, 20): the left button places a brick in
// the empty cell, the right one erases it.
struct Click {
    const char* button;
    bool brick_placed;
};
constexpr Click CLICKS[] = {{"1", true}, {"3", false}};

class RealProgramEditorFocusBack : public RealProgramEditorFocusMoves {
protected:
    // The centre of the cell (column, 20) in the game's picture.
    static double column_x(int column) { return CELL_X + (column - 10) * CELL_WIDTH; }

    // The editor shown with a level of bricks from (4, 20) to (8, 20),
    // written to the first personal folder and loaded through the load
    // dialog: Load (design (10, 30)), then the first name of its list.
    void start_with_bricks_in_a_row()
    {
        const auto level = std::make_unique<LevelBlock>();
        for (int column = 4; column <= 8; column++) {
            level->cells[grid_index(column, 20)].id = brick_id_make(0, uint32_t(column));
            level->cells[grid_index(column, 20)].hits = 1;
        }
        game_data::write_text(game_ + "/Games/Data/personal 1/ROW.niv",
                              std::string(reinterpret_cast<const char*>(level.get()), sizeof *level));
        start_editor();
        ASSERT_FALSE(HasFatalFailure());
        click_in_game(100, 25, "1");
        ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
        click_in_game(350, 228, "1");
        ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
        for (int column = 4; column <= 8; column++)
            ASSERT_GT(green_in_cell(shots_ - 1, column), 10) << "the loaded brick in (" << column << ", 20)";
    }

    // The right button goes down on the empty cell (3, 20) and a notice of
    // another program, in the screen's top left corner, takes the focus;
    // when `notice_goes` it goes away at once. The button still down, the
    // pointer drags on over the bricks to (8, 20), where the button comes
    // up. Returns the notice that stays (0 when it went, or was never
    // shown).
    Window press_held_as_the_focus_goes(bool notice_goes)
    {
        move_to(column_x(3), CELL_Y);
        run_xdotool({"mousedown", "3"});
        const Window notice = window_shown_at(0, 0, 60);
        if (notice) {
            focus(notice);
            if (notice_goes) destroy(notice);
        }
        for (int column = 4; column <= 8; column++) move_to(column_x(column), CELL_Y);
        run_xdotool({"mouseup", "3"});
        return notice_goes ? 0 : notice;
    }

    // F9 and its capture, which the game makes only with the keyboard and
    // while it is active (it draws nothing otherwise, full screen or in a
    // window); `moment` says when.
    void capture_taken(const char* moment)
    {
        ASSERT_TRUE(screenshot_taken()) << "no capture " << moment
                                        << ": F9 did not reach the game, or it did not draw\n"
                                        << file_bytes(stderr_path_);
    }
    // The drag erased nothing, in the last capture.
    void expect_the_drag_ended() const
    {
        for (int column = 4; column <= 8; column++) {
            EXPECT_GT(green_in_cell(shots_ - 1, column), 10)
                << "cell (" << column << ", 20): the press held as the focus went erased it, as if the game had "
                << "kept the focus";
        }
    }
    // The click at (10, 20) acted, in the last capture: a left one placed a
    // brick, a right one erased it.
    void expect_the_click_acted(bool brick_placed) const
    {
        if (brick_placed) {
            EXPECT_GT(green_in_cell(shots_ - 1), 10) << "the left click placed no brick where it was made";
        } else {
            EXPECT_EQ(green_in_cell(shots_ - 1), 0) << "the right click erased no brick where it was made";
        }
    }
};

// First from the focus the game took as it was shown, then from the
// keyboard that came back by the pointer: each time the notice goes, the
// game is active again (it takes F9 and draws), and the next click of
// either button acts.
TEST_P(RealProgramEditorFocusBack, TheKeyboardBackByThePointerMakesTheGameActiveAgain)
{
    ASSERT_NO_FATAL_FAILURE(start_with_bricks_in_a_row());
    for (const Click& click : CLICKS) {
        press_held_as_the_focus_goes(true);
        ASSERT_NO_FATAL_FAILURE(capture_taken("once the notice went"));
        expect_the_drag_ended();
        click_in_game(CELL_X, CELL_Y, click.button);
        ASSERT_NO_FATAL_FAILURE(capture_taken("after the click"));
        expect_the_click_acted(click.brick_placed);
    }
    quit_from_the_editor(other_);
}

// The notice keeps the focus: a click on the game gives the game the focus
// (it then takes F9, which went to the notice before, and draws) and acts
// where it was made; the second time from the focus that the first click
// gave.
TEST_P(RealProgramEditorFocusBack, AClickGivesTheGameTheFocusAnotherProgramKept)
{
    ASSERT_NO_FATAL_FAILURE(start_with_bricks_in_a_row());
    for (const Click& click : CLICKS) {
        const Window notice = press_held_as_the_focus_goes(false);
        click_in_game(CELL_X, CELL_Y, click.button);
        ASSERT_NO_FATAL_FAILURE(capture_taken("after the click on the game"));
        expect_the_drag_ended();
        expect_the_click_acted(click.brick_placed);
        if (notice) destroy(notice);
    }
    quit_from_the_editor(other_);
}

INSTANTIATE_TEST_SUITE_P(, RealProgramEditorFocusBack,
                         ::testing::Values(Desktop{"no_window_manager_full_screen", false, false},
                                           Desktop{"no_window_manager_windowed", false, true},
                                           Desktop{"openbox_windowed", true, true}));

}  // namespace
