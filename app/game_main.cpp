/*
 * Brings the game up, runs one screen per frame until a leave code comes, and takes everything
 * down again. game_main calls start_up, main_loop and shut_down in that order, and a failed
 * start_up skips the other two. The current screen lives in g_game_screen: run_screen dispatches
 * on it, and the screens and escape_handle change it to move on. Leaving goes through
 * SCREEN_LEAVE, whose case hands g_exit_code to main_loop, and that value decides in shut_down how
 * the last copy of the saves is taken. Render states and the input flags are shared globals, so
 * the order of the steps within a frame matters.
 */
#include "app/game_main.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_window.h"
#include "app/front_end_screens.h"
#include "app/game_last_words.h"
#include "app/game_name_file.h"
#include "app/logo_intro.h"
#include "app/menu_backdrop.h"
#include "app/menu_items.h"
#include "app/page_opener.h"
#include "app/presentation_screens.h"
#include "app/score_record.h"
#include "app/screen_help.h"
#include "app/screen_new_game.h"
#include "app/screen_options.h"
#include "app/title3d.h"
#include "app/troubleshooting_page.h"
#include "app/end_message.h"
#include "app/play_control.h"
#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "engine/view_2d.h"
#include "game/front_end_values.h"
#include "game/game_paths.h"
#include "game/game_picture.h"
#include "game/brick_instances.h"
#include "game/editor_description.h"
#include "game/editor_screen.h"
#include "game/exit_saves.h"
#include "game/effect_meshes.h"
#include "game/enemy_types_load.h"
#include "game/paddle_model.h"
#include "game/thunder.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/level_loader.h"
#include "game/load_report.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/win32/win_ini.h"
#include "platform/win32/win_timer.h"
#include "platform/window/termination_signal.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/win_keys.h"
#include "sound/game_sounds.h"
#include "sound/music_player.h"
#include "sound/sound_output.h"

int g_game_screen = SCREEN_MAIN_MENU;
int g_exit_code = 1;
int g_video_failed = 0;
int g_all_done_countdown = 0;
int g_game_over_countdown = 0;
const char* g_mode_names[6] = {};
// Eight characters and the terminating zero.
char g_player_name[9] = {};
char g_game_name[512] = {};
char g_sub_title[512] = {};
int g_start_in_editor = 0;
void (*g_screen_loop_frame_hook)() = nullptr;
void (*g_backdrop_drawn_hook)() = nullptr;
void (*g_screen_drawn_hook)() = nullptr;

namespace {

constexpr int DEFAULT_PLAYER_NAME_TEXT = 58;

// The current language's default player name, cut to the name's size.
std::string default_player_name()
{
    // Cut to the same size as g_player_name, so that language_switch compares like with like: a
    // default of ten letters is held as its first eight in both.
    char name[sizeof g_player_name];
    std::snprintf(name, sizeof name, "%s", ui_text(DEFAULT_PLAYER_NAME_TEXT));
    return name;
}

struct DisplayMode {
    unsigned width, height;
};
// Indexed by g_setting_resolution, which must be 0 to 3; 2 gives 1024 by 768.
constexpr DisplayMode DISPLAY_MODES[4] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

constexpr int TEXTURE_CURSOR = 0;
constexpr int TEXTURE_DIALOG1 = 2;
constexpr int TEXTURE_DIALOG2 = 3;
constexpr int TEXTURE_PHONG = 103;
constexpr int TEXTURE_WHITE = 1010;
constexpr int TEXTURE_UP = 1011;
constexpr int TEXTURE_TITLE_MAP = 511;
// The longest rest while nothing can be drawn; a message ends it at once.
constexpr DWORD DEVICE_LOST_REST_MS = 100;

void title_map_load()
{
    g_image_alpha = 255;
    g_image_tint_enabled = 0;
    // Dithering is switched on for this one load and off again after it, as the option stays set
    // for later loads.
    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::DitherOn);
    game_texture_load(g_renderer, TEXTURE_TITLE_MAP, "data/gfx/logo/titlemap.png", 0, AlphaMode::Opaque, TEXTURE_ALPHA);
    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::DitherOff);
}

