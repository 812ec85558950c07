// Captures frames of the whole program for the comparison of the two renderer
// forms; built once per form (parity_capture_d3d9, parity_capture_d3d8) from
// this one source. It runs the program's own entry on a small game folder
// with one level, the manual clock (17 ms a frame), a fixed random seed and
// the sound system off, and drives it through the screen loop's per-frame
// hook: the logo intro's calls 100 and 300 are saved directly, the main menu
// by F9 through the game's own screenshot, the two end-of-game messages drawn
// by their own functions between two menu frames; then New game and Start, a
// play frame by F9, the last ball lost with no life left, the game-over
// screen of play by F9, and the program is asked to quit.
//
// Usage: parity_capture OUTPUT_FOLDER. The frames land in OUTPUT_FOLDER as
// intro0100.tga, intro0300.tga, menu.tga, game_over.tga, all_done.tga,
// play.tga and play_game_over.tga; the exit code is the program's, or 3
// when the program was not where the schedule expects it at a capture.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/end_message.h"
#include "app/game_main.h"
#include "app/play_control.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/effect_meshes.h"
#include "game/game_state.h"
#include "game/text_tables.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "tests/app/game_data_fixture.h"
#include "tests/game/level_asset_fixture.h"
#include "tools/game_sim/scripted_program.h"

namespace {

constexpr int64_t FRAME_NS = 17000000;
constexpr int INTRO_FRAMES_SAVED[] = {100, 300};
constexpr int INTRO_END_FRAME = 301;   // Escape after the last saved intro frame
constexpr int MENU_SHOT_FRAME = 340;   // the menu has settled by then
constexpr int END_MESSAGES_FRAME = 342;
constexpr int NEW_GAME_FRAME = 344;    // clicks on the first menu line: New game, then Start
constexpr int START_FRAME = 346;
constexpr int PLAY_SHOT_FRAME = 376;   // the level is playing, still fading in
constexpr int BALL_LOST_FRAME = 378;   // the last ball gone with no life left
constexpr int GAME_OVER_SHOT_FRAME = 420;  // the game-over screen has run a few frames
constexpr int QUIT_FRAME = 422;
constexpr int LAST_FRAME = 700;        // a run that does not end by then has failed

// Sound system, sound and music off: the music meter's thread would make the
// runs differ.
constexpr const char* QUIET_CONFIG =
    "RESOLUTION 1\r\nCARTESON 0\r\nSOUND 0\r\nMUSIC 0\r\nVOLUME 10\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

std::string g_output;
int g_frame = 0;
bool g_off_schedule = false;

// Menu line k at 800 x 600: 20 x 800 / 1024 apart from h / 2.
int menu_line_y(int k) { return 300 + int((float(k) + 0.5f) * 20.0f * 800.0f / 1024.0f); }

void click_first_menu_line()
{
    g_mouse_x = 400;
    g_mouse_y = menu_line_y(0);
    g_left_click = 1;
    press_down(g_left_press, g_mouse_x, g_mouse_y);
}

// Takes the F9 screenshot of this frame when the program shows what the
// schedule expects; otherwise says so and fails the run.
void screenshot_if(bool expected, const char* what)
{
    if (expected) {
        g_keys[VK_F9] = 1;
        return;
    }
    std::fprintf(stderr, "frame %d: %s is not on screen\n", g_frame, what);
    g_off_schedule = true;
}

// The end-of-game messages, each one frame after a clear to black, saved
// under the prefix.
void capture_end_messages()
{
    effect_meshes_build();
    end_message_build();
    const struct {
        int text, full;
        const char* prefix;
    } scenes[] = {{END_GAME_OVER_TEXT, 0, "/game_over_"}, {END_ALL_DONE_TEXT, 1, "/all_done_"}};
    for (const auto& scene : scenes) {
        end_message_setup(ui_text(scene.text), scene.full);
        if (!g_renderer.begin_frame())
            continue;
        g_renderer.set_state(StateCategory::Depth, DepthCode::On);
        g_renderer.clear();
        end_message_draw(scene.full);
        g_renderer.save_screenshot((g_output + scene.prefix).c_str());
        g_renderer.end_frame();
        g_renderer.present();
    }
    end_message_free();
}

// Called after each intro frame and before each screen-loop frame.
void scripted_frame()
{
    g_frame++;
    win_timer_advance(FRAME_NS);
    for (int saved : INTRO_FRAMES_SAVED)
        if (g_frame == saved) {
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "/intro%04d_", saved);
            g_renderer.save_screenshot((g_output + prefix).c_str());
        }
    if (g_frame == INTRO_END_FRAME)
        g_keys[VK_ESCAPE] = 1;
    if (g_frame == INTRO_END_FRAME + 1) {
        g_mouse_x = 100;
        g_mouse_y = 100;
    }
    if (g_frame == MENU_SHOT_FRAME)
        g_keys[VK_F9] = 1;
    if (g_frame == END_MESSAGES_FRAME)
        capture_end_messages();
    if (g_frame == NEW_GAME_FRAME || g_frame == START_FRAME)
        click_first_menu_line();
    if (g_frame == PLAY_SHOT_FRAME)
        screenshot_if(g_game_screen == SCREEN_PLAY && g_ball_count > 0 && !play_end_screen_running(), "play");
    if (g_frame == BALL_LOST_FRAME) {
        g_lives = 0;
        g_ball_count = 0;
    }
    if (g_frame == GAME_OVER_SHOT_FRAME)
        screenshot_if(g_game_over_countdown > 0, "the game-over screen of play");
    if (g_frame == QUIT_FRAME || g_frame == LAST_FRAME)
        PostQuitMessage(0);
}

