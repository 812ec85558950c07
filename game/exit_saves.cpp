#include "game/exit_saves.h"

#include <atomic>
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

// The saves of a copy, as bits.
constexpr unsigned SETTINGS = 1;
constexpr unsigned SCORES = 2;

struct SavesCopy {
    std::string config_path;  // empty: the settings are not written
    std::string config_text;
    std::string scores_path;  // empty: the scores are not written
    std::vector<uint8_t> scores;
    unsigned unwritable = 0;  // saves due that this run cannot write (said at the start)
    unsigned generation = 0;
};

std::timed_mutex g_lock;
SavesCopy g_copy;           // under g_lock
unsigned g_written = 0;     // the generation last written, under g_lock
unsigned g_written_lost = 0;  // the saves its write lost, under g_lock
bool g_final = false;       // under g_lock
// The saves the newest copy is due to make, whether they can be written or
// not: what is lost when its write is given up (read without the lock).
std::atomic<unsigned> g_due{0};

// The closing line's name for the saves `lost`; null for none.
const char* lost_name(unsigned lost)
{
    static const char* const NAMES[] = {nullptr, "settings", "high scores", "settings and high scores"};
    return NAMES[lost & (SETTINGS | SCORES)];
}

void capture(bool with_settings, bool final)
{
    SavesCopy copy;
    const unsigned due = with_settings ? SETTINGS | SCORES : SCORES;
    if (with_settings && config_may_save()) {
        copy.config_path = g_config_path;
        copy.config_text = config_text();
    } else if (with_settings) {
        copy.unwritable |= SETTINGS;
    }
    if (highscores_may_save()) {
        copy.scores_path = g_highscores_path;
        copy.scores.resize(HIGH_SCORE_FILE_BYTES);
        highscores_to_bytes(g_high_scores, copy.scores.data());
    } else {
        copy.unwritable |= SCORES;
    }
    std::lock_guard<std::timed_mutex> hold(g_lock);
    if (g_final) return;
    copy.generation = g_copy.generation + 1;
    g_copy = std::move(copy);
    g_due.store(due);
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

const char* exit_saves_write()
{
    std::unique_lock<std::timed_mutex> hold(g_lock, std::defer_lock);
    if (!hold.try_lock_for(WRITE_WAIT)) {
        std::fprintf(stderr, "The saves being written did not end within %d s: given up\n", int(WRITE_WAIT.count()));
        return lost_name(g_due.load());
    }
    if (g_written == g_copy.generation) return lost_name(g_written_lost);
    if (g_exit_saves_writing_hook) g_exit_saves_writing_hook();
    unsigned lost = g_copy.unwritable;
    if (!g_copy.config_path.empty() &&
        atomic_file_write(g_copy.config_path.c_str(), g_copy.config_text.data(), g_copy.config_text.size()) != 0)
        lost |= SETTINGS;
    if (!g_copy.scores_path.empty() &&
        atomic_file_write(g_copy.scores_path.c_str(), g_copy.scores.data(), g_copy.scores.size()) != 0)
        lost |= SCORES;
    g_written = g_copy.generation;
    g_written_lost = lost;
    return lost_name(lost);
}