void render_states_default()
{
    // start_up calls this a second time after the intros, because the logo intro ends with alpha
    // blending on and changes the first stage as well.
    g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
    g_renderer.set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
    g_renderer.set_state(StateCategory::Stage0Op, StageCode::Modulate);
    g_renderer.set_state(StateCategory::Depth, DepthCode::On);
    g_renderer.set_state(StateCategory::Cull, CullCode::CounterClockwise);
}

// Builds `font` from its picture; one that gives no font is said with what
// the game does `instead` (the menu fonts, checked before the window opens,
// only when they changed since).
void font_build(BitmapFont& font, const char* picture, const char* characters, int base, const char* instead)
{
    font.set_renderer(&g_renderer);
    // build returns an empty string on success. A fault is reported and the start goes on without
    // that font.
    if (const std::string fault = font.build(picture, characters, base); !fault.empty())
        load_report(picture, fault + ": " + instead);
}

void fonts_build()
{
    struct FontLoad {
        BitmapFont* font;
        const char* picture;
        const char* characters;
        int base;
        const char* instead;
    };
    const FontLoad fonts[] = {
        {&g_font_file, "data/gfx/fontes/fonte_fichier.png", FONT_LIST_FILE, 1,
         "the editor's dialogs draw no file names and no typed name"},
        {&g_font_game, "data/gfx/fontes/fonte_jeu.png", FONT_LIST_GAME, 214,
         "the play screen draws no labels and no game over line"},
        {&g_font_big, "data/gfx/fontes/bigfonte.png", FONT_LIST_BIG, 155,
         "the play screen draws no level banner, no level code and no final score"},
        {&g_font_menu0, "data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210, "the menus draw no texts"},
        {&g_font_menu1, "data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 212, "the menus draw no hovered line"},
    };
    for (const FontLoad& load : fonts) font_build(*load.font, load.picture, load.characters, load.base, load.instead);
}

// No device: the troubleshooting page goes to the player's data folder, and
// only a page written now is opened.
void video_failure()
{
    g_video_failed = 1;
    const std::string why = window_video_failure();
    std::fprintf(stderr, "No video device could be made (adapter: %s)%s%s\n", display_adapter_name(),
                 why.empty() ? "" : ": ", why.c_str());
    const std::string page = troubleshooting_page_path();
    // Returning on a failed write keeps page_open_file from showing a page left by an earlier run.
    if (page.empty() || troubleshooting_write(page.c_str()) != 0) {
        std::fprintf(stderr, "No troubleshooting page could be written%s%s\n", page.empty() ? "" : " at ",
                     page.c_str());
        return;
    }
    std::fprintf(stderr, "See the troubleshooting page %s\n", page.c_str());
    page_open_file(page.c_str());
}

// Nothing can be drawn while the device is lost (the window minimised or
// behind another): the loop waits for the next message, such as the focus
// coming back, the window's close or the request to end, instead of going
// round again at once.
void rest_while_device_lost()
{
    // With no handles given the wait is on the message queue alone. The time limit lets
    // begin_frame be tried again about ten times a second even when no message comes.
    if (g_renderer.device_lost()) MsgWaitForMultipleObjects(0, nullptr, FALSE, DEVICE_LOST_REST_MS, QS_ALLINPUT);
}

// Between two frames one window message is taken; a quit ends the intro and
// is posted again for the screen loop. Escape ends it after one more frame.
void logo_intro_play()
{
    logo_intro_build();
    // logo_intro_frame pumps messages too and returns true on a quit, after posting it again, so
    // both ways of closing the window end this loop with the quit still queued.
    while (!logo_intro_frame()) {
        rest_while_device_lost();
        if (app_pump_message() == 0) {
            PostQuitMessage(0);
            break;
        }
        if (g_screen_loop_frame_hook) g_screen_loop_frame_hook();
        if (g_keys[VK_ESCAPE] == 1) {
            // Cleared so that the same press is not still set for later readers of g_keys, such as
            // escape_handle on the main menu.
            g_keys[VK_ESCAPE] = 0;
            logo_intro_frame();
            break;
        }
    }
    logo_intro_free();
}

// Returns false when the game cannot or must not run; game_main then returns without shut_down, so
// whatever was made up to that point has to be freed here.
bool start_up()
{
    game_name_key_read("GameName", "3D Orvinax", g_game_name, sizeof g_game_name);
    game_name_key_read("SubTitle", "Tessaline", g_sub_title, sizeof g_sub_title);
    paths_init();
    // The settings come before the language and the display mode that are picked from them, and
    // player_name_default comes after language_load because it reads the text table.
    config_read();
    highscores_load();
    language_load(g_setting_language);
    player_name_default();
    editor_description_read(EDITOR_DESCRIPTION_PATH);

    const DisplayMode mode = DISPLAY_MODES[g_setting_resolution];
    g_renderer.set_window(g_hwnd);
    g_renderer.set_instance(g_hinstance);
    g_renderer.set_state(StateCategory::HardwareVertexProcessing, 0);
    g_renderer.set_state(StateCategory::SecondaryTargets, 42);
    g_renderer.stencil = 0;
    g_renderer.target_size_base = 256;
    if (!g_renderer.create_device(mode.width, mode.height, 1)) {
        video_failure();
        return false;
    }
    // From here a leave path saves: a load or a frame still running when the
    // game must end (a termination signal, the display gone) has the copy
    // of the saves taken before it written.
    exit_saves_begin();
    // A request to end that came before the device existed, even one still
    // waiting to be taken while it was made, ends the game without saving.
    if (!termination_signal_set_last_words(game_last_words)) {
        // shut_down will not run after this return, so the device is freed on the spot.
        g_renderer.free_video();
        return false;
    }
    g_renderer.set_aspect_factor(g_aspect_factor);
    g_renderer.reset_screen_mapping();
    g_renderer.clear();
    g_renderer.present();

    font_build(g_font_main, "data/gfx/fontes/FONTE.PNG", FONT_LIST_MAIN, 500,
               "the dialogs, the options and the help draw no texts");
    loading_bar_draw(0.05f);
    end_message_build();
    score_settings_load(g_saves_dir.c_str());
    title3d_build();
    enemy_types_load();
    paddle_model_load();
    render_states_default();
    g_picture_player.set_renderer(&g_renderer);
    g_picture_player.set_texture_base(220);
    presentation_load("data/scripts/presentation.txt");

    // With the sound system turned off in the settings the load is not tried, and so the message
    // does not appear either.
    if (g_setting_sound_system == 1 && game_sounds_load() != 1)
        std::fprintf(stderr, "No sound device could be opened: the game plays without sound this run, and the sound "
                             "setting stays as it was for the next\n");
    if (g_setting_sound_system == 1) {
        music_request_song(g_songs[SONG_MENU]);
        // A setting of 7 gives a volume of 0.7. main_loop sets it again in each normal frame.
        music_set_max_volume(float(g_setting_volume) * 0.1f);
        if (g_setting_music == 1) music_set_fade(2);
    }
    logo_intro_play();
    g_renderer.projection_distance = 768.0f;
    presentation_play_intro();

    g_renderer.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    // Scales the distance with the picture width in whole numbers: 1280 gives 960 and 800 gives
    // 600. The fixed 768 above serves the intro pictures.
    g_renderer.projection_distance = float(int(g_renderer.width) * 768 / 1024);
    g_renderer.clear();
    g_renderer.present();
    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOff);
    render_states_default();
    // With each byte at 255 the texture is opaque white whatever the order of the channels.
    uint8_t white[32 * 32 * 4];
    std::memset(white, 255, sizeof white);
    g_renderer.create_texture(TEXTURE_WHITE, 32, 32, white, 32, 32, 0);
    // logo_intro_build narrowed the clip range to 0.1 and 5 for its own scene; the game's range is
    // set here, after the intros.
    g_renderer.near_clip = 0.01f;
    g_renderer.far_clip = 100.0f;

    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOff);
    fonts_build();
    languages_load("data/scripts/languages.txt");

    // Clamping stays in force until it is changed, so a load moved across these switches gets the
    // other mode. The cursor and the two dialog pictures are loaded with it on, the fonts and
    // up.png with it off.
    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOn);
    game_texture_load(g_renderer, TEXTURE_CURSOR, "data/gfx/divers/mouse.png", 32, AlphaMode::BlackKey, TEXTURE_ALPHA);
    game_texture_load(g_renderer, TEXTURE_DIALOG1, "data/gfx/divers/dialog1.png", 256, AlphaMode::BlackKey, 0);
    game_texture_load(g_renderer, TEXTURE_DIALOG2, "data/gfx/divers/dialog2.png", 256, AlphaMode::BlackKey, 0);
    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOff);
    game_texture_load(g_renderer, TEXTURE_UP, "data/gfx/divers/up.png", 0, AlphaMode::BlackKey, TEXTURE_ALPHA);
    effect_meshes_build();
    thunder_init();
    title_map_load();
    phong_reload("data/gfx/divers/phong.png");

    g_level_counter = 1;
    g_renderer.clear();
    g_renderer.present();
    brick_instances_clear();
    backdrop_tiles_build();
    g_game_screen = SCREEN_MAIN_MENU;
    backdrop_glow_create();
    g_exit_code = 1;
    g_view2d.tilt = 30.0f;
    // Keeps the time spent loading out of the first frame's time factor.
    timer_reset();
    return true;
}

