// The whole program on a small game folder: the program's own entry runs in
// a child process, driven frame by frame through the screen loop's hook.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_window.h"
#include "app/game_folder.h"
#include "app/game_main.h"
#include "app/logo_intro.h"
#include "app/menu_items.h"
#include "app/page_opener.h"
#include "app/play_control.h"
#include "app/program_main.h"
#include "app/score_record.h"
#include "app/screen_new_game.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/brick_grid.h"
#include "game/editor_dialogs.h"
#include "game/editor_state.h"
#include "game/editor_widgets.h"
#include "game/front_end_values.h"
#include "game/game_paths.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/level_file.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/dsound/dsound_output.h"
#include "platform/win32/win_files.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"
#include "platform/window/win_device_change.h"
#include "tests/app/click_sound.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/app/game_data_fixture.h"
#include "tests/app/loopback_score_server.h"
#include "tests/game/level_asset_fixture.h"
#include "tests/platform/win32/system_call_hook.h"
#include "tests/thread_sleeps.h"
#include "tools/writers/sound_writer.h"

namespace {

constexpr const char* FIRST_RUN_CONFIG =
    "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 10\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

// One step of a scripted run: at frame `frame`, act.
struct ScriptStep {
    int frame;
    void (*act)();
};

const ScriptStep* g_script = nullptr;
int g_frame = 0;

void scripted_frame()
{
    g_frame++;
    for (const ScriptStep* step = g_script; step && step->act; step++)
        if (step->frame == g_frame) step->act();
}

// A run whose script has not ended the program after this many frames has
// gone wrong (a press or key that never acted, a screen never reached): it
// ends with a failure that says so and where the program was.
constexpr int SCRIPT_FRAME_LIMIT = 1500;
constexpr int SCRIPT_FRAME_LIMIT_STATUS = 9;
void (*g_script_hook)() = nullptr;
int g_frames_run = 0;

void bounded_frame()
{
    g_script_hook();
    if (++g_frames_run < SCRIPT_FRAME_LIMIT) return;
    std::fprintf(stderr, "the script had not ended the program after %d frames: screen %d, quit dialog %d\n",
                 g_frames_run, g_game_screen, g_quit_dialog);
    std::_Exit(SCRIPT_FRAME_LIMIT_STATUS);
}

class GameProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_ = scratch_.path() + "/game";
        game_data::write(game_);
        setenv("XDG_DATA_HOME", (scratch_.path() + "/xdg").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        unsetenv("GAME_NO_BROWSER");
    }

    // Runs the program's entry with the arguments, "--data-dir" and the
    // game folder standing for DIR, and the script; exits with its code
    // (called in the child), `at_once` without the exit handlers (the leak
    // check among them): the code the program returns, before a termination
    // watcher could end the process.
    [[noreturn]] void run_with(std::vector<std::string> arguments, const ScriptStep* script,
                               void (*hook)() = scripted_frame, bool at_once = false)
    {
        window_test_set_desktop_size(800, 600);
        g_script = script;
        g_frame = 0;
        g_frames_run = 0;
        g_script_hook = hook;
        g_screen_loop_frame_hook = bounded_frame;
        g_page_open_hook = [](const char* uri) { std::fprintf(stderr, "page opened: %s\n", uri); };
        std::vector<char*> argv = {const_cast<char*>("game_d3d9")};
        for (std::string& a : arguments) {
            if (a == "DIR") a = game_;
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const int code = program_main(int(argv.size()) - 1, argv.data());
        if (at_once) _exit(code);
        std::exit(code);
    }
    [[noreturn]] void run(const ScriptStep* script, void (*hook)() = scripted_frame, bool at_once = false)
    {
        run_with({"--data-dir", "DIR"}, script, hook, at_once);
    }

    std::string saves() const { return game_ + "/Games/Saves/"; }

    ScratchFolder scratch_;
    std::string game_;
};

// The pixel at (x, y) from the top of the game's 24-bit top-down TGA.
struct Rgb {
    int r, g, b;
};
Rgb tga_pixel(const std::string& tga, int width, int height, int x, int y)
{
    const size_t at = 18 + (size_t(y) * width + x) * 3;
    return {uint8_t(tga[at + 2]), uint8_t(tga[at + 1]), uint8_t(tga[at])};
}

TEST_F(GameProgram, MenuScreenshotThenEscapeTwiceLeavesWithoutSettings)
{
    // A green cursor, told apart from the backdrop's blue glow.
    game_data::write_picture(game_ + "/data/gfx/divers/mouse.png", 32, 32, 0, 255, 0);
    static const ScriptStep script[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},  // ends the logo intro
        {2, [] { g_mouse_x = 100, g_mouse_y = 100; }},
        {4, [] { g_keys[VK_F9] = 1; }},
        {6, [] {
             g_setting_volume = 4;  // changed this run, and still not saved
             g_keys[VK_ESCAPE] = 1;
         }},
        {8, [] {
             if (g_game_screen == SCREEN_QUIT_CONFIRM && g_exit_code == 2) g_keys[VK_ESCAPE] = 1;
         }},
        {0, nullptr},
    };
    EXPECT_EXIT(run(script), ::testing::ExitedWithCode(0), "page opened: file://.*/html/index.html");

    EXPECT_EQ(file_bytes(saves() + "config.txt"), FIRST_RUN_CONFIG);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
    const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot0000.tga");
    ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
    EXPECT_EQ(uint8_t(tga[2]), 2);  // uncompressed true colour
    EXPECT_EQ(uint8_t(tga[12]) | uint8_t(tga[13]) << 8, 800);
    EXPECT_EQ(uint8_t(tga[14]) | uint8_t(tga[15]) << 8, 600);
    EXPECT_EQ(uint8_t(tga[16]), 24);

