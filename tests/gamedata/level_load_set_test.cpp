// Every level of the set through the game's level loader on the offscreen
// device: the load succeeds, the bricks are those of the file and every
// picture the level names becomes a texture. The level's bonus icons drawn
// as the HUD draws them: round, each its own bonus's picture.
#include "engine/render_state_names.h"
#include "engine/texture_manager.h"
#include "game/background_set.h"
#include "game/bricks.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/level_texture_plan.h"
#include "game/main_description.h"
#include "media/image.h"
#include "media/png_read.h"
#include "tests/engine/renderer/back_buffer_pixels.h"
#include "tests/gamedata/set_device_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class LoadedLevelSet : public SetDeviceFixture {
protected:
    void TearDown() override
    {
        level_assets_free();
        brick_meshes_free();
        background_set_clear();
        SetDeviceFixture::TearDown();
    }
};

class LevelLoadSet : public LoadedLevelSet, public ::testing::WithParamInterface<std::string> {};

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

// The HUD's icons: texture 400 + b, made 64 texels wide, shows the picture of
// bonus b + 1, drawn as a square at half alpha; here 64 pixels wide, a texel
// a pixel, over grey.
constexpr int ICON_BONUSES = 18;
constexpr int ICON_SIZE = 64, ICON_X = 100, ICON_Y = 80;
constexpr float BACKDROP = 0.5f;
constexpr int CORNER_SLACK = 8;  // largest channel difference of an unchanged backdrop pixel

// Texture `id` drawn as an icon over the grey backdrop, read back.
std::vector<uint8_t> icon_drawn(int id)
{
    Renderer& r = g_renderer;
    if (!r.begin_frame()) return {};
    r.clear();
    r.set_state(StateCategory::Stage0Op, StageCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.draw_quad_2d_alpha(0, 0, float(r.width), float(r.height), 0, 0, 1, 1, BACKDROP, BACKDROP, BACKDROP, 1);
    r.set_state(StateCategory::Stage0Op, StageCode::Modulate);
    r.bind_texture(id);
    r.draw_quad_2d_alpha(ICON_X, ICON_Y, ICON_SIZE, ICON_SIZE, 0, 0, 1, 1, 1, 1, 1, 0.5f);
    r.flush_2d();
    std::vector<uint8_t> rgb = read_back_buffer(r);
    r.end_frame();
    return rgb;
}

TEST_F(LoadedLevelSet, BonusIconsAreRoundAndTheirOwnPictures)
{
    ASSERT_TRUE(level_assets_load("niveau1.niv", "data/niveaux/"));
    std::vector<Image> pictures(ICON_BONUSES + 1);
    for (int k = 1; k <= ICON_BONUSES; ++k) {
        png_read(("data/gfx/iconesbonus/bonus" + std::to_string(k) + ".png").c_str(), pictures[size_t(k)],
                 AlphaMode::Opaque);
        ASSERT_NE(pictures[size_t(k)].pixels, nullptr) << k;
        ASSERT_EQ(pictures[size_t(k)].width, ICON_SIZE);
    }
    const float backdrop = BACKDROP * 255;
    for (int b = 0; b < ICON_BONUSES; ++b) {
        SCOPED_TRACE("texture " + std::to_string(400 + b));
        // Made as large as the picture: a texel a pixel at the size drawn here.
        const TextureRecord* texture = g_renderer.main_textures->get(400 + b);
        ASSERT_TRUE(texture && texture->texture());
        D3DSURFACE_DESC made{};
        ASSERT_EQ(texture->texture()->GetLevelDesc(0, &made), D3D_OK);
        EXPECT_EQ(made.Width, unsigned(ICON_SIZE));
        EXPECT_EQ(made.Height, unsigned(ICON_SIZE));
        const std::vector<uint8_t> rgb = icon_drawn(400 + b);
        ASSERT_FALSE(rgb.empty());
        int corners = 0, changed = 0;
        std::vector<float> unlike(ICON_BONUSES + 1, 0.0f);  // by picture, over the disc's middle
        for (int y = 0; y < ICON_SIZE; ++y)
            for (int x = 0; x < ICON_SIZE; ++x) {
                const uint8_t* c = &rgb[(size_t(ICON_Y + y) * size_t(g_renderer.width) + size_t(ICON_X + x)) * 3];
                const float r = std::hypot(float(x) + 0.5f - ICON_SIZE / 2.0f, float(y) + 0.5f - ICON_SIZE / 2.0f);
                if (r > 0.55f * ICON_SIZE) {
                    corners++;
                    for (int k = 0; k < 3; ++k) changed += std::fabs(float(c[k]) - backdrop) > CORNER_SLACK;
                } else if (r < 0.35f * ICON_SIZE) {
                    for (int k = 1; k <= ICON_BONUSES; ++k) {
                        const uint8_t* t = &pictures[size_t(k)].pixels[4 * (size_t(y) * ICON_SIZE + size_t(x))];
                        for (int ch = 0; ch < 3; ++ch) unlike[size_t(k)] += std::fabs(2.0f * c[ch] - backdrop - t[ch]);
                    }
                }
            }
        EXPECT_GT(corners, 400);
        EXPECT_EQ(changed, 0) << "the icon's square shows past its disc";
        const auto likest = std::min_element(unlike.begin() + 1, unlike.end()) - unlike.begin();
        EXPECT_EQ(likest, b + 1) << "the icon shows picture " << likest;
    }
    for (Image& picture : pictures) image_free(picture);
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
