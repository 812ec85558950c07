// Full-screen pictures: fades, holds, tiles on a device of the Direct3D 9
// stand-in, and the pixels built from image and composition files.
#include "tests/engine/renderer/device_fixture.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "engine/core/input_state.h"
#include "media/text/picture_player.h"
#include "tools/writers/png_writer.h"

namespace {

// Brightness rises over phase 0 to 1 and falls over 2 to 3. Alpha rises over the first 1.5, so
// phase 0.75 gives 0.5. It falls at the end only when skip is set: (3 - 2.1) / 1.5 = 0.6.
TEST(PictureFade, BrightnessAndAlphaFollowThePhase)
{
    struct Case {
        float phase;
        uint8_t skip;
        float brightness, alpha;
    } cases[] = {
        {0.0f, 0, 0.0f, 0.0f},     {0.75f, 0, 0.75f, 0.5f}, {1.2f, 0, 1.0f, 0.8f},   {1.5f, 0, 1.0f, 1.0f},
        {1.9f, 0, 1.0f, 1.0f},     {2.5f, 0, 0.5f, 1.0f},   {2.1f, 1, 0.9f, 0.6f},   {3.0f, 1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ScreenPicture p;
        p.phase = c.phase;
        p.skip = c.skip;
        float b, a;
        picture_fade(p, 1.0f, b, a);
        EXPECT_NEAR(b, c.brightness, 1e-5f) << c.phase;
        EXPECT_NEAR(a, c.alpha, 1e-5f) << c.phase;
        // The second argument scales alpha in proportion.
        picture_fade(p, 0.5f, b, a);
        EXPECT_NEAR(a, c.alpha * 0.5f, 1e-5f) << c.phase;
    }
}

// The counts match 256-pixel tiles rounded up, 640 / 256 = 2.5 giving 3, until the grid stops
// growing at 5 x 4: 1920 x 1200 gets no more tiles than 1280 x 1024.
TEST(PictureTiles, GridPerScreenSize)
{
    struct Case {
        int w, h, columns, rows;
    } cases[] = {{640, 480, 3, 2}, {800, 600, 4, 3}, {1024, 768, 4, 3}, {1280, 1024, 5, 4}, {1920, 1200, 5, 4}};
    for (const Case& c : cases) {
        int columns, rows;
        picture_tile_grid(c.w, c.h, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.w;
        EXPECT_EQ(rows, c.rows) << c.w;
    }
}

TEST(PictureResample, LastColumnAndRowInterpolateOneWay)
{
    // 4 x 2 grey ramp to 3 x 2: step 4/3 along rows; the last row takes only
    // the horizontal blend, the last column only the vertical one.
    uint8_t grey[8] = {0, 30, 60, 90, 100, 130, 160, 190};
    Image image;
    image.pixels = grey;
    image.width = 4;
    image.height = 2;
    image.is_grey = 1;
    uint8_t rgb[3 * 2 * 3] = {};
    picture_resample(image, 3, 2, rgb);
    // Output column 1 reads source position 1.33: 30 + 30 / 3 = 40. Column 2 reads 2.67 but skips
    // the horizontal blend and stays at 60 instead of 80.
    const int expected[6] = {0, 40, 60, 100, 140, 160};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rgb[i * 3], expected[i]) << i;
        EXPECT_EQ(rgb[i * 3 + 2], expected[i]) << i;
    }
    // Up-scaling a single pixel stays inside the image.
    uint8_t one[4] = {9, 8, 7, 255};
    Image tiny;
    tiny.pixels = one;
    tiny.width = tiny.height = 1;
    std::vector<uint8_t> big(5 * 4 * 3);
    picture_resample(tiny, 5, 4, big.data());
    // Every output pixel must repeat the one source pixel; a blend with a neighbour would read
    // past the four bytes.
    for (size_t i = 0; i < big.size(); i += 3) ASSERT_EQ(big[i + 1], 8);
}

// Gives each test a 640 x 480 device, a player whose textures start at id 220, and a folder of its
// own. One ScreenPicture is reused across prepare calls, so tests also cover replacing an earlier
// picture.
class PicturePlayerDevice : public DeviceFixture {
protected:
    PicturePlayer player;
    ScreenPicture picture;
    std::string dir;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        make_device(640, 480);
        player.set_renderer(r.get());
        player.set_texture_base(220);
        // Test name and process id keep runs in parallel from sharing or deleting each other's
        // files.
        dir = testing::TempDir() + "picture_player_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
              "_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // Freed before the base class tears down, while the renderer given to the player still
        // exists.
        player.free_picture(picture);
        std::filesystem::remove_all(dir);
        // The input state is global and outlives the test; a leftover click or Enter would end the
        // hold in a later one.
        g_left_click = 0;
        g_keys[13] = 0;
        DeviceFixture::TearDown();
    }
    int draw_frame()
    {
        EXPECT_TRUE(r->begin_frame());
        int done = player.draw(picture);
        r->end_frame();
        r->present();
        return done;
    }
    // Number of draws until the picture reports that it finished (at most limit).
    int draws_to_finish(int limit = 40)
    {
        // The count includes the draw that reports the end. The limit turns a picture that never
        // finishes into -1 rather than an endless loop.
        for (int n = 1; n <= limit; ++n)
            if (draw_frame()) return n;
        return -1;
    }
};

