/*
 * Loads a player's file whole and keeps one that could not be used from being overwritten. A file
 * over the size limit is renamed to a free .damaged name, and player_file_set_aside offers the
 * same for one found bad later. If reading or renaming fails, the path is remembered for the run.
 * player_file_may_save then refuses that path, so it has to be asked before a save.
 */
#include "game/player_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/game_paths.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/win_files.h"

namespace {

constexpr int KEPT_COPIES_LIMIT = 9999;

// The files a load found and must leave as they are this run (said once, then).
std::set<std::string> g_left_as_they_are;

// The copy's real path, or empty with *why set.
std::string damaged_file_keep(const std::string& target, std::string* why)
{
    for (int n = 1; n <= KEPT_COPIES_LIMIT; n++) {
        // The first copy has no number and the second ends in .damaged2.
        const std::string kept = target + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        if (rename_without_replacing(target, kept) == 0) return kept;
        // Only a taken name is worth another try; any other error ends the search and is reported.
        if (errno != EEXIST) {
            *why = std::strerror(errno);
            return std::string();
        }
    }
    *why = "every name up to .damaged" + std::to_string(KEPT_COPIES_LIMIT) + " is taken";
    return std::string();
}

}  // namespace

PlayerFileFound player_file_load(const char* path, size_t limit, std::string* bytes, const char* instead)
{
    bytes->clear();
    // Each load starts afresh, so a later load that succeeds lifts the block on saving.
    g_left_as_they_are.erase(path);
    const std::string real = win_resolve_path(path);
    std::vector<uint8_t> read;
    std::string fault;
    if (win_read_file(real.c_str(), read, limit, &fault)) {
        bytes->assign(read.begin(), read.end());
        return PlayerFileFound::Read;
    }
    // A missing file is not blocked, so a first save can create it.
    if (errno == ENOENT || errno == ENOTDIR) return PlayerFileFound::Missing;
    if (errno == EFBIG) {
        player_file_set_aside(path, fault, instead);
        return PlayerFileFound::SetAside;
    }
    g_left_as_they_are.insert(path);
    std::fprintf(stderr, "%s: %s: %s; nothing is saved over it this run\n", real.c_str(), fault.c_str(), instead);
    return PlayerFileFound::LeftAsItIs;
}

bool player_file_set_aside(const char* path, const std::string& why, const char* instead)
{
    const std::string real = win_resolve_path(path);
    std::string cannot;
    const std::string kept = damaged_file_keep(real, &cannot);
    if (!kept.empty()) {
        std::fprintf(stderr, "%s is damaged (%s): kept as %s; %s\n", real.c_str(), why.c_str(), kept.c_str(), instead);
        return true;
    }
    g_left_as_they_are.insert(path);
    std::fprintf(stderr,
                 "%s is damaged (%s) and cannot be moved aside (%s): it is left as it is; %s; nothing is saved over "
                 "it this run\n",
                 real.c_str(), why.c_str(), cannot.c_str(), instead);
    return false;
}

bool player_file_may_save(const std::string& path)
{
    // The set holds paths as given to the load, not resolved, so the same spelling must be passed
    // here.
    return !path.empty() && !g_saves_unwritable && g_left_as_they_are.count(path) == 0;
}
