#include "tools/writers/level_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

constexpr size_t SPAWN_OFFSET = 38400;
constexpr size_t SPAWN_SIZE = 20;
constexpr size_t SPAWN_COUNT_OFFSET = 39040;
constexpr size_t BOSS_OFFSET = 39044;
constexpr uint32_t EMPTY_ID = 0xFFFFFFFFu;
constexpr int MIN_HITS = -32;
constexpr int MAX_HITS = 32767;
// Legend characters in the order `show` hands them out ('.' and '#' mean
// something else in a layout).
constexpr const char LEGEND_CHARACTERS[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!$%&*+-/:;<=>?@^_~|";

void put_u32(std::vector<uint8_t>& out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; i++) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put_u16(std::vector<uint8_t>& out, size_t offset, uint16_t v)
{
    out[offset] = static_cast<uint8_t>(v);
    out[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void put_f32(std::vector<uint8_t>& out, size_t offset, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(out, offset, bits);
}

uint32_t get_u32(const std::vector<uint8_t>& in, size_t offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(in[offset + i]) << (8 * i);
    return v;
}

float get_f32(const std::vector<uint8_t>& in, size_t offset)
{
    const uint32_t bits = get_u32(in, offset);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

size_t cell_offset(int column, int row) { return (static_cast<size_t>(column) * LevelWriter::ROWS + row) * 8; }

bool parse_int(const std::string& word, long& out)
{
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool parse_float(const std::string& word, float& out)
{
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::string format_float(float v)
{
    char text[32];
    auto [ptr, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, ptr) : std::string("0");
}

// One layout line split into words, the comment left out.
std::vector<std::string> words_of(std::string line)
{
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

bool parse_row_range(const std::string& word, bool range, long& first, long& last)
{
    if (!range) {
        if (!parse_int(word, first)) return false;
        last = first;
        return true;
    }
    const size_t dash = word.find('-', 1);
    return dash != std::string::npos && parse_int(word.substr(0, dash), first) &&
           parse_int(word.substr(dash + 1), last);
}

}  // namespace

void LevelWriter::brick(int column, int row, int type, int hits) { bricks_.push_back({column, row, type, hits}); }

void LevelWriter::cell(int column, int row, uint32_t id, int hits, uint16_t reserved)
{
    raw_cells_.push_back({column, row, id, hits, reserved});
}

void LevelWriter::spawn(float x, float y, float dx, float dy, int type) { spawns_.push_back({x, y, dx, dy, type}); }

void LevelWriter::spawn_count(uint32_t n)
{
    spawn_count_set_ = true;
    spawn_count_ = n;
}

void LevelWriter::boss(uint32_t b) { boss_ = b; }

std::vector<uint8_t> LevelWriter::bytes() const
{
    std::vector<uint8_t> out(FILE_SIZE, 0);
    for (int c = 0; c < COLUMNS; c++)
        for (int r = 0; r < ROWS; r++) put_u32(out, cell_offset(c, r), EMPTY_ID);

    // The last brick given for a cell wins; serials follow the cells row by row.
    std::map<std::pair<int, int>, Brick> by_cell;
    for (const Brick& b : bricks_)
        if (b.column >= 0 && b.column < COLUMNS && b.row >= 0 && b.row < ROWS) by_cell[{b.row, b.column}] = b;
    uint32_t serial = 1;
    for (const auto& [position, b] : by_cell) {
        const size_t offset = cell_offset(b.column, b.row);
        put_u32(out, offset, (static_cast<uint32_t>(b.type) << 24) | serial++);
        put_u16(out, offset + 4, static_cast<uint16_t>(static_cast<int16_t>(b.hits)));
    }
    for (const RawCell& c : raw_cells_) {
        if (c.column < 0 || c.column >= COLUMNS || c.row < 0 || c.row >= ROWS) continue;
        const size_t offset = cell_offset(c.column, c.row);
        put_u32(out, offset, c.id);
        put_u16(out, offset + 4, static_cast<uint16_t>(static_cast<int16_t>(c.hits)));
        put_u16(out, offset + 6, c.reserved);
    }
    for (size_t i = 0; i < spawns_.size() && i < MAX_SPAWNS; i++) {
        const size_t offset = SPAWN_OFFSET + SPAWN_SIZE * i;
        put_f32(out, offset, spawns_[i].x);
        put_f32(out, offset + 4, spawns_[i].y);
        put_f32(out, offset + 8, spawns_[i].dx);
        put_f32(out, offset + 12, spawns_[i].dy);
        put_u32(out, offset + 16, static_cast<uint32_t>(spawns_[i].type));
    }
    put_u32(out, SPAWN_COUNT_OFFSET, spawn_count_set_ ? spawn_count_ : static_cast<uint32_t>(spawns_.size()));
    put_u32(out, BOSS_OFFSET, boss_);
    return out;
}

bool LevelWriter::write(const std::string& path) const
{
    const std::vector<uint8_t> data = bytes();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool LevelWriter::parse_layout(const std::string& text, std::string& error)
{
    LevelWriter result = *this;
    std::map<char, std::pair<int, int>> legend;  // character -> (type, hits)
    int spawn_lines = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        number++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = words_of(line);
        if (w.empty()) continue;
        const std::string& keyword = w[0];
        if (keyword == "brick") {
            long type, hits;
            if (w.size() != 4 || w[1].size() != 1 || w[1][0] == '.' || !parse_int(w[2], type) ||
                !parse_int(w[3], hits))
                return fail("expected: brick CHARACTER TYPE HITS");
            if (type < 0 || type > MAX_TYPE) return fail("brick type " + w[2] + " outside 0..63");
            if (hits < MIN_HITS || hits > MAX_HITS) return fail("hit value " + w[3] + " outside -32..32767");
            legend[w[1][0]] = {static_cast<int>(type), static_cast<int>(hits)};
        } else if (keyword == "row" || keyword == "rows") {
            long first, last;
            if (w.size() != 3 || !parse_row_range(w[1], keyword == "rows", first, last))
                return fail("expected: " + keyword + (keyword == "row" ? " ROW CELLS" : " FIRST-LAST CELLS"));
            if (first < 0 || last >= ROWS || first > last) return fail("row " + w[1] + " outside 0..119");
            if (w[2].size() > COLUMNS) return fail("more than 40 cells");
            for (size_t c = 0; c < w[2].size(); c++) {
                const char ch = w[2][c];
                if (ch == '.') continue;
                const auto found = legend.find(ch);
                if (found == legend.end()) return fail(std::string("unknown character '") + ch + "'");
                for (long r = first; r <= last; r++)
                    result.brick(static_cast<int>(c), static_cast<int>(r), found->second.first, found->second.second);
            }
        } else if (keyword == "spawn") {
            float v[4];
            long type;
            if (w.size() != 6 || !parse_float(w[1], v[0]) || !parse_float(w[2], v[1]) || !parse_float(w[3], v[2]) ||
                !parse_float(w[4], v[3]) || !parse_int(w[5], type))
                return fail("expected: spawn X Y DX DY TYPE");
            if (++spawn_lines > MAX_SPAWNS) return fail("more than 32 spawns");
            result.spawn(v[0], v[1], v[2], v[3], static_cast<int>(type));
        } else if (keyword == "boss") {
            long b;
            if (w.size() != 2 || !parse_int(w[1], b) || b < 0) return fail("expected: boss NUMBER");
            result.boss(static_cast<uint32_t>(b));
        } else {
            return fail("unknown statement '" + keyword + "'");
        }
    }
    *this = result;
    return true;
}

bool level_layout_from_bytes(const std::vector<uint8_t>& bytes, std::string& layout, std::string& error)
{
    if (bytes.size() != LevelWriter::FILE_SIZE) {
        error = "a level file holds 39048 bytes, this one " + std::to_string(bytes.size());
        return false;
    }
    std::map<std::pair<uint32_t, int>, char> legend;  // (type, hits) -> character
    std::map<uint32_t, bool> seen_ids;
    std::string legend_lines, row_lines;
    const size_t legend_size = sizeof LEGEND_CHARACTERS - 1;
    for (int r = 0; r < LevelWriter::ROWS; r++) {
        std::string cells(LevelWriter::COLUMNS, '.');
        for (int c = 0; c < LevelWriter::COLUMNS; c++) {
            const size_t offset = cell_offset(c, r);
            const uint32_t id = get_u32(bytes, offset);
            if (id == EMPTY_ID || seen_ids[id]) continue;
            seen_ids[id] = true;
            const int hits = static_cast<int16_t>(bytes[offset + 4] | (bytes[offset + 5] << 8));
            const std::pair<uint32_t, int> key{id >> 24, hits};
            auto found = legend.find(key);
            if (found == legend.end()) {
                if (legend.size() == legend_size) {
                    error = "more distinct bricks than legend characters";
                    return false;
                }
                const char ch = LEGEND_CHARACTERS[legend.size()];
                found = legend.emplace(key, ch).first;
                legend_lines += std::string("brick ") + ch + " " + std::to_string(key.first) + " " +
                                std::to_string(hits) + "\n";
            }
            cells[c] = found->second;
        }
        const size_t end = cells.find_last_not_of('.');
        if (end != std::string::npos) row_lines += "row " + std::to_string(r) + " " + cells.substr(0, end + 1) + "\n";
    }
    std::string spawn_lines;
    const uint32_t spawns = std::min<uint32_t>(get_u32(bytes, SPAWN_COUNT_OFFSET), LevelWriter::MAX_SPAWNS);
    for (uint32_t i = 0; i < spawns; i++) {
        const size_t offset = SPAWN_OFFSET + SPAWN_SIZE * i;
        spawn_lines += "spawn " + format_float(get_f32(bytes, offset)) + " " + format_float(get_f32(bytes, offset + 4)) +
                       " " + format_float(get_f32(bytes, offset + 8)) + " " +
                       format_float(get_f32(bytes, offset + 12)) + " " +
                       std::to_string(static_cast<int32_t>(get_u32(bytes, offset + 16))) + "\n";
    }
    const uint32_t boss = get_u32(bytes, BOSS_OFFSET);
    layout = legend_lines + row_lines + spawn_lines + (boss != 0 ? "boss " + std::to_string(boss) + "\n" : "");
    return true;
}
