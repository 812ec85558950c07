#include "game/game_paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/win32/atomic_file.h"
#include "engine/screenshot_file.h"
#include "game/front_end_values.h"
#include "game/high_scores.h"
#include "game/settings.h"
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

bool is_folder(const std::string& path)
{
    struct stat info;
    return stat(win_resolve_path(path.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes every folder of `relative` (components split at '/') under `base`,
// which ends with '/'. False when one of them is not a folder afterwards.
bool make_folders(const std::string& base, const std::string& relative)
{
    std::string path = base;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start) {
            path += relative.substr(start, end - start);
            win_mkdir(path.c_str());
            if (!is_folder(path)) return false;
            path += '/';
        }
        start = end + 1;
    }
    return true;
}

// Makes the game folder `root` + `game` with its sub-folders and sets the
// path globals. False when a folder cannot be made or the saves folder
// cannot be written (*why then says why).
bool game_folder_build(const std::string& root, const std::string& game, const FolderNames& names,
                       std::string* why)
{
    const std::string folder = root + game;
    // A drive's folder under the drive root, or the user data folder, may not exist yet.
    const std::string real_root = win_resolve_path(root.c_str());
    bool made = real_root.empty() || real_root[0] != '/' || make_folders("/", real_root.substr(1));
    made = made && make_folders(root, game);
    for (const std::string* sub : {&names.captures, &names.saves, &names.data}) made = made && make_folders(folder, *sub);

    g_saves_dir = with_final_slash(folder + names.saves);
    g_captures_dir = with_final_slash(folder + names.captures);
    g_config_path = g_saves_dir + "config.txt";
    g_highscores_path = g_saves_dir + "highscores.dat";
    const std::string data = with_final_slash(folder + names.data);
    for (int n = 0; n < PERSONAL_DIR_COUNT; n++) {
        const std::string personal = "personal " + std::to_string(n + 1);
        made = made && make_folders(data, personal);
        g_personal_dirs[n] = data + personal + "/";
    }
    if (!made) {
        *why = "a folder of it cannot be made";
        return false;
    }
    return atomic_file_can_write_beside(g_config_path.c_str(), why);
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
    std::fprintf(stderr, "The game plays without saving settings, high scores or screenshots: %s\n", why.c_str());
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

    std::string why;
    bool ready = game_folder_build(root, game, names, &why);
    if (!ready && relative) {
        const std::string moved = with_final_slash(user_data) + "orvinax/";
        std::fprintf(stderr, "The game folder cannot be made in %s (%s): using %s\n",
                     win_resolve_path(root.c_str()).c_str(), why.c_str(),
                     win_resolve_path((moved + game).c_str()).c_str());
        ready = game_folder_build(moved, game, names, &why);
    }
    g_saves_unwritable = !ready;
    if (!ready)
        std::fprintf(stderr, "The saves folder %s cannot be written (%s): this run saves no settings and no scores\n",
                     win_resolve_path(g_saves_dir.c_str()).c_str(), why.c_str());
    // Files a stopped save or capture left: nothing of this run has been saved yet.
    timespec run_start;
    clock_gettime(CLOCK_REALTIME, &run_start);
    for (const std::string* path : {&g_config_path, &g_highscores_path}) atomic_file_remove_stale(path->c_str(), run_start);
    screenshot_remove_stale((g_captures_dir + CAPTURE_NAME_START).c_str(), run_start);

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
