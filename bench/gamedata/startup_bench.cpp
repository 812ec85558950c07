// The program's start-up on the generated data set, from the start of
// game_main to the first main-menu frame presented, with the time of each
// start-up stage so that the slowest shows. Escape is posted to the window to
// skip the logo intro and the intro picture. The anchor, measured in the same
// run, is what any program with a window pays: device creation and the first
// present. Each repetition is a fresh child process.
// Run with SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy in a Release build.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_window.h"
#include "app/game_main.h"
#include "app/program_main.h"
#include "engine/core/input_state.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/window_test_hooks.h"

class BitmapFont;
class Renderer;

namespace {

using Clock = std::chrono::steady_clock;

// The intros run until the Escape posted to them is taken; the first menu
// frame is the screen loop's first pass.
enum Stage {
    TEXTS,
    FONTS,
    TITLE_3D,
    ENEMY_TYPES,
    PADDLE_MODEL,
    PRESENTATION,
    SOUNDS_AND_MUSIC,
    BACKDROP,
    INTROS,
    END_MESSAGES,
    FIRST_MENU_FRAME,
    STAGE_COUNT
};
const char* const STAGE_NAMES[STAGE_COUNT] = {"texts_ms",        "fonts_ms",        "title3d_ms",
                                              "enemy_types_ms",  "paddle_model_ms", "presentation_ms",
                                              "sounds_music_ms", "backdrop_ms",     "intros_ms",
                                              "end_messages_ms", "menu_frame_ms"};

// What the child measures and hands to the parent through a pipe.
struct StartUpTimes {
    double total_ms = 0;   // game_main's start to the first main-menu frame presented
    double anchor_ms = 0;  // device creation and the first present after it
    double stage_ms[STAGE_COUNT] = {};
    int reached_menu = 0;
};

StartUpTimes g_times;
Clock::time_point g_game_main_start;
bool g_device_made = false;
bool g_first_present_done = false;
bool g_start_up_done = false;
Clock::time_point g_start_up_end;
bool g_escape_posted = false;
int g_screen_of_first_frame = SCREEN_LEAVE;
int g_result_pipe = -1;

double since_ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Adds the life of the object to a stage.
class StageTimer {
public:
    explicit StageTimer(Stage stage) : stage_(stage), start_(Clock::now()) {}
    ~StageTimer() { g_times.stage_ms[stage_] += since_ms(start_); }

private:
    Stage stage_;
    Clock::time_point start_;
};

// Escape, every other hook call at most, until the start-up is done; then
// the screen the first frame of the loop draws.
void escape_through_intros()
{
    if (g_start_up_done) {
        if (g_screen_of_first_frame == SCREEN_LEAVE) g_screen_of_first_frame = g_game_screen;
        return;
    }
    if (g_escape_posted || g_keys[VK_ESCAPE] != 0) {
        g_escape_posted = false;
        return;
    }
    PostMessageA(g_hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    g_escape_posted = true;
}

void first_menu_frame_presented()
{
    glFinish();
    g_times.stage_ms[FIRST_MENU_FRAME] = since_ms(g_start_up_end);
    g_times.total_ms = since_ms(g_game_main_start);
    g_times.reached_menu = g_screen_of_first_frame == SCREEN_MAIN_MENU;
    (void)!write(g_result_pipe, &g_times, sizeof g_times);
    _exit(0);
}

}  // namespace

// The start-up's calls, seen through the linker's --wrap: each __real_ is the
// program's own function. The names are the C++ functions' own symbols, so a
// text returned keeps the C++ calling convention whatever the C linkage says.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
void __real__Z9game_mainv();
int __real__ZN8Renderer13create_deviceEjji(Renderer*, unsigned, unsigned, int);
void __real__ZN8Renderer7presentEv(Renderer*);
std::string __real__Z10texts_loadB5cxx11PKc(const char*);
std::string __real__Z15help_texts_loadB5cxx11PKc(const char*);
void __real__Z14languages_loadPKc(const char*);
std::string __real__ZN10BitmapFont5buildB5cxx11EPKcS1_i(BitmapFont*, const char*, const char*, int);
void __real__Z13title3d_buildv();
void __real__Z16enemy_types_loadv();
void __real__Z17paddle_model_loadv();
void __real__Z17presentation_loadPKc(const char*);
int __real__Z16game_sounds_loadv();
void __real__Z18music_request_songi(int);
void __real__Z20backdrop_tiles_buildv();
void __real__Z20backdrop_glow_createv();
void __real__Z16logo_intro_buildv();
bool __real__Z16logo_intro_framev();
void __real__Z23presentation_play_introv();
void __real__Z17end_message_buildv();

void __wrap__Z9game_mainv()
{
    g_game_main_start = Clock::now();
    __real__Z9game_mainv();
}

int __wrap__ZN8Renderer13create_deviceEjji(Renderer* renderer, unsigned width, unsigned height, int colour_mode)
{
    const Clock::time_point start = Clock::now();
    const int made = __real__ZN8Renderer13create_deviceEjji(renderer, width, height, colour_mode);
    g_times.anchor_ms += since_ms(start);
    g_device_made = true;
    return made;
}

void __wrap__ZN8Renderer7presentEv(Renderer* renderer)
{
    const Clock::time_point start = Clock::now();
    __real__ZN8Renderer7presentEv(renderer);
    if (g_start_up_done) first_menu_frame_presented();
    if (g_device_made && !g_first_present_done) {
        glFinish();
        g_times.anchor_ms += since_ms(start);
        g_first_present_done = true;
    }
}

std::string __wrap__Z10texts_loadB5cxx11PKc(const char* path)
{
    StageTimer timer(TEXTS);
    return __real__Z10texts_loadB5cxx11PKc(path);
}

std::string __wrap__Z15help_texts_loadB5cxx11PKc(const char* path)
{
    StageTimer timer(TEXTS);
    return __real__Z15help_texts_loadB5cxx11PKc(path);
}

void __wrap__Z14languages_loadPKc(const char* path)
{
    StageTimer timer(TEXTS);
    __real__Z14languages_loadPKc(path);
}

std::string __wrap__ZN10BitmapFont5buildB5cxx11EPKcS1_i(BitmapFont* font, const char* path, const char* characters, int base)
{
    StageTimer timer(FONTS);
    return __real__ZN10BitmapFont5buildB5cxx11EPKcS1_i(font, path, characters, base);
}

void __wrap__Z13title3d_buildv()
{
    StageTimer timer(TITLE_3D);
    __real__Z13title3d_buildv();
}

void __wrap__Z16enemy_types_loadv()
{
    StageTimer timer(ENEMY_TYPES);
    __real__Z16enemy_types_loadv();
}

void __wrap__Z17paddle_model_loadv()
{
    StageTimer timer(PADDLE_MODEL);
    __real__Z17paddle_model_loadv();
}

void __wrap__Z17presentation_loadPKc(const char* path)
{
    StageTimer timer(PRESENTATION);
    __real__Z17presentation_loadPKc(path);
}

int __wrap__Z16game_sounds_loadv()
{
    StageTimer timer(SOUNDS_AND_MUSIC);
    return __real__Z16game_sounds_loadv();
}

void __wrap__Z18music_request_songi(int index)
{
    StageTimer timer(SOUNDS_AND_MUSIC);
    __real__Z18music_request_songi(index);
}

void __wrap__Z20backdrop_tiles_buildv()
{
    StageTimer timer(BACKDROP);
    __real__Z20backdrop_tiles_buildv();
}

void __wrap__Z16logo_intro_buildv()
{
    StageTimer timer(INTROS);
    __real__Z16logo_intro_buildv();
}

bool __wrap__Z16logo_intro_framev()
{
    StageTimer timer(INTROS);
    return __real__Z16logo_intro_framev();
}

void __wrap__Z23presentation_play_introv()
{
    StageTimer timer(INTROS);
    __real__Z23presentation_play_introv();
}

void __wrap__Z17end_message_buildv()
{
    StageTimer timer(END_MESSAGES);
    __real__Z17end_message_buildv();
}

void __wrap__Z20backdrop_glow_createv()
{
    {
        StageTimer timer(BACKDROP);
        __real__Z20backdrop_glow_createv();
    }
    g_start_up_done = true;  // the last step before the screen loop
    g_start_up_end = Clock::now();
}
}

