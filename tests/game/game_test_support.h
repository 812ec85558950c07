// Shared set-up of the game library's tests: the globals reset before and
// after each case, brick types of chosen footprints, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/brick_types.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "tests/platform/win32/scratch_folder.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

private:
    static void reset()
    {
        game_state_reset_all();
        for (BrickType& type : g_brick_types) type = BrickType{};
    }
};

// Gives a type an atlas rectangle of columns x rows cells of 1/16 each (a
// one-row or one-column brick, or one of two rows or columns).
inline void set_type_footprint(int type, int columns, int rows)
{
    constexpr float cell = 0.0625f;
    g_brick_types[type].u_left = 0.0f;
    g_brick_types[type].v_top = 0.0f;
    g_brick_types[type].u_right = cell * static_cast<float>(columns);
    g_brick_types[type].v_bottom = cell * static_cast<float>(rows);
    g_brick_types[type].texture_id = 5;
}

inline const BrickCell& cell_at(const LevelBlock& block, int column, int row)
{
    return block.cells[grid_index(column, row)];
}

inline std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
