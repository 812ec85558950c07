// A new player's good game on a fresh high-score table, played in the real
// program on the generated data set the shortest way a player can: the level
// code the first bonus level shows, typed on the new-game screen; the paddle
// kept under the ball until the score passes the table's lowest row; then
// the balls let go until the game is over. The game-over screen must say the
// score was entered, and the table saved at the end must hold it under the
// player's name.
#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/play_control.h"
#include "app/screen_new_game.h"
#include "game/front_end_values.h"
#include "engine/core/input_state.h"
#include "game/game_paths.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/level_code.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/game_sim/scripted_program.h"
#include "tools/game_sim/scripted_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace high_score_game {

constexpr int LAST_FRAME = 8000;      // a run that has not ended by then has failed
constexpr int NEW_GAME_FRAME = 10;    // the main menu's frame that opens the new-game screen
constexpr int BONUS_LEVEL = 5;        // the first bonus level's counter
constexpr int START_LIVES = 3;
constexpr int FRESH_LOWEST_ROW = 25000;
constexpr int NEW_GAME_START_LINE = 0, NEW_GAME_CODE_LINE = 3;
constexpr float MOUSE_SCALE = 0.00066666666f;  // paddle speed per pixel of mouse offset
constexpr int MOUSE_REACH = 200;               // largest mouse offset a frame
constexpr int SCORE_TEXT = 48;                 // "%s %d": the score entered in the table

ScriptedRun g_run{LAST_FRAME};
int g_new_game_frame = 0;
int g_game_over_frames = 0;
int g_score_at_game_over = -1;
int g_qualified_at_game_over = -1;
bool g_let_go = false;
std::string g_code;
std::string g_entry_start;  // the start of the line that says the score was entered
std::string g_entry_line;   // what the game-over screen said of it

void type(int key)
{
    g_key_typed = 1;
    g_last_key = key;
}

// The new-game screen, a step a frame: the code field, the six characters,
// Enter, then Start.
void new_game_step()
{
    const int step = g_new_game_frame++;
    if (step == 1) scripted_click_menu_line(NEW_GAME_CODE_LINE);
    if (step >= 2 && step < 2 + LEVEL_CODE_LENGTH) type(g_code[size_t(step - 2)]);
    if (step == 2 + LEVEL_CODE_LENGTH) type('\r');
    if (step == 3 + LEVEL_CODE_LENGTH) {
        std::printf("frame %d: code \"%s\" typed, the game started\n", g_run.frame, g_level_code_text);
        scripted_click_menu_line(NEW_GAME_START_LINE);
    }
}

// The player's hand in play: under the lowest falling ball, a click to
// launch a resting one; once the score is past the lowest row, away from the
// ball.
void play_step()
{
    if (!g_let_go && g_score > FRESH_LOWEST_ROW)
        std::printf("frame %d: level %d, %d points, %d lives: the balls let go\n", g_run.frame, g_level_number, g_score,
                    g_lives);
    g_let_go = g_let_go || g_score > FRESH_LOWEST_ROW;
    const Ball* lowest = nullptr;
    for (int i = 0; i < g_ball_count; ++i) {
        const Ball& b = g_balls[i];
        if (!lowest || (b.vy > 0) > (lowest->vy > 0) || ((b.vy > 0) == (lowest->vy > 0) && b.y > lowest->y)) lowest = &b;
        if (b.vx == 0.0f && b.vy == 0.0f) g_left_click = 1;
    }
    g_mouse_y = 240;
    if (!lowest) {
        g_mouse_x = 320;
        return;
    }
    const float aim = g_let_go ? (lowest->x < 0.5f ? 0.95f : 0.05f) : lowest->x;
    const float offset = 0.5f * (aim - g_paddle.x) / MOUSE_SCALE;
    g_mouse_x = 320 + int(std::clamp(offset, float(-MOUSE_REACH), float(MOUSE_REACH)));
}

void scripted_frame()
{
    if (g_run.step()) return;
    if (g_game_screen == SCREEN_MAIN_MENU && g_game_over_frames == 0) {
        if (g_run.menu_frame == NEW_GAME_FRAME) scripted_click_menu_line(0);
        return;
    }
    if (g_game_screen == SCREEN_NEW_GAME) {
        new_game_step();
        return;
    }
    if (g_game_screen != SCREEN_PLAY) {
        g_run.quit();  // back on the menu after the game
        return;
    }
    if (g_game_over_countdown > 0) {
        if (g_game_over_frames++ == 0) {
            g_score_at_game_over = g_score;
            g_qualified_at_game_over = g_score_qualified;
            g_entry_start = ui_text(SCORE_TEXT);
        }
        if (g_game_over_frames == 30) g_left_click = 1;  // back to the menu
        return;
    }
    play_step();
}

void text_drawn(const BitmapFont&, float, float, const char* text, float, float, float, float)
{
    if (g_game_over_countdown > 0 && std::strncmp(text, ui_text(SCORE_TEXT), std::strlen(ui_text(SCORE_TEXT))) == 0)
        g_entry_line = text;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace high_score_game

TEST(high_score, AGoodFirstGameEntersAFreshTable)
{
    using namespace high_score_game;
    ScratchFolder scratch;
    setenv("GAME_DRIVE_ROOT", scratch.path().c_str(), 1);
    g_code = level_code_make(BONUS_LEVEL, START_LIVES, 0);
    g_bitmap_text_hook = text_drawn;
    const int code = run_scripted_program(PROGRAM_NAME, GAME_DATA_SET_DIR, scratch.path(), scripted_frame);
    g_bitmap_text_hook = nullptr;
    EXPECT_EQ(code, 0);
    ASSERT_GT(g_game_over_frames, 0) << "the game never ended (score " << g_score << ")";
    std::printf("game over at %d points after code %s; the screen said \"%s\"\n", g_score_at_game_over, g_code.c_str(),
                g_entry_line.c_str());
    EXPECT_GT(g_score_at_game_over, FRESH_LOWEST_ROW);
    EXPECT_EQ(g_qualified_at_game_over, 1) << "the score was not entered";
    EXPECT_EQ(g_entry_line, g_entry_start + " " + std::to_string(g_score_at_game_over));
    const int rows = int(std::count_if(g_high_scores, g_high_scores + HIGH_SCORE_ROWS, [](const HighScoreEntry& e) {
        return e.score == g_score_at_game_over && std::strcmp(e.name, g_player_name) == 0;
    }));
    EXPECT_EQ(rows, 1) << "the easy table does not hold the score under " << g_player_name;
    EXPECT_NE(file_text(g_highscores_path).find(g_player_name), std::string::npos) << g_highscores_path;
}