namespace {

void BM_StartUpToFirstMenuFrame(benchmark::State& state)
{
    const std::string saves = [] {
        char pattern[] = "/tmp/startup_bench_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    for (auto _ : state) {
        int ends[2];
        if (pipe(ends) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            g_result_pipe = ends[1];
            setenv("GAME_DRIVE_ROOT", saves.c_str(), 1);
            setenv("XDG_DATA_HOME", saves.c_str(), 1);
            setenv("GAME_NO_BROWSER", "1", 1);
            window_test_set_desktop_size(800, 600);
            g_screen_loop_frame_hook = escape_through_intros;
            std::string dir = GAME_DATA_SET_DIR;
            char* argv[] = {const_cast<char*>("game_d3d9"), const_cast<char*>("--data-dir"), dir.data(), nullptr};
            program_main(3, argv);
            _exit(3);  // the game ended without showing its menu
        }
        close(ends[1]);
        StartUpTimes times;
        const bool read_all = read(ends[0], &times, sizeof times) == ssize_t(sizeof times);
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!read_all || !times.reached_menu) {
            state.SkipWithError("the game did not reach its main menu");
            break;
        }
        state.SetIterationTime(times.total_ms / 1000);
        state.counters["anchor_ms"] = times.anchor_ms;
        state.counters["start_up_to_anchor"] = times.total_ms / times.anchor_ms;
        double rest = times.total_ms - times.anchor_ms;
        for (int s = 0; s < STAGE_COUNT; s++) {
            state.counters[STAGE_NAMES[s]] = times.stage_ms[s];
            rest -= times.stage_ms[s];
        }
        state.counters["other_ms"] = rest;  // settings, scores, the smaller pictures and meshes, the presents
    }
    std::filesystem::remove_all(saves);
}
BENCHMARK(BM_StartUpToFirstMenuFrame)->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
