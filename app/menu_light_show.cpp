// The light show behind the menus: pulses driven by the music meter, drawn into
// a small target, accumulated with a zooming trail in two feedback targets and
// shown on a slowly turning sphere around the camera.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/menu_backdrop.h"
#include "app/presentation_camera.h"
#include "engine/core/math3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "sound/music_player.h"

BackdropGlowState g_glow_state;
int g_glow_target = RenderTargetCode::BackBuffer;
Object3D g_glow_sphere;
VertexBufferContainer g_glow_sphere_container;

namespace {

constexpr int GLOW_TEXTURE_SIZE = 32;
// Vertex uv, face uv, position and the colour with its alpha (0xA5 in the
// Direct3D 9 form, 0x87 in the Direct3D 8 form).
constexpr int SPHERE_FLAGS = 0x80 | 0x04 | 0x01 | CONTAINER_COLOUR_WITH_ALPHA;
constexpr int PULSE_TARGET = 0;

// Louder music gives a lower level: meter 0 gives 100, 3276 gives 1 (3276000 / 32767 is 99 in
// integers) and 32767 gives -900.
int meter_level(int meter) { return 100 - (1000 * meter) / 32767; }

void select_target(Renderer& r, int t) { r.set_state(StateCategory::RenderTarget, RenderTargetCode::SecondaryBase + t); }

// Negative texture ids stand for the secondary targets: target 0 is bound as -1, target 2 as -3.
void bind_target(Renderer& r, int t) { r.bind_texture(-1 - t); }

void quad(Renderer& r, float x, float y, float w, float h, float red, float green, float blue)
{
    r.draw_quad_2d(x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, red, green, blue);
}

void quad(Renderer& r, float x, float y, float w, float h, BackdropColour c)
{
    quad(r, x, y, w, h, c.red, c.green, c.blue);
}

// Moves a pulse by its step when the change is small, else turns it back.
void move_pulse(int& pulse, int& step, int change, int low, int top)
{
    // A large change only flips the direction and leaves the pulse where it is for this run.
    // Otherwise it steps and is held at the ends: with top 85, a pulse at 85 and step 5 reaches
    // 90, is put back to 85 and leaves with step -5 on the next small change.
    if (change >= low) {
        step = -step;
        return;
    }
    pulse += step;
    if (pulse < 0) {
        pulse = 0;
        step = -step;
    } else if (pulse > top) {
        pulse = top;
        step = -step;
    }
}

} // namespace

void backdrop_glow_create()
{
    Renderer& r = g_renderer;
    std::vector<uint8_t> white(GLOW_TEXTURE_SIZE * GLOW_TEXTURE_SIZE * 4, 255);
    r.create_texture(GLOW_WHITE_TEXTURE, GLOW_TEXTURE_SIZE, GLOW_TEXTURE_SIZE, white.data(), GLOW_TEXTURE_SIZE,
                     GLOW_TEXTURE_SIZE, 0);
    std::vector<uint8_t> falloff(white.size());
    for (int j = -16; j < 16; ++j)
        for (int i = -16; i < 16; ++i) {
            // Brightness falls by 15 per texel of distance from the middle: 240 at the centre, 120
            // at 8 texels, 0 at 16. The corners lie further out and would go negative, hence the
            // clamp before the cast to a byte.
            float v = (16.0f - std::sqrt(static_cast<float>(i * i + j * j))) * 15.0f;
            v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
            const size_t at = (static_cast<size_t>(j + 16) * GLOW_TEXTURE_SIZE + (i + 16)) * 4;
            for (int c = 0; c < 4; ++c)
                falloff[at + c] = static_cast<uint8_t>(v);
        }
    r.create_texture(GLOW_FALLOFF_TEXTURE, GLOW_TEXTURE_SIZE, GLOW_TEXTURE_SIZE, falloff.data(), GLOW_TEXTURE_SIZE,
                     GLOW_TEXTURE_SIZE, 0);

    g_glow_sphere.destroy();
    g_glow_sphere.make_sphere(10.0f, 32, 1);
    for (int v = 0; v < g_glow_sphere.vertex_count; ++v)
        g_glow_sphere.vertices[v].colour = {1.0f, 1.0f, 1.0f, 1.0f};
    g_glow_sphere_container.set_renderer(&r);
    g_glow_sphere_container.fill_from_object(g_glow_sphere, SPHERE_FLAGS);
}

void backdrop_glow_free()
{
    Renderer& r = g_renderer;
    r.delete_texture(GLOW_WHITE_TEXTURE);
    r.delete_texture(GLOW_FALLOFF_TEXTURE);
    // The renderer must not keep pointing at a container that is about to be released.
    if (r.current_container == &g_glow_sphere_container)
        r.current_container = nullptr;
    g_glow_sphere_container.release();
    g_glow_sphere.destroy();
}

