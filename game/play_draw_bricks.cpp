// The field's back layers.
#include "game/play_draw_bricks.h"

#include <algorithm>
#include <cstring>

#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/bricks.h"
#include "game/field_drawing_constants.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"

namespace {

// Draws the flat 2D back layers of the field and decides which background rows are worth drawing.
// The flat brick drawing runs two passes over the level grid, standing bricks first and breaking
// ones over them. Both passes share g_brick_drawn, cleared once before the first, so a brick that
// covers several cells is drawn at the first cell met and skipped at the others. The loops go top
// to bottom and left to right, and the brick is placed at that first cell, so the scan order
// matters.
constexpr int MAX_DAMAGE_FRAME = 4;
constexpr float REFLECTION_STEP = 0.06f;
constexpr float REFLECTION_WIDTH = 0.3f;
constexpr float REFLECTION_WRAP = 10.0f;
constexpr float BAND_SLACK = 0.2666667f;

SpriteQuad white(int texture, float u0, float v0, float u1, float v1)
{
    return SpriteQuad{1.0f, 1.0f, 1.0f, 1.0f, u0, v0, u1, v1, texture};
}

// The type's atlas rectangle with the theme picture of the frame.
SpriteQuad brick_sprite(int type, int frame)
{
    SpriteQuad s = g_brick_types[type];
    s.texture_id = BRICK_THEME_TEXTURE_BASE + BRICK_THEME_FRAMES * g_brick_theme + frame;
    return s;
}

// Flags the cell's brick as drawn; false when it was already drawn.
bool flag_drawn(uint32_t id)
{
    const uint32_t serial = brick_id_serial(id);
    // A serial beyond the flag table cannot be remembered, so such a brick is never held back and
    // draws once for each of its cells.
    if (serial >= BRICK_SERIAL_SLOTS)
        return true;
    if (g_brick_drawn[serial])
        return false;
    g_brick_drawn[serial] = 1;
    return true;
}

bool row_in_view(int row)
{
    // The slack is eight rows of 1/30 on either side of the view. With the camera at 1.25 the band
    // starts near 0.983, so row 28 (ending at 0.967) is skipped and row 29 (ending at 1.0) is
    // drawn.
    return (row + 1) / 30.0f > g_camera_y - BAND_SLACK && row / 30.0f < g_camera_y + g_view_height + BAND_SLACK;
}

// Opaque, but for the reflections over unbreakable bricks. The blend changes
// only around a reflection, so that bricks of one picture share a batch.
void draw_standing_bricks(Renderer& r)
{
    const SpriteQuad reflection_base = white(REFLECTION_TEXTURE, 0.0f, 0.0f, 0.0f, 1.0f);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    for (int row = 0; row < GRID_ROWS; ++row) {
        if (!row_in_view(row))
            continue;
        // Each row starts again from the shared shine phase, so the reflections move with time but
        // step along the row.
        float phase = g_shine_phase;
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const int index = grid_index(column, row);
            const BrickCell& cell = g_level.cells[index];
            const uint32_t type = brick_id_type(cell.id);
            // The flag test comes last because it marks the brick. A breaking brick fails on its
            // hits first and stays unmarked for the second pass.
            if (cell.id == BRICK_CELL_EMPTY || cell.hits <= 0 || type >= BRICK_TYPE_COUNT || !flag_drawn(cell.id))
                continue;
            const BrickFootprint f = brick_footprint(static_cast<int>(type));
            const float x = column * GRID_CELL_WIDTH, y = row / 30.0f;
            const float w = f.columns * GRID_CELL_WIDTH, h = f.rows / 30.0f;
            const int frame = brick_damage_frame(g_level_original.cells[index].hits, cell.hits);
            g_view2d.draw_sprite(brick_sprite(static_cast<int>(type), frame), x, y, w, h);
            if (cell.hits <= HITS_UNBREAKABLE)
                continue;
            phase = reflection_phase_next(phase);
            SpriteQuad reflection = reflection_base;
            reflection.u_left = phase;
            reflection.u_right = phase + REFLECTION_WIDTH;
            r.set_state(StateCategory::Blend, BlendCode::Alpha);
            g_view2d.draw_sprite(reflection, x, y, w, h);
            r.set_state(StateCategory::Blend, BlendCode::Off);
        }
    }
}

