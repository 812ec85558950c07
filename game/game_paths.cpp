#include "game/game_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/screenshot_file.h"
#include "game/front_end_values.h"
#include "game/high_scores.h"
#include "game/level_file.h"
#include "game/settings.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/user_data_home.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_ini.h"

std::string g_saves_dir;
std::string g_captures_dir;
std::string g_config_path;
std::string g_highscores_path;
bool g_saves_unwritable = false;

namespace {

constexpr DWORD INI_VALUE_SIZE = 1024;
constexpr const char* DEFAULT_GAME_PATH = "c:\\QEV Games\\";

struct FolderNames {
    std::string captures, saves, data;
};

std::string slashes_forward(std::string text)
{
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

std::string with_final_slash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string ini_value(const std::string& ini, const char* key, const char* default_value)
{
    char value[INI_VALUE_SIZE];
    GetPrivateProfileStringA("Path", key, default_value, value, INI_VALUE_SIZE, ini.c_str());
    return value;
}

// Why a folder cannot be had or takes no files: the first folder on its
// way that is not one, or the folder itself (a real path), and the system's
// reason (empty while nothing is at fault).
struct FolderFault {
    std::string at;
    std::string reason;
};

// Makes the folder at the real path `real` unless it is one already: 0, or
// the errno of why it is not a folder afterwards.
int folder_make(const std::string& real)
{
    if (mkdir(real.c_str(), 0777) == 0) return 0;
    const int made = errno;
    struct stat info;
    if (stat(real.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return made == EEXIST ? errno : made;
}

// Makes every folder of `relative` (components split at '/') under `base`,
// which ends with '/'. False, with *fault set, at the first that is not a
// folder afterwards.
bool make_folders(const std::string& base, const std::string& relative, FolderFault* fault)
{
    std::string path = base;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start) {
            path += relative.substr(start, end - start);
            const std::string real = win_resolve_path(path.c_str());
            if (const int error = folder_make(real); error != 0) {
                *fault = {real, std::strerror(error)};
                return false;
            }
            path += '/';
        }
        start = end + 1;
    }
    return true;
}

// The system's reason why `folder`, or something in it, cannot be had,
// after the real path of the folder at fault when that is another one (a
// folder above or below it).
std::string fault_text(const std::string& folder, const FolderFault& fault)
{
    return fault.at == win_resolve_path(folder.c_str()) ? fault.reason : fault.at + ": " + fault.reason;
}

// A line naming `folder` by its real path: "The <kind> folder <path> <state> (<why>): <loss>".
std::string folder_line(const char* kind, const std::string& folder, const char* state, const std::string& why,
                        const char* loss)
{
    return std::string("The ") + kind + " folder " + win_resolve_path(folder.c_str()) + " " + state + " (" + why +
           "): " + loss;
}

// What a build of the game folder found: why its saves folder takes no
// files (no reason when it does), and the lines saying what else is missing.
struct GameFolder {
    FolderFault saves_fault;
    std::vector<std::string> said;
};

// Makes the game folder `root` + `game` with its sub-folders and sets the
// path globals. Each folder stands alone: one that cannot be had stops only
// what goes in it (the captures folder is then left empty).
GameFolder game_folder_build(const std::string& root, const std::string& game, const FolderNames& names)
{
    const std::string folder = root + game;
    g_saves_dir = with_final_slash(folder + names.saves);
    g_captures_dir = with_final_slash(folder + names.captures);
    g_config_path = g_saves_dir + "config.txt";
    g_highscores_path = g_saves_dir + "highscores.dat";
    const std::string data = with_final_slash(folder + names.data);
    for (int n = 0; n < PERSONAL_DIR_COUNT; n++) g_personal_dirs[n] = data + "personal " + std::to_string(n + 1) + "/";

    GameFolder built;
    FolderFault fault;
    // A drive's folder under the drive root, or the user data folder, may not exist yet.
    const std::string real_root = win_resolve_path(root.c_str());
    if (!(real_root.empty() || real_root[0] != '/' || make_folders("/", real_root.substr(1), &fault)) ||
        !make_folders(root, game, &fault)) {
        built.saves_fault = fault;
        built.said.push_back(folder_line("game", folder, "cannot be made", fault_text(folder, fault),
                                         "this run saves no settings, scores, screenshots or levels"));
        g_captures_dir.clear();
        return built;
    }
    if (!make_folders(folder, names.captures, &fault)) {
        built.said.push_back(folder_line("captures", g_captures_dir, "cannot be made", fault_text(g_captures_dir, fault),
                                         "this run saves no screenshots"));
        g_captures_dir.clear();
    }
    if (!make_folders(folder, names.saves, &fault))
        built.saves_fault = fault;
    else if (std::string why; !atomic_file_can_write_beside(g_config_path.c_str(), &why))
        built.saves_fault = {win_resolve_path(g_saves_dir.c_str()), why};
    if (!built.saves_fault.reason.empty())
        built.said.push_back(folder_line("saves", g_saves_dir, "cannot be written",
                                         fault_text(g_saves_dir, built.saves_fault),
                                         "this run saves no settings and no scores"));
    if (!make_folders(folder, names.data, &fault)) {
        built.said.push_back(folder_line("data", data, "cannot be made", fault_text(data, fault),
                                         "the editor saves no levels"));
        return built;
    }
    for (const std::string& personal : g_personal_dirs)
        if (!make_folders(data, personal.substr(data.size()), &fault))
            built.said.push_back(folder_line("level", personal, "cannot be made", fault_text(personal, fault),
                                             "the editor saves no levels in it"));
    return built;
}

}  // namespace

void paths_init()
{
    std::string why;
    const std::string user_data = xdg_data_home(&why);
    if (!user_data.empty()) {
        paths_init_at(win_getcwd(), user_data);
        return;
    }
    std::fprintf(stderr, "The game plays without saving settings, high scores, screenshots or levels: %s\n", why.c_str());
    g_start_dir = slashes_forward(win_getcwd());
    for (std::string* path : {&g_saves_dir, &g_captures_dir, &g_config_path, &g_highscores_path}) path->clear();
    for (std::string& personal : g_personal_dirs) personal.clear();
    g_saves_unwritable = false;
    settings_set_defaults();
}

void paths_init_at(const std::string& start_dir, const std::string& user_data)
{
    const std::string start = slashes_forward(start_dir);
    g_start_dir = start;

    const std::string ini = with_final_slash(start) + "repertoire.ini";
    const std::string game_path = ini_value(ini, "GamePath", DEFAULT_GAME_PATH);
    // Without the file the game folder is the default one, as designed; a
    // file there that gives no GamePath would move the saves without a word.
    if (win_path_exists(ini.c_str()))
        if (const std::string fault = ini_value_fault(ini.c_str(), "Path", "GamePath"); !fault.empty())
            std::fprintf(stderr, "%s: %s: the game folder is the default one, %s\n",
                         win_resolve_path(ini.c_str()).c_str(), fault.c_str(), DEFAULT_GAME_PATH);
    const FolderNames names{slashes_forward(ini_value(ini, "SubDir1", "Captures")),
                            slashes_forward(ini_value(ini, "SubDir2", "Saves")),
                            slashes_forward(ini_value(ini, "SubDir3", "Data"))};

    std::string game = with_final_slash(slashes_forward(game_path));
    std::string root;
    bool relative = false;
    if (game.size() >= 2 && game[1] == ':') {
        root = game.substr(0, 2) + "/";
        game = game.substr(game.size() > 2 && game[2] == '/' ? 3 : 2);
    } else if (!game_path.empty() && game_path[0] == '\\') {
        char drive = start.size() >= 2 && start[1] == ':' ? start[0] : 'c';
        root = std::string(1, drive) + ":/";
        game = game.substr(1);
    } else if (!game.empty() && game[0] == '/') {
        root = "/";
        game = game.substr(1);
    } else {
        root = with_final_slash(start);
        relative = true;
    }

    GameFolder built = game_folder_build(root, game, names);
    if (!built.saves_fault.reason.empty() && relative) {
        const std::string moved = with_final_slash(user_data) + "orvinax/";
        std::fprintf(stderr, "The game folder cannot be made in %s (%s): using %s\n",
                     win_resolve_path(root.c_str()).c_str(), fault_text(root + game, built.saves_fault).c_str(),
                     win_resolve_path((moved + game).c_str()).c_str());
        built = game_folder_build(moved, game, names);
    }
    for (const std::string& line : built.said) std::fprintf(stderr, "%s\n", line.c_str());
    g_saves_unwritable = !built.saves_fault.reason.empty();
    // Files a stopped save or capture left: nothing of this run has been saved yet.
    timespec run_start;
    clock_gettime(CLOCK_REALTIME, &run_start);
    // A folder that could not be made has an empty path, which names no folder to clean.
    for (const std::string* path : {&g_config_path, &g_highscores_path}) atomic_file_remove_stale(path->c_str(), run_start);
    screenshot_remove_stale((g_captures_dir + CAPTURE_NAME_START).c_str(), run_start);
    for (const std::string& personal : g_personal_dirs) level_folder_remove_stale(personal, run_start);

    // A first run. A score file already there (good or not) is left to the
    // load, which says what is wrong with it once.
    if (!win_path_exists(g_config_path.c_str())) {
        settings_set_defaults();
        config_write();
        if (!win_path_exists(g_highscores_path.c_str())) {
            highscores_reset();
            highscores_save();
        }
    }
}
