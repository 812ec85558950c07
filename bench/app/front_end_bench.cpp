// The program's start-up to its first main-menu frame, and main-menu frames
// against a bare frame, on the small game folder of the program tests.
// Run with SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy in a Release build.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_window.h"
#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/program_main.h"
#include "engine/core/input_state.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"
#include "tests/app/game_data_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& game_folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/game_bench_XXXXXX";
        std::string made = mkdtemp(pattern);
        game_data::write(made);
        setenv("XDG_DATA_HOME", (made + "/xdg").c_str(), 1);
        setenv("GAME_NO_BROWSER", "1", 1);
        return made;
    }();
    return folder;
}

int g_hook_calls = 0;

// From a fresh process to the first main-menu frame presented: the child
// ends when the loop comes round after its first frame.
void BM_StartUpToFirstMenuFrame(benchmark::State& state)
{
    const std::string folder = game_folder();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            window_test_set_desktop_size(800, 600);
            g_screen_loop_frame_hook = [] {
                if (++g_hook_calls == 2) _exit(g_game_screen == SCREEN_MAIN_MENU ? 0 : 1);
            };
            std::string dir = folder;
            char* argv[] = {const_cast<char*>("game_d3d9"), const_cast<char*>("--data-dir"), dir.data(), nullptr};
            _exit(program_main(3, argv) == 0 ? 2 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child did not reach the menu");
    }
}
BENCHMARK(BM_StartUpToFirstMenuFrame)->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

LRESULT CALLBACK quiet_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// 600 frames of each kind in one run; reports mean and 95th percentile of
// the menu frame and its ratio to the bare frame. The menu frame is the
// main menu with the cursor; backdrop and 3D title are not built yet.
void BM_MainMenuFramesAgainstBareFrames(benchmark::State& state)
{
    chdir(game_folder().c_str());
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = quiet_proc;
    window_class.lpszClassName = "MENUBENCH";
    RegisterClassA(&window_class);
    window_test_set_desktop_size(800, 600);
    g_hwnd = CreateWindowExA(0, "MENUBENCH", "bench", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(g_hwnd, SW_SHOW);
    g_renderer.set_window(g_hwnd);
    g_renderer.set_state(StateCategory::PresentInterval, PresentIntervalCode::Immediate);
    if (!g_renderer.create_device(800, 600, 1)) {
        state.SkipWithError("no device");
        return;
    }
    texts_load("data/Textes0.txt");
    g_font_menu0.set_renderer(&g_renderer);
    g_font_menu1.set_renderer(&g_renderer);
    g_font_menu0.build("data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210);
    g_font_menu1.build("data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 212);
    g_mouse_x = 400;
    g_mouse_y = 310;

    auto timed = [](bool menu) {
        std::vector<double> frames;
        for (int i = 0; i < 600; i++) {
            const Clock::time_point start = Clock::now();
            g_renderer.begin_frame();
            g_renderer.clear();
            if (menu) {
                screen_main_menu();
                g_renderer.draw_quad_2d(float(g_mouse_x), float(g_mouse_y), 25, 25, 0, 0, 1, 1, 1, 1, 1);
            }
            g_renderer.end_frame();
            g_renderer.present();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(frames.begin(), frames.end());
        double sum = 0;
        for (double f : frames) sum += f;
        return std::pair<double, double>(sum / frames.size(), frames[frames.size() * 95 / 100]);
    };
    for (auto _ : state) {
        const auto bare = timed(false);
        const auto menu = timed(true);
        state.counters["menu_mean_ms"] = menu.first;
        state.counters["menu_p95_ms"] = menu.second;
        state.counters["bare_mean_ms"] = bare.first;
        state.counters["menu_to_bare"] = menu.first / bare.first;
    }
    g_font_menu0.release_textures();
    g_font_menu1.release_textures();
    g_renderer.free_video();
    window_close_all();
}
BENCHMARK(BM_MainMenuFramesAgainstBareFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
