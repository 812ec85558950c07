// The enemy host functions and tables.
#include "game/enemy_host.h"

#include "game/creature_script_names.h"
#include "game/enemies.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"

#include <cmath>

// Serves enemy scripts with the variables and functions they may use. The table ties the names in
// ENEMY_HOST_NAMES to addresses here, and the functions act on the enemy that g_this_enemy
// selects. They pass results back through their return value and through the enemy's own fields.
// DESTINATION fills a list of waypoints, SUIVANTE copies one of them into xdest and ydest, and
// ORIENTATIONDESTINATION turns the enemy along the line from xsrc, ysrc to that target.
int32_t g_collision_top = 0;
float g_script_delta_t = 0.0f;
float g_script_paddle_x = 0.0f;
float g_script_paddle_y = 0.0f;

namespace {

// The kind and name come from entry k of ENEMY_HOST_NAMES, so k must match the position of the
// name that the pointer or function serves.
constexpr HostBinding host_row(int k, int32_t* int_variable, float* float_variable, HostIntFunction function)
{
    return {ENEMY_HOST_NAMES[k].kind, ENEMY_HOST_NAMES[k].name, int_variable, float_variable, function, nullptr};
}

// The enemy the running script acts on, or null when the slot is not live.
Enemy* this_enemy()
{
    if (g_this_enemy < 0 || g_this_enemy >= g_enemy_count)
        return nullptr;
    return &g_enemies[g_this_enemy];
}

// Does no range check, so callers must first make sure that the column and row lie inside the
// grid.
bool cell_empty(int column, int row)
{
    return g_level.cells[grid_index(column, row)].id == BRICK_CELL_EMPTY;
}

// Column or row of a field coordinate, held within one cell around the grid;
// a non-finite coordinate lies just outside it.
int field_cell(float v, float cells_per_unit, int count)
{
    const float cell = v * cells_per_unit;
    // The range is settled before the conversion to int, so NaN, infinity and huge values never
    // reach it. For example, x = 0.5 at 40 cells per unit gives column 20.
    if (!std::isfinite(cell) || cell < -1.0f)
        return -1;
    if (cell > static_cast<float>(count))
        return count;
    return script_float_to_int(cell);
}

int field_column(float x)
{
    return field_cell(x, 40.0f, GRID_COLUMNS);
}

int field_row(float y)
{
    return field_cell(y, 30.0f, GRID_ROWS);
}

}  // namespace

const HostBinding ENEMY_HOST_TABLE[] = {
    host_row(0, nullptr, &g_script_delta_t, nullptr),
    host_row(1, nullptr, &g_script_paddle_x, nullptr),
    host_row(2, nullptr, &g_script_paddle_y, nullptr),
    host_row(3, &g_collision_top, nullptr, nullptr),
    host_row(4, nullptr, nullptr, nullptr),
    host_row(5, nullptr, nullptr, COLLISION),
    host_row(6, nullptr, nullptr, DESTINATION),
    host_row(7, nullptr, nullptr, SUIVANTE),
    host_row(8, nullptr, nullptr, NEWTARGET),
    host_row(9, nullptr, nullptr, ORIENTATIONDESTINATION),
    host_row(10, nullptr, nullptr, ORIENTATIONRAQUETTE),
    host_row(11, nullptr, nullptr, DESTINATIONRAQUETTE),
    host_row(12, nullptr, nullptr, DESTINATIONBALLE),
    host_row(13, nullptr, nullptr, nullptr),
};
// Catches a missing or extra row at compile time, but not two rows that are swapped.
static_assert(std::size(ENEMY_HOST_TABLE) == std::size(ENEMY_HOST_NAMES));

void creature_host_copies_refresh()
{
    g_script_delta_t = g_delta_t;
    g_script_paddle_x = g_paddle.x;
    g_script_paddle_y = g_paddle.y;
}

float direction_angle(float dx, float dy)
{
    float a;
    // A dy of zero has its own branch so that nothing is divided by zero; a zero direction lands
    // there too and gives 90.
    if (dy > 0.0f)
        a = std::atan(dx / dy);
    else if (dy < 0.0f)
        a = std::atan(-(dx / dy)) + 3.1415927f;
    else
        a = dx > 0.0f ? -1.5707964f : 1.5707964f;
    return a * 57.295776f;
}

int32_t turn_step(float rz, float a)
{
    // The result is a signed step relative to rz, not a new heading: rz 10 and a 50 give 20, while
    // rz 50 and a 10 give -20.
    const float d = std::fabs(rz - a);
    return script_float_to_int(a > rz ? 0.5f * d : -0.5f * d);
}

int32_t NEWTARGET(ScriptVariable*)
{
    Enemy* e = this_enemy();
    if (!e)
        return 0;
    e->xsrc = e->x;
    e->ysrc = e->y;
    const int rx = game_rand_mod(100);
    const int ry = game_rand_mod(100);
    e->xdest = static_cast<float>(rx) * 0.01f;
    // The vertical target is relative to the enemy: with y = 2.0, a draw of 75 gives 2.25 and a
    // draw of 0 gives 1.5. The horizontal one is absolute.
    e->ydest = static_cast<float>(ry) * 0.01f + e->y - 0.5f;
    return 0;
}

int32_t DESTINATIONRAQUETTE(ScriptVariable*)
{
    Enemy* e = this_enemy();
    if (!e)
        return 1;
    e->xsrc = e->x;
    e->ysrc = e->y;
    e->xdest = g_paddle.x;
    e->ydest = g_paddle.y;
    return 1;
}

