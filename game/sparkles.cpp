// Sparkles behind the play field.
#include "game/sparkles.h"

#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/game_rand.h"

#include <algorithm>

// Keeps a fixed set of points moving towards the viewer and draws one shared star mesh at each.
// sparkles_init scatters the points and builds the mesh, so it comes before sparkles_draw.
// Brightness is worked out from z on each draw, so a sparkle is no more than its position.
Vec3 g_sparkles[SPARKLE_COUNT];
VertexBufferContainer g_sparkle_mesh;

namespace {

constexpr float SPARKLE_FAR = 3.0f;
constexpr float SPARKLE_SPEED = 0.015f;
constexpr float SPARKLE_SCALE = 0.01f;

// (rand mod 1000 - 500) x scale.
float scatter(float scale)
{
    // r - 500 runs from -500 to 499, so a scale of 0.006 gives -3.0 to 2.994.
    const int r = game_rand_mod(1000);
    return static_cast<float>(r - 500) * scale;
}

} // namespace

EffectGeometry sparkle_geometry()
{
    EffectGeometry g;
    Vec3 p;
    Vec4 c;
    g.positions.push_back(p);
    c.set(1.0f, 1.0f, 1.0f, 1.0f);
    g.colours.push_back(c);
    const float points[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& xy : points) {
        p.set(xy[0], xy[1], 0.0f);
        g.positions.push_back(p);
        g.colours.push_back(Vec4());
    }
    // The remainder closes the star: j = 0 gives (2, 0, 1) and j = 3 gives (1, 0, 4).
    for (int j = 0; j < 4; ++j)
        g.triangles.push_back({(j + 1) % 4 + 1, 0, j + 1});
    return g;
}

void sparkle_mesh_build()
{
    effect_container_fill(g_sparkle_mesh, sparkle_geometry());
}

void sparkles_init()
{
    for (Vec3& s : g_sparkles) {
        s.z = scatter(0.006f);
        s.y = scatter(0.002f);
        s.x = scatter(0.002f);
    }
    sparkle_mesh_build();
}

void sparkles_draw(float factor)
{
    Renderer& r = g_renderer;
    r.set_view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    for (Vec3& s : g_sparkles) {
        s.z -= SPARKLE_SPEED * factor;
        // A sparkle that passes the viewer starts again at the far end, where its brightness is 0,
        // so it does not pop into view.
        if (s.z < 0.0f)
            s.z = SPARKLE_FAR;
        const float b = std::max(1.0f - s.z / SPARKLE_FAR, 0.0f);
        g_sparkle_mesh.lock_vertices();
        // The mesh is shared, so its centre is recoloured before each draw. At z = 1.5, b is 0.5
        // and the colour (0.45, 0.45, 0.5, 0.25).
        g_sparkle_mesh.set_color4(0, 0.9f * b, 0.9f * b, b, 0.5f * b);
        g_sparkle_mesh.unlock_vertices();
        Mat4 world;
        world.scale(SPARKLE_SCALE, SPARKLE_SCALE, SPARKLE_SCALE);
        world.translate(s.x, s.y, s.z);
        r.set_world(world);
        r.set_state(StateCategory::Depth, DepthCode::Off);
        r.set_state(StateCategory::Blend, BlendCode::Additive);
        r.set_state(StateCategory::Stage0Op, StageCode::Off);
        r.current_container = &g_sparkle_mesh;
        r.draw_current_container();
        // Only blending is switched off again here; the depth and stage 0 states stay off after
        // the return.
        r.set_state(StateCategory::Blend, BlendCode::Off);
    }
}