void draw_breaking_bricks(Renderer& r)
{
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const int index = grid_index(column, row);
            const BrickCell& cell = g_level.cells[index];
            const uint32_t type = brick_id_type(cell.id);
            // Hits of exactly 0 are drawn by neither pass: this one needs them below 0, the
            // standing one above 0.
            if (cell.id == BRICK_CELL_EMPTY || cell.hits >= 0 || type >= BRICK_TYPE_COUNT || !flag_drawn(cell.id))
                continue;
            const BrickFootprint f = brick_footprint(static_cast<int>(type));
            // The current hits are negative by now, so the picture comes from the loaded hits: 3
            // loaded hits give frame 2.
            const int frame = brick_breaking_frame(g_level_original.cells[index].hits);
            // A brick fades from 1 at the start of its break to 0 at its end.
            const float alpha = std::clamp(-cell.hits / static_cast<float>(std::max(g_break_damage, 1)), 0.0f, 1.0f);
            g_view2d.draw_sprite_alpha(brick_sprite(static_cast<int>(type), frame), column * GRID_CELL_WIDTH,
                                       row / 30.0f, f.columns * GRID_CELL_WIDTH, f.rows / 30.0f, alpha);
            // The shadow picture has 3 by 2 pixels to a cell. The frame's shadow layer is already
            // drawn when this runs, so the shading can only show in a later frame.
            grid_overlay_shade(3 * column, 2 * row, f.columns, f.rows, -cell.hits);
        }
}

} // namespace

bool background_row_visible(int b)
{
    const float lower = g_view2d.perspective ? -1.5f : -0.25f;
    // The 0.1 matches the view origin, which lies 0.1 above the camera. With the camera at 3.0 and
    // no tilt, row 32 gives -0.233 and is drawn, while row 31 gives -0.317 and is not.
    const float y = b / 12.0f - g_camera_y + 0.1f;
    return lower <= y && y < g_view_height + 0.25f;
}

int brick_damage_frame(int loaded_hits, int current_hits)
{
    // A brick with more hits than it was loaded with stays at frame 0 instead of indexing a
    // picture before the theme's first.
    return std::clamp(loaded_hits - current_hits, 0, MAX_DAMAGE_FRAME);
}

int brick_breaking_frame(int loaded_hits)
{
    return std::clamp(loaded_hits - 1, 0, MAX_DAMAGE_FRAME);
}

float reflection_phase_next(float phase)
{
    phase += REFLECTION_STEP;
    return phase > REFLECTION_WRAP ? 0.0f : phase;
}

void play_draw_border()
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    const SpriteQuad top = white(BORDER_TEXTURE, 0.33f, 0.0f, 0.66f, 0.125f);
    for (int i = 0; i < 10; ++i)
        g_view2d.draw_sprite(top, i * 0.1f, -0.05f, 0.1f, 0.05f);
    const SpriteQuad left = white(BORDER_TEXTURE, 0.0f, 0.33f, 0.125f, 0.66f);
    const SpriteQuad right = white(BORDER_TEXTURE, 0.875f, 0.33f, 1.0f, 0.66f);
    // The step of 4/48 equals the piece height of 1/12, so the side pieces join without gaps from
    // 0 down to 4.25.
    for (int k = 0; k <= 200; k += 4) {
        g_view2d.draw_sprite(left, -0.05f, k / 48.0f, 0.05f, 1.0f / 12.0f);
        g_view2d.draw_sprite(right, 1.0f, k / 48.0f, 0.05f, 1.0f / 12.0f);
    }
    g_view2d.draw_sprite(white(BORDER_TEXTURE, 0.0f, 0.0f, 0.33f, 0.33f), -0.05f, -0.05f, 0.132f, 0.132f);
    g_view2d.draw_sprite(white(BORDER_TEXTURE, 0.66f, 0.0f, 1.0f, 0.33f), 0.918f, -0.05f, 0.132f, 0.132f);
}

void play_draw_bricks_flat()
{
    Renderer& r = g_renderer;
    std::memset(g_brick_drawn, 0, sizeof g_brick_drawn);
    draw_standing_bricks(r);
    draw_breaking_bricks(r);
}
