// The Gigablitz: the charge of the right button and the beam it releases.
#include <algorithm>
#include <cmath>

#include "game/area_effects.h"
#include "game/boss_play.h"
#include "game/brick_grid.h"
#include "game/debris.h"
#include "game/enemies.h"
#include "game/enemy_play.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/play_sound.h"
#include "game/play_state.h"

namespace {

constexpr float BEAM_SPEED = 0.04f;
// In field units, indexed by beam level. At 40 columns per unit, 0.04 reaches 1.6 columns to each
// side and 0.16 reaches 6.4.
constexpr float BEAM_HALF_WIDTHS[5] = {0.04f, 0.07f, 0.1f, 0.13f, 0.16f};
constexpr int BEAM_PROBES = 8;  // each side of the centre

// gigablitz_update sets no upper limit on g_beam_level, so the clamp keeps a very wide paddle on
// the last entry.
float beam_half_width() { return BEAM_HALF_WIDTHS[std::clamp(g_beam_level, 0, 4)]; }

void beam_break_cells()
{
    const float w = beam_half_width();
    const int row = std::clamp(static_cast<int>(g_beam_y * 30.0f), 0, GRID_ROWS - 1);
    // Even at the widest beam the probes lie 0.16 / 8 = 0.02 apart, less than a column's 0.025, so
    // no column between the edges is skipped. Several probes may fall in one column, which is why
    // the cell is looked up anew each time.
    for (int i = -BEAM_PROBES; i <= BEAM_PROBES; ++i) {
        const float x = static_cast<float>(i) * w / static_cast<float>(BEAM_PROBES) + g_beam_x;
        const int column = std::clamp(static_cast<int>(x * 40.0f), 0, GRID_COLUMNS - 1);
        const BrickCell& cell = g_level.cells[grid_index(column, row)];
        // Power is tested per probe because it drops inside the loop. It can run out partway along
        // the row, and the left side is served first.
        if (cell.id == BRICK_CELL_EMPTY || cell.hits <= 0 || g_beam_power <= 0)
            continue;
        grid_damage_brick(g_level.cells, column, row, cell.hits + g_break_damage);
        g_pending_points += (1500 * g_bonus_level + 50) * g_score_multiplier;
        play_sound(g_snd_explosion2);
        debris_burst(16, static_cast<float>(column) * 0.025f, static_cast<float>(row) / 30.0f);
        g_rise_check = 1;
        --g_beam_power;
    }
}

// Every enemy within the half width of the point half a width below the
// beam's head is destroyed.
void beam_enemy_hits()
{
    const float w = beam_half_width();
    const float x = g_beam_x, y = g_beam_y + w / 2.0f;
    // After a hit j stays put: the loop counts on enemy_destroy to take the entry out, and then
    // tests whatever stands at j.
    for (int j = 0; j < g_enemy_count;) {
        const Enemy& e = g_enemies[j];
        const float dx = e.x - x, dy = e.y - y;
        if (!(std::sqrt(dx * dx + dy * dy) < w)) {
            ++j;
            continue;
        }
        enemy_destroy(j, e.x, e.y, true);
        g_pending_points += 500 * g_score_multiplier;
    }
}

} // namespace

// Moves the beam up, towards smaller y, and lets it act at its new place. It ends above the field
// or, with g_setting_collision on, more than 0.2 above g_camera_y.
void beam_flight(float s)
{
    if (g_beam_on != 1)
        return;
    g_beam_y -= s * BEAM_SPEED;
    if (g_beam_y < 0.0f || (g_setting_collision && g_beam_y < g_camera_y - 0.2f)) {
        g_beam_on = 0;
        return;
    }
    beam_break_cells();
    boss_beam_contact();
    // Spent power ends the beam, yet the enemy test below still runs for this last step.
    if (g_beam_power < 1)
        g_beam_on = 0;
    beam_enemy_hits();
}

void gigablitz_update(float factor)
{
    // With direction 1 and factor 1.0, a charge from 0 needs 200 calls to reach 100.
    g_gigablitz_charge += static_cast<float>(g_gigablitz_dir) * factor * 0.5f;
    if (g_gigablitz_dir == 1 && g_energy > 10.0f)
        g_energy -= 0.5f;
    if (g_gigablitz_charge < 100.0f)
        return;
    // Holding the charge at 100 and turning the direction round makes the next call with a
    // positive factor fall below 100, so one full charge fires one beam.
    g_gigablitz_charge = 100.0f;
    g_gigablitz_dir = -1;
    g_beam_on = 1;
    g_beam_x = g_paddle.x;
    g_beam_y = g_paddle.y + g_paddle.y_offset - 0.05f;
    // Uses the target width, not the shown one. Width 1.0 gives level 0 and power 14; width 3.0
    // gives level 4 and power 70.
    g_beam_level = std::max(0, static_cast<int>((g_paddle.target_width - 1.0f) * 2.0f));
    g_beam_power = (g_beam_level * 28 + 28) / 2;
    play_sound(g_snd_gigablitz);
}
