// The particle pool and its add and remove operations.
#include "game/particles.h"

#include <cmath>

Particle g_particles[PARTICLE_CAPACITY];
int g_particle_count = 0;

namespace {

// The next free slot with kind, size and position set; null when full.
Particle* append(int kind, float size, float x, float y)
{
    if (g_particle_count >= PARTICLE_CAPACITY)
        return nullptr;
    Particle& p = g_particles[g_particle_count++];
    p.kind = kind;
    p.size = size;
    p.x = x;
    p.y = y;
    return &p;
}

Particle* append_moving(int kind, float size, float x, float y, float vx, float vy)
{
    Particle* p = append(kind, size, x, y);
    if (p != nullptr) {
        p->vx = vx;
        p->vy = vy;
    }
    return p;
}

} // namespace

void particle_add_kind0(float size, float x, float y) { append(0, size, x, y); }

void particle_add_kind1(float size, float x, float y) { append(1, size, x, y); }

void particle_add_kind2(float size, float x, float y, float vx, float vy)
{
    Particle* p = append_moving(2, size, x, y, vx, vy);
    if (p != nullptr) {
        p->z = 1.5f;
        p->vz = -std::fabs(vx + vy);
    }
}

void particle_add_kind3(float size, float x, float y, float vx, float vy) { append_moving(3, size, x, y, vx, vy); }

void particle_add_kind4(float size, float x, float y, float vx, float vy)
{
    append_moving(4, size * 0.5f, x, y, vx, vy);
}

void particle_add_kind5(float size, float x, float y, float vx, float vy) { append_moving(5, size, x, y, vx, vy); }

void particle_add_kind6(float size, float x, float y) { append(6, size, x, y); }

void particle_add_kind7(float size, float x, float y) { append(7, size, x, y); }

void particle_remove(int index)
{
    if (index < 0 || index >= g_particle_count)
        return;
    g_particles[index] = g_particles[g_particle_count - 1];
    --g_particle_count;
}

void particles_clear() { g_particle_count = 0; }
