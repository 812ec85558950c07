// Every level of the set through the game's level loader on the offscreen
// device: the load succeeds, the bricks are those of the file and every
// picture the level names becomes a texture.
#include "game/background_set.h"
#include "game/bricks.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/level_texture_plan.h"
#include "game/main_description.h"
#include "tests/game/game_device_fixture.h"
#include "tests/gamedata/generated_set.h"

#include <gtest/gtest.h>

namespace {

class LevelLoadSet : public GameDeviceFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        GameDeviceFixture::SetUp();
        game_state_reset_all();
        main_description_reset();
        main_description_read();
    }
    void TearDown() override
    {
        level_assets_free();
        brick_meshes_free();
        main_description_reset();
        background_set_clear();
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }
    GeneratedSetFolder folder;
};

TEST_P(LevelLoadSet, LoadsWithItsBricksAndEveryPicture)
{
    const std::string name = GetParam();
    ASSERT_TRUE(level_assets_load(name.c_str(), "data/niveaux/"));
    // Read again now that the brick types give the footprints.
    static LevelBlock file;
    ASSERT_TRUE(level_file_read(("data/niveaux/" + name).c_str(), file));
    int loaded = 0, in_file = 0;
    for (int i = 0; i < GRID_CELLS; ++i) {
        loaded += g_level.cells[i].id != BRICK_CELL_EMPTY;
        in_file += file.cells[i].id != BRICK_CELL_EMPTY;
    }
    EXPECT_EQ(loaded, in_file);
    EXPECT_GT(loaded, 0);
    EXPECT_GE(g_tile_count, 3);
    for (const PlannedPicture& p : level_picture_plan(level_constants(1).border))
        if (p.path.rfind("data/gfx/mult/", 0) != 0) {
            EXPECT_TRUE(g_renderer.texture_exists(p.id)) << p.path;
        }
    for (int id : {6, 9, 8, 300, 319}) EXPECT_TRUE(g_renderer.texture_exists(id)) << id;
}

std::vector<std::string> every_level()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 30; ++n) names.push_back("niveau" + std::to_string(n) + ".niv");
    for (int k = 0; k < 3; ++k) names.push_back("bonus" + std::to_string(k) + ".niv");
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelLoadSet, ::testing::ValuesIn(every_level()),
                         [](const ::testing::TestParamInfo<std::string>& level) {
                             return level.param.substr(0, level.param.size() - 4);
                         });

} // namespace
