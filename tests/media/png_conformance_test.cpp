// PngSuite against libpng: every 8-bit, non-interlaced grey, RGB, palette and
// RGBA picture decodes to libpng's pixels (palette entries opaque); every
// other picture gives an empty Image; none crashes.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/png_read.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Reference {
    bool ok = false;
    int width = 0, height = 0, depth = 0, colour_type = 0, interlace = 0;
    Bytes pixels;  // as our reader lays them out, for the layouts it reads
};

Reference read_with_libpng(FILE* f)
{
    Reference r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Reference{};
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    r.width = int(png_get_image_width(png, info));
    r.height = int(png_get_image_height(png, info));
    r.depth = png_get_bit_depth(png, info);
    r.colour_type = png_get_color_type(png, info);
    r.interlace = png_get_interlace_type(png, info);
    png_bytepp rows = png_get_rows(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (r.colour_type == 3) png_get_PLTE(png, info, &palette, &entries);
    if (r.depth == 8 && r.interlace == 0) {
        for (int y = 0; y < r.height; y++) {
            for (int x = 0; x < r.width; x++) {
                const png_byte* s = rows[y];
                switch (r.colour_type) {
                case 0: r.pixels.push_back(s[x]); break;
                case 2: r.pixels.insert(r.pixels.end(), {s[3 * x], s[3 * x + 1], s[3 * x + 2], 255}); break;
                case 6: r.pixels.insert(r.pixels.end(), s + 4 * x, s + 4 * x + 4); break;
                case 3: {
                    const png_color c = s[x] < entries ? palette[s[x]] : png_color{0, 0, 0};
                    r.pixels.insert(r.pixels.end(), {c.red, c.green, c.blue, 255});
                    break;
                }
                default: break;
                }
            }
        }
    }
    r.ok = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
}

TEST(PngConformance, PngSuiteMatchesLibpng)
{
    const std::filesystem::path dir = std::filesystem::path(GAME_SHARED_DIR) / "testdata/pngsuite/png";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "PngSuite not found in " << dir;
    int compared = 0, refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        const Reference ref = read_with_libpng(f);
        fclose(f);
        Image image;
        png_read(path.c_str(), image, AlphaMode::Opaque);
        const bool readable = ref.ok && ref.depth == 8 && ref.interlace == 0 &&
                              (ref.colour_type == 0 || ref.colour_type == 2 || ref.colour_type == 3 || ref.colour_type == 6);
        if (readable) {
            EXPECT_EQ(image.width, ref.width) << name;
            EXPECT_EQ(image.height, ref.height) << name;
            const size_t n = ref.pixels.size();
            EXPECT_TRUE(image.pixels && Bytes(image.pixels, image.pixels + n) == ref.pixels) << name;
            compared++;
        } else if (ref.ok) {
            EXPECT_EQ(image.pixels, nullptr) << name;
            refused++;
        }
        free(image.pixels);
    }
    EXPECT_GT(compared, 40);
    EXPECT_GT(refused, 40);
}

}  // namespace
