// Menu lines, the main menu and the high-score screen on a real device with
// the fixture fonts (menu0 red, menu1 green, 20 pixels high).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/front_end_screens.h"
#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/presentation_screens.h"
#include "app/screen_new_game.h"
#include "app/screen_options.h"
#include "engine/renderer.h"
#include "game/front_end_values.h"
#include "game/level_code.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/level_progression.h"
#include "game/main_description.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/window/win_keys.h"
#include "sound/game_sounds.h"
#include "sound/sound_output.h"
#include "tests/app/app_fixture.h"
#include "tests/app/click_sound.h"
#include "tests/app/drawn_text.h"
#include "tests/app/game_data_fixture.h"
#include "tests/media/text/composition_fixture.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/writers/sound_writer.h"

namespace {

class FrontEndScreens : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        game_data::write(scratch_.path());
        scratch_.enter();
        texts_load("data/Textes0.txt");
        mode_names_refresh();
        g_renderer.set_window(g_hwnd);
        ASSERT_NE(g_renderer.create_device(1024, 768, 1), 0);
        for (BitmapFont* font : {&g_font_menu0, &g_font_menu1}) font->set_renderer(&g_renderer);
        g_font_menu0.build("data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210);
        g_font_menu1.build("data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 212);
        g_game_screen = SCREEN_MAIN_MENU;
        g_exit_code = 1;
    }
    void TearDown() override
    {
        g_font_menu0.release_textures();
        g_font_menu1.release_textures();
        g_renderer.free_video();
        texts_free();
        AppWindowFixture::TearDown();
    }

    // One frame of a screen function: a click at (x, y), or the pointer
    // resting there.
    template <typename Screen>
    void frame(Screen screen, int x, int y, int click = 0)
    {
        screen_frame(screen, x, y, click);
    }

    // The left button's event at (x, y) of the 1024 x 768 screen, which the
    // 800 x 600 window shows scaled.
    void push_left_button(Uint32 type, int x, int y)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x * 800 / 1024;
        event.button.y = y * 600 / 768;
        push(event);
    }
    void push_move(int x, int y) { push_motion(x * 800 / 1024, y * 600 / 768, 0, 0); }

    // The screen loop's pace: one window message, then one frame, until no
    // message is left.
    template <typename Screen>
    void frames_until_idle(Screen screen)
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            app_pump_message();
            screen_frame_drawn(screen);
        }
    }

    // The menu's click loaded from its file on a sound device whose output
    // is pulled by hand, the sound on; undone by click_sound_end.
    void click_sound_start()
    {
        const std::vector<uint8_t> click = wave_file(click_samples(), 1, 44100);
        game_data::write_text(scratch_.path() + "/data/sound/MENU.SND", std::string(click.begin(), click.end()));
        dsound_set_manual_output(1);
        ASSERT_EQ(sound_init(g_hwnd), 1);
        g_snd_menu = sound_load("data/sound/MENU.SND");
        ASSERT_NE(g_snd_menu, nullptr);
        g_setting_sound_system = 1;
    }
    void click_sound_end()
    {
        sound_buffer_free(g_snd_menu);
        g_snd_menu = nullptr;
        sound_shutdown();
        dsound_set_manual_output(0);
        g_setting_sound_system = 0;
    }

    // One frame of a screen as the F9 capture shows it, with the menu fonts'
    // glyphs told apart by their rows.
    template <typename Screen>
    Capture captured(Screen screen)
    {
        game_data::menu_fonts_banded(scratch_.path());
        if (!g_renderer.begin_frame()) return Capture("");
        g_renderer.clear();
        screen();
        const Capture capture = renderer_capture(scratch_.path() + "/shot");
        g_renderer.end_frame();
        return capture;
    }

    ScratchFolder scratch_;
};

