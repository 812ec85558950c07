// The replay trace.
#include "tools/game_sim/replay_trace.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/fnv1a.h"
#include "game/boss.h"
#include "game/boss_play.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/object_lists.h"
#include "game/particles.h"
#include "game/thunder.h"

namespace {

// Formats one piece of at most 255 characters. vsnprintf returns the length it wanted, even when
// it cut the text, so the count is clamped before the copy; a negative return, an error, adds
// nothing.
void append(std::string& out, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0)
        out.append(buffer, static_cast<size_t>(n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1));
}

uint64_t grid_hash() { return fnv1a(TRACE_HASH_START, g_level.cells, sizeof g_level.cells); }

} // namespace

// Builds the line from the game's globals without changing them. Nine significant digits tell any
// two different float values apart, so a drift in the last bit still shows. Order, labels and
// formats all go into the hash: changing one makes traces stored earlier differ.
std::string replay_trace_line(int frame, float factor, int result)
{
    std::string line;
    append(line, "%d f=%.9g r=%d s=%d p=%d l=%d e=%.9g m=%d g=%d cam=%.9g ro=%d j=%d", frame, factor, result, g_score,
           g_pending_points, g_lives, g_energy, g_score_multiplier, g_gun_level, g_camera_y, g_run_out, g_level_jump);
    append(line, " pad=%.9g,%.9g,%.9g,%.9g,%.9g,%.9g", g_paddle.x, g_paddle.y, g_paddle.y_offset, g_paddle.width,
           g_paddle.target_width, g_paddle.vx);
    // Each ball gets its own append(), so the 255-character limit holds per piece and the line can
    // grow with the number of balls.
    for (int i = 0; i < g_ball_count; ++i) {
        const Ball& b = g_balls[i];
        append(line, " b=%.9g,%.9g,%.9g,%.9g,%d,%d,%d", b.x, b.y, b.vx, b.vy, b.kind, b.size, b.bomb_timer);
    }
    for (int i = 0; i < g_capsule_count; ++i)
        append(line, " c=%d,%.9g,%.9g", g_capsules[i].code, g_capsules[i].x, g_capsules[i].y);
    // The cast matches the type that %llx expects, whatever type uint64_t stands for on the
    // platform.
    append(line, " left=%d grid=%016llx", brick_band_count(g_level.cells, 0.0f, 1.0f, 4.0f),
           static_cast<unsigned long long>(grid_hash()));
    append(line, " n=%d,%d,%d,%d", g_particle_count, g_missile_count, g_brick_break_count, g_thunderbolt_count);
    for (int i = 0; i < g_enemy_count; ++i)
        append(line, " en=%.9g,%.9g,%d", g_enemies[i].x, g_enemies[i].y, g_enemies[i].pointsdevie);
    if (boss_present())
        append(line, " boss=%.9g,%.9g,%d,%d,%d", g_boss.x, g_boss.y, g_boss.NRJ, g_boss.NRJSAT1, g_boss.NRJSAT2);
    return line;
}

// Hashing the line end too makes the line boundaries count: "ab" then "c" hashes differently from
// "a" then "bc".
uint64_t replay_trace_hash(uint64_t hash, const std::string& line)
{
    return fnv1a(fnv1a(hash, line.data(), line.size()), "\n", 1);
}
