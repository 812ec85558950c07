#include "game/exit_saves.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/file_report.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/win_files.h"
#include "platform/window/termination_signal.h"
#include "game/game_paths.h"
#include "game/high_scores.h"
#include "game/settings.h"

namespace {

// The writes another thread makes (of the copy, then of a level) are waited
// for this long at most, in all.
constexpr auto WRITE_WAIT = std::chrono::seconds(2);
using Deadline = std::chrono::steady_clock::time_point;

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

std::mutex g_lock;
SavesCopy g_copy;           // under g_lock
unsigned g_written = 0;     // the generation last written, under g_lock
unsigned g_written_lost = 0;  // the saves its write lost, under g_lock
bool g_final = false;       // under g_lock
// The saves the newest copy is due to make, whether they can be written or
// not: what is lost when its write is given up (read without the lock).
std::atomic<unsigned> g_due{0};

// What was at a save's file before its write (the file its links lead to,
// when they do): unknown until the look-up of its path has returned.
enum class FileBefore { Unknown, There, None };

// The files of the copy being written, for a write given up, under
// g_writing_lock.
enum class CopyFileState { Writing, Saved, Failed };
struct CopyFileWrite {
    unsigned save;     // SETTINGS or SCORES
    std::string file;  // its real file once looked up, else its path as spelled
    FileBefore before;
    CopyFileState state;
};
std::mutex g_writing_lock;
std::vector<CopyFileWrite> g_writing;

// The level saves of the main thread, under g_level_lock.
std::mutex g_level_lock;
std::condition_variable g_level_ended;
// The file of the save under way, real once looked up, else as spelled;
// empty when none is.
std::string g_level_under_way;
FileBefore g_level_before = FileBefore::Unknown;
unsigned g_level_saves = 0;     // level saves begun
// The real file of the last one ended, when it lost the level after a
// request to end came (one lost before was said to the player, who went on).
std::string g_level_lost;

// What the closing line says after "The game ends": the saves `lost`, the
// saves whose replacement was asked before their write was given up
// (`unsure`), and the level save at `level` (empty: none), lost or, when
// `level_unsure`, given up after its replacement was asked; null for none.
// Each text is kept unchanged for the life of the process: a caller on
// another thread may still be saying one.
const char* closing_words(unsigned lost, unsigned unsure, const std::string& level, bool level_unsure)
{
    std::vector<std::string> gone, unknown;
    for (auto [save, name] : {std::pair{SETTINGS, "settings"}, std::pair{SCORES, "high scores"}}) {
        if (lost & save) gone.push_back(name);
        if (unsure & save) unknown.push_back(name);
    }
    if (!level.empty()) (level_unsure ? unknown : gone).push_back("level " + level);
    std::string words;
    if (!gone.empty()) words = "without its " + report_list_words(gone);
    if (!unknown.empty())
        words += std::string(gone.empty() ? "" : ", ") + "not knowing what the disk holds of its " +
                 report_list_words(unknown);
    if (words.empty()) return nullptr;
    static std::mutex words_lock;
    static auto* const said = new std::set<std::string>;  // never destroyed: see above
    std::lock_guard<std::mutex> hold(words_lock);
    return said->insert(words).first->c_str();
}

// What a write given up after `waited` leaves of its file, the new `what`'s:
// the old file or none (`before` says which, when its look-up has told)
// until the rename was asked.
std::string given_up_words(const char* waited, const std::string& what, bool replace_asked, FileBefore before)
{
    const std::string given_up =
        std::string(waited) + " did not end within " + std::to_string(WRITE_WAIT.count()) + " s: given up ";
    if (replace_asked)
        return given_up + "after the rename over this file was asked: this file may hold the old or the new " + what +
               ": check it";
    if (before == FileBefore::Unknown)
        return given_up + "before its path was looked up: this file stays as it was, whether there or not, " +
               "without the new " + what;
    return given_up + "before its data was safe: " +
           (before == FileBefore::There ? "this file stays as it was, without the new " + what
                                        : "this file is not made: the game loses the new " + what);
}

// What is at `file` (or at the file its links lead to): taken before a
// write, by the thread that makes it, which the disk may hold there.
FileBefore file_before(const std::string& file)
{
    struct stat info;
    return stat(file.c_str(), &info) == 0 ? FileBefore::There : FileBefore::None;
}

// Makes `files` the files of the copy being written.
void writing_publish(const std::vector<CopyFileWrite>& files)
{
    std::lock_guard<std::mutex> hold(g_writing_lock);
    g_writing = files;
}

// Publishes the files of `copy` before they are written: by their paths as
// spelled at once, then each by its real file once looked up. The disk may
// hold a look-up past the last words' wait, which read these then: the
// lock is never held across one.
void writing_begin(const SavesCopy& copy)
{
    std::vector<CopyFileWrite> files;
    std::vector<const std::string*> paths;
    for (auto [save, path] : {std::pair{SETTINGS, &copy.config_path}, std::pair{SCORES, &copy.scores_path}}) {
        if (path->empty()) continue;
        files.push_back({save, win_spelled_path(path->c_str()), FileBefore::Unknown, CopyFileState::Writing});
        paths.push_back(path);
    }
    writing_publish(files);
    for (size_t i = 0; i < files.size(); i++) {
        files[i].file = win_resolve_path(paths[i]->c_str());
        files[i].before = file_before(files[i].file);
        writing_publish(files);
    }
}

// Writes the published file of `save`: whether it failed.
bool write_published(unsigned save, const std::string& path, const void* bytes, size_t size)
{
    const bool failed = atomic_file_write(path.c_str(), bytes, size) != 0;
    std::lock_guard<std::mutex> hold(g_writing_lock);
    for (CopyFileWrite& write : g_writing)
        if (write.save == save) write.state = failed ? CopyFileState::Failed : CopyFileState::Saved;
    return failed;
}

// The saves a write of the copy lost, and those it may have made: their
// replacement was asked of the disk when the write was given up.
struct CopyLoss {
    unsigned lost = 0;
    unsigned unsure = 0;
};

// What a write another thread holds leaves of the saves due, each file whose
// write has not returned said with what it holds.
CopyLoss copy_given_up()
{
    CopyLoss loss{g_due.load()};
    std::lock_guard<std::mutex> hold(g_writing_lock);
    for (const CopyFileWrite& write : g_writing) {
        if (write.state == CopyFileState::Saved) loss.lost &= ~write.save;
        if (write.state != CopyFileState::Writing) continue;
        const char* what = write.save == SETTINGS ? "settings" : "high scores";
        const bool replace_asked = atomic_file_replace_asked(write.file);
        file_report_line(write.file, given_up_words("the saves being written", what, replace_asked, write.before));
        if (!replace_asked) continue;
        loss.lost &= ~write.save;
        loss.unsure |= write.save;
    }
    return loss;
}

// What the newest copy's saves lose, written on this thread unless they
// are already, after a write another thread is making, however long the
// disk takes.
CopyLoss copy_write_here()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_written == g_copy.generation) return {g_written_lost};
    writing_begin(g_copy);
    if (g_exit_saves_writing_hook) g_exit_saves_writing_hook();
    unsigned lost = g_copy.unwritable;
    if (!g_copy.config_path.empty() &&
        write_published(SETTINGS, g_copy.config_path, g_copy.config_text.data(), g_copy.config_text.size()))
        lost |= SETTINGS;
    if (!g_copy.scores_path.empty() &&
        write_published(SCORES, g_copy.scores_path, g_copy.scores.data(), g_copy.scores.size()))
        lost |= SCORES;
    g_written = g_copy.generation;
    g_written_lost = lost;
    return {lost};
}

