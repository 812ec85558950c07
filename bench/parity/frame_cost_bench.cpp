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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/program_main.h"
#include "bench/bench_compare.h"
#include "bench/gl_call_counts.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "game/text_tables.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/window_test_hooks.h"
#ifdef GAME_D3D8
#include "platform/d3d8/d3d8_test_hooks.h"
#else
#include "platform/d3d9/d3d9_test_hooks.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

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

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int64_t FRAME_NS = 17000000;
constexpr int WARM_UP_FRAMES = 60;
constexpr int TIMED_FRAMES = 200;
constexpr int COUNTED_FRAMES = 10;
constexpr int GIVE_UP_FRAMES = 3000;

enum class Target { Menu, Play };

// One run of the program: where it is, what has been measured.
struct Run {
    Target target = Target::Menu;
    int passes = 0;
    int menu_frames = 0;
    int play_frames = 0;
    int counting = 0;  // passes left to count
    bool counted = false;
    int draw_calls = 0;
    GlCallCounts gl;
    Clock::time_point last;
    std::vector<double> frames;
};

Run g_run;

void quit() { PostQuitMessage(0); }

// A left click on line `line` of a menu whose first line is at half height.
void click_menu_line(int line)
{
    g_mouse_x = int(g_renderer.width / 2);
    g_mouse_y = int(float(g_renderer.height) / 2 + (float(line) + 0.5f) * menu_line_height());
    g_left_click = 1;
}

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
void measure_frame(const Clock::time_point& now, int frame)
{
    if (g_run.counted) return;  // the program is closing
    if (g_run.counting > 0) {
        if (--g_run.counting == 0) {
            end_count();
            quit();
        }
        return;
    }
    if (frame > WARM_UP_FRAMES) g_run.frames.push_back(std::chrono::duration<double, std::milli>(now - g_run.last).count());
    if (g_run.frames.size() >= TIMED_FRAMES) {
        trace_clear();
        trace_enable(true);
        gl_call_counts_start();
        g_run.counting = COUNTED_FRAMES;
    }
}

// Each pass of the screen loop: Escape through the intros (the language
// list is read once they are over, just before the screen loop); on the main
// menu, New game then Start for play; the cursor kept off the menu lines.
void frame_hook()
{
    glFinish();
    const Clock::time_point now = Clock::now();
    win_timer_advance(FRAME_NS);
    g_keys[VK_ESCAPE] = 0;
    if (++g_run.passes >= GIVE_UP_FRAMES) quit();
    if (g_language_count == 0) {
        g_keys[VK_ESCAPE] = g_run.passes % 2;
    } else if (g_game_screen == SCREEN_MAIN_MENU && g_run.target == Target::Menu) {
        g_mouse_x = WIDTH - 10;
        g_mouse_y = 10;
        measure_frame(now, ++g_run.menu_frames);
    } else if (g_game_screen == SCREEN_MAIN_MENU) {
        if (++g_run.menu_frames == 10) click_menu_line(0);
    } else if (g_game_screen == SCREEN_NEW_GAME) {
        if (++g_run.menu_frames % 20 == 0) click_menu_line(0);
    } else if (g_game_screen == SCREEN_PLAY) {
        const int frame = ++g_run.play_frames;
        g_mouse_x = WIDTH / 2;
        g_mouse_y = HEIGHT - 100;
        if (frame == 30) g_left_click = 1;
        measure_frame(now, frame);
    }
    g_run.last = now;
}

std::string data_folder()
{
    const char* env = std::getenv("GAME_DATA_DIR");
    return env && *env ? env : GAME_DATA_SET_DIR;
}

void write_config(const std::string& drives)
{
    const std::string saves = drives + "/c/QEV Games/Saves";
    std::filesystem::create_directories(saves);
    std::ofstream(saves + "/config.txt") << "RESOLUTION 2\r\nCARTESON 0\r\nSOUND 0\r\nMUSIC 0\r\nVOLUME 10\r\nLANGUE 0\r\n";
}

void run_screen(benchmark::State& state, Target target)
{
    const std::string data = data_folder();
    if (!std::filesystem::exists(data + "/data")) {
        state.SkipWithError(("no generated data set in " + data + ": build the game_data target").c_str());
        return;
    }
    char pattern[] = "/tmp/frame_cost_bench_XXXXXX";
    const std::string work = mkdtemp(pattern);
    write_config(work + "/drives");
    setenv("GAME_DRIVE_ROOT", (work + "/drives").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/xdg").c_str(), 1);
    setenv("GAME_NO_BROWSER", "1", 1);
    window_test_set_desktop_size(WIDTH, HEIGHT);
    win_timer_set_manual(true);
    g_screen_loop_frame_hook = frame_hook;
    for (auto _ : state) {
        g_run = Run();
        g_run.target = target;
        // The hook tells the intros from the screen loop by the language
        // list, which the last run in this process left loaded.
        g_language_count = 0;
        std::string folder = data;
        char* argv[] = {const_cast<char*>(FORM), const_cast<char*>("--data-dir"), folder.data(), nullptr};
        const int code = program_main(3, argv);
        if (code != 0 || !g_run.counted || g_renderer.width != WIDTH) {
            state.SkipWithError("the program did not show the screen at 1024x768 for long enough");
            break;
        }
        std::vector<double> sorted = g_run.frames;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        state.SetIterationTime(median / 1000.0);
        state.counters["fps"] = 1000.0 / median;
        state.counters["draw_calls"] = g_run.draw_calls;
        gl_call_counts_report(state, g_run.gl);
        std::fprintf(stderr, "%s %s frame: median %.2f ms (%.1f fps), %d draw calls, %d GL calls\n", FORM,
                     target == Target::Menu ? "menu" : "play", median, 1000.0 / median, g_run.draw_calls,
                     g_run.gl.total());
    }
    g_screen_loop_frame_hook = nullptr;
    std::filesystem::remove_all(work);
}

void BM_MenuFrame(benchmark::State& state) { run_screen(state, Target::Menu); }
void BM_PlayFrame(benchmark::State& state) { run_screen(state, Target::Play); }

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
