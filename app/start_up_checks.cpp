#include "app/start_up_checks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_report.h"
#include "game/front_end_values.h"
#include "game/level_progression.h"
#include "game/main_description.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/win32/win_files.h"

namespace {

constexpr const char* FONT_FILES[] = {"data/gfx/fontes/fontemenu0.png", "data/gfx/fontes/fontemenu1.png",
                                      "data/gfx/fontes/FONTE.PNG"};
constexpr const char* TEXT_TABLE = "data/Textes0.txt";
constexpr const char* HELP_TABLE = "data/Aide0.txt";

std::string text_table_fault(const char* path)
{
    const std::string fault = texts_load(path);
    const int end = g_text_count > 0 && std::strcmp(g_texts[g_text_count - 1], "END") == 0 ? g_text_count - 1 : -1;
    texts_free();
    if (end < 0) return fault;
    if (end < FRONT_END_TEXT_COUNT)
        return "only " + std::to_string(end) + " texts before \"END\"; the menus need " +
               std::to_string(FRONT_END_TEXT_COUNT);
    return std::string();
}

std::string help_table_fault(const char* path)
{
    const std::string fault = help_texts_load(path);
    const bool empty = g_help_text_count == 0;
    help_texts_free();
    if (!empty) return std::string();
    return fault.empty() ? "no help line" : "no help line: " + fault;
}

// A damaged file and what is wrong with it.
struct FileFault {
    std::string file;
    std::string why;
};

// What is wrong with the level folder a game plays from, or an empty why: it
// must hold the first level. A first level that is there but cannot be read
// is named itself.
FileFault level_folder_fault(const char* level_folder)
{
    const std::string dir = level_dir_of(level_folder);
    const std::string shown = load_report_path(dir.c_str());
    if (!win_path_exists(dir.c_str()))
        return {MAIN_DESCRIPTION_PATH, "its level folder " + shown + " (DOSSIER1 of DOSSIERS) does not exist"};
    // The lookup a new game makes, in that folder.
    const std::string playing = g_level_dir;
    g_level_dir = dir;
    std::string name;
    const int first = level_counter_to_file(1);
    const bool found = level_file_find(first, name);
    g_level_dir = playing;
    if (found) return {};
    for (const std::string& candidate : level_file_names(first))
        if (const std::string file = dir + candidate; win_path_exists(file.c_str()))
            return {file, win_read_fault(file.c_str())};
    return {MAIN_DESCRIPTION_PATH,
            "its level folder " + shown + " (DOSSIER1 of DOSSIERS) holds no first level (niveau1.niv or level1.niv)"};
}

FileFault main_description_fault()
{
    main_description_reset();
    main_description_read();
    FileFault fault;
    if (!g_level_folders[0] || !*g_level_folders[0])
        fault = {MAIN_DESCRIPTION_PATH, "names no level folder (DOSSIER1 of DOSSIERS)"};
    else
        fault = level_folder_fault(g_level_folders[0]);
    main_description_reset();
    return fault;
}

}  // namespace

int start_up_files_check(const char* folder)
{
    std::vector<std::pair<std::string, std::string>> faults;
    // A file that cannot be opened is said as such; one that can is checked
    // for what the front end needs of it.
    const auto check = [&faults](const char* file, const auto& content_fault) {
        FileFault fault{file, win_read_fault(file)};
        if (fault.why.empty()) fault = content_fault(file);
        if (!fault.why.empty()) faults.emplace_back(fault.file, fault.why);
    };
    const auto of_file = [](std::string (*why)(const char*)) {
        return [why](const char* file) { return FileFault{file, why(file)}; };
    };
    for (const char* font : FONT_FILES) check(font, of_file(bitmap_font_file_fault));
    check(TEXT_TABLE, of_file(text_table_fault));
    check(HELP_TABLE, of_file(help_table_fault));
    check(MAIN_DESCRIPTION_PATH, [](const char*) { return main_description_fault(); });
    if (faults.empty()) return 0;
    std::fprintf(stderr, "The game data in %s is damaged:\n", folder);
    for (const auto& [file, why] : faults)
        std::fprintf(stderr, "  %s: %s\n", load_report_path(file.c_str()).c_str(), why.c_str());
    return 2;
}
