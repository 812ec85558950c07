// Runs the program in-process on the generated set, with the path layer's
// open observer on, through one part of what a player meets:
// - "front_end": start-up to the main menu (with the sound system, so the
//   effects and songs load), help in both languages, high scores, credits,
//   the new-game screen, options, the editor's entry, and the way out;
// - "levels FIRST LAST": start-up, then a game from level counter FIRST
//   whose every level is loaded and played one frame, up to counter LAST,
//   or to the end of the levels when LAST is 0.
// No read may name a missing file, except the probes the game makes on
// purpose (the other forms of a picture whose found form exists, and level
// names past the last level) and the player's files that the game makes
// itself (settings, scores) in the test's saves folder. The real paths of
// the files read go to LIST_FILE, one a line, for the check that every file
// of the set is read.
//
// Usage: files_read_run LIST_FILE front_end | levels FIRST LAST
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/play_control.h"
#include "app/screen_new_game.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/renderer.h"
#include "game/editor_screen.h"
#include "game/game_state.h"
#include "game/level_progression.h"
#include "game/play_frame.h"
#include "game/settings.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "tests/gamedata/files_read_rules.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/game_sim/scripted_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t FRAME_NS = 17000000;
constexpr int TEXTURE_WHITE = 1010;  // made once the intro pictures are over
constexpr int LAST_FRAME = 3000;     // a run that does not end by then has failed

// 640 x 480, the sound system with effects and music on the dummy driver.
constexpr const char* CONFIG =
    "RESOLUTION 0\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 10\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

std::mutex g_reads_lock;
std::set<std::string> g_found;    // real paths of files read
std::set<std::string> g_missing;  // paths read that name no file

void record_read(const std::string& real_path, bool exists)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(real_path, error);
    std::lock_guard<std::mutex> lock(g_reads_lock);
    if (exists)
        g_found.insert(fs::canonical(absolute, error).string());
    else
        g_missing.insert(absolute.lexically_normal().string());
}

// One step of a scripted visit: what to do, how many frames to let run, and
// the screen shown after them.
struct Step {
    void (*action)();
    int frames;
    int screen;
};

void click_menu_item(int item)
{
    g_mouse_x = int(g_renderer.width / 2);
    g_mouse_y = int(float(g_renderer.height) / 2 + (float(item) + 0.5f) * menu_line_height());
    g_left_click = 1;
    press_down(g_left_press, g_mouse_x, g_mouse_y);
}

void wait() {}
void press_escape() { g_keys[VK_ESCAPE] = 1; }
void open_new_game() { click_menu_item(0); }
void open_high_scores() { click_menu_item(1); }
void open_help() { click_menu_item(2); }
void open_options() { click_menu_item(3); }
void open_credits() { click_menu_item(4); }
void french_then_back()
{
    g_setting_language = 1;
    language_load(1);
    g_game_screen = SCREEN_MAIN_MENU;
}
// The editor has no way in from the menu: entered as the menu's action would.
void open_editor()
{
    editor_resources_load();
    g_game_screen = SCREEN_LEVEL_EDITOR;
}

constexpr int MENU = SCREEN_MAIN_MENU;
constexpr Step FRONT_END[] = {
    {wait, 2, MENU},
    {open_help, 3, SCREEN_HELP},               {press_escape, 2, MENU},
    {open_high_scores, 2, SCREEN_HIGH_SCORES}, {press_escape, 2, MENU},
    {open_credits, 2, SCREEN_CREDITS},         {press_escape, 2, MENU},
    {open_new_game, 2, SCREEN_NEW_GAME},       {press_escape, 2, MENU},
    {open_options, 2, SCREEN_OPTIONS},         {french_then_back, 2, MENU},
    {open_help, 3, SCREEN_HELP},               {press_escape, 2, MENU},
    {open_editor, 3, SCREEN_LEVEL_EDITOR},     {press_escape, 2, MENU},
};

int g_first_counter = 1;
int g_last_counter = 0;  // 0: to the end of the levels

// What the new-game screen's start does, from level code FIRST.
void start_game_at_first_counter()
{
    g_level_code_used = 1;
    g_level_code_level = g_first_counter;
    g_level_code_lives = 3;
    g_quit_dialog = 0;
    g_game_screen = SCREEN_PLAY;
    g_new_game = 1;
    const char* folder = g_level_folders[0] ? g_level_folders[0] : "";
    g_level_dir = std::string("data/") + folder + "/";
}

constexpr Step LEVELS[] = {{wait, 2, MENU}, {start_game_at_first_counter, 1, SCREEN_PLAY}};