// The backdrop of a front-end screen.
void front_end_backdrop()
{
    backdrop_draw();
    if (g_backdrop_drawn_hook) g_backdrop_drawn_hook();
}

// Runs one frame of the current screen. A screen moves on by setting g_game_screen, which counts
// from the next call. leave_code is written only for SCREEN_LEAVE, so a number without a case
// draws nothing and the loop goes on.
void run_screen(int* leave_code)
{
    switch (g_game_screen) {
    case SCREEN_MAIN_MENU:
        front_end_backdrop();
        title3d_draw();
        screen_main_menu();
        break;
    case SCREEN_HIGH_SCORES:
        front_end_backdrop();
        screen_high_scores();
        break;
    case SCREEN_CREDITS:
        front_end_backdrop();
        screen_credits();
        break;
    case SCREEN_NEW_GAME:
        front_end_backdrop();
        screen_new_game();
        break;
    case SCREEN_QUIT_CONFIRM:
        front_end_backdrop();
        screen_quit_confirm();
        break;
    case SCREEN_OPTIONS:
        front_end_backdrop();
        screen_options();
        break;
    case SCREEN_PLAY:
        // There is no front-end backdrop here, so g_backdrop_drawn_hook is not called during play.
        play_control_frame();
        break;
    case SCREEN_HELP:
        front_end_backdrop();
        screen_help();
        break;
    case SCREEN_SCRIPT:
        front_end_backdrop();
        screen_script();
        break;
    case SCREEN_SCRIPT_LIST:
        front_end_backdrop();
        screen_script_list();
        break;
    case SCREEN_LEVEL_EDITOR:
        // Overrides the value main_loop set earlier in this frame, and has to come before the
        // backdrop is drawn. main_loop sets it anew in the next frame.
        g_view2d.perspective = 0;
        front_end_backdrop();
        // A result of 1 ends the editor. Its resources are freed here, as escape_handle does on
        // the other way out.
        if (editor_frame() == 1) {
            editor_resources_free();
            g_game_screen = SCREEN_MAIN_MENU;
        }
        break;
    case SCREEN_LEAVE:
        *leave_code = g_exit_code;
        break;
    default:
        break;
    }
}

