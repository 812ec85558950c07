// The game's particle pool.
#pragma once

// Adds a kind-2 particle (a brick's burst) of the given size at (x, y).
void particle_add_kind2(float size, float x, float y, float vx, float vy);
