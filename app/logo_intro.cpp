/*
 * Plays the logo intro: a tube emblem turns with two shrinking echoes, light shafts, drifting
 * stars and glows, and then the picture closes to black. The caller runs logo_intro_build, then
 * logo_intro_frame until it returns true, then logo_intro_free. Each frame moves one timeline,
 * g_logo_angle and after it g_logo_closing, and g_logo_fade, derived from the angle, sets the
 * sizes, brightness and eye distance. A single disc mesh serves both glows and each star,
 * recoloured just before it is drawn.
 */
#include "app/logo_intro.h"

#include <cmath>
#include <initializer_list>

#include "app/app_window.h"
#include "app/logo_tube_mesh.h"
#include "app/presentation_camera.h"
#include "app/presentation_scripts.h"
#include "app/presentation_textures.h"
#include "engine/core/frame_timer.h"
#include "engine/core/math3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/game_rand.h"
#include "platform/window/win_messages.h"

// Degrees left to turn: 720 is two full turns, counted down to 0.
float g_logo_angle = 720.0f;
float g_logo_fade = 1.0f;
// Counts from 256 down to 0 once the turn is over; the black cover's opacity is 1 - closing / 256.
float g_logo_closing = 256.0f;
Vec3 g_logo_eye;
Vec3 g_logo_stars[LOGO_STAR_COUNT];
// Owned here: built by logo_intro_build, deleted by logo_intro_free.
Object3D* g_logo_tube_mesh = nullptr;
Object3D g_logo_tube_parts[3];
VertexBufferContainer g_logo_tube_containers[3];
VertexBufferContainer g_logo_shaft_container;
VertexBufferContainer g_logo_glow_disc;
int g_logo_env_textures[3] = {TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE};
int g_logo_light_texture = TEXTURE_NONE;