void cursor_draw()
{
    // The quit dialog and the end screens need a pointer, so they do not count as playing. A
    // captured cursor is hidden in any case.
    const bool playing = g_game_screen == SCREEN_PLAY && g_quit_dialog == 0 && !play_end_screen_running();
    if (g_cursor_captured != 0 || playing) return;
    // The cursor grows with the picture: 20 pixels at a width of 640, 32 at 1024 and 40 at 1280.
    const float size = float(g_renderer.width) / 32;
    g_renderer.bind_texture(TEXTURE_CURSOR);
    g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
    g_renderer.draw_quad_2d(float(g_mouse_x), float(g_mouse_y), size, size, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    // Flushed while alpha blending is still on, so that the quad is not drawn with the state set
    // next.
    g_renderer.flush_2d();
    g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
}

void escape_handle()
{
    if (g_keys[VK_ESCAPE] != 1) return;
    // Cleared before the switch, so one press acts once, even on a screen that has no case here.
    g_keys[VK_ESCAPE] = 0;
    switch (g_game_screen) {
    case SCREEN_MAIN_MENU:
        g_game_screen = SCREEN_QUIT_CONFIRM;
        // run_screen's SCREEN_LEAVE case and main_loop carry this 2 to shut_down, which then
        // passes false to exit_saves_capture_final.
        g_exit_code = 2;
        break;
    case SCREEN_PLAY:
        // An end screen goes straight back to the menu, while a running game gets the quit dialog
        // over its field first.
        if (play_end_screen_running())
            play_return_to_menu("data/gfx/divers/PHONG.PNG");
        else
            g_quit_dialog = 1;
        break;
    case SCREEN_HIGH_SCORES:
    case SCREEN_CREDITS:
    case SCREEN_NEW_GAME:
    case SCREEN_QUIT_CONFIRM:
        g_game_screen = SCREEN_MAIN_MENU;
        break;
    case SCREEN_LEVEL_EDITOR:
        editor_resources_free();
        g_game_screen = SCREEN_MAIN_MENU;
        break;
    // Options, help and the script screens end up here with nothing done. run_screen comes earlier
    // in the frame, so a screen that reads Escape itself sees it before it is cleared.
    default:
        break;
    }
}

// A press belongs to the screen it went down on: whatever no item took of it
// acts on nothing shown after.
void presses_end()
{
    press_take(g_left_press);
    press_take(g_right_press);
}

// Returns 1 when the window is closed or a quit was received, else the code run_screen took from
// g_exit_code. Zero means keep going and is not returned.
int main_loop()
{
    int leave_code = 0;
    presses_end();  // those made in the intros
    while (leave_code == 0) {
        exit_saves_capture();  // between two frames
        if (g_quit_received || app_pump_message() == 0) return 1;
        if (g_screen_loop_frame_hook) g_screen_loop_frame_hook();
        // While the flag is set the rest of the loop is skipped: no screen runs, no key is handled
        // and the sound settings are not applied.
        if (g_media_removed == 1) {
            if (g_renderer.begin_frame()) {
                g_renderer.clear();
                media_removed_draw();
                // The factor is not used. Asking for it keeps the timer going, so that the wait
                // does not count as one long frame when play resumes.
                timer_frame_factor();
            } else {
                rest_while_device_lost();
            }
            g_renderer.end_frame();
            g_renderer.present();
            continue;
        }
        // Sound and music settings are applied in each normal frame, so a change made in the
        // options is heard without a further call.
        if (g_setting_sound == 1)
            sound_effects_on();
        else
            sound_effects_off();
        music_set_max_volume(float(g_setting_volume) * 0.1f);
        music_set_fade(g_setting_music == 1 ? 4 : 3);

        // No frame is open, so neither the screen nor end_frame runs, and Escape or F9 stays set
        // for the next pass.
        if (!g_renderer.begin_frame()) {
            rest_while_device_lost();
            continue;
        }
        g_renderer.clear();
        // The tilt moves by 1 for each frame the key is held, whatever the frame's length, and is
        // kept within 5 to 30. The full way takes 25 frames.
        if (g_keys[VK_PRIOR] == 1) g_view2d.tilt += 1.0f;
        if (g_keys[VK_NEXT] == 1) g_view2d.tilt -= 1.0f;
        if (g_view2d.tilt > 30.0f) g_view2d.tilt = 30.0f;
        if (g_view2d.tilt < 5.0f) g_view2d.tilt = 5.0f;
        // The two flags are opposites, both taken from the 3D setting; setting them each frame
        // also undoes the editor's flat view.
        g_view2d.perspective = g_setting_3d_off == 0 ? 1 : 0;
        g_paddle_sprite_mode = g_setting_3d_off == 0 ? 0 : 1;

        // Kept from before the screen runs, so that a change made by run_screen, the right click
        // or escape_handle is noticed below.
        const int screen = g_game_screen, quit_dialog = g_quit_dialog;
        run_screen(&leave_code);
        if (g_screen_drawn_hook) g_screen_drawn_hook();
        cursor_draw();
        // Handled once the screen and the cursor are drawn and before the frame ends, so the
        // picture holds both. Without a captures folder nothing is saved. The timer reset keeps
        // the time of writing out of the next frame.
        if (g_keys[VK_F9] == 1) {
            g_keys[VK_F9] = 0;
            if (!g_captures_dir.empty()) g_renderer.save_screenshot((g_captures_dir + CAPTURE_NAME_START).c_str());
            timer_reset();
        }
        // The right click wins over Escape in the same frame. If the key stayed set, escape_handle
        // could act at once on the menu that play_return_to_menu leads to.
        if (g_right_click == 1) {
            g_keys[VK_ESCAPE] = 0;
            if (g_game_screen == SCREEN_PLAY && play_end_screen_running())
                play_return_to_menu("data/gfx/divers/PHONG.PNG");
        }
        escape_handle();
        if (g_game_screen != screen || g_quit_dialog != quit_dialog) presses_end();
        g_renderer.end_frame();
        g_renderer.present();
    }
    return leave_code;
}

void shut_down(int leave_code)
{
    // Decided once: whatever ends the program from here saves this copy.
    exit_saves_capture_final(leave_code != 2);
    // Written before the exit pictures and the freeing, so that a program ended during those has
    // its saves on disk already.
    exit_saves_write_here();
    presentation_play_exit();
    presentation_free();
    if (g_setting_sound_system == 1) game_sounds_free();
    // Fonts, meshes and textures go before free_video, while the device they were made on still
    // exists.
    for (BitmapFont* font : {&g_font_game, &g_font_big, &g_font_menu0, &g_font_menu1, &g_font_file, &g_font_main})
        font->release_textures();
    brick_instances_free();
    backdrop_glow_free();
    enemy_types_free();
    paddle_model_free();
    title3d_free();
    g_renderer.delete_all_textures();
    g_renderer.free_video();
    score_sender_stop(2000);

    char page[1024];
    // index.html stands in when the file or the key is missing. The page is opened last, after the
    // game's display has been freed.
    GetPrivateProfileStringA("Html", "FileName", "index.html", page, sizeof page, "data/html.ini");
    page_open_in_folder("html", page);
}

}  // namespace