    // Seven red menu lines, s L = 20 x 800 / 1024 apart from h / 2; the
    // first glyph of each starts left of the centre.
    const float line = 20.0f * 800.0f / 1024.0f;
    for (int k = 0; k < 7; k++) {
        const Rgb glyph = tga_pixel(tga, 800, 600, 397, 300 + int(k * line + line / 2));
        EXPECT_GT(glyph.r, 200) << "line " << k;
        EXPECT_LT(glyph.g, 50) << "line " << k;
    }
    // Below the menu, the backdrop's glow: blue, not red.
    const Rgb glow = tga_pixel(tga, 800, 600, 397, 300 + int(7 * line + line / 2));
    EXPECT_GT(glow.b, 150);
    EXPECT_LT(glow.r, 50);
    // The cursor: a green quad of 800 / 32 = 25 pixels at the mouse, the glow beside it.
    const Rgb cursor = tga_pixel(tga, 800, 600, 112, 112);
    EXPECT_GT(cursor.g, 200);
    EXPECT_LT(cursor.b, 50);
    const Rgb beside = tga_pixel(tga, 800, 600, 130, 112);
    EXPECT_GT(beside.b, 150);
    EXPECT_LT(beside.g, 50);
}

TEST_F(GameProgram, QuitMessageEndsWithSettingsWritten)
{
    static const ScriptStep script[] = {
        {2, [] { g_setting_volume = 4; }},
        {3, [] { PostQuitMessage(0); }},  // while the logo intro runs
        {0, nullptr},
    };
    EXPECT_EXIT(run(script), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(file_bytes(saves() + "config.txt").find("VOLUME 4\r\n"), std::string::npos);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
}

// No sound device this run: said once, the game goes on silent, and the
// sound setting stays on for the next run.
TEST_F(GameProgram, NoSoundDeviceIsSaidAndTheSettingKept)
{
    static const ScriptStep script[] = {
        {3, [] { PostQuitMessage(0); }},
        {0, nullptr},
    };
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EXIT(run(script), ::testing::ExitedWithCode(0),
                "No sound device could be opened: the game plays without sound this run");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), FIRST_RUN_CONFIG);
}

// A SIGTERM the game cannot take (its frame hangs): the last words save what
// the frames before had, a setting changed in the run among it.
TEST_F(GameProgram, SigtermIntoAHungFrameSavesWhatTheFramesBeforeHad)
{
    static const ScriptStep script[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},  // ends the logo intro
        {4, [] { g_setting_volume = 4; }},
        {8, [] {
             kill(getpid(), SIGTERM);  // to the process, as a real request comes
             for (;;) pause();
         }},
        {0, nullptr},
    };
    EXPECT_EXIT(run(script), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(file_bytes(saves() + "config.txt").find("VOLUME 4\r\n"), std::string::npos);
}

// The child's status when its held capture was not ended by the watcher.
constexpr int CAPTURE_HELD_STATUS = 8;

// An F9 capture whose sync the disk holds when a SIGTERM comes, in the real
// start: the last words the start registers say the capture cut short, and
// the game ends with 0, its saves written.
TEST_F(GameProgram, ACaptureCutShortBySigtermIsSaidByTheLastWordsOfTheStart)
{
    static std::string captures;
    captures = game_ + "/Games/Captures/";
    static const ScriptStep script[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},  // ends the logo intro
        {3, [] {
             system_call_hook_install(
                 {__NR_fsync},
                 [](const seccomp_data& call) -> long long {
                     if (system_call_hook_open_path(call.args[0]).rfind(captures, 0) != 0) return SYSTEM_CALL_RUNS;
                     kill(getpid(), SIGTERM);  // to the process, as a real request comes
                     // Held until the watcher ends the process, within a bound.
                     std::this_thread::sleep_for(std::chrono::seconds(30));
                     std::fprintf(stderr, "the watcher did not end the game within 30 s of the signal\n");
                     _exit(CAPTURE_HELD_STATUS);
                 },
                 HeldCall::AsOnADisk);
         }},
        {4, [] { g_keys[VK_F9] = 1; }},
        {0, nullptr},
    };
    EXPECT_EXIT(run(script), ::testing::ExitedWithCode(0),
                "Cannot save the screenshot .*/Games/Captures/screenshot0000.tga: the game ended while it was being "
                "written");
    EXPECT_EQ(file_bytes(saves() + "config.txt"), FIRST_RUN_CONFIG);
}

// Saves that cannot be written (their folder went away during the game) are
// said. A SIGTERM the game takes between two frames of its menu then makes
// the program return the status of lost saves, as the watcher ends with it;
// a quit from the menu still ends with 0. A saves folder that cannot be
// written from the start loses the saves as surely: said at the start, then
// named by the signal's closing line.
TEST_F(GameProgram, FailedSavesDecideTheStatusWhenASignalEndsTheGame)
{
    static std::string saves_folder;
    saves_folder = saves();
    static const ScriptStep sigterm[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},  // ends the logo intro
        {6, [] {
             std::filesystem::remove_all(saves_folder);
             kill(getpid(), SIGTERM);  // to the process, as a real request comes
         }},
        {0, nullptr},
    };
    static const ScriptStep quit[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},
        {6, [] {
             std::filesystem::remove_all(saves_folder);
             g_keys[VK_ESCAPE] = 1;
         }},
        {8, [] { g_keys[VK_ESCAPE] = 1; }},  // on the confirmation: the scores are saved
        {0, nullptr},
    };
    EXPECT_EXIT(run(sigterm, scripted_frame, true), ::testing::ExitedWithCode(3),
                "Cannot write .*/config.txt: .*Cannot write .*/highscores.dat: .*The game ends without its settings "
                "and high scores \\(exit status 3\\)");
    EXPECT_EXIT(run(quit, scripted_frame, true), ::testing::ExitedWithCode(0), "Cannot write .*/highscores.dat: ");

    static const ScriptStep sigterm_only[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},
        {6, [] { kill(getpid(), SIGTERM); }},
        {0, nullptr},
    };
    // In the game folder, and in the user data folder it would move to.
    std::filesystem::remove_all(saves_folder);
    std::ofstream(saves_folder.substr(0, saves_folder.size() - 1)) << "in the way";
    std::filesystem::create_directories(scratch_.path() + "/xdg/orvinax/Games");
    std::ofstream(scratch_.path() + "/xdg/orvinax/Games/Saves") << "in the way";
    EXPECT_EXIT(run(sigterm_only, scripted_frame, true), ::testing::ExitedWithCode(3),
                "The saves folder .*/Saves cannot be written \\(.*\\): this run saves no settings and no scores\n"
                ".*The game ends without its settings and high scores \\(exit status 3\\)");
}

