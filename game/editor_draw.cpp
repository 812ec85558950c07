/*
 * Draws the level being edited in field units, on a field 1 wide and 4 high, and turns a point on
 * the palette picture into a brick type. It reads the shared level, camera, theme and animation
 * phases and leaves the level as it is. editor_view_set has to run after the camera moves and
 * before anything else here, because sprites, lines and hit values are placed through g_view2d.
 * The editor frame then draws back to front: background, bricks, selection circle, shadow discs,
 * spawn models, palette. Flat drawing runs with depth off, and the spawn models turn it on only
 * for themselves.
 */
#include "game/editor_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/background_set.h"
#include "game/bricks.h"
#include "game/editor_state.h"
#include "game/effect_meshes.h"
#include "game/enemy_types.h"
#include "game/field_drawing_constants.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"
#include "media/text/bitmap_font.h"

namespace {

// Field units drawn beyond the view's top and bottom edge: 8 rows at 30 rows per unit.
constexpr float ROW_MARGIN = 0.26666668f;
constexpr int HITS_SHOWN_BELOW = 50;
constexpr float HITS_SHADOW = 1.0f;  // pixels right and down
constexpr float PALETTE_X = -0.475f;
constexpr float PALETTE_WIDTH = 0.4f;
constexpr float PALETTE_HEIGHT = 0.53333336f;
constexpr float SELECTION_RADIUS = 0.05f;
constexpr int SELECTION_SEGMENTS = 16;

SpriteQuad quad(int texture, float u0, float v0, float u1, float v1, float shade = 1.0f)
{
    return SpriteQuad{shade, shade, shade, 1.0f, u0, v0, u1, v1, texture};
}

int theme_texture() { return BRICK_THEME_TEXTURE_BASE + BRICK_THEME_FRAMES * g_brick_theme; }

// Follows the camera, so the palette stays put on screen. Drawing and hit test both use it and so
// agree on the place.
float palette_top() { return g_camera_y + 0.6f * g_view_height; }

// Does no range check: column and row must already lie inside the grid.
const BrickCell& cell(int column, int row) { return g_level.cells[grid_index(column, row)]; }

void border_draw()
{
    const View2D& v = g_view2d;
    Renderer& r = *v.renderer;
    r.set_state(StateCategory::Blend, BlendCode::Off);
    // A shade of 0 turns the picture black. This backing also shows wherever no tile is drawn
    // later.
    v.draw_sprite(quad(BORDER_TEXTURE, 0, 0, 1, 1, 0.0f), -0.05f, -0.05f, 1.1f, 4.05f);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    const SpriteQuad top = quad(BORDER_TEXTURE, 0.33f, 0.0f, 0.66f, 0.125f);
    const SpriteQuad left = quad(BORDER_TEXTURE, 0.0f, 0.33f, 0.125f, 0.66f);
    const SpriteQuad right = quad(BORDER_TEXTURE, 0.875f, 0.33f, 1.0f, 0.66f);
    for (int i = 0; i < 10; i++) v.draw_sprite(top, float(i) * 0.1f, -0.05f, 0.1f, 0.05f);
    for (int i = 0; i < 40; i++) {
        v.draw_sprite(left, -0.05f, float(i) * 0.1f, 0.05f, 0.1f);
        v.draw_sprite(right, 1.0f, float(i) * 0.1f, 0.05f, 0.1f);
    }
    // The corners come last because they are larger than the strips and cover the strips' ends.
    v.draw_sprite(quad(BORDER_TEXTURE, 0.0f, 0.0f, 0.125f, 0.125f), -0.05f, -0.05f, 0.132f, 0.132f);
    v.draw_sprite(quad(BORDER_TEXTURE, 0.875f, 0.0f, 1.0f, 0.125f), 0.918f, -0.05f, 0.132f, 0.132f);
}

void tiles_draw()
{
    // With no tiles loaded the map's entries name no loaded picture, so the black backing stays.
    if (g_tile_count <= 0) return;
    const View2D& v = g_view2d;
    v.renderer->set_state(StateCategory::Blend, BlendCode::Off);
    // The map is stored column by column. 48 rows of 1/12 unit fill the field's height of 4.
    for (int c = 0; c < TILE_MAP_COLUMNS; c++)
        for (int row = 0; row < 48; row++)
            v.draw_sprite(quad(g_tile_map[c * TILE_MAP_ROWS + row], 0, 0, 1, 1), float(c) / 16.0f, float(row) / 12.0f,
                          0.0625f, 0.083333336f);
}

// The brick's top-left cell, from any of its cells.
void brick_top_left(int& column, int& row)
{
    // Relies on a brick's cells sharing an id that differs from its neighbours' ids, even for two
    // bricks of one type side by side.
    const uint32_t id = cell(column, row).id;
    while (row > 0 && cell(column, row - 1).id == id) row--;
    while (column > 0 && cell(column - 1, row).id == id) column--;
}

// The hit value as large as the brick holds it, white on a dark shadow so
// that it reads on bricks of every colour.
void hits_draw(int hits, float x, float y, float w, float h)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", hits);
    const float text_w = float(g_font_main.text_width(text));
    const float text_h = float(g_font_main.glyph_height);
    // Both sizes are divisors below, so an unloaded font or empty text must stop here.
    if (text_w <= 0.0f || text_h <= 0.0f) return;
    float left = x, top = y, right = x + w, bottom = y + h;
    g_view2d.to_screen(left, top);
    g_view2d.to_screen(right, bottom);
    // The smaller ratio fits both ways: a 20 x 10 text in a 40 x 15 pixel brick gets min(1.5, 2) =
    // 1.5 and covers 30 x 15.
    const float scale = std::min((bottom - top) / text_h, (right - left) / text_w);
    const float centre = (left + right) / 2;
    const float text_top = (top + bottom - text_h * scale) / 2;
    g_font_main.draw_text_centred(centre + HITS_SHADOW, text_top + HITS_SHADOW, text, scale, 0, 0, 0);
    g_font_main.draw_text_centred(centre, text_top, text, scale, 1, 1, 1);
}

