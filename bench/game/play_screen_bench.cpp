// A busy play screen at 800 x 600: about 600 bricks in view, sixteen balls,
// eight enemies (four of a sprite type, four of a 3D type), 600 particles,
// three capsules, ten missiles, two thunderbolts, five lives and the gems.
// BM_PlayScreenDraw draws that fixed state once per iteration, in the tilted
// and the flat look: the play frame's view set-up, background, sparkles,
// field and the end of the frame, finished with glFinish. BM_PlayFrame runs
// whole play frames from the same start at a fixed frame factor, sound off.
// Both report frames per second and the device draw calls of one frame; the
// bare frame cycle at the same size shows what clearing and presenting cost.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/capsules.h"
#include "game/enemies.h"
#include "game/enemy_types.h"
#include "game/enemy_types_load.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "game/object_lists.h"
#include "game/particles.h"
#include "game/play_frame.h"
#include "game/thunder.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/win32/win_timer.h"
#include "sound/game_sounds.h"
#include "tests/game/creature_model_files.h"
#include "tests/game/game_renderer_setup.h"
#include "tests/game/level_asset_fixture.h"
#include "tools/game_sim/replay.h"
#include "tools/writers/level_writer.h"
#include "tools/writers/model_writer.h"

namespace {

constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
constexpr int BUSY_BALLS = 16;
constexpr int BUSY_PARTICLES = 600;

bool renderer_ready()
{
    static const bool ready = game_renderer_open(SCREEN_W, SCREEN_H);
    return ready;
}

std::string type_file(const std::string& keys)
{
    return "BUIBUIDEF\r\n{\r\n" + keys + "}\r\nPROG\r\n{\r\nvoid LOOP()\r\n{\r\n}\r\n}\r\n";
}

// Fifteen rows of forty one-cell bricks in front of the paddle's start.
const char* const BUSY_MAP = "brick a 0 1\n"
                             "brick u 0 6000\n"
                             "rows 88-101 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
                             "row 102 aaaauaaaauaaaauaaaauaaaauaaaauaaaauaaaau\n";

class BusyScreen {
public:
    BusyScreen()
    {
        write_level_assets(folder_);
        const std::vector<ModelVertex> triangle = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
        const std::vector<ModelFace> face = {{{0, 1, 2}, 0, 0}};
        folder_.write("data/enemies/plane.3d", creature_bytes_text(mesh3d_file(triangle, face)));
        folder_.write("data/enemies/walk.bin", creature_model_of(4, triangle));
        folder_.write("data/scripts/buibui0.txt",
                      type_file("VIE=2\r\nOBJET3D_0=\"data/enemies/plane.3d\"\r\nOBJET3D_1=\"data/enemies/plane.3d\"\r\n"));
        folder_.write("data/scripts/buibui1.txt", type_file("VIE=2\r\nMECHA=\"data/enemies/walk.bin\"\r\n"));
        enemy_types_load();
        LevelWriter level;
        std::string error;
        level.parse_layout(BUSY_MAP, error);
        level.write(folder_.path() + "/" + LEVEL_FOLDER + LEVEL_FILE_NAME);
        config_.level_file = LEVEL_FILE_NAME;
        config_.level_folder = LEVEL_FOLDER;
        g_view2d.renderer = &g_renderer;
        // The flat look's sprites go through the renderer's 2D batch.
        g_renderer.set_state(27, 1);
        win_timer_set_manual(true);
    }
    ~BusyScreen()
    {
        level_assets_free();
        enemy_types_free();
        win_timer_set_manual(false);
        g_renderer.set_state(27, 0);
    }

    // The level started afresh, then filled.
    void restore(bool tilted)
    {
        level_assets_free();
        main_description_reset();
        main_description_read();
        config_.flat = !tilted;
        ok_ = replay_level_start(config_);
        g_view2d.perspective = tilted ? 1 : 0;
        g_paddle_sprite_mode = tilted ? 0 : 1;
        g_setting_sound_system = 0;
        frame(tilted);  // the first frame puts the level in place
        for (int i = 1; i < BUSY_BALLS; ++i) {
            g_balls[g_ball_count] = g_balls[0];
            g_balls[g_ball_count].x = 0.05f + 0.06f * static_cast<float>(i);
            g_balls[g_ball_count].y = g_camera_y + 0.6f;
            g_balls[g_ball_count].vx = 0.002f * static_cast<float>(i % 3 - 1);
            g_balls[g_ball_count].vy = -0.006f;
            g_balls[g_ball_count].kind = 1 + i % 3;
            ++g_ball_count;
        }
        for (int i = 0; i < 8; ++i)
            enemy_spawn_at(0.1f + 0.11f * static_cast<float>(i), g_camera_y + 0.35f, i % 2);
        for (int i = 0; i < BUSY_PARTICLES; ++i) {
            const float x = 0.02f + 0.0016f * static_cast<float>(i);
            const float y = g_camera_y + 0.2f + 0.0008f * static_cast<float>(i);
            if (i % 3 == 0)
                particle_add_kind2(1.5f, x, y, 0.001f, -0.001f);
            else if (i % 3 == 1)
                particle_add_kind1(1.0f, x, y);
            else
                particle_add_kind3(1.0f, x, y, 0.0f, 0.001f);
        }
        const int16_t codes[3] = {557, -3, 3};
        for (int i = 0; i < 3; ++i)
            g_capsules[g_capsule_count++] = BonusCapsule{0.3f + 0.2f * static_cast<float>(i), g_camera_y + 0.5f,
                                                         0.002f, codes[i], 0.0f};
        for (int i = 0; i < 10; ++i)
            missile_add(1, 0.1f + 0.08f * static_cast<float>(i), g_camera_y + 0.7f);
        thunder_add(0.2f, g_camera_y + 0.3f, 2.5f, 0.5f, g_camera_y + 0.6f, 2.5f);
        thunder_add(0.6f, g_camera_y + 0.3f, 2.5f, 0.8f, g_camera_y + 0.6f, 2.5f);
        g_lives = 5;
        for (int& gem : g_gems)
            gem = 1;
    }