namespace {

constexpr int DISC_RIM = 32;
constexpr int TUBE_FLAGS = 0x8D;  // position, normal, one texture coordinate
const char* const LOGO_PICTURES[4] = {"data/gfx/logo/env.png", "data/gfx/logo/env1.png", "data/gfx/logo/env2.png",
                                      "data/gfx/logo/light.png"};

Renderer& renderer()
{
    return g_renderer;
}

void set_disc_centre(float r, float g, float b, float a)
{
    // Only the centre vertex changes. The rim stays at zero, so the glow fades out from this
    // colour to nothing at the edge.
    g_logo_glow_disc.lock_vertices();
    g_logo_glow_disc.set_color4(0, r, g, b, a);
    g_logo_glow_disc.unlock_vertices();
}

void draw_container(VertexBufferContainer& container)
{
    renderer().current_container = &container;
    renderer().draw_current_container();
}

// The disc at a world transform, additive over everything, without depth.
void draw_glow(const Mat4& world)
{
    // Depth is left off and blending additive on return; the caller has to set back what its next
    // drawing needs.
    Renderer& r = renderer();
    r.set_world(world);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    draw_container(g_logo_glow_disc);
}

Mat4 scaled(float x, float y, float z)
{
    Mat4 m;
    m.scale(x, y, z);
    return m;
}

void draw_tube_layer(const Mat4& world, float alpha, float red, float green, float blue)
{
    Renderer& r = renderer();
    r.set_world(world);
    for (int part = 0; part < 3; ++part) {
        VertexBufferContainer& c = g_logo_tube_containers[part];
        c.set_effect_world("WORLD");
        c.set_effect_view_projection("VIEWPROJ");
        c.bind_effect_texture("tex", g_logo_env_textures[part]);
        c.set_effect_scalar("alpha", alpha);
        c.set_effect_vector("color", red, green, blue);
    }
    for (int part : {1, 2, 0})
        draw_container(g_logo_tube_containers[part]);
}

void draw_tubes()
{
    Renderer& r = renderer();
    Mat4 emblem;
    emblem.rotate_degrees(0.0f, g_logo_angle, 0.0f);
    draw_tube_layer(emblem, 1.0f, 1.0f, 1.0f, 1.0f);

    // The first echo shrinks onto the emblem as the fade runs out: from 3 times its width and 6
    // times its depth at fade 1 to its own size at 0.
    const float first = 2.0f * g_logo_fade + 1.0f;
    Mat4 echo = scaled(first, first, 5.0f * g_logo_fade + 1.0f);
    echo.rotate_degrees(0.0f, g_logo_angle, 0.0f);
    // About 5 frames in 100 come in here. The halved draw gives 0, 0 or 1, so only about a third
    // of those really shift the echo, by one unit.
    if (game_rand_mod(100) < 5) {
        const int jolt = game_rand_mod(3) / 2;
        echo.translate(static_cast<float>(jolt), 0.0f, 0.0f);
    }
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    draw_tube_layer(echo, g_logo_fade, 1.0f, 0.5f, 1.0f);

    // The second echo starts 5 times as large, at half the first one's opacity.
    const float second = 4.0f * g_logo_fade + 1.0f;
    Mat4 far_echo = scaled(second, second, second);
    far_echo.rotate_degrees(0.0f, g_logo_angle, 0.0f);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    draw_tube_layer(far_echo, g_logo_fade * 0.5f, 1.0f, 0.1f, 0.1f);
}

void draw_shafts()
{
    Renderer& r = renderer();
    Mat4 world;
    world.rotate_degrees(0.0f, g_logo_angle, 0.0f);
    r.set_world(world);
    VertexBufferContainer& c = g_logo_shaft_container;
    c.set_effect_world("WORLD");
    c.set_effect_view_projection("VIEWPROJ");
    c.bind_effect_texture("tex", g_logo_light_texture);
    c.set_effect_vector("Light", 0.0f, 0.0f, 25.0f);
    c.set_effect_scalar("Decal", 0.2f);
    // The shaft length falls with the fade, from 3 to 0.
    c.set_effect_scalar("longueur", 3.0f * g_logo_fade);
    draw_container(c);
    r.set_state(StateCategory::Depth, DepthCode::Off);
}

// Advances the turn, then the closing; true once both have run out.
bool advance_timeline(float step)
{
    // The turn takes 144 whole steps and the closing 64. As logo_intro_frame halves the time
    // factor, that is 288 and 128 frames at a factor of 1.
    if (g_logo_angle > 0.0f) {
        g_logo_angle -= 5.0f * step;
        // Dividing by 720 gives a fade of 1 at the start, 0.5 after one turn and 0 at the end.
        g_logo_fade = g_logo_angle * 0.0013888889f;
        // The eye backs away from z -0.1 to about -3.1. It never reaches the origin, where
        // draw_frame would have no direction to look in.
        g_logo_eye = {0.0f, 0.0f, 3.0f * g_logo_fade - 3.1f};
        if (g_logo_fade < 0.0f)
            g_logo_fade = 0.0f;
        if (g_logo_angle < 0.0f)
            g_logo_angle = 0.0f;
        // Even the step that brings the angle to 0 returns false, so the closing begins with the
        // next frame.
        return false;
    }
    if (g_logo_closing > 0.0f) {
        g_logo_closing -= 4.0f * step;
        if (g_logo_closing < 0.0f)
            g_logo_closing = 0.0f;
        return false;
    }
    return true;
}

// Needs a frame opened by begin_frame, and ends and presents it itself. advance_timeline must have
// run before, as it places the eye.
void draw_frame(float step)
{
    Renderer& r = renderer();
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.clear();
    Mat4 view;
    // The eye's negated position is the look direction, so the view stays on the origin.
    view.set_look(g_logo_eye.x, g_logo_eye.y, g_logo_eye.z, -g_logo_eye.x, -g_logo_eye.y, -g_logo_eye.z, 0.0f);
    r.set_perspective();
    presentation_set_view(r, view);

    set_disc_centre(g_logo_fade, g_logo_fade, g_logo_fade, g_logo_fade);
    Mat4 far_glow = scaled(3.0f * g_logo_fade, 3.0f * g_logo_fade, 3.0f * g_logo_fade);
    far_glow.translate(0.0f, 0.0f, 25.0f);
    draw_glow(far_glow);
    // Undoes what draw_glow left behind before the stars and tubes are drawn.
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::On);