// Expects the brick's top-left cell, since the sprite, shine and number all extend right and down
// from it.
void brick_draw(int column, int row)
{
    const View2D& v = g_view2d;
    const BrickCell& c = cell(column, row);
    const int type = int(brick_id_type(c.id));
    editor_draw_brick_type(type, float(column) * GRID_CELL_WIDTH, float(row) * GRID_CELL_HEIGHT);
    const BrickFootprint size = brick_footprint(type);
    const float w = float(size.columns) * GRID_CELL_WIDTH;
    const float h = float(size.rows) * GRID_CELL_HEIGHT;
    float x = float(column) * GRID_CELL_WIDTH;
    float y = float(row) * GRID_CELL_HEIGHT;
    if (c.hits > HITS_UNBREAKABLE) {
        // Blended over the brick, as play draws it: the type stays visible.
        v.renderer->set_state(StateCategory::Blend, BlendCode::Alpha);
        // A slice 0.3 wide slides across the picture with the phase: at 0.5 it shows u from 0.5 to
        // 0.8.
        v.draw_sprite(quad(REFLECTION_TEXTURE, g_shine_phase, 0.0f, g_shine_phase + 0.3f, 1.0f), x, y, w, h);
    }
    if (c.hits < HITS_SHOWN_BELOW) hits_draw(c.hits, x, y, w, h);
}

}  // namespace

void editor_view_set()
{
    g_view2d.renderer = &g_renderer;
    // The height serves as width too, so at 1.55 the view spans x from -0.5 to 1.05: the side
    // panel, the field and its right border.
    g_view2d.set_virtual_size(g_view_height, g_view_height);
    g_view2d.set_origin(-0.5f, g_camera_y);
}

