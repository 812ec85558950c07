// The field's middle layers.
#include "game/play_draw_objects.h"

#include <algorithm>
#include <cmath>

#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/effect_meshes.h"
#include "game/field_drawing_constants.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_loader.h"
#include "game/paddle_draw.h"
#include "game/sprite_sheets.h"

namespace {

// Draws the field's middle layers from the shared play state, one function to a layer, and keeps
// the rules for blinking, sprite choice, capsule looks and banner size in small functions beside
// them. Shadows reuse the sprites of the paddle and balls with another picture, so they have to be
// drawn before the objects that cover them. Blend mode, view matrix and the ring mesh are shared
// between layers, so each draw depends on what was set last. Some draws also change play state:
// the wall counts down as it is drawn, and the rings and the banner fill in an unset start value.
constexpr int PADDLE_SHEET_TEXTURE = 6;
constexpr int PADDLE_SHADOW_TEXTURE = 250;
constexpr int BALL_SHADOW_TEXTURE = 251;
constexpr int MULTIPLIER_TEXTURE_BASE = 103;  // + multiplier 2..5
constexpr int HALO_TEXTURE = 252;
constexpr int GEM_TEXTURE_OFFSET = 490;
constexpr int MALUS_TEXTURE_BASE = 85;
constexpr int BONUS_TEXTURE_BASE = 280;
constexpr int GEM_CODE_LIMIT = 500;

constexpr int SPRITE_GAUGE = 4;
constexpr int SPRITE_WALL = 5;
constexpr int SPRITE_BOMB = 6;
constexpr int SPRITE_MISSILE = 3;
constexpr int SPRITE_BEAM = 4;
constexpr int SPRITE_ICE = 7;


// A wide overlay of the paddle and its weight.
struct PaddleOverlay {
    int sprite;
    float fade;
};

// The inverted controls show over the frozen paddle, which shows over the
// plain glow.
PaddleOverlay paddle_wide_overlay()
{
    // The sprite numbers are the same ones the visible overlays use later, so the shadow has the
    // shape of the overlay above it.
    if (g_invert_timer > 0)
        return {5, g_invert_fade};
    if (g_freeze_timer > 0)
        return {6, g_freeze_fade};
    return {8, g_paddle_look_fade};
}

// While alive, the paddle sheet's sprite draws from the shadow picture.
class PaddleShadow {
public:
    // The swap is made in the shared sprite table, so everything drawn with this sprite during the
    // object's life uses the shadow picture. The callers' inner braces end that life right after
    // one draw.
    explicit PaddleShadow(int sprite) : sprite_(sprite) { g_paddle_sprites[sprite_].texture_id = PADDLE_SHADOW_TEXTURE; }
    // This puts back the sheet's fixed number, not the value found earlier, so the class suits
    // only sprites that normally draw from that sheet.
    ~PaddleShadow() { g_paddle_sprites[sprite_].texture_id = PADDLE_SHEET_TEXTURE; }
    // A copy would restore the picture when it died, while the first object still needed the
    // shadow.
    PaddleShadow(const PaddleShadow&) = delete;
    PaddleShadow& operator=(const PaddleShadow&) = delete;

private:
    int sprite_;
};

SpriteQuad reflection_quad(float u)
{
    // The window is 0.3 of the picture wide; callers slide it across by raising u.
    return SpriteQuad{1.0f, 1.0f, 1.0f, 1.0f, u, 0.0f, u + 0.3f, 1.0f, REFLECTION_TEXTURE};
}

void set_blend(int code) { g_renderer.set_state(StateCategory::Blend, code); }

// The mesh of a capsule look with its source object, or null.
VertexBufferContainer* capsule_container(CapsuleMesh mesh, Object3D** object)
{
    // The object written here may be null, and the caller must test it before using the mesh.
    // Looks other than gem and malus take the bonus mesh after the switch.
    switch (mesh) {
    case CapsuleMesh::Gem: *object = g_gem_object; return &g_gem_mesh;
    case CapsuleMesh::Malus: *object = g_malus_object; return &g_malus_mesh;
    case CapsuleMesh::Bonus: break;
    }
    *object = g_bonus_object;
    return &g_bonus_mesh;
}

void draw_ring(float degrees, float x, float y)
{
    Renderer& r = g_renderer;
    set_blend(BlendCode::Additive);
    Mat4 m;
    // The turn comes before the move, so the ring spins about its own centre and not about the
    // field's origin.
    m.rotate_degrees(0.0f, 0.0f, degrees);
    m.translate(x, y, FIELD_Z);
    r.set_view_matrix(m);
    r.current_container = &g_ring_mesh;
    r.draw_current_container();
}

// A blast or death ring: it grows from the point while its timer runs out.
void draw_blast_ring(int timer, int& start)
{
    // A start of 0 or less is taken from the current timer, which makes this frame the beginning
    // of the ring.
    if (start <= 0)
        start = timer;
    // The 1.01 gives the ring a small size on its first frame. With start 40, timer 40 gives f
    // 0.01 and weight 0.99; timer 10 gives f 0.76, weight 0.24 and radius 0.38. The weight would
    // dip below 0 near the end of a long timer, hence the hold.
    const float f = 1.01f - static_cast<float>(timer) / static_cast<float>(std::max(start, 1));
    const float a = std::max(1.0f - f, 0.0f);
    const float radius = 0.5f * f;
    effect_ring_build(radius, 1.3f * radius, a, a, a, a, 0.0f, 0.0f, 0.0f, 0.0f);
    draw_ring(radius * 3600.0f, g_blast_x, g_blast_y);
    // The ring shape is shared, so it is set back to the 1-to-2 ring at full weight instead of
    // keeping the last blast's size.
    effect_ring_build(1.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

float paddle_blink_factor(int grace)
{
    static constexpr float BLINK[4] = {1.0f, 0.6f, 0.0f, 0.3f};
    const int t = std::max(grace, 0);
    // Above 50 frames each step of the pattern lasts two frames, below that one, so the blink
    // quickens towards the end. A grace of 60 gives 30 % 4 = 2, hidden; a grace of 0 gives entry
    // 0, so the paddle ends fully shown.
    return BLINK[(t > 50 ? t / 2 : t) % 4];
}

int paddle_look_sprite(int look)
{
    // Flipping the lowest bit swaps the two looks of each pair: 0 and 1 trade places, as do 2 and
    // 3.
    return look ^ 1;
}

bool ball_sprite_look(const Ball& ball, int* sprite, float* scale)
{
    // Size 1 gives scale 1 and size 4 gives scale 2.
    float s = static_cast<float>(ball.size - 1) / 3.0f + 1.0f;
    // The bomb goes before the kind, so a ball of any kind looks like a bomb while its timer runs.
    // The pulse multiplies the scale by 1 to 3 and stops on the last count.
    if (ball.bomb_timer > 0) {
        *sprite = SPRITE_BOMB;
        if (ball.bomb_timer > 1)
            s *= std::sin(g_ball_pulse) + 2.0f;
    } else if (ball.kind >= 1 && ball.kind <= 3) {
        *sprite = ball.kind - 1;
    } else {
        // Neither output is written here, so callers must skip the ball on false.
        return false;
    }
    *scale = s;
    return true;
}

bool wall_frame()
{
    if (g_wall_timer <= 0)
        return false;
    bool drawn;
    // With g_blink_cycle running 0 to 20, the wall is hidden for 0 to 10 and shown for 11 to 20.
    // g_wall_blink goes down only on shown frames, so it counts visible frames, not elapsed ones.
    if (g_wall_timer > 200) {
        // The wall blinks as it comes up.
        drawn = !(g_wall_blink > 0 && g_blink_cycle <= 10);
        if (drawn && g_wall_blink > 0)
            --g_wall_blink;
    } else {
        // And again as it runs out.
        drawn = g_blink_cycle > 10;
    }
    // The countdown is part of the call, so a second call in the same frame would shorten the
    // wall's life.
    --g_wall_timer;
    return drawn;
}

int malus_picture(int n)
{
    static constexpr int PICTURES[14] = {1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 6, 6, 7};
    // Entry 0 of the table is only padding that lets n index it directly.
    return n >= 1 && n <= 13 ? PICTURES[n] : 1;
}

CapsuleLook capsule_look(int code)
{
    const SpinAxis turning = g_code_mode != 0 ? SpinAxis::X : SpinAxis::None;
    // The limit itself is not a gem: code 501 gives texture 11, while code 500 goes on to the
    // bonus case.
    if (code > GEM_CODE_LIMIT)
        return {CapsuleMesh::Gem, code - GEM_TEXTURE_OFFSET, SpinAxis::Y};
    // Code -3 becomes malus 2, whose picture is 2, so texture 87. Code -1 becomes 0, outside the
    // table's range, and gets picture 1.
    if (code < 0)
        return {CapsuleMesh::Malus, MALUS_TEXTURE_BASE + malus_picture(-code - 1), turning};
    return {CapsuleMesh::Bonus, code + BONUS_TEXTURE_BASE, turning};
}

BannerQuad multiplier_banner(int timer, int& start, int screen_height)
{
    // The lower limit of 1 keeps the division below valid even for a timer of 0.
    if (start <= 0)
        start = std::max(timer, 1);
    // The banner shrinks towards the centre as time runs out. On a screen 480 high, timer 30 of 60
    // gives half size 240 and alpha 0.5; at the start the half size is 480 and alpha is held at
    // 0.7.
    const float part = static_cast<float>(timer) / static_cast<float>(start);
    return {part * static_cast<float>(screen_height), std::min(part, 0.7f)};
}

void play_draw_paddle_shadows()
{
    if (g_energy > 0.0f) {
        set_blend(BlendCode::Alpha);
        {
            const PaddleShadow shadow(paddle_look_sprite(g_paddle_look));
            paddle_draw_overlay(paddle_look_sprite(g_paddle_look), g_paddle_look_fade, g_paddle.width);
        }
        const PaddleOverlay wide = paddle_wide_overlay();
        {
            const PaddleShadow shadow(wide.sprite);
            paddle_draw_overlay_wide(wide.sprite, wide.fade, g_paddle.width);
        }
        if (g_ice == 1) {
            const PaddleShadow shadow(SPRITE_ICE);
            paddle_draw_overlay_wide(SPRITE_ICE, g_ice_fade, g_paddle.width);
        }
    }
    if (g_helper_active == 1) {
        set_blend(BlendCode::Alpha);
        {
            const PaddleShadow shadow(0);
            helper_paddle_draw_offset(0, 1.0f, 1.0f);
        }
        {
            const PaddleShadow shadow(8);
            helper_paddle_draw_wide(8, 1.0f, 1.0f);
        }
    }
}

void play_draw_ball_shadows()
{
    set_blend(BlendCode::Alpha);
    for (int i = 0; i < g_ball_count; ++i) {
        const Ball& b = g_balls[i];
        int sprite = 0;
        float s = 1.0f;
        if (!ball_sprite_look(b, &sprite, &s))
            continue;
        // This is a copy, so the shared ball sprite keeps its own picture and nothing has to be
        // restored.
        SpriteQuad shadow = g_ball_sprites[sprite];
        shadow.texture_id = BALL_SHADOW_TEXTURE;
        // The ball's corner is half its size from its centre; the added 0.02 shifts the shadow
        // right and down by the same distance for every ball size.
        g_view2d.draw_sprite(shadow, b.x - 0.01f * s + 0.02f, b.y - 0.01f * s + 0.02f, 0.02f * s, 0.02f * s);
    }
}

void play_draw_paddle_and_wall()
{
    set_blend(BlendCode::Alpha);
    const float w = g_paddle.width;
    if (g_energy > 0.0f) {
        const int previous = g_paddle_look_previous;
        // The old look fades out as the new one fades in. A new ball sets the previous look to -1,
        // and the range test then leaves the old look out.
        if (previous >= 0 && previous <= 3) {
            paddle_draw(paddle_look_sprite(previous), 1.0f - g_paddle_look_fade, w);
            if (previous >= 2) {
                paddle_draw_guns(1.0f - g_paddle_look_fade, w);
            }
        }
        paddle_draw(paddle_look_sprite(g_paddle_look), paddle_blink_factor(g_respawn_grace) * g_paddle_look_fade, w);
        if (g_paddle_look >= 2) {
            paddle_draw_guns(paddle_blink_factor(g_respawn_grace) * g_paddle_look_fade, w);
        }
        paddle_draw_shine(5, g_invert_fade, w); paddle_draw_shine(6, g_freeze_fade, w);
        // The plain glow gives way to the malus overlays: with the freeze at 0.25 and no inversion
        // it keeps 0.75 of its weight.
        paddle_draw_shine(8, (1.0f - g_freeze_fade) * (1.0f - g_invert_fade) * g_paddle_glow_fade * paddle_blink_factor(g_respawn_grace), w);
        if (g_ice == 1) {
            paddle_draw_shine(SPRITE_ICE, g_ice_fade, w);
        }
        // The gauge's alpha follows the charge, so a charge of 50 shows at 0.5.
        g_view2d.draw_sprite_alpha(g_paddle_sprites[SPRITE_GAUGE], g_paddle.x - 0.07f * w,
                                   g_paddle.y + g_paddle.y_offset - 0.02f, 0.14f * w, 0.07f,
                                   std::max(g_gigablitz_charge * 0.01f, 0.0f));
    }
    if (g_helper_active == 1) {
        set_blend(BlendCode::Alpha);
        helper_paddle_draw(13, 1.0f, 1.0f);
    }
    if (wall_frame()) {
        set_blend(BlendCode::Alpha);
        g_view2d.draw_sprite(g_ball_sprites[SPRITE_WALL], 0.0f, g_wall.y, 1.0f, 0.05f);
    }
}

void play_draw_balls()
{
    set_blend(BlendCode::Alpha);
    for (int i = 0; i < g_ball_count; ++i) {
        const Ball& b = g_balls[i];
        int sprite = 0;
        float s = 1.0f;
        if (ball_sprite_look(b, &sprite, &s))
            g_view2d.draw_sprite(g_ball_sprites[sprite], b.x - 0.01f * s, b.y - 0.01f * s, 0.02f * s, 0.02f * s);
    }
    set_blend(BlendCode::Off);
}

void play_draw_boss_beam()
{
    if (g_boss_beam_on != 1)
        return;
    set_blend(BlendCode::Alpha);
    SpriteQuad beam = g_ball_sprites[SPRITE_BEAM];
    // The same beam sprite serves the paddle's beam; swapping the v edges turns it upside down for
    // the boss.
    std::swap(beam.v_top, beam.v_bottom);
    g_view2d.draw_sprite(beam, g_boss_beam_x - 0.045f, g_boss_beam_y, 0.08f, 0.1f);
    set_blend(BlendCode::Off);
}

void play_draw_fire_halos()
{
    const SpriteQuad halo{1.0f, 0.9f, 0.7f, 0.6f, 0.0f, 0.0f, 1.0f, 1.0f, HALO_TEXTURE};
    set_blend(BlendCode::Additive);
    for (int i = 0; i < g_ball_count; ++i) {
        const Ball& b = g_balls[i];
        if (b.kind != 2 || b.bomb_timer > 0)
            continue;
        // The halo is four times the ball's width and follows its size. Bombs were skipped above,
        // so the bomb pulse is not needed here.
        const float s = static_cast<float>(b.size - 1) / 3.0f + 1.0f;
        g_view2d.draw_sprite(halo, b.x - 0.04f * s, b.y - 0.04f * s, 0.08f * s, 0.08f * s);
    }
    set_blend(BlendCode::Off);
}

void play_draw_brick_flashes()
{
    if (g_brick_break_count <= 0)
        return;
    set_blend(BlendCode::Alpha);
    for (int i = 0; i < g_brick_break_count; ++i) {
        const BrickBreak& f = g_brick_breaks[i];
        // The strip slides as the flash ages: 50 left gives u 0 and 30 left gives u 1.
        g_view2d.draw_sprite(reflection_quad((50.0f - f.time_left) * 0.05f), f.x, f.y,
                             static_cast<float>(f.width_cells) * 0.025f, static_cast<float>(f.height_cells) / 30.0f);
    }
    set_blend(BlendCode::Off);
}

void play_draw_capsules()
{
    Renderer& r = g_renderer;
    for (int i = 0; i < g_capsule_count; ++i) {
        const BonusCapsule& c = g_capsules[i];
        const CapsuleLook look = capsule_look(c.code);
        Object3D* object = nullptr;
        VertexBufferContainer* container = capsule_container(look.mesh, &object);
        // Without a source object the mesh is skipped, but a bonus capsule still gets its
        // reflection below.
        if (object) {
            Mat4 rotation;
            if (look.spin == SpinAxis::Y)
                rotation.rotate_degrees(0.0f, c.spin, 0.0f);
            else if (look.spin == SpinAxis::X)
                rotation.rotate_degrees(c.spin, 0.0f, 0.0f);
            // The rotation is kept apart from the placement because the environment map is updated
            // from the turn alone, without the capsule's position.
            Mat4 placement = rotation;
            placement.translate(c.x, c.y, FIELD_Z);
            r.set_view_matrix(placement);
            set_blend(BlendCode::Off);
            r.bind_texture(PHONG_TEXTURE);
            r.bind_texture_stage1(look.texture);
            container->update_env_map(rotation, *object);
            r.set_state(StateCategory::Stage1Op, StageCode::Add);
            r.current_container = container;
            r.draw_current_container();
        }
        if (look.mesh == CapsuleMesh::Bonus) {
            set_blend(BlendCode::Alpha);
            g_view2d.draw_sprite(reflection_quad(c.spin * 0.02f), c.x - 0.025f, c.y - 1.0f / 60.0f, 0.05f,
                                 1.0f / 30.0f);
            set_blend(BlendCode::Off);
        }
    }
}

void play_draw_missiles()
{
    set_blend(BlendCode::Alpha);
    for (int i = 0; i < g_missile_count; ++i) {
        g_view2d.draw_sprite(g_ball_sprites[SPRITE_MISSILE], g_missiles[i].x - 0.01f, g_missiles[i].y - 0.01f, 0.02f,
                             0.025f);
    }
    set_blend(BlendCode::Off);
}

void play_draw_aim_line()
{
    if (g_aim_shown == 0)
        return;
    Renderer& r = g_renderer;
    r.set_view_matrix(Mat4());
    // With both texture stages off, the lines show their own end colours instead of a bound
    // picture.
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    r.set_state(StateCategory::Stage1Op, StageCode::Off);
    // A pulse of 0 gives 20 degrees, 32 gives 90 and 64 gives 160, so the line sweeps a fan above
    // the paddle. The sine is negated because y grows downwards.
    const float a = (g_aim_pulse * 140.0f / 64.0f + 20.0f) * 0.017453292f;
    const float dx = 0.1f * std::cos(a), dy = -0.1f * std::sin(a);
    const float px = g_paddle.x, py = g_paddle.y + g_paddle.y_offset;
    r.draw_line_3d(px, py, FIELD_Z, px + dx, py + dy, FIELD_Z, 0.0f, 0.0f, 0.3f, 1.0f, 1.0f, 1.0f);
    // A short second piece, a tenth of the first one's length, fades the tip from white back to
    // dark blue.
    r.draw_line_3d(px + dx, py + dy, FIELD_Z, px + 1.1f * dx, py + 1.1f * dy, FIELD_Z, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f,
                   0.3f);
    set_blend(BlendCode::Alpha);
    set_blend(BlendCode::Off);
    set_blend(BlendCode::Alpha);
}

void play_draw_gigablitz_beam()
{
    struct Piece {
        float dx, dy, w, h;
    };
    // Each level has one to three pieces: the middle one, then a left and a right one. Entries
    // left out are zero, and the width test in the loop skips them. The level must be checked
    // before it indexes this table.
    static constexpr Piece PIECES[5][3] = {
        {{-0.045f, 0.0f, 0.09f, 0.06f}},
        {{-0.075f, 0.0f, 0.15f, 0.08f}},
        {{-0.04f, 0.0f, 0.08f, 0.08f}, {-0.1f, 0.02f, 0.06f, 0.05f}, {0.04f, 0.02f, 0.06f, 0.05f}},
        {{-0.075f, 0.0f, 0.15f, 0.12f}, {-0.115f, 0.06f, 0.07f, 0.06f}, {0.045f, 0.06f, 0.07f, 0.06f}},
        {{-0.055f, 0.0f, 0.11f, 0.12f}, {-0.145f, 0.025f, 0.09f, 0.1f}, {0.055f, 0.025f, 0.09f, 0.1f}},
    };
    if (g_beam_on == 1 && g_beam_level >= 0 && g_beam_level <= 4)
        for (const Piece& p : PIECES[g_beam_level])
            if (p.w > 0.0f)
                g_view2d.draw_sprite(g_ball_sprites[SPRITE_BEAM], g_beam_x + p.dx, g_beam_y + p.dy, p.w, p.h);
    set_blend(BlendCode::Alpha);
    set_blend(BlendCode::Off);
    set_blend(BlendCode::Alpha);
}

void play_draw_rings()
{
    if (g_wave_timer > 0.0f) {
        // The timer is a float and the start an int, so a timer below 1 would give a start of 0;
        // the lower limit prevents that division.
        if (g_wave_start <= 0)
            g_wave_start = std::max(1, static_cast<int>(g_wave_timer));
        const float f = 1.01f - g_wave_timer / static_cast<float>(g_wave_start);
        const float a = std::max(1.0f - f, 0.0f);
        effect_ring_build(f, 1.5f * f, a, a, a, a, 0.0f, 0.0f, 0.0f, 0.0f);
        draw_ring(f * 3600.0f, g_wave_x, g_wave_y);
    }
    if (g_blast_timer > 0)
        draw_blast_ring(g_blast_timer, g_blast_start);
    if (g_death_timer > 0)
        draw_blast_ring(g_death_timer, g_death_start);
}

void play_draw_multiplier_banner()
{
    if (g_multiplier_timer <= 0 || g_score_multiplier <= 1)
        return;
    Renderer& r = g_renderer;
    // Multipliers above 5 share the picture of 5, texture 108.
    r.bind_texture(MULTIPLIER_TEXTURE_BASE + std::min(g_score_multiplier, 5));
    const int w = r.target_width(), h = r.target_height();
    const BannerQuad q = multiplier_banner(g_multiplier_timer, g_multiplier_start, h);
    const float cx = static_cast<float>(w / 2), cy = static_cast<float>(h / 2);
    r.draw_quad_2d_alpha(cx - q.half_size, cy - q.half_size, 2.0f * q.half_size, 2.0f * q.half_size, 0.0f, 0.0f,
                         1.0f, 1.0f, 1.0f, 1.0f, 1.0f, q.alpha);
}
