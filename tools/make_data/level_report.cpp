// make_data --report: one line per level file of a written set, from the
// ".niv" bytes themselves (see level_writer.h for the layout).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "tools/make_data/make_data.h"
#include "tools/writers/level_writer.h"

namespace {

constexpr int UNBREAKABLE = 20000;

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::string report_line(const std::string& name, const std::vector<uint8_t>& b)
{
    char line[256];
    if (b.size() != LevelWriter::FILE_SIZE) {
        std::snprintf(line, sizeof line, "%-14s not a level file (%zu bytes)\n", name.c_str(), b.size());
        return line;
    }
    int bricks = 0, hit_sum = 0, unbreakable = 0;
    for (size_t cell = 0; cell < size_t(LevelWriter::COLUMNS) * LevelWriter::ROWS; ++cell) {
        if (u32_at(b, cell * 8) == 0xFFFFFFFFu) continue;
        const int hits = int16_t(uint16_t(b[cell * 8 + 4] | b[cell * 8 + 5] << 8));
        if (hits >= UNBREAKABLE) unbreakable++;
        else bricks++, hit_sum += hits;
    }
    const uint32_t spawns = std::min<uint32_t>(u32_at(b, 39040), LevelWriter::MAX_SPAWNS);
    std::map<int, int> by_type;
    for (uint32_t s = 0; s < spawns; ++s) by_type[int(u32_at(b, 38400 + s * 20 + 16))]++;
    std::string enemies;
    for (const auto& [type, count] : by_type) enemies += std::to_string(type) + "x" + std::to_string(count) + " ";
    std::snprintf(line, sizeof line, "%-14s %9d %8d %11d %5u  %-5u %s\n", name.c_str(), bricks, hit_sum, unbreakable,
                  spawns, u32_at(b, 39044), enemies.empty() ? "-" : enemies.c_str());
    return line;
}

}  // namespace

std::string level_report(const std::filesystem::path& game_folder)
{
    std::string table = "level          breakable hits sum unbreakable enemies boss by type\n";
    for (const std::string& name : sorted_files(game_folder / "data/niveaux"))
        table += report_line(name, read_source(game_folder / "data/niveaux" / name));
    return table;
}