void editor_draw_background()
{
    // The editor's flat drawing leaves the depth buffer as cleared, for the
    // spawn previews and the boss drawn in depth over it.
    g_view2d.renderer->set_state(StateCategory::Depth, DepthCode::Off);
    border_draw();
    tiles_draw();
    Renderer& r = *g_view2d.renderer;
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    g_view2d.draw_sprite(quad(GRID_OVERLAY_TEXTURE, 0.0f, 0.0f, 0.46875f, 0.9375f), 0.0f, 0.0f, 1.0f, 4.0f);
    // Sends out the queued sprites while alpha blending is still set.
    r.flush_2d();
    r.set_state(StateCategory::Blend, BlendCode::Off);
}

void editor_draw_brick_type(int type, float x, float y)
{
    if (type < 0 || type >= BRICK_TYPE_COUNT) return;
    // Works on a copy, so the theme's texture replaces the id here and not in the shared table.
    SpriteQuad sprite = g_brick_types[type];
    sprite.texture_id = theme_texture();
    const BrickFootprint size = brick_footprint(type);
    g_view2d.draw_sprite(sprite, x, y, float(size.columns) * GRID_CELL_WIDTH, float(size.rows) * GRID_CELL_HEIGHT);
}

void editor_draw_bricks()
{
    const float top = g_camera_y - ROW_MARGIN;
    const float bottom = g_camera_y + g_view_height + ROW_MARGIN;
    int first_row = -1;
    g_view2d.renderer->set_state(StateCategory::Blend, BlendCode::Alpha);
    for (int row = 0; row < GRID_ROWS; row++) {
        // With the camera at 0 and a view of 1.55, bottom is about 1.817 and rows 0 to 54 pass.
        const bool visible = float(row + 1) / GRID_ROWS_PER_UNIT > top && float(row) / GRID_ROWS_PER_UNIT < bottom;
        if (!visible) continue;
        if (first_row < 0) first_row = row;
        for (int column = 0; column < GRID_COLUMNS; column++) {
            const uint32_t id = cell(column, row).id;
            if (id == BRICK_CELL_EMPTY) continue;
            // True for one cell per brick, so each is drawn once. In the first visible row the
            // cell above is ignored, as a brick reaching up out of the range would otherwise be
            // missed; the walk below then finds its real corner.
            const bool first_met = (row == first_row || cell(column, row - 1).id != id) &&
                                   (column == 0 || cell(column - 1, row).id != id);
            if (!first_met) continue;
            int c = column;
            int r = row;
            brick_top_left(c, r);
            brick_draw(c, r);
        }
    }
    g_view2d.renderer->flush_2d();
    g_view2d.renderer->set_state(StateCategory::Blend, BlendCode::Off);
}

void editor_draw_spawn_markers()
{
    Renderer& r = g_renderer;
    // With depth off the discs leave no depth behind that could hide the models drawn next.
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    for (uint32_t i = 0; i < g_level.spawn_count && i < LEVEL_SPAWN_CAPACITY; i++) {
        const EnemySpawn& s = g_level.spawns[i];
        Mat4 m;
        m.set_identity();
        m.scale(0.025f, 0.025f, 0.025f);
        m.translate(s.x + 0.02f, s.y + 0.02f, FIELD_Z);
        r.set_view_matrix(m);
        r.current_container = &g_shadow_disc;
        r.draw_current_container();
    }
    r.set_state(StateCategory::Blend, BlendCode::Off);
}

