/*
 * Encodes small pictures in memory with jp2_write_memory, reads them back and compares exact
 * bytes, so the tests need no picture files of their own. The first group goes through
 * jp2_read_memory by way of Read, which marks the image beforehand so that a refused file shows as
 * an untouched width. The next test damages or rewrites a codestream and compares the words
 * jp2_file_fault gives for it. The last group writes real files into a folder made for the running
 * test and tells by colour which one image_load picked.
 */
#include "media/jp2_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/writers/jp2_writer.h"
#include "tools/writers/png_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Planes = std::vector<std::vector<int32_t>>;

// Planes of a picture given as interleaved pixels of n components.
Planes planes_of(const std::vector<int32_t>& pixels, int n)
{
    Planes p;
    p.resize(size_t(n));
    // Sample i belongs to component i % n. With n = 3, {20, 20, 9, 20, 20, 10} becomes the planes
    // {20, 20}, {20, 20} and {9, 10}.
    for (size_t i = 0; i < pixels.size(); i++) p[i % size_t(n)].push_back(pixels[i]);
    return p;
}

// Holds the result of one read and owns its pixels, which come from malloc and go back through
// free. Build it in place and do not copy it, as the destructor of each copy would free the same
// pointer.
struct Read {
    Image image;
    Read(const Bytes& file, int mode)
    {
        image.width = 77;  // a sentinel for "left unchanged"
        jp2_read_memory(file.data(), file.size(), image, mode);
    }
    ~Read() { free(image.pixels); }
    // Here n counts bytes, not pixels, and is not checked against the picture: pass width x height
    // x bytes per pixel. A read that gave no pixels yields an empty vector.
    Bytes pixels(size_t n) const { return image.pixels ? Bytes(image.pixels, image.pixels + n) : Bytes{}; }
};

TEST(Jp2Read, AlphaOfThreeComponentPicturesByMode)
{
    // The pixels are (20, 20, 9), (20, 20, 10), (0, 0, 0) and (0, 0, 1). The first two differ by
    // one step of blue, yet BlackKey clears the first and keeps the second. The last two show that
    // MagentaKey clears exact black here but not a blue of 1.
    const Bytes file = jp2_write_memory(4, 1, planes_of({20, 20, 9, 20, 20, 10, 0, 0, 0, 0, 0, 1}, 3), {});
    ASSERT_FALSE(file.empty());
    const struct {
        int mode;
        Bytes alpha;
    } cases[] = {
        {AlphaMode::BlackKey, {0, 255, 0, 0}},
        {AlphaMode::MagentaKey, {255, 255, 0, 255}},
        {AlphaMode::GlobalAlpha, {0, 0, 0, 0}},
        {AlphaMode::Opaque, {255, 255, 255, 255}},
        {AlphaMode::Alpha70, {70, 70, 70, 70}},
    };
    for (const auto& c : cases) {
        Read r(file, c.mode);
        // A refused read leaves the width at 77, so this stops the test before p is indexed while
        // empty.
        ASSERT_EQ(r.image.width, 4);
        // Three components come back as four bytes per pixel, 4 x 4 = 16, with the alpha made by
        // the mode at bytes 3, 7, 11 and 15.
        const Bytes p = r.pixels(16);
        EXPECT_EQ((Bytes{p[3], p[7], p[11], p[15]}), c.alpha) << "mode " << c.mode;
        EXPECT_EQ((Bytes{p[4], p[5], p[6]}), (Bytes{20, 20, 10}));  // colour never changes
    }
}

TEST(Jp2Read, CodestreamAndBoxedFileLoadAlike)
{
    // The fourth samples 4, 253, 6 and 255 are the file's own alpha. They must come back as they
    // are even though the mode is Opaque: a mode does not replace alpha that the picture brings
    // along.
    const std::vector<int32_t> rgba = {1, 2, 3, 4, 250, 251, 252, 253, 9, 8, 7, 6, 100, 0, 50, 255};
    for (bool boxes : {false, true}) {
        Jp2WriteOptions o;
        o.boxes = boxes;
        Read r(jp2_write_memory(2, 2, planes_of(rgba, 4), o), AlphaMode::Opaque);
        EXPECT_EQ(r.image.has_alpha, 1);
        EXPECT_EQ(r.image.is_grey, 0);
        EXPECT_EQ(r.pixels(16), Bytes(rgba.begin(), rgba.end())) << "boxes " << boxes;
    }
    // One component stays at one byte per pixel, so three pixels are three bytes and no alpha is
    // added.
    Read grey(jp2_write_memory(3, 1, planes_of({5, 6, 7}, 1), {}), AlphaMode::Opaque);
    EXPECT_EQ(grey.image.is_grey, 1);
    EXPECT_EQ(grey.pixels(3), (Bytes{5, 6, 7}));
}