void expect_drawn(const Capture& capture, const std::vector<DrawnLine>& lines, const std::string& where)
{
    ASSERT_EQ(capture.width, 1024) << where;
    expect_drawn(capture, "data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, lines, 1.0f, where);
}

// A line of text centred on x.
DrawnLine centred(const char* text, float x, float y)
{
    return {text, x - float(g_font_menu0.text_width(text)) / 2, y};
}

// A field's line, placed by its label and value alone, then what follows them.
DrawnLine field(const char* label_and_value, const char* after, float y)
{
    return {std::string(label_and_value) + after, 512 - float(g_font_menu0.text_width(label_and_value)) / 2, y};
}

TEST_F(FrontEndScreens, HoverAndPressEdgesAreStrict)
{
    const int width = g_font_menu0.text_width(ui_text(0));  // s = 1 at 1024 pixels
    const int line = g_font_menu0.glyph_height;
    ASSERT_GT(width, 0);
    struct Case {
        float x, y;
        int hovered;
    };
    const float left = 512.0f - float(width) / 2;
    const Case cases[] = {
        {left, 390, 0}, {left + 1, 390, 1}, {512, 384, 0}, {512, 385, 1}, {512, 384.0f + line, 0},
    };
    for (const Case& c : cases) {
        g_mouse_x = int(c.x);
        g_mouse_y = int(c.y);
        const MenuBox box = menu_item_centred(ui_text(0), 384);
        EXPECT_EQ(menu_box_holds(box, g_mouse_x, g_mouse_y), c.hovered == 1) << c.x << ", " << c.y;
        press_down(g_left_press, g_mouse_x, g_mouse_y);
        EXPECT_EQ(menu_box_pressed(box, g_left_press), c.hovered == 1) << c.x << ", " << c.y;
        EXPECT_EQ(g_left_press.taken, c.hovered == 1) << c.x << ", " << c.y;
    }
    EXPECT_FLOAT_EQ(menu_scale(), 1.0f);
    // On whole pixels each of the four edges lies outside the box.
    const MenuBox whole = {10, 20, 30, 40};
    const struct {
        int x, y;
        bool held;
    } points[] = {{10, 30, false}, {11, 30, true}, {30, 30, false}, {29, 30, true},
                  {20, 20, false}, {20, 21, true}, {20, 40, false}, {20, 39, true}};
    for (const auto& p : points) EXPECT_EQ(menu_box_holds(whole, p.x, p.y), p.held) << p.x << ", " << p.y;
}

TEST_F(FrontEndScreens, MainMenuItemsLeadToTheirScreens)
{
    const int line = g_font_menu0.glyph_height;
    const int screens[7] = {SCREEN_NEW_GAME, SCREEN_HIGH_SCORES, SCREEN_HELP,        SCREEN_OPTIONS,
                            SCREEN_CREDITS,  SCREEN_SCRIPT,      SCREEN_QUIT_CONFIRM};
    for (int k = 0; k < 7; k++) {
        g_game_screen = SCREEN_MAIN_MENU;
        g_score_table_shown = 3;
        g_exit_code = 2;
        frame(screen_main_menu, 512, 384 + k * line + line / 2, 1);
        EXPECT_EQ(g_game_screen, screens[k]) << k;
        EXPECT_EQ(g_left_click, 0);
    }
    EXPECT_EQ(g_exit_code, 1);
    g_game_screen = SCREEN_MAIN_MENU;
    frame(screen_main_menu, 10, 390, 1);  // beside every item: consumed, nothing happens
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(g_left_click, 0);
}

// Behind a backlog of moves a click is read after the pointer has gone on:
// it acts on the item it was made on, and a press made beside the items
// does nothing when the pointer comes to rest on one.
TEST_F(FrontEndScreens, MainMenuClickActsWhereItWasMadeBehindABacklog)
{
    const int line = g_font_menu0.glyph_height;
    const auto item_y = [line](int k) { return 384 + k * line + line / 2; };
    const struct {
        const char* what;
        int press_x, press_y, rest_y;
        int screen;
    } cases[] = {
        {"on Options, resting on Quit", 512, item_y(3), item_y(6), SCREEN_OPTIONS},
        {"beside the items, resting on Options", 60, item_y(3), item_y(3), SCREEN_MAIN_MENU},
    };
    for (const auto& c : cases) {
        g_game_screen = SCREEN_MAIN_MENU;
        push_move(c.press_x, c.press_y);
        push_left_button(SDL_MOUSEBUTTONDOWN, c.press_x, c.press_y);
        for (int k = 1; k <= 40; k++)
            push_move(c.press_x + (512 - c.press_x) * k / 40, c.press_y + (c.rest_y - c.press_y) * k / 40);
        push_left_button(SDL_MOUSEBUTTONUP, 512, c.rest_y);
        frames_until_idle(screen_main_menu);
        EXPECT_NEAR(g_mouse_y, c.rest_y, 2) << c.what;  // the pointer went on before the click was read
        EXPECT_EQ(g_game_screen, c.screen) << c.what;
    }
}

TEST_F(FrontEndScreens, HighScoreItemsStepResetAndLeave)
{
    highscores_reset();
    g_game_screen = SCREEN_HIGH_SCORES;
    const float line = float(g_font_menu0.glyph_height);
    const int items_y = int(768 - 60 - 3.2f * line + line / 2);
    g_score_table_shown = 0;
    frame(screen_high_scores, 1024 / 3, items_y, 1);  // previous
    EXPECT_EQ(g_score_table_shown, 5);
    frame(screen_high_scores, 2 * 1024 / 3, items_y, 1);  // next
    EXPECT_EQ(g_score_table_shown, 0);
    for (int t = 0; t < HIGH_SCORE_TABLES; t++) highscores_insert(t, 9999999, "X");
    frame(screen_high_scores, 512, int(768 - 60 - line + line / 2), 1);  // reset
    for (int t = 0; t < HIGH_SCORE_TABLES; t++) EXPECT_EQ(g_high_scores[t * HIGH_SCORE_ROWS].score, 250000) << t;
    EXPECT_EQ(g_game_screen, SCREEN_HIGH_SCORES);
    frame(screen_high_scores, 512, int(768 - 60 + line / 2), 1);  // back
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    EXPECT_STREQ(text_to_upper(g_mode_names[0]), "MODE0");
}

// The answers, the items and the places the press tests aim at, as drawn.
TEST_F(FrontEndScreens, ItemsAreDrawnWhereTheirPressesLand)
{
    const float line = float(g_font_menu0.glyph_height);
    const float yes_x = 512.0f - 60 - float(g_font_menu0.text_width("T22"));
    expect_drawn(captured(screen_quit_confirm), {{"T22", yes_x, 384 + line}, {"T23", 572, 384 + line}},
                 "the quit question");
    expect_drawn(captured(screen_credits), {centred("T9", 512, 708)}, "Credits");
    expect_drawn(captured(screen_high_scores),
                 {centred("T65", 1024.0f / 3, 708 - 3.2f * line), centred("T66", 2048.0f / 3, 708 - 3.2f * line),
                  centred("T47", 512, 708 - line), centred("T9", 512, 708)},
                 "High scores");
    g_game_screen = SCREEN_NEW_GAME;
    g_player_name[0] = 0;
    frame(screen_new_game, 512, int(384 + 2.5f * line), 1);  // the name is edited
    g_blink_cycle = 60;  // the cursor shown
    expect_drawn(captured(screen_new_game),
                 {centred("T9", 512, 384 + 4 * line), field("T12 ", "_", 384 + 2 * line), field("T82 ", "  ", 384 + 3 * line)},
                 "New game, the name edited");
    g_key_typed = 1;
    g_last_key = VK_RETURN;
    frame(screen_new_game, 0, 0);
}

TEST_F(FrontEndScreens, CreditsBackPlaysTheClick)
{
    click_sound_start();
    g_game_screen = SCREEN_CREDITS;
    frame(screen_credits, 10, 718, 1);  // beside Back
    EXPECT_NE(click_missing(), "");
    frame(screen_credits, 512, 718, 1);
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(click_missing(), "");
    click_sound_end();
}

TEST_F(FrontEndScreens, QuitConfirmationAnswers)
{
    const float line = float(g_font_menu0.glyph_height);
    const int answer_y = int(384 + line + line / 2);
    g_game_screen = SCREEN_QUIT_CONFIRM;
    frame(screen_quit_confirm, 512 + 60 + 3, answer_y, 1);  // no
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    g_game_screen = SCREEN_QUIT_CONFIRM;
    frame(screen_quit_confirm, 512 - 60 - 3, answer_y, 1);  // yes
    EXPECT_EQ(g_game_screen, SCREEN_LEAVE);
    g_game_screen = SCREEN_QUIT_CONFIRM;
    g_keys[VK_ESCAPE] = 1;
    frame(screen_quit_confirm, 0, 0);
    EXPECT_EQ(g_game_screen, SCREEN_LEAVE);
    EXPECT_EQ(g_keys[VK_ESCAPE], 0);
}

TEST_F(FrontEndScreens, QuitGameDialogResumesOrLeavesTheGame)
{
    const float line = float(g_font_menu0.glyph_height);
    const int answer_y = int(384 + line + line / 2);
    g_setting_sound_system = 0;
    g_game_screen = SCREEN_PLAY;
    g_quit_dialog = 1;
    g_cursor_captured = 0;
    g_paddle.vx = 0.3f;
    frame(quit_game_dialog, 300, 100, 1);  // beside both answers: consumed, still open
    EXPECT_EQ(g_quit_dialog, 1);
    EXPECT_EQ(g_left_click, 0);
    frame(quit_game_dialog, 512 + 60 + 3, answer_y, 1);  // no
    EXPECT_EQ(g_quit_dialog, 0);
    EXPECT_EQ(g_cursor_captured, 1);
    EXPECT_EQ(g_paddle.vx, 0.0f);
    EXPECT_EQ(g_game_screen, SCREEN_PLAY);

    g_quit_dialog = 1;
    g_new_game = 1;
    g_game_over_countdown = 300;
    frame(quit_game_dialog, 512 - 60 - 3, answer_y, 1);  // yes
    EXPECT_EQ(g_quit_dialog, 0);
    EXPECT_EQ(g_cursor_captured, 0);
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(g_game_over_countdown, 0);
    EXPECT_EQ(g_all_done_countdown, 0);
    EXPECT_EQ(g_new_game, 0);
}

class NewGameScreen : public FrontEndScreens {
protected:
    void SetUp() override
    {
        FrontEndScreens::SetUp();
        g_game_screen = SCREEN_NEW_GAME;
        g_game_mode = 0;
        g_code_error = 0;
        g_new_game = 0;
        std::strcpy(g_player_name, "OLD");
        g_level_code_text[0] = 0;
    }
    // A click on item k (start, mode, name, code, back), laid out at 1024 x 768.
    void click(int k)
    {
        const int line = g_font_menu0.glyph_height;
        frame(screen_new_game, 512, 384 + k * line + line / 2, 1);
    }
    void type(int key)
    {
        g_key_typed = 1;
        g_last_key = key;
        frame(screen_new_game, 0, 0);
        EXPECT_EQ(g_key_typed, 0);
    }
};

TEST_F(NewGameScreen, FieldsTakeLettersAndDigitsUpToEight)
{
    struct Case {
        int item;
        const char* keys;
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {2, "abC9\r", "ABC9", ""},
        {2, "ABCDEFGHI\r", "ABCDEFGH", ""},    // the ninth is ignored
        {2, "AB-?C\b\r", "AB", ""},           // other keys are ignored, Backspace removes
        {2, "\b\bA\r", "A", ""},             // Backspace on an empty field does nothing
        {3, "x7\r", "OLD", "X7"},              // the code field leaves the name alone
    };
    for (const Case& c : cases) {
        std::strcpy(g_player_name, "OLD");
        click(c.item);
        EXPECT_EQ(std::string(c.item == 2 ? g_player_name : g_level_code_text), "") << c.keys;
        for (const char* k = c.keys; *k; k++) type(*k);
        g_key_typed = 1;  // after Enter nothing is edited and no key is taken
        g_last_key = 'Z';
        frame(screen_new_game, 0, 0);
        EXPECT_EQ(g_key_typed, 1);
        g_key_typed = 0;
        EXPECT_STREQ(g_player_name, c.name) << c.keys;
        EXPECT_STREQ(g_level_code_text, c.code) << c.keys;
        g_level_code_text[0] = 0;
    }
}

TEST_F(NewGameScreen, AHeldKeyTypesAgainWithEachRepeat)
{
    click(2);
    const struct {
        WPARAM key;
        LPARAM data;
    } messages[] = {{'A', 1}, {'A', KEYDATA_WAS_DOWN | 1}, {'A', KEYDATA_WAS_DOWN | 1},      {'B', 1},
                    {VK_BACK, 1}, {VK_BACK, KEYDATA_WAS_DOWN | 1}, {VK_RETURN, 1}};
    for (const auto& m : messages) {
        send(WM_KEYDOWN, m.key, m.data);
        frame(screen_new_game, 0, 0);
    }
    EXPECT_STREQ(g_player_name, "AA");  // Backspace's repeat removes again
}

TEST_F(NewGameScreen, StartTakesTheModeAndTheFirstLevelFolder)
{
    // The main description's own text, when a test before this one loaded it, comes back after.
    char* const loaded = g_level_folders[0];
    char* folder = strdup("levels");
    g_level_folders[0] = folder;
    click(1);  // mode
    EXPECT_EQ(g_game_mode, 1);
    g_level_counter = 7;
    click(0);  // start
    EXPECT_EQ(g_game_screen, SCREEN_PLAY);
    EXPECT_EQ(g_new_game, 1);
    EXPECT_EQ(g_level_counter, 1);
    EXPECT_EQ(g_code_mode, 1);
    EXPECT_EQ(g_level_dir, "data/levels/");
    EXPECT_EQ(g_left_click, 0);
    g_level_folders[0] = loaded;
    std::free(folder);

    g_game_screen = SCREEN_NEW_GAME;
    click(1);
    EXPECT_EQ(g_game_mode, 0);  // two modes only
    click(4);
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
}

TEST_F(NewGameScreen, LevelCodesStartFromTheirLevelOrShowTheError)
{
    std::snprintf(g_level_code_text, sizeof g_level_code_text, "%s", level_code_make(12, 4, 1));
    click(0);  // start with a valid code
    EXPECT_EQ(g_game_screen, SCREEN_PLAY);
    EXPECT_EQ(g_level_code_used, 1);
    EXPECT_EQ(g_level_code_level, 12);
    EXPECT_EQ(g_level_code_lives, 4);
    EXPECT_EQ(g_game_mode, 1);
    EXPECT_EQ(g_code_mode, 0);  // the mode shown before the click

    g_game_screen = SCREEN_NEW_GAME;
    g_level_code_used = 0;
    g_game_mode = 0;
    std::snprintf(g_level_code_text, sizeof g_level_code_text, "%s", "ZZZZZZ");
    int level = 0, lives = 0, mode = 0;
    ASSERT_FALSE(level_code_check("ZZZZZZ", &level, &lives, &mode));
    click(0);
    EXPECT_EQ(g_game_screen, SCREEN_NEW_GAME);
    EXPECT_EQ(g_code_error, 1);
    EXPECT_EQ(g_level_code_text[0], 0);
    EXPECT_EQ(g_level_code_used, 0);
}

// The message takes the click that closes it: the press, still held, acts
// on no item under it once the message is gone.
TEST_F(NewGameScreen, ItemsBehindTheCodeErrorMessageDoNotAct)
{
    for (int k = 0; k < 5; k++) {
        g_code_error = 1;
        click(k);
        screen_frame_drawn(screen_new_game);  // the same press, held
        EXPECT_EQ(g_code_error, 0) << k;
        EXPECT_EQ(g_game_screen, SCREEN_NEW_GAME) << k;
        EXPECT_EQ(g_game_mode, 0) << k;
        EXPECT_STREQ(g_player_name, "OLD") << k;
        EXPECT_EQ(g_new_game, 0) << k;
    }
}

TEST_F(NewGameScreen, CodeErrorMessageWaitsForAClick)
{
    g_code_error = 1;
    g_blink_cycle = 0;
    frame(screen_new_game, 512, 384 + g_font_menu0.glyph_height / 2);
    EXPECT_EQ(g_code_error, 1);
    click(0);  // over the start item: only the message takes the click
    EXPECT_EQ(g_code_error, 0);
    EXPECT_EQ(g_left_click, 0);
    EXPECT_EQ(g_game_screen, SCREEN_NEW_GAME);
    EXPECT_EQ(g_blink_cycle, 0);
}

class OptionsScreen : public FrontEndScreens {
protected:
    void SetUp() override
    {
        FrontEndScreens::SetUp();
        settings_set_defaults();
        g_setting_sound_system = 0;
        g_setting_vsync = 1;
        g_setting_online_scores = 2;
        g_setting_resolution = 2;  // the device's 1024 x 768
        g_options_entry_resolution = 2;
        g_language_count = 1;
        g_game_screen = SCREEN_OPTIONS;
    }
    void TearDown() override
    {
        d3d9_trace_enable(false);
        d3d9_trace_clear();
        FrontEndScreens::TearDown();
    }
    // A click on line k of the screen (laid out at 1024 x 768).
    void click(int k, bool right = false)
    {
        const int line = g_font_menu0.glyph_height;
        screen_frame(screen_options, 512, 384 + k * line + line / 2, 1, right ? Button::Right : Button::Left);
        EXPECT_EQ(g_left_click, 0);
        EXPECT_EQ(g_right_click, 0);  // else the main loop holds Escape back
    }
    static int device_makes()
    {
        int count = 0;
        for (const std::string& call : d3d9_trace_calls())
            count += call.rfind("CreateDevice(", 0) == 0 || call.rfind("Reset(", 0) == 0;
        return count;
    }
};

// A change made with either button plays the click; the glow switch and a
// press beside the lines play none.
TEST_F(OptionsScreen, ChangesPlayTheClick)
{
    click_sound_start();
    const struct {
        int line;
        bool right, heard;
    } cases[] = {{5, false, true}, {4, true, true}, {9, false, false}, {-3, false, false}, {-3, true, false}};
    for (const auto& c : cases) {
        click(c.line, c.right);
        EXPECT_EQ(click_missing().empty(), c.heard) << c.line << (c.right ? " right" : " left");
    }
    click_sound_end();
}

TEST_F(OptionsScreen, ModeChangesTakeEffectOnlyOnLeaving)
{
    const std::vector<uint8_t> red = utf16_file(u"COMPOSITION\n{\nCARREDEGRADE=COULEUR(200,0,0) (0,0) (1280,1024)\n}\nEND\n");
    game_data::write_text(scratch_.path() + "/data/c.txt", std::string(red.begin(), red.end()));
    game_data::write_text(scratch_.path() + "/data/scripts/presentation.txt", "0 data data/c.txt data/c.txt data/c.txt");
    g_picture_player.set_renderer(&g_renderer);
    presentation_load("data/scripts/presentation.txt");
    ASSERT_EQ(g_presentation_compositions[2].width, 1024);
    d3d9_trace_enable(true);
    click(0);
    EXPECT_EQ(g_setting_resolution, 3);
    click(0, true);
    EXPECT_EQ(g_setting_resolution, 2);
    click(10);  // back: the entry mode again, nothing reset
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(device_makes(), 0);

    g_game_screen = SCREEN_OPTIONS;
    click(0, true);
    EXPECT_EQ(g_setting_resolution, 1);
    click(10);
    EXPECT_GE(device_makes(), 1);
    EXPECT_EQ(g_renderer.width, 800);
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    for (const ScreenPicture& composition : g_presentation_compositions) EXPECT_EQ(composition.width, 800);
    presentation_free();
    composition_set_design(1280, 1024, ".");
}

TEST_F(OptionsScreen, VerticalSyncResetsAtOnceOnlyInTheEntryMode)
{
    d3d9_trace_enable(true);
    click(7);
    EXPECT_EQ(g_setting_vsync, 0);
    EXPECT_GE(device_makes(), 1);
    d3d9_trace_clear();
    g_setting_resolution = 3;
    click(7);
    EXPECT_EQ(g_setting_vsync, 1);
    EXPECT_EQ(device_makes(), 0);
}

TEST_F(OptionsScreen, ValuesStayInTheirRanges)
{
    g_setting_volume = 10;
    click(4);
    EXPECT_EQ(g_setting_volume, 10);
    g_setting_volume = 0;
    click(4, true);
    EXPECT_EQ(g_setting_volume, 0);
    click(4);
    EXPECT_EQ(g_setting_volume, 1);
    const int online[] = {0, 1, 2};
    for (int expected : online) {
        click(8);
        EXPECT_EQ(g_setting_online_scores, expected);
    }
    click(5);
    EXPECT_EQ(g_setting_3d_off, 1);
    click(6);
    EXPECT_EQ(g_setting_collision, 1);
    click(9);
    EXPECT_EQ(g_setting_glow, 0);
}

TEST_F(OptionsScreen, LanguageSwitchRenamesOnlyTheDefaultPlayer)
{
    std::string french;
    for (int i = 0; i < 100; i++) french += "\"J" + std::to_string(i) + "\"\r\n";
    game_data::write_text(scratch_.path() + "/data/Textes1.txt", french + "\"END\"\r\n");
    game_data::write_text(scratch_.path() + "/data/Aide1.txt", "Aide\nEND\n");
    g_language_count = 2;
    player_name_default();
    EXPECT_STREQ(g_player_name, "PLAYERNA");  // the default cut to eight letters
    click(10);
    EXPECT_STREQ(g_player_name, "J58");
    std::snprintf(g_player_name, sizeof g_player_name, "ABC9");
    click(10);
    EXPECT_EQ(g_setting_language, 0);
    EXPECT_STREQ(g_player_name, "ABC9");
    g_language_count = 1;
}

TEST_F(OptionsScreen, LanguageLineCyclesAndFallsBackWhenFilesAreMissing)
{
    game_data::write_text(scratch_.path() + "/data/Textes1.txt", "\"Un\" \"END\"");
    game_data::write_text(scratch_.path() + "/data/Aide1.txt", "Aide\nEND\n");
    g_language_count = 3;
    click(10);
    EXPECT_EQ(g_setting_language, 1);
    EXPECT_STREQ(ui_text(0), "Un");
    click(10);  // data/Textes2.txt is missing
    EXPECT_EQ(g_setting_language, 0);
    EXPECT_STREQ(ui_text(0), "T0");
    click(11);
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    g_language_count = 1;
}

}  // namespace
