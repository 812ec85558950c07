// The whole program run in this process on the generated data set, driven
// as a player drives it into level 1: Escape through the intros, a new game
// from the menu, the ball launched with a click. The main menu's first frames
// go to a menu watcher with the picture the player saw (read back from the
// back buffer before the next frame clears it); once the ball has flown for
// a while the harness hands each play frame to a watcher, with that picture
// and the field-to-screen projection it was drawn with.
#pragma once

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/play_control.h"
#include "engine/core/input_state.h"
#include "engine/core/math3d.h"
#include "engine/renderer.h"
#include "engine/renderer_transforms.h"
#include "engine/view_2d.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_progression.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "tests/engine/renderer/back_buffer_pixels.h"
#include "tools/game_sim/scripted_program.h"
#include "tools/game_sim/scripted_run.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// One play frame as the player saw it.
struct PlayPicture {
    std::vector<uint8_t> rgb;  // top-down RGB rows
    int width = 0, height = 0;
    bool tilted = false;
    float origin_x = 0, origin_y = 0, view_width = 0, view_height = 0, tilt = 0;
    Mat4 base_view;

    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // The screen point of the field point (x, y) at the given depth, as the
    // play view draws it: flat, or through the tilted view and projection.
    void to_screen(float x, float y, float depth, float* sx, float* sy) const
    {
        if (!tilted) {
            *sx = (x - origin_x) * static_cast<float>(width) / view_width;
            *sy = (y - origin_y) * static_cast<float>(height) / view_height;
            return;
        }
        const float height_factor = std::tan(tilt * 0.017453292f) * 0.125f + 1.0f;
        Mat4 projection;
        matrix_projection_off_center(projection, origin_x, origin_x + view_width, origin_y + view_height * height_factor,
                                     origin_y, 0.1f, 5.0f, 2.5f);
        Mat4 view_projection;
        matrix_multiply(view_projection, base_view, projection);
        const float* m = view_projection.m;
        const float cx = x * m[0] + y * m[4] + depth * m[8] + m[12];
        const float cy = x * m[1] + y * m[5] + depth * m[9] + m[13];
        const float cw = x * m[3] + y * m[7] + depth * m[11] + m[15];
        *sx = (cx / cw + 1.0f) * 0.5f * static_cast<float>(width);
        *sy = (1.0f - cy / cw) * 0.5f * static_cast<float>(height);
    }
};

// Called for every play frame from the first watched one; returns false to
// end the run.
using PlayWatcher = bool (*)(const PlayPicture& picture);
// Called for each of the main menu's frames before the new game is chosen,
// with the frame's number from 0; what it sets shows in the next frame.
using MenuWatcher = void (*)(int menu_frame, const PlayPicture& picture);

namespace players_eye_play {

constexpr int LAST_FRAME = 3000;      // a run that has not ended by then has failed
constexpr int NEW_GAME_FRAME = 10;    // the main menu's frame that chooses a new game
constexpr int LAUNCH_FRAME = 40;      // play frames before the click that launches the ball
constexpr int WATCH_FRAME = 60;       // play frames before the first watched one

inline PlayWatcher g_watcher = nullptr;
inline MenuWatcher g_menu_watcher = nullptr;
inline ScriptedRun g_run{LAST_FRAME};
inline int g_play_frame = 0;
inline bool g_watched = false;

// The frame just drawn, with the view the play frame drew it through.
inline PlayPicture picture_of_last_frame()
{
    PlayPicture p;
    p.rgb = read_back_buffer(g_renderer);
    p.width = g_renderer.width;
    p.height = g_renderer.height;
    p.tilted = g_setting_3d_off == 0;
    p.origin_x = g_view2d.origin_x;
    p.origin_y = g_view2d.origin_y;
    p.view_width = g_view2d.virtual_width;
    p.view_height = g_view2d.virtual_height;
    p.tilt = g_view2d.tilt;
    // The field's base view, which the HUD has set back to the identity since:
    // the tilt about the x axis around the view's centre in the field's plane.
    if (p.tilted) {
        const float cx = p.origin_x + p.view_width / 2.0f, cy = p.origin_y + p.view_height / 2.0f;
        p.base_view.translate(-cx, -cy, -2.5f);
        p.base_view.rotate_degrees(p.tilt, 0.0f, 0.0f);
        p.base_view.translate(cx, cy, 2.5f);
    }
    return p;
}

// Before each frame of the intros and of the screen loop.
inline void scripted_frame()
{
    if (g_run.step()) return;
    if (g_game_screen != SCREEN_PLAY) {
        if (g_menu_watcher && g_run.menu_frame < NEW_GAME_FRAME) g_menu_watcher(g_run.menu_frame, picture_of_last_frame());
        // New game, then its first line.
        if (g_run.menu_frame == NEW_GAME_FRAME || g_run.menu_frame == 2 * NEW_GAME_FRAME) scripted_click_menu_line(0);
        return;
    }
    ++g_play_frame;
    if (g_play_frame == LAUNCH_FRAME) g_left_click = 1;
    if (g_play_frame < WATCH_FRAME) return;
    // The view of the last frame is still the play frame's: the HUD draws
    // flat without moving it.
    g_watched = true;
    if (!g_watcher(picture_of_last_frame())) g_run.quit();
}

// Runs the program named `program_name` on the data set in `data_set` until
// the play watcher says enough. Returns the program's exit code; `watched`
// tells whether play was reached.
inline int run(const char* program_name, const std::string& data_set, const std::string& scratch,
               MenuWatcher menu_watcher, PlayWatcher watcher, bool* watched)
{
    g_menu_watcher = menu_watcher;
    g_watcher = watcher;
    g_run = ScriptedRun{LAST_FRAME};
    g_play_frame = 0;
    g_watched = false;
    setenv("GAME_DRIVE_ROOT", scratch.c_str(), 1);
    const int code = run_scripted_program(program_name, data_set, scratch, scripted_frame);
    *watched = g_watched;
    return code;
}

}  // namespace players_eye_play