void phong_reload(const char* path) { game_texture_load(g_renderer, TEXTURE_PHONG, path, 256, AlphaMode::LuminanceRamp, 0); }

// A fault in either file is reported and the game carries on. The mode names come last because
// they point into the table just loaded.
void language_load(int language)
{
    char path[64];
    std::snprintf(path, sizeof path, "data/Textes%d.txt", language);
    if (const std::string fault = texts_load(path); !fault.empty()) load_report(path, fault);
    std::snprintf(path, sizeof path, "data/Aide%d.txt", language);
    if (const std::string fault = help_texts_load(path); !fault.empty()) load_report(path, fault);
    mode_names_refresh();
}

void language_switch(int language)
{
    // Has to be asked before language_load, which replaces the table the old default comes from. A
    // player who typed exactly that default is treated as not having chosen a name.
    const bool name_was_default = default_player_name() == g_player_name;
    language_load(language);
    end_message_build();
    if (name_was_default) player_name_default();
}

void player_name_default() { std::snprintf(g_player_name, sizeof g_player_name, "%s", default_player_name().c_str()); }

void mode_names_refresh()
{
    for (int i = 0; i < 6; i++) g_mode_names[i] = ui_text(71 + i);
}

void game_main()
{
    if (!start_up()) return;
    // Follows start_up because start_up sets g_game_screen to the main menu near its end and would
    // overwrite a screen chosen earlier.
    if (g_start_in_editor) main_menu_editor_action();
    shut_down(main_loop());
}
