// The play screen's HUD and overlays.
#include "game/play_hud.h"

#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/boss.h"
#include "game/field_drawing_constants.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_code.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/paddle_draw.h"
#include "media/text/bitmap_font.h"

#include <algorithm>
#include <cstdio>

// banner_and_code_draw sets these three while the banner is up, and hud_code_glide then moves them
// on from there frame by frame.
float g_code_slide_x = 0.0f;
float g_code_slide_y = 0.0f;
float g_code_slide_scale = 1.0f;

namespace {

constexpr int BAR_TEXTURE = 101;
constexpr int GEM_TEXTURE_BASE = 65;

// The clamp keeps the scan inside g_balls whatever the count holds; with no balls in play the
// answer is false.
template <typename Test>
bool some_ball(Test test)
{
    const int count = std::clamp(g_ball_count, 0, BALL_CAPACITY);
    return std::any_of(g_balls, g_balls + count, test);
}

// u_right is the fill from 0 to 1. The callers shorten the bar's width by the same fill, so the
// picture is cut off at the right and not squeezed.
SpriteQuad bar_sprite(float u_right)
{
    return {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, u_right, 0.3f, BAR_TEXTURE};
}

// Text is laid out for a target 1024 pixels wide: that gives scale 1, and 2048 gives 2.
float text_scale(int w)
{
    return static_cast<float>(w) / 1024.0f;
}

void label_left(BitmapFont& font, float x, float y, const char* text, int w)
{
    // x and y arrive in field units and are overwritten with the screen position that the font
    // needs.
    g_view2d.to_screen(x, y);
    font.draw_text(x, y, text, text_scale(w), 1.0f, 1.0f, 1.0f);
}

// 70 % of the text lies left of the anchor.
void label_right(float x, float y, const char* text, int w)
{
    g_view2d.to_screen(x, y);
    const float scale = text_scale(w);
    // The width is scaled before the 70 % is taken, so the share holds at every target size: a
    // text 100 wide at scale 2 starts 140 pixels left of the anchor.
    g_font_game.draw_text(x - 0.7f * (static_cast<float>(g_font_game.text_width(text)) * scale), y, text, scale,
                          1.0f, 1.0f, 1.0f);
}

void bar_draw(const HudBar& bar)
{
    g_view2d.draw_sprite(bar.sprite, bar.x, bar.y, bar.w, bar.h);
}

// A bar of the energy or the charge (0..100): a quarter of the view at 100.
HudBar lower_bar(const HudAnchors& a, float x, float value)
{
    // At value 40 the picture is cut at 0.4 and the bar is 0.1 of the view wide.
    return {bar_sprite(value * 0.01f), x, a.y0 + 0.97f * a.vh, a.vw * value * 0.0025f, 0.02f * a.vh};
}

void labels_draw(const HudAnchors& a, int w)
{
    const float y = a.y0 + 0.95f * a.vh;
    // Both anchors lie 0.01 of the view width right of where their bars start, at one third and
    // two thirds.
    label_right(a.x0 + 0.3433333f * a.vw, y, ui_text(43), w);
    label_right(a.x0 + 0.6766667f * a.vw, y, ui_text(42), w);
    // The longest int, with its sign, takes 11 characters and the terminator, so 16 is enough.
    char score[16];
    std::snprintf(score, sizeof score, "%d", g_score);
    label_left(g_font_menu0, a.x0 + 0.075f * a.vw, a.y0 + 0.965f * a.vh, score, w);
    label_left(g_font_game, a.x0 + 0.02f * a.vw, y, ui_text(40), w);
}

void gems_draw(const HudAnchors& a)
{
    if (!g_gem_object)
        return;
    Renderer& r = g_renderer;
    Mat4 spin;
    // The environment map gets the rotation alone, while m below adds scale and position. Both
    // must use the same angles for the reflections to match the gem as drawn.
    spin.rotate_degrees(g_gem_spin[0], g_gem_spin[1], g_gem_spin[2]);
    for (int i = 0; i < GEM_COUNT; ++i) {
        // The position comes from i and not from a running count, so a gem not yet collected
        // leaves its gap in the row.
        if (g_gems[i] != 1)
            continue;
        Mat4 m;
        const float s = g_view_zoom * 0.5f;
        m.scale(s, s, s);
        m.rotate_degrees(g_gem_spin[0], g_gem_spin[1], g_gem_spin[2]);
        m.translate(a.x0 + 0.01f * a.vw + static_cast<float>(i + 1) * 0.03f * a.vw,
                    a.y0 + 0.025f * a.vh + 0.0075f * a.vh, FIELD_Z);
        r.set_view_matrix(m);
        r.set_state(StateCategory::Blend, BlendCode::Off);
        r.bind_texture(PHONG_TEXTURE);
        r.bind_texture_stage1(GEM_TEXTURE_BASE + i);
        g_gem_mesh.update_env_map(spin, *g_gem_object);
        r.current_container = &g_gem_mesh;
        r.draw_current_container();
    }
}

void icons_draw(const HudAnchors& a, int w)
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    int textures[HUD_ICON_COUNT];
    const int count = hud_icons_active(textures);
    const HudIconColumn column = hud_icon_column(w);
    float x = a.x0;
    float y0 = a.y0 + 0.92f * a.vh;
    // Only y0 is used afterwards; x is there because the conversion takes a pair, and the column
    // has its own x in pixels.
    g_view2d.to_screen(x, y0);
    const float size = static_cast<float>(column.size);
    for (int n = 0; n < count; ++n) {
        r.bind_texture(textures[n]);
        // The icons stack upwards from the first one, without gaps, since hud_icons_active packs
        // the textures.
        r.draw_quad_2d_alpha(column.x, y0 - static_cast<float>(n) * column.step, size, size, 0.0f, 0.0f, 1.0f,
                             1.0f, 1.0f, 1.0f, 1.0f, 0.5f);
    }
}

