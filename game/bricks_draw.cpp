// The 3D drawing of the bricks.
#include "game/bricks_draw.h"

#include "engine/mesh/object3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/brick_instances.h"
#include "game/bricks.h"
#include "game/field_drawing_constants.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"

#include <algorithm>

namespace {

// Turns the brick instances into a list of draw records and then draws that list. Each record
// takes its position and turn from the instance and its type and hits from the grid cell: positive
// hits give standing layers and perhaps a shine, negative hits a fading box with an overlay
// change. The list is built without touching the renderer; drawing goes through it in serial
// order, sets the states each kind needs and finally resets world transform, culling and depth for
// whatever is drawn next.
constexpr float BAND_SLACK = 0.26666668f;
constexpr float RISE_DEPTH = 0.00033333336f;
constexpr float SHINE_SPACING = 0.06f;
constexpr float SHINE_WIDTH = 0.3f;
constexpr float TURN_HEIGHT_SCALE = 29.999998f;
constexpr float LAYER_SPACING = 1.0f / 30.0f;

struct Placement {
    float rotate_x = 0.0f;
    float rotate_y = 0.0f;
    float cy = 0.0f;
};

// The rotation of a box and its height, by the level kind and the state.
Placement place(const BrickInstance& b, const BrickFootprint& f, float cy)
{
    // On bonus levels the box also moves down as it turns: at 90 degrees by rows / 30, its own
    // full height. A brick of more than one row turns twice as far, so it ends at 180 degrees. On
    // other levels a rising brick gets no rotation, because its angle then serves as depth.
    Placement p;
    p.cy = cy;
    if (g_bonus_level) {
        p.rotate_x = f.rows == 1 ? -b.angle : -2.0f * b.angle;
        p.cy = cy + f.rows * b.angle / 30.0f / 90.0f;
    } else if (b.state != BRICK_RISING) {
        if (b.tall)
            p.rotate_y = b.angle;
        else
            p.rotate_x = b.angle;
    }
    return p;
}

BrickDraw box(BrickDraw::Kind kind, int type, const Placement& p, float cx, float z, float alpha)
{
    BrickDraw d{};
    d.kind = kind;
    d.type = type;
    d.rotate_x = p.rotate_x;
    d.rotate_y = p.rotate_y;
    d.x = cx;
    d.y = p.cy;
    d.z = z;
    d.alpha = alpha;
    return d;
}

void add_standing(std::vector<BrickDraw>& list, const BrickInstance& b, const BrickCell& cell, int type,
                  const BrickFootprint& f, const Placement& p, float cx, float clock)
{
    const int layers = cell.hits > HITS_UNBREAKABLE ? 1 : cell.hits;
    // For a rising brick the angle is a distance along z: 90 x 0.000333 = 0.03 behind the resting
    // place, shrinking to none as the angle reaches 0.
    const float z = b.state == BRICK_RISING ? BRICK_DEPTH_Z + b.angle * RISE_DEPTH : BRICK_DEPTH_Z;
    if (layers <= STACK_LAYERS_DRAWN_APART) {
        for (int i = 0; i < layers; ++i)
            list.push_back(box(BrickDraw::Layer, type, p, cx, z - i * LAYER_SPACING, 1.0f));
    } else {
        // One box from the bottom layer to the top one, lit as the top layer:
        // a stack of any height costs one box.
        const float top_z = z - (layers - 1) * LAYER_SPACING;
        // Placed halfway between the outer layers' centres: for 10 layers these lie 9 / 30 = 0.3
        // apart, so the box sits 0.15 from either. draw_box stretches it by stack_span.
        BrickDraw d = box(BrickDraw::Layer, type, p, cx, (z + top_z) / 2.0f, 1.0f);
        d.stack_span = z - top_z;
        d.light_z = top_z;
        list.push_back(d);
    }
    if (cell.hits <= HITS_UNBREAKABLE)
        return;
    // Higher columns run ahead by 0.06 each, so the shine sweeps from right to left. It shows only
    // while u is below 1: column 20 at clock 9 gives 10.2, wrapped to 0.2. One subtraction is
    // enough while the clock stays at 10 or below.
    float u = b.column * SHINE_SPACING + clock;
    if (u > 10.0f)
        u -= 10.0f;
    if (u >= 1.0f)
        return;
    BrickDraw d{};
    d.kind = BrickDraw::Shine;
    d.type = type;
    d.shine_x = b.column * GRID_CELL_WIDTH;
    d.shine_y = b.row / 30.0f;
    d.shine_w = f.columns * GRID_CELL_WIDTH;
    d.shine_h = f.rows / 30.0f;
    d.shine_u = u;
    list.push_back(d);
}

void add_breaking(std::vector<BrickDraw>& list, const BrickInstance& b, const BrickCell& cell, int type,
                  const BrickFootprint& f, const Placement& p, float cx)
{
    // The box fades as its hits climb back towards 0: hits of -8 with a break damage of 32 give
    // 0.25. The test keeps a damage of 0 from dividing.
    const float alpha = g_break_damage > 0 ? std::clamp(-cell.hits / static_cast<float>(g_break_damage), 0.0f, 1.0f)
                                           : 1.0f;
    BrickDraw d = box(BrickDraw::Breaking, type, p, cx, BRICK_DEPTH_Z, alpha);
    d.overlay_px = 3 * b.column;
    d.overlay_py = 2 * b.row;
    // Same formula and condition as in brick_instances_stamp; change both together, or the overlay
    // is altered at a different place from where it was marked.
    if (g_bonus_level && g_view2d.perspective && b.state != BRICK_RISING)
        d.overlay_py = static_cast<int>((f.rows / 60.0f + b.y + b.angle * f.rows / 30.0f / 90.0f) *
                                        TURN_HEIGHT_SCALE * 2.0f);
    d.columns = f.columns;
    d.rows = f.rows;
    d.overlay_value = -cell.hits;
    // Matches the stamp's limit: from -5 down the brick shades the overlay, from -4 up its marks
    // are erased.
    d.overlay_shade = -cell.hits > 4;
    list.push_back(d);
}

// The z extent of a box mesh.
float box_depth(const Object3D& mesh)
{
    // Starting both at 0 is right for a box centred on the origin, where 0 lies between its faces.
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < mesh.vertex_count; ++i) {
        low = std::min(low, mesh.vertices[i].position.z);
        high = std::max(high, mesh.vertices[i].position.z);
    }
    return high - low;
}

