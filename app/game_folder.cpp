/*
 * Settles which folder the game runs from and makes it the working directory. The candidates are
 * built in order, the first one with a data/ folder is chosen, its required files are looked up,
 * and only then does chdir run, followed by the check for damaged files. The choice is final: a
 * chosen folder with files missing ends the start with 2 and no later candidate is tried.
 */
#include "app/game_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/start_up_checks.h"
#include "platform/win32/win_files.h"

#ifndef GAME_INSTALLED_DATA_FROM_BIN
// Taken relative to the executable's folder, so a program in /usr/bin looks in
// /usr/bin/../share/orvinax. The build can define another value.
#define GAME_INSTALLED_DATA_FROM_BIN "../share/orvinax"
#endif

const char* const GAME_REQUIRED_FILES[5] = {"data/Textes0.txt", "data/Aide0.txt", "data/scripts/SCRIPTPRINCIPAL.TXT",
                                            "data/gfx/fontes/fontemenu0.png", "data/gfx/fontes/FONTE.PNG"};

namespace {

std::string executable_folder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is made from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    std::string exe(path, size_t(length));
    // /opt/game/bin/app gives /opt/game/bin. A program directly under / gives an empty string,
    // which the candidate list leaves out.
    return exe.substr(0, exe.rfind('/'));
}

std::string absolute(const std::string& folder)
{
    // start_up_files_check gets the folder after the chdir, when a relative path would point
    // somewhere else.
    if (folder.empty() || folder[0] == '/') return folder;
    return win_getcwd() + "/" + folder;
}

bool holds_data(const std::string& folder)
{
    struct stat info;
    const std::string data = win_resolve_path((folder + "/data").c_str());
    // A plain file named data does not count.
    return stat(data.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Why the folder given with --data-dir is passed over, on stderr.
void say_given_folder_passed(const std::string& folder)
{
    struct stat info;
    std::string why = "holds no data/";
    // ENOTDIR, a file standing where the path needs a folder, is also said as not existing. The
    // first text stays when the folder is there but has no data/ in it.
    if (stat(folder.c_str(), &info) != 0)
        why = errno == ENOENT || errno == ENOTDIR ? "does not exist"
                                                  : "cannot be reached (" + std::string(std::strerror(errno)) + ")";
    else if (!S_ISDIR(info.st_mode))
        why = "is not a folder";
    std::fprintf(stderr, "The folder given with --data-dir, %s, %s; looking for the game data in the other folders.\n",
                 folder.c_str(), why.c_str());
}

}  // namespace

std::vector<std::string> game_folder_candidates(const char* data_dir)
{
    std::vector<std::string> candidates;
    if (data_dir && *data_dir) candidates.push_back(absolute(data_dir));
    if (const char* env = std::getenv("GAME_DATA_DIR"); env && *env) candidates.push_back(absolute(env));
    const std::string exe = executable_folder();
    if (!exe.empty()) {
        candidates.push_back(exe);
        candidates.push_back(exe + "/" + GAME_INSTALLED_DATA_FROM_BIN);
    }
    return candidates;
}

int app_enter_game_folder(const char* data_dir)
{
    const std::vector<std::string> candidates = game_folder_candidates(data_dir);
    for (const std::string& folder : candidates) {
        if (!holds_data(folder)) {
            // The first candidate is the --data-dir folder only when one was given, hence both
            // tests. Comparing addresses tells it from a later candidate with the same text.
            if (&folder == &candidates.front() && data_dir && *data_dir) say_given_folder_passed(folder);
            continue;
        }
        int missing = 0;
        for (const char* file : GAME_REQUIRED_FILES) {
            if (win_path_exists((folder + "/" + file).c_str())) continue;
            // The heading is printed once, before the first missing file.
            if (missing++ == 0) std::fprintf(stderr, "The game data in %s is incomplete; missing:\n", folder.c_str());
            std::fprintf(stderr, "  %s/%s\n", folder.c_str(), file);
        }
        if (missing > 0) return 2;
        if (chdir(folder.c_str()) != 0) {
            std::fprintf(stderr, "Cannot enter the game folder %s\n", folder.c_str());
            return 2;
        }
        return start_up_files_check(folder.c_str());
    }
    std::fprintf(stderr, "No game data found: none of these folders holds data/:\n");
    for (const std::string& folder : candidates) std::fprintf(stderr, "  %s\n", folder.c_str());
    std::fprintf(stderr, "Give the folder with --data-dir DIR or GAME_DATA_DIR.\n");
    return 2;
}
