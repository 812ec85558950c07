// The field drawn full of bricks at 800 x 600, in the tilted and the flat
// look: every cell of the level a one-hit brick (the anchor), and every cell a
// brick of 5000 hits, the most a level may give. The tilted look stacks one
// box per remaining hit; a stack of any height must cost about one box, so
// the tall level is to draw in at most twice the one-hit level's time.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <string>

#include "bench/bench_compare.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "game/play_frame.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/win32/win_timer.h"
#include "sound/game_sounds.h"
#include "tests/game/game_renderer_setup.h"
#include "tests/game/level_asset_fixture.h"
#include "tools/game_sim/replay.h"
#include "tools/writers/level_writer.h"

namespace {

constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
constexpr int MOST_HITS = 5000;

bool renderer_ready()
{
    static const bool ready = game_renderer_open(SCREEN_W, SCREEN_H);
    return ready;
}

// Every row of the grid, forty bricks of `hits` each.
std::string full_level(int hits)
{
    return "brick a 0 " + std::to_string(hits) + "\nrows 0-" + std::to_string(GRID_ROWS - 1) + " " +
           std::string(GRID_COLUMNS, 'a') + "\n";
}

class FullField {
public:
    FullField(int hits, bool tilted) : tilted_(tilted)
    {
        write_level_assets(folder_);
        LevelWriter level;
        std::string error;
        level.parse_layout(full_level(hits), error);
        level.write(folder_.path() + "/" + LEVEL_FOLDER + LEVEL_FILE_NAME);
        ReplayConfig config;
        config.level_file = LEVEL_FILE_NAME;
        config.level_folder = LEVEL_FOLDER;
        config.flat = !tilted;
        g_view2d.renderer = &g_renderer;
        g_renderer.set_state(27, 1);  // the flat look's sprites through the 2D batch
        win_timer_set_manual(true);
        main_description_reset();
        main_description_read();
        ok_ = replay_level_start(config);
        g_view2d.perspective = tilted ? 1 : 0;
        g_setting_sound_system = 0;
        // The first frame puts the level in place.
        win_timer_advance(17000000);
        g_renderer.begin_frame();
        play_frame();
        g_renderer.end_frame();
    }
    ~FullField()
    {
        level_assets_free();
        win_timer_set_manual(false);
        g_renderer.set_state(27, 0);
    }
    bool ok() const { return ok_; }

    void draw() const
    {
        g_renderer.begin_frame();
        g_renderer.clear();
        g_view2d.perspective = tilted_ ? 1 : 0;
        play_frame_draw();
        g_renderer.end_frame();
        glFinish();
    }

private:
    LevelFixtureFolder folder_;
    bool tilted_;
    bool ok_ = false;
};

struct DrawCalls {
    int all = 0;
    int indexed = 0;  // the bricks' boxes and the other meshes
};

DrawCalls draw_calls(const FullField& field)
{
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    field.draw();
    d3d9_trace_enable(false);
    DrawCalls calls;
    for (const std::string& call : d3d9_trace_calls()) {
        const bool indexed = call.rfind("DrawIndexedPrimitive", 0) == 0;
        calls.all += indexed || call.rfind("DrawPrimitive", 0) == 0;
        calls.indexed += indexed;
    }
    d3d9_trace_clear();
    return calls;
}

void draw_full_field(benchmark::State& state, int hits)
{
    const bool tilted = state.range(0) != 0;
    state.SetLabel(tilted ? "tilted" : "flat");
    if (!renderer_ready()) {
        state.SkipWithError("no device");
        return;
    }
    FullField field(hits, tilted);
    if (!field.ok()) {
        state.SkipWithError("the level did not load");
        return;
    }
    // The same work as the anchor: as many boxes, whatever the stacks' height.
    const DrawCalls calls = draw_calls(field);
    FullField one_hit(1, tilted);
    const DrawCalls anchor = one_hit.ok() ? draw_calls(one_hit) : calls;
    if (!bench_same_output(state, anchor.indexed == calls.indexed,
                           "mesh draw calls, exactly (" + std::to_string(calls.indexed) + " against " +
                               std::to_string(anchor.indexed) + ")"))
        return;
    state.counters["draw_calls"] = calls.all;
    state.counters["mesh_draws"] = calls.indexed;
    field.draw();
    for (auto _ : state)
        field.draw();
}

void BM_FullFieldMostHits(benchmark::State& state) { draw_full_field(state, MOST_HITS); }
void BM_FullFieldOneHit(benchmark::State& state) { draw_full_field(state, 1); }

BENCHMARK(BM_FullFieldMostHits)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFieldOneHit)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

const bool compared = bench_compare("BM_FullFieldMostHits", "BM_FullFieldOneHit");

}  // namespace
