// The play screen's drawing.
#include "game/play_draw.h"

#include "engine/renderer.h"
#include "game/enemies.h"
#include "game/particles.h"
#include "game/render_state_names.h"
#include "game/thunder.h"

// TEMPORARY: the background tiles are not drawn yet; nothing to draw.
void play_draw_background() {}

// TEMPORARY: only the enemy, particle, halo and thunderbolt layers are drawn yet.
void play_draw_field()
{
    Renderer& r = g_renderer;
    enemy_draw_shadows();
    enemy_draw_all();
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    particles_draw();
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    particle_halos_draw();
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    thunder_draw_all();
}
