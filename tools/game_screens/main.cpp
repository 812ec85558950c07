// game_screens GAME_FOLDER SHOT OUT.png: runs the program on the game folder
// (the one holding data/) on the current video driver with the manual clock
// (17 ms a frame), goes to one screen as a player does (Escape through the
// intros, clicks on the menu lines), takes the game's own F9 screenshot there
// and writes it as a PNG. SHOT is one of: menu, help-en, help-fr, credits,
// options, bonus, or level-N for ordinary level N (a new game started at that
// level, as a level code does). Exit code 0 when the PNG is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/play_control.h"
#include "app/screen_new_game.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "engine/screenshot_file.h"
#include "game/level_progression.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "tools/game_sim/scripted_program.h"
#include "tools/game_sim/scripted_run.h"
#include "tools/writers/png_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int LAST_FRAME = 3000;  // a run that has not captured by then has failed

// Main-menu lines.
constexpr int LINE_NEW_GAME = 0;
constexpr int LINE_HELP = 2;
constexpr int LINE_OPTIONS = 3;
constexpr int LINE_CREDITS = 4;

struct Shot {
    std::string name;
    int menu_line = -1;     // clicked on the main menu, -1 for none
    int level_counter = 0;  // a new game started at this counter, 0 for none
    int language = 0;
    int settle_frames = 60; // frames on the screen before the capture
};

Shot g_shot;
fs::path g_captures;
fs::path g_output;
ScriptedRun g_run{LAST_FRAME};
bool g_capture_asked = false;
bool g_written = false;

// The counter of a play whose level file is ordinary level `level`, or 0.
int counter_of_level(int level)
{
    for (int counter = 1; counter <= LAST_LEVEL_COUNTER; counter++)
        if (level_counter_to_file(counter) == level) return counter;
    return 0;
}

// The first counter that plays a bonus level.
int first_bonus_counter()
{
    for (int counter = 1; counter <= LAST_LEVEL_COUNTER; counter++)
        if (level_counter_to_file(counter) < 0) return counter;
    return 0;
}

bool shot_parse(const std::string& name, Shot* shot)
{
    shot->name = name;
    if (name == "menu") return true;
    if (name == "help-en" || name == "help-fr") {
        shot->menu_line = LINE_HELP;
        shot->language = name == "help-fr" ? 1 : 0;
        shot->settle_frames = 3;  // the page's top, before it scrolls
        return true;
    }
    if (name == "credits" || name == "options") {
        shot->menu_line = name == "credits" ? LINE_CREDITS : LINE_OPTIONS;
        return true;
    }
    if (name == "bonus" || name.rfind("level-", 0) == 0) {
        shot->menu_line = LINE_NEW_GAME;
        shot->level_counter = name == "bonus" ? first_bonus_counter() : counter_of_level(std::atoi(name.c_str() + 6));
        shot->settle_frames = 150;
        return shot->level_counter > 0;
    }
    return false;
}

// The cursor off the picture.
void cursor_away()
{
    g_mouse_x = -100;
    g_mouse_y = -100;
}

// A 24-bit TGA (BGR rows, top-down when its descriptor says so, else
// bottom-up) as a top-down RGB PNG.
bool tga_to_png(const fs::path& tga, const fs::path& png)
{
    std::ifstream in(tga, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return false;
    const int width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
    const size_t row = size_t(width) * 3;
    if (bytes.size() < 18 + row * height) return false;
    const bool top_down = (bytes[17] & TGA_TOP_LEFT_ORIGIN) != 0;
    std::vector<uint8_t> rgb(row * height);
    for (int y = 0; y < height; y++) {
        const uint8_t* source = bytes.data() + 18 + row * (top_down ? y : height - 1 - y);
        uint8_t* target = rgb.data() + row * y;
        for (int x = 0; x < width; x++) {
            target[3 * x + 0] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x + 0];
        }
    }
    PngWriteOptions options;
    options.colour_type = 2;
    return png_write_file(png.string().c_str(), width, height, rgb.data(), options) == 0;
}

// The capture asked on the previous frame, as a PNG.
void write_capture()
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(g_captures, error))
        if (entry.path().filename().string().rfind("screenshot", 0) == 0) {
            g_written = tga_to_png(entry.path(), g_output);
            return;
        }
}

// Called between two intro frames and before each screen-loop frame. The
// language list is read once the intros are over, just before the loop.
void scripted_frame()
{
    if (g_run.step()) return;
    if (g_capture_asked) {
        if (g_keys[VK_F9] == 0) {
            write_capture();
            g_run.quit();
        }
        return;
    }
    int click_frame = 10;
    if (g_shot.language != 0 && g_run.menu_frame == 5) {
        g_setting_language = g_shot.language;
        language_load(g_shot.language);
    }
    if (g_shot.menu_line >= 0 && g_run.menu_frame == click_frame) scripted_click_menu_line(g_shot.menu_line);
    if (g_shot.level_counter > 0) {
        click_frame += 10;
        if (g_run.menu_frame == click_frame) {
            // As a level code does: the new game starts at that counter.
            g_level_code_used = 1;
            g_level_code_level = g_shot.level_counter;
            g_level_code_lives = 3;
            scripted_click_menu_line(0);
        }
    }
    if (g_run.menu_frame == click_frame + 1) {
        cursor_away();
    }
    if (g_run.menu_frame == click_frame + g_shot.settle_frames) {
        g_keys[VK_F9] = 1;
        g_capture_asked = true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || !shot_parse(argv[2], &g_shot)) {
        std::fprintf(stderr,
                     "Usage: %s GAME_FOLDER SHOT OUT.png\n"
                     "SHOT: menu, help-en, help-fr, credits, options, bonus or level-N\n",
                     argv[0]);
        return 2;
    }
    g_output = fs::absolute(argv[3]);
    char pattern[] = "/tmp/game_screens_XXXXXX";
    g_captures = mkdtemp(pattern);
    setenv("GAME_DRIVE_ROOT", g_captures.c_str(), 1);
    const int code = run_scripted_program(argv[0], argv[1], g_captures.string(), scripted_frame);
    std::error_code error;
    fs::remove_all(g_captures, error);
    if (!g_written) {
        std::fprintf(stderr, "%s: no capture of %s (program exit code %d, %d frames)\n", argv[0], argv[2], code,
                     g_run.frame);
        return 1;
    }
    return code;
}