TEST_F(PicturePlayerDevice, TypesFinishAtTheirPhase)
{
    struct Case {
        uint8_t type;
        float start;
        int draws;
        // Type 2 would reach 1.9 + 5 x 0.25 = 3.15, so the end value of 3.0 shows the phase being
        // capped. Type 1 passes 1.0 and finishes on its fifth draw.
        float end;
    } cases[] = {{1, 0.0f, 5, 1.25f}, {2, 1.9f, 5, 3.0f}, {3, 0.0f, 12, 3.0f}};
    // A quarter per draw keeps the phases exact.
    for (const Case& c : cases) {
        player.prepare(picture, c.type, 0.25f, nullptr, PICTURE_FROM_IMAGE);
        EXPECT_FLOAT_EQ(picture.phase, c.start);
        EXPECT_EQ(draws_to_finish(), c.draws) << int(c.type);
        EXPECT_FLOAT_EQ(picture.phase, c.end);
        // Finishing gives the tiles back without a call to free_picture.
        EXPECT_EQ(picture.tiles_uploaded, 0);
        EXPECT_FALSE(r->texture_exists(220));
    }
}

TEST_F(PicturePlayerDevice, HeldPictureWaitsForAClickOrEnter)
{
    for (int way = 0; way < 2; ++way) {
        // Preparing again must also clear the phase and skip left by the first round, or the
        // second would not hold.
        player.prepare(picture, 4, 0.25f, nullptr, PICTURE_FROM_IMAGE);
        for (int n = 0; n < 7; ++n) EXPECT_EQ(draw_frame(), 0);
        float held = picture.phase;
        // Seven draws of 0.25 reach 1.75, and the further five must not move it.
        EXPECT_FLOAT_EQ(held, 1.75f);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(draw_frame(), 0);
        EXPECT_FLOAT_EQ(picture.phase, held);
        EXPECT_EQ(g_left_click, -1);  // the hold consumes clicks
        if (way == 0) {
            g_left_click = 1;
        } else {
            g_keys[13] = 1;
        }
        // The draw that sees the input only switches to skipping and uses up the key; it does not
        // yet report the end.
        EXPECT_EQ(draw_frame(), 0);
        EXPECT_EQ(picture.skip, 1);
        EXPECT_EQ(g_keys[13], 0);
        // Five quarter steps are what the held phase of 1.75 needs to reach 3.0.
        EXPECT_EQ(draws_to_finish(), 5);
    }
}

TEST_F(PicturePlayerDevice, TilesOfTheScreenGrid)
{
    // The result tells whether there was something to show, not whether memory was allocated: the
    // black pixels exist all the same.
    EXPECT_FALSE(player.prepare(picture, 3, 0.01f, nullptr, PICTURE_FROM_IMAGE));  // black: nothing shown
    ASSERT_NE(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 640);
    draw_frame();
    // Ids run 220 + row x 5 + column, with a fixed stride of five even though this screen uses
    // three columns. The second row therefore starts at 225, and 223 and 224 stay unused.
    for (int id : {220, 221, 222, 225, 226, 227}) EXPECT_TRUE(r->texture_exists(id)) << id;
    for (int id : {223, 224, 228, 230}) EXPECT_FALSE(r->texture_exists(id)) << id;
}

