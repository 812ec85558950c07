// The 2D batch, screen quads and lines, View2D sprites on the back buffer,
// and screenshots of it.
#include "tests/engine/renderer/back_buffer_pixels.h"
#include "tests/engine/renderer/device_fixture.h"

#include "engine/mesh/object3d.h"
#include "engine/screenshot_file.h"
#include "engine/texture_manager.h"
#include "engine/view_2d.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(RendererBatch2D, QueuedVertices)
{
    auto r = std::make_unique<Renderer>();
    r->set_state(27, 1);
    r->near_clip = 0.5f;
    r->draw_quad_2d(10, 20, 30, 40, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 0.999f, 0.0f);
    r->draw_quad_2d_alpha(0, 0, 1, 1, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0.25f);
    ASSERT_EQ(r->batch_count, 4);
    const ScreenVertex* v = r->batch_buffer;
    const float expected[6][4] = {{10, 20, 0.1f, 0.2f}, {40, 20, 0.3f, 0.2f}, {40, 60, 0.3f, 0.4f},
                                  {10, 20, 0.1f, 0.2f}, {40, 60, 0.3f, 0.4f}, {10, 60, 0.1f, 0.4f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.01f);
        EXPECT_FLOAT_EQ(v[i].rhw, 0.6f);
        EXPECT_EQ(v[i].colour, 0xFFFFFE00u);
    }
    EXPECT_EQ(v[6].colour, 0x3F7F7F7Fu);
    r->set_state(27, 0);
}

using RendererDrawing2D = DeviceFixture;

