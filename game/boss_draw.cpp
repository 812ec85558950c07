// Drawing the boss.
#include "game/boss_draw.h"

#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/boss.h"
#include "game/effect_meshes.h"
#include "game/field_drawing_constants.h"
#include "game/game_state.h"

namespace {

// One satellite's fields of the boss record.
struct Satellite {
    float x, y, w, radius;
    int32_t energy;
    // A reference, unlike the copied numbers beside it: when env_map_flashed lowers the counter,
    // the change lands in the boss record itself and is still there next frame.
    int32_t& flash;
    Object3D* const* shapes;
    VertexBufferContainer& container;
    int texture;
};

// Index 0 gives the first satellite and any other index the second. The energy is a copy taken at
// the call, so the result serves for one frame's drawing.
Satellite satellite(Boss& b, int k)
{
    if (k == 0)
        return {b.sat1_x, b.sat1_y, b.sat1_w, b.sat1_radius, b.NRJSAT1, b.sat1_flash, g_boss_sat_planes[0],
                g_boss_sat1, BOSS_SAT1_TEXTURE};
    return {b.sat2_x, b.sat2_y, b.sat2_w, b.sat2_radius, b.NRJSAT2, b.sat2_flash, g_boss_sat_planes[1], g_boss_sat2,
            BOSS_SAT2_TEXTURE};
}

bool satellite_shown(const Boss& b, int k, const Satellite& s)
{
    // NBSATS is compared with a zero-based index: with NBSATS at 1, satellite 0 passes and
    // satellite 1 does not. A satellite also vanishes with the body, even if it has energy left.
    return b.NBSATS > k && b.NRJ > 0 && s.energy > 0;
}

void shadow_draw(Renderer& r, float scale, float x, float y)
{
    // Scale comes before translation, so the position and SHADOW_OFFSET are not multiplied by the
    // radius.
    Mat4 m;
    m.scale(scale, scale, scale);
    m.translate(x + SHADOW_OFFSET, y + SHADOW_OFFSET, FIELD_Z);
    r.set_view_matrix(m);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.current_container = &g_shadow_disc;
    r.draw_current_container();
}

// The environment map, blended white while the flash counter runs (and the
// counter lowered), else plain.
void env_map_flashed(VertexBufferContainer& c, const Mat4& orientation, Object3D& reference, int32_t& flash)
{
    // A hit sets the counter to half the frame rate. At 60 frames a second it starts at 30 and
    // gives 30 / 90, a third of white, then fades to 1 / 90 on its last frame. The weight is read
    // before the counter is lowered, so that first value is shown.
    if (flash > 0) {
        c.update_env_map_blended(orientation, reference, boss_flash_weight(flash, g_frame_rate));
        --flash;
    } else {
        c.update_env_map(orientation, reference);
    }
}

void container_draw(Renderer& r, VertexBufferContainer& c, int texture)
{
    // The two stages are combined by the Stage1Op that boss_draw sets before the meshes; with that
    // stage off the boss's own texture would not be added.
    r.bind_texture(PHONG_TEXTURE);
    r.bind_texture_stage1(texture);
    r.current_container = &c;
    r.draw_current_container();
}

// Picks the mesh that the environment map is computed from. An anim_frame of -2 means the boss has
// no running animation and uses the g_boss_corps pair; higher values prefer the animated set. Each
// falls back on the other, and null means neither was loaded.
Object3D* body_reference(const Boss& b)
{
    Object3D* animated = g_boss_anim_models[0][0];
    Object3D* planes = g_boss_corps[0];
    if (b.anim_frame > -2)
        return animated ? animated : planes;
    return planes ? planes : animated;
}

void body_draw(Renderer& r, Boss& b)
{
    Object3D* reference = body_reference(b);
    if (!reference)
        return;
    Mat4 orientation;
    if (b.anim_frame > -2) {
        // Animated meshes get two fixed turns before the heading, and ignore rx and ry. The other
        // meshes take all three angles, with a fixed tilt of 25 degrees taken off rx.
        orientation.rotate_degrees(90.0f, 0.0f, 0.0f);
        orientation.rotate_degrees(0.0f, 0.0f, 180.0f);
        orientation.rotate_degrees(0.0f, 0.0f, static_cast<float>(b.rotation_offset) + b.rz);
    } else {
        orientation.rotate_degrees(b.rx - 25.0f, b.ry, static_cast<float>(b.rotation_offset) + b.rz);
    }
    // The orientation is copied before scale and position are added, because the environment map
    // needs the turn alone while the view matrix needs all three.
    Mat4 placement = orientation;
    const float s = b.zoom * b.body_radius;
    placement.scale(s, s, s);
    placement.translate(b.x, b.y, FIELD_Z);
    r.set_view_matrix(placement);
    r.set_state(StateCategory::Blend, BlendCode::Off);

    // A hit flash takes precedence over the beam's warning glow. The warning countdown is lowered
    // in boss_phase, so it runs on while the flash hides it.
    if (b.body_flash > 0)
        env_map_flashed(g_boss_body, orientation, *reference, b.body_flash);
    else if (g_boss_beam_countdown > 0)
        g_boss_body.update_env_map_blended(orientation, *reference, boss_beam_weight(g_boss_beam_countdown));
    else
        g_boss_body.update_env_map(orientation, *reference);

    BossMorphSource shapes;
    // The pointers are dereferenced only after a true result, since either may be null otherwise.
    if (boss_morph_source(b, shapes))
        g_boss_body.morph(*shapes.from, *shapes.to, b.anim_blend);
    container_draw(r, g_boss_body, BOSS_BODY_TEXTURE);
}

void satellite_draw(Renderer& r, const Boss& b, const Satellite& s)
{
    Object3D* first = s.shapes[0];
    if (!first)
        return;
    Mat4 placement;
    // Satellites are sized by their radius alone, without the body's zoom. Their offset is added
    // to the body's position unturned, so the body's heading does not swing them round.
    placement.scale(s.radius, s.radius, s.radius);
    placement.rotate_degrees(0.0f, 0.0f, s.w);
    placement.translate(s.x + b.x, s.y + b.y, FIELD_Z);
    r.set_view_matrix(placement);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    env_map_flashed(s.container, Mat4(), *first, s.flash);
    // The second shape is optional. When present, it is blended by the body's anim_blend, so body
    // and satellites morph in step.
    if (s.shapes[1])
        s.container.morph(*first, *s.shapes[1], b.anim_blend);
    container_draw(r, s.container, s.texture);
}

}  // namespace

