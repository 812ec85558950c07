#include "app/start_up_checks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_report.h"
#include "game/front_end_values.h"
#include "game/main_description.h"
#include "game/text_tables.h"
#include "media/png_check.h"
#include "platform/win32/win_files.h"

namespace {

constexpr const char* FONT_FILES[] = {"data/gfx/fontes/fontemenu0.png", "data/gfx/fontes/fontemenu1.png",
                                      "data/gfx/fontes/FONTE.PNG"};
constexpr const char* TEXT_TABLE = "data/Textes0.txt";
constexpr const char* HELP_TABLE = "data/Aide0.txt";
constexpr size_t PICTURE_FILE_LIMIT = size_t(64) << 20;

std::string picture_fault(const char* path)
{
    FILE* file = win_fopen(path, "rb");
    if (!file) return "cannot be read";
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && bytes.size() <= PICTURE_FILE_LIMIT)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    if (bytes.size() > PICTURE_FILE_LIMIT) return "over 64 MB";
    return png_file_fault(bytes.data(), bytes.size());
}

std::string text_table_fault()
{
    const std::string fault = texts_load(TEXT_TABLE);
    const int end = g_text_count > 0 && std::strcmp(g_texts[g_text_count - 1], "END") == 0 ? g_text_count - 1 : -1;
    texts_free();
    if (end < 0) return fault;
    if (end < FRONT_END_TEXT_COUNT)
        return "only " + std::to_string(end) + " texts before \"END\"; the menus need " +
               std::to_string(FRONT_END_TEXT_COUNT);
    return std::string();
}

std::string help_table_fault()
{
    const std::string fault = help_texts_load(HELP_TABLE);
    const bool empty = g_help_text_count == 0;
    help_texts_free();
    if (!empty) return std::string();
    return fault.empty() ? "no help line" : "no help line: " + fault;
}

std::string main_description_fault()
{
    main_description_reset();
    main_description_read();
    const bool named = g_level_folders[0] && *g_level_folders[0];
    main_description_reset();
    return named ? std::string() : "names no level folder (DOSSIER1 of DOSSIERS)";
}

}  // namespace

int start_up_files_check(const char* folder)
{
    std::vector<std::pair<std::string, std::string>> faults;
    for (const char* font : FONT_FILES)
        if (std::string why = picture_fault(font); !why.empty()) faults.emplace_back(font, why);
    if (std::string why = text_table_fault(); !why.empty()) faults.emplace_back(TEXT_TABLE, why);
    if (std::string why = help_table_fault(); !why.empty()) faults.emplace_back(HELP_TABLE, why);
    if (std::string why = main_description_fault(); !why.empty()) faults.emplace_back(MAIN_DESCRIPTION_PATH, why);
    if (faults.empty()) return 0;
    std::fprintf(stderr, "The game data in %s is damaged:\n", folder);
    for (const auto& [file, why] : faults)
        std::fprintf(stderr, "  %s: %s\n", load_report_path(file.c_str()).c_str(), why.c_str());
    return 2;
}
