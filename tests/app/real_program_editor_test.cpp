// A player's editing session in the real program, in two starts: --editor
// opens the editor where the menu would show; a brick placed with the mouse
// and saved under a typed name lands in the first personal folder; the quit
// button leads to the menu. Started again (--editor after --data-dir this
// time), the editor loads the level back through its load dialog and shows
// the brick.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/level_file.h"
#include "tests/app/real_program_editor.h"

namespace {

TEST_F(RealProgramEditor, SavesALevelThatTheNextStartLoads)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    // The server ends with its last client: a connection of the test's own
    // keeps it between the two starts.
    XDisplayHeld held(XOpenDisplay(display_.c_str()));
    ASSERT_NE(held, nullptr);
    const std::string personal = game_ + "/Games/Data/personal 1/";
    std::filesystem::create_directories(personal);
    // A level is written whole under another name, then renamed to its own.
    FileEvents levels_written(personal, IN_MOVED_TO);

    start_in_x_with({"--editor", "--data-dir", game_});
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    run_xdotool({"mousemove", "1000", "10"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    expect_editor_shown(0);
    EXPECT_EQ(green_in_cell(0), 0) << "an empty cell";

    // A brick in the cell, then Save (design (10, 50) at 0.625), its name
    // typed over the proposed one, and Enter.
    click_at(CELL_X, CELL_Y);
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_GT(green_in_cell(1), 10) << "the placed brick";
    click_at(100, 38);
    for (const char* key : {"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "m", "i", "n", "e",
                            "Return"})
        run_xdotool({"key", key});
    ASSERT_TRUE(levels_written.next("MINE.niv")) << file_bytes(stderr_path_);
    const std::string level = file_bytes(personal + "MINE.niv");
    ASSERT_EQ(level.size(), LEVEL_FILE_SIZE);
    static LevelBlock saved;
    std::memcpy(&saved, level.data(), LEVEL_FILE_SIZE);
    int bricks = 0;
    for (const BrickCell& cell : saved.cells) bricks += cell.id != BRICK_CELL_EMPTY;
    EXPECT_EQ(bricks, 1);
    EXPECT_EQ(brick_id_type(saved.cells[grid_index(10, 20)].id), 0u);

    // The quit button (design (10, 340)) leads to the menu; Escape twice ends.
    click_at(100, 219);
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    expect_menu_shown(2);
    run_xdotool({"key", "Escape"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    run_xdotool({"key", "Escape"});
    EXPECT_EQ(wait_exit(), 0) << file_bytes(stderr_path_);

    // Again, with the switch after the folder: Load (design (10, 30)), then
    // the first name of the list (row 0 of the panel at (272, 172), k 0.78).
    // The first run opened the phong map again on its way back to the menu:
    // only the second run's opening tells that its screen loop runs.
    screen_loop_seen_ = false;
    phong_opened_->clear();
    start_in_x_with({"--data-dir", game_, "--editor"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_EQ(green_in_cell(4), 0) << "a new level is empty";
    click_at(100, 25);
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    click_at(350, 228);
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    EXPECT_GT(green_in_cell(6), 10) << "the loaded brick";
    quit_from_the_editor(held);
}

}  // namespace
