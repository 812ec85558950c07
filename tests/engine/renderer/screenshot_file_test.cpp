#include "engine/renderer_log.h"
#include "engine/screenshot_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class ScreenshotFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("renderer_shot_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string prefix() const { return (dir / "shot").string(); }
    void touch(const std::string& path) const { std::ofstream(path) << "x"; }
    static std::vector<uint8_t> read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(ScreenshotFile, NameTakesFirstGap)
{
    char name[512];
    ASSERT_EQ(screenshot_next_name(prefix().c_str(), name, sizeof name), 0);
    EXPECT_EQ(std::string(name), prefix() + "0000.tga");
    touch(prefix() + "0000.tga");
    touch(prefix() + "0001.tga");
    touch(prefix() + "0002.tga");
    fs::remove(prefix() + "0001.tga");
    ASSERT_EQ(screenshot_next_name(prefix().c_str(), name, sizeof name), 0);
    EXPECT_EQ(std::string(name), prefix() + "0001.tga");
}

TEST_F(ScreenshotFile, NumbersFromOneThousandAreUnpadded)
{
    char name[512];
    for (int n = 0; n < 1000; ++n) {
        snprintf(name, sizeof name, "%s%04d.tga", prefix().c_str(), n);
        touch(name);
    }
    ASSERT_EQ(screenshot_next_name(prefix().c_str(), name, sizeof name), 0);
    EXPECT_EQ(std::string(name), prefix() + "1000.tga");
    char small[8];
    EXPECT_EQ(screenshot_next_name("averylongprefix", small, sizeof small), -1);
}

TEST(ScreenshotConvert, FormatsToRgb)
{
    const uint8_t r5g6b5[] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00};           // red, green, blue
    const uint8_t x1r5g5b5[] = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00};
    const uint8_t x8r8g8b8[] = {0x30, 0x20, 0x10, 0xAA, 0x01, 0x02, 0x03, 0xBB};
    uint8_t rgb[9];
    screenshot_convert_row(ScreenPixelFormat::R5G6B5, r5g6b5, 3, rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 9), (std::vector<uint8_t>{248, 0, 0, 0, 252, 0, 0, 0, 248}));
    screenshot_convert_row(ScreenPixelFormat::X1R5G5B5, x1r5g5b5, 3, rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 9), (std::vector<uint8_t>{248, 0, 0, 0, 248, 0, 0, 0, 248}));
    screenshot_convert_row(ScreenPixelFormat::X8R8G8B8, x8r8g8b8, 2, rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x03, 0x02, 0x01}));
}

// Viewers that store rows as the file holds them (ImageMagick keeps the
// origin as a tag) show the picture the right way up only when the file's
// first row is the top one.
TEST_F(ScreenshotFile, TgaIsTopDownBgrWithTopLeftOrigin)
{
    // 2 x 2: top row red, blue; bottom row green, white.
    const uint8_t rgb[] = {248, 0, 0, 0, 0, 248, 0, 252, 0, 255, 255, 255};
    std::string path = prefix() + ".tga";
    std::string real_path;
    ASSERT_EQ(screenshot_write_tga(path.c_str(), rgb, 2, 2, &real_path), 0);
    EXPECT_EQ(real_path, path);
    std::vector<uint8_t> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20,
                                     0, 0, 248, 248, 0, 0, 0, 252, 0, 255, 255, 255};
    EXPECT_EQ(read(path), expected);
    EXPECT_EQ(screenshot_write_tga((dir / "missing" / "x.tga").string().c_str(), rgb, 2, 2, &real_path), ENOENT);
    // A capture never replaces what has its name.
    EXPECT_EQ(screenshot_write_tga(path.c_str(), rgb, 1, 1, &real_path), EEXIST);
    EXPECT_EQ(read(path), expected);
}

// Names taken in any form (a folder, a dangling link, a named pipe) are
// passed over: the capture goes to the first name that holds nothing.
TEST_F(ScreenshotFile, CaptureSkipsNamesTakenInAnyForm)
{
    fs::create_directory(prefix() + "0000.tga");
    fs::create_symlink(dir / "nowhere", prefix() + "0001.tga");
    ASSERT_EQ(mkfifo((prefix() + "0002.tga").c_str(), 0644), 0);
    const uint8_t rgb[] = {1, 2, 3};
    ASSERT_EQ(screenshot_save(prefix().c_str(), rgb, 1, 1), 0);
    EXPECT_EQ(read(prefix() + "0003.tga").size(), 18u + 3u);
    EXPECT_TRUE(fs::is_directory(prefix() + "0000.tga"));
    EXPECT_TRUE(fs::is_symlink(prefix() + "0001.tga"));
    EXPECT_TRUE(fs::is_fifo(prefix() + "0002.tga"));
}

// A disk that fills during the capture (a file size limit stands for it, in
// a child): no file is left, neither cut short nor empty, and only the first
// failure of the process is said, with the real path and why.
TEST_F(ScreenshotFile, CaptureThatCannotBeWrittenLeavesNothingAndIsSaidOnce)
{
    const std::string said = (dir / "said.txt").string();
    const std::string captures = (dir / "Captures").string();
    fs::create_directory(captures);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDERR_FILENO);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        std::vector<uint8_t> rgb(100 * 100 * 3, 0x80);
        const std::string shots = captures + "/shot";
        int failed = 0;
        for (int capture = 0; capture < 3; capture++)
            failed += screenshot_save(shots.c_str(), rgb.data(), 100, 100) == -1;
        _exit(failed);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_TRUE(fs::is_empty(captures));
    const std::vector<uint8_t> message = read(said);
    EXPECT_EQ(std::string(message.begin(), message.end()),
              "Cannot save the screenshot " + captures + "/shot0000.tga: " + strerror(EFBIG) +
                  "; later failures this run are not said\n");
}

TEST_F(ScreenshotFile, LogTruncatesOnceThenAppends)
{
    fs::path old = fs::current_path();
    fs::current_path(dir);
    std::ofstream("lib3d_log.txt") << "stale\n";
    g_renderer_log_fresh = 1;
    g_renderer_log_enabled = 0;
    renderer_trace("skipped");
    EXPECT_EQ(read("lib3d_log.txt").size(), 6u);
    g_renderer_log_enabled = 1;
    renderer_trace("first");
    renderer_log("second");
    g_renderer_log_enabled = 0;
    std::vector<uint8_t> text = read("lib3d_log.txt");
    fs::current_path(old);
    EXPECT_EQ(std::string(text.begin(), text.end()), "first\nsecond\n");
}