TEST_F(GameProgram, MissingDataExitsWithTwoNamingTheFolders)
{
    std::filesystem::remove(game_ + "/data/Aide0.txt");
    EXPECT_EXIT(run(nullptr), ::testing::ExitedWithCode(2), "data/Aide0.txt");
    EXPECT_FALSE(std::filesystem::exists(game_ + "/Games"));
}

// An adapter that refuses both device types: the troubleshooting path.
void refuse_devices()
{
    D3D9TestAdapter adapter;
    adapter.hal_result = D3DERR_NOTAVAILABLE;
    adapter.ref_result = D3DERR_NOTAVAILABLE;
    d3d9_inject_adapter(&adapter);
}

TEST_F(GameProgram, NoVideoDeviceWritesAndOpensTheTroubleshootingPageAndExitsOne)
{
    EXPECT_EXIT((refuse_devices(), run(nullptr)), ::testing::ExitedWithCode(1),
                "No video device.*See the troubleshooting page .*/xdg/orvinax/troubleshooting.html.*"
                "page opened: file://.*/xdg/orvinax/troubleshooting.html");
    EXPECT_FALSE(std::filesystem::exists(game_ + "/troubleshooting.html"));  // never in the program folder
    const std::string page = file_bytes(scratch_.path() + "/xdg/orvinax/troubleshooting.html");
    EXPECT_NE(page.find("TroubleShooting"), std::string::npos);
    // Nothing saved at exit: the files are those of the first run.
    EXPECT_EQ(file_bytes(saves() + "config.txt"), FIRST_RUN_CONFIG);
    highscores_reset();
    std::vector<uint8_t> reset(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, reset.data());
    EXPECT_EQ(file_bytes(saves() + "highscores.dat"), std::string(reset.begin(), reset.end()));
}

TEST_F(GameProgram, AnUnwritableTroubleshootingPageIsSaidAndStillExitsOne)
{
    std::filesystem::create_directories(scratch_.path() + "/xdg/orvinax/troubleshooting.html");
    EXPECT_EXIT((refuse_devices(), run(nullptr)), ::testing::ExitedWithCode(1),
                "No troubleshooting page could be written at .*/xdg/orvinax/troubleshooting.html");
}

// A click at (x, y) in this frame.
void click_at(int x, int y)
{
    g_mouse_x = x;
    g_mouse_y = y;
    g_left_click = 1;
    press_down(g_left_press, x, y);
}

// Menu line k at 800 x 600: s L = 20 x 800 / 1024 apart from h / 2.
int menu_line_y(int k) { return 300 + int((k + 0.5f) * 20.0f * 800.0f / 1024.0f); }

int g_score_server_port = 0;

// The fixture's only level file goes once the program has started, so that
// the counters of a game run out.
void level_files_gone()
{
    std::filesystem::remove_all("data/niveaux");
}

// A new user's game: Escape out of the intro, New game, Start. No level file
// is left, so the counters run out and the all-levels-done screen comes, with
// a score worth a high-score entry. Escape there returns to the menu, and
// Escape twice leaves.
void high_score_game_frame()
{
    static int all_done_frame = 0;
    g_frame++;
    if (g_frame == 1) {
        g_keys[VK_ESCAPE] = 1;
        level_files_gone();
    }
    if (g_frame == 3) {
        g_setting_online_scores = 0;  // automatic
        g_score_settings.port = g_score_server_port;
        click_at(400, menu_line_y(0));  // New game
    }
    if (g_frame == 5 && g_game_screen == SCREEN_NEW_GAME) click_at(400, menu_line_y(0));  // Start
    if (g_game_screen == SCREEN_PLAY && g_all_done_countdown == 0) g_score = 6000000;
    if (all_done_frame == 0 && g_all_done_countdown > 0) {
        all_done_frame = g_frame;
        std::fprintf(stderr, "all levels done, qualified %d\n", g_score_qualified);
    }
    if (all_done_frame == 0) return;
    if (g_frame == all_done_frame + 2) g_keys[VK_ESCAPE] = 1;
    if (g_frame == all_done_frame + 3 && g_game_screen == SCREEN_MAIN_MENU && g_all_done_countdown == 0 &&
        g_renderer.texture_exists(103))
        std::fprintf(stderr, "back at the menu\n");
    if (g_frame == all_done_frame + 5 || g_frame == all_done_frame + 7) g_keys[VK_ESCAPE] = 1;
}