void fade_draw(const HudFade& fade, int w, int h)
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.draw_quad_2d_alpha(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f, 1.0f, 1.0f,
                         fade.grey, fade.grey, fade.grey, fade.alpha);
}

bool blink_on()
{
    // Banner and code share this timer and so blink together: on for remainders 51 to 99, off for
    // 0 to 50. At zero or below it is off, which hides the banner too.
    return g_level_banner_timers[1] % 100 > 50;
}

void banner_and_code_draw(int w, int h)
{
    const float scale = text_scale(w);
    if (g_level_banner_timers[0] > 0 && blink_on())
        g_font_big.draw_text_centred(static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f,
                                     g_level_banner, scale, 1.0f, 1.0f, 1.0f);
    if (g_level_banner_timers[1] <= 0)
        return;
    const char* code = level_code_make(g_level_number, g_lives, g_code_mode);
    // While the banner runs, the code stands centred below it, and its place is stored as the
    // start of the glide. At a height of 768 that is 384 + 80 = 464.
    if (g_level_banner_timers[0] > 0) {
        if (blink_on()) {
            g_code_slide_x = static_cast<float>(w) / 2.0f;
            g_code_slide_y = static_cast<float>(h / 2 + (80 * h) / 768);
            g_code_slide_scale = scale;
            g_font_big.draw_text_centred(g_code_slide_x, g_code_slide_y, code, scale, 1.0f, 1.0f, 1.0f);
        }
        return;
    }
    if (blink_on())
        g_font_big.draw_text_centred(g_code_slide_x, g_code_slide_y, code, g_code_slide_scale, 1.0f, 1.0f, 1.0f);
    // The glide also advances in the dark half of the blink, so the code reappears further along
    // its way.
    hud_code_glide(w);
}

}  // namespace

HudAnchors hud_anchors()
{
    // Taken from the current camera and zoom, so the layout moves along with the view.
    return {g_view2d.origin_x, g_view_zoom * 0.93f, g_camera_y - 0.1f, g_view_height};
}

float hud_boss_bar_fraction(int energy, int energy_start)
{
    // The floor of 1 avoids a division by zero when the start energy is 0, and the clamp catches
    // energy below zero or above the start.
    const float e = static_cast<float>(energy) / static_cast<float>(std::max(energy_start, 1));
    return std::clamp(e, 0.0f, 1.0f);
}

HudBar hud_boss_bar(const HudAnchors& a)
{
    const float e = hud_boss_bar_fraction(g_boss.NRJ, g_boss_energy_start);
    // A full bar spans two thirds of the view and is centred; the left edge stays put, so at half
    // energy it covers the left third of the view.
    return {bar_sprite(e), a.x0 + a.vw / 6.0f, a.y0 + 0.02f * a.vh, 2.0f / 3.0f * a.vw * e, 0.02f * a.vh};
}

HudBar hud_energy_bar(const HudAnchors& a)
{
    return lower_bar(a, a.x0 + a.vw / 3.0f, g_energy);
}

HudBar hud_gigablitz_bar(const HudAnchors& a)
{
    return lower_bar(a, a.x0 + 2.0f / 3.0f * a.vw, g_gigablitz_charge);
}