void backdrop_glow_render(float step)
{
    Renderer& r = g_renderer;
    if (!r.targets_enabled)
        return;
    BackdropGlowState& g = g_glow_state;

    r.near_clip = 1.0f;
    r.far_clip = 100.0f;
    // The eye sits 4 units from the centre, at about (0, -0.78, -3.92), and looks back through it,
    // so the picture is seen from inside the sphere.
    const float tilt = -MATH_PI / 16.0f;
    const float ex = 4.0f * std::cos(tilt) * std::sin(MATH_PI);
    const float ey = 4.0f * std::sin(tilt);
    const float ez = 4.0f * std::cos(tilt) * std::cos(MATH_PI);
    Mat4 view;
    view.set_look(ex, ey, ez, -ex, -ey, -ez, 0.0f);
    r.set_perspective();
    presentation_set_view(r, view);

    g_music_level_meter = 1;
    g.spin += g.spin_speed * step;
    g.left_level = meter_level(g_music_meter_left.load());
    g.right_level = meter_level(g_music_meter_right.load());
    // Both comparison values come from the last run's levels, so they are worked out before those
    // are overwritten further down.
    const int previous_mean = (g.previous_right + g.previous_left) / 2;
    const int previous_half = g.previous_left / 2;
    const int level = (g.left_level + g.right_level) / 2;
    // The new level weighs as much as all earlier ones together: a mean of 10 and a level of -200
    // give -95. A negative mean stands for loud music and raises the thresholds, so a change of 60
    // is then a flash, where in quiet music it would be a strong beat.
    g.smoothed = (g.smoothed + level) / 2;
    const int low = g.smoothed < 0 ? 30 : 10;
    const int high = g.smoothed < 0 ? 90 : 40;
    const int change_a = std::abs(level - previous_mean);
    const int change_b = std::abs(level - previous_half);
    const bool flashing = low < change_b && change_b < high;
    const bool strong_beat = change_b > high;

    // The pulse picture.
    select_target(r, PULSE_TARGET);
    r.clear();
    r.bind_texture(GLOW_WHITE_TEXTURE);
    quad(r, 0.0f, 0.0f, static_cast<float>(r.width), static_cast<float>(r.height), GLOW_GROUND);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    const int s = r.target_size_base / 2;
    const float fs = static_cast<float>(s);
    r.bind_texture(GLOW_FALLOFF_TEXTURE);
    move_pulse(g.pulse_a, g.pulse_a_step, change_a, low, 2 * s / 3);
    quad(r, 0.0f, static_cast<float>(g.pulse_a), fs, fs / 2.0f, GLOW_PULSE_A);
    move_pulse(g.pulse_b, g.pulse_b_step, change_b, low, 2 * s / 3);
    quad(r, static_cast<float>(g.pulse_b), 0.0f, fs / 2.0f, fs, GLOW_PULSE_B);
    // The flash fills the square on its first run and is then inset by another 0.025 of it on each
    // side per run, so at 0.25 it covers the middle half. One run without a flash starts it over.
    if (flashing) {
        quad(r, fs * g.flash, fs * g.flash, fs * (1.0f - 2.0f * g.flash), fs * (1.0f - 2.0f * g.flash), GLOW_FLASH);
        g.flash += 0.025f;
    } else {
        g.flash = 0.0f;
    }
    if (strong_beat) {
        quad(r, 0.0f, 0.0f, fs, fs, GLOW_BEAT);
        quad(r, -fs / 2.0f, -fs / 2.0f, 2.0f * fs, 2.0f * fs, GLOW_BEAT);
    }
    g.previous_left = g.left_level;
    g.previous_right = g.right_level;

    // The trail: last run's picture enlarged 1.6 times at 30 %, plus the pulses.
    const int receiving = g.accumulate_in_second ? 2 : 1;
    // Targets 1 and 2 swap roles each run, 3 - 2 = 1 and 3 - 1 = 2, so the picture being read is
    // never the one being drawn.
    const int trail = 3 - receiving;
    g.accumulate_in_second = !g.accumulate_in_second;
    const float t = static_cast<float>(r.target_size_base);
    select_target(r, receiving);
    r.clear();
    bind_target(r, trail);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    // The offset of -0.3 keeps the enlargement centred, so older pulses drift outwards while
    // fading to 30 %, 9 % and 2.7 % over successive runs.
    r.draw_quad_2d_alpha(-0.3f * t, -0.3f * t, 1.6f * t, 1.6f * t, 0.0f, 0.0f, 1.0f, 1.0f, 0.3f, 0.3f, 0.3f, 1.0f);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    bind_target(r, PULSE_TARGET);
    quad(r, 0.0f, 0.0f, t, t, 1.0f, 1.0f, 1.0f);

    r.set_state(StateCategory::RenderTarget, g_glow_target);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.set_state(StateCategory::Lighting, LightingCode::Off);
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    r.set_state(StateCategory::Stage1Op, StageCode::Off);
    // The fresh picture can serve as a texture now that drawing has moved on to g_glow_target.
    bind_target(r, receiving);
    Mat4 world;
    world.rotate_radians(g.spin, 0.0f, 0.0f);
    r.set_world(world);
    r.current_container = &g_glow_sphere_container;
    r.draw_current_container();

    const float w = static_cast<float>(r.target_width());
    const float h = static_cast<float>(r.target_height());
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    r.bind_texture(GLOW_FALLOFF_TEXTURE);
    // g.flash has already been advanced, so this copy is inset one step more than the one in the
    // pulse picture.
    if (flashing)
        quad(r, w * g.flash, h * g.flash, w * (1.0f - 2.0f * g.flash), h * (1.0f - 2.0f * g.flash), GLOW_FLASH);
    if (strong_beat) {
        quad(r, 0.0f, 0.0f, w, h, GLOW_BEAT);
        quad(r, -w / 2.0f, -h / 2.0f, 2.0f * w, 2.0f * h, GLOW_HALO);
        // The turn shows from the next run, as g.spin has already been advanced in this one.
        g.spin_speed = -g.spin_speed;
    }
    // Otherwise the sphere's depth could hide what is drawn next.
    r.clear_depth();
}