int32_t DESTINATIONBALLE(ScriptVariable*)
{
    Enemy* e = this_enemy();
    if (!e || g_ball_count <= 0)
        return 0;
    int best = -1;
    float best_distance = 10000.0f;
    for (int b = 0; b < g_ball_count && b < BALL_CAPACITY; ++b) {
        const float dx = g_balls[b].x - e->x;
        const float dy = g_balls[b].y - e->y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Only balls nearer than 0.35 count, and on equal distances the lower index wins. With no
        // such ball the enemy keeps its old source and target, and the script gets 0.
        if (distance < 0.35f && distance < best_distance) {
            best = b;
            best_distance = distance;
        }
    }
    if (best < 0)
        return 0;
    e->xsrc = e->x;
    e->ysrc = e->y;
    e->xdest = g_balls[best].x;
    e->ydest = g_balls[best].y;
    return 1;
}

int32_t ORIENTATIONDESTINATION(ScriptVariable*)
{
    Enemy* e = this_enemy();
    if (!e)
        return 0;
    return turn_step(e->rz, direction_angle(e->xdest - e->xsrc, e->ydest - e->ysrc));
}

int32_t ORIENTATIONRAQUETTE(ScriptVariable*)
{
    Enemy* e = this_enemy();
    if (!e)
        return 0;
    return turn_step(e->rz, direction_angle(g_paddle.x - e->x, g_paddle.y - e->y));
}

int32_t DESTINATION(ScriptVariable*)
{
    Enemy* e = this_enemy();
    if (!e)
        return 0;
    // Directions are numbered 0 next column, 1 previous column, 2 next row, 3 previous row; the
    // tables below hold these numbers in the order they are tried.
    static constexpr int STEP[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr int REVERSE[4] = {1, 0, 3, 2};
    static constexpr int ORDER[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};
    static constexpr int RIGHT_EDGE[4] = {2, 3, 0, 1};
    static constexpr int LEFT_EDGE[4] = {1, 2, 3, 0};
    static constexpr int BOTTOM[4] = {3, 0, 1, 2};
    int c = field_column(e->x);
    int r = field_row(e->y);
    const int r0 = game_rand_mod(4);
    int previous = -1;
    for (int i = 0; i < ENEMY_WAYPOINTS; ++i) {
        // Near the sides or past row 100 a fixed order applies. Elsewhere the order rotates with
        // each waypoint: r0 = 2 uses rows 2, 3, 0, 1 and so on.
        const int* order = c > 35 ? RIGHT_EDGE : c < 5 ? LEFT_EDGE : r > 100 ? BOTTOM : ORDER[(r0 + i) % 4];
        int taken = -1;
        for (int k = 0; k < 4 && taken < 0; ++k) {
            const int d = order[k];
            // The walk may not step straight back. At a dead end taken stays -1, so the waypoint
            // repeats the current cell and the next one may go back.
            if (previous >= 0 && d == REVERSE[previous])
                continue;
            const int nc = c + STEP[d][0];
            const int nr = r + STEP[d][1];
            // The outermost cells are excluded, and the bounds come first because cell_empty does
            // not check them.
            if (nc > 0 && nc < GRID_COLUMNS - 1 && nr > 0 && nr < GRID_ROWS - 1 && cell_empty(nc, nr)) {
                c = nc;
                r = nr;
                taken = d;
            }
        }
        previous = taken;
        // Stores the centre of the cell in field units, undoing the scale of field_column: column
        // 10 gives 0.2625.
        e->waypoints[i].x = (static_cast<float>(c) + 0.5f) * 0.025f;
        e->waypoints[i].y = (static_cast<float>(r) + 0.5f) * 0.033333335f;
    }
    return 0;
}

int32_t SUIVANTE(ScriptVariable*)
{
    Enemy* e = this_enemy();
    // An index outside the list returns 1 and leaves the target alone, which tells the script the
    // list has ended. The index is not advanced here.
    if (!e || e->indexliste < 0 || e->indexliste >= ENEMY_WAYPOINTS)
        return 1;
    e->xdest = e->waypoints[e->indexliste].x;
    e->ydest = e->waypoints[e->indexliste].y;
    return 0;
}

int32_t COLLISION(ScriptVariable*)
{
    g_collision_top = 0;
    Enemy* e = this_enemy();
    if (!e)
        return -1;
    // Probe numbers are also results: 0 left, 1 right, 2 and 3 along y. Left and right are the
    // other way round than in DESTINATION.
    static constexpr float PROBE[4][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    int result = -1;
    // Stops at the first probe that hits. Within one probe later tests overwrite earlier ones, so
    // an occupied cell outranks the field limits.
    for (int i = 0; i < 4 && result == -1; ++i) {
        const float px = e->x + PROBE[i][0] * 0.012f;
        const float py = e->y + PROBE[i][1] * 0.012f;
        if (px < 0.0f)
            result = 4;
        if (px > 1.0f)
            result = 5;
        if (py < 0.0f)
            result = 6;
        // Sets only the flag, not the result, so the probing goes on and the flag stays 1 for the
        // rest of the call.
        if (g_camera_y - 0.1f > py)
            g_collision_top = 1;
        if (py > g_enemy_collision_line)
            result = 8;
        const int column = field_column(px);
        const int row = field_row(py);
        if (grid_inside(column, row) && !cell_empty(column, row))
            result = i;
    }
    return result;
}