TEST_F(GameProgram, GameEndingInAHighScoreDeliversOneRecord)
{
    LoopbackScoreServer server;
    g_score_server_port = server.port();
    setenv("GAME_SCORE_HOST", "127.0.0.1", 1);
    setenv("GAME_SCORE_PASSWORD", "ab123456", 1);
    setenv("GAME_SCORE_KEY", "k3Y!z9Q", 1);
    EXPECT_EXIT(run(nullptr, high_score_game_frame), ::testing::ExitedWithCode(0),
                "all levels done, qualified 1\n(.|\n)*back at the menu");
    for (const char* name : {"GAME_SCORE_HOST", "GAME_SCORE_PASSWORD", "GAME_SCORE_KEY"}) unsetenv(name);

    const std::vector<std::string> records = server.records(2, 500);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_GT(records[0].size(), 4u);
    const std::string key = "k3Y!z9Q";
    std::string text;
    for (size_t i = 0; i + 4 < records[0].size(); i++) text += char(uint8_t(records[0][i]) - uint8_t(key[i % 7]));
    EXPECT_NE(text.find("\tSQEV\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tPLAYERNA\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tEASY\t"), std::string::npos) << text;
    EXPECT_NE(text.find("6000000"), std::string::npos) << text;
    // Escape twice on the menu: the scores are saved, the settings are not.
    EXPECT_EQ(file_bytes(saves() + "config.txt"), FIRST_RUN_CONFIG);
    EXPECT_NE(file_bytes(saves() + "highscores.dat").find("PLAYERNA"), std::string::npos);
}

// In play: the right button does nothing, Escape opens the quit dialog, Page
// Up and Down hold the tilt within 5..30; on the end screen the right button
// returns to the menu, and F12 there leaves with the settings written.
void play_controls_frame()
{
    g_frame++;
    if (g_frame == 1) {
        g_keys[VK_ESCAPE] = 1;
        level_files_gone();
    }
    if (g_frame == 3) {
        g_setting_volume = 4;
        click_at(400, menu_line_y(0));
    }
    if (g_frame == 5) click_at(400, menu_line_y(0));
    if (g_frame == 8) g_right_click = 1;
    if (g_frame == 10 && g_game_screen == SCREEN_PLAY && g_quit_dialog == 0) {
        std::fprintf(stderr, "right button kept play\n");
        g_right_click = 0;
        g_keys[VK_ESCAPE] = 1;
    }
    if (g_frame == 11 && g_game_screen == SCREEN_PLAY && g_quit_dialog == 1) {
        std::fprintf(stderr, "quit dialog open\n");
        g_quit_dialog = 0;
        g_keys[VK_PRIOR] = 1;
    }
    if (g_frame == 14) {
        std::fprintf(stderr, "tilt %.0f\n", double(g_view2d.tilt));
        g_keys[VK_PRIOR] = 0;
        g_keys[VK_NEXT] = 1;
    }
    if (g_frame == 17) std::fprintf(stderr, "tilt %.0f\n", double(g_view2d.tilt));
    if (g_frame == 50) std::fprintf(stderr, "tilt %.0f\n", double(g_view2d.tilt));
    // The counters run out: the right button leaves the all-levels-done screen.
    static int all_done_frame = 0;
    if (all_done_frame == 0 && g_all_done_countdown > 0) all_done_frame = g_frame;
    if (all_done_frame == 0) return;
    if (g_frame == all_done_frame + 2) g_right_click = 1;
    if (g_frame == all_done_frame + 3 && g_game_screen == SCREEN_MAIN_MENU && g_all_done_countdown == 0) {
        std::fprintf(stderr, "right button left the end screen\n");
        g_right_click = 0;
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
    }
}

TEST_F(GameProgram, PlayControlsAndTheRightButtonOnTheEndScreen)
{
    EXPECT_EXIT(run(nullptr, play_controls_frame), ::testing::ExitedWithCode(0),
                "right button kept play\nquit dialog open\ntilt 30\ntilt 27\ntilt 5\n(.|\n)*"
                "right button left the end screen");
    EXPECT_NE(file_bytes(saves() + "config.txt").find("VOLUME 4\r\n"), std::string::npos);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
}

// The quit question's Yes at 800 x 600.
void click_at_yes()
{
    const float s = menu_scale(), line = menu_line_height();
    click_at(int(400 - 60 * s - float(g_font_menu0.text_width(ui_text(22))) * s / 2), int(300 + 1.5f * line));
}

// A press belongs to the screen it went down on: one made in the logo intro
// where a menu item comes, and one made in play where the quit question's
// Yes comes, are left alone by the menu and the question shown after them.
void presses_of_other_screens_frame()
{
    g_frame++;
    if (g_frame == 1) {
        g_keys[VK_ESCAPE] = 1;  // ends the logo intro
        click_at(400, menu_line_y(3));  // Options
    }
    if (g_frame == 3) {
        if (g_game_screen == SCREEN_MAIN_MENU)
            std::fprintf(stderr, "the menu left the intro's press alone\n");
        else
            PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);  // the run ends here
        click_at(400, menu_line_y(0));
    }
    if (g_frame == 5) click_at(400, menu_line_y(0));
    if (g_frame == 8 && g_game_screen == SCREEN_PLAY && g_quit_dialog == 0) {
        click_at_yes();
        g_keys[VK_ESCAPE] = 1;
    }
    if (g_frame == 10) {
        if (g_game_screen == SCREEN_PLAY && g_quit_dialog == 1)
            std::fprintf(stderr, "the question left play's press alone\n");
        click_at_yes();
    }
    if (g_frame == 11) {
        if (g_game_screen == SCREEN_MAIN_MENU) std::fprintf(stderr, "yes answered\n");
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);  // the run ends here, answered or not
    }
}

// The right button pressed on the menu's Credits as the left goes down on
// Options: Options, whose line there is the volume, leaves the right press
// alone.
void right_press_of_the_menu_frame()
{
    static int volume = -1;
    g_frame++;
    if (g_frame == 1) g_keys[VK_ESCAPE] = 1;  // ends the logo intro
    if (g_frame == 3) {
        volume = g_setting_volume;
        click_at(400, menu_line_y(3));
        g_right_click = 1;
        press_down(g_right_press, 400, menu_line_y(4));
    }
    if (g_frame == 5) {
        if (g_game_screen == SCREEN_OPTIONS && g_setting_volume == volume)
            std::fprintf(stderr, "Options left the menu's right press alone\n");
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);  // the run ends here
    }
}

