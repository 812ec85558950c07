// The Direct3D 8 program opened with --editor (its start-up is the same code
// as game_d3d9's, whose whole editing session the other program's tests
// run): it shows the editor where the menu would show, and Escape there
// leads to the menu, which ends the program as usual.
#include <gtest/gtest.h>

#include "tests/app/real_program_editor.h"

namespace {

TEST_F(RealProgramEditor, ShowsTheEditorWhereTheMenuWouldShow)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    start_in_x_with({"--data-dir", game_, "--editor"});
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    run_xdotool({"mousemove", "1000", "10"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    expect_editor_shown(0);
    run_xdotool({"key", "Escape"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    expect_menu_shown(1);
    run_xdotool({"key", "Escape"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    run_xdotool({"key", "Escape"});
    EXPECT_EQ(exit_code_then_stop_x(), 0) << file_bytes(stderr_path_);
}

}  // namespace
