#include "fuzz/game/editor_session/session.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/app_window.h"
#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/program_main.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/renderer.h"
#include "fuzz/game/editor_session/actions.h"
#include "fuzz/game/editor_session/events.h"
#include "fuzz/game/editor_session/folders.h"
#include "fuzz/game/editor_session/layout.h"
#include "game/editor_screen.h"
#include "game/game_rand.h"
#include "game/text_tables.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/window_test_hooks.h"

// LeakSanitizer's, in the instrumented builds only.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace {

constexpr int64_t FRAME_NS = 16666667;
constexpr uint32_t RANDOM_SEED = 1;
// The game's display modes, by their number in the settings.
constexpr ScreenPoint DISPLAY_MODES[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

struct Input {
    const uint8_t* data;
    size_t size;
    bool fresh;
    long long frame_limit;
};

// What is played now (the game's thread only).
struct Playing {
    explicit Playing(const Input& input) : bytes(input.data, input.size), frame_limit(input.frame_limit) {}
    ActionBytes bytes;
    long long frame_limit;
    long long frames = 0;
    int wait = 0;
    std::deque<InputStep> steps;
};

std::mutex s_mutex;
std::condition_variable s_changed;
std::optional<Input> s_input;  // handed over, until played
bool s_editor_shown = false;
bool s_stopping = false;
bool s_program_ended = false;
int s_program_status = 0;
EditorSessionCounts s_counts;
std::optional<Playing> s_playing;
std::thread s_game;
std::string s_scratch;
std::chrono::steady_clock::time_point s_started;

std::string data_set_folder()
{
    const char* env = std::getenv("GAME_DATA_DIR");
    return env && *env ? env : GAME_DATA_SET_DIR;
}

bool messages_waiting()
{
    MSG msg;
    return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

void editor_open()
{
    main_menu_editor_action();
    s_counts.openings++;
}

// A new session: nothing pressed or waiting, the editor opened anew on the
// seeded folders, the random numbers from their seed.
void fresh_start()
{
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    std::memset(g_keys, 0, sizeof g_keys);
    g_key_typed = g_last_key = 0;
    g_left_click = g_right_click = g_mouse_wheel = 0;
    g_left_press = g_right_press = MousePress{};
    if (g_game_screen == SCREEN_LEVEL_EDITOR) {
        editor_resources_free();
        g_game_screen = SCREEN_MAIN_MENU;
    }
    folders_seed();
    folders_clear_captures();
    game_rand_seed(RANDOM_SEED);
    editor_open();
    event_focus(true);
    event_move({int(g_renderer.width) - 1, int(g_renderer.height) - 1});
}

// One frame of the input: false when it is played.
bool advance(Playing& playing)
{
    s_counts.frames++;
    if (playing.frame_limit > 0 && ++playing.frames > playing.frame_limit) return false;
    if (playing.wait > 0) {
        playing.wait--;
        return true;
    }
    if (messages_waiting()) return true;
    while (playing.steps.empty()) {
        if (!action_next(playing.bytes, playing.steps)) return false;
        s_counts.actions++;
    }
    InputStep step = std::move(playing.steps.front());
    playing.steps.pop_front();
    if (step.push) step.push();
    playing.wait = step.frames;
    return true;
}

// Between two frames of the screen loop (and of the intros, which it ends).
void frame_hook()
{
    win_timer_advance(FRAME_NS);
    // The language list is read once the intros are over.
    if (g_language_count == 0) {
        g_keys[VK_ESCAPE] = 1;
        return;
    }
    std::unique_lock lock(s_mutex);
    if (!s_editor_shown) {
        s_editor_shown = true;
        s_changed.notify_all();
    }
    for (;;) {
        if (!s_playing) {
            s_changed.wait(lock, [] { return s_input || s_stopping; });
            if (s_stopping) {
                PostQuitMessage(0);
                return;
            }
            if (s_input->fresh) fresh_start();
            s_playing.emplace(*s_input);
            s_counts.inputs++;
        }
        // The quit button and Escape lead to the menu, where the editor opens again.
        if (g_game_screen == SCREEN_MAIN_MENU) editor_open();
        if (g_game_screen != SCREEN_LEVEL_EDITOR) {
            std::fprintf(stderr, "editor session: the game left the editor for screen %d\n", g_game_screen);
            std::abort();
        }
        if (advance(*s_playing)) return;
        s_playing.reset();
        s_input.reset();
        s_changed.notify_all();
    }
}

// SDL keeps its per-thread data (the error text, the current GL context)
// where LeakSanitizer does not look for pointers on a thread other than the
// main one: made here once, it is not taken for a leak.
void sdl_thread_data_make()
{
    if (__lsan_disable) __lsan_disable();
    SDL_SetError("none");
    if (__lsan_enable) __lsan_enable();
}

void game_thread(std::string data)
{
    sdl_thread_data_make();
    std::string program = "game_d3d9";
    std::string editor = "--editor";
    std::string data_dir = "--data-dir";
    char* argv[] = {program.data(), editor.data(), data_dir.data(), data.data(), nullptr};
    const int status = program_main(4, argv);
    std::lock_guard lock(s_mutex);
    s_program_ended = true;
    s_program_status = status;
    s_changed.notify_all();
}

// The settings of a player who chose the display mode, with sound and music.
void scratch_prepare(int display_mode)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "editor_session_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("editor session: no scratch folder");
        std::exit(1);
    }
    s_scratch = pattern;
    const std::string saves = s_scratch + "/drives/c/QEV Games/Saves";
    std::filesystem::create_directories(saves);
    std::ofstream(saves + "/config.txt", std::ios::binary)
        << "RESOLUTION " << display_mode
        << "\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 10\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\nCOLLISION 0\r\n"
           "ZAVRO_MANIAC 1\r\n";
    setenv("GAME_DRIVE_ROOT", (s_scratch + "/drives").c_str(), 1);
    setenv("XDG_DATA_HOME", (s_scratch + "/xdg").c_str(), 1);
    setenv("GAME_NO_BROWSER", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // x11, with DISPLAY, runs it in an X server
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

// Ends the program as a quit message ends it, and removes the scratch folder.
void stop()
{
    {
        std::lock_guard lock(s_mutex);
        s_stopping = true;
        s_changed.notify_all();
    }
    if (s_game.joinable()) s_game.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s_started).count();
    std::fprintf(stderr, "editor session: %lld inputs, %lld actions, %lld frames, the editor opened %lld times, %.0f s\n",
                 s_counts.inputs, s_counts.actions, s_counts.frames, s_counts.openings, seconds);
    std::error_code ignored;
    std::filesystem::remove_all(s_scratch, ignored);
}

}  // namespace