int hud_icons_active(int textures[HUD_ICON_COUNT])
{
    // This list and ICON_TEXTURES are matched by index: a new or moved entry must change in both,
    // along with HUD_ICON_COUNT.
    const bool shown[HUD_ICON_COUNT] = {
        g_gun_level > 0,
        g_paddle_vertical == 1,
        g_hold == 1,
        some_ball([](const Ball& b) { return b.kind == 2; }),
        some_ball([](const Ball& b) { return b.kind == 3; }),
        g_helper_active == 1,
        g_wall_timer > 0,
        g_firewall_timer > 0,
        some_ball([](const Ball& b) { return b.steer == 1; }),
        some_ball([](const Ball& b) { return b.bomb_timer == 1; }),
        some_ball([](const Ball& b) { return b.splits < 0; }),
        g_paddle.target_width > 1.0f,
        g_ball_count > 1,
        some_ball([](const Ball& b) { return b.size > 1; }),
    };
    static const int ICON_TEXTURES[HUD_ICON_COUNT] = {403, 408, 409, 401, 405, 402, 413,
                                                      414, 410, 412, 416, 407, 404, 406};
    int count = 0;
    for (int i = 0; i < HUD_ICON_COUNT; ++i)
        if (shown[i])
            textures[count++] = ICON_TEXTURES[i];
    return count;
}

HudIconColumn hud_icon_column(int target_width)
{
    // A target 1920 wide gives icons of 60 pixels, a step of 78 and x = 1842, which leaves 18
    // pixels free at the right edge.
    const int size = (target_width * 32) / 1024;
    const float step = 1.3f * static_cast<float>(size);
    return {size, step, static_cast<float>(target_width) - step};
}

HudFade hud_level_fade(int level_fade)
{
    return {0.0f, level_fade > 0 ? static_cast<float>(level_fade) * 0.01f : 0.0f};
}

HudFade hud_run_out_fade(int run_out, int jump)
{
    if (run_out <= 0)
        return {0.0f, 0.0f};
    // Without a jump the screen goes to black as run_out falls from 100: at 25 the alpha is 0.75.
    if (jump == 0)
        return {0.0f, 1.0f - 0.01f * static_cast<float>(run_out)};
    // With a jump the screen first turns white, with alpha 0.5 at 150, and from 100 down the
    // opaque white darkens to black, with grey 0.5 at 50. Both branches meet at opaque white, so
    // there is no step between them.
    if (run_out > 100)
        return {1.0f, 1.0f - 0.01f * static_cast<float>(run_out - 100)};
    return {0.01f * static_cast<float>(run_out), 1.0f};
}

void hud_code_glide(int target_width)
{
    const float w = static_cast<float>(target_width);
    // Each call covers 2.5 % of the remaining way, so the motion starts fast and slows down. At a
    // width of 1024 the goal is x = 874, and from 512 the first call reaches about 521.
    g_code_slide_x = 0.975f * g_code_slide_x + 0.025f * static_cast<float>(target_width - (150 * target_width) / 1024);
    g_code_slide_y = 0.975f * g_code_slide_y;
    g_code_slide_scale = 0.975f * g_code_slide_scale + 0.025f * (w / 1024.0f * 0.5f);
}

void play_hud_draw()
{
    Renderer& r = g_renderer;
    g_view2d.perspective = 0;
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    const HudAnchors a = hud_anchors();
    const int w = r.target_width();
    const int h = r.target_height();

    if (g_level.boss != 0) {
        bar_draw(hud_boss_bar(a));
        label_left(g_font_game, a.x0 + 0.1766667f * a.vw, a.y0 + 0.01f * a.vh, ui_text(39), w);
    }
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.set_view_base(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The lives are stacked upwards, each 0.03 of the view height above the last; at zero none is
    // drawn.
    for (int i = 0; i < g_lives; ++i)
        paddle_draw_sprite(a.x0 + a.vw / 30.0f, a.y0 + 0.92f * a.vh - 0.03f * static_cast<float>(i) * a.vh, 0, 8,
                           0.8f);
    bar_draw(hud_energy_bar(a));
    bar_draw(hud_gigablitz_bar(a));
    labels_draw(a, w);
    gems_draw(a);
    icons_draw(a, w);

    // The fades come after the bars, gems and icons so that they cover them, and before the banner
    // and the code, which stay readable on top.
    if (g_level_fade > 0)
        fade_draw(hud_level_fade(g_level_fade), w, h);
    if (g_run_out > 0) {
        fade_draw(hud_run_out_fade(g_run_out, g_run_out_jump), w, h);
        r.set_state(StateCategory::Blend, BlendCode::Off);
    }
    banner_and_code_draw(w, h);
    grid_dirty_reset();
}
