#include "media/png_read.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "media/png_crc.h"
#include "tools/writers/png_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes random_pixels(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = uint8_t(rng() % 7 == 0 ? 0 : rng());  // some runs of zeros too
    return b;
}

struct Decoded {
    Image image;
    Decoded(const Bytes& file, int mode) { png_read_memory(file.data(), file.size(), image, mode); }
    ~Decoded() { free(image.pixels); }
    Bytes pixels(size_t n) const { return image.pixels ? Bytes(image.pixels, image.pixels + n) : Bytes{}; }
};

int bpp_of(int colour_type)
{
    return colour_type == 2 ? 3 : colour_type == 6 ? 4 : 1;
}

TEST(PngRead, EveryFilterAndPixelSizeDecodesToTheSourcePixels)
{
    const int w = 13, h = 9;
    for (int colour_type : {0, 2, 6}) {
        for (int filter : {0, 1, 2, 3, 4, -1}) {
            const Bytes src = random_pixels(size_t(w) * h * bpp_of(colour_type), unsigned(colour_type * 10 + filter + 1));
            PngWriteOptions o;
            o.colour_type = colour_type;
            o.filter = filter;
            Decoded d(png_write_memory(w, h, src.data(), o), AlphaMode::Opaque);
            ASSERT_EQ(d.image.width, w);
            ASSERT_EQ(d.image.height, h);
            EXPECT_EQ(d.image.is_grey, colour_type == 0);
            EXPECT_EQ(d.image.has_alpha, colour_type == 6);
            Bytes expected;
            for (size_t p = 0; p < size_t(w) * h; p++) {
                const uint8_t* s = src.data() + p * bpp_of(colour_type);
                if (colour_type == 0) expected.push_back(s[0]);
                else expected.insert(expected.end(), {s[0], s[1], s[2], uint8_t(colour_type == 6 ? s[3] : 255)});
            }
            EXPECT_EQ(d.pixels(expected.size()), expected) << "type " << colour_type << " filter " << filter;
        }
    }
}

TEST(PngRead, FilterTypesAboveFourArePaeth)
{
    const Bytes filtered = {9, 200, 3, 77, 5, 6};
    const Bytes up = {1, 2, 250, 4, 8, 16};
    for (int bpp : {1, 3, 4}) {
        Bytes paeth(6), seven(6);
        png_unfilter_row(4, bpp, filtered.data(), up.data(), paeth.data(), 6);
        png_unfilter_row(7, bpp, filtered.data(), up.data(), seven.data(), 6);
        EXPECT_EQ(seven, paeth) << "bpp " << bpp;
    }
}

