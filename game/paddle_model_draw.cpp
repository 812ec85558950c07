// The paddle drawn from its five-piece model: environment-mapped pieces,
// relit with the caller's alpha, the two sides stretched to the width.
#include "engine/core/math3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/field_drawing_constants.h"
#include "game/game_state.h"
#include "game/paddle_draw.h"
#include "game/paddle_model.h"

#include <initializer_list>

namespace {

// Draws the paddle's look and its shine from the loaded model, using the same stretch as the
// sprites so that both forms keep the same width. Each pass sets its render states, refreshes the
// environment maps of its own pieces, then places, relights and draws them one by one. The look
// draws the centre and sides; the shine draws the end caps and, for one sprite, the ice block.
// Depth testing is switched off again here, while culling and blending are left for the caller to
// reset.
constexpr float CENTRE_HALF = 0.0291667f;  // half the centre piece's width
constexpr float PIECE_DEPTH = 0.025f;

// The pieces lie on their side in the file: 90 degrees about z, then 180
// about x, stands them in the field.
Mat4 model_turn()
{
    Mat4 m;
    m.rotate_degrees(0.0f, 0.0f, 90.0f);
    m.rotate_degrees(180.0f, 0.0f, 0.0f);
    return m;
}

// The orientation the environment maps and the lighting see.
Mat4 model_orientation()
{
    Mat4 m = model_turn();
    m.scale(2.0f, 2.0f, 2.0f);
    return m;
}

Mat4 piece_placement(float sx, float x, float y)
{
    Mat4 m = model_turn();
    // Scaling after the turn makes sx act along the field's x, not along the piece's own axis in
    // the file. Moving comes last, so the position is not scaled.
    m.scale(sx, PIECE_DEPTH, PIECE_DEPTH);
    m.translate(x, y, FIELD_Z);
    return m;
}

void piece_draw(int part, const Mat4& placement, const Mat4& orientation, float alpha)
{
    Renderer& r = g_renderer;
    r.set_view_matrix(placement);
    r.current_container = &g_paddle_part_containers[part];
    // Relighting and drawing both work on the current container, so it must be chosen first. The
    // light uses the shared orientation instead of the placement, which keeps the stretch from
    // distorting it.
    r.relight_current_container(alpha, g_paddle_part_meshes[part], orientation);
    r.draw_current_container();
}

void env_maps_update(const Mat4& orientation, std::initializer_list<int> parts)
{
    // The mesh is dereferenced unchecked, which is why the model must be ready before either pass
    // runs.
    for (int part : parts)
        g_paddle_part_containers[part].update_env_map(orientation, *g_paddle_part_meshes[part]);
}

int side_texture(int look)
{
    switch (look) {
    case 1: return PADDLE_TEXTURE_GREEN;
    case 2: return PADDLE_TEXTURE_WHITE;
    case 3: return PADDLE_TEXTURE_RED;
    // Look 0 and values outside 1 to 3 get blue.
    default: return PADDLE_TEXTURE_BLUE;
    }
}

// The pieces' shading: the phong picture on stage 0, the piece's own picture
// added on stage 1.
void pieces_shading_set()
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Stage1Op, StageCode::TextureAndDiffuse);
    r.set_state(StateCategory::Stage1Op, StageCode::Add);
    r.bind_texture(PHONG_TEXTURE);
}

}  // namespace

void paddle_model_draw_look(int sprite, float alpha, float w)
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Depth, DepthCode::On);
    // With blending off, alpha acts through the relighting alone.
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Cull, CullCode::Clockwise);
    pieces_shading_set();
    const Mat4 orientation = model_orientation();
    env_maps_update(orientation, {PADDLE_SIDE_FIRST, PADDLE_CENTRE, PADDLE_SIDE_SECOND});

    const float m = paddle_stretch(w);
    const float x = g_paddle.x;
    const float y = g_paddle.y + g_paddle.y_offset;
    r.bind_texture_stage1(PADDLE_TEXTURE_CENTRE);
    piece_draw(PADDLE_CENTRE, piece_placement(CENTRE_HALF, x, y + 0.02f), orientation, alpha);
    r.bind_texture_stage1(side_texture(sprite));
    // Each side is centred half a stretch beyond the middle's edge: at w = 1, m is 0.0125 and the
    // centre lies 0.0292 + 0.00625 = 0.0354 from x. When m is 0 the sides flatten to nothing.
    piece_draw(PADDLE_SIDE_FIRST, piece_placement(m, x + CENTRE_HALF + m / 2.0f, y + 0.01f), orientation, alpha);
    piece_draw(PADDLE_SIDE_SECOND, piece_placement(m, x - CENTRE_HALF - m / 2.0f, y + 0.01f), orientation, alpha);
    r.set_state(StateCategory::Depth, DepthCode::Off);
}

void paddle_model_draw_shine(int sprite, float alpha, float w)
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.set_state(StateCategory::Cull, CullCode::Clockwise);
    // The guns, drawn since the look, leave the sprite sheet bound and stage 1 off.
    pieces_shading_set();
    const Mat4 orientation = model_orientation();
    env_maps_update(orientation, {PADDLE_CAP_FIRST, PADDLE_CAP_SECOND});

    const float m = paddle_stretch(w);
    const float x = g_paddle.x;
    const float y = g_paddle.y + g_paddle.y_offset + 0.01f;
    if (sprite == 5)
        r.bind_texture_stage1(PADDLE_TEXTURE_CAP_INVERTED);
    else if (sprite == 6)
        r.bind_texture_stage1(PADDLE_TEXTURE_CAP_FROZEN);
    else if (sprite == 8)
        r.bind_texture_stage1(PADDLE_TEXTURE_CAP_PLAIN);
    const float cap = 1.0f / 120.0f;
    // The caps sit at the outer ends of the sides, at w = 1 about 0.0417 from x, which is where
    // the caps of the sprite layout begin.
    piece_draw(PADDLE_CAP_FIRST, piece_placement(cap, x + m + CENTRE_HALF, y), orientation, alpha);
    piece_draw(PADDLE_CAP_SECOND, piece_placement(cap, x - m - CENTRE_HALF, y), orientation, alpha);

    if (sprite == 7) {
        r.bind_texture(PHONG_TEXTURE);
        r.bind_texture_stage1(PADDLE_TEXTURE_ICE);
        // The ice block has its own placement: its origin goes to the paddle's left edge, x - 0.05
        // * w, and its x scale grows with w while the other two stay fixed. Turning it 45 degrees
        // before scaling keeps that growth along the field's x.
        Mat4 placement;
        placement.rotate_degrees(0.0f, 0.0f, 45.0f);
        placement.scale(0.025f * w, 0.0275f, 0.0275f);
        placement.translate(x - 0.05f * w, y, FIELD_Z);
        r.set_view_matrix(placement);
        r.current_container = &g_paddle_ice_container;
        // The ice is lit at half the caller's alpha and drawn last, so it blends over the caps.
        // Its placement also serves as its orientation.
        r.relight_current_container(alpha / 2.0f, g_paddle_ice_mesh, placement);
        r.draw_current_container();
    }
    r.set_state(StateCategory::Depth, DepthCode::Off);
}