void editor_draw_spawn_previews()
{
    Renderer& r = g_renderer;
    // Folds the phase 0..10 into 0..5..0, so the morph swings back without a jump: phase 7 gives
    // 3, a weight of 0.3.
    const float p = g_shine_phase > 5.0f ? 10.0f - g_shine_phase : g_shine_phase;
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::On);
    for (uint32_t i = 0; i < g_level.spawn_count && i < LEVEL_SPAWN_CAPACITY; i++) {
        const EnemySpawn& s = g_level.spawns[i];
        const int t = s.type;
        if (!enemy_type_usable(t) || !g_enemy_models[t][0]) continue;
        Object3D& first = *g_enemy_models[t][0];
        const float spin = g_editor_spin_clock;
        const float scale = g_enemy_model_frames[t] >= 0 ? 0.1f * 0.4f : 0.1f;
        Mat4 m;
        m.set_identity();
        // The index offsets keep neighbours out of step: spawn 2 is turned 50, 12 and 20 degrees
        // ahead of spawn 0.
        m.rotate_degrees(spin + 25.0f * float(i), spin + 6.0f * float(i), spin + 10.0f * float(i));
        m.scale(scale, scale, scale);
        m.translate(s.x, s.y, FIELD_Z);
        r.set_view_matrix(m);
        // Spawns of one type share this container, so it must be refilled and drawn before the
        // next spawn's turn.
        VertexBufferContainer& container = g_enemy_containers[t];
        container.update_env_map(m, first);
        if (g_enemy_models[t][1]) container.morph(first, *g_enemy_models[t][1], 0.1f * p);
        r.bind_texture(PHONG_TEXTURE);
        r.bind_texture_stage1(ENEMY_TEXTURE_BASE + t);
        r.set_state(StateCategory::Stage1Op, StageCode::Add);
        r.current_container = &container;
        r.draw_current_container();
    }
    // Left on, the second texture would be added to whatever is drawn afterwards.
    r.set_state(StateCategory::Stage1Op, StageCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::Off);
}

void editor_draw_spawn_selection()
{
    const int i = g_editor_spawn;
    // Also covers an empty level, where the selection rests at 0 with no spawn behind it.
    if (i < 0 || i >= int(g_level.spawn_count) || i >= LEVEL_SPAWN_CAPACITY) return;
    const EnemySpawn& s = g_level.spawns[i];
    constexpr float step = 6.2831855f / SELECTION_SEGMENTS;
    // The lines take their colour alone, with no texture.
    g_view2d.renderer->set_state(StateCategory::Stage0Op, StageCode::Off);
    for (int k = 0; k < SELECTION_SEGMENTS; k++) {
        const float a0 = step * float(k);
        const float a1 = step * float(k + 1);
        g_view2d.draw_line(s.x + SELECTION_RADIUS * std::cos(a0), s.y + SELECTION_RADIUS * std::sin(a0),
                           s.x + SELECTION_RADIUS * std::cos(a1), s.y + SELECTION_RADIUS * std::sin(a1), 1, 1, 1);
    }
    // Sprites drawn later need their texture back.
    g_view2d.renderer->set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
}

void editor_draw_palette()
{
    Renderer& r = *g_view2d.renderer;
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    g_view2d.draw_sprite(quad(theme_texture(), 0, 0, 1, 1), PALETTE_X, palette_top(), PALETTE_WIDTH, PALETTE_HEIGHT);
    r.set_state(StateCategory::Blend, BlendCode::Off);
}

bool editor_palette_uv(float x, float y, float& u, float& v)
{
    const float top = palette_top();
    // The edges count as outside. On false, u and v are left unset.
    if (!(x > PALETTE_X && x < PALETTE_X + PALETTE_WIDTH && y > top && y < top + PALETTE_HEIGHT)) return false;
    // 2.5 is 1 / PALETTE_WIDTH and 1.875 is 1 / PALETTE_HEIGHT: x = -0.275 gives u = 0.5, the
    // picture's middle.
    u = (x - PALETTE_X) * 2.5f;
    v = (y - top) * 1.8749999f;
    return true;
}

int editor_pick_brick_type(float u, float v)
{
    int found = -1;
    // The list of used types ends at its first negative entry. The result is a type, not a
    // position in this list, so palette_pick looks the position up.
    for (int i = 0; i < BRICK_USED_SIZE && g_brick_used[i] >= 0; i++) {
        const int t = g_brick_used[i];
        if (t >= BRICK_TYPE_COUNT) continue;
        const BrickType& type = g_brick_types[t];
        if (u > type.u_left && u < type.u_right && v > type.v_top && v < type.v_bottom) found = t;
    }
    return found;
}