TEST_F(GameProgram, APressActsOnlyOnTheScreenItWentDownOn)
{
    EXPECT_EXIT(run(nullptr, presses_of_other_screens_frame), ::testing::ExitedWithCode(0),
                "the menu left the intro's press alone\n(.|\n)*the question left play's press alone\n(.|\n)*yes answered\n");
    EXPECT_EXIT(run(nullptr, right_press_of_the_menu_frame), ::testing::ExitedWithCode(0),
                "Options left the menu's right press alone\n");
}

// The right button goes down, the window loses the focus and the release
// falls on another window; with the focus back, Escape asks to quit, on the
// menu and in play, and the menu's next click acts.
void post_right_press_let_go_away(int frame)
{
    if (frame == 0) PostMessageA(g_hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(400, 100));
    if (frame == 1) PostMessageA(g_hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (frame == 2) PostMessageA(g_hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    if (frame == 3) g_keys[VK_ESCAPE] = 1;
}

void right_press_let_go_away_frame()
{
    g_frame++;
    if (g_frame == 1) g_keys[VK_ESCAPE] = 1;  // ends the logo intro
    post_right_press_let_go_away(g_frame - 3);
    if (g_frame == 8) {
        if (g_game_screen == SCREEN_QUIT_CONFIRM) std::fprintf(stderr, "escape asked on the menu\n");
        g_game_screen = SCREEN_MAIN_MENU;  // as No answers
    }
    if (g_frame == 10 || g_frame == 12) click_at(400, menu_line_y(0));  // New game, Start
    static int play_frame = 0;
    if (play_frame == 0 && g_frame > 12 && g_game_screen == SCREEN_PLAY) play_frame = g_frame;
    if (play_frame != 0) post_right_press_let_go_away(g_frame - play_frame);
    if (play_frame != 0 && g_frame == play_frame + 5) {
        if (g_game_screen == SCREEN_PLAY && g_quit_dialog == 1) std::fprintf(stderr, "escape asked in play\n");
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
    }
    if (g_frame == 200) PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
}

// In play, the ball in flight, the left button goes down with no gun to fire
// and the focus goes with the button still down; its release falls on another
// window. With the focus back and a gun on the paddle, no shot leaves it.
void left_press_let_go_away_in_play_frame()
{
    static int play_frame = 0;
    static int shots = 0;
    g_frame++;
    if (g_frame == 1) g_keys[VK_ESCAPE] = 1;  // ends the logo intro
    if (g_frame == 3 || g_frame == 5) click_at(400, menu_line_y(0));  // New game, Start
    if (play_frame == 0 && g_frame > 5 && g_game_screen == SCREEN_PLAY) play_frame = g_frame;
    const int f = play_frame == 0 ? 0 : g_frame - play_frame;
    if (f == 1) PostMessageA(g_hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(400, 300));  // launches the ball
    if (f == 3) PostMessageA(g_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    if (f == 5) PostMessageA(g_hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(400, 300));
    if (f == 6) {
        if (g_ball_count == 1 && g_balls[0].vy != 0.0f && g_gun_level == 0 && g_left_click == 1)
            std::fprintf(stderr, "held with the ball in flight\n");
        PostMessageA(g_hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    }
    if (f == 7) PostMessageA(g_hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    if (f == 8) g_gun_level = 1;  // as the gun capsule leaves it
    if (f > 8) shots = std::max(shots, g_missile_count);
    if (f == 20) {
        std::fprintf(stderr, "shots after the release: %d\n", shots);
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
    }
    if (g_frame == 200) PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
}

TEST_F(GameProgram, APressLetGoWhileAwayEndsWithTheFocus)
{
    LevelFixtureFolder levels;
    write_level_assets(levels);
    game_data::write(levels.path());
    game_ = levels.path();
    EXPECT_EXIT(run(nullptr, right_press_let_go_away_frame), ::testing::ExitedWithCode(0),
                "escape asked on the menu\n(.|\n)*escape asked in play\n");
    EXPECT_EXIT(run(nullptr, left_press_let_go_away_in_play_frame), ::testing::ExitedWithCode(0),
                "held with the ball in flight\n(.|\n)*shots after the release: 0\n");
    main_description_reset();  // the level set's, loaded here by the fixture
}

// With a level set: New game, Start, and play runs on the first level until
// F12 ends the program in the middle of it.
void level_play_frame()
{
    g_frame++;
    if (g_frame == 1) g_keys[VK_ESCAPE] = 1;
    if (g_frame == 3 || g_frame == 5) click_at(400, menu_line_y(0));
    if (g_frame == 40) {
        std::fprintf(stderr, "playing %s as level %d, lives %d\n", g_level_name.c_str(), g_level_number, g_lives);
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
    }
}

TEST_F(GameProgram, FirstLevelLoadsAndPlaysUntilF12)
{
    LevelFixtureFolder levels;
    write_level_assets(levels);
    game_data::write(levels.path());
    game_ = levels.path();
    EXPECT_EXIT(run(nullptr, level_play_frame), ::testing::ExitedWithCode(0), "playing level1.niv as level 1, lives 3");
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
    main_description_reset();  // the level set's, loaded here by the fixture
}

// --editor, before or after --data-dir: where the main menu would first
// show, the editor is open, entered with the menu's click; its quit button,
// or Escape, leads to the menu, which then ends the program as usual.
void on_the_screen(int screen)
{
    if (g_game_screen != screen) std::_Exit(3);
}

void click_heard()
{
    const std::string missing = click_missing();
    if (missing.empty()) return;
    std::fprintf(stderr, "%s\n", missing.c_str());
    std::_Exit(5);
}

TEST_F(GameProgram, EditorSwitchOpensTheEditorWhichLeavesForTheMenu)
{
    static const ScriptStep by_quit_button[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},  // ends the logo intro
        {2, [] {
             on_the_screen(SCREEN_LEVEL_EDITOR);
             click_heard();
         }},
        // Quit: design (10, 340) at f = 0.625.
        {4, [] {
             g_mouse_x = 100, g_mouse_y = 219;
             press_down(g_left_press, 100, 219);
         }},
        {5, [] { on_the_screen(SCREEN_MAIN_MENU); }},
        {6, [] { g_keys[VK_ESCAPE] = 1; }},
        {8, [] {
             if (g_game_screen == SCREEN_QUIT_CONFIRM && g_exit_code == 2) g_keys[VK_ESCAPE] = 1;
         }},
        {0, nullptr},
    };
    static const ScriptStep by_escape[] = {
        {1, [] { g_keys[VK_ESCAPE] = 1; }},
        {2, [] { on_the_screen(SCREEN_LEVEL_EDITOR); }},
        {4, [] { g_keys[VK_ESCAPE] = 1; }},
        {5, [] { on_the_screen(SCREEN_MAIN_MENU); }},
        {6, [] { g_keys[VK_ESCAPE] = 1; }},
        {8, [] {
             if (g_game_screen == SCREEN_QUIT_CONFIRM && g_exit_code == 2) g_keys[VK_ESCAPE] = 1;
         }},
        {0, nullptr},
    };
    const std::vector<uint8_t> click = wave_file(click_samples(), 1, 44100);
    game_data::write_text(game_ + "/data/sound/MENU.SND", std::string(click.begin(), click.end()));
    EXPECT_EXIT(
        {
            dsound_set_manual_output(1);
            run_with({"--editor", "--data-dir", "DIR"}, by_quit_button);
        },
        ::testing::ExitedWithCode(0), "page opened: file://.*/html/index.html");
    EXPECT_EXIT(run_with({"--data-dir", "DIR", "--editor"}, by_escape), ::testing::ExitedWithCode(0),
                "page opened: file://.*/html/index.html");
}

TEST_F(GameProgram, ArgumentsTheProgramRefusesOrExplains)
{
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {{"--editor=x"}, 2, "unknown argument '--editor=x'"},
        {{"--editors", "--data-dir", "DIR"}, 2, "unknown argument '--editors'"},
        {{"--data-dir", "DIR", "--editor", "-e"}, 2, "unknown argument '-e'"},
        {{"--data-dir"}, 2, "game_d3d9: the folder is missing after '--data-dir'\nUsage: game_d3d9 "},
        {{"--editor", "--data-dir", ""}, 2, "game_d3d9: the folder is missing after '--data-dir'\nUsage: game_d3d9 "},
        {{"--data-dir="}, 2, "game_d3d9: the folder is missing after '--data-dir='\nUsage: game_d3d9 "},
    };
    // An argument taken by mistake starts the game, which this quits at once.
    static const ScriptStep quit_at_once[] = {{1, [] { PostQuitMessage(0); }}, {0, nullptr}};
    for (const Case& c : cases)
        EXPECT_EXIT(run_with(c.arguments, quit_at_once), ::testing::ExitedWithCode(c.code), c.said) << c.arguments[0];
    // The help goes to standard output, and says how to open the editor and
    // where its levels go: the level folders the game makes in the default
    // game folder, the home folder written "~".
    // program_main takes the requests to end for the rest of its process:
    // the help is asked of a child, as a player's shell asks it.
    const std::string help_file = scratch_.path() + "/help.txt";
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(help_file.c_str(), "w", stdout)) _exit(99);
        char* argv[] = {const_cast<char*>("game_d3d9"), const_cast<char*>("--help"), nullptr};
        const int code = program_main(2, argv);
        std::fflush(stdout);
        _exit(code);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string help = file_bytes(help_file);
    EXPECT_NE(help.find("--editor"), std::string::npos) << help;
    const std::string home = scratch_.path() + "/home";
    const std::string home_before = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("GAME_DRIVE_ROOT");
    std::filesystem::create_directories(scratch_.path() + "/start");
    paths_init_at(scratch_.path() + "/start", home + "/.local/share");
    std::filesystem::path levels[PERSONAL_DIR_COUNT];
    for (int n = 0; n < PERSONAL_DIR_COUNT; n++) levels[n] = win_resolve_path(g_personal_dirs[n].c_str());
    setenv("HOME", home_before.c_str(), 1);
    for (const std::filesystem::path& level : levels) {
        ASSERT_TRUE(std::filesystem::is_directory(level)) << level;
        ASSERT_EQ(level.parent_path(), levels[0].parent_path());
    }
    const std::string folder = levels[0].parent_path().string();
    ASSERT_EQ(folder.rfind(home + "/", 0), 0u) << folder;
    EXPECT_NE(help.find("~" + folder.substr(home.size()) + "/"), std::string::npos) << help;
    const std::string names = "\"" + levels[0].filename().string() + "\" to \"" +
                              levels[PERSONAL_DIR_COUNT - 1].filename().string() + "\"";
    EXPECT_NE(help.find(names), std::string::npos) << names << " in\n" << help;
}

// A --data-dir folder without the game data is said with why, and the game
// starts from the next folder of the search, $GAME_DATA_DIR here.
TEST_F(GameProgram, AGivenFolderWithoutTheDataIsSaidAndTheSearchGoesOn)
{
    scratch_.write("plain file", "");
    // A link to itself: stat fails with another error than a missing path,
    // for root too.
    std::filesystem::create_symlink("loop", scratch_.path() + "/loop");
    const struct {
        std::string folder;
        const char* why;  // a regular expression
        bool joined;      // given as --data-dir=DIR
    } cases[] = {{scratch_.path() + "/nothing", "does not exist", false},
                 {scratch_.path() + "/plain file/game", "does not exist", false},
                 {scratch_.path() + "/loop", "cannot be reached \\(Too many levels of symbolic links\\)", false},
                 {scratch_.path() + "/plain file", "is not a folder", true},
                 {scratch_.path(), "holds no data/", false}};
    static const ScriptStep quit_at_once[] = {{1, [] { PostQuitMessage(0); }}, {0, nullptr}};
    setenv("GAME_DATA_DIR", game_.c_str(), 1);
    for (const auto& c : cases)
        EXPECT_EXIT(run_with(c.joined ? std::vector<std::string>{"--data-dir=" + c.folder}
                                      : std::vector<std::string>{"--data-dir", c.folder},
                             quit_at_once),
                    ::testing::ExitedWithCode(0),
                    "The folder given with --data-dir, " + c.folder + ", " + c.why +
                        "; looking for the game data in the other folders\\.\n")
            << c.folder;
    unsetenv("GAME_DATA_DIR");
}

// With the game data nowhere, the folder given with --data-dir is the only
// one said as passed over: $GAME_DATA_DIR's folder, passed over after it,
// and the program's own are named in the closing list alone.
TEST_F(GameProgram, WithoutGameDataOnlyTheGivenFolderIsSaidThenEveryFolderIsNamed)
{
    const std::string given = scratch_.path() + "/nothing", empty = scratch_.path() + "/empty";
    std::filesystem::create_directories(empty);
    setenv("GAME_DATA_DIR", empty.c_str(), 1);
    const std::vector<std::string> folders = game_folder_candidates(given.c_str());
    ASSERT_EQ(folders.size(), 4u);
    ASSERT_EQ(folders[1], empty);
    for (const std::string& folder : folders) ASSERT_FALSE(std::filesystem::exists(folder + "/data")) << folder;
    std::string expected = "The folder given with --data-dir, " + given +
                           ", does not exist; looking for the game data in the other folders.\n"
                           "No game data found: none of these folders holds data/:\n";
    for (const std::string& folder : folders) expected += "  " + folder + "\n";
    expected += "Give the folder with --data-dir DIR or GAME_DATA_DIR.\n";
    EXPECT_EXIT(run_with({"--data-dir", given}, nullptr), ::testing::ExitedWithCode(2), ::testing::Eq(expected));
    unsetenv("GAME_DATA_DIR");
}

// A key held while the game takes one message a frame (several seconds of
// auto-repeat, sent all at once here), then a click on the field: the
// click places its brick within a few frames, under the pointer where it
// was made.
constexpr int HELD_KEY_REPEATS = 200;
constexpr int CLICK_X = 400, CLICK_Y = 300;
int g_events_sent_frame = 0;

void sdl_event_push(SDL_Event event)
{
    if (SDL_PushEvent(&event) != 1) std::_Exit(4);
}

void held_key_then_click()
{
    const Uint32 window = SDL_GetWindowID(window_sdl_handle(g_hwnd));
    for (int n = 0; n <= HELD_KEY_REPEATS + 1; n++) {
        SDL_Event key = {};
        key.type = n <= HELD_KEY_REPEATS ? SDL_KEYDOWN : SDL_KEYUP;
        key.key.windowID = window;
        key.key.repeat = n > 0 && n <= HELD_KEY_REPEATS;
        key.key.keysym.scancode = SDL_SCANCODE_DOWN;
        key.key.keysym.sym = SDLK_DOWN;
        sdl_event_push(key);
    }
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window;
    motion.motion.x = CLICK_X;
    motion.motion.y = CLICK_Y;
    sdl_event_push(motion);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event button = {};
        button.type = type;
        button.button.windowID = window;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.x = CLICK_X;
        button.button.y = CLICK_Y;
        sdl_event_push(button);
    }
}

void held_key_frame()
{
    g_frame++;
    if (g_frame == 1) g_keys[VK_ESCAPE] = 1;
    if (g_events_sent_frame == 0 && g_game_screen == SCREEN_LEVEL_EDITOR) {
        g_events_sent_frame = g_frame;
        held_key_then_click();
    }
    if (g_events_sent_frame == 0) return;
    // The pointer's place in the picture, as the game has it once the move is taken.
    float x = float(g_mouse_x), y = float(g_mouse_y);
    g_view2d.to_virtual(x, y);
    const int column = int(x * GRID_COLUMNS), row = int(y * GRID_ROWS_PER_UNIT);
    const bool in_field = column >= 0 && column < GRID_COLUMNS && row >= 0 && row < GRID_ROWS;
    const bool placed = in_field && g_level.cells[grid_index(column, row)].id != BRICK_CELL_EMPTY;
    const int since = g_frame - g_events_sent_frame;
    if (placed || since == 12) {
        std::fprintf(stderr, "%s %d frames after the held key\n", placed ? "brick under the click" : "no brick under the click",
                     since);
        std::fprintf(stderr, "bricks placed: %d\n", int(std::count_if(std::begin(g_level.cells), std::end(g_level.cells),
                                                                        [](const BrickCell& c) { return c.id != BRICK_CELL_EMPTY; })));
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
        g_events_sent_frame = -1;
    }
}

TEST_F(GameProgram, AClickAfterAHeldKeyActsAtOnceInTheEditor)
{
    LevelFixtureFolder levels;
    game_data::write(levels.path());
    write_level_assets(levels);
    game_ = levels.path();
    EXPECT_EXIT(run_with({"--editor", "--data-dir", "DIR"}, nullptr, held_key_frame), ::testing::ExitedWithCode(0),
                "brick under the click [1-8] frames after the held key\nbricks placed: 1\n");
}

// Keys held through their auto-repeat while the game takes one message a
// frame: each repeat comes once the game has taken the message before it.
// A held key acts once: Escape held on the intro, the editor's Save dialog
// and Credits takes one step back each; a letter held in the Save dialog's
// name types again with each repeat.
constexpr int HELD_REPEATS = 4;
constexpr int HELD_KEYS_FRAME_LIMIT = 2000;  // far beyond the few dozen the keys take

struct HeldKey {
    void (*before)();
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    int repeats;
    void (*after)();
};

const HeldKey HELD_KEYS[] = {
    {nullptr, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, HELD_REPEATS,
     [] { std::fprintf(stderr, "after the intro: screen %d\n", g_game_screen); }},
    {[] {
         editor_save_dialog_open();
         widget_name_set("");
     },
     SDL_SCANCODE_K, SDLK_k, HELD_REPEATS,
     [] { std::fprintf(stderr, "name typed: %s\n", g_name_entry); }},
    {nullptr, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, HELD_REPEATS,
     [] { std::fprintf(stderr, "after the Save dialog: screen %d, dialog open %d\n", g_game_screen, g_editor_save_open); }},
    {nullptr, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0,
     [] { std::fprintf(stderr, "after the editor: screen %d\n", g_game_screen); }},
    {[] { click_at(400, menu_line_y(4)); }, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, HELD_REPEATS,
     [] { std::fprintf(stderr, "after Credits: screen %d\n", g_game_screen); }},
};
size_t g_held_key = 0;
int g_held_key_sent = 0;  // the press, its repeats, its release

void held_key_frame_push(const HeldKey& held)
{
    SDL_Event key = {};
    key.type = g_held_key_sent <= held.repeats ? SDL_KEYDOWN : SDL_KEYUP;
    key.key.windowID = SDL_GetWindowID(window_sdl_handle(g_hwnd));
    key.key.repeat = g_held_key_sent > 0 && g_held_key_sent <= held.repeats;
    key.key.keysym.scancode = held.scancode;
    key.key.keysym.sym = held.keycode;
    if (SDL_PushEvent(&key) != 1) std::_Exit(4);
    g_held_key_sent++;
}

void held_keys_frame()
{
    if (++g_frame > HELD_KEYS_FRAME_LIMIT) {
        std::fprintf(stderr, "keys not all taken: screen %d\n", g_game_screen);
        std::_Exit(6);
    }
    MSG pending;
    if (PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE)) return;
    const HeldKey& held = HELD_KEYS[g_held_key];
    if (g_held_key_sent < held.repeats + 2) {
        held_key_frame_push(held);
        return;
    }
    held.after();
    g_held_key_sent = 0;
    if (++g_held_key == std::size(HELD_KEYS)) {
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
        return;
    }
    if (HELD_KEYS[g_held_key].before) HELD_KEYS[g_held_key].before();
}

