// The help page on the offscreen renderer at 800 x 600 (s = 0.78125), with
// the fixture fonts (the main font 12 pixels high, so the line pitch is
// 12 x s x 1.2 = 11.25) and small fixture capsules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/screen_help.h"
#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "engine/view_2d.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_keys.h"
#include "tests/app/app_fixture.h"
#include "tests/app/drawn_text.h"
#include "tests/app/game_data_fixture.h"
#include "tests/app/presentation_fixture.h"
#include "tools/writers/model_writer.h"

namespace {

constexpr float PITCH = 12.0f * 800.0f / 1024.0f * 1.2f;

// A square of side 0.04 about the origin, drawn from both sides.
std::vector<uint8_t> capsule_file()
{
    const float e = 0.02f;
    const std::vector<ModelVertex> vertices = {
        {-e, -e, 0, 0, 0}, {e, -e, 0, 1, 0}, {e, e, 0, 1, 1}, {-e, e, 0, 0, 1}};
    std::vector<ModelFace> faces(4);
    // The last two faces repeat the first two with their corners in reverse order, so one of each
    // pair survives back-face culling whichever way it is set.
    const int corners[4][3] = {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}, {3, 2, 0}};
    for (int f = 0; f < 4; f++)
        for (int c = 0; c < 3; c++) faces[f].corner[c] = corners[f][c];
    return mesh3d_file(vertices, faces);
}

