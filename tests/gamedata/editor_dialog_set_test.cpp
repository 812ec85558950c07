// The editor's load dialog as the set draws it at 800 x 600, the smallest
// scale a player's display mode gives it: the panel shows an arrow in each
// of the two zones whose clicks scroll the list, pointing the way it
// scrolls, and every capital L of a file name keeps its stem.
#include "engine/core/input_state.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/editor_dialogs.h"
#include "game/editor_state.h"
#include "game/game_picture.h"
#include "game/level_file.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/golden_picture.h"
#include "tests/gamedata/generated_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int W = 800;
constexpr int H = 600;
constexpr float K = W / 1024.0f;
constexpr float PANEL_X = W / 2 - 128;
constexpr float PANEL_Y = H / 2 - 128;
constexpr const char* L_NAME = "LLLLLLLL.niv";
constexpr int L_COUNT = 8;

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};

class EditorDialogSet : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game_renderer_open(W, H));
        ASSERT_EQ(texts_load("data/Textes0.txt"), "");
        g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOn);
        ASSERT_TRUE(game_texture_load(g_renderer, 2, "data/gfx/divers/dialog1.png", 256, AlphaMode::BlackKey, 0));
        g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOff);
        for (BitmapFont* font : {&g_font_main, &g_font_file}) font->set_renderer(&g_renderer);
        g_font_main.build("data/gfx/fontes/FONTE.PNG", FONT_LIST_MAIN, 500);
        g_font_file.build("data/gfx/fontes/fonte_fichier.png", FONT_LIST_FILE, 1);
    }
    void TearDown() override
    {
        g_font_main.release_textures();
        g_font_file.release_textures();
        texts_free();
        g_editor_load_open = 0;
        g_file_count = 0;
        GameDeviceFixture::TearDown();
    }

    // The load dialog over a mid-grey screen, listing the one name.
    std::vector<uint8_t> load_dialog_drawn(const char* name)
    {
        std::snprintf(g_file_names[0], sizeof g_file_names[0], "%s", name);
        g_file_count = 1;
        g_editor_list_scroll = 0;
        g_editor_load_open = 1;
        g_mouse_x = g_mouse_y = 0;
        g_left_click = 0;
        EXPECT_TRUE(g_renderer.begin_frame());
        g_renderer.clear();
        g_renderer.set_state(StateCategory::Stage0Op, StageCode::Off);
        g_renderer.draw_quad_2d(0, 0, W, H, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f);
        g_renderer.set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
        editor_dialogs_frame();
        g_renderer.flush_2d();
        std::vector<uint8_t> rgba = back_buffer_read();
        g_renderer.end_frame();
        return rgba;
    }

    static Rgb at(const std::vector<uint8_t>& rgba, float x, float y)
    {
        const uint8_t* p = &rgba[(size_t(y) * W + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // A panel point in its units of screen width / 1024.
    static Rgb panel_at(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return at(rgba, PANEL_X + x * K, PANEL_Y + y * K);
    }

    GeneratedSetFolder folder;
};

TEST_F(EditorDialogSet, ScrollZonesShowArrowsPointingTheWayTheyScroll)
{
    const std::vector<uint8_t> rgba = load_dialog_drawn("a.niv");
    // How many pixels of the zone's row stand out from the panel's body
    // beside the zone.
    const auto lit_across = [&](float y) {
        const int body = panel_at(rgba, 320, y).sum();
        int lit = 0;
        for (float x = 340; x < 370; x += 1 / K) lit += panel_at(rgba, x, y).sum() > body + 150;
        return lit;
    };
    struct Zone {
        const char* name;
        float top, bottom;
        bool up;
    };
    for (const Zone& z : {Zone{"up", 66, 96, true}, Zone{"down", 208, 238, false}}) {
        const int near_top = lit_across(z.top + 9), near_bottom = lit_across(z.bottom - 9);
        const int point = z.up ? near_top : near_bottom, base = z.up ? near_bottom : near_top;
        EXPECT_GT(base, 10) << z.name << ": the arrow's broad end";
        EXPECT_GT(point, 0) << z.name << ": the arrow's point";
        EXPECT_LT(point * 2, base) << z.name << ": narrower towards where it points";
    }
    // The list's rows between the zones show no arrow.
    EXPECT_EQ(lit_across(150), 0);
}

// Each L's stem: a column with a near-white pixel over the middle of the
// letters' height, clear of the feet, one run of such columns per letter.
TEST_F(EditorDialogSet, EveryCapitalLOfAFileNameKeepsItsStem)
{
    const std::vector<uint8_t> rgba = load_dialog_drawn(L_NAME);
    const float glyph = float(g_font_file.glyph_height);
    const float top = 61 + glyph * 0.3f, bottom = 61 + glyph * 0.6f;
    const float width = float(g_font_file.text_width("LLLLLLLL"));
    int stems = 0;
    bool in_stem = false;
    for (float x = 17; x < 17 + width; x += 1 / K) {
        bool white = false;
        for (float y = top; y < bottom; y += 1 / K) white = white || panel_at(rgba, x, y).sum() > 600;
        stems += white && !in_stem;
        in_stem = white;
    }
    EXPECT_GE(stems, L_COUNT);
}

}  // namespace
