// The whole main-menu frame and the whole play frame (level 1 of a new game,
// ball launched) of the program on the generated data set at 1024x768, built
// once per renderer form (parity_frame_cost_bench_d3d9, _d3d8). The program
// runs in this process, offscreen, sound off, on the manual clock; each timed
// frame is one pass of the screen loop with the GPU waited for. One extra
// frame per screen is counted: its device draw calls, and its GL calls by
// kind (draws, uniform uploads, program switches, buffer uploads, texture
// uploads, binds and the other state calls). The anchor is BM_RawGlFrame:
// hand-written GL clearing and presenting the same 1024x768 window, the floor
// every frame pays. Run with SDL_VIDEODRIVER=offscreen in a Release build
// after building the game_data target.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/gl_call_counts.h"
#include "bench/parity/program_driver.h"
#ifdef GAME_D3D8
#include "platform/d3d8/d3d8_test_hooks.h"
#else
#include "platform/d3d9/d3d9_test_hooks.h"
#endif

namespace {

using program_driver::Clock;
using program_driver::HEIGHT;
using program_driver::Screen;
using program_driver::WIDTH;

#ifdef GAME_D3D8
constexpr const char* FORM = "game_d3d8";
void trace_enable(bool on) { d3d8_trace_enable(on); }
void trace_clear() { d3d8_trace_clear(); }
const std::vector<std::string>& trace_calls() { return d3d8_trace_calls(); }
#else
constexpr const char* FORM = "game_d3d9";
void trace_enable(bool on) { d3d9_trace_enable(on); }
void trace_clear() { d3d9_trace_clear(); }
const std::vector<std::string>& trace_calls() { return d3d9_trace_calls(); }
#endif

constexpr int WARM_UP_FRAMES = 60;
constexpr int TIMED_FRAMES = 200;
constexpr int COUNTED_FRAMES = 10;

// What has been measured of one run of the program.
struct Run {
    int counting = 0;  // passes left to count
    bool counted = false;
    int draw_calls = 0;
    GlCallCounts gl;
    Clock::time_point last;
    std::vector<double> frames;
};

Run g_run;

// The counts over the counted frames, per frame.
void end_count()
{
    trace_enable(false);
    gl_call_counts_stop();
    g_run.gl = gl_call_counts();
    for (int& n : g_run.gl.by_kind) n /= COUNTED_FRAMES;
    g_run.draw_calls = 0;
    for (const std::string& call : trace_calls())
        if (call.rfind("Draw", 0) == 0) ++g_run.draw_calls;
    g_run.draw_calls /= COUNTED_FRAMES;
    trace_clear();
    g_run.counted = true;
}

// Times the frames of the target screen once warm; the frames after the
// timed ones are counted, then the program is asked to quit.
void measure_frame(Clock::time_point now, int frame)
{
    if (g_run.counting > 0) {
        if (--g_run.counting == 0) {
            end_count();
            program_driver::quit();
        }
        return;
    }
    if (frame > WARM_UP_FRAMES) g_run.frames.push_back(std::chrono::duration<double, std::milli>(now - g_run.last).count());
    g_run.last = now;
    if (g_run.frames.size() >= TIMED_FRAMES) {
        trace_clear();
        trace_enable(true);
        gl_call_counts_start();
        g_run.counting = COUNTED_FRAMES;
    }
}

void run_screen(benchmark::State& state, Screen screen)
{
    for (auto _ : state) {
        g_run = Run();
        const std::string error = program_driver::run(FORM, screen, measure_frame);
        if (!error.empty() || !g_run.counted) {
            state.SkipWithError(error.empty() ? "the frames were not counted" : error.c_str());
            break;
        }
        const double median = program_driver::median(g_run.frames);
        state.SetIterationTime(median / 1000.0);
        state.counters["fps"] = 1000.0 / median;
        state.counters["draw_calls"] = g_run.draw_calls;
        gl_call_counts_report(state, g_run.gl);
        std::fprintf(stderr, "%s %s frame: median %.2f ms (%.1f fps), %d draw calls, %d GL calls\n", FORM,
                     screen == Screen::Menu ? "menu" : "play", median, 1000.0 / median, g_run.draw_calls,
                     g_run.gl.total());
    }
}

void BM_MenuFrame(benchmark::State& state) { run_screen(state, Screen::Menu); }
void BM_PlayFrame(benchmark::State& state) { run_screen(state, Screen::Play); }

// The anchor: a 1024x768 window cleared and presented by hand-written GL.
void BM_RawGlFrame(benchmark::State& state)
{
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("anchor", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL 3.3 context");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    glViewport(0, 0, WIDTH, HEIGHT);
    for (auto _ : state) {
        std::vector<double> frames;
        for (int i = 0; i < TIMED_FRAMES; ++i) {
            const Clock::time_point start = Clock::now();
            glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
            glFinish();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(frames.begin(), frames.end());
        const double median = frames[frames.size() / 2];
        state.SetIterationTime(median / 1000.0);
        state.counters["fps"] = 1000.0 / median;
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

BENCHMARK(BM_MenuFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGlFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const bool menu_paired = bench_compare("BM_MenuFrame", "BM_RawGlFrame");
const bool play_paired = bench_compare("BM_PlayFrame", "BM_RawGlFrame");

} // namespace