// Puts a complete help page together for each test: data files first, then the device, then the
// texts, fonts and textures read from those files. The page works on globals, so SetUp also puts
// the input, scroll and screen values at a known start.
class HelpScreen : public PresentationFixture {
protected:
    void SetUp() override
    {
        PresentationFixture::SetUp();
        game_data::write(folder);
        for (const char* mesh : {"data/3d/gems.3d", "data/3d/BONUS.3D", "data/3d/malus.3d"})
            ASSERT_EQ(model_write_file(fixture_path(mesh).c_str(), capsule_file()), 0);
        // Picture files are numbered from 1, while the texture ids checked below start at the base
        // id itself. Each family has one flat colour: bonus green, malus red, gems blue.
        for (int k = 1; k <= HELP_BONUS_PICTURES; k++)
            write_colour_picture(fixture_path("data/gfx/bonus/bonus" + std::to_string(k) + ".png"), 0, 255, 0);
        for (int k = 1; k <= HELP_MALUS_PICTURES; k++)
            write_colour_picture(fixture_path("data/gfx/malus/malus" + std::to_string(k) + ".png"), 255, 0, 0);
        for (int k = 1; k <= HELP_GEM_PICTURES; k++)
            write_colour_picture(fixture_path("data/gfx/gems/gems" + std::to_string(k) + ".png"), 0, 0, 255);
        make_device();
        texts_load("data/Textes0.txt");
        const struct {
            BitmapFont* font;
            const char* picture;
            const char* characters;
            int base;
        } fonts[] = {{&g_font_main, "data/gfx/fontes/FONTE.PNG", FONT_LIST_MAIN, 500},
                     {&g_font_menu0, "data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210},
                     {&g_font_menu1, "data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 212}};
        for (const auto& f : fonts) {
            f.font->set_renderer(&g_renderer);
            f.font->build(f.picture, f.characters, f.base);
        }
        phong_reload("data/gfx/divers/phong.png");  // stage 0 of the capsules
        timer_reset();
        // Input left over from an earlier test would move or leave the page on its first frame.
        g_mouse_x = g_mouse_y = 0;
        g_left_click = g_right_click = g_mouse_wheel = 0;
        g_keys[VK_ESCAPE] = g_keys[VK_UP] = g_keys[VK_DOWN] = 0;
        g_game_screen = SCREEN_HELP;
        g_help_scroll = 0.0f;
        g_help_scroll_speed = 0.0f;
    }
    void TearDown() override
    {
        // The models, textures and texts go before the base class takes down what they were made
        // with.
        help_models_free();
        g_renderer.delete_texture(103);
        help_texts_free();
        texts_free();
        for (BitmapFont* font : {&g_font_main, &g_font_menu0, &g_font_menu1}) font->release_textures();
        PresentationFixture::TearDown();
    }

    // Replaces the page's text; a test may call it several times. The scroll is not touched, so a
    // test that needs the top of the page sets it again.
    void help(const std::string& text)
    {
        game_data::write_text(fixture_path("data/Aide0.txt"), text);
        help_texts_load("data/Aide0.txt");
    }

    // One frame of the page, read back before the frame ends; a click is a
    // press where the pointer was, which then moves away.
    std::vector<uint32_t> frame(int click = 0)
    {
        // The clock moves by one fixed frame, so the scroll distance per call does not depend on
        // how fast the test runs.
        win_timer_advance(PRESENTATION_FRAME_NS);
        left_button(g_mouse_x, g_mouse_y, click);
        if (click) g_mouse_x = POINTER_AWAY_X, g_mouse_y = POINTER_AWAY_Y;
        EXPECT_TRUE(g_renderer.begin_frame());
        g_renderer.clear();
        screen_help();
        // The page's 2D drawing has to be flushed before the read-back, or the pixels would lack
        // what is still queued.
        g_renderer.flush_2d();
        std::vector<uint32_t> pixels = screen();
        g_renderer.end_frame();
        return pixels;
    }
};

std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 0; i < count; i++) text += "Line " + std::to_string(i) + "\r\n";
    return text + "END\r\n";
}

TEST_F(HelpScreen, WheelKeysAndArrowsMoveThePage)
{
    // 200 lines x 11.25 = 2250 pixels, far more than the 600 of the screen, so a scroll of 100 is
    // clear of both ends and no limit disturbs the distances below.
    help(numbered_lines(200));
    help_models_load();
    g_help_scroll = 100.0f;
    g_mouse_wheel = 1;  // a turn towards the user
    // One notch gives a speed of 5 pixels a frame, which then keeps 97 % each frame: 5 x 0.97 =
    // 4.85, and 4.85 x 0.97 = 4.7045. The notch is used up by the first frame, so the later steps
    // are pure run-out.
    const float steps[] = {5.0f, 4.85f, 4.7045f};
    float expected = 100.0f;
    for (float step : steps) {
        frame();
        expected += step;
        EXPECT_NEAR(g_help_scroll, expected, 1e-3f);
        EXPECT_EQ(g_mouse_wheel, 0);
    }

    const struct {
        int key;
        float moved;
    } keys[] = {{VK_DOWN, 1.0f}, {VK_UP, -1.0f}};
    for (const auto& k : keys) {
        g_help_scroll = 100.0f;
        // The speed is cleared along with the scroll, or the run-out of the previous step would be
        // added to this one.
        g_help_scroll_speed = 0.0f;
        g_keys[k.key] = 1;
        frame();
        g_keys[k.key] = 0;
        EXPECT_NEAR(g_help_scroll, 100.0f + k.moved, 1e-4f) << k.key;
    }

    // The arrows sit in squares of side 33.75 at the right edge, one in the bottom corner and one
    // in the top. The presses aim at their middles: x = 783, with y = 583 for down and y = 16 for
    // up.
    const float arrow = 3 * PITCH;
    const struct {
        int y;
        float moved;
    } arrows[] = {{int(600 - arrow / 2), 4.0f}, {int(arrow / 2), -4.0f}};
    for (const auto& a : arrows) {
        g_help_scroll = 100.0f;
        g_help_scroll_speed = 0.0f;
        g_mouse_x = int(800 - arrow / 2);
        g_mouse_y = a.y;
        frame(1);
        EXPECT_EQ(g_left_click, 0);
        EXPECT_NEAR(g_help_scroll, 100.0f + a.moved, 1e-4f) << a.y;
    }
    EXPECT_EQ(g_game_screen, SCREEN_HELP);
}

TEST_F(HelpScreen, ShortTextSettlesWithTheLastLineAtTheBottom)
{
    help("One\r\nTwo\r\nEND\r\n");
    g_help_scroll_speed = -3.0f;
    for (int i = 0; i < 3; i++) frame();
    // The limit is the text height less the screen height, 22.5 - 600 = -577.5, which puts the
    // first line at y = 577.5. Three frames at a speed of -3 cover about 9 pixels at most, so it
    // is the limit that brings the page there, and it also stops the speed.
    EXPECT_FLOAT_EQ(g_help_scroll, 2 * PITCH - 600.0f);
    EXPECT_EQ(g_help_scroll_speed, 0.0f);
}

TEST_F(HelpScreen, MarkedLinesBindTheirPictures)
{
    help_models_load();
    struct Case {
        const char* line;
        int stage1;
    };
    const Case cases[] = {{"&07", HELP_BONUS_TEXTURES + 7}, {"#03", HELP_MALUS_TEXTURES + 3}, {"|", 69}};
    for (const Case& c : cases) {
        // Ten empty lines put the marked line at y = 112.5, below the band of 6 x 11.25 = 67.5 in
        // which lines fade in.
        help(std::string("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n") + c.line + "\r\nEND\r\n");
        // Cleared first, so that a texture left from the case before cannot satisfy the check.
        g_renderer.bind_texture_stage1(TEXTURE_NONE);
        frame();
        EXPECT_EQ(g_renderer.bound_texture_stage1, c.stage1) << c.line;
    }
    // The gems: five squares from x = 0.26 to 0.50 of the screen, on the
    // line at y = 10 P (pure text lines bind nothing on stage 1).
    help(std::string("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n") + "|\r\nEND\r\n");
    g_help_scroll = 0.0f;  // the short page has settled below 0 meanwhile
    // This frame is drawn from the scroll set here; the limit for a short page shows only in the
    // scroll it leaves behind.
    g_help_scroll_speed = 0.0f;
    const std::vector<uint32_t> pixels = frame();
    // 112.5 plus 0.015 of the height (9 pixels) gives row 121, which runs through the gems.
    const int y = int((10 * PITCH / 600.0f + 0.015f) * 600.0f);
    for (int k = 1; k <= 5; k++) {
        // The gems are 48 pixels apart, from about x = 208 to x = 400. A point 30 pixels to the
        // right of one is past its edge and still 18 short of the next centre, so it must be
        // black.
        const int x = int((0.2f + 0.06f * float(k)) * 800.0f);
        EXPECT_NE(pixels[y * 800 + x], 0u) << "gem " << k;
        EXPECT_EQ(pixels[y * 800 + x + 30], 0u) << "beside gem " << k;
    }
}

TEST_F(HelpScreen, TitlesAndPlainLinesFadeNearTheTop)
{
    // Lines i at y = i P: the plain ones fade in over F = 6 P.
    help("Aa\r\n\xB2\xB2Title\r\n\xB2Sub\r\nAa\r\n\r\n\r\n\r\n\r\n\r\nAa\r\nEND\r\n");
    const std::vector<uint32_t> pixels = frame();
    const float s = 800.0f / 1024.0f;
    // 30 x 0.78125 = 23 whole pixels, and 2 more to land inside the first glyph. The + 3 on the
    // rows below does the same downwards.
    const int glyph_x = int(30 * s) + 2;
    const struct {
        int line;
        float alpha;
    } plain[] = {{3, 0.5f}, {9, 1.0f}};
    for (const auto& p : plain) {
        const uint32_t pixel = pixels[int(p.line * PITCH + 3) * 800 + glyph_x];
        EXPECT_NEAR(int(pixel & 0xFF), 255 * p.alpha, 12) << p.line;
    }
    EXPECT_EQ(pixels[int(3 * PITCH + 3) * 800 + glyph_x + int(2 * 7 * s) + 2], 0u);  // after the two glyphs
    // The sub-title from x = 10 s in (1, 0.9, 0) at a third of full alpha.
    const uint32_t sub = pixels[int(2 * PITCH + 3) * 800 + int(10 * s) + 2];
    EXPECT_NEAR(int(sub >> 16), 255 / 3, 12);
    EXPECT_NEAR(int(sub & 0xFF), 0, 2);
    // The title centred, in (0.5, 0.9, 0.9): nothing at the left margin.
    const int title_y = int(PITCH + 3);
    EXPECT_EQ(pixels[title_y * 800 + glyph_x], 0u);
    const uint32_t title = pixels[title_y * 800 + 400];
    // Only the order of the channels is compared, which holds at whatever alpha the fade gives
    // this line.
    EXPECT_GT(int(title & 0xFF), int(title >> 16));
}

TEST_F(HelpScreen, LeavingFreesTheModelsAndTextures)
{
    help(numbered_lines(5));
    const int containers = container_count();
    help_models_load();
    EXPECT_EQ(container_count(), containers + 3);
    for (int id : {HELP_BONUS_TEXTURES, HELP_BONUS_TEXTURES + 17, HELP_MALUS_TEXTURES + 12, HELP_GEM_TEXTURES + 4})
        EXPECT_TRUE(g_renderer.texture_exists(id)) << id;
    const struct {
        const char* way;
        void (*act)();
        int click;
    } ways[] = {
        {"back", [] { g_mouse_x = 400, g_mouse_y = int(600 - 45 * 800.0f / 1024.0f + 5); }, 1},
        {"right button", [] { g_right_click = 1; }, 0},
        {"Escape", [] { g_keys[VK_ESCAPE] = 1; }, 0},
    };
    for (const auto& w : ways) {
        // SetUp's caller has loaded the models for the first way out. Each way frees them, so the
        // later ones need a fresh load before they can show that they free anything.
        if (w.act != ways[0].act) help_models_load();
        g_game_screen = SCREEN_HELP;
        w.act();
        // Back is pressed at (400, 569), 5 pixels below the top of its text at 600 - 45 x 0.78125
        // = 564.8.
        frame(w.click);
        EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU) << w.way;
        // The page uses up the input that closed it, so the main menu does not act on the same
        // press.
        EXPECT_EQ(g_right_click, 0) << w.way;
        EXPECT_EQ(g_keys[VK_ESCAPE], 0) << w.way;
        EXPECT_EQ(container_count(), containers) << w.way;
        for (int k = 0; k < HELP_BONUS_PICTURES; k++) EXPECT_FALSE(g_renderer.texture_exists(HELP_BONUS_TEXTURES + k));
        for (int k = 0; k < HELP_MALUS_PICTURES; k++) EXPECT_FALSE(g_renderer.texture_exists(HELP_MALUS_TEXTURES + k));
        for (int k = 0; k < HELP_GEM_PICTURES; k++) EXPECT_FALSE(g_renderer.texture_exists(HELP_GEM_TEXTURES + k));
    }
}