TEST_F(GameProgram, HeldKeysActOnceAndTypeAgain)
{
    EXPECT_EXIT(run_with({"--editor", "--data-dir", "DIR"}, nullptr, held_keys_frame), ::testing::ExitedWithCode(0),
                "after the intro: screen 7\nname typed: KKKKK\nafter the Save dialog: screen 7, dialog open 0\n"
                "after the editor: screen 0\nafter Credits: screen 0\n");
}

// The window goes away (SDL says its focus went) and comes back.
void focus_event_push(Uint8 change)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window_sdl_handle(g_hwnd));
    event.window.event = change;
    sdl_event_push(event);
}

// The rounds of a loop, counted between two of them, that began with the
// window away and nothing queued: nothing could end that round's rest for
// the device lost, so a round that rested slept. One that went round at
// once did not.
struct AwayRounds {
    int rounds = 0, slept = 0;
    bool idle = false;
    long sleeps = 0;
};
AwayRounds g_away;

void away_round_count()
{
    if (g_away.idle) {
        g_away.rounds++;
        if (thread_sleeps() > g_away.sleeps) g_away.slept++;
    }
    MSG pending;
    g_away.idle = !window_is_foreground(g_hwnd) && !PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE);
    g_away.sleeps = thread_sleeps();
}

constexpr int AWAY_ROUNDS = 5;

