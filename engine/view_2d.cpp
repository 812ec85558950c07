/*
 * Maps virtual coordinates to the render target in one of two ways. In the flat form, sprites are
 * offset by the origin, scaled to pixels and drawn as 2D quads. In the tilted form they stay in
 * virtual units as 3D quads, and the base view and projection that set_origin gives the renderer
 * place them. The renderer pointer must be set first, then set_virtual_size must run before
 * set_origin, which reads the virtual size.
 */
#include "engine/view_2d.h"

#include "engine/mesh/object3d.h"
#include "engine/renderer.h"

#include <cmath>
#include <vector>

View2D g_view2d;

// Sprites of the tilted view lie a little behind the pivot plane.
constexpr float PERSPECTIVE_SPRITE_DEPTH = 2.5166667f;
constexpr float PIVOT_DEPTH = 2.5f;

// Converts tilt from degrees to radians for tanf. The default 25 gives about 0.4663 x 0.125 + 1 =
// 1.058, so set_origin makes the projected area about 6% taller.
float View2D::height_factor() const
{
    if (!perspective)
        return 1.0f;
    return tanf(tilt * 0.017453292f) * 0.125f + 1.0f;
}

// Scales are pixels per virtual unit: a target 800 wide with w = 400 gives scale_x = 2. Both sizes
// are divisors and must not be zero. The projection keeps its old size until set_origin runs.
void View2D::set_virtual_size(float w, float h)
{
    virtual_width = w;
    virtual_height = h;
    scale_x = static_cast<float>(renderer->target_width()) / w;
    scale_y = static_cast<float>(renderer->target_height()) / h;
}

void View2D::set_origin(float x, float y)
{
    Mat4 m;
    if (perspective) {
        float cx = origin_x + virtual_width / 2.0f;
        float cy = origin_y + virtual_height / 2.0f;
        // The pivot is shifted to zero, the tilt applied, and the shift undone, so the turn is
        // about the view's centre and not the coordinate origin. The two shifts must stay exact
        // opposites.
        m.translate(-cx, -cy, -PIVOT_DEPTH);
        m.rotate_degrees(tilt, 0.0f, 0.0f);
        m.translate(cx, cy, PIVOT_DEPTH);
    }
    const float* v = m.m;
    renderer->set_view_base(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                            v[14], v[15]);
    origin_x = x;
    origin_y = y;
    renderer->set_projection_off_center(x, y, virtual_width, virtual_height * height_factor(), 0.1f, 5.0f,
                                        PIVOT_DEPTH);
}

void View2D::to_screen(float& x, float& y) const
{
    x = (x - origin_x) * scale_x;
    y = (y - origin_y) * scale_y;
}

// The exact inverse of the flat mapping in to_screen; neither takes the tilt into account.
void View2D::to_virtual(float& x, float& y) const
{
    x = x / scale_x + origin_x;
    y = y / scale_y + origin_y;
}

void View2D::draw_line(float x0, float y0, float x1, float y1, float r, float g, float b) const
{
    to_screen(x0, y0);
    to_screen(x1, y1);
    renderer->draw_line_2d(x0, y0, x1, y1, r, g, b);
}

// The corners of a sprite in the tilted form: a 3D quad in virtual units at the given depth.
static void sprite_corners(QuadCorner* corners, const SpriteQuad& s, float x, float y, float w, float h, float z)
{
    // The corners run round the quad from the top left: top right, bottom right, bottom left.
    // Single and batched draws share this order.
    corners[0] = {x, y, z, s.u_left, s.v_top};
    corners[1] = {x + w, y, z, s.u_right, s.v_top};
    corners[2] = {x + w, y + h, z, s.u_right, s.v_bottom};
    corners[3] = {x, y + h, z, s.u_left, s.v_bottom};
}

// What every tilted sprite draws under: the base view, no second stage, its texture.
static void prepare_tilted_sprite(const View2D& view, const SpriteQuad& s)
{
    Renderer* r = view.renderer;
    r->set_view_matrix(Mat4());
    r->set_state(14, 0);
    r->bind_texture(s.texture_id);
}

static void draw_sprite_3d(const View2D& view, const SpriteQuad& s, float x, float y, float w, float h, float z,
                           float alpha)
{
    QuadCorner place[4];
    sprite_corners(place, s, x, y, w, h, z);
    ObjectVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i].position.set(place[i].x, place[i].y, place[i].z);
        corners[i].uv0.set(place[i].u, place[i].v);
    }
    prepare_tilted_sprite(view, s);
    view.renderer->draw_quad(&corners[0], &corners[1], &corners[2], &corners[3], s.r, s.g, s.b, alpha);
}

void View2D::draw_sprite(const SpriteQuad& s, float x, float y, float w, float h) const
{
    draw_sprite_at_depth(s, x, y, w, h, PERSPECTIVE_SPRITE_DEPTH);
}

// The depth counts only in the tilted form; the flat form ignores z.
void View2D::draw_sprite_at_depth(const SpriteQuad& s, float x, float y, float w, float h, float z) const
{
    if (perspective) {
        draw_sprite_3d(*this, s, x, y, w, h, z, 1.0f);
        return;
    }
    renderer->bind_texture(s.texture_id);
    renderer->draw_quad_2d((x - origin_x) * scale_x, (y - origin_y) * scale_y, w * scale_x, h * scale_y, s.u_left,
                           s.v_top, s.u_right, s.v_bottom, s.r, s.g, s.b);
}

void View2D::draw_sprites(const SpriteQuad& s, const SpritePlace* places, int count) const
{
    // Also keeps a negative count from turning into a huge size in the vector allocation below.
    if (!places || count <= 0)
        return;
    if (!perspective) {
        for (int i = 0; i < count; ++i)
            draw_sprite(s, places[i].x, places[i].y, places[i].w, places[i].h);
        return;
    }
    std::vector<QuadCorner> corners(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i)
        sprite_corners(&corners[static_cast<size_t>(i) * 4], s, places[i].x, places[i].y, places[i].w, places[i].h,
                       PERSPECTIVE_SPRITE_DEPTH);
    // One setup serves the whole batch, since every copy shares the sprite's texture and colour.
    prepare_tilted_sprite(*this, s);
    renderer->draw_quads(corners.data(), count, s.r, s.g, s.b, 1.0f);
}

void View2D::draw_sprite_alpha(const SpriteQuad& s, float x, float y, float w, float h, float alpha) const
{
    if (perspective) {
        // Blended sprites lie in the pivot plane itself, unlike those of draw_sprite. Opacity
        // comes from the alpha argument, not from s.a.
        draw_sprite_3d(*this, s, x, y, w, h, PIVOT_DEPTH, alpha);
        return;
    }
    renderer->bind_texture(s.texture_id);
    renderer->draw_quad_2d_alpha((x - origin_x) * scale_x, (y - origin_y) * scale_y, w * scale_x, h * scale_y,
                                 s.u_left, s.v_top, s.u_right, s.v_bottom, s.r, s.g, s.b, alpha);
}
