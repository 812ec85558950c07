/*
 * Runs the whole program inside the caller's process and steers it from a hook in its screen loop.
 * run() prepares folders, environment and the manual clock, resets the shared g_walk, installs
 * frame_hook and stays in program_main until the program ends. On each pass the hook looks at the
 * current screen and either feeds it keys or clicks or hands the pass to on_screen, which ends the
 * run through quit(). As g_walk and the hook are globals, runs must follow one another, not
 * overlap.
 */
#include "bench/parity/program_driver.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/program_main.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/renderer.h"
#include "game/text_tables.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/window_test_hooks.h"
#include "tests/platform/win32/scratch_folder.h"

namespace program_driver {

namespace {

// Game time moves on 17 ms a pass, however long the pass really took.
constexpr int64_t FRAME_NS = 17000000;
constexpr int GIVE_UP_FRAMES = 3000;

struct Walk {
    Screen screen = Screen::Menu;
    int passes = 0;
    int menu_frames = 0;
    int play_frames = 0;
    bool quit = false;
    // Borrowed from run()'s argument, so it is valid only until run() returns.
    const std::function<void(Clock::time_point, int)>* on_screen = nullptr;
};

Walk g_walk;

// A left click on line `line` of a menu whose first line is at half height.
void click_menu_line(int line)
{
    g_mouse_x = int(g_renderer.width / 2);
    g_mouse_y = int(float(g_renderer.height) / 2 + (float(line) + 0.5f) * menu_line_height());
    g_left_click = 1;
    press_down(g_left_press, g_mouse_x, g_mouse_y);
}

void frame_hook()
{
    glFinish();
    const Clock::time_point now = Clock::now();
    win_timer_advance(FRAME_NS);
    g_keys[VK_ESCAPE] = 0;
    // Giving up leaves quit false, which is how run() tells it from a caller's quit().
    if (++g_walk.passes >= GIVE_UP_FRAMES) PostQuitMessage(0);
    if (g_walk.quit) return;  // the program is closing
    // The language list is read once the intros are over, just before the screen loop.
    if (g_language_count == 0) {
        // Down on odd passes and up on even ones, so that new presses keep coming.
        g_keys[VK_ESCAPE] = g_walk.passes % 2;
    } else if (g_game_screen == SCREEN_MAIN_MENU && g_walk.screen == Screen::Menu) {
        g_mouse_x = WIDTH - 10;
        g_mouse_y = 10;
        (*g_walk.on_screen)(now, ++g_walk.menu_frames);
    } else if (g_game_screen == SCREEN_MAIN_MENU) {
        if (++g_walk.menu_frames == 10) click_menu_line(0);
    } else if (g_game_screen == SCREEN_NEW_GAME) {
        // The count carries on from the main menu's, so a click comes at multiples of 20 until the
        // screen changes; one that has no effect is tried again.
        if (++g_walk.menu_frames % 20 == 0) click_menu_line(0);
    } else if (g_game_screen == SCREEN_PLAY) {
        const int frame = ++g_walk.play_frames;
        g_mouse_x = WIDTH / 2;
        g_mouse_y = HEIGHT - 100;
        if (frame == 30) g_left_click = 1;
        (*g_walk.on_screen)(now, frame);
    }
}

void write_config(const std::string& drives)
{
    const std::string saves = drives + "/c/QEV Games/Saves";
    std::filesystem::create_directories(saves);
    std::ofstream(saves + "/config.txt") << "RESOLUTION 2\r\nCARTESON 0\r\nSOUND 0\r\nMUSIC 0\r\nVOLUME 10\r\nLANGUE 0\r\n";
}

}  // namespace

std::string data_folder()
{
    const char* env = std::getenv("GAME_DATA_DIR");
    return env && *env ? env : GAME_DATA_SET_DIR;
}

void quit()
{
    g_walk.quit = true;
    PostQuitMessage(0);
}

void go_on_to_play()
{
    g_walk.screen = Screen::Play;
    g_walk.menu_frames = 0;
}

std::string run(const char* form, Screen screen, const std::function<void(Clock::time_point, int)>& on_screen)
{
    const std::string data = data_folder();
    if (!std::filesystem::exists(data + "/data")) return "no generated data set in " + data + ": build the game_data target";
    const ScratchFolder scratch;
    const std::string& work = scratch.path();
    write_config(work + "/drives");
    setenv("GAME_DRIVE_ROOT", (work + "/drives").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/xdg").c_str(), 1);
    setenv("GAME_NO_BROWSER", "1", 1);
    window_test_set_desktop_size(WIDTH, HEIGHT);
    win_timer_set_manual(true);
    g_walk = Walk();
    g_walk.screen = screen;
    g_walk.on_screen = &on_screen;
    g_screen_loop_frame_hook = frame_hook;
    // The hook tells the intros from the screen loop by the language list,
    // which an earlier run in this process left loaded.
    g_language_count = 0;
    std::string folder = data;
    char* argv[] = {const_cast<char*>(form), const_cast<char*>("--data-dir"), folder.data(), nullptr};
    const int code = program_main(3, argv);
    // The on_screen pointer in g_walk goes stale after this call, so the hook must not fire again.
    g_screen_loop_frame_hook = nullptr;
    if (code != 0 || !g_walk.quit || g_renderer.width != WIDTH) return "the program did not show the screen at 1024x768 for long enough";
    return "";
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: of 200, the 101st smallest.
    return values[values.size() / 2];
}

}  // namespace program_driver