    // One whole play frame.
    static int frame(bool tilted)
    {
        win_timer_advance(17000000);
        g_renderer.begin_frame();
        g_renderer.clear();
        g_view2d.perspective = tilted ? 1 : 0;
        const int result = play_frame();
        g_renderer.end_frame();
        glFinish();
        return result;
    }

    // The fixed state drawn once: what the drawing changes is put back.
    static void draw(bool tilted)
    {
        const int particles = g_particle_count;
        const int thunder_cursor = g_thunder_cursor;
        g_renderer.begin_frame();
        g_renderer.clear();
        g_view2d.perspective = tilted ? 1 : 0;
        play_frame_draw();
        g_renderer.end_frame();
        glFinish();
        g_particle_count = particles;
        g_thunder_cursor = thunder_cursor;
        for (int i = 0; i < g_enemy_count; ++i)
            g_enemies[i].hit_timer = 0;
    }

    bool ok() const { return ok_; }

private:
    LevelFixtureFolder folder_;
    ReplayConfig config_;
    bool ok_ = false;
};

// Device draw calls of one call of the function.
template <typename F>
int draw_calls(F&& f)
{
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    f();
    d3d9_trace_enable(false);
    int calls = 0;
    for (const std::string& call : d3d9_trace_calls())
        calls += call.rfind("DrawPrimitive", 0) == 0 || call.rfind("DrawIndexedPrimitive", 0) == 0;
    d3d9_trace_clear();
    return calls;
}

int bricks_in_view()
{
    int n = 0;
    for (int row = 0; row < GRID_ROWS; ++row)
        if (row / 30.0f >= g_camera_y - 0.1f && row / 30.0f < g_camera_y - 0.1f + g_view_height)
            for (int column = 0; column < GRID_COLUMNS; ++column)
                n += g_level.cells[grid_index(column, row)].id != BRICK_CELL_EMPTY;
    return n;
}

// The screen filled in the look of the run; false (the run skipped) when it
// cannot be.
bool screen_ready(benchmark::State& state, BusyScreen& screen, bool tilted)
{
    if (!renderer_ready()) {
        state.SkipWithError("no device");
        return false;
    }
    screen.restore(tilted);
    if (!screen.ok())
        state.SkipWithError("the level did not load");
    state.SetLabel(tilted ? "tilted" : "flat");
    return screen.ok();
}

void BM_PlayScreenDraw(benchmark::State& state)
{
    const bool tilted = state.range(0) != 0;
    BusyScreen screen;
    if (!screen_ready(state, screen, tilted))
        return;
    BusyScreen::draw(tilted);
    state.counters["draw_calls"] = draw_calls([&] { BusyScreen::draw(tilted); });
    state.counters["bricks"] = bricks_in_view();
    state.counters["enemies"] = g_enemy_count;
    state.counters["particles"] = g_particle_count;
    for (auto _ : state)
        BusyScreen::draw(tilted);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayScreenDraw)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlayFrame(benchmark::State& state)
{
    const bool tilted = state.range(0) != 0;
    BusyScreen screen;
    if (!screen_ready(state, screen, tilted))
        return;
    state.counters["draw_calls"] = draw_calls([&] { BusyScreen::frame(tilted); });
    double balls = 0, particles = 0;
    for (auto _ : state) {
        const int result = BusyScreen::frame(tilted);
        balls += g_ball_count;
        particles += g_particle_count;
        if (result != PLAY_CONTINUE || g_ball_count < BUSY_BALLS / 2) {
            state.PauseTiming();
            screen.restore(tilted);
            state.ResumeTiming();
        }
    }
    state.counters["balls"] = benchmark::Counter(balls, benchmark::Counter::kAvgIterations);
    state.counters["particles"] = benchmark::Counter(particles, benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayFrame)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BareFrame(benchmark::State& state)
{
    if (!renderer_ready()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        g_renderer.begin_frame();
        g_renderer.clear();
        g_renderer.end_frame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
