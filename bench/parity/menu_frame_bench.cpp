// The main-menu frame of the whole program, built once per renderer form
// (parity_menu_frame_bench_d3d9, parity_menu_frame_bench_d3d8) from this
// one source. The program runs on the small game folder of the program
// tests with the sound system off; once the main menu shows, 600 frames are
// timed from one pass of the screen loop to the next, with the GPU waited
// for in each. run_menu_frame_bench.sh runs both forms and prints the ratio.
// Run with SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy in a Release build.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/program_main.h"
#include "engine/core/input_state.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/window_test_hooks.h"
#include "tests/app/game_data_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

#ifdef GAME_D3D8
constexpr const char* FORM = "game_d3d8";
#else
constexpr const char* FORM = "game_d3d9";
#endif

constexpr int WARM_UP_FRAMES = 30;
constexpr int TIMED_FRAMES = 600;
constexpr int GIVE_UP_FRAMES = 2000;

int g_hook_calls = 0;
int g_menu_frames = 0;
Clock::time_point g_last;
std::vector<double> g_frames;

// Each pass of the screen loop: Escape ends the logo intro; on the main
// menu, the time since the last pass is one frame.
void timed_pass()
{
    ++g_hook_calls;
    glFinish();
    const Clock::time_point now = Clock::now();
    if (g_hook_calls == 1)
        g_keys[VK_ESCAPE] = 1;
    if (g_game_screen == SCREEN_MAIN_MENU) {
        if (++g_menu_frames > WARM_UP_FRAMES)
            g_frames.push_back(std::chrono::duration<double, std::milli>(now - g_last).count());
        g_mouse_x = 400;
        g_mouse_y = 310;
    }
    g_last = now;
    if (g_frames.size() >= TIMED_FRAMES || g_hook_calls >= GIVE_UP_FRAMES)
        PostQuitMessage(0);
}

void BM_MainMenuFrame(benchmark::State& state)
{
    char pattern[] = "/tmp/menu_frame_bench_XXXXXX";
    std::string folder = mkdtemp(pattern);
    game_data::write(folder);
    game_data::write_text(folder + "/Games/Saves/config.txt",
                          "RESOLUTION 1\r\nCARTESON 0\r\nSOUND 0\r\nMUSIC 0\r\nVOLUME 10\r\nLANGUE 0\r\n"
                          "AFFICHAGE3D 1\r\nCOLLISION 0\r\nZAVRO_MANIAC 1\r\n");
    setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
    setenv("GAME_NO_BROWSER", "1", 1);
    window_test_set_desktop_size(800, 600);
    g_screen_loop_frame_hook = timed_pass;
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(FORM), const_cast<char*>("--data-dir"), folder.data(), nullptr};
        if (program_main(3, argv) != 0 || g_frames.size() < TIMED_FRAMES) {
            state.SkipWithError("the program did not show the main menu for long enough");
            break;
        }
        std::sort(g_frames.begin(), g_frames.end());
        double sum = 0;
        for (double f : g_frames)
            sum += f;
        const double mean = sum / g_frames.size();
        const double p95 = g_frames[g_frames.size() * 95 / 100];
        state.SetIterationTime(mean / 1000.0);
        state.counters["menu_mean_ms"] = mean;
        state.counters["menu_p95_ms"] = p95;
        std::fprintf(stderr, "%s menu frame: mean %.3f ms, p95 %.3f ms\n", FORM, mean, p95);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
