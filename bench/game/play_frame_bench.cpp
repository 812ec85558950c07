// The play frame on a busy level: 1-hit bricks in rows 20-110, the wall,
// sixteen fire balls and a full particle pool. Times the whole frame cycle,
// the two logic halves alone, and as the anchor the bare frame cycle on the
// same renderer. The setup is restored outside the timed region whenever the
// balls fall below sixteen or the level ends.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <string>

#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/front_end_values.h"
#include "game/main_description.h"
#include "game/game_state.h"
#include "game/level_loader.h"
#include "game/object_lists.h"
#include "game/particles.h"
#include "game/play_frame.h"
#include "engine/core/input_state.h"
#include "platform/win32/win_timer.h"
#include "tests/game/game_renderer_setup.h"
#include "tests/game/level_asset_fixture.h"
#include "tools/game_sim/replay.h"
#include "tools/writers/level_writer.h"

namespace {

constexpr int BUSY_BALLS = 16;

bool renderer_ready()
{
    static const bool ready = game_renderer_open();
    return ready;
}

void frame_begin()
{
    win_timer_advance(17000000);
    g_renderer.begin_frame();
    g_renderer.clear();
    g_view2d.perspective = 1;
    g_paddle_sprite_mode = 0;
}

void frame_end()
{
    g_renderer.end_frame();
    glFinish();
    g_renderer.present();
}

int full_frame()
{
    frame_begin();
    const int result = play_frame();
    frame_end();
    return result;
}

class BusyLevel {
public:
    BusyLevel()
    {
        write_level_assets(folder_);
        LevelWriter level;
        std::string error;
        level.parse_layout("brick a 0 1\nrows 20-110 aaaaaaaaaaaaaaaaaaaa\n", error);
        level.write(folder_.path() + "/" + LEVEL_FOLDER + LEVEL_FILE_NAME);
        config_.level_file = LEVEL_FILE_NAME;
        config_.level_folder = LEVEL_FOLDER;
        g_view2d.renderer = &g_renderer;
        win_timer_set_manual(true);
        restore();
    }
    ~BusyLevel()
    {
        level_assets_free();
        brick_meshes_free();
        win_timer_set_manual(false);
    }
    // The wall, extra balls launched one click a frame up to sixteen, fire balls.
    void restore()
    {
        level_assets_free();
        main_description_reset();
        main_description_read();
        ok_ = replay_level_start(config_);
        bonus_apply(1, 13);
        for (int i = 0; i < 2 * BUSY_BALLS && g_ball_count < BUSY_BALLS; ++i) {
            bonus_apply(1, 4);
            g_left_click = 1;
            full_frame();
            g_left_click = 0;
        }
        bonus_apply(1, 1);
    }
    void keep_busy(benchmark::State& state, int result)
    {
        if (result == PLAY_CONTINUE && g_ball_count >= BUSY_BALLS)
            return;
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
    bool ok() const { return ok_; }

private:
    LevelFixtureFolder folder_;
    ReplayConfig config_;
    bool ok_ = false;
};

void count(benchmark::State& state, double balls, double particles)
{
    state.counters["balls"] = benchmark::Counter(balls, benchmark::Counter::kAvgIterations);
    state.counters["particles"] = benchmark::Counter(particles, benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void play_frame_full_cycle(benchmark::State& state)
{
    if (!renderer_ready()) {
        state.SkipWithError("no device");
        return;
    }
    BusyLevel busy;
    double balls = 0, particles = 0;
    for (auto _ : state) {
        busy.keep_busy(state, full_frame());
        balls += g_ball_count;
        particles += g_particle_count;
    }
    count(state, balls, particles);
}
BENCHMARK(play_frame_full_cycle)->UseRealTime()->Unit(benchmark::kMicrosecond);

void play_frame_logic_halves(benchmark::State& state)
{
    if (!renderer_ready()) {
        state.SkipWithError("no device");
        return;
    }
    BusyLevel busy;
    double balls = 0, particles = 0;
    for (auto _ : state) {
        frame_begin();
        const auto t0 = std::chrono::steady_clock::now();
        int result = play_frame_logic_first();
        const auto t1 = std::chrono::steady_clock::now();
        play_frame_draw();
        const auto t2 = std::chrono::steady_clock::now();
        if (result == PLAY_CONTINUE)
            result = play_frame_logic_second();
        const auto t3 = std::chrono::steady_clock::now();
        frame_end();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
        busy.keep_busy(state, result);
        balls += g_ball_count;
        particles += g_particle_count;
    }
    count(state, balls, particles);
}
// The timed halves are short beside the drawn frame around them, so the
// iteration count is fixed rather than grown to a minimum timed total.
BENCHMARK(play_frame_logic_halves)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The anchor: the bare frame cycle on the same renderer.
void bare_frame_cycle(benchmark::State& state)
{
    if (!renderer_ready()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        frame_begin();
        frame_end();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(bare_frame_cycle)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
