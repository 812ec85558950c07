/*
 * Draws one frame of a scrolling text page on which marked lines become titles or turning 3D
 * capsules. The angles advance, the lines are drawn at the current scroll, the arrows and the back
 * item are tested, and the scroll is stepped last, so movement shows on the next frame. Scroll,
 * speed and angles are globals that carry over between frames. The models must be loaded before
 * the page is shown, and leaving frees them, so a later visit needs a new load.
 */
#include "app/screen_help.h"

#include <cstdio>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "engine/view_2d.h"
#include "game/field_drawing_constants.h"
#include "game/game_mesh.h"
#include "game/game_picture.h"
#include "game/text_tables.h"
#include "media/image.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_keys.h"

float g_help_scroll = 0.0f;
float g_help_scroll_speed = 0.0f;
Object3D* g_help_meshes[HELP_MODEL_COUNT] = {};
VertexBufferContainer g_help_containers[HELP_MODEL_COUNT];

namespace {

constexpr int ARROW_TEXTURE = 1011;
// Compared against unsigned bytes: where plain char is signed, a 0xB2 in the text reads as -78 and
// would never match.
constexpr unsigned char TITLE_MARK = 0xB2;

// The pattern takes numbers from 1 and the ids run on from first_id, so bonus1.png gets id 280 and
// bonus18.png id 297.
struct PictureSet {
    const char* pattern;
    int count;
    int first_id;
};
constexpr PictureSet PICTURE_SETS[] = {
    {"data/gfx/bonus/bonus%d.png", HELP_BONUS_PICTURES, HELP_BONUS_TEXTURES},
    {"data/gfx/malus/malus%d.png", HELP_MALUS_PICTURES, HELP_MALUS_TEXTURES},
    {"data/gfx/gems/gems%d.png", HELP_GEM_PICTURES, HELP_GEM_TEXTURES},
};
// Indexed by HelpModel, so the order must follow that enum.
constexpr const char* MESH_PATHS[HELP_MODEL_COUNT] = {"data/3d/GEMS.3D", "data/3d/BONUS.3D", "data/3d/MALUS.3D"};

float g_angles[3] = {};

// The rotation of the capsules this frame, in degrees about x, y and z.
Mat4 rotation()
{
    Mat4 m;
    m.rotate_degrees(g_angles[0], g_angles[1], g_angles[2]);
    return m;
}

// One capsule of the page at (x, y / h + 0.015) in the unit view, with the
// picture `texture` on the second stage.
void capsule_draw(HelpModel model, int texture, float x, float y, float alpha)
{
    Object3D* mesh = g_help_meshes[model];
    if (!mesh) return;
    const float h = float(g_renderer.height);
    Mat4 view;
    view.scale(1.0f, 1.0f, 1.0f);
    view.rotate_degrees(g_angles[0], g_angles[1], g_angles[2]);
    // y comes in pixels and the view is one unit high: 300 on a 600-pixel screen becomes 0.5 +
    // 0.015.
    view.translate(x, y / h + 0.015f, 2.5f);
    g_renderer.set_view_matrix(view);
    g_renderer.set_state(StateCategory::Depth, DepthCode::On);
    g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
    g_renderer.bind_texture(PHONG_TEXTURE);
    g_renderer.bind_texture_stage1(texture);
    Mat4 env = rotation();
    env.scale(1.0f, 1.0f, -1.0f);
    VertexBufferContainer& container = g_help_containers[model];
    // Capsules of one model share this container, so each must be drawn before the next one
    // rewrites its coordinates, light and alpha.
    container.update_env_map(env, *mesh);
    g_renderer.current_container = &container;
    g_renderer.relight_current_container(alpha, mesh, env);
    g_renderer.draw_current_container();
}

// Two decimal digits after the mark, or -1.
int mark_number(const char* line)
{
    // The tests stop at the terminator, so a line of one character is not read past its end. The
    // line must not be empty.
    if (line[1] < '0' || line[1] > '9' || line[2] < '0' || line[2] > '9') return -1;
    return (line[1] - '0') * 10 + (line[2] - '0');
}

void text_states()
{
    // capsule_draw leaves the depth test on, so a text line after a capsule has to switch it off
    // again.
    g_renderer.set_state(StateCategory::Depth, DepthCode::Off);
    g_renderer.set_state(StateCategory::Cull, CullCode::CounterClockwise);
}

void line_draw(const char* line, float y, float alpha)
{
    const float s = menu_scale();
    const auto* bytes = reinterpret_cast<const unsigned char*>(line);
    const int number = line[0] ? mark_number(line) : -1;
    // The number counts from 0 while the files count from 1: "&05" binds 285, which is bonus6.png.
    // A mark without two digits falls through and is drawn as text.
    if (line[0] == '&' && number >= 0) {
        capsule_draw(HELP_MODEL_BONUS, HELP_BONUS_TEXTURES + number, 0.2f, y, alpha);
        return;
    }
    if (line[0] == '#' && number >= 0) {
        capsule_draw(HELP_MODEL_MALUS, HELP_MALUS_TEXTURES + number, 0.2f, y, alpha);
        return;
    }
    if (line[0] == '|') {
        for (int k = 1; k <= HELP_GEM_PICTURES; k++)
            capsule_draw(HELP_MODEL_GEM, HELP_GEM_TEXTURES - 1 + k, 0.2f + 0.06f * float(k), y, alpha);
        return;
    }
    text_states();
    g_font_main.set_alpha(alpha);
    if (bytes[0] == TITLE_MARK && bytes[1] == TITLE_MARK)
        g_font_main.draw_text_centred(float(g_renderer.width) / 2, y, line + 2, s, 0.5f, 0.9f, 0.9f);
    else if (bytes[0] == TITLE_MARK)
        g_font_main.draw_text(10 * s, y, line + 1, s, 1.0f, 0.9f, 0.0f);
    else
        g_font_main.draw_text(30 * s, y, line, s, 1.0f, 1.0f, 1.0f);
}

// Alpha of a line at y: it fades in over the top F pixels and out over the
// bottom F pixels of the screen.
float line_alpha(float y, float fade, float h)
{
    // With a fade of 120 on a 600-pixel screen, y = 60 and y = 540 both give 0.5. A line starting
    // below the screen comes out negative and is cut to 0.
    float a = 1.0f;
    if (y < 0) a = 0.0f;
    else if (y < fade) a = y / fade;
    if (y > h - fade) a = (h - y) / fade;
    return a < 0 ? 0.0f : a;
}

void lines_draw(float pitch)
{
    const float h = float(g_renderer.height);
    const int first = int(g_help_scroll / pitch);
    const int end = first + int(h / pitch) + 2;
    for (int i = first - 1; i < end; i++) {
        if (i < 0 || i >= g_help_text_count) continue;
        const float y = float(i) * pitch - g_help_scroll;
        line_draw(g_help_texts[i], y, line_alpha(y, 6 * pitch, h));
    }
    // The font is shared with other screens, which would inherit the last line's fade.
    g_font_main.set_alpha(1.0f);
}

float arrow_tone(const MenuBox& arrow) { return menu_box_holds(arrow, g_mouse_x, g_mouse_y) ? 1.0f : 0.5f; }

// The up arrow at the top right, the down arrow (flipped) at the bottom
// right, each in full colour under the mouse; true for the one pressed.
void arrows_draw(float size, bool* up, bool* down)
{
    const float x = float(g_renderer.width) - size, bottom = float(g_renderer.height) - size;
    const MenuBox up_box = {x, 0, x + size, size}, down_box = {x, bottom, x + size, bottom + size};
    *up = menu_box_pressed(up_box, g_left_press);
    *down = menu_box_pressed(down_box, g_left_press);
    const float up_tone = arrow_tone(up_box), down_tone = arrow_tone(down_box);
    g_renderer.bind_texture(ARROW_TEXTURE);
    g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
    g_renderer.draw_quad_2d(x, 0, size, size, 0.0f, 0.0f, 1.0f, 1.0f, up_tone, up_tone, up_tone);
    g_renderer.draw_quad_2d(x, bottom, size, size, 0.0f, 1.0f, 1.0f, 0.0f, down_tone, down_tone, down_tone);
    g_renderer.flush_2d();
}

void leave_help()
{
    help_models_free();
    g_game_screen = SCREEN_MAIN_MENU;
}

// The page moves by the speed plus the wheel's impulse and stops at either
// end; the speed then decays.
void scroll_step(float pitch)
{
    // The wheel's impulse enters the stored speed too, so the page glides on after it. A speed of
    // 4 moves 4 pixels, then 3.88, about 133 in total unless an end stops it.
    float v = g_help_scroll_speed + 5.0f * float(g_mouse_wheel);
    g_mouse_wheel = 0;
    g_help_scroll += v;
    if (g_help_scroll < 0) {
        g_help_scroll = 0;
        v = 0;
    }
    // On a page taller than the screen the last line ends at the bottom edge: 100 lines of 20
    // pixels on 600 stop at 1400.
    const float end = pitch * float(g_help_text_count) - float(g_renderer.height);
    if (g_help_scroll > end) {
        g_help_scroll = end;
        v = 0;
    }
    g_help_scroll_speed = v * 0.97f;
}

}  // namespace

