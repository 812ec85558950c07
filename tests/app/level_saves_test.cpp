// The player's levels in the three personal folders: a save killed at any
// step leaves the old level or the new one whole, and the next start removes
// what stopped saves left there, and nothing else anywhere.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/screenshot_file.h"
#include "game/front_end_values.h"
#include "game/level_file.h"
#include "platform/win32/atomic_file.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/system_call_hook.h"

namespace {

namespace fs = std::filesystem;

class LevelSaves : public PlayerFilesFixture {
protected:
    // A game folder of the start folder, made by a first start.
    void SetUp() override
    {
        PlayerFilesFixture::SetUp();
        write("repertoire.ini", "[Path]\nGamePath=Games\\\n");
        init();
        for (int n = 0; n < PERSONAL_DIR_COUNT; n++) personal_[n] = win_resolve_path(g_personal_dirs[n].c_str());
    }

    // A file at `path` last changed two days ago.
    static void plant(const std::string& path, const std::string& contents = "torn")
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << contents;
        const timespec two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), two_days_ago, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    std::string personal_[PERSONAL_DIR_COUNT];
};

// A folder's path as the system names it, without a slash at its end.
std::string without_end_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string block_bytes(const LevelBlock& block)
{
    return std::string(reinterpret_cast<const char*>(&block), LEVEL_FILE_SIZE);
}

// Every system call a level save makes, from the path's resolution to the
// folder's sync.
const std::vector<long> SAVE_CALLS = {
    __NR_openat, __NR_newfstatat, __NR_getdents64, __NR_readlink, __NR_flock,    __NR_fchmod,
    __NR_getrandom, __NR_linkat, __NR_write,     __NR_fsync,    __NR_rename,   __NR_renameat,
    __NR_renameat2, __NR_close,  __NR_unlink,    __NR_unlinkat, __NR_lseek,    __NR_fstat,
};