TEST(Jp2Read, SamplesKeepTheirLowByte)
{
    Jp2WriteOptions o;
    o.precision = 16;
    Read r(jp2_write_memory(2, 1, planes_of({300, 65535}, 1), o), AlphaMode::Opaque);
    // Samples are cut to their low byte, not scaled: 300 is 0x12C and gives 0x2C = 44, where
    // scaling 16 bits down to 8 would give 1.
    EXPECT_EQ(r.pixels(2), (Bytes{44, 255}));
}

TEST(Jp2Read, UnreadablePicturesLeaveTheImageUnchanged)
{
    Jp2WriteOptions sub;
    sub.subsample_chroma = true;
    // The first component has 4 x 4 = 16 samples and the other two 2 x 2 = 4 each, so the planes
    // differ in size.
    const Bytes subsampled = jp2_write_memory(4, 4, {std::vector<int32_t>(16, 1), std::vector<int32_t>(4, 2),
                                                     std::vector<int32_t>(4, 3)}, sub);
    ASSERT_FALSE(subsampled.empty());
    const Bytes good = jp2_write_memory(8, 8, planes_of(std::vector<int32_t>(192, 90), 3), {});
    // The 100 bytes of 4F hold no FF to start a marker. The five-byte file ends one byte short of
    // FF 4F FF 51, so a search that looks at the fourth byte without a length check would read
    // past the end.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"subsampled components", subsampled},
        {"no codestream", Bytes(100, 0x4F)},
        {"marker at the very end", Bytes{0, 0, 0xFF, 0x4F, 0xFF}},
        {"header only", Bytes(good.begin(), good.begin() + 20)},
        {"empty", Bytes{}},
    };
    for (const auto& c : cases) {
        Read r(c.file, AlphaMode::Opaque);
        EXPECT_EQ(r.image.width, 77) << c.name;
        EXPECT_EQ(r.image.pixels, nullptr) << c.name;
    }
    // A shortened file may be refused or decoded in part, depending on where the cut falls, so
    // both widths are accepted. What may not happen is a third value, or a crash. The first round,
    // cut = 0, is an empty file.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        Read r(Bytes(good.begin(), good.begin() + long(cut)), AlphaMode::Opaque);
        EXPECT_TRUE(r.image.width == 77 || r.image.width == 8) << "cut " << cut;
    }
}

// A bare codestream of an 8 x 8 picture with its size segment rewritten:
// x1, y1, x0, y0, tile width, tile height, tile x0, tile y0.
Bytes with_sizes(const std::vector<uint32_t>& sizes)
{
    // The picture has 8 x 8 x 3 = 192 samples, and the default options give a codestream without
    // boxes, which the fixed offset below relies on.
    Bytes file = jp2_write_memory(8, 8, planes_of(std::vector<int32_t>(192, 90), 3), {});
    // The eight sizes are big-endian 32-bit numbers in bytes 8 to 39, after the start marker, the
    // segment's marker, its length and its capabilities, two bytes each. 16385 is stored as 00 00
    // 40 01. A shorter list leaves the later sizes as written, and an empty one gives the picture
    // unchanged. A ninth value would run into the component count.
    for (size_t k = 0; k < sizes.size(); k++)
        for (int b = 0; b < 4; b++) file[8 + 4 * k + size_t(b)] = uint8_t(sizes[k] >> (24 - 8 * b));
    return file;
}