void help_models_load()
{
    help_models_free();
    g_image_alpha = 255;
    for (const PictureSet& set : PICTURE_SETS)
        for (int k = 1; k <= set.count; k++) {
            char path[64];
            std::snprintf(path, sizeof path, set.pattern, k);
            game_texture_load(g_renderer, set.first_id + k - 1, path, 64, AlphaMode::Opaque, TEXTURE_ALPHA);
        }
    for (int m = 0; m < HELP_MODEL_COUNT; m++) {
        g_help_meshes[m] = game_mesh_load(MESH_PATHS[m], "the help page shows it without that model");
        if (!g_help_meshes[m]) continue;
        g_help_containers[m].set_renderer(&g_renderer);
        g_help_containers[m].fill_sphere_mapped(*g_help_meshes[m]);
    }
}

void help_models_free()
{
    for (const PictureSet& set : PICTURE_SETS)
        for (int k = 0; k < set.count; k++) g_renderer.delete_texture(set.first_id + k);
    for (int m = 0; m < HELP_MODEL_COUNT; m++) {
        // capsule_draw leaves the renderer pointing at the last container drawn, so the pointer is
        // cleared before that container is released.
        if (g_renderer.current_container == &g_help_containers[m]) g_renderer.current_container = nullptr;
        g_help_containers[m].release();
        delete g_help_meshes[m];
        // Null makes a second call harmless and tells capsule_draw to skip the model.
        g_help_meshes[m] = nullptr;
    }
}