    logo_stars_draw(step);
    draw_tubes();
    draw_shafts();

    set_disc_centre(g_logo_fade, g_logo_fade, g_logo_fade, g_logo_fade * 0.5f);
    Mat4 near_glow = scaled(5.0f * g_logo_fade, 5.0f * g_logo_fade, 5.0f * g_logo_fade);
    near_glow.translate(0.0f, 0.0f, 0.5f);
    draw_glow(near_glow);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);

    // Drawn over the whole picture once the turn has ended: a closing of 256 leaves it clear, 128
    // half dark and 0 black.
    if (g_logo_angle <= 0.0f) {
        r.set_state(StateCategory::Stage0Op, StageCode::Off);
        r.draw_quad_2d_alpha(0.0f, 0.0f, static_cast<float>(r.width), static_cast<float>(r.height), 0.0f, 0.0f,
                             1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f - g_logo_closing / 256.0f);
    }
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.end_frame();
    r.present();
}

} // namespace

void logo_attach_effect(VertexBufferContainer& container, const char* script)
{
    container.attach_shader_script(script);
}

void logo_ring_build()
{
    VertexBufferContainer& disc = g_logo_glow_disc;
    disc.set_renderer(&renderer());
    disc.flags = CONTAINER_POSITION | CONTAINER_COLOR3;
    // 33 vertices, the centre and 32 on the rim, and 96 indices for 32 triangles.
    disc.create(DISC_RIM + 1, 3 * DISC_RIM);
    disc.lock_vertices();
    disc.set_position(0, 0.0f, 0.0f, 0.0f);
    disc.set_color4(0, 1.0f, 1.0f, 1.0f, 1.0f);
    for (int k = 1; k <= DISC_RIM; ++k) {
        // Vertex 1 lies at angle 0 and vertex 9 a quarter turn on.
        const float angle = static_cast<float>(k - 1) * 2.0f * MATH_PI / DISC_RIM;
        disc.set_position(k, std::cos(angle), std::sin(angle), 0.0f);
        disc.set_color4(k, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    disc.unlock_vertices();
    disc.lock_indices();
    // Triangle t joins the centre with rim vertices t + 1 and t + 2. The remainder closes the
    // circle: t = 31 goes from vertex 32 back to vertex 1.
    for (int t = 0; t < DISC_RIM; ++t)
        disc.set_triangle(t, (t + 1) % DISC_RIM + 1, 0, t + 1);
    disc.unlock_indices();
}

void logo_stars_init()
{
    for (Vec3& star : g_logo_stars) {
        const int z = game_rand_mod(1000);
        const int y = game_rand_mod(1000);
        const int x = game_rand_mod(1000);
        // Draws of 0 to 999 spread each coordinate from -3 to just under 3, the same depth range
        // logo_stars_draw keeps.
        star = {(x - 500) * 0.006f, (y - 500) * 0.006f, (z - 500) * 0.006f};
    }
}

void logo_stars_draw(float step)
{
    Renderer& r = renderer();
    for (Vec3& star : g_logo_stars) {
        star.z -= step * 0.1f;
        // A star that passes -3 comes back at the far side: -3.05 becomes 2.95.
        if (star.z < -3.0f)
            star.z += 6.0f;
        float brightness = 1.0f;
        if (star.z >= 0.0f) {
            // Stars come up out of the dark: nothing at z 3, half at 1.5, full brightness from 0
            // on.
            brightness = 1.0f - star.z * 0.33333334f;
            if (brightness < 0.0f)
                brightness = 0.0f;
        }
        set_disc_centre(0.8f * brightness, 0.9f * brightness, brightness, brightness);
        Mat4 world = scaled(0.02f, 0.02f, 0.02f);
        world.translate(star.x, star.y, star.z);
        draw_glow(world);
        r.set_state(StateCategory::Blend, BlendCode::Off);
    }
}

void logo_intro_build()
{
    Renderer& r = renderer();
    // Set again here, like the fade and the angle below, so that a second build starts the intro
    // from the beginning.
    g_logo_closing = 256.0f;
    set_reference_axis(0.0f, -1.0f, 0.0f);
    r.projection_distance = static_cast<float>((r.width * 768) / 1024);

    logo_strokes_read();
    logo_ring_build();
    g_logo_tube_mesh = logo_tube_mesh_build(8, 0.05f);
    logo_stars_init();

    for (int part = 0; part < 3; ++part) {
        g_logo_tube_mesh->extract_material_into(g_logo_tube_parts[part], part);
        VertexBufferContainer& c = g_logo_tube_containers[part];
        c.set_renderer(&r);
        c.fill_from_object(g_logo_tube_parts[part], TUBE_FLAGS);
        logo_attach_effect(c, ENV_COLOR_SCRIPT);
    }

    r.near_clip = 0.1f;
    r.far_clip = 5.0f;
    // Set before the four pictures are loaded, as the option applies to textures made after it.
    r.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOff);
    for (int k = 0; k < 3; ++k)
        g_logo_env_textures[k] = presentation_add_texture(r, LOGO_PICTURES[k]);
    g_logo_light_texture = presentation_add_texture(r, LOGO_PICTURES[3]);

    g_logo_fade = 1.0f;
    g_logo_angle = 720.0f;

    g_logo_shaft_container.set_renderer(&r);
    // The shafts come from the edges of the whole tube mesh, not from its three parts, so the mesh
    // must still exist here.
    g_logo_shaft_container.build_edge_quads(*g_logo_tube_mesh, TUBE_FLAGS);
    logo_attach_effect(g_logo_shaft_container, EDGE_EXTRUSION_SCRIPT);
    // Keeps the building time out of the first frame's step.
    timer_reset();
}

bool logo_intro_frame()
{
    const float step = timer_frame_factor() * 0.5f;
    set_reference_axis(0.0f, -1.0f, 0.0f);
    if (!app_pump_message()) {
        // The window was closed: end here and leave the quit for the caller.
        PostQuitMessage(0);
        return true;
    }
    // The timeline moves even when no frame can be opened, so the intro still runs out while the
    // device is lost.
    const bool ended = advance_timeline(step);
    if (renderer().begin_frame())
        draw_frame(step);
    return ended;
}

void logo_intro_free()
{
    Renderer& r = renderer();
    // The renderer keeps a pointer to the container drawn last. It is cleared before the release
    // so that it does not point to freed buffers.
    if (r.current_container == &g_logo_shaft_container || r.current_container == &g_logo_glow_disc)
        r.current_container = nullptr;
    for (VertexBufferContainer& c : g_logo_tube_containers)
        if (r.current_container == &c)
            r.current_container = nullptr;
    g_logo_shaft_container.release();
    if (g_logo_tube_mesh) {
        g_logo_tube_mesh->destroy();
        delete g_logo_tube_mesh;
        // Set to null so that a second call does not delete the mesh again.
        g_logo_tube_mesh = nullptr;
    }
    g_logo_glow_disc.release();
    for (int part = 0; part < 3; ++part) {
        g_logo_tube_parts[part].destroy();
        g_logo_tube_containers[part].release();
    }
    for (int& id : g_logo_env_textures) {
        // Only textures that were really given a number are deleted, and the number is then reset
        // for the next build.
        if (id != TEXTURE_NONE)
            r.delete_texture(id);
        id = TEXTURE_NONE;
    }
    if (g_logo_light_texture != TEXTURE_NONE)
        r.delete_texture(g_logo_light_texture);
    g_logo_light_texture = TEXTURE_NONE;
}
