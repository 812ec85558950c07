// The main menu's 3D title made from the set's outline font and title words,
// drawn as the main menu draws it over its backdrop: it stays on the screen
// over a whole turn of its sway.
#include "app/game_main.h"
#include "app/title3d.h"
#include "engine/render_state_names.h"
#include "engine/view_2d.h"
#include "platform/win32/win_ini.h"
#include "tests/game/play_drawing_fixture.h"
#include "tests/gamedata/generated_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr float SWAY_STEP = 0.05f;  // radians of sway between two pictures
constexpr float TWO_PI = 6.2831855f;
constexpr int TITLE_PIXELS = 5000;  // the title covers at least this much of every picture

bool lit(const std::vector<uint8_t>& rgba, int x, int y)
{
    const uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * PLAY_PICTURE_W + x)];
    return p[0] + p[1] + p[2] > 24;
}

class TitleSet : public PlayDrawingFixture {
protected:
    void TearDown() override
    {
        title3d_free();
        PlayDrawingFixture::TearDown();
    }
    GeneratedSetFolder folder;
};

TEST_F(TitleSet, StaysOnTheScreenAsItSways)
{
    GetPrivateProfileStringA("Name", "GameName", "3D Orvinax", g_game_name, sizeof g_game_name, "data/gamename.ini");
    GetPrivateProfileStringA("Name", "SubTitle", "Tessaline", g_sub_title, sizeof g_sub_title, "data/gamename.ini");
    title3d_build();
    ASSERT_NE(g_title_containers[0], nullptr);
    int worst_edge = 0, fewest = PLAY_PICTURE_W * PLAY_PICTURE_H;
    float worst_phase = 0.0f;
    for (float phase = 0.0f; phase < TWO_PI; phase += SWAY_STEP) {
        g_title_phase = phase;
        const std::vector<uint8_t> rgba = frame([] {
            // The projection and culling the backdrop leaves behind.
            g_view2d.renderer = &g_renderer;
            g_view2d.perspective = 0;
            g_view2d.set_virtual_size(1.0f, 1.0f);
            g_view2d.set_origin(0.0f, 0.0f);
            g_renderer.set_state(StateCategory::Cull, CullCode::CounterClockwise);
            title3d_draw();
        });
        ASSERT_FALSE(rgba.empty());
        int edge = 0, all = 0;
        for (int y = 0; y < PLAY_PICTURE_H; ++y)
            for (int x = 0; x < PLAY_PICTURE_W; ++x) {
                const bool on_edge = x == 0 || y == 0 || x == PLAY_PICTURE_W - 1 || y == PLAY_PICTURE_H - 1;
                all += lit(rgba, x, y);
                edge += on_edge && lit(rgba, x, y);
            }
        fewest = std::min(fewest, all);
        if (edge > worst_edge) {
            worst_edge = edge;
            worst_phase = phase;
        }
    }
    std::printf("title: at least %d pixels; at most %d on the picture's edge (phase %.2f)\n", fewest, worst_edge,
                worst_phase);
    EXPECT_GE(fewest, TITLE_PIXELS);
    EXPECT_EQ(worst_edge, 0) << "the title leaves the screen at phase " << worst_phase;
}

}  // namespace
