#include "platform/win32/win_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/win32/folder_scans.h"
#include "tests/platform/win32/odd_entries.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tests/platform/win32/system_call_hook.h"

namespace {

// How many descriptors the process holds open.
size_t open_descriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class WinFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.write("data/Aide0.txt", "help");
        scratch.write("data/scripts/SCRIPTPRINCIPAL.TXT", "main");
        scratch.write("data/gfx/fontes/Font1.png", "png");
        scratch.write("Levels/niveau1.niv", "1");
        scratch.write("Levels/NIVEAU2.NIV", "2");
        scratch.write("Levels/notes.txt", "x");
        scratch.enter();
    }
    ScratchFolder scratch;
};

TEST_F(WinFilesTest, ResolvesComponentsWithoutRegardToCaseAndEitherSeparator)
{
    struct Case {
        const char* asked;
        const char* real;
    } cases[] = {
        {"DATA/AIDE0.TXT", "data/Aide0.txt"},
        {"data\\aide0.txt", "data/Aide0.txt"},
        {".\\Data\\Scripts\\scriptprincipal.txt", "data/scripts/SCRIPTPRINCIPAL.TXT"},
        {"data\\GFX\\FONTES\\font1.PNG", "data/gfx/fontes/Font1.png"},
        {"data//scripts\\\\SCRIPTPRINCIPAL.TXT", "data/scripts/SCRIPTPRINCIPAL.TXT"},
        {"data/missing/AIDE0.TXT", "data/missing/AIDE0.TXT"},
        {"data/New File.TXT", "data/New File.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(win_resolve_path(c.asked), c.real) << c.asked;
}

TEST_F(WinFilesTest, ExactSpellingWinsThenFirstInByteOrder)
{
    scratch.write("dup/ABC.txt", "upper");
    scratch.write("dup/abc.txt", "lower");
    EXPECT_EQ(win_resolve_path("dup/abc.txt"), "dup/abc.txt");
    EXPECT_EQ(win_resolve_path("dup/ABC.txt"), "dup/ABC.txt");
    EXPECT_EQ(win_resolve_path("dup/Abc.TXT"), "dup/ABC.txt");  // 'A' sorts before 'a'
}

TEST_F(WinFilesTest, OpensReadsAndCreatesThroughThePathLayer)
{
    FILE* in = win_fopen("DATA\\AIDE0.TXT", "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(fcntl(fileno(in), F_GETFL) & O_NONBLOCK, 0);  // the stream's reads block as usual
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, in), 4u);
    std::fclose(in);
    EXPECT_STREQ(text, "help");

    // A new file in a folder spelled in another case lands in the existing folder.
    FILE* out = win_fopen("DATA\\Scripts\\New.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(std::filesystem::exists("data/scripts/New.txt"));

    EXPECT_EQ(win_fopen("data/none.txt", "rb"), nullptr);
    EXPECT_EQ(win_path_exists("LEVELS"), 1);
    EXPECT_EQ(win_path_exists("levels\\nothing.niv"), 0);
}

// A program started with its standard input closed gets descriptor 0 for
// the first file it opens: that file opens like any other.
TEST_F(WinFilesTest, AFileOpensOnDescriptorZero)
{
    const int input = dup(0);
    ASSERT_GE(input, 0);
    close(0);
    FILE* in = win_fopen("data/aide0.txt", "rb");
    const int descriptor = in ? fileno(in) : -1;
    char text[8] = {};
    const size_t got = in ? std::fread(text, 1, sizeof text, in) : 0;
    if (in) std::fclose(in);
    dup2(input, 0);
    close(input);
    EXPECT_EQ(descriptor, 0);
    EXPECT_EQ(got, 4u);
}

TEST_F(WinFilesTest, ExactSpellingOpensWithoutScanningFolders)
{
    scratch.write("a/b/c/d/e/Icon.png", "icon");
    struct Case {
        const char* path;
        const char* mode;
        bool scans;
    } cases[] = {
        {"a/b/c/d/e/Icon.png", "rb", false},
        {"a\\b\\c\\d\\e\\Icon.png", "rb", false},
        {"a/b/c/d/e/Icon.png", "ab", false},
        {"A/B/c/d/e/icon.PNG", "rb", true},
        {"a/b/c/d/e/New.png", "wb", true},  // a new file: its folders are still resolved
    };
    for (const Case& c : cases) {
        g_folder_scans = 0;
        FILE* f = win_fopen(c.path, c.mode);
        ASSERT_NE(f, nullptr) << c.path;
        std::fclose(f);
        EXPECT_EQ(g_folder_scans > 0, c.scans) << c.path << " " << c.mode;
    }
    // A new file whose name exists in another case is not created beside it.
    scratch.write("a/Save.dat", "old");
    FILE* f = win_fopen("a/SAVE.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_FALSE(std::filesystem::exists("a/SAVE.DAT") && std::filesystem::exists("a/Save.dat"));
}

// A folder, a FIFO with no writer, a device, a socket and a link loop in a
// file's place: every open mode refuses them at once, as for a missing file,
// and says which.
TEST_F(WinFilesTest, OnlyRegularFilesOpenAndNothingWaits)
{
    std::filesystem::create_directories("data/folder.png");
    ASSERT_EQ(mkfifo("data/fifo.txt", 0600), 0);
    ASSERT_EQ(mkfifo("data/Written.txt", 0600), 0);
    ASSERT_TRUE(make_socket("data/Socket.png"));
    ASSERT_TRUE(make_link_loop("data/loop.niv"));
    ASSERT_TRUE(make_device_link("data/zero.3d", "/dev/zero"));
    struct Case {
        const char* path;
        const char* mode;
        int error;
        const char* fault;
    } cases[] = {
        {"data/folder.png", "rb", EISDIR, "a folder, not a file"},
        {"DATA\\FOLDER.PNG", "rb", EISDIR, "a folder, not a file"},
        {"data/fifo.txt", "rb", EINVAL, "not a regular file (a FIFO or a device)"},
        {"data/FIFO.TXT", "r", EINVAL, "not a regular file (a FIFO or a device)"},
        {"/dev/null", "rb", EINVAL, "not a regular file (a FIFO or a device)"},
        {"data/zero.3d", "rb", EINVAL, "not a regular file (a FIFO or a device)"},
        {"data/written.txt", "wb", EINVAL, nullptr},  // a FIFO no one reads
        {"data/socket.png", "rb", ENXIO, "a socket, not a file"},
        {"data/Socket.png", "r+b", ENXIO, nullptr},
        {"data/loop.niv", "rb", ELOOP, "a link that leads round in a loop, not a file"},
        {"data/folder.png", "ab", EISDIR, nullptr},
        {"data/none.txt", "rb", ENOENT, "missing"},
    };
    alarm(10);  // an open that waits for a FIFO's writer ends the test
    const size_t descriptors = open_descriptors();
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(win_fopen(c.path, c.mode), nullptr) << c.path << " " << c.mode;
        EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
        if (c.fault) {
            EXPECT_EQ(win_read_fault(c.path), c.fault) << c.path;
        }
    }
    EXPECT_EQ(win_read_fault("data/Aide0.txt"), "");
    std::vector<uint8_t> bytes{1};
    EXPECT_FALSE(win_read_file("data/fifo.txt", bytes, 100));
    EXPECT_TRUE(bytes.empty());
    std::string fault;
    for (const char* path : {"data/folder.png", "data/socket.png", "data/loop.niv", "data/zero.3d"}) {
        EXPECT_FALSE(win_read_file(path, bytes, 100, &fault)) << path;
        EXPECT_EQ(fault, win_read_fault(path)) << path;
    }
    alarm(0);
    EXPECT_EQ(open_descriptors(), descriptors);  // nothing refused or asked about is left open
}

TEST_F(WinFilesTest, WholeFilesAreReadUpToTheirLimit)
{
    const std::string big(200000, 'x');
    scratch.write("data/big.bin", big);
    scratch.write("data/empty.bin", "");
    scratch.write("data/mb.bin", std::string((size_t(1) << 20) + 1, 'm'));
    constexpr size_t MB = size_t(1) << 20;
    struct Case {
        const char* path;
        size_t limit;
        bool read;
        size_t size;
        const char* fault;
    } cases[] = {
        {"data/big.bin", 200000, true, 200000, ""},  // exactly the limit
        {"DATA/BIG.BIN", 1000000, true, 200000, ""},
        {"data/big.bin", 199999, false, 0, "larger than 199999 bytes"},
        {"data/big.bin", 0, false, 0, "larger than 0 bytes"},
        {"data/mb.bin", MB, false, 0, "larger than 1 MB"},
        {"data/mb.bin", MB - 1, false, 0, "larger than 1048575 bytes"},
        {"data/empty.bin", 0, true, 0, ""},
        {"data/none.bin", 100, false, 0, "missing"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes{9};
        std::string fault;
        EXPECT_EQ(win_read_file(c.path, bytes, c.limit, &fault), c.read) << c.path << " " << c.limit;
        EXPECT_EQ(bytes.size(), c.size) << c.path << " " << c.limit;
        EXPECT_EQ(fault, c.fault) << c.path << " " << c.limit;
        if (c.size) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
        }
    }
    // 10 GB that take no room on the disk: larger than any limit, said at
    // once, and the file closed.
    scratch.write("data/sparse.bin", big);
    std::filesystem::resize_file(scratch.path() + "/data/sparse.bin", uintmax_t(10) << 30);
    const auto open_files = [] {
        const std::filesystem::directory_iterator fds("/proc/self/fd");
        return std::distance(begin(fds), end(fds));
    };
    const auto opened_before = open_files();
    for (const size_t limit : {size_t(64) << 20, size_t(199999)}) {
        std::vector<uint8_t> bytes{9};
        std::string fault;
        EXPECT_FALSE(win_read_file("data/sparse.bin", bytes, limit, &fault)) << limit;
        EXPECT_TRUE(bytes.empty()) << limit;
        EXPECT_EQ(fault, limit == 199999 ? "larger than 199999 bytes" : "larger than 64 MB");
    }
    EXPECT_EQ(open_files(), opened_before);
    // The file system gives this file's size as 0: the reading still goes to
    // its real end.
    std::vector<uint8_t> status;
    ASSERT_TRUE(win_read_file("/proc/self/status", status, 1 << 20));
    const std::string text(status.begin(), status.end());
    EXPECT_EQ(text.compare(0, 5, "Name:"), 0) << text;
    EXPECT_NE(text.find("\nVmRSS:"), std::string::npos) << text;
}

// A file read through a file system that lets a signal cut a read short (a
// network or FUSE one), and that grows after its size was taken: the first
// read fails with EINTR before it takes anything, the next takes half of
// what it asks for, and the file is still read whole, to its real end.
TEST_F(WinFilesTest, InterruptedAndShortReadsGoOnToTheRealEnd)
{
    std::string first, grown;
    for (int n = 0; first.size() < 100000; n++) first += std::to_string(n) + ' ';
    for (int n = 0; grown.size() < 300000; n++) grown += std::to_string(n) + ',';
    scratch.write("data/level.niv", first);
    const std::string real = scratch.path() + "/data/level.niv";
    enum { WHOLE, NOT_READ, NOT_WHOLE, NOT_CUT };
    std::atomic<int> reads_of_the_file{0};
    const int outcome = run_with_system_call_hook(
        {__NR_read},
        [&](const seccomp_data& call) -> long long {
            const int fd = int(call.args[0]);
            if (system_call_hook_open_path(call.args[0]) != real) return SYSTEM_CALL_RUNS;
            switch (reads_of_the_file++) {
            case 0:
                std::ofstream(real, std::ios::app) << grown;
                return -EINTR;
            case 1: {
                const ssize_t got = pread(fd, reinterpret_cast<void*>(call.args[1]), call.args[2] / 2,
                                          lseek(fd, 0, SEEK_CUR));
                lseek(fd, got, SEEK_CUR);
                return got;
            }
            default:
                return SYSTEM_CALL_RUNS;
            }
        },
        [&] {
            std::vector<uint8_t> bytes;
            if (!win_read_file("DATA/LEVEL.NIV", bytes, 1 << 20)) return int(NOT_READ);
            if (std::string(bytes.begin(), bytes.end()) != first + grown) return int(NOT_WHOLE);
            return reads_of_the_file.load() > 2 ? int(WHOLE) : int(NOT_CUT);
        });
    EXPECT_EQ(outcome, WHOLE);
}

// What the open observer was told, in order.
std::vector<std::pair<std::string, bool>> g_reads;

void record_read(const std::string& real_path, bool exists) { g_reads.emplace_back(real_path, exists); }

TEST_F(WinFilesTest, TheOpenObserverHearsOfEveryReadAndOnlyOfReads)
{
    g_reads.clear();
    win_files_set_open_observer(record_read);
    for (const char* path : {"DATA\\AIDE0.TXT", "data/none.txt", "data/scripts/SCRIPTPRINCIPAL.TXT"})
        if (FILE* f = win_fopen(path, "rb")) std::fclose(f);
    FILE* out = win_fopen("data/written.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_EQ(win_resolve_read_path("data\\GFX\\fontes\\FONT1.PNG"), "data/gfx/fontes/Font1.png");
    EXPECT_EQ(win_path_exists("data/Aide0.txt"), 1);  // a test of existence reads nothing
    win_files_set_open_observer(nullptr);
    if (FILE* f = win_fopen("data/Aide0.txt", "rb")) std::fclose(f);

    const std::vector<std::pair<std::string, bool>> expected = {
        {"data/Aide0.txt", true},
        {"data/none.txt", false},
        {"data/scripts/SCRIPTPRINCIPAL.TXT", true},
        {"data/gfx/fontes/Font1.png", true},
    };
    EXPECT_EQ(g_reads, expected);
}

TEST_F(WinFilesTest, FoldersAreCreatedAndEntered)
{
    EXPECT_EQ(win_mkdir("Saves"), 0);
    EXPECT_EQ(win_mkdir("SAVES"), -1);  // exists already
    EXPECT_EQ(win_chdir("saves"), 0);
    EXPECT_EQ(std::filesystem::path(win_getcwd()).filename(), "Saves");
    EXPECT_EQ(win_chdir(".."), 0);
    EXPECT_EQ(win_chdir("no such folder"), -1);
}

TEST_F(WinFilesTest, ListsMatchingEntriesInByteOrder)
{
    auto names = [](const std::vector<WinFindEntry>& entries) {
        std::vector<std::string> out;
        for (const WinFindEntry& e : entries) out.push_back(e.name);
        return out;
    };
    EXPECT_EQ(names(win_find_files("levels\\*.niv")), (std::vector<std::string>{"NIVEAU2.NIV", "niveau1.niv"}));
    EXPECT_EQ(names(win_find_files("LEVELS/niveau?.NIV")),
              (std::vector<std::string>{"NIVEAU2.NIV", "niveau1.niv"}));
    EXPECT_EQ(win_find_files("Levels\\*.*").size(), 3u);
    EXPECT_TRUE(win_find_files("nowhere\\*.niv").empty());
    std::vector<WinFindEntry> top = win_find_files("*");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, "Levels");
    EXPECT_TRUE(top[0].is_directory);
}

// A path named as spelled, to name a file whose look-up the disk holds: the
// real path the path layer gives wherever the disk spells each component
// so, the spelling given elsewhere, found without a call to the disk (no
// drive folder made either).
TEST_F(WinFilesTest, ASpelledPathIsFoundWithoutTheDisk)
{
    const std::string drives = scratch.path() + "/drives";
    win_set_drive_root(drives.c_str());
    struct Case {
        const char* asked;
        std::string spelled;
    } cases[] = {
        {"", "."},
        {".\\data\\Aide0.txt", "data/Aide0.txt"},
        {"data//scripts\\\\SCRIPTPRINCIPAL.TXT", "data/scripts/SCRIPTPRINCIPAL.TXT"},
        {"DATA/AIDE0.TXT", "DATA/AIDE0.TXT"},  // the disk spells it data/Aide0.txt
        {"/a/../b", "/a/../b"},
        {"C:\\QEV Games\\Saves\\config.txt", drives + "/c/QEV Games/Saves/config.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(win_spelled_path(c.asked), c.spelled) << c.asked;
    static int calls = 0;
    const int made = run_with_system_call_hook(
        {__NR_newfstatat, __NR_statx, __NR_openat, __NR_getdents64, __NR_readlink, __NR_mkdir, __NR_mkdirat},
        [](const seccomp_data&) -> long long {
            calls++;
            return SYSTEM_CALL_RUNS;
        },
        [] {
            win_spelled_path("C:\\QEV Games\\Saves\\config.txt");
            return calls;
        });
    EXPECT_EQ(made, 0) << "calls to the disk made";
    EXPECT_FALSE(std::filesystem::exists(drives));
    win_set_drive_root(nullptr);
}

TEST_F(WinFilesTest, DrivePathsLiveUnderTheDriveRoot)
{
    win_set_drive_root((scratch.path() + "/drives").c_str());
    EXPECT_EQ(win_mkdir("c:/QEV Games"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() + "/drives/c/QEV Games"));
    EXPECT_EQ(win_path_exists("C:\\qev games"), 1);
    win_set_drive_root(nullptr);
}

}  // namespace
