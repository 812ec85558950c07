// Live enemies placed by a level, and the queue of killed ones.
#include "game/enemies.h"

#include "game/enemy_types.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"

#include <cmath>
#include <cstring>

Enemy g_enemies[ENEMY_CAPACITY];
int g_enemy_count = 0;
int g_this_enemy = 0;
int g_enemy_queue[ENEMY_QUEUE_CAPACITY];
int g_enemy_queue_count = 0;

namespace {

// A cleared record in the next free slot, or null when none can be made.
Enemy* enemy_new(float x, float y, int type)
{
    // The type is checked before it indexes the model and life tables below.
    if (g_enemy_count >= ENEMY_CAPACITY || !enemy_type_usable(type))
        return nullptr;
    Enemy& e = g_enemies[g_enemy_count];
    // The slot may still hold a removed enemy, whose script values would otherwise leak into the
    // new one.
    std::memset(&e, 0, sizeof e);
    e.x = x;
    e.y = y;
    e.zoom = 1.0f;
    e.phase = static_cast<float>(game_rand_mod(100)) * 0.01f;
    // A negative frame count marks a type that morphs between two meshes rather than through a
    // list of frames.
    e.anim_speed = g_enemy_model_frames[type] < 0 ? 0.02f : 0.1f;
    e.Tir = 1;
    e.frame = 0;
    e.next_frame = 1;
    e.type = type;
    e.spawn_index = -1;
    e.pointsdevie = g_enemy_life[type];
    ++g_enemy_count;
    return &e;
}

}  // namespace

void enemy_spawn_from_level(int i)
{
    if (i < 0 || i >= LEVEL_SPAWN_CAPACITY)
        return;
    const EnemySpawn& spawn = g_level.spawns[i];
    Enemy* e = enemy_new(spawn.x, spawn.y, spawn.type);
    if (!e)
        return;
    // A spawn without a direction starts at rest.
    const float length = std::sqrt(spawn.dx * spawn.dx + spawn.dy * spawn.dy);
    // Only the direction of the vector counts: (3, 4) has length 5 and gives a velocity of
    // (0.0006, 0.0008). The finite test keeps an overflowing length out of the division.
    if (length > 0.0f && std::isfinite(length)) {
        e->vx = spawn.dx / length * 0.001f;
        e->vy = spawn.dy / length * 0.001f;
    }
    e->spawn_index = i;
}

void enemy_spawn_at(float x, float y, int type)
{
    enemy_new(x, y, type);
}

void enemy_queue_clear()
{
    g_enemy_queue_count = 0;
}

void enemy_queue_push(int spawn_index)
{
    if (g_enemy_queue_count < ENEMY_QUEUE_CAPACITY)
        g_enemy_queue[g_enemy_queue_count++] = spawn_index;
}

int enemy_queue_pop()
{
    if (g_enemy_queue_count <= 0)
        return -1;
    const int first = g_enemy_queue[0];
    // Shifts the rest down so that the oldest entry is always at index 0; with one entry left,
    // nothing is moved.
    std::memmove(g_enemy_queue, g_enemy_queue + 1, sizeof(int) * (g_enemy_queue_count - 1));
    --g_enemy_queue_count;
    return first;
}

int enemy_spawn_due(float line)
{
    // With queued spawns at y = 5, 1 and 0 and the line at 2, the first is dropped, the second
    // spawns and the third stays queued. The value returned is the index into g_level.spawns.
    while (g_enemy_queue_count > 0) {
        const int index = enemy_queue_pop();
        if (index < 0 || index >= LEVEL_SPAWN_CAPACITY)
            return -2;
        if (g_level.spawns[index].y < line) {
            enemy_spawn_from_level(index);
            return index;
        }
    }
    return -2;
}

int ball_find_held(int slot)
{
    int found = -1;
    for (int b = 0; b < g_ball_count && b < BALL_CAPACITY; ++b)
        if (g_balls[b].bomb_timer != 0 && g_balls[b].holder == slot)
            found = b;
    return found;
}

int enemy_remove(int slot)
{
    if (slot < 0 || slot >= g_enemy_count)
        return -1;
    const int last = g_enemy_count - 1;
    // The ball is released before the move; afterwards its holder number would name the enemy
    // moved into the slot.
    const int released = ball_find_held(slot);
    if (released >= 0) {
        g_balls[released].bomb_timer = 0;
        g_balls[released].holder = -1;
    }
    if (slot != last)
        g_enemies[slot] = g_enemies[last];
    --g_enemy_count;
    // A ball held by the moved enemy follows it; one naming no live enemy is let go.
    for (int b = 0; b < g_ball_count && b < BALL_CAPACITY; ++b) {
        Ball& ball = g_balls[b];
        // This test must come first: after the decrement last equals g_enemy_count, so the next
        // branch would drop the moved enemy's ball. With 5 enemies and slot 1 removed, enemy 4
        // moves to slot 1 and a holder of 4 becomes 1.
        if (ball.holder == last && slot != last)
            ball.holder = slot;
        else if (ball.holder >= g_enemy_count) {
            ball.holder = -1;
            ball.bomb_timer = 0;
        }
    }
    return released;
}
