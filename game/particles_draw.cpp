// Drawing of the particle pool: the sprites, then the halos of the sparks.
#include "game/particles.h"

#include <algorithm>

#include "game/game_state.h"

namespace {

// Draws the particles in two passes over the shared pool, first a sprite for each and then a small
// glow around those of kind 2. Kind picks the texture, and size sets both the extent and, for most
// kinds, the fade. Both passes skip particles too far above the camera.
constexpr int TEXTURE_FIREBALL = 62;
constexpr int TEXTURE_FIRE = 63;
constexpr int TEXTURE_SMOKE = 64;
constexpr int TEXTURE_DEBRIS = 102;
constexpr int TEXTURE_SHOT = 299;
constexpr int TEXTURE_HALO = 252;

constexpr float PARTICLE_SPRITE = 0.04f;
constexpr float HALO_SPRITE = 0.008f;

SpriteQuad quad(int texture, float r, float g, float b, float a)
{
    return SpriteQuad{r, g, b, a, 0.0f, 0.0f, 1.0f, 1.0f, texture};
}

} // namespace

SpriteQuad particle_look(const Particle& p, float* alpha)
{
    const float c = std::min(p.size, 1.0f);
    switch (p.kind) {
    case 5: {
        // This kind fades as it grows: size 2 gives 0.6, and size 5 or more gives 0.
        const float a = 1.0f - 0.2f * std::min(p.size, 5.0f);
        *alpha = a;
        return quad(TEXTURE_SMOKE, a, a, a, a);
    }
    // Below size 1 the colour and alpha fall with the size, here with red halved: size 0.4 gives
    // red 0.2 and the rest 0.4.
    case 6: *alpha = c; return quad(TEXTURE_FIRE, c * 0.5f, c, c, c);
    case 0:
    case 1: *alpha = c; return quad(TEXTURE_FIREBALL, c, c, c, c);
    case 2: *alpha = c; return quad(TEXTURE_FIRE, c, c, c, c);
    case 3: *alpha = c; return quad(TEXTURE_DEBRIS, c, c, c, c);
    default: *alpha = 1.0f; return quad(TEXTURE_SHOT, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void particles_draw()
{
    // y grows downwards, so this is the upper limit; perspective moves it up by 1 to keep more
    // particles.
    const float top = g_camera_y - 0.1f - (g_view2d.perspective ? 1.0f : 0.0f);
    for (int i = 0; i < g_particle_count; ++i) {
        const Particle& p = g_particles[i];
        if (!(p.y > top))
            continue;
        float alpha = 1.0f;
        const SpriteQuad look = particle_look(p, &alpha);
        const float s = PARTICLE_SPRITE * p.size;
        g_view2d.draw_sprite_alpha(look, p.x - s * 0.5f, p.y - s * 0.5f, s, s, alpha);
        // Drawing has a side effect here: each kind 4 particle that passes the height test makes
        // this call once per pass.
        if (p.kind == 4)
            particle_add_kind7(std::min(p.size, 1.0f), p.x, p.y);
    }
}

void particle_halos_draw()
{
    const SpriteQuad halo = quad(TEXTURE_HALO, 1.0f, 0.9f, 0.7f, 0.6f);
    const float top = g_camera_y - 0.1f;
    for (int i = 0; i < g_particle_count; ++i) {
        const Particle& p = g_particles[i];
        if (p.kind != 2 || !(p.y > top))
            continue;
        // A halo is a fifth of the particle's sprite in width, and its tint does not fade with
        // size.
        const float s = HALO_SPRITE * p.size;
        g_view2d.draw_sprite(halo, p.x - s * 0.5f, p.y - s * 0.5f, s, s);
    }
}
