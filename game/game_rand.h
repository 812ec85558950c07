// The game's one random source. Every draw of play goes through it, so that a
// level replays exactly from a seed: a 32-bit linear congruential generator,
// state := state x 1103515245 + 12345, value = (state >> 16) & 0x7FFF
// (0 to 32767). It starts at seed 1.
//
// Where one step needs several draws, take them into locals in a fixed order;
// never draw inside an argument list (the evaluation order is open).
#pragma once

#include <cstdint>

constexpr int GAME_RAND_MAX = 32767;
constexpr uint32_t GAME_RAND_START_SEED = 1;

// The next value, 0 to 32767 (from the scripted source while one is installed).
int game_rand();

// One draw mod n; 0 (after the draw) when n <= 0.
int game_rand_mod(int n);

void game_rand_seed(uint32_t seed);
uint32_t game_rand_state();

// Tests: while a source is installed every draw comes from it and the
// generator's state stands still. Null restores the generator.
void game_rand_set_source(int (*source)());