// What is wrong with a picture is said in words: the sizes refused before
// decoding (at their limits: 16384 pixels on a side, 2^24 in all, 1024
// tiles), a codestream cut inside its size segment, and the decoder's own
// first error.
TEST(Jp2Read, FaultsNameWhatIsWrong)
{
    const std::string area = "a size segment whose picture area is empty or outside its tiles";
    const std::string limits = " (the game reads at most 16384 pixels on a side, 16777216 in all, and 1024 tiles)";
    const Bytes good = with_sizes({});
    // The cases below cut at bytes 39 and 40, so the codestream must be longer than that.
    ASSERT_GT(good.size(), 40u);
    ASSERT_EQ(good[0], 0xFF);
    ASSERT_EQ(good[1], 0x4F);
    // A codestream that starts further into the file than the shortest picture.
    const auto after_other_bytes = [](const Bytes& codestream) {
        // With 64 bytes in front, the 39-byte piece makes a file of 103 bytes. That is long enough
        // to pass the check of the whole file's length, so the cut in the size segment itself has
        // to be noticed.
        Bytes file(64 + codestream.size(), 0);
        std::copy(codestream.begin(), codestream.end(), file.begin() + 64);
        return file;
    };
    // Most size cases sit at a limit or one step past it. 16384 x 1025 is 16793600 pixels, over
    // 16777216 although both sides are allowed. Width is x1 - x0, so {1025, 1, 1, 0} with tiles of
    // 1 x 1 is 1024 tiles and passes, while 1026 makes 1025 and is refused. In "too high" the tile
    // stays at 16384, so the picture's own height is what fails.
    const struct {
        const char* name;
        Bytes file;
        std::string fault;  // "*": none of the faults of the sizes (the decoder may still refuse it)
    } cases[] = {
        {"good", good, ""},
        {"no codestream", Bytes(100, 0x4F), "no JPEG 2000 codestream in it (no bytes FF 4F FF 51)"},
        {"start code alone", Bytes{0xFF, 0x4F, 0xFF, 0x51}, "too short to be a JPEG 2000 picture (4 bytes)"},
        {"cut inside the size segment", Bytes(good.begin(), good.begin() + 39),
         "too short to be a JPEG 2000 picture (39 bytes)"},
        {"cut inside the size segment after other bytes", after_other_bytes(Bytes(good.begin(), good.begin() + 39)),
         "a codestream cut short inside its size segment"},
        {"cut after the size segment", Bytes(good.begin(), good.begin() + 40), "*"},
        {"no columns", with_sizes({8, 8, 8, 0}), area},
        {"no rows", with_sizes({8, 8, 0, 8}), area},
        {"tiles right of the picture", with_sizes({8, 8, 0, 0, 8, 8, 1, 0}), area},
        {"tiles below the picture", with_sizes({8, 8, 0, 0, 8, 8, 0, 1}), area},
        {"tiles of no width", with_sizes({8, 8, 0, 0, 0, 8}), "a picture of 8 x 8 pixels in tiles of 0 x 8" + limits},
        {"tiles of no height", with_sizes({8, 8, 0, 0, 8, 0}), "a picture of 8 x 8 pixels in tiles of 8 x 0" + limits},
        {"widest", with_sizes({16384, 1, 0, 0, 16384, 1}), "*"},
        {"too wide", with_sizes({16385, 1, 0, 0, 16385, 1}),
         "a picture of 16385 x 1 pixels in tiles of 16385 x 1" + limits},
        {"too high", with_sizes({1, 16385, 0, 0, 1, 16384}),
         "a picture of 1 x 16385 pixels in tiles of 1 x 16384" + limits},
        {"tile too wide", with_sizes({8, 8, 0, 0, 16385, 8}), "a picture of 8 x 8 pixels in tiles of 16385 x 8" + limits},
        {"tile too high", with_sizes({8, 8, 0, 0, 8, 16385}), "a picture of 8 x 8 pixels in tiles of 8 x 16385" + limits},
        {"too many pixels", with_sizes({16384, 1025, 0, 0, 16384, 1025}),
         "a picture of 16384 x 1025 pixels in tiles of 16384 x 1025" + limits},
        {"most tiles", with_sizes({1025, 1, 1, 0, 1, 1, 1, 0}), "*"},
        {"too many tiles", with_sizes({1026, 1, 1, 0, 1, 1, 1, 0}),
         "a picture of 1025 x 1 pixels in tiles of 1 x 1" + limits},
        {"too many tiles down", with_sizes({1, 1025, 0, 0, 1, 1}),
         "a picture of 1 x 1025 pixels in tiles of 1 x 1" + limits},
        {"two components", jp2_write_memory(3, 2, planes_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2), {}),
         "a picture of 3 x 2 pixels with neither 1, 3 nor 4 components"},
    };
    for (const auto& c : cases) {
        const std::string fault = jp2_file_fault(c.file.data(), c.file.size());
        if (c.fault != "*") {
            EXPECT_EQ(fault, c.fault) << c.name;
            continue;
        }
        // The rewritten sizes no longer match the coded data, so the decoder may still complain.
        // These cases check just that none of the size faults is given.
        EXPECT_EQ(fault.find("a picture of"), std::string::npos) << c.name << ": " << fault;
        EXPECT_NE(fault, "a codestream cut short inside its size segment") << c.name;
        EXPECT_NE(fault, area) << c.name;
    }
    // The decoder's first error, without its line end: here a coding style
    // segment with 256 resolution levels.
    Bytes damaged = good;
    // The sizes in bytes 8 to 39 stay valid, so the checks made before decoding pass and the
    // decoder is the one to refuse. A level count of 255 in the coding style segment means 256
    // resolutions.
    for (size_t k = 60; k < damaged.size(); k++) damaged[k] = 0xFF;
    const std::string fault = jp2_file_fault(damaged.data(), damaged.size());
    const std::string lead = "a JPEG 2000 codestream that does not decode (";
    EXPECT_EQ(fault.compare(0, lead.size(), lead), 0) << fault;
    EXPECT_NE(fault.find("numresolutions"), std::string::npos) << fault;
    EXPECT_EQ(fault.back(), ')') << fault;
    EXPECT_EQ(fault.find_first_of("\r\n"), std::string::npos) << fault;
}