TEST_F(RendererDrawing2D, BatchDrawsInOneCallAndSplitsOnTextureChange)
{
    make_device();
    std::vector<uint8_t> p(4 * 4 * 4, 200);
    ASSERT_EQ(r->create_square_texture(1, 4, p.data(), 4, 0), 1);
    ASSERT_EQ(r->create_square_texture(2, 4, p.data(), 4, 0), 2);
    r->set_state(27, 1);
    ASSERT_TRUE(r->begin_frame());
    r->bind_texture(1);
    trace_from_here();
    for (int i = 0; i < 256; ++i)
        r->draw_quad_2d(i, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(trace_count("DrawPrimitiveUP("), 0);
    r->end_frame();
    std::vector<std::string> draws = trace_lines({"DrawPrimitiveUP("});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rfind("DrawPrimitiveUP(4, 512,", 0), 0u) << draws[0];
    r->present();

    ASSERT_TRUE(r->begin_frame());
    trace_from_here();
    for (int i = 0; i < 257; ++i)
        r->draw_quad_2d(i, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(trace_count("DrawPrimitiveUP(4, 512,"), 1);
    EXPECT_EQ(r->batch_count, 2);
    r->end_frame();
    r->present();

    ASSERT_TRUE(r->begin_frame());
    trace_from_here();
    r->bind_texture(1);
    r->draw_quad_2d(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
    r->bind_texture(2);
    r->draw_quad_2d(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
    r->end_frame();
    d3d9_trace_enable(false);
    std::vector<std::string> calls = trace_lines({"DrawPrimitiveUP(", "SetTexture(0"});
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "SetTexture(0, obj)");
    EXPECT_EQ(calls[1].rfind("DrawPrimitiveUP(4, 2,", 0), 0u);
    EXPECT_EQ(calls[2], "SetTexture(0, obj)");
    EXPECT_EQ(calls[3].rfind("DrawPrimitiveUP(4, 2,", 0), 0u);
    r->present();
    r->set_state(27, 0);
}

TEST_F(RendererDrawing2D, WithoutBatchEachQuadIsOneFan)
{
    make_device();
    ASSERT_TRUE(r->begin_frame());
    trace_from_here();
    r->draw_quad_2d(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
    r->draw_line_2d(0, 0, 5, 5, 1, 1, 1);
    r->draw_line_3d(0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0);
    ObjectVertex corners[3];
    ObjectFace face;
    for (int i = 0; i < 3; ++i)
        face.corner[i] = &corners[i];
    r->draw_triangle(&face);
    r->draw_quad(&corners[0], &corners[1], &corners[2], &corners[0], 1, 1, 1, 1);
    face.corner[2] = nullptr;
    r->draw_triangle(&face);
    d3d9_trace_enable(false);
    std::vector<std::string> calls = trace_lines({"DrawPrimitive", "SetFVF(", "SetStreamSource("});
    ASSERT_EQ(calls.size(), 13u);
    EXPECT_EQ(calls[7], "SetFVF(322)");
    EXPECT_EQ(calls[8], "SetStreamSource(0, obj, 0, 24)");
    EXPECT_EQ(calls[9], "DrawPrimitive(4, 0, 1)");
    EXPECT_EQ(calls[12], "DrawPrimitive(6, 0, 2)");
    EXPECT_EQ(calls[0], "SetFVF(324)");
    EXPECT_EQ(calls[1].rfind("DrawPrimitiveUP(6, 2,", 0), 0u);
    EXPECT_EQ(calls[2], "SetFVF(68)");
    EXPECT_EQ(calls[3].rfind("DrawPrimitiveUP(2, 1,", 0), 0u);
    EXPECT_EQ(calls[4], "SetFVF(66)");
    EXPECT_EQ(calls[5], "SetStreamSource(0, obj, 0, 16)");
    EXPECT_EQ(calls[6], "DrawPrimitive(2, 0, 1)");
    r->end_frame();
}

TEST_F(RendererDrawing2D, View2DFrameOfSpritesAndLines)
{
    make_device(640, 480);
    std::vector<uint8_t> red(8 * 8 * 4);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    ASSERT_EQ(r->create_square_texture(1, 8, red.data(), 8, 0), 1);
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    ASSERT_EQ(r->create_square_texture(2, 8, white.data(), 8, 0), 2);
    View2D view;
    view.renderer = r.get();
    r->set_state(27, 1);
    ASSERT_TRUE(r->begin_frame());
    r->clear();
    view.set_virtual_size(320, 240);
    view.set_origin(0, 0);
    r->set_state(1, 0);
    view.draw_sprite(SpriteQuad{1, 1, 1, 1, 0, 0, 1, 1, 1}, 10, 10, 20, 20);         // pixels 20..59
    view.draw_sprite_alpha(SpriteQuad{1, 1, 1, 1, 0, 0, 1, 1, 1}, 100, 10, 10, 10, 1.0f);
    view.draw_sprite(SpriteQuad{0, 1, 0, 1, 0, 0, 1, 1, 2}, 200, 100, 20, 10);      // white x green
    r->flush_2d();
    view.draw_line(0, 200, 319, 200, 0, 0, 1);              // screen row 400
    std::vector<uint8_t> rgb = read_back_buffer(*r);
    ASSERT_FALSE(rgb.empty());
    expect_pixels(rgb, 640, {
        {40, 40, 248, 0, 0}, {20, 20, 248, 0, 0}, {59, 59, 248, 0, 0}, {60, 40, 0, 0, 0}, {19, 40, 0, 0, 0},
        {210, 30, 248, 0, 0}, {221, 30, 0, 0, 0}, {420, 210, 0, 252, 0}, {439, 219, 0, 252, 0},
        {440, 210, 0, 0, 0}, {420, 220, 0, 0, 0}, {320, 390, 0, 0, 0}, {320, 410, 0, 0, 0},
    });
    // The line lands on the row at 400 (or its neighbour above, by the rasteriser's rule).
    const uint8_t* on_line = &rgb[(400 * 640 + 320) * 3];
    const uint8_t* above = &rgb[(399 * 640 + 320) * 3];
    EXPECT_TRUE(on_line[2] == 248 || above[2] == 248);

    // Screenshot: the same picture, top-down BGR with the top-left origin.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("renderer_frame_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string prefix = (dir / "cap").string();
    ASSERT_EQ(r->save_screenshot(prefix.c_str()), 0);
    ASSERT_EQ(r->save_screenshot(prefix.c_str()), 0);
    r->end_frame();
    std::ifstream in(prefix + "0000.tga", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(std::filesystem::exists(prefix + "0001.tga"));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(file.size(), 18u + 640 * 480 * 3);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[12] | file[13] << 8, 640);
    EXPECT_EQ(file[14] | file[15] << 8, 480);
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file[17], TGA_TOP_LEFT_ORIGIN);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5) {
            const uint8_t* screen = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
            const uint8_t* stored = &file[18 + (static_cast<size_t>(y) * 640 + x) * 3];
            ASSERT_EQ(stored[0], screen[2]) << x << "," << y;
            ASSERT_EQ(stored[1], screen[1]) << x << "," << y;
            ASSERT_EQ(stored[2], screen[0]) << x << "," << y;
        }
    r->present();
    r->set_state(27, 0);
}

TEST_F(RendererDrawing2D, ScreenshotIncludesQueuedSprites)
{
    make_device(640, 480);
    r->set_state(27, 1);
    ASSERT_TRUE(r->begin_frame());
    r->clear();
    r->set_state(1, 0);
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    ASSERT_EQ(r->create_square_texture(1, 4, white.data(), 4, 0), 1);
    r->bind_texture(1);
    r->draw_quad_2d(0, 0, 640, 480, 0, 0, 1, 1, 1, 0, 0);
    ASSERT_EQ(r->batch_count, 2);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("renderer_queued_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string prefix = (dir / "cap").string();
    ASSERT_EQ(r->save_screenshot(prefix.c_str()), 0);
    r->end_frame();
    std::ifstream in(prefix + "0000.tga", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(file.size(), 18u + 640 * 480 * 3);
    EXPECT_EQ(file[18 + 3 * 1000 + 2], 248);   // red, stored last
    r->present();
    r->set_state(27, 0);
}

TEST_F(RendererDrawing2D, PerspectiveSpriteIsATiltedQuad)
{
    make_device(640, 480);
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    ASSERT_EQ(r->create_square_texture(1, 4, white.data(), 4, 0), 1);
    View2D view;
    view.renderer = r.get();
    view.perspective = 1;
    view.tilt = 0.0f;
    ASSERT_TRUE(r->begin_frame());
    r->clear();
    r->set_state(1, 0);
    r->set_state(4, 0);
    view.set_virtual_size(320, 240);
    view.set_origin(0, 0);
    view.set_origin(0, 0);
    view.draw_sprite(SpriteQuad{1, 1, 0, 1, 0, 0, 1, 1, 1}, 100, 100, 40, 40);
    std::vector<uint8_t> rgb = read_back_buffer(*r);
    r->end_frame();
    ASSERT_FALSE(rgb.empty());
    // At depth 2.5167 the quad is drawn a little smaller about the centre.
    expect_pixels(rgb, 640, {{240, 240, 248, 252, 0}, {205, 205, 248, 252, 0}, {195, 240, 0, 0, 0}});
    r->present();
}

TEST_F(RendererDrawing2D, TiltedSpritesInOneDrawLeaveTheSamePixelsAsOneByOne)
{
    make_device(640, 480);
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 37 % 251);
    ASSERT_EQ(r->create_square_texture(1, 4, texels.data(), 4, 0), 1);
    View2D view;
    view.renderer = r.get();
    view.perspective = 1;
    const SpriteQuad sprite{1, 0.5f, 1, 1, 0, 0, 1, 1, 1};
    const SpritePlace places[] = {{20, 30, 33, 21}, {53, 30, 33, 21}, {20, 51, 33, 21}, {150, 100, 70, 90}};
    auto frame = [&](bool at_once) {
        if (!r->begin_frame())
            return std::vector<uint8_t>();
        r->clear();
        r->set_state(1, 0);
        r->set_state(4, 0);
        view.set_virtual_size(320, 240);
        view.set_origin(0, 0);
        trace_from_here();
        if (at_once)
            view.draw_sprites(sprite, places, 4);
        else
            for (const SpritePlace& p : places)
                view.draw_sprite(sprite, p.x, p.y, p.w, p.h);
        std::vector<uint8_t> rgb = read_back_buffer(*r);
        r->end_frame();
        r->present();
        return rgb;
    };
    const std::vector<uint8_t> one_by_one = frame(false);
    EXPECT_EQ(trace_count("DrawPrimitive("), 4);
    const std::vector<uint8_t> at_once = frame(true);
    EXPECT_EQ(trace_count("DrawPrimitiveUP("), 1);
    ASSERT_FALSE(one_by_one.empty());
    EXPECT_TRUE(one_by_one == at_once);
    EXPECT_NE(std::count(one_by_one.begin(), one_by_one.end(), 0), static_cast<long>(one_by_one.size()));
}

}  // namespace