// A level saved over an old one, and one saved under a new name, killed
// before each system call of the save in turn: the file is the old level (or
// none) or the new one, whole, and the next start leaves nothing else in the
// folder. Among the calls killed are the sync of the temporary, before the
// rename, and the sync of the folder, after it.
TEST_F(LevelSaves, ASaveKilledAtEveryStepLeavesAWholeLevelAndTheNextStartNothingElse)
{
    // Which call a step was killed at, told from the child: 'S' the sync of
    // the folder, 's' that of a file (the temporary), 'r' a rename, '.' any other.
    char* const killed_at =
        static_cast<char*>(mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(killed_at, MAP_FAILED);
    const auto kind_of = [&](const seccomp_data& call) {
        if (call.nr == __NR_fsync)
            return system_call_hook_open_path(call.args[0]) == without_end_slash(personal_[0]) ? 'S' : 's';
        const bool rename = call.nr == __NR_rename || call.nr == __NR_renameat || call.nr == __NR_renameat2;
        return rename ? 'r' : '.';
    };
    auto old_level = std::make_unique<LevelBlock>();
    auto new_level = std::make_unique<LevelBlock>();
    old_level->boss = 1;
    new_level->boss = 2;
    new_level->spawn_count = 3;
    const std::string level = personal_[0] + "/LEVEL1.niv";
    const struct {
        const char* name;
        bool old_one;
        AtomicPut how;
    } cases[] = {{"replacing a level", true, AtomicPut::Replace}, {"a new level", false, AtomicPut::KeepExisting}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string killed;
        int step = 0;
        for (;; step++) {
            fs::remove(level);
            if (c.old_one) std::ofstream(level, std::ios::binary) << block_bytes(*old_level);
            int calls = 0;
            const int status = run_with_system_call_hook(
                SAVE_CALLS,
                [&](const seccomp_data& call) -> long long {
                    if (calls++ == step) {
                        *killed_at = kind_of(call);
                        kill(getpid(), SIGKILL);
                    }
                    return SYSTEM_CALL_RUNS;
                },
                [&] { return level_file_write((g_personal_dirs[0] + "LEVEL1.niv").c_str(), *new_level, c.how); });
            const bool saved = status == 0;
            ASSERT_TRUE(saved || status == 128 + SIGKILL) << "step " << step << ": status " << status;
            const std::string left = fs::exists(level) ? file_bytes(level) : std::string("(none)");
            if (saved) {
                EXPECT_EQ(left, block_bytes(*new_level));
            }
            EXPECT_TRUE(left == block_bytes(*new_level) || left == (c.old_one ? block_bytes(*old_level) : "(none)"))
                << "step " << step << ": " << left.size() << " bytes";
            init();  // the next start
            for (const auto& entry : fs::directory_iterator(personal_[0]))
                EXPECT_EQ(entry.path().filename(), "LEVEL1.niv") << "step " << step;
            if (saved) break;
            killed += *killed_at;
        }
        // The save made its temporary, wrote, synced and renamed it.
        EXPECT_GE(step, 8);
        const size_t synced = killed.find('s');
        const size_t renamed = killed.find('r', synced);
        EXPECT_NE(killed.find('S', renamed), std::string::npos)
            << "killed at the temporary's sync, its rename, then the folder's sync: " << killed;
    }
    munmap(killed_at, 1);
}

// What the start removes in the personal folders: only what stopped level
// saves left (the shared writer's temporaries of levels, and exactly the
// "NAME.niv.saving" of earlier versions), also beside the level a link
// leads to; never a player's file, one still being written, one changed
// since the start began, or another program's temporary. Every file dates
// from two days ago unless said.
TEST_F(LevelSaves, StartRemovesOnlyWhatStoppedLevelSavesLeft)
{
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {".LEVEL1.niv.tmp-Ab12Cd", true},
        {".MY LEVEL.NIV.tmp-x9Y8z7", true},
        {"LEVEL1.niv.saving", true},
        {"MY LEVEL.NIV.saving", true},
        {".Z.niv.tmp-Ab12Cd", true},
        {"Z.niv.saving", true},
        {"LEVEL1.niv", false},
        {"LEVEL1.niv.bak", false},
        {"x.niv.saving.bak", false},
        {".saving", false},
        {".niv.saving", false},
        {"LEVEL1.saving", false},
        {"LEVEL1.niv.SAVING", false},
        {"LEVEL1.niv.saving2", false},
        {"LEVEL1.nivsaving", false},
        {"LEVEL1.niv.tmp-Ab12Cd", false},
        {".LEVEL1.niv.tmp-Ab12C", false},
        {".LEVEL1.niv.tmp-Ab12Cde", false},
        {"..niv.tmp-Ab12Cd", false},
        {".notes.txt.tmp-Ab12Cd", false},
        {".config.txt.tmp-Ab12Cd", false},
    };
    for (int n = 0; n < PERSONAL_DIR_COUNT; n++)
        for (const auto& c : cases) plant(personal_[n] + "/" + c.name, c.name);
    // Of the program's patterns, but a folder, a link to a level, and a save
    // still being written (its writer holds the lock).
    fs::create_directories(personal_[0] + "/A.niv.saving");
    fs::create_symlink("LEVEL1.niv", personal_[0] + "/B.niv.saving");
    plant(personal_[0] + "/.LEVEL2.niv.tmp-Locked", "live");
    const int live = open((personal_[0] + "/.LEVEL2.niv.tmp-Locked").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    // A level kept as a link into another folder: its saves' temporaries are there.
    const std::string elsewhere = scratch_.path() + "/elsewhere/";
    plant(elsewhere + "mine.niv", "level");
    plant(elsewhere + ".mine.niv.tmp-Ab12Cd");
    plant(elsewhere + ".other.niv.tmp-Ab12Cd");
    plant(elsewhere + "other.niv.saving");
    fs::create_symlink(elsewhere + "mine.niv", personal_[1] + "/LINKED.niv");
    // A temporary that no lock holds but that was changed after the start
    // took its time: changed as the start opens the folder to clean it.
    const std::string fresh = personal_[0] + "/.LEVEL3.niv.tmp-Fresh1";
    plant(fresh, "fresh");
    const int status = run_with_system_call_hook(
        {__NR_openat},
        [&](const seccomp_data& call) -> long long {
            if (without_end_slash(reinterpret_cast<const char*>(call.args[1])) == without_end_slash(personal_[0])) {
                timespec now[2];
                clock_gettime(CLOCK_REALTIME, &now[0]);
                now[1] = now[0];
                utimensat(AT_FDCWD, fresh.c_str(), now, 0);
            }
            return SYSTEM_CALL_RUNS;
        },
        [&] {
            init();
            return 0;
        });
    ASSERT_EQ(status, 0);
    close(live);
    EXPECT_EQ(file_bytes(fresh), "fresh");
    for (int n = 0; n < PERSONAL_DIR_COUNT; n++)
        for (const auto& c : cases)
            EXPECT_EQ(fs::exists(personal_[n] + "/" + c.name), !c.removed) << personal_[n] << "/" << c.name;
    EXPECT_TRUE(fs::is_directory(personal_[0] + "/A.niv.saving"));
    EXPECT_TRUE(fs::is_symlink(personal_[0] + "/B.niv.saving"));
    EXPECT_EQ(file_bytes(personal_[0] + "/.LEVEL2.niv.tmp-Locked"), "live");
    EXPECT_FALSE(fs::exists(elsewhere + ".mine.niv.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(elsewhere + ".other.niv.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(elsewhere + "other.niv.saving"));
    EXPECT_EQ(file_bytes(elsewhere + "mine.niv"), "level");
}

// A folder the game could not make has no path, and an empty path never
// means the folder the program works in (its data folder): files of the
// saves', captures' and levels' patterns there stay through a start whose
// captures folder (or whole game folder) cannot be made, and through the
// clean-ups given empty paths.
TEST_F(LevelSaves, NoCleanUpOutsideAFolderTheGameMade)
{
    const char* const planted[] = {".screenshot0007.tga.tmp-Ab12Cd", ".config.txt.tmp-Ab12Cd",
                                   ".highscores.dat.tmp-Ab12Cd", ".LEVEL1.niv.tmp-Ab12Cd", "LEVEL1.niv.saving"};
    for (const char* name : planted) plant(start_ + "/" + name);
    const struct {
        const char* name;
        std::string ini;
        const char* in_the_way;  // a file where a folder of the game folder goes
    } starts[] = {
        {"no captures folder", "[Path]\nGamePath=Blocked\\\n", "Blocked/Captures"},
        {"no game folder", "[Path]\nGamePath=/proc/no-game-here/\n", nullptr},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        write("repertoire.ini", s.ini);
        if (s.in_the_way) write(s.in_the_way, "in the way");
        testing::internal::CaptureStderr();
        init();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_captures_dir, "");
        for (const char* name : planted) EXPECT_TRUE(fs::exists(start_ + "/" + name)) << name;
    }
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    EXPECT_EQ(atomic_file_remove_stale("", now), 0);
    EXPECT_EQ(atomic_file_remove_stale("config.txt", now), 0);
    EXPECT_EQ(atomic_file_remove_stale_in("", [](const std::string&) { return true; }, now), 0);
    EXPECT_EQ(screenshot_remove_stale("screenshot", now), 0);
    EXPECT_EQ(level_folder_remove_stale("", now), 0);
    for (const char* name : planted) EXPECT_TRUE(fs::exists(start_ + "/" + name)) << name;
}

}  // namespace
