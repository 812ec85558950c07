#include "app/end_message.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "app/presentation_camera.h"
#include "app/presentation_textures.h"
#include "engine/core/frame_timer.h"
#include "engine/core/math3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/effect_meshes.h"
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "game/enemy_types.h"
#include "game/main_description.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "media/text/text_generator.h"

const char* g_end_message_text = nullptr;
int g_end_message_generator = 0;
float g_end_time = 0.0f;
float g_end_roll = 0.0f;
VertexBufferContainer g_end_triangle;
EndFlyer g_end_flyers[END_FLYER_COUNT];
OrbitPoint g_end_orbits[END_ORBIT_COUNT];

namespace {

constexpr int MESSAGE_GLOW_TARGET = RenderTargetCode::SecondaryBase + 1;
constexpr int MESSAGE_BLUR_TARGET = RenderTargetCode::SecondaryBase + 2;
constexpr const char* MESSAGE_FONT = "data/gfx/fontes/qev.fnt";
constexpr float GROUP_COLOURS[3][4] = {{0.0f, 0.7f, 1.0f, 1.0f}, {1.0f, 0.7f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

struct GlowDisc {
    float r, g, b, a;
    float x, y, z;
    float scale;
};
constexpr GlowDisc BLOOM_DISCS[5] = {
    {0.2f, 0.2f, 0.2f, 0.5f, 0.0f, 0.0f, 1.0f, 0.4f},   {0.7f, 0.4f, 0.0f, 0.5f, 0.2f, -0.2f, 1.0f, 0.3f},
    {0.7f, 0.3f, 0.7f, 0.5f, 0.3f, 0.2f, 1.0f, 0.3f},   {0.7f, 0.4f, 0.2f, 0.5f, -0.4f, 0.1f, 1.0f, 0.2f},
    {0.2f, 0.7f, 0.7f, 0.5f, -0.5f, -0.1f, 1.0f, 0.2f},
};

Renderer& renderer() { return g_renderer; }

void draw_container(VertexBufferContainer& container)
{
    renderer().current_container = &container;
    renderer().draw_current_container();
}

// A soft-edged triangle seen from both sides: white inside, clear outside.
void build_triangle()
{
    EffectGeometry geometry;
    const float s = 0.8660254f;
    geometry.positions = {{0.0f, -1.0f, 0.0f}, {s, 0.5f, 0.0f},       {-s, 0.5f, 0.0f},
                          {0.0f, -4.0f, 0.0f}, {3.4641016f, 2.0f, 0.0f}, {-3.4641016f, 2.0f, 0.0f}};
    const Vec4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    const Vec4 clear = {0.0f, 0.0f, 0.0f, 0.0f};
    geometry.colours = {white, white, white, clear, clear, clear};
    geometry.triangles = {{0, 1, 2}, {0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}, {2, 5, 3}, {2, 3, 0},
                          {0, 2, 1}, {0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}, {2, 3, 5}, {2, 0, 3}};
    g_end_triangle.set_renderer(&renderer());
    effect_container_fill(g_end_triangle, geometry);
}

float random_centred(int range, int half) { return static_cast<float>(game_rand_mod(range) - half); }

// Three draws in the order z, y, x.
Vec3 random_triple(int range, int half, float scale)
{
    const float z = random_centred(range, half) * scale;
    const float y = random_centred(range, half) * scale;
    const float x = random_centred(range, half) * scale;
    return {x, y, z};
}

void place_flyers()
{
    for (int i = 0; i < END_FLYER_COUNT; ++i) {
        EndFlyer& f = g_end_flyers[i];
        const float z = static_cast<float>(game_rand_mod(100));
        const float y = random_centred(100, 50);
        const float x = random_centred(100, 50);
        f.position = {x, y, z};
        f.velocity = random_triple(100, 50, 0.002f);
        f.angles = random_triple(360, 0, 1.0f);
        f.spin = random_triple(360, 180, 0.011111111f);
        f.type = g_enemy_type_count > 0 ? i % g_enemy_type_count : 0;
        f.morph = static_cast<float>(game_rand_mod(100)) * 0.01f;
        f.morph_speed = 1.0f;
    }
}

float flyer_shade(const EndFlyer& flyer)
{
    float depth = flyer.position.z * 0.02f;
    depth = depth < 0.0f ? 0.0f : (depth > 1.0f ? 1.0f : depth);
    return 1.0f - depth;
}

// One enemy model at the flyer's place, morphed where the type has a second
// frame of the same size. Nothing without enemy types.
void draw_flyer(const EndFlyer& flyer, float shade)
{
    Renderer& r = renderer();
    if (flyer.type < 0 || flyer.type >= g_enemy_type_count || flyer.type >= ENEMY_TYPE_LIMIT)
        return;
    Object3D* frame0 = g_enemy_models[flyer.type][0];
    Object3D* frame1 = g_enemy_models[flyer.type][1];
    if (!frame0)
        return;
    Mat4 rotation;
    rotation.rotate_degrees(flyer.angles.x, flyer.angles.y, flyer.angles.z);
    Mat4 world = rotation;
    world.scale(7.0f, 7.0f, 7.0f);
    world.translate(flyer.position.x, flyer.position.y, flyer.position.z);
    r.set_world(world);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    VertexBufferContainer& container = g_enemy_containers[flyer.type];
    container.update_env_map_scaled(rotation, *frame0, shade);
    if (frame1 && frame1->vertex_count == frame0->vertex_count)
        container.morph(*frame0, *frame1, flyer.morph);
    r.bind_texture(END_PHONG_TEXTURE);
    r.set_state(StateCategory::Stage1Op, StageCode::Modulate);
    r.bind_texture_stage1(frame0->stage1_texture);
    draw_container(container);
}

void draw_orbit_triangles()
{
    Renderer& r = renderer();
    for (const OrbitPoint& point : g_end_orbits) {
        const float* colour = GROUP_COLOURS[point.group];
        g_end_triangle.lock_vertices();
        for (int v = 0; v < 3; ++v)
            g_end_triangle.set_color4(v, colour[0], colour[1], colour[2], colour[3]);
        g_end_triangle.unlock_vertices();
        const Vec3& p = point.position;
        Mat4 world;
        world.apply_frame(p.x, p.y, p.z, 0.0f, -1.0f, -1.0f);
        world.translate(p.x, p.y, p.z);
        r.set_world(world);
        draw_container(g_end_triangle);
    }
}

void draw_glow_disc(const GlowDisc& disc)
{
    Renderer& r = renderer();
    g_glow_disc.lock_vertices();
    g_glow_disc.set_color4(0, disc.r, disc.g, disc.b, disc.a);
    g_glow_disc.unlock_vertices();
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    Mat4 world;
    world.scale(disc.scale, disc.scale, disc.scale);
    world.apply_frame(disc.x, disc.y, disc.z, 0.0f, 0.0f, 1.0f);
    r.set_world(world);
    draw_container(g_glow_disc);
}

// The glowing parts drawn again into a target, blurred, and added over the frame.
void draw_bloom()
{
    Renderer& r = renderer();
    r.set_state(StateCategory::Dither, 0);
    r.set_state(StateCategory::RenderTarget, MESSAGE_GLOW_TARGET);
    r.set_state(StateCategory::SecondaryTargets, SecondaryTargetCode::ScreenAspectOn);
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.clear();
    r.set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
    for (int i = 0; i < END_FLYERS_DRAWN; ++i) {
        const float shade = flyer_shade(g_end_flyers[i]);
        if (shade > 0.3f)
            draw_flyer(g_end_flyers[i], shade);
    }
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    draw_orbit_triangles();
    for (const GlowDisc& disc : BLOOM_DISCS)
        draw_glow_disc(disc);

    r.set_state(StateCategory::SecondaryTargets, SecondaryTargetCode::ScreenAspectOff);
    r.set_state(StateCategory::RenderTarget, MESSAGE_BLUR_TARGET);
    r.clear();
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    r.bind_texture(-2);
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    const float size = static_cast<float>(r.target_size_base);
    for (int i = 0; i < 3; ++i) {
        const float a = (1.0f - static_cast<float>(i) * 0.33333334f) * 0.2f;
        const float s = static_cast<float>(i) / 128.0f;
        r.draw_quad_2d_alpha(0.0f, 0.0f, size, size, s, s, 1.0f, 1.0f, a, a, a, 1.0f);
        r.draw_quad_2d_alpha(0.0f, 0.0f, size, size, 0.0f, s, 1.0f - s, 1.0f, a, a, a, 1.0f);
        r.draw_quad_2d_alpha(0.0f, 0.0f, size, size, s, 0.0f, 1.0f, 1.0f - s, a, a, a, 1.0f);
        r.draw_quad_2d_alpha(0.0f, 0.0f, size, size, 0.0f, 0.0f, 1.0f - s, 1.0f - s, a, a, a, 1.0f);
    }

    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.set_state(StateCategory::RenderTarget, RenderTargetCode::BackBuffer);
    r.set_state(StateCategory::Dither, 1);
    r.bind_texture(-3);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    r.draw_quad_2d(0.0f, 0.0f, static_cast<float>(r.width), static_cast<float>(r.height), 0.0f, 0.0f, 1.0f, 1.0f,
                   1.0f, 1.0f, 1.0f);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::On);
}

TextGenerator& message_generator()
{
    const int index = g_end_message_generator == 1 ? 1 : 0;
    return g_message_generators[index];
}

void draw_text(int full)
{
    Renderer& r = renderer();
    Mat4 world;
    world.rotate_degrees(90.0f + 40.0f * std::sin(g_end_time), 35.0f, 20.0f * std::sin(g_end_time / 2.0f));
    world.scale(0.125f, 0.125f, 0.125f);
    world.translate(end_message_text_x(g_end_message_text), 0.0f, 0.7f);
    r.set_world(world);
    TextGenerator& generator = message_generator();
    generator.draw_string();
    if (!full)
        return;
    VertexBufferContainer* streaks = generator.prepare_shadow_container();
    if (!streaks)
        return;
    streaks->set_effect_scalar("decal", 0.0f);
    streaks->set_effect_scalar("longueur", 0.25f);
    streaks->bind_effect_texture("tex", END_LOGO_TEXTURE);
    streaks->set_effect_vector("light", 0.0f, 0.0f, 3.0f);
    draw_container(*streaks);
}

} // namespace

float end_message_text_x(const char* text) { return text && std::strlen(text) > 12 ? 0.15f : 0.05f; }

void end_flyer_step(EndFlyer& flyer, float step)
{
    flyer.morph += step * flyer.morph_speed * 0.05f;
    if (flyer.morph > 1.0f) {
        flyer.morph = 1.0f;
        flyer.morph_speed = -flyer.morph_speed;
    } else if (flyer.morph < 0.0f) {
        flyer.morph = 0.0f;
        flyer.morph_speed = -flyer.morph_speed;
    }
    flyer.angles.x += step * flyer.spin.x;
    flyer.angles.y += step * flyer.spin.y;
    flyer.angles.z += step * flyer.spin.z;
    flyer.position.x += step * flyer.velocity.x;
    flyer.position.y += step * flyer.velocity.y;
    flyer.position.z += step * flyer.velocity.z;
    for (float* edge : {&flyer.position.x, &flyer.position.y}) {
        if (*edge > 50.0f)
            *edge = -50.0f;
        else if (*edge < -50.0f)
            *edge = 50.0f;
    }
    if (flyer.position.z > 50.0f)
        flyer.position.z = 0.0f;
    else if (flyer.position.z < 0.0f)
        flyer.position.z = 50.0f;
}

void end_orbits_place(const Mat4& view)
{
    for (int j = 0; j < 64; ++j) {
        const float a = static_cast<float>(j) * MATH_PI / 32.0f + 3.0f * g_end_roll;
        const float c = std::cos(a);
        const float s = std::sin(a);
        g_end_orbits[j] = {{16.0f * c, 10.0f * c, 50.0f * s}, {}, 2};
        g_end_orbits[64 + j] = {{25.0f * c, 5.0f * s, 25.0f * s}, {}, 1};
        g_end_orbits[128 + j] = {{0.0f, 50.0f * c, 100.0f * s}, {}, 0};
    }
    for (OrbitPoint& point : g_end_orbits)
        transform_point(point.view_position, point.position, view);
    for (int i = 0; i < END_ORBIT_COUNT; ++i)
        for (int j = i + 1; j < END_ORBIT_COUNT; ++j)
            if (g_end_orbits[i].view_position.z < g_end_orbits[j].view_position.z)
                std::swap(g_end_orbits[i], g_end_orbits[j]);
}

void end_message_build()
{
    const int texts[2] = {END_GAME_OVER_TEXT, END_ALL_DONE_TEXT};
    for (int k = 0; k < 2; ++k) {
        TextGenerator& generator = g_message_generators[k];
        generator.init();
        generator.set_renderer(&g_renderer);
        for (int layer = 1; layer <= 4; ++layer)
            generator.configure(layer, 2, END_CHROME_TEXTURE);
        generator.configure(0, 0, END_LOGO_TEXTURE);
        generator.set_param(9, 1);
        generator.set_param(7, 120);
        generator.set_param(6, 100);
        generator.set_param(10, 800);
        generator.load_font(MESSAGE_FONT);
        generator.build_string(ui_text(texts[k]));
    }
}

void end_message_setup(const char* text, int generator)
{
    Renderer& r = renderer();
    g_end_message_text = text;
    g_end_message_generator = generator;
    g_end_time = 0.0f;
    const std::vector<uint8_t> white(32 * 32 * 4, 255);
    r.create_texture(END_WHITE_TEXTURE, 32, 32, white.data(), 32, 32, 0);
    presentation_create_texture(r, END_LOGO_TEXTURE, "data/gfx/fontes/logo.png", 0, 0);
    presentation_create_texture(r, END_CHROME_TEXTURE, "data/gfx/fontes/chrome.png", 0, 0);
    build_triangle();
    place_flyers();
    presentation_create_texture(r, END_PHONG_TEXTURE, "data/gfx/divers/PHONG.PNG", 256, 0);
}

void end_message_draw(int full)
{
    Renderer& r = renderer();
    const float step = timer_frame_factor();
    set_reference_axis(0.0f, -1.0f, 0.0f);
    r.near_clip = 0.1f;
    r.far_clip = 250.0f;
    r.set_perspective();
    Mat4 view;
    view.set_look(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, g_end_roll);
    presentation_set_view(r, view);
    g_end_roll += 0.01f;
    g_end_time += step * 0.1f;

    r.set_state(StateCategory::Stage0Op, StageCode::Modulate);
    r.set_state(StateCategory::Stage1Op, StageCode::Add);
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.bind_texture(END_WHITE_TEXTURE);
    if (full)
        r.draw_quad_2d(0.0f, 0.0f, static_cast<float>(r.width), static_cast<float>(r.height), 0.0f, 0.0f, 1.0f,
                       1.0f, 0.0f, 0.01f, 0.04f);
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::On);