void draw_box(Renderer& r, const BrickDraw& d)
{
    if (d.type < 0 || d.type >= BRICK_TYPE_COUNT || !g_brick_meshes[d.type])
        return;
    Object3D* mesh = g_brick_meshes[d.type];
    // A stack is lit through a separate matrix without the stretch, at the top layer's z, so its
    // light matches that of a single top layer.
    const bool stack = d.stack_span > 0.0f;
    Mat4 light;
    light.rotate_degrees(d.rotate_x, d.rotate_y, 0.0f);
    light.translate(d.x, d.y, stack ? d.light_z : d.z);
    Mat4 world;
    const float depth = stack ? box_depth(*mesh) : 0.0f;
    // Stretches along the box's own z before it is turned. A mesh 0.02375 deep with a span of 0.3
    // is scaled by 0.32375 / 0.02375, about 13.6, and so reaches the outer faces of both end
    // layers.
    if (depth > 0.0f)
        world.scale(1.0f, 1.0f, (depth + d.stack_span) / depth);
    world.rotate_degrees(d.rotate_x, d.rotate_y, 0.0f);
    world.translate(d.x, d.y, d.z);
    r.set_world(world);
    r.bind_texture(BRICK_THEME_TEXTURE_BASE + BRICK_THEME_FRAMES * g_brick_theme);
    r.set_state(StateCategory::Blend, d.kind == BrickDraw::Layer ? BlendCode::Off : BlendCode::Alpha);
    // Must be set before the relight and the draw, which both work on the current container.
    r.current_container = &g_brick_containers[d.type];
    r.relight_current_container(d.alpha, mesh, light);
    r.set_state(StateCategory::Cull, CullCode::Clockwise);
    r.draw_current_container();
}

void draw_shine(Renderer& r, const BrickDraw& d)
{
    // Depth is off so that the box just drawn cannot hide the shine, and on again afterwards for
    // the next box.
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    // The quad is given in field units: the last box's transform must not move it.
    r.set_world(Mat4());
    const SpriteQuad shine{1.0f, 1.0f, 1.0f, 1.0f, d.shine_u, 0.0f, d.shine_u + SHINE_WIDTH, 1.0f, REFLECTION_TEXTURE};
    g_view2d.draw_sprite_at_depth(shine, d.shine_x, d.shine_y, d.shine_w, d.shine_h, BRICK_SHINE_Z);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::On);
}

} // namespace

std::vector<BrickDraw> bricks_draw_list(float clock)
{
    std::vector<BrickDraw> list;
    const int margin = brick_visible_margin();
    // The band is tested against box centres. The margin of 8 rows is 8 / 30 = 0.267 above the
    // camera line, the same as the slack below the view.
    const float top = g_camera_y - margin / 30.0f;
    const float bottom = g_camera_y + g_view_height + BAND_SLACK;
    for (const BrickInstance* b : g_brick_instances) {
        if (!b)
            continue;
        const BrickCell* cell = brick_instance_cell(*b);
        if (!cell || cell->id == BRICK_CELL_EMPTY || cell->hits == 0)
            continue;
        const int type = static_cast<int>(brick_id_type(cell->id));
        const BrickFootprint f = brick_footprint(type);
        const float cx = f.columns * GRID_CELL_WIDTH / 2.0f + b->x;
        const float cy = f.rows / 30.0f / 2.0f + b->y;
        // Only standing bricks are held to the band; a breaking one is listed wherever it is,
        // since its record also updates the overlay.
        if (cell->hits > 0) {
            if (cy > top && cy < bottom)
                add_standing(list, *b, *cell, type, f, place(*b, f, cy), cx, clock);
        } else {
            add_breaking(list, *b, *cell, type, f, place(*b, f, cy), cx);
        }
    }
    return list;
}

void bricks_draw_3d(float clock)
{
    Renderer& r = g_renderer;
    const std::vector<BrickDraw> list = bricks_draw_list(clock);
    r.set_state(StateCategory::Cull, CullCode::Clockwise);
    r.set_state(StateCategory::Depth, DepthCode::On);
    for (const BrickDraw& d : list) {
        switch (d.kind) {
        case BrickDraw::Layer:
            draw_box(r, d);
            break;
        case BrickDraw::Shine:
            draw_shine(r, d);
            break;
        case BrickDraw::Breaking:
            draw_box(r, d);
            if (d.overlay_shade)
                grid_overlay_shade(d.overlay_px, d.overlay_py, d.columns, d.rows, d.overlay_value);
            else
                grid_overlay_erase(d.overlay_px, d.overlay_py, d.columns, d.rows);
            break;
        }
    }
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    // What is drawn next (paddle, balls, effects) is placed in field units
    // through the view alone: the last box's transform must not move it.
    r.set_world(Mat4());
}
