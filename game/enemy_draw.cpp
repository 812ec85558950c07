// Drawing the live enemies and their shadows.
#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/effect_meshes.h"
#include "game/enemies.h"
#include "game/enemy_types.h"
#include "game/field_drawing_constants.h"
#include "game/game_state.h"

namespace {


// At zoom 1 a two-mesh type is scaled by 0.1 and a frame-list type by 0.04; the latter also gets a
// turn of -90 degrees about y ahead of its own rotation.
Mat4 enemy_transform(const Enemy& e, bool model_type)
{
    Mat4 m;
    m.set_identity();
    if (model_type)
        m.rotate_degrees(0.0f, -90.0f, 0.0f);
    m.rotate_degrees(e.rx, e.ry, e.rz);
    const float s = e.zoom * 0.1f * (model_type ? 0.4f : 1.0f);
    m.scale(s, s, s);
    m.translate(e.x, e.y, FIELD_Z);
    return m;
}

void enemy_draw(Renderer& r, Enemy& e)
{
    const int t = e.type;
    // The type indexes three tables below, so it is checked first. An enemy without a first mesh
    // is skipped whole, its hit flash included.
    if (t < 0 || t >= ENEMY_TYPE_CAPACITY)
        return;
    const bool model_type = g_enemy_model_frames[t] >= 0;
    Object3D* first = g_enemy_models[t][0];
    if (!first)
        return;
    // One container serves all enemies of a type, so it is refilled for each enemy right before
    // that enemy is drawn.
    VertexBufferContainer& container = g_enemy_containers[t];
    const Mat4 m = enemy_transform(e, model_type);
    r.set_view_matrix(m);

    if (e.hit_timer > 0) {
        // The flash counts draws, so drawing an enemy twice in a frame would halve its length. At
        // 60 frames per second the span is 90, and a timer of 45 drops to 44 and blends at about
        // 0.49. A frame rate of 0 blends at 0 instead of dividing by zero.
        --e.hit_timer;
        const float span = static_cast<float>(g_frame_rate) * 1.5f;
        container.update_env_map_blended(m, *first, span > 0.0f ? static_cast<float>(e.hit_timer) / span : 0.0f);
    } else {
        container.update_env_map(m, *first);
    }

    int stage1 = first->stage1_texture;
    if (model_type) {
        const int frames = g_enemy_model_frames[t];
        // A bad current frame falls back to 0 and a bad next frame to the current one, which holds
        // a single pose.
        const int a = e.frame >= 0 && e.frame < frames ? e.frame : 0;
        const int b = e.next_frame >= 0 && e.next_frame < frames ? e.next_frame : a;
        if (g_enemy_models[t][a] && g_enemy_models[t][b])
            container.morph(*g_enemy_models[t][a], *g_enemy_models[t][b], e.phase);
    } else if (Object3D* second = g_enemy_models[t][1]) {
        container.morph(*first, *second, e.phase);
        // Past the threshold the second mesh's texture takes over, as the texture is switched at
        // once while the shape morphs gradually.
        if (e.phase > enemy_flip_threshold(first->texture_switch))
            stage1 = second->stage1_texture;
    }
    r.bind_texture(PHONG_TEXTURE);
    r.bind_texture_stage1(stage1);
    r.set_state(StateCategory::Stage1Op, StageCode::Add);
    r.current_container = &container;
    r.draw_current_container();
}

}  // namespace

void enemy_draw_all()
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Blend, BlendCode::Off);
    // Depth is on only while the enemies are drawn and is switched off again for what follows.
    r.set_state(StateCategory::Depth, DepthCode::On);
    for (int i = 0; i < g_enemy_count; ++i)
        enemy_draw(r, g_enemies[i]);
    r.set_state(StateCategory::Depth, DepthCode::Off);
}

void enemy_draw_shadows()
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Depth, DepthCode::Off);
    for (int i = 0; i < g_enemy_count; ++i) {
        const Enemy& e = g_enemies[i];
        Mat4 m;
        m.set_identity();
        // The disc has radius 1, so at zoom 1 the shadow's radius is 0.025. It is shifted by 0.02
        // on both axes whatever the zoom, and lies at the enemies' own depth, which works because
        // depth is off.
        const float s = e.zoom * 0.025f;
        m.scale(s, s, s);
        m.translate(e.x + 0.02f, e.y + 0.02f, FIELD_Z);
        r.set_view_matrix(m);
        r.set_state(StateCategory::Blend, BlendCode::Alpha);
        r.current_container = &g_shadow_disc;
        r.draw_current_container();
    }
}
