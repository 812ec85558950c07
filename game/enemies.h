// Live enemies placed by a level, the queue of killed ones waiting to come
// back, and their drawing. An Enemy is also the THIS record of its type's
// script: word k of the record is row k of the enemy THIS table.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int ENEMY_CAPACITY = 128;
constexpr int ENEMY_QUEUE_CAPACITY = 256;
constexpr int ENEMY_WAYPOINTS = 20;
constexpr int ENEMY_TIR_RECORDS = 8;

// One shot direction of an enemy's or the boss's volley.
struct Tir {
    float x, y;   // direction
    float size;   // shot kind
    float decal;  // start offset
};

struct EnemyWaypoint {
    float x, y;
};

struct Enemy {
    float x, y;
    float vx, vy;
    float rx, ry, rz;  // degrees; rz is the heading
    int32_t status;    // free for the script
    float xdest, ydest;
    float xsrc, ysrc;  // where the current leg started
    float t;           // free for the script
    int32_t indexliste;  // next waypoint for SUIVANTE
    int32_t Tir;         // 1 aimed shot, -n volley of tir[0..n-1], 0 none
    float zoom;
    ::Tir tir[ENEMY_TIR_RECORDS];
    int32_t tir_active;  // 1 in a frame in which the enemy fired
    int32_t entier1, entier2, entier3, entier4, entier5;
    float flottant1, flottant2, flottant3, flottant4, flottant5;
    int32_t pointsdevie;  // life points
    EnemyWaypoint waypoints[ENEMY_WAYPOINTS];
    int32_t type;
    int32_t reserved[2];
    int32_t spawn_index;  // level spawn record, -1 when placed at a point
    float phase;          // animation phase 0..1
    float anim_speed;
    int32_t hit_timer;    // frames of the hit flash left
    int32_t frame;
    int32_t next_frame;
};

static_assert(offsetof(Enemy, x) == 4 * 0);
static_assert(offsetof(Enemy, y) == 4 * 1);
static_assert(offsetof(Enemy, vx) == 4 * 2);
static_assert(offsetof(Enemy, vy) == 4 * 3);
static_assert(offsetof(Enemy, rx) == 4 * 4);
static_assert(offsetof(Enemy, ry) == 4 * 5);
static_assert(offsetof(Enemy, rz) == 4 * 6);
static_assert(offsetof(Enemy, status) == 4 * 7);
static_assert(offsetof(Enemy, xdest) == 4 * 8);
static_assert(offsetof(Enemy, ydest) == 4 * 9);
static_assert(offsetof(Enemy, xsrc) == 4 * 10);
static_assert(offsetof(Enemy, ysrc) == 4 * 11);
static_assert(offsetof(Enemy, t) == 4 * 12);
static_assert(offsetof(Enemy, indexliste) == 4 * 13);
static_assert(offsetof(Enemy, Tir) == 4 * 14);
static_assert(offsetof(Enemy, zoom) == 4 * 15);
#define ENEMY_TIR_ASSERT(k)                                          \
    static_assert(offsetof(Enemy, tir[k].x) == 4 * (16 + 4 * (k)));  \
    static_assert(offsetof(Enemy, tir[k].y) == 4 * (17 + 4 * (k)));  \
    static_assert(offsetof(Enemy, tir[k].size) == 4 * (18 + 4 * (k))); \
    static_assert(offsetof(Enemy, tir[k].decal) == 4 * (19 + 4 * (k)));
ENEMY_TIR_ASSERT(0)
ENEMY_TIR_ASSERT(1)
ENEMY_TIR_ASSERT(2)
ENEMY_TIR_ASSERT(3)
ENEMY_TIR_ASSERT(4)
ENEMY_TIR_ASSERT(5)
ENEMY_TIR_ASSERT(6)
ENEMY_TIR_ASSERT(7)
#undef ENEMY_TIR_ASSERT
static_assert(offsetof(Enemy, tir_active) == 4 * 48);
static_assert(offsetof(Enemy, entier1) == 4 * 49);
static_assert(offsetof(Enemy, entier2) == 4 * 50);
static_assert(offsetof(Enemy, entier3) == 4 * 51);
static_assert(offsetof(Enemy, entier4) == 4 * 52);
static_assert(offsetof(Enemy, entier5) == 4 * 53);
static_assert(offsetof(Enemy, flottant1) == 4 * 54);
static_assert(offsetof(Enemy, flottant2) == 4 * 55);
static_assert(offsetof(Enemy, flottant3) == 4 * 56);
static_assert(offsetof(Enemy, flottant4) == 4 * 57);
static_assert(offsetof(Enemy, flottant5) == 4 * 58);
static_assert(offsetof(Enemy, pointsdevie) == 4 * 59);
static_assert(offsetof(Enemy, waypoints) == 4 * 60);
static_assert(offsetof(Enemy, type) == 4 * 100);
static_assert(offsetof(Enemy, reserved) == 4 * 101);
static_assert(offsetof(Enemy, spawn_index) == 4 * 103);
static_assert(offsetof(Enemy, phase) == 4 * 104);
static_assert(offsetof(Enemy, anim_speed) == 4 * 105);
static_assert(offsetof(Enemy, hit_timer) == 4 * 106);
static_assert(offsetof(Enemy, frame) == 4 * 107);
static_assert(offsetof(Enemy, next_frame) == 4 * 108);
static_assert(sizeof(Enemy) == 436);

extern Enemy g_enemies[ENEMY_CAPACITY];
extern int g_enemy_count;  // live enemies, in slots 0 .. count - 1
extern int g_this_enemy;   // the slot whose script runs
extern int g_enemy_queue[ENEMY_QUEUE_CAPACITY];
extern int g_enemy_queue_count;

// Turns spawn record i of g_level into a live enemy. Refused with 128 live
// enemies or a type that cannot be used.
void enemy_spawn_from_level(int i);
// Places a live enemy of the type at a point (spawn index -1).
void enemy_spawn_at(float x, float y, int type);

// The queue of killed enemies' spawn indices.
void enemy_queue_clear();
void enemy_queue_push(int spawn_index);  // refused when 256 are queued
int enemy_queue_pop();                   // -1 when empty

// Brings back the first queued enemy whose spawn record lies above the line;
// entries at or below it are dropped. Returns the new slot, or -2 when none.
int enemy_spawn_due(float line);

// The last ball stuck to the enemy in the slot, or -1.
int ball_find_held(int slot);
// Removes a live enemy: the last one moves into its slot. Releases the ball it
// held (returned, else -1); a ball held by the moved enemy follows it.
int enemy_remove(int slot);

// Draws every live enemy (counting its hit flash down), then, separately,
// their shadows; called by the field drawing.
void enemy_draw_all();
void enemy_draw_shadows();