float boss_flash_weight(int flash, int frame_rate)
{
    const float span = 1.5f * static_cast<float>(frame_rate);
    // A frame rate of zero would divide by zero, so it yields no flash.
    return span > 0.0f ? static_cast<float>(flash) / span : 0.0f;
}

float boss_beam_weight(int countdown)
{
    // Traced: 90 gives 0, 75 gives 0.5, 60 down to 30 give 1, and 15 gives 0.5. The fade therefore
    // begins just after the beam is released at 30.
    if (countdown > 60)
        return static_cast<float>(90 - countdown) / 30.0f;
    if (countdown < 30)
        return static_cast<float>(countdown) / 30.0f;
    return 1.0f;
}

bool boss_morph_source(const Boss& boss, BossMorphSource& out)
{
    const auto frame_of = [](int anim, int frame) -> const Object3D* {
        // Indices outside the table read as a missing shape, which makes the caller's result
        // false.
        if (anim < 0 || anim >= BOSS_ANIMATIONS || frame < 0 || frame >= BOSS_ANIM_FRAMES)
            return nullptr;
        return g_boss_anim_models[anim][frame];
    };
    out = {nullptr, nullptr};
    if (boss.anim_frame >= 0 && boss.anim >= 0) {
        out = {frame_of(boss.anim, boss.anim_frame), frame_of(boss.anim, boss.anim_next)};
    } else if (boss.anim_frame == -1 && boss.anim >= 0 && boss.anim_previous >= 0 &&
               boss.anim_previous < BOSS_ANIMATIONS) {
        // The frame -1 state is the passage between two animations: it blends from the last frame
        // of the previous one to the first of the new one. If the previous had 8 frames, the
        // source is its frame 7.
        out = {frame_of(boss.anim_previous, g_boss_anim_frames[boss.anim_previous] - 1),
               frame_of(boss.anim, boss.anim_next)};
    } else if (boss.anim_frame == -2) {
        out = {g_boss_corps[0], g_boss_corps[1]};
    }
    return out.from && out.to;
}

void boss_draw()
{
    Renderer& r = g_renderer;
    Boss& b = g_boss;
    // Shadows are drawn first with depth off, so they lie beneath everything that follows, then
    // depth is turned on for the meshes. Drawing all shadows before any mesh keeps a satellite's
    // shadow off the body.
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    r.set_state(StateCategory::Stage1Op, StageCode::Off);
    const Satellite sats[2] = {satellite(b, 0), satellite(b, 1)};
    const bool shown = b.NRJ > 0;
    if (shown) {
        shadow_draw(r, b.zoom * b.body_radius, b.x, b.y);
        for (int k = 0; k < 2; ++k)
            if (satellite_shown(b, k, sats[k]))
                shadow_draw(r, sats[k].radius, sats[k].x + b.x, sats[k].y + b.y);
    }
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.set_state(StateCategory::Stage1Op, StageCode::Add);
    if (shown) {
        body_draw(r, b);
        for (int k = 0; k < 2; ++k)
            if (satellite_shown(b, k, sats[k]))
                satellite_draw(r, b, sats[k]);
    }
    r.set_state(StateCategory::Depth, DepthCode::Off);
    // The second stage's add is the boss's own: what is drawn after it (the
    // HUD among them) would add a texture to its colours, or white where none
    // is bound, as after the boss is destroyed.
    r.set_state(StateCategory::Stage1Op, StageCode::Off);
}