const Step* g_steps = FRONT_END;
int g_step_count = 0;
int g_step = 0;
int g_frames_left = 0;
int g_frame = 0;
bool g_quitting = false;
bool g_visit_done = false;
int g_wrong_screens = 0;
bool g_step_checked = true;

void quit()
{
    g_quitting = true;
    PostQuitMessage(0);
}

// After the scripted steps of a level run: each loaded level ends as won
// after one played frame, until the last counter or the all-done screen.
void levels_frame()
{
    if (g_game_screen == SCREEN_PLAY && g_level_load_pending == 0 && !play_end_screen_running())
        play_level_end(PLAY_NEXT_LEVEL);
    if (g_all_done_countdown > 0 || (g_last_counter > 0 && g_level_counter > g_last_counter)) {
        g_visit_done = true;
        quit();
    }
}

void scripted_frame()
{
    ++g_frame;
    if (g_quitting) {
        // The closing screen waits for Return.
        g_keys[VK_RETURN] = 1;
        win_timer_advance(FRAME_NS);
        return;
    }
    win_timer_advance(FRAME_NS);
    if (g_frame >= LAST_FRAME) {
        quit();
        return;
    }
    // The logo intro and the intro pictures end by Escape.
    if (!g_renderer.texture_exists(TEXTURE_WHITE)) {
        g_keys[VK_ESCAPE] = 1;
        return;
    }
    if (g_frames_left > 0) {
        --g_frames_left;
        return;
    }
    if (!g_step_checked && g_step > 0 && g_game_screen != g_steps[g_step - 1].screen) {
        std::fprintf(stderr, "step %d shows screen %d, not %d\n", g_step - 1, g_game_screen, g_steps[g_step - 1].screen);
        ++g_wrong_screens;
    }
    g_step_checked = true;
    if (g_step < g_step_count) {
        g_step_checked = false;
        g_steps[g_step].action();
        g_frames_left = g_steps[g_step].frames;
        ++g_step;
        return;
    }
    if (g_steps == LEVELS) {
        levels_frame();
        return;
    }
    g_visit_done = true;
    quit();
}

int usage(const char* program)
{
    std::fprintf(stderr, "Usage: %s LIST_FILE front_end | levels FIRST LAST\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage(argv[0]);
    const std::string phase = argv[2];
    if (phase == "front_end" && argc == 3) {
        g_steps = FRONT_END;
        g_step_count = int(std::size(FRONT_END));
    } else if (phase == "levels" && argc == 5) {
        g_steps = LEVELS;
        g_step_count = int(std::size(LEVELS));
        g_first_counter = std::atoi(argv[3]);
        g_last_counter = std::atoi(argv[4]);
    } else {
        return usage(argv[0]);
    }
    const fs::path list_file = fs::absolute(argv[1]);
    fs::create_directories(list_file.parent_path());

    // A game folder of its own: the set's data/ and html/ linked, the rest
    // (settings, saves, captures) written here.
    ScratchFolder game;
    const fs::path set = GAME_DATA_SET_DIR;
    fs::create_directory_symlink(set / "data", fs::path(game.path()) / "data");
    fs::create_directory_symlink(set / "html", fs::path(game.path()) / "html");
    game.write("repertoire.ini", "[Path]\r\nGamePath=Games\\\r\n");
    game.write("Games/Saves/config.txt", CONFIG);
    win_files_set_open_observer(record_read);
    const int code = run_scripted_program(argv[0], game.path(), game.path() + "/xdg", scripted_frame);
    win_files_set_open_observer(nullptr);

    int failures = 0;
    if (code != 0) {
        std::fprintf(stderr, "the program ended with %d\n", code);
        ++failures;
    }
    failures += g_wrong_screens;
    if (!g_visit_done) {
        std::fprintf(stderr, "the visit stopped at step %d after %d frames\n", g_step, g_frame);
        ++failures;
    }
    // The player's own files (settings, scores) are made by the game itself.
    const std::string saves = fs::path(game.path()) / "Games" / "";
    for (const std::string& path : g_missing) {
        if (path.rfind(saves, 0) == 0 || files_read::probe_expected(path)) continue;
        std::fprintf(stderr, "read of a missing file: %s\n", path.c_str());
        ++failures;
    }
    std::ofstream list(list_file, std::ios::trunc);
    for (const std::string& path : g_found) list << path << '\n';
    std::fprintf(stderr, "%zu files read, %zu missing reads, %d frames\n", g_found.size(), g_missing.size(), g_frame);
    return failures == 0 && list ? 0 : 1;
}
