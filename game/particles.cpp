// The game's particle pool.
#include "game/particles.h"

// TEMPORARY: the particle pool is not built yet, so no particle is added.
void particle_add_kind2(float, float, float, float, float) {}
