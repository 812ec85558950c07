// Bursts of sparks where something breaks or explodes, and the removal of a
// broken brick from play.
#pragma once

constexpr int DEBRIS_SIZE_NORMAL = 100;  // size drawn mod 100
constexpr int DEBRIS_SIZE_BIG = 200;     // size drawn mod 200
constexpr float DEBRIS_JITTER = 0.0011111111f;
constexpr float DEBRIS_JITTER_BLAST = 0.0033333334f;  // the bomb blast

// count kind-2 particles around (x, y): five draws each, in the order size,
// x, y, vx, vy.
void debris_burst(int count, float x, float y, int size_mod = DEBRIS_SIZE_NORMAL, float jitter = DEBRIS_JITTER);

// Takes the brick covering the cell of g_level out of play: empties its
// cells, frees its instance, erases its overlay marks and grows the dirty
// rectangle. Every other serial stays as it is.
void play_brick_remove(int column, int row);
