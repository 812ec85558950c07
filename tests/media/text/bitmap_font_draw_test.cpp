// Fonts built from a picture file and drawn on a device of the Direct3D 9
// stand-in; the back buffer is read before presenting.
#include "tests/engine/renderer/device_fixture.h"

#include <filesystem>
#include <unistd.h>

#include "engine/screenshot_file.h"
#include "media/text/bitmap_font.h"
#include "tools/writers/png_writer.h"

namespace {

std::vector<uint8_t> back_buffer_rgb(Renderer& r)
{
    std::vector<uint8_t> rgb(size_t(r.width) * r.height * 3);
    D3DLOCKED_RECT locked = {};
    if (FAILED(r.back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return {};
    ScreenPixelFormat format = r.display_format == D3DFMT_R5G6B5     ? ScreenPixelFormat::R5G6B5
                               : r.display_format == D3DFMT_X1R5G5B5 ? ScreenPixelFormat::X1R5G5B5
                                                                     : ScreenPixelFormat::X8R8G8B8;
    for (int y = 0; y < r.height; ++y)
        screenshot_convert_row(format, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, r.width,
                               &rgb[size_t(y) * r.width * 3]);
    r.back_surface->UnlockRect();
    return rgb;
}

// A strip of solid glyphs of the given widths, 8 pixels tall, one clear
// column before each.
std::string write_font_picture(const std::string& dir, std::vector<int> widths)
{
    int width = 0;
    for (int w : widths) width += w + 1;
    std::vector<uint8_t> rgba(size_t(width) * 8 * 4, 0);
    int x0 = 1;
    for (int w : widths) {
        for (int y = 0; y < 8; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        x0 += w + 1;
    }
    std::string path = dir + "/font.png";
    EXPECT_EQ(png_write_file(path.c_str(), width, 8, rgba.data(), PngWriteOptions{}), 0);
    return path;
}

class BitmapFontDraw : public DeviceFixture {
protected:
    std::string dir;
    BitmapFont font;
    std::vector<uint8_t> rgb;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        dir = testing::TempDir() + "bitmap_font_draw_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
              "_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        DeviceFixture::TearDown();
    }
    template <typename Draw>
    void frame(Draw draw)
    {
        r->set_state(27, 1);
        ASSERT_TRUE(r->begin_frame());
        r->clear();
        r->set_state(1, 0);
        draw();
        r->flush_2d();
        rgb = back_buffer_rgb(*r);
        r->end_frame();
        r->present();
        r->set_state(27, 0);
    }
    // Red columns of row y from x0 to x1 (exclusive), as a string of '#' and '.'.
    std::string row(int y, int x0, int x1) const
    {
        std::string s;
        for (int x = x0; x < x1; ++x) s += rgb[(size_t(y) * r->width + x) * 3] > 60 ? '#' : '.';
        return s;
    }
};

TEST_F(BitmapFontDraw, TextIsDrawnGlyphByGlyph)
{
    make_device(640, 480);
    font.set_renderer(r.get());
    font.build(write_font_picture(dir, {3, 5}).c_str(), "AB", 30);
    ASSERT_EQ(font.page_count, 1);
    EXPECT_TRUE(r->texture_exists(30));
    frame([&] {
        font.draw_text(10, 20, "AB?A A", 2.0f, 1, 0, 0);
        EXPECT_FLOAT_EQ(font.draw_glyph(300, 100, 'B', 1.0f, 1, 1, 1), 5.0f);
        EXPECT_FLOAT_EQ(font.draw_glyph(300, 200, 'Z', 1.0f, 1, 1, 1), 0.0f);
    });
    ASSERT_FALSE(rgb.empty());
    // A 6, gap 2, B 10, gap 2, '?' moves 2, A 6, gap 2, space 20, A 6.
    EXPECT_EQ(row(25, 8, 78), ".." + std::string(6, '#') + ".." + std::string(10, '#') + "...." + std::string(6, '#') +
                                  std::string(22, '.') + std::string(6, '#') + std::string(12, '.'));
    EXPECT_EQ(row(35, 10, 16), "######");  // 8 rows x 2
    EXPECT_EQ(row(36, 10, 16), "......");
    EXPECT_EQ(row(104, 298, 307), "..#####..");
    font.release_textures();
    EXPECT_FALSE(r->texture_exists(30));
}

TEST_F(BitmapFontDraw, CentredTextStartsAtAWholePixelAndAlphaBlends)
{
    make_device(640, 480);
    font.set_renderer(r.get());
    font.build(write_font_picture(dir, {40}).c_str(), "A", 30);
    ASSERT_EQ(font.text_width("A"), 41);
    frame([&] {
        font.draw_text_centred(100, 50, "A", 1.0f, 1, 0, 0);
        font.set_alpha(0.5f);
        font.draw_text(100, 150, "A", 1.0f, 1, 0, 0);
    });
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(row(54, 77, 121), "..########################################..");  // 79.5 truncated to 79
    int red = rgb[(size_t(154) * 640 + 120) * 3];
    EXPECT_GT(red, 100);
    EXPECT_LT(red, 150);
}

// Two glyphs 200 pixels wide and high: the second goes on the font's second
// page. Each is opaque in its top half; its bottom half is white with alpha
// 0, which the texture's alpha keeps from being drawn.
TEST_F(BitmapFontDraw, AGlyphOfTheSecondPageIsDrawnThroughItsAlpha)
{
    make_device(640, 480);
    constexpr int SIDE = 200, WIDTH = 2 * (SIDE + 1);
    std::vector<uint8_t> rgba(size_t(WIDTH) * SIDE * 4, 0);
    for (int y = 0; y < SIDE; ++y)
        for (int glyph = 0; glyph < 2; ++glyph)
            for (int x = glyph * (SIDE + 1); x < glyph * (SIDE + 1) + SIDE; ++x) {
                uint8_t* p = &rgba[(size_t(y) * WIDTH + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = y < SIDE / 2 ? 255 : 0;
            }
    const std::string path = dir + "/pages.png";
    ASSERT_EQ(png_write_file(path.c_str(), WIDTH, SIDE, rgba.data(), PngWriteOptions{}), 0);
    font.set_renderer(r.get());
    ASSERT_EQ(font.build(path.c_str(), "AB", 30), "");
    ASSERT_EQ(font.glyphs[1].texture_id, 31);
    frame([&] { font.draw_glyph(10, 10, 'B', 1.0f, 1, 0, 0); });
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(row(60, 8, 212), ".." + std::string(SIDE, '#') + "..");  // the opaque half
    EXPECT_EQ(row(160, 8, 212), std::string(SIDE + 4, '.'));          // the clear half
    font.release_textures();
}

}  // namespace
