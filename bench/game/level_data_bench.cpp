// Level data costs: reading full levels (with the brick rebuild), and the
// per-frame list and band work of play.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "game/brick_types.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/object_lists.h"
#include "tools/writers/level_writer.h"

namespace {

void set_square_type(int type, int cells)
{
    g_brick_types[type].u_left = 0.0f;
    g_brick_types[type].v_top = 0.0f;
    g_brick_types[type].u_right = 0.0625f * cells;
    g_brick_types[type].v_bottom = 0.0625f * cells;
}

std::vector<uint8_t> level_of_bricks(int side)
{
    LevelWriter writer;
    for (int c = 0; c + side <= LevelWriter::COLUMNS; c += side)
        for (int r = 0; r + side <= LevelWriter::ROWS; r += side) writer.brick(c, r, side - 1, 3);
    return writer.bytes();
}

void read_level(benchmark::State& state)
{
    game_state_reset_all();
    set_square_type(0, 1);
    set_square_type(1, 2);
    const int side = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = level_of_bricks(side);
    auto block = std::make_unique<LevelBlock>();
    for (auto _ : state) {
        const bool read = level_block_read_memory(bytes.data(), bytes.size(), *block);
        benchmark::DoNotOptimize(read);
    }
    state.counters["bricks"] = static_cast<double>((40 / side) * (120 / side));
}
BENCHMARK(read_level)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The list and band work of one frame on a level of 4,800 one-cell bricks.
void frame_lists_and_bands(benchmark::State& state)
{
    game_state_reset_all();
    set_square_type(0, 1);
    const std::vector<uint8_t> bytes = level_of_bricks(1);
    level_block_read_memory(bytes.data(), bytes.size(), g_level);
    for (auto _ : state) {
        int count = brick_band_count(g_level.cells, 2.0f, 1.0f, 1.2f);
        float percent = brick_band_percent(g_level.cells, 2.0f, 1.0f, 1.2f);
        for (int i = 0; i < 100; i++) {
            brick_break_add(1, 50.0f, i % 40, (i * 7) % 120);
            brick_break_remove(0);
        }
        for (int i = 0; i < 512; i++) missile_add(1, 0.5f, 0.5f);
        for (int i = 0; i < 512; i++) missile_remove(0);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(percent);
    }
}
BENCHMARK(frame_lists_and_bands)->Unit(benchmark::kMicrosecond);

}  // namespace