// The same within `deadline`: written by a thread of its own, which the
// disk may hold past it (a stalled network folder) while this one gives
// the write up then, its own or another thread's. Without a thread to be
// had, written here.
CopyLoss copy_write(Deadline deadline)
{
    const auto loss = std::make_shared<std::promise<CopyLoss>>();
    std::future<CopyLoss> written = loss->get_future();
    try {
        std::thread([loss] { loss->set_value(copy_write_here()); }).detach();
    } catch (const std::system_error&) {
        return copy_write_here();
    }
    if (written.wait_until(deadline) != std::future_status::ready) return copy_given_up();
    return written.get();
}

// The level a save lost, or may have lost: `unsure` once its replacement
// was asked of the disk when it was given up.
struct LevelLoss {
    std::string file;  // empty: none
    bool unsure = false;
};

// The real file of the level lost by the save under way: waited for until
// `deadline` and given up then (said), or ended losing it (the newest save
// to end, should the main thread have made another before this wakes, and
// one that ended since the request came, before these last words began);
// empty when none lost its level after the request.
LevelLoss level_write_wait(Deadline deadline)
{
    std::unique_lock<std::mutex> hold(g_level_lock);
    if (g_level_under_way.empty()) return {g_level_lost};
    const unsigned awaited = g_level_saves;
    if (!g_level_ended.wait_until(hold, deadline,
                                  [&] { return g_level_under_way.empty() || g_level_saves != awaited; })) {
        const bool replace_asked = atomic_file_replace_asked(g_level_under_way);
        file_report_line(g_level_under_way,
                         given_up_words("the save being written", "level", replace_asked, g_level_before));
        return {g_level_under_way, replace_asked};
    }
    return {g_level_lost};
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
    std::lock_guard<std::mutex> hold(g_lock);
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
        std::lock_guard<std::mutex> hold(g_lock);
        g_final = false;
    }
    capture(true, false);
}

void exit_saves_capture() { capture(true, false); }

void exit_saves_capture_final(bool with_settings) { capture(with_settings, true); }

void exit_saves_write_here() { copy_write_here(); }

const char* exit_saves_write()
{
    const Deadline deadline = std::chrono::steady_clock::now() + WRITE_WAIT;
    const CopyLoss copy = copy_write(deadline);
    const LevelLoss level = level_write_wait(deadline);
    return closing_words(copy.lost, copy.unsure, level.file, level.unsure);
}

LevelSaveUnderWay::LevelSaveUnderWay(const char* path)
{
    const std::string spelled = win_spelled_path(path);
    std::lock_guard<std::mutex> hold(g_level_lock);
    g_level_under_way = spelled;
    g_level_before = FileBefore::Unknown;
    g_level_saves++;
}

void LevelSaveUnderWay::found(const std::string& real_file)
{
    const FileBefore before = file_before(real_file);
    std::lock_guard<std::mutex> hold(g_level_lock);
    g_level_under_way = real_file;
    g_level_before = before;
}

LevelSaveUnderWay::~LevelSaveUnderWay()
{
    {
        std::lock_guard<std::mutex> hold(g_level_lock);
        g_level_lost = lost_ && termination_signal_requested() ? g_level_under_way : std::string();
        g_level_under_way.clear();
    }
    g_level_ended.notify_all();
}

void LevelSaveUnderWay::lost() { lost_ = true; }
