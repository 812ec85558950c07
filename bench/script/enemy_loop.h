// A typical enemy LOOP: conditions, arithmetic on THIS fields, two host calls.
#pragma once

#include <cstdint>

struct BenchEnemy {
    float x = 0.5f, y = 1.0f, vx = 0.0f, vy = 0.0f, rz = 0.0f;
    int32_t status = 0;
    float xdest = 0.0f, ydest = 2.0f, t = 0.0f, zoom = 1.0f;
    int32_t entier1 = 0, entier2 = 0, entier3 = 0;
    float flottant1 = 0.0f;
};

extern const char* const BENCH_ENEMY_LOOP;

// A fresh enemy after `calls` runs of the loop through the interpreter, the
// host's collision counter started afresh: what an anchor must match.
BenchEnemy bench_enemy_after(int calls);
