/*
 * Produces repeatable pseudo-random numbers from one shared state, or passes on those of an
 * installed source.
 */
#include "game/game_rand.h"

namespace {

uint32_t g_state = GAME_RAND_START_SEED;
int (*g_source)() = nullptr;

}  // namespace

int game_rand()
{
    if (g_source) return g_source();
    // From seed 1 the state becomes 1103527590 and the value 16838.
    g_state = g_state * 1103515245u + 12345u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

int game_rand_mod(int n)
{
    // Drawn before the test, so the sequence advances even when n is 0.
    const int value = game_rand();
    if (n <= 0) return 0;
    return value % n;
}

void game_rand_seed(uint32_t seed) { g_state = seed; }

uint32_t game_rand_state() { return g_state; }

void game_rand_set_source(int (*source)()) { g_source = source; }
