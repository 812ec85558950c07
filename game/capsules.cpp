// The capsule list, the drop rule and the catching phase.
#include "game/capsules.h"

#include <cmath>

#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/play_sound.h"

namespace {

constexpr float CAPSULE_X_MIN = 0.1f;
constexpr float CAPSULE_X_MAX = 0.90000004f;
constexpr float CAPSULE_GAP_X = 0.15f;
constexpr float CAPSULE_GAP_Y = 0.10000001f;
constexpr int GEM_REWARD = 50000;

void catch_capsule(int code)
{
    if (code > 500) {
        const int gem = code - CAPSULE_GEM_FIRST;
        if (gem >= 0 && gem < GEM_COUNT)
            g_gems[gem] = 1;
        g_pending_points += 500;
    } else if (code >= 0) {
        g_pending_points += 250 * g_score_multiplier;
        bonus_apply(1, code);
    } else {
        bonus_apply(2, -1 - code);
    }
}

bool caught(const BonusCapsule& c)
{
    const float half = g_paddle.target_width * 0.06f;
    const float top = g_paddle.y + g_paddle.y_offset;
    return g_paddle.x - half < c.x && c.x < g_paddle.x + half && top - 1.0f / 60.0f < c.y &&
           c.y < top + 1.0f / 15.0f;
}

void five_gems_reward()
{
    for (int flag : g_gems)
        if (flag == 0)
            return;
    for (int& flag : g_gems)
        flag = 0;
    g_pending_points += GEM_REWARD;
    g_level_jump = 5;
    g_run_out = 0;
    ++g_lives;
    play_sound(g_snd_gem);
}

} // namespace

int capsule_drop_chance()
{
    const int level = g_drop_level;
    if (level >= 16)
        return g_capsule_chance_base;
    const float root = std::sqrt(static_cast<float>(16 - level) * 0.0625f);
    return static_cast<int>((root * 3.2f + 1.0f) * static_cast<float>(g_capsule_chance_base));
}

void capsule_roll(float x, float y)
{
    capsule_drop(x, y, capsule_drop_chance(), g_malus_chance, true);
}

void capsule_drop(float x, float y, int bonus_percent, int malus_percent, bool gems)
{
    if (game_rand() % 100 < bonus_percent) {
        int code = (game_rand() % 40 + 1) / 2;
        if (code > 3) --code;
        if (code > 4) --code;
        if (code > 7) --code;
        capsule_add(code, x, y, CAPSULE_FALL_SPEED);
        return;
    }
    if (game_rand() % 100 < malus_percent) {
        const int malus = game_rand() % 13;
        capsule_add(-malus - 2, x, y, CAPSULE_FALL_SPEED);
        return;
    }
    if (gems && game_rand() % 1000 < 5 * g_malus_chance) {
        const int gem = game_rand() % 5;
        capsule_add(CAPSULE_GEM_FIRST + gem, x, y, CAPSULE_FALL_SPEED);
    }
}

bool capsule_add(int code, float x, float y, float fall_speed)
{
    if (g_capsule_count >= CAPSULE_CAPACITY || x < CAPSULE_X_MIN || x > CAPSULE_X_MAX)
        return false;
    for (int i = 0; i < g_capsule_count; ++i)
        if (std::fabs(g_capsules[i].x - x) < CAPSULE_GAP_X && std::fabs(g_capsules[i].y - y) < CAPSULE_GAP_Y)
            return false;
    BonusCapsule& c = g_capsules[g_capsule_count++];
    c.x = x;
    c.y = y;
    c.fall_speed = fall_speed;
    c.code = static_cast<int16_t>(code);
    c.spin = 0.0f;
    return true;
}

void capsule_remove(int index)
{
    if (index < 0 || index >= g_capsule_count)
        return;
    g_capsules[index] = g_capsules[g_capsule_count - 1];
    --g_capsule_count;
}

int grid_lowest_brick_row()
{
    for (int row = GRID_ROWS - 1; row >= 0; --row)
        for (int column = 0; column < GRID_COLUMNS / 2; ++column)
            if (g_level.cells[grid_index(column, row)].id != BRICK_CELL_EMPTY)
                return row + 1;
    return 0;
}

void capsules_update(float factor)
{
    for (int i = 0; i < g_capsule_count;) {
        BonusCapsule& c = g_capsules[i];
        c.y += factor * c.fall_speed;
        c.spin += 2.0f * factor;
        if (c.y > g_paddle.y + 1.0f / 3.0f) {
            capsule_remove(i);
            continue;
        }
        if (caught(c)) {
            const int code = c.code;
            capsule_remove(i);
            catch_capsule(code);
            continue;
        }
        ++i;
    }
    five_gems_reward();
}