// Lookup by base name in a folder of its own.
class ImageLoad : public testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        // Naming the folder after the running test keeps the tests from seeing each other's files.
        // Removing it first clears what an interrupted run left behind.
        dir = std::filesystem::path(testing::TempDir()) /
              ("image_load_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        // The dot in the folder's name is needed by TheLastDotOfThePathCuts.
        std::filesystem::create_directories(dir / "data" / "set.2");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A PNG of a red pixel, a JPEG 2000 picture of a green one.
    void write_png(const std::string& name)
    {
        const uint8_t red[4] = {255, 0, 0, 255};
        // A failed ASSERT in a helper returns from the helper alone; the test that called it goes
        // on.
        ASSERT_EQ(png_write_file((dir / name).string().c_str(), 1, 1, red, PngWriteOptions{}), 0);
    }
    void write_jp2(const std::string& name)
    {
        const Bytes file = jp2_write_memory(1, 1, planes_of({0, 255, 0}, 3), {});
        FILE* f = fopen((dir / name).string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(file.data(), 1, file.size(), f);
        fclose(f);
    }
    // "red", "green" or "unchanged".
    std::string load(const std::string& name)
    {
        Image image;
        image_load((dir / name).string().c_str(), image, AlphaMode::Opaque);
        // The first byte is the red sample, 255 in the PNG and 0 in the JPEG 2000 picture. Other
        // values than 255 count as green.
        std::string what = !image.pixels ? "unchanged" : image.pixels[0] == 255 ? "red" : "green";
        free(image.pixels);
        return what;
    }
};

TEST_F(ImageLoad, JpegTwoThousandWhenNoPngOfThatName)
{
    write_jp2("data/a.jp2");
    EXPECT_EQ(load("data/a.bmp"), "green");
    // Now a.png and a.jp2 both exist, and the PNG wins. The .bmp asked for does not exist in
    // either case: its ending is replaced, not opened.
    write_png("data/a.png");
    EXPECT_EQ(load("data/a.bmp"), "red");
    write_jp2("data/b.j2k");
    EXPECT_EQ(load("data/b"), "green");
    EXPECT_EQ(load("data/missing.png"), "unchanged");
}

TEST_F(ImageLoad, TheLastDotOfThePathCuts)
{
    write_png("data/noext.png");
    EXPECT_EQ(load("data/noext"), "red");
    write_jp2("data/set.jp2");
    // The name "pic" has no dot, so the last one is in "set.2". Cutting there leaves "data/set",
    // and data/set.jp2 is loaded.
    EXPECT_EQ(load("data/set.2/pic"), "green");
}

}  // namespace
