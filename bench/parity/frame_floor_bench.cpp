// The floor of the main-menu frame and the play frame (level 1 of a new
// game, ball launched) on the software renderer: the program runs in this
// process as in the frame cost benchmark; one frame of each screen is
// captured at the Direct3D 9 stand-in (every draw's vertex outputs, states,
// textures and pixel combination) and drawn again by hand-written GL 3.3
// core into the same 1024x768 window (BM_MenuFloor, BM_PlayFloor, the
// anchors of BM_MenuFrame, BM_PlayFrame). Before timing, the replay's back
// buffer is compared with the game's (largest and mean channel difference,
// share of pixels off by more than 8/255) and the pixels each layer writes
// are counted. Every timed frame waits for the GPU. Run with
// SDL_VIDEODRIVER=offscreen in a Release build after building the game_data
// target; under an X server (SDL_VIDEODRIVER=x11, DISPLAY of a private Xvfb)
// both the game and the floor show their window and pay its present too.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/parity/floor_check.h"
#include "bench/parity/floor_replay.h"
#include "bench/parity/program_driver.h"
#include "platform/d3d9/d3d9_frame_capture.h"

namespace {

using program_driver::Clock;
using program_driver::Screen;

constexpr const char* FORM = "game_d3d9";
constexpr int WARM_UP_FRAMES = 60;
constexpr int TIMED_FRAMES = 200;
// The frame captured: the middle of the game's timed frames, past the
// screen's opening fades.
constexpr int CAPTURED_FRAME = WARM_UP_FRAMES + TIMED_FRAMES / 2;

const char* screen_name(Screen screen) { return screen == Screen::Menu ? "menu" : "play"; }

// The game's frame time on each screen, kept for the floor's report.
double g_game_ms[2] = {};

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void game_frame(benchmark::State& state, Screen screen)
{
    for (auto _ : state) {
        std::vector<double> frames;
        Clock::time_point last;
        const std::string error = program_driver::run(FORM, screen, [&](Clock::time_point now, int frame) {
            if (frame > WARM_UP_FRAMES) frames.push_back(ms_between(last, now));
            last = now;
            if (frames.size() >= TIMED_FRAMES) program_driver::quit();
        });
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        const double median = program_driver::median(frames);
        g_game_ms[int(screen)] = median;
        state.SetIterationTime(median / 1000.0);
        state.counters["fps"] = 1000.0 / median;
    }
}

void floor_frame(benchmark::State& state, Screen screen)
{
    std::vector<D3D9CapturedFrame> captured;
    const std::string error = floor_check::capture({screen}, CAPTURED_FRAME, captured);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const D3D9CapturedFrame& frame = captured.front();
    const floor_check::Window window(frame.drawable_width, frame.drawable_height);
    if (!window.made()) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    {
        FloorReplay replay;
        const std::string problem = replay.build(frame);
        if (!problem.empty()) state.SkipWithError(problem.c_str());
        // The first frame starts from the textures as the game's frame found them.
        floor_check::Match match;
        if (problem.empty()) {
            replay.draw_frame();
            match = floor_check::compare(frame.back_buffer_pixels, replay.read_back_buffer());
            SDL_GL_SwapWindow(window.sdl());
            std::fprintf(stderr,
                         "%s floor (frame %d): %zu captured draws, %zu vertices, in %d GL draws; back buffer against the game's: "
                         "largest channel difference %d, mean %.3f, %.4f%% of pixels off by more than %d\n",
                         screen_name(screen), CAPTURED_FRAME, frame.commands.size(), frame.vertices.size(),
                         replay.gl_draws(), match.max_difference,
                         match.mean_difference, 100.0 * match.share_off, floor_check::OFF_TOLERANCE);
            bench_same_output(state, match.share_off < floor_check::MOST_OFF,
                              "under 0.1% of pixels off by more than 8/255");
        }
        if (!state.error_occurred()) {
            long long total = 0;
            const std::vector<FloorReplay::Layer> layers = replay.count_pixels();
            for (const FloorReplay::Layer& layer : layers) total += layer.pixels;
            std::fprintf(stderr, "%s floor: %lld pixels written per frame, by layer (draws in order):\n",
                         screen_name(screen), total);
            for (const FloorReplay::Layer& layer : layers)
                std::fprintf(stderr, "  %9lld  %5.1f%%  %4d draws  %s\n", layer.pixels,
                             total ? 100.0 * double(layer.pixels) / double(total) : 0.0, layer.draws, layer.name.c_str());
            state.counters["pixels"] = double(total);
        }
        for (auto _ : state) {
            std::vector<double> frames;
            for (int i = 0; i < TIMED_FRAMES; ++i) {
                const Clock::time_point start = Clock::now();
                replay.draw_frame();
                SDL_GL_SwapWindow(window.sdl());
                glFinish();
                frames.push_back(ms_between(start, Clock::now()));
            }
            const double median = program_driver::median(frames);
            state.SetIterationTime(median / 1000.0);
            state.counters["fps"] = 1000.0 / median;
            state.counters["gl_draws"] = replay.gl_draws();
            state.counters["max_diff"] = match.max_difference;
            const double game = g_game_ms[int(screen)];
            if (game > 0)
                std::fprintf(stderr, "%s frame: game %.2f ms, floor %.2f ms, game/floor %.2fx\n", screen_name(screen),
                             game, median, game / median);
        }
    }
}

void BM_MenuFrame(benchmark::State& state) { game_frame(state, Screen::Menu); }
void BM_PlayFrame(benchmark::State& state) { game_frame(state, Screen::Play); }
void BM_MenuFloor(benchmark::State& state) { floor_frame(state, Screen::Menu); }
void BM_PlayFloor(benchmark::State& state) { floor_frame(state, Screen::Play); }

BENCHMARK(BM_MenuFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const bool menu_paired = bench_compare("BM_MenuFrame", "BM_MenuFloor");
const bool play_paired = bench_compare("BM_PlayFrame", "BM_PlayFloor");

}  // namespace
