#include "engine/renderer_log.h"
#include "engine/screenshot_file.h"
#include "platform/window/process_streams.h"
#include "tests/platform/win32/folder_scans.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
    EXPECT_EQ(screenshot_next_name(prefix().c_str()), prefix() + "0000.tga");
    touch(prefix() + "0000.tga");
    touch(prefix() + "0001.tga");
    touch(prefix() + "0002.tga");
    fs::remove(prefix() + "0001.tga");
    EXPECT_EQ(screenshot_next_name(prefix().c_str()), prefix() + "0001.tga");
    // A prefix of the path layer: its folder in another case, or none (the
    // current folder).
    fs::create_directory(dir / "Captures");
    touch((dir / "Captures" / "SHOT0000.TGA").string());
    EXPECT_EQ(screenshot_next_name((dir / "CAPTURES\\shot").c_str()), (dir / "Captures" / "shot0001.tga").string());
    const fs::path old = fs::current_path();
    fs::current_path(dir / "Captures");
    EXPECT_EQ(screenshot_next_name("Shot"), "Shot0001.tga");
    fs::current_path(old);
}

TEST_F(ScreenshotFile, NumbersFromOneThousandAreUnpadded)
{
    char name[512];
    for (int n = 0; n < 1000; ++n) {
        snprintf(name, sizeof name, "%s%04d.tga", prefix().c_str(), n);
        touch(name);
    }
    EXPECT_EQ(screenshot_next_name(prefix().c_str()), prefix() + "1000.tga");
}

// A captures folder copied from a disk that ignores case holds its captures
// named in another case: they are passed over as the names they match, and
// the capture lists the folder once, not once for each name it tries.
TEST_F(ScreenshotFile, CaptureListsTheFolderOnceWhateverTheCaseOfItsNames)
{
    constexpr int TAKEN = 40;
    char name[512];
    for (int n = 0; n < TAKEN; ++n) {
        snprintf(name, sizeof name, n % 3 == 0 ? "%s/QUIZ%04d.TGA" : n % 3 == 1 ? "%s/Quiz%04d.tga" : "%s/quiz%04d.tga",
                 dir.c_str(), n);
        touch(name);
    }
    const uint8_t rgb[] = {1, 2, 3};
    g_folder_scans = 0;
    ASSERT_EQ(screenshot_save((dir / "quiz").c_str(), rgb, 1, 1), 0);
    EXPECT_EQ(g_folder_scans, 1);
    EXPECT_EQ(read((dir / "quiz0040.tga").string()).size(), 18u + 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), TAKEN + 1);
}

// What a stopped capture left (a kill in its write) goes at the next start:
// files of exactly the names its temporaries take, that no running copy is
// writing. Each file dates from two days ago unless said.
TEST_F(ScreenshotFile, StartRemovesOnlyWhatStoppedCapturesLeft)
{
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {".shot0000.tga.tmp-Ab12Cd", true},
        {".shot0419.tga.tmp-x9Y8z7", true},
        {".shot10000.tga.tmp-Ab12Cd", true},
        {".shot000.tga.tmp-Ab12Cd", false},
        {".shot00001.tga.tmp-Ab12Cd", false},
        {".shot01234.tga.tmp-Ab12Cd", false},
        {".shot0000.TGA.tmp-Ab12Cd", false},
        {".SHOT0000.tga.tmp-Ab12Cd", false},
        {".shot00a0.tga.tmp-Ab12Cd", false},
        {".shot0000.png.tmp-Ab12Cd", false},
        {".shot.tga.tmp-Ab12Cd", false},
        {".other0000.tga.tmp-Ab12Cd", false},
        {".shot0000.tga.tmp-Ab12C", false},
        {".shot0000.tga.tmp-Ab-2Cd", false},
        {"shot0000.tga.tmp-Ab12Cd", false},
        {"shot0000.tga", false},
        {".shot0000.tga.swp", false},
    };
    const timespec two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    for (const Case& c : cases) {
        touch((dir / c.name).string());
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / c.name).c_str(), two_days_ago, 0), 0);
    }
    // A capture still being written: its writer holds the lock.
    touch((dir / ".shot0001.tga.tmp-Locked").string());
    const int live = open((dir / ".shot0001.tga.tmp-Locked").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    timespec run_start;
    clock_gettime(CLOCK_REALTIME, &run_start);
    EXPECT_EQ(screenshot_remove_stale(prefix().c_str(), run_start), 3);
    close(live);
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / ".shot0001.tga.tmp-Locked"));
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
    ASSERT_EQ(screenshot_write_tga(path, rgb, 2, 2), 0);
    std::vector<uint8_t> expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20,
                                     0, 0, 248, 248, 0, 0, 0, 252, 0, 255, 255, 255};
    EXPECT_EQ(read(path), expected);
    EXPECT_EQ(screenshot_write_tga((dir / "missing" / "x.tga").string(), rgb, 2, 2), ENOENT);
    // A capture never replaces what has its name.
    EXPECT_EQ(screenshot_write_tga(path, rgb, 1, 1), EEXIST);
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

// A disk that fills during the capture, or a file size limit (`ulimit -f`)
// the program was started under, in a child prepared as the program is: no
// file is left, neither cut short nor empty, only the first failure of the
// process is said, with the real path and why, and the program goes on.
TEST_F(ScreenshotFile, CaptureThatCannotBeWrittenLeavesNothingAndIsSaidOnce)
{
    const std::string said = (dir / "said.txt").string();
    const std::string captures = (dir / "Captures").string();
    fs::create_directory(captures);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDERR_FILENO);
        process_streams_prepare();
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
