// Writes ".niv" level files from calls or from a small text layout. It works
// from the file's byte layout alone (not the game's records), so that a slip
// in either shows up against the other:
//   cells     40 x 120 of 8 bytes, column-major (offset = (column x 120 + row) x 8):
//             u32 id (FF FF FF FF empty; else type << 24 | serial), i16 hits, u16 reserved
//   38,400    32 spawns of 20 bytes: f32 x, y, dx, dy, i32 type
//   39,040    u32 spawn count
//   39,044    u32 boss number
// All numbers little-endian; 39,048 bytes in all.
//
// The layout text, one statement a line ('#' starts a comment):
//   brick a 0 1            legend: character, brick type 0..63, hit value -32..32767
//   row 100 ..a.a.a.a      cells of one row from column 0, at most 40; '.' is empty
//   rows 40-60 a...a...    the same cells on every row of the range
//   spawn 0.5 0.6 0 1 0    x y dx dy type, at most 32 lines
//   boss 1                 0 when absent
// A legend character marks the top-left cell of one brick; only that cell is
// written, and the game rebuilds the footprint from the type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LevelWriter {
public:
    static constexpr int COLUMNS = 40;
    static constexpr int ROWS = 120;
    static constexpr int MAX_SPAWNS = 32;
    static constexpr int MAX_TYPE = 63;
    static constexpr size_t FILE_SIZE = 39048;

    // A brick's top-left cell; serials 1, 2, ... go to the bricks in row-major
    // order of these cells when the bytes are made.
    void brick(int column, int row, int type, int hits);
    // A raw cell, written as given over whatever else lands there.
    void cell(int column, int row, uint32_t id, int hits, uint16_t reserved);
    void spawn(float x, float y, float dx, float dy, int type);
    // Overrides the spawn count (for hostile files).
    void spawn_count(uint32_t n);
    void boss(uint32_t b);

    std::vector<uint8_t> bytes() const;
    // False when the file cannot be written whole.
    bool write(const std::string& path) const;

    // Adds the statements of a layout text. On an error returns false and sets
    // `error` to "line N: what", leaving the writer as it was.
    bool parse_layout(const std::string& text, std::string& error);

private:
    struct Brick {
        int column, row, type, hits;
    };
    struct RawCell {
        int column, row;
        uint32_t id;
        int hits;
        uint16_t reserved;
    };
    struct Spawn {
        float x, y, dx, dy;
        int type;
    };
    std::vector<Brick> bricks_;
    std::vector<RawCell> raw_cells_;
    std::vector<Spawn> spawns_;
    bool spawn_count_set_ = false;
    uint32_t spawn_count_ = 0;
    uint32_t boss_ = 0;
};

// The layout that makes the same cells, spawns and boss as a level image:
// one legend character per distinct (type, hit value), placed at the first
// cell of each id in row-major order. False (with `error`) for an image that
// is not 39,048 bytes or has more distinct bricks than legend characters.
bool level_layout_from_bytes(const std::vector<uint8_t>& bytes, std::string& layout, std::string& error);
