/*
 * Shows the settings as clickable lines and changes them in place. The texts are built from the
 * current settings, the lines are drawn and tested, and the left and right clicks are then acted
 * on, so a change shows on the next frame. Most changes only write a setting, but sound, vsync and
 * language also act at once. A new display mode is held back until the screen is left, and a
 * refused one returns to the mode in g_options_entry_resolution.
 */
#include "app/screen_options.h"

#include <cstdio>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/presentation_screens.h"
#include "engine/core/input_state.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "sound/game_sounds.h"

// Index into MODE_NAMES and MODE_SIZES. It must be set when the screen is opened: leaving compares
// against it, and a refused mode falls back to it.
int g_options_entry_resolution = 1;

namespace {

// The values from 0 up index the text lines and, as far as the glow line, give the row. ITEM_BACK
// must stay last because it sizes the array of lines.
enum OptionItem {
    ITEM_NONE = -1,
    ITEM_MODE,
    ITEM_SOUND_SYSTEM,
    ITEM_MUSIC,
    ITEM_EFFECTS,
    ITEM_VOLUME,
    ITEM_3D,
    ITEM_COLLISION,
    ITEM_VSYNC,
    ITEM_ONLINE,
    ITEM_GLOW,
    ITEM_LANGUAGE,
    ITEM_BACK,
};

const char* const MODE_NAMES[4] = {"640x480", "800x600", "1024x768", "1280x1024"};
const unsigned MODE_SIZES[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

// The device cannot be reset inside a frame: the frame is ended first and
// begun again afterwards for the rest of the screen loop's iteration.
bool device_make(int resolution)
{
    g_renderer.end_frame();
    const bool made = g_renderer.create_device(MODE_SIZES[resolution][0], MODE_SIZES[resolution][1], 1) != 0;
    if (made) {
        g_renderer.reset_screen_mapping();
        // Integer arithmetic on the width: 800 gives 600 and 1280 gives 960, not the 1024 of that
        // mode's height.
        g_renderer.projection_distance = float(int(g_renderer.width) * 768 / 1024);
    }
    // Also begun after a refusal, so that the caller can end its frame as usual.
    g_renderer.begin_frame();
    return made;
}

// A mode the device refuses gives back the entry mode.
void device_make_or_restore(int resolution)
{
    if (device_make(resolution)) return;
    std::fprintf(stderr, "The display mode %s was refused; keeping %s\n", MODE_NAMES[resolution],
                 MODE_NAMES[g_options_entry_resolution]);
    g_setting_resolution = g_options_entry_resolution;
    device_make(g_setting_resolution);
}

void leave_options()
{
    if (g_setting_resolution != g_options_entry_resolution) {
        device_make_or_restore(g_setting_resolution);
        // One frame with the loading caption while the compositions are made.
        g_renderer.clear();
        g_font_main.draw_text_centred(float(g_renderer.width) / 2, float(g_renderer.height) / 2, ui_text(62),
                                      menu_scale(), 1.0f, 1.0f, 1.0f);
        g_renderer.end_frame();
        g_renderer.present();
        // The caption's frame has been ended and shown; the caller still expects an open one to
        // finish.
        g_renderer.begin_frame();
        presentation_reload("data/scripts/presentation.txt");
    }
    g_game_screen = SCREEN_MAIN_MENU;
}

void language_next()
{
    // Needs at least one language, as the count is the divisor; the screen offers the line from
    // two on. With three languages 2 wraps to 0, and an unavailable one also leads to 0.
    int next = (g_setting_language + 1) % g_language_count;
    if (!language_available(next)) next = 0;
    g_setting_language = next;
    language_switch(next);
}

// Acts on a left click; false when the change plays no click sound.
bool left_click(int item)
{
    switch (item) {
    case ITEM_MODE:
        g_setting_resolution = (g_setting_resolution + 1) % 4;
        break;
    case ITEM_SOUND_SYSTEM:
        // Both calls run with the setting at 1: the sounds are freed before it drops and loaded
        // after it rises.
        if (g_setting_sound_system == 1) {
            game_sounds_free();
            g_setting_sound_system = 0;
        } else {
            g_setting_sound_system = 1;
            game_sounds_load();
        }
        break;
    case ITEM_MUSIC:
        g_setting_music = !g_setting_music;
        break;
    case ITEM_EFFECTS:
        g_setting_sound = !g_setting_sound;
        break;
    case ITEM_VOLUME:
        if (g_setting_volume < 10) g_setting_volume++;
        break;
    case ITEM_3D:
        g_setting_3d_off = !g_setting_3d_off;
        break;
    case ITEM_COLLISION:
        g_setting_collision = !g_setting_collision;
        break;
    case ITEM_VSYNC:
        g_setting_vsync = !g_setting_vsync;
        g_renderer.set_state(StateCategory::PresentInterval,
                             g_setting_vsync ? PresentIntervalCode::WaitForRetrace : PresentIntervalCode::Immediate);
        // With a mode change pending the device is not remade here, as that would apply the new
        // mode before the screen is left.
        if (g_setting_resolution == g_options_entry_resolution) device_make_or_restore(g_setting_resolution);
        break;
    case ITEM_ONLINE:
        g_setting_online_scores = (g_setting_online_scores + 1) % 3;
        break;
    case ITEM_GLOW:
        g_setting_glow = !g_setting_glow;
        return false;
    case ITEM_LANGUAGE:
        language_next();
        return false;
    case ITEM_BACK:
        leave_options();
        break;
    default:
        return false;
    }
    return true;
}

// The mode wraps from 640x480 back to 1280x1024, while the volume stops at 0. Other items ignore
// the right button.
bool right_click(int item)
{
    if (item == ITEM_MODE) {
        g_setting_resolution = g_setting_resolution == 0 ? 3 : g_setting_resolution - 1;
        return true;
    }
    if (item == ITEM_VOLUME) {
        if (g_setting_volume > 0) g_setting_volume--;
        return true;
    }
    return false;
}

}  // namespace

void screen_options()
{
    char lines[ITEM_BACK + 1][1100];
    // Out-of-range settings are replaced for display only, so the tables are not read outside
    // their ends; the settings keep their values.
    const int mode = g_setting_resolution >= 0 && g_setting_resolution <= 3 ? g_setting_resolution : 1;
    const int online = g_setting_online_scores >= 0 && g_setting_online_scores <= 2 ? g_setting_online_scores : 2;
    const int language = g_setting_language >= 0 && g_setting_language < g_language_count ? g_setting_language : 0;
    std::snprintf(lines[ITEM_MODE], sizeof lines[0], "%s %s", ui_text(26), MODE_NAMES[mode]);
    std::snprintf(lines[ITEM_SOUND_SYSTEM], sizeof lines[0], "%s", ui_text(g_setting_sound_system == 1 ? 24 : 25));
    std::snprintf(lines[ITEM_MUSIC], sizeof lines[0], "%s", ui_text(g_setting_music == 1 ? 14 : 15));
    std::snprintf(lines[ITEM_EFFECTS], sizeof lines[0], "%s", ui_text(g_setting_sound == 1 ? 16 : 17));
    std::snprintf(lines[ITEM_VOLUME], sizeof lines[0], "%s %d", ui_text(18), g_setting_volume);
    std::snprintf(lines[ITEM_3D], sizeof lines[0], "%s", ui_text(g_setting_3d_off ? 50 : 51));
    std::snprintf(lines[ITEM_COLLISION], sizeof lines[0], "%s", ui_text(g_setting_collision ? 52 : 53));
    std::snprintf(lines[ITEM_VSYNC], sizeof lines[0], "%s", ui_text(g_setting_vsync == 1 ? 60 : 61));
    std::snprintf(lines[ITEM_ONLINE], sizeof lines[0], "%s %s", ui_text(67), ui_text(68 + online));
    std::snprintf(lines[ITEM_GLOW], sizeof lines[0], "%s", ui_text(g_setting_glow == 1 ? 92 : 93));
    std::snprintf(lines[ITEM_LANGUAGE], sizeof lines[0], "%s  %s", ui_text(49),
                  g_language_count > 0 ? g_languages[language] : "");
    std::snprintf(lines[ITEM_BACK], sizeof lines[0], "%s", ui_text(9));

    const float top = float(g_renderer.height) / 2;
    const bool languages = g_language_count >= 2;
    int left = ITEM_NONE, right = ITEM_NONE;
    const auto item = [&](int k, int row) {
        const MenuBox box = menu_item_centred(lines[k], top + float(row) * menu_line_height());
        if (menu_box_pressed(box, g_left_press)) left = k;
        if (menu_box_pressed(box, g_right_press)) right = k;
    };
    for (int k = ITEM_GLOW; k >= ITEM_MODE; k--) item(k, k);
    // Without a second language the back item moves up from row 11 to row 10.
    int row = ITEM_LANGUAGE;
    if (languages) item(ITEM_LANGUAGE, row++);
    item(ITEM_BACK, row);

    // The actions come after the drawing because leaving the screen or switching vsync may end the
    // frame and remake the device.
    menu_click_consume();
    menu_right_click_consume();
    // left_click runs first and its result is kept, so right_click is called whatever it returned;
    // two clicks in one frame give one sound.
    const bool left_sound = left_click(left);
    const bool sound = right_click(right) || left_sound;
    if (sound) menu_click_sound();
}