void screen_help()
{
    const float s = menu_scale();
    const float h = float(g_renderer.height);
    // The 2D view is shared, so its perspective flag is put back before the function returns.
    const unsigned char saved_3d = g_view2d.perspective;
    g_view2d.perspective = 0;
    g_view2d.renderer = &g_renderer;
    g_view2d.set_virtual_size(1.0f, 1.0f);
    g_view2d.set_origin(0.0f, 0.0f);
    const float f = timer_frame_factor();
    g_angles[0] += 3 * f;
    g_angles[1] += 2 * f;
    g_angles[2] += f;

    // A font without a picture has no height: no lines and no scrolling.
    const float pitch = float(g_font_main.glyph_height) * s * 1.2f;
    if (pitch > 0)
        lines_draw(pitch);
    else
        g_help_scroll = g_help_scroll_speed = 0.0f;

    bool up = false, down = false;
    arrows_draw(pitch > 0 ? 3 * pitch : 0.0f, &up, &down);
    const bool leaving = menu_box_pressed(menu_item_centred(ui_text(9), h - 45 * s), g_left_press);
    menu_click_consume();
    // The key is not consumed, so it adds 1 in each frame its entry stays 1; against the decay the
    // page settles at about 33 pixels a frame.
    if (g_keys[VK_UP] == 1) g_help_scroll_speed -= 1.0f;
    if (g_keys[VK_DOWN] == 1) g_help_scroll_speed += 1.0f;
    if (up) g_help_scroll_speed -= 4.0f;
    if (down) g_help_scroll_speed += 4.0f;
    if (leaving) menu_click_sound();
    if (pitch > 0) scroll_step(pitch);
    g_view2d.perspective = saved_3d;
    // The inputs are cleared so that the main menu does not act on the same press.
    if (leaving || g_right_click == 1 || g_keys[VK_ESCAPE] == 1) {
        g_right_click = 0;
        g_keys[VK_ESCAPE] = 0;
        leave_help();
    }
}
