// The glyphs a level code mixes, as the set's fonts draw them where a code is
// shown: the play screen's big font at the banner's scale and at the half
// scale the code settles to in the corner, and the new-game screen's two menu
// fonts. Zero and the letter O, one and the letter I, each drawn alone and
// measured over its own ink, differ in shape and not only in width.
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "media/text/bitmap_font.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/golden_picture.h"
#include "tests/gamedata/generated_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int GRID_X = 5, GRID_Y = 8;  // cells over a glyph's ink
constexpr float APART = 0.18f;         // least mean difference of two glyphs' cells (0..1)
constexpr float ORIGIN = 20.0f;        // where each glyph is drawn, screen pixels

using Grid = std::array<float, GRID_X * GRID_Y>;

struct CodeFont {
    const char* picture;
    const char* list;
    int base;
    float scale;  // of the target width over 1024
    const char* where;
};

const CodeFont CODE_FONTS[] = {
    {"bigfonte.png", FONT_LIST_BIG, 155, 1.0f, "the play screen, under the level banner"},
    {"bigfonte.png", FONT_LIST_BIG, 155, 0.5f, "the play screen, in the top-right corner"},
    {"fontemenu0.png", FONT_LIST_MENU, 210, 1.0f, "the new-game screen"},
    {"fontemenu1.png", FONT_LIST_MENU, 212, 1.0f, "the new-game screen, under the mouse"},
};

void PrintTo(const CodeFont& c, std::ostream* out) { *out << c.picture << " at " << c.scale; }

class CodeGlyphSet : public GameDeviceFixture, public ::testing::WithParamInterface<CodeFont> {
protected:
    void TearDown() override
    {
        font.release_textures();
        GameDeviceFixture::TearDown();
    }

    // The character drawn alone in white on black, as mean brightness cells
    // over the box of its lit pixels.
    Grid drawn(char character, float scale)
    {
        Grid grid{};
        if (!g_renderer.begin_frame()) return grid;
        g_renderer.clear();
        g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
        const char text[2] = {character, 0};
        font.draw_text(ORIGIN, ORIGIN, text, scale, 1.0f, 1.0f, 1.0f);
        g_renderer.flush_2d();
        const std::vector<uint8_t> rgb = read_back_buffer(g_renderer);
        g_renderer.end_frame();
        const int w = g_renderer.width, h = g_renderer.height;
        const auto lit = [&](int x, int y) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            return float(std::max({p[0], p[1], p[2]})) / 255.0f;
        };
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (lit(x, y) > 0.5f) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < x0) return grid;
        // Each cell the mean over its share of the box, pixels cut by a cell
        // edge counted in both cells by their overlap.
        const float cw = float(x1 + 1 - x0) / GRID_X, ch = float(y1 + 1 - y0) / GRID_Y;
        std::array<float, GRID_X * GRID_Y> area{};
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int gy = 0; gy < GRID_Y; ++gy)
                    for (int gx = 0; gx < GRID_X; ++gx) {
                        const float ox = std::min(float(x + 1), float(x0) + (gx + 1) * cw) -
                                         std::max(float(x), float(x0) + gx * cw);
                        const float oy = std::min(float(y + 1), float(y0) + (gy + 1) * ch) -
                                         std::max(float(y), float(y0) + gy * ch);
                        if (ox <= 0 || oy <= 0) continue;
                        grid[size_t(gy * GRID_X + gx)] += lit(x, y) * ox * oy;
                        area[size_t(gy * GRID_X + gx)] += ox * oy;
                    }
        for (size_t i = 0; i < grid.size(); ++i) grid[i] /= std::max(area[i], 1e-6f);
        return grid;
    }

    BitmapFont font;
};

float difference(const Grid& a, const Grid& b)
{
    float sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
    return sum / float(a.size());
}

TEST_P(CodeGlyphSet, ZeroAndOOneAndIDifferInShape)
{
    const CodeFont& c = GetParam();
    const std::string picture = (generated_set() / "data/gfx/fontes" / c.picture).string();
    font.set_renderer(&g_renderer);
    font.build(picture.c_str(), c.list, c.base);
    ASSERT_GT(font.glyph_height, 0) << picture;
    const float scale = float(g_renderer.width) / 1024.0f * c.scale;
    for (const char* pair : {"0O", "1I"}) {
        const float d = difference(drawn(pair[0], scale), drawn(pair[1], scale));
        std::printf("%s, %s: %c and %c %.3f apart\n", c.where, c.picture, pair[0], pair[1], d);
        EXPECT_GE(d, APART) << c.where << ": " << pair[0] << " and " << pair[1] << " look alike";
    }
}

INSTANTIATE_TEST_SUITE_P(CodeFonts, CodeGlyphSet, ::testing::ValuesIn(CODE_FONTS));

} // namespace
