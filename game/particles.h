// The game's particle pool: fire-ball trails, flames, sparks and debris,
// enemy and boss shots, boss smoke and enemy entry bursts. Play moves and
// ages the particles; the field drawing draws them.
#pragma once

#include <cstdint>

#include "engine/view_2d.h"

constexpr int PARTICLE_CAPACITY = 3092;

// Kinds: 0 fire-ball trail, 1 fire-wall flame, 2 spark, 3 debris, 4 enemy or
// boss shot, 5 smoke, 6 enemy entry burst, 7 trail of a shot.
struct Particle {
    int32_t kind;
    float x, y;  // centre of the sprite, field units
    float z;     // kind 2 only
    float vx, vy;
    float vz;    // kind 2 only
    float size;  // the sprite is 0.04 x size wide; also the particle's life
};

extern Particle g_particles[PARTICLE_CAPACITY];
extern int g_particle_count;

// Each add appends one particle of its kind unless the pool is full.
void particle_add_kind0(float size, float x, float y);
void particle_add_kind1(float size, float x, float y);
// Also sets z 1.5 and vz -|vx + vy|.
void particle_add_kind2(float size, float x, float y, float vx, float vy);
void particle_add_kind3(float size, float x, float y, float vx, float vy);
// Stores half the given size.
void particle_add_kind4(float size, float x, float y, float vx, float vy);
void particle_add_kind5(float size, float x, float y, float vx, float vy);
void particle_add_kind6(float size, float x, float y);
void particle_add_kind7(float size, float x, float y);

// The last particle moves into the slot; an index outside the pool changes
// nothing.
void particle_remove(int index);

// Empties the pool.
void particles_clear();

// Texture, colour and alpha of a particle in the main pass.
SpriteQuad particle_look(const Particle& p, float* alpha);

// The main pass: every particle below the view's top limit, with a kind-7
// trail added for each kind-4 shot drawn. Blend modes are the caller's.
void particles_draw();
// The halos of the sparks (kind 2), drawn additively by the caller.
void particle_halos_draw();