// Back, read back from the frame where its press lands (the press above aims
// at its middle).
TEST_F(HelpScreen, BackIsDrawnWhereItsPressLands)
{
    help(numbered_lines(5));
    game_data::menu_fonts_banded(folder);
    // The frame is run by hand here because the capture has to fall between the flush and the end
    // of the frame.
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    screen_help();
    g_renderer.flush_2d();
    const Capture capture = renderer_capture(fixture_path("shot"));
    g_renderer.end_frame();
    ASSERT_EQ(capture.width, 800);
    const float s = 800.0f / 1024.0f;
    expect_drawn(capture, "data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU,
                 {{"T9", 400 - float(g_font_menu0.text_width("T9")) * s / 2, 600 - 45 * s}}, s, "Help");
}

TEST_F(HelpScreen, FontWithoutHeightDrawsNoLinesAndKeepsTheScrollAtZero)
{
    help(numbered_lines(50));
    g_font_main.release_textures();
    g_font_main.build("data/gfx/fontes/missing.png", FONT_LIST_MAIN, 500);
    // The missing picture must really leave the font without a height, or the rest would test an
    // ordinary page.
    ASSERT_LE(g_font_main.glyph_height, 0);
    g_help_scroll = 40.0f;
    g_mouse_wheel = 1;
    frame();
    // Both the old scroll of 40 and the wheel's turn are dropped, since lines without a height
    // give no distance to scroll.
    EXPECT_EQ(g_help_scroll, 0.0f);
    EXPECT_EQ(g_game_screen, SCREEN_HELP);
}

}  // namespace
