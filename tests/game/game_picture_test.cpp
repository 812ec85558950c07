/*
 * Writes small PNG files of one repeated value into a scratch folder and loads them back, checking
 * size, RGBA layout and the record left by a failed load. A second group hands a picture made in
 * memory to a device and checks which texture ids exist afterwards. A loaded picture belongs to
 * the test, which frees it with image_free.
 */
#include "game/game_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/image.h"
#include "tests/engine/renderer/device_fixture.h"
#include "tests/game/game_test_support.h"
#include "tools/writers/png_writer.h"

namespace {

class GamePictureTest : public GameTest {
protected:
    ScratchFolder folder;
    std::string path(const char* name) const { return folder.path() + "/" + name; }

    void write_png(const char* name, int size, int colour_type, uint8_t value) const
    {
        // Colour type 0 stores one byte per pixel, the others used here four, so in type 6 the
        // value fills alpha too.
        const int channels = colour_type == 0 ? 1 : 4;
        const std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * channels, value);
        PngWriteOptions options;
        options.colour_type = colour_type;
        ASSERT_EQ(png_write_file(path(name).c_str(), size, size, pixels.data(), options), 0);
    }
};

TEST_F(GamePictureTest, MissingPictureAfterAGoodOneLeavesAnEmptyRecord)
{
    write_png("good.png", 4, 6, 200);
    Image picture;
    ASSERT_TRUE(game_picture_load(path("good.png").c_str(), AlphaMode::Opaque, picture));
    EXPECT_EQ(picture.width, 4);
    ASSERT_NE(picture.pixels, nullptr);

    // The record still holds the first picture here. The failed load must leave it null with zero
    // sizes, so the test has nothing to free afterwards.
    EXPECT_FALSE(game_picture_load(path("missing.png").c_str(), AlphaMode::Opaque, picture));
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.height, 0);
}

TEST_F(GamePictureTest, GreyPicturesComeBackAsRgba)
{
    write_png("grey.png", 3, 0, 90);
    Image picture;
    ASSERT_TRUE(game_picture_load(path("grey.png").c_str(), AlphaMode::Opaque, picture));
    EXPECT_EQ(picture.is_grey, 0);
    // The ninth and last pixel, at byte 8 x 4 = 32, shows that the whole picture was widened from
    // one channel to four.
    const uint8_t* last = picture.pixels + (3 * 3 - 1) * 4;
    EXPECT_EQ(last[0], 90);
    EXPECT_EQ(last[2], 90);
    EXPECT_EQ(last[3], 255);
    image_free(picture);
}

TEST_F(GamePictureTest, APictureOfOnePixelLoads)
{
    write_png("dot.png", 1, 6, 7);
    Image picture;
    ASSERT_TRUE(game_picture_load(path("dot.png").c_str(), AlphaMode::Opaque, picture));
    EXPECT_EQ(picture.width, 1);
    EXPECT_EQ(picture.height, 1);
    ASSERT_NE(picture.pixels, nullptr);
    EXPECT_EQ(picture.pixels[0], 7);
    image_free(picture);
}

class GameUploadTest : public DeviceFixture {};

TEST_F(GameUploadTest, SmallPicturesUploadFromTheirOwnSize)
{
    make_device();
    Image picture;
    picture.width = 128;
    picture.height = 64;
    picture.pixels = static_cast<uint8_t*>(malloc(128 * 64 * 4));
    memset(picture.pixels, 0x7F, 128 * 64 * 4);
    // Under the address sanitizer a read past the 128 x 64 pixels would stop here.
    EXPECT_GE(game_texture_upload(*r, 300, 256, picture, 1), 0);
    EXPECT_TRUE(r->texture_exists(300));
    image_free(picture);
    // The record was just freed, so the upload must answer -1 and leave id 301 without a texture.
    EXPECT_EQ(game_texture_upload(*r, 301, 256, picture, 1), -1);
    EXPECT_FALSE(r->texture_exists(301));
}

}  // namespace