    end_orbits_place(view);
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
    for (int i = 0; i < END_FLYERS_DRAWN; ++i) {
        EndFlyer& flyer = g_end_flyers[i];
        draw_flyer(flyer, flyer_shade(flyer));
        end_flyer_step(flyer, step);
    }
    r.set_state(StateCategory::Blend, BlendCode::Alpha);

    if (full) {
        draw_orbit_triangles();
        draw_glow_disc({1.0f, 1.0f, 1.0f, 0.9f, 0.0f, 0.0f, 1.0f, 0.4f});
        // Without secondary targets there is nothing to bloom into.
        if (r.targets_enabled)
            draw_bloom();
    }
    draw_text(full);
    // The end screens' texts are drawn over the message: stage 1, added or
    // modulating above, would colour their glyphs with its texture.
    r.set_state(StateCategory::Stage1Op, StageCode::Off);
}

void end_message_free()
{
    Renderer& r = renderer();
    if (r.current_container == &g_end_triangle)
        r.current_container = nullptr;
    g_end_triangle.release();
    for (int id : {END_PHONG_TEXTURE, END_WHITE_TEXTURE, END_LOGO_TEXTURE, END_CHROME_TEXTURE})
        r.delete_texture(id);
    r.near_clip = 10.0f;
    r.far_clip = 100000.0f;
}