// The pictures the logo intro maps on its tube, as plain colours.
void write_logo_pictures(const std::string& game)
{
    const std::string logo = game + "/data/gfx/logo/";
    game_data::write_picture(logo + "env.png", 64, 64, 255, 0, 0);
    game_data::write_picture(logo + "env1.png", 64, 64, 0, 255, 0);
    game_data::write_picture(logo + "env2.png", 64, 64, 0, 0, 255);
    game_data::write_picture(logo + "light.png", 64, 64, 255, 255, 255);
}

// The 3D message font and the end messages' pictures; false without the font.
bool write_end_message_files(const std::string& game)
{
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const std::string fonts = game + "/data/gfx/fontes/";
    std::error_code error;
    std::filesystem::copy_file(font, fonts + "qev.fnt", error);
    if (error)
        return false;
    game_data::write_picture(fonts + "logo.png", 64, 64, 255, 200, 0);
    game_data::write_picture(fonts + "chrome.png", 64, 64, 0, 100, 255);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    g_output = fs::absolute(argv[1]).string();
    fs::remove_all(g_output);
    fs::create_directories(g_output);
    LevelFixtureFolder levels;
    write_level_assets(levels);
    const std::string game = levels.path();
    game_data::write(game);
    write_logo_pictures(game);
    if (!write_end_message_files(game)) {
        std::fprintf(stderr, "%s: DejaVu Sans Bold is not installed (fonts-dejavu-core)\n", argv[0]);
        return 2;
    }
    game_data::write_text(game + "/Games/Saves/config.txt", QUIET_CONFIG);
    const int code = run_scripted_program(argv[0], game, g_output + "/xdg", scripted_frame);

    // The frames under fixed names.
    std::error_code error;
    for (int saved : INTRO_FRAMES_SAVED) {
        char name[32];
        std::snprintf(name, sizeof name, "/intro%04d", saved);
        fs::rename(g_output + name + "_0000.tga", g_output + name + ".tga", error);
    }
    const char* shots[] = {"/menu.tga", "/play.tga", "/play_game_over.tga"};
    for (int k = 0; k < 3; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "/Games/Captures/screenshot%04d.tga", k);
        fs::rename(game + name, g_output + shots[k], error);
    }
    for (const char* name : {"game_over", "all_done"})
        fs::rename(g_output + "/" + name + "_0000.tga", g_output + "/" + name + ".tga", error);
    std::fprintf(stderr, "%d frames, exit code %d\n", g_frame, code);
    return g_off_schedule ? 3 : code;
}