// The window goes away in the logo intro (its first frame), then in the
// screen loop with the medium removed; in each, AWAY_ROUNDS rounds are
// counted, the window comes back, and the intro is ended, the program quit.
void away_in_the_intro_and_with_the_medium_removed_frame()
{
    static bool away_in_the_intro = false, away_with_the_medium_removed = false;
    const bool in_the_intro = g_logo_tube_mesh != nullptr;
    if (in_the_intro && !away_in_the_intro) {
        away_in_the_intro = true;
        focus_event_push(SDL_WINDOWEVENT_FOCUS_LOST);
    }
    if (!in_the_intro && g_game_screen == SCREEN_MAIN_MENU && !away_with_the_medium_removed) {
        away_with_the_medium_removed = true;
        DEV_BROADCAST_VOLUME volume = {sizeof volume, DBT_DEVTYP_VOLUME, 0, 1u << 4, DBTF_MEDIA};
        window_test_send_device_change(g_hwnd, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<DEV_BROADCAST_HDR*>(&volume));
        g_away = {};
        focus_event_push(SDL_WINDOWEVENT_FOCUS_LOST);
    }
    away_round_count();
    if (g_away.rounds < AWAY_ROUNDS) return;
    std::fprintf(stderr, "%s, away: %d rounds with nothing queued, %d slept\n",
                 in_the_intro ? "the logo intro" : g_media_removed == 1 ? "the medium removed" : "elsewhere",
                 g_away.rounds, g_away.slept);
    focus_event_push(SDL_WINDOWEVENT_FOCUS_GAINED);
    g_away = {};
    if (in_the_intro)
        g_keys[VK_ESCAPE] = 1;
    else
        PostMessageA(g_hwnd, WM_KEYDOWN, VK_F12, 0);
}

// Away from the window, with nothing to take, the logo intro and the screen
// of the medium removed rest between two rounds: the thread sleeps in each.
TEST_F(GameProgram, AwayFromTheWindowTheLogoIntroAndTheMediumRemovedScreenRest)
{
    EXPECT_EXIT(run(nullptr, away_in_the_intro_and_with_the_medium_removed_frame), ::testing::ExitedWithCode(0),
                "the logo intro, away: 5 rounds with nothing queued, 5 slept\n(.|\n)*"
                "the medium removed, away: 5 rounds with nothing queued, 5 slept\n");
}

}  // namespace