void editor_session_start(int display_mode)
{
    static std::once_flag once;
    std::call_once(once, [display_mode] {
        s_started = std::chrono::steady_clock::now();
        const ScreenPoint size = DISPLAY_MODES[std::clamp(display_mode, 0, int(std::size(DISPLAY_MODES)) - 1)];
        scratch_prepare(display_mode);
        window_test_set_desktop_size(size.x, size.y);
        win_timer_set_manual(true);
        g_screen_loop_frame_hook = frame_hook;
        s_game = std::thread(game_thread, data_set_folder());
        std::unique_lock lock(s_mutex);
        s_changed.wait(lock, [] { return s_editor_shown || s_program_ended; });
        if (s_program_ended) {
            lock.unlock();
            s_game.join();
            std::fprintf(stderr, "editor session: the program ended with %d before its editor showed\n",
                         s_program_status);
            std::exit(1);
        }
        std::atexit(stop);
    });
}

void editor_session_play(const uint8_t* data, size_t size, bool fresh, long long frame_limit)
{
    std::unique_lock lock(s_mutex);
    s_input = Input{data, size, fresh, frame_limit};
    s_changed.notify_all();
    s_changed.wait(lock, [] { return !s_input || s_program_ended; });
    if (s_program_ended) {
        std::fprintf(stderr, "editor session: the program ended with %d during the session\n", s_program_status);
        std::abort();
    }
}

EditorSessionCounts editor_session_counts()
{
    std::lock_guard lock(s_mutex);
    return s_counts;
}