TEST(PngRead, PaethPrefersLeftThenUp)
{
    const struct {
        uint8_t left, up, upper_left, expected;
    } cases[] = {
        {1, 2, 3, 1},       // nearest is left
        {15, 0, 10, 0},     // up and upper left tie: up
        {10, 20, 15, 15},   // upper left nearest
        {7, 7, 100, 7},     // left and up tie: left
        {200, 100, 250, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(png_paeth(c.left, c.up, c.upper_left), c.expected);
}

TEST(PngRead, AlphaModesOfRgbPictures)
{
    const uint8_t saved_alpha = g_image_alpha;
    g_image_alpha = 200;
    const struct {
        int mode;
        uint8_t in[3];
        uint8_t out[4];
    } cases[] = {
        {AlphaMode::Opaque, {1, 2, 3}, {1, 2, 3, 255}},
        {AlphaMode::MagentaKey, {254, 2, 253}, {0, 0, 0, 0}},
        {AlphaMode::MagentaKey, {252, 0, 255}, {252, 0, 255, 200}},
        {AlphaMode::BlackKey, {3, 3, 3}, {3, 3, 3, 0}},
        {AlphaMode::BlackKey, {3, 3, 4}, {3, 3, 4, 200}},
        {AlphaMode::LuminanceRamp, {255, 255, 255}, {255, 255, 255, 255}},
        {AlphaMode::LuminanceRamp, {0, 0, 0}, {0, 0, 0, 0}},
        {AlphaMode::LuminanceRamp, {101, 100, 100}, {101, 100, 100, 98}},
        {AlphaMode::Alpha128, {9, 9, 9}, {9, 9, 9, 128}},
        {AlphaMode::Alpha70, {9, 9, 9}, {9, 9, 9, 70}},
        {AlphaMode::Alpha150, {9, 9, 9}, {9, 9, 9, 150}},
        {AlphaMode::GlobalAlpha, {9, 9, 9}, {9, 9, 9, 200}},
        {0x100 | AlphaMode::Alpha70, {9, 9, 9}, {9, 9, 9, 70}},  // only the low byte counts
    };
    PngWriteOptions o;
    o.colour_type = 2;
    for (const auto& c : cases) {
        Decoded d(png_write_memory(1, 1, c.in, o), c.mode);
        EXPECT_EQ(d.pixels(4), Bytes(c.out, c.out + 4)) << "mode " << c.mode << " pixel " << int(c.in[0]);
    }
    g_image_alpha = saved_alpha;
}

TEST(PngRead, TintReplacesTheColourAndKeepsTheRampAlpha)
{
    g_image_tint_enabled = 1;
    g_image_tint_r = 10;
    g_image_tint_g = 20;
    g_image_tint_b = 30;
    const uint8_t rgb[6] = {255, 255, 255, 101, 100, 100};
    PngWriteOptions o;
    o.colour_type = 2;
    Decoded d(png_write_memory(2, 1, rgb, o), AlphaMode::LuminanceRamp);
    EXPECT_EQ(d.pixels(8), (Bytes{10, 20, 30, 255, 10, 20, 30, 98}));
    g_image_tint_enabled = 0;
    g_image_tint_r = g_image_tint_g = g_image_tint_b = 0;
}

TEST(PngRead, PaletteAndRgbaPicturesIgnoreTheMode)
{
    const uint8_t palette[6] = {255, 0, 255, 1, 1, 1};
    const uint8_t indices[3] = {0, 1, 9};  // 9: beyond the palette, black
    PngWriteOptions pal;
    pal.colour_type = 3;
    pal.palette = palette;
    pal.palette_entries = 2;
    const uint8_t rgba[8] = {255, 0, 255, 17, 1, 1, 1, 0};
    PngWriteOptions full;
    full.colour_type = 6;
    for (int mode : {AlphaMode::Opaque, AlphaMode::BlackKey, AlphaMode::MagentaKey}) {
        Decoded p(png_write_memory(3, 1, indices, pal), mode);
        EXPECT_EQ(p.pixels(12), (Bytes{255, 0, 255, 255, 1, 1, 1, 255, 0, 0, 0, 255}));
        Decoded r(png_write_memory(2, 1, rgba, full), mode);
        EXPECT_EQ(r.pixels(8), Bytes(rgba, rgba + 8));
    }
}

TEST(PngRead, GreyPicturesExpandToRgbaOnRequest)
{
    const uint8_t grey[2] = {7, 250};
    PngWriteOptions o;
    o.colour_type = 0;
    Decoded d(png_write_memory(2, 1, grey, o), AlphaMode::Opaque);
    EXPECT_EQ(d.image.is_grey, 1);
    EXPECT_EQ(d.pixels(2), (Bytes{7, 250}));
    ASSERT_EQ(image_expand_grey(d.image), 0);
    EXPECT_EQ(d.image.is_grey, 0);
    EXPECT_EQ(d.pixels(8), (Bytes{7, 7, 7, 255, 250, 250, 250, 255}));
}

// Offset of the n-th chunk of the given type, or 0.
size_t find_chunk(const Bytes& file, const char* type, int n = 0)
{
    for (size_t pos = 8; pos + 8 <= file.size();) {
        const uint32_t len = uint32_t(file[pos]) << 24 | file[pos + 1] << 16 | file[pos + 2] << 8 | file[pos + 3];
        if (memcmp(&file[pos + 4], type, 4) == 0 && n-- == 0) return pos;
        pos += len + 12;
    }
    return 0;
}

void fix_crc(Bytes& file, size_t chunk)
{
    const uint32_t len = uint32_t(file[chunk]) << 24 | file[chunk + 1] << 16 | file[chunk + 2] << 8 | file[chunk + 3];
    const uint32_t crc = png_chunk_crc(&file[chunk + 4], &file[chunk + 8], len);
    for (int k = 0; k < 4; k++) file[chunk + 8 + len + k] = uint8_t(crc >> (24 - 8 * k));
}

TEST(PngRead, IdatWithABadCrcIsDropped)
{
    const int w = 64, h = 64;
    const Bytes src = random_pixels(size_t(w) * h * 4, 5);
    PngWriteOptions o;
    o.idat_chunks = 2;
    Bytes file = png_write_memory(w, h, src.data(), o);
    const size_t second = find_chunk(file, "IDAT", 1);
    ASSERT_NE(second, 0u);
    file[second + 8] ^= 0x55;  // data changed, CRC now wrong
    Decoded d(file, AlphaMode::Opaque);
    ASSERT_EQ(d.image.width, w);
    const size_t row = size_t(w) * 4;
    EXPECT_EQ(d.pixels(row), Bytes(src.begin(), src.begin() + row));
    EXPECT_EQ(Bytes(d.image.pixels + row * (h - 1), d.image.pixels + row * h), Bytes(row, 0));
}

TEST(PngRead, BadIhdrCrcGivesASizedBlankPicture)
{
    const uint8_t rgba[4] = {1, 2, 3, 4};
    Bytes file = png_write_memory(1, 1, rgba, PngWriteOptions{});
    file[29] ^= 1;  // IHDR CRC
    Decoded d(file, AlphaMode::Opaque);
    EXPECT_EQ(d.image.width, 1);
    EXPECT_EQ(d.pixels(4), Bytes(4, 0));
}

TEST(PngRead, LayoutsNotReadGiveAnEmptyImage)
{
    const uint8_t rgba[16] = {};
    const struct {
        const char* name;
        size_t offset;  // into the file
        uint8_t value;
    } cases[] = {
        {"bit depth 16", 24, 16}, {"bit depth 4", 24, 4},   {"grey with alpha", 25, 4}, {"colour type 5", 25, 5},
        {"interlaced", 28, 1},    {"width 0", 19, 0},       {"too wide", 17, 0x10},
    };
    for (const auto& c : cases) {
        Bytes file = png_write_memory(2, 2, rgba, PngWriteOptions{});
        file[c.offset] = c.value;
        fix_crc(file, 8);
        Decoded d(file, AlphaMode::Opaque);
        EXPECT_EQ(d.image.pixels, nullptr) << c.name;
        EXPECT_EQ(d.image.width, 0) << c.name;
    }
}

TEST(PngRead, AncillaryChunksBeforeTheDataAreSkipped)
{
    const uint8_t rgba[4] = {9, 8, 7, 6};
    Bytes file = png_write_memory(1, 1, rgba, PngWriteOptions{});
    const size_t idat = find_chunk(file, "IDAT");
    Bytes extra;
    const uint8_t bkgd[6] = {0, 1, 0, 2, 0, 3};
    png_append_chunk(extra, "bKGD", bkgd, 6);
    Bytes big_plte(2000, 0x11);  // a palette chunk far beyond 256 entries
    png_append_chunk(extra, "PLTE", big_plte.data(), big_plte.size());
    file.insert(file.begin() + long(idat), extra.begin(), extra.end());
    Decoded d(file, AlphaMode::Opaque);
    EXPECT_EQ(d.pixels(4), Bytes(rgba, rgba + 4));
}

TEST(PngRead, CutAndDamagedFilesStayInBounds)
{
    const int w = 20, h = 20;
    const Bytes src = random_pixels(size_t(w) * h * 3, 9);
    PngWriteOptions o;
    o.colour_type = 2;
    o.filter = -1;
    o.idat_chunks = 3;
    const Bytes file = png_write_memory(w, h, src.data(), o);
    for (size_t cut = 0; cut < file.size(); cut++) {
        Bytes part(file.begin(), file.begin() + long(cut));
        Decoded d(part, AlphaMode::Opaque);
        if (d.image.pixels) {
            ASSERT_EQ(d.image.width, w);
        }
    }
    std::mt19937 rng(3);
    for (int round = 0; round < 500; round++) {
        Bytes bad = file;
        for (int k = 0; k < 4; k++) bad[rng() % bad.size()] ^= uint8_t(1u << (rng() % 8));
        Decoded d(bad, int(rng() % 8));
        if (d.image.pixels) {
            ASSERT_LE(d.image.width, int(PNG_MAX_SIDE));
        }
    }
}

TEST(PngRead, MissingFileGivesAnEmptyImage)
{
    Image image;
    image.width = 5;
    png_read((testing::TempDir() + "no_such_picture.png").c_str(), image, AlphaMode::Opaque);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
}

}  // namespace