TEST_F(PicturePlayerDevice, PixelsFromImagesAndCompositions)
{
    // A 1280 x 1024 picture halves to the screen; a missing one is black.
    std::vector<uint8_t> rgba(size_t(1280) * 1024 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 50;
        rgba[i + 3] = 255;
    }
    std::string png = dir + "/pic.png";
    PngWriteOptions options;
    ASSERT_EQ(png_write_file(png.c_str(), 1280, 1024, rgba.data(), options), 0);
    EXPECT_TRUE(player.prepare(picture, 3, 0.01f, png.c_str(), PICTURE_FROM_IMAGE));
    ASSERT_NE(picture.pixels, nullptr);
    // The last pixel of the screen, which checks that scaling reaches the far corner.
    EXPECT_EQ(picture.pixels[(size_t(479) * 640 + 639) * 3], 200);
    EXPECT_EQ(picture.pixels[(size_t(100) * 640 + 100) * 3 + 2], 50);

    // The same ScreenPicture still held the colours of the picture before, so all bytes must have
    // been cleared.
    EXPECT_FALSE(player.prepare(picture, 3, 0.01f, (dir + "/none.png").c_str(), PICTURE_FROM_IMAGE));
    for (size_t i = 0; i < size_t(640) * 480 * 3; ++i) ASSERT_EQ(picture.pixels[i], 0);

    // A composition of one gradient box, at the screen size.
    std::u16string text = u"COMPOSITION\n{\nCARREDEGRADE=COULEUR(0,255,0) (0,0) (1280,1024)\n}\n";
    std::ofstream out(dir + "/screen.txt", std::ios::binary);
    // FF FE is the UTF-16 little-endian byte order mark; the loop then writes the low byte of each
    // unit first.
    out.put(char(0xFF)).put(char(0xFE));
    for (char16_t c : text) out.put(char(c & 0xFF)).put(char(c >> 8));
    out.close();
    EXPECT_TRUE(player.prepare(picture, 4, 0.01f, (dir + "/screen.txt").c_str(), PICTURE_FROM_COMPOSITION));
    // The centre is far from the soft edges, so the box shows its full green there.
    EXPECT_EQ(picture.pixels[(size_t(240) * 640 + 320) * 3 + 1], 255);
    EXPECT_EQ(picture.pixels[(size_t(240) * 640 + 320) * 3], 0);
    EXPECT_FALSE(player.prepare(picture, 4, 0.01f, (dir + "/none.txt").c_str(), PICTURE_FROM_COMPOSITION));
    // An unknown source stays black.
    EXPECT_FALSE(player.prepare(picture, 3, 0.01f, png.c_str(), 7));
    EXPECT_EQ(picture.pixels[0], 0);

    // A picture one pixel high is shown; a screen of no rows holds none.
    ASSERT_EQ(png_write_file(png.c_str(), 2, 1, rgba.data(), options), 0);
    EXPECT_TRUE(player.prepare(picture, 3, 0.01f, png.c_str(), PICTURE_FROM_IMAGE));
    const int height = r->height;
    // Changes only the size the player reads from the renderer; the device itself stays as it was
    // made.
    r->height = 1;
    EXPECT_TRUE(player.prepare(picture, 3, 0.01f, png.c_str(), PICTURE_FROM_IMAGE));
    EXPECT_EQ(picture.height, 1);
    r->height = 0;
    EXPECT_FALSE(player.prepare(picture, 3, 0.01f, png.c_str(), PICTURE_FROM_IMAGE));
    // With no rows there is no buffer at all, unlike the missing file above, which leaves a black
    // one.
    EXPECT_EQ(picture.pixels, nullptr);
    // Put back so that the teardown sees the device's real height.
    r->height = height;
}

}  // namespace
