#include "game/exit_saves.h"

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/atomic_file.h"
#include "game/game_paths.h"
#include "game/high_scores.h"
#include "game/settings.h"

namespace {

// A write another thread makes is waited for this long at most.
constexpr auto WRITE_WAIT = std::chrono::seconds(2);

struct SavesCopy {
    std::string config_path;  // empty: the settings are not saved
    std::string config_text;
    std::string scores_path;  // empty: the scores are not saved
    std::vector<uint8_t> scores;
    unsigned generation = 0;
};

std::timed_mutex g_lock;
SavesCopy g_copy;           // under g_lock
unsigned g_written = 0;     // the generation last written, under g_lock
int g_written_result = 0;   // what writing it gave, under g_lock
bool g_final = false;       // under g_lock

void capture(bool with_settings, bool final)
{
    SavesCopy copy;
    if (with_settings && config_may_save()) {
        copy.config_path = g_config_path;
        copy.config_text = config_text();
    }
    if (highscores_may_save()) {
        copy.scores_path = g_highscores_path;
        copy.scores.resize(HIGH_SCORE_FILE_BYTES);
        highscores_to_bytes(g_high_scores, copy.scores.data());
    }
    std::lock_guard<std::timed_mutex> hold(g_lock);
    if (g_final) return;
    copy.generation = g_copy.generation + 1;
    g_copy = std::move(copy);
    g_final = final;
}

}  // namespace

void (*g_exit_saves_writing_hook)() = nullptr;

void exit_saves_begin()
{
    {
        std::lock_guard<std::timed_mutex> hold(g_lock);
        g_final = false;
    }
    capture(true, false);
}

void exit_saves_capture() { capture(true, false); }

void exit_saves_capture_final(bool with_settings) { capture(with_settings, true); }

int exit_saves_write()
{
    std::unique_lock<std::timed_mutex> hold(g_lock, std::defer_lock);
    if (!hold.try_lock_for(WRITE_WAIT)) {
        std::fprintf(stderr, "The saves being written did not end within %d s: given up\n", int(WRITE_WAIT.count()));
        return -1;
    }
    if (g_written == g_copy.generation) return g_written_result;
    if (g_exit_saves_writing_hook) g_exit_saves_writing_hook();
    int result = 0;
    if (!g_copy.config_path.empty() &&
        atomic_file_write(g_copy.config_path.c_str(), g_copy.config_text.data(), g_copy.config_text.size()) != 0)
        result = -1;
    if (!g_copy.scores_path.empty() &&
        atomic_file_write(g_copy.scores_path.c_str(), g_copy.scores.data(), g_copy.scores.size()) != 0)
        result = -1;
    g_written = g_copy.generation;
    g_written_result = result;
    return result;
}
