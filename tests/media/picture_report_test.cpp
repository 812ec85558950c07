// What is said of a picture file that gives no picture: the file layer's
// reason for what is no file it can read, else the fault in the words of the
// format the file's name gives it.
#include "media/picture_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "media/jp2_read.h"
#include "tests/platform/win32/odd_entries.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

TEST(PictureReport, EachDamageIsSaidInTheFormatsOwnWords)
{
    ScratchFolder scratch;
    const std::string folder = scratch.path() + "/";
    const std::string seeds = std::string(GAME_SOURCE_DIR) + "/fuzz/media/seeds/";
    std::filesystem::copy_file(seeds + "png/rgb.png", folder + "good.png");
    std::filesystem::copy_file(seeds + "jp2/rgba.jp2", folder + "good.jp2");
    for (const char* name : {"empty.png", "empty.jp2"}) scratch.write(name, "");
    scratch.write("one.png", "\x89");
    scratch.write("one.jp2", "\xff");
    scratch.write("seven.png", std::string("\x89PNG\r\n\x1a", 7));
    scratch.write("signature.png", std::string("\x89PNG\r\n\x1a\n", 8));
    scratch.write("39.jp2", std::string(39, '\xff'));
    // The codestream's start, then a size segment of zeros.
    scratch.write("40.jp2", std::string("\xff\x4f\xff\x51", 4) + std::string(36, '\0'));
    std::filesystem::create_directory(folder + "folder.png");
    ASSERT_TRUE(make_socket(folder + "socket.png"));
    ASSERT_TRUE(make_link_loop(folder + "loop.jp2"));
    ASSERT_TRUE(make_device_link(folder + "zero.png", "/dev/zero"));
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"good.png", ""},
        {"good.jp2", ""},
        {"empty.png", "empty"},
        {"empty.jp2", "empty"},
        {"one.png", "too short to be a PNG (1 byte)"},
        {"seven.png", "too short to be a PNG (7 bytes)"},
        {"signature.png", "no end chunk: the file is cut short"},
        {"one.jp2", "too short to be a JPEG 2000 picture (1 byte)"},
        {"39.jp2", "too short to be a JPEG 2000 picture (39 bytes)"},
        {"40.jp2", "a size segment whose picture area is empty or outside its tiles"},
        {"folder.png", "a folder, not a file"},
        {"socket.png", "a socket, not a file"},
        {"loop.jp2", "a link that leads round in a loop, not a file"},
        {"zero.png", "not a regular file (a FIFO or a device)"},
        {"missing.png", "missing"},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_file_fault((folder + c.file).c_str()), c.fault) << c.file;
}

// An entry that is there but is no file the readers can take is the one the
// loader finds, so that what it is gets said, not passed over in silence.
TEST(PictureReport, WhatStandsInAPicturesPlaceIsFoundAndSaid)
{
    ScratchFolder scratch;
    const std::string base = scratch.path() + "/titlemap";
    ASSERT_TRUE(make_socket(base + ".png"));
    scratch.write("titlemap.jp2", "");
    EXPECT_EQ(image_file_found((base + ".jp2").c_str()), base + ".png");
    EXPECT_EQ(image_file_found((scratch.path() + "/none.png").c_str()), "");
    testing::internal::CaptureStderr();
    picture_report(base + ".png", false, "not drawn");
    picture_report(base + ".jp2", false, "not drawn");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              base + ".png: a socket, not a file: not drawn\n" + base + ".jp2: empty: not drawn\n");
}

}  // namespace
