#include "media/picture_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "media/inflate.h"
#include "media/png_crc.h"
#include "tools/writers/jp2_writer.h"
#include "tools/writers/png_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Picture files in a folder of their own; each name is used once, as the
// report speaks of each file once.
class PictureCheck : public testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        dir = std::filesystem::path(testing::TempDir()) /
              ("picture_check_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "folder.png");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = (dir / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
};

Bytes whole_png()
{
    const uint8_t rgba[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255};
    return png_write_memory(2, 2, rgba, PngWriteOptions{});
}

// A chunk with its length and CRC.
Bytes png_chunk(const char* type, const Bytes& data)
{
    png_crc_build_table();
    const uint32_t length = uint32_t(data.size());
    const uint32_t crc = png_chunk_crc(reinterpret_cast<const uint8_t*>(type), data.data(), length);
    Bytes chunk(4 + 4 + data.size() + 4);
    for (int b = 0; b < 4; b++) {
        chunk[size_t(b)] = uint8_t(length >> (24 - 8 * b));
        chunk[size_t(4 + b)] = uint8_t(type[b]);
        chunk[8 + data.size() + size_t(b)] = uint8_t(crc >> (24 - 8 * b));
    }
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    return chunk;
}

// The whole PNG with its header's byte at `offset` (into the header's data)
// set to value, the CRC made again.
Bytes png_with_header_byte(size_t offset, uint8_t value)
{
    Bytes png = whole_png();
    png[16 + offset] = value;
    const Bytes header = png_chunk("IHDR", Bytes(png.begin() + 16, png.begin() + 29));
    std::copy(header.begin(), header.end(), png.begin() + 8);
    return png;
}

Bytes whole_jp2()
{
    return jp2_write_memory(2, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, {});
}

// The file's name decides which reader's words are given.
TEST_F(PictureCheck, FaultsOfPngAndJpeg2000Files)
{
    const Bytes png = whole_png();
    ASSERT_GT(png.size(), 12u);
    Bytes bad_end = png;
    bad_end.back() ^= 1;  // the end chunk's CRC
    const std::string end_at = std::to_string(png.size() - 12);
    // A text chunk before the header: the header's checks are not made on it.
    Bytes text_first(png.begin(), png.begin() + 8);
    const Bytes text = png_chunk("tEXt", Bytes(20, 0xFF));
    text_first.insert(text_first.end(), text.begin(), text.end());
    text_first.insert(text_first.end(), png.begin() + 8, png.end());
    const struct {
        const char* name;
        Bytes bytes;
        std::string fault;
    } cases[] = {
        {"whole.png", png, ""},
        {"bad_end.png", bad_end, "chunk IEND at byte " + end_at + " fails its CRC"},
        {"cut.png", Bytes(png.begin(), png.end() - 12), "no end chunk: the file is cut short"},
        {"deep.png", png_with_header_byte(8, 16), "16-bit samples (the game reads 8-bit pictures)"},
        {"wide.png", png_with_header_byte(1, 0x80), "a header that gives 8388610 x 2 pixels (the game reads at most "
                                                    "16384 on a side and 16777216 in all)"},
        {"text_first.png", text_first, "no picture the reader can make of it"},
        {"whole.jp2", whole_jp2(), ""},
        {"start_code.jp2", Bytes{0xFF, 0x4F, 0xFF, 0x51}, "too short to be a JPEG 2000 picture (4 bytes)"},
        {"junk.png", Bytes(10, 'j'), "not a PNG file"},
        {"abc.png", Bytes{'a', 'b', 'c'}, "too short to be a PNG (3 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_file_fault(write(c.name, c.bytes).c_str()), c.fault) << c.name;
    EXPECT_EQ(picture_file_fault((dir / "none.png").string().c_str()), "missing");
    EXPECT_EQ(picture_file_fault((dir / "folder.png").string().c_str()), "a folder, not a file");
}

// A picture without pixels is said with why and what the game does instead;
// a PNG read in part is said as drawn in part; whole files, and JPEG 2000
// files that gave pixels, are not said.
TEST_F(PictureCheck, ReportsSayWhyAndWhatIsDoneInstead)
{
    Bytes bad_end = whole_png();
    bad_end.back() ^= 1;
    Bytes bad_jp2 = whole_jp2();
    bad_jp2.resize(bad_jp2.size() - 2);  // no end of codestream marker
    const std::string missing = (dir / "none.png").string();
    const std::string damaged = write("bad_end.png", bad_end);
    const std::string drawn = write("drawn.png", bad_end);
    const std::string whole = write("whole.png", whole_png());
    const std::string jp2 = write("bad.jp2", bad_jp2);
    const std::string empty = write("empty.png", whole_png());
    const std::string end_at = std::to_string(bad_end.size() - 12);
    testing::internal::CaptureStderr();
    picture_report(missing, false, "not drawn");
    picture_report(damaged, false, "left out");
    picture_report(drawn, true, "not drawn");
    picture_report(whole, true, "not drawn");
    picture_report(jp2, true, "not drawn");
    picture_report(empty, false, "not drawn");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              missing + ": missing: not drawn\n" + damaged + ": chunk IEND at byte " + end_at +
                  " fails its CRC: left out\n" + drawn + ": chunk IEND at byte " + end_at +
                  " fails its CRC: drawn in part\n" + empty + ": no picture can be made of it: not drawn\n");
}

// The report on a PNG file that gave pixels checks its chunks and does not
// decode the picture again. Every PNG decode sets the decoder's output limit
// before its stream: a limit left as the test set it is a report that decoded
// nothing; the full check, which decodes, shows that the limit tells.
TEST_F(PictureCheck, APictureThatGavePixelsIsNotDecodedAgainToBeReported)
{
    constexpr unsigned UNTOUCHED = 123456789;
    Bytes bad_end = whole_png();
    bad_end.back() ^= 1;
    const std::string whole = write("whole.png", whole_png());
    const std::string drawn = write("drawn.png", bad_end);
    testing::internal::CaptureStderr();
    for (const std::string& file : {whole, drawn}) {
        g_inflate_limit = UNTOUCHED;
        picture_report(file, true, "not drawn");
        EXPECT_EQ(g_inflate_limit, UNTOUCHED) << file << " was decoded again";
    }
    testing::internal::GetCapturedStderr();
    g_inflate_limit = UNTOUCHED;
    EXPECT_EQ(picture_file_fault(whole.c_str()), "");
    EXPECT_NE(g_inflate_limit, UNTOUCHED) << "a decode leaves the limit as it was: the check above tells nothing";
}

}  // namespace
