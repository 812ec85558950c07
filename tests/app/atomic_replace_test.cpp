// A writer killed at any moment leaves the old file or the new one whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/atomic_file.h"
#include "game/high_scores.h"
#include "platform/window/process_streams.h"
#include "tests/app/file_events.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/odd_entries.h"
#include "tests/platform/win32/system_call_hook.h"

namespace {

using AtomicReplace = PlayerFilesFixture;

constexpr int ROUNDS = 200;

// Forks a child that calls write(round) with round 0, 1, 0, ... forever and
// kills it after 0-2 ms, ROUNDS times; after each kill the file must be one
// of the two contents.
void kill_while_writing(const std::string& path, const std::function<void(int)>& write,
                        const std::string& first, const std::string& second)
{
    write(0);
    std::mt19937 random(1234);
    for (int round = 0; round < ROUNDS; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0;; n++) write(n & 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2001));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string contents = file_bytes(path);
        ASSERT_TRUE(contents == first || contents == second) << "round " << round << ": " << contents.size();
    }
}

TEST_F(AtomicReplace, KilledScoreWriterLeavesAWholeTable)
{
    g_highscores_path = scratch_.path() + "/highscores.dat";
    std::string tables[2];
    for (int n : {0, 1}) {
        highscores_reset();
        highscores_insert(n, 6000000 + n, "WHOLE");
        highscores_save();
        tables[n] = file_bytes(g_highscores_path);
    }
    ASSERT_EQ(tables[0].size(), HIGH_SCORE_FILE_BYTES);
    kill_while_writing(g_highscores_path, [](int n) {
        highscores_reset();
        highscores_insert(n, 6000000 + n, "WHOLE");
        highscores_save();
    }, tables[0], tables[1]);
}

TEST_F(AtomicReplace, KilledSettingsWriterLeavesAWholeFile)
{
    g_config_path = scratch_.path() + "/config.txt";
    std::string files[2];
    for (int n : {0, 1}) {
        g_setting_volume = n;
        config_write();
        files[n] = file_bytes(g_config_path);
    }
    kill_while_writing(g_config_path, [](int n) {
        g_setting_volume = n;
        config_write();
    }, files[0], files[1]);
}

// Nothing but a regular file is saved over, in the file's place or at the
// end of its link: a folder, a FIFO, a socket or a device there (a node of
// the test's own, where /dev/null would be) is left as it was, the save
// fails, is said with the file and what it is or leads to, and leaves no
// temporary. A folder in the file's place refuses the rename even to root;
// the line names the file where it really is.
TEST_F(AtomicReplace, FailedWriteLeavesNoTemporaryFile)
{
    namespace fs = std::filesystem;
    const std::string saves = drives_ + "/c/saves/";
    const std::string elsewhere = scratch_.path() + "/elsewhere/";
    fs::create_directories(saves);
    const auto leads_to = [](const std::string& end, const std::string& kind) {
        return "it leads to " + end + ", " + kind + ", not a regular file";
    };
    // A device node that cannot be made here leaves its case out, said as the test skips.
    std::string unmade;
    const auto device_made = [&](const std::string& at, mode_t type) {
        const std::string refused = make_device_node(at, type);
        if (!refused.empty()) unmade = refused;
        return refused.empty();
    };
    // Each makes its form at `at` and gives what is said of it, or nothing
    // when it cannot be made.
    struct Case {
        const char* form;
        std::function<std::string(const std::string& at)> make;
    };
    const Case cases[] = {
        {"a folder",
         [&](const std::string& at) {
             fs::create_directory(at);
             std::ofstream(at + "/keep") << "kept";
             return std::string(std::strerror(EISDIR));
         }},
        {"a FIFO",
         [](const std::string& at) {
             EXPECT_EQ(mkfifo(at.c_str(), 0600), 0);
             return std::string("it is a FIFO, not a regular file");
         }},
        {"a socket",
         [](const std::string& at) {
             EXPECT_TRUE(make_socket(at));
             return std::string("it is a socket, not a regular file");
         }},
        {"a link to a folder",
         [&](const std::string& at) {
             fs::create_directory(elsewhere + "folder");
             fs::create_symlink(elsewhere + "folder", at);
             return leads_to(elsewhere + "folder", "a folder");
         }},
        {"a link to a FIFO",
         [&](const std::string& at) {
             EXPECT_EQ(mkfifo((elsewhere + "fifo").c_str(), 0600), 0);
             fs::create_symlink(elsewhere + "fifo", at);
             return leads_to(elsewhere + "fifo", "a FIFO");
         }},
        {"a link to a device",
         [&](const std::string& at) {
             fs::create_symlink(elsewhere + "null", at);
             return device_made(elsewhere + "null", S_IFCHR) ? leads_to(elsewhere + "null", "a character device")
                                                              : std::string();
         }},
        {"a link to a block device",
         [&](const std::string& at) {
             fs::create_symlink(elsewhere + "loop", at);
             return device_made(elsewhere + "loop", S_IFBLK) ? leads_to(elsewhere + "loop", "a block device")
                                                              : std::string();
         }},
    };
    // What the two folders hold, each entry as it is.
    const auto listing = [&] {
        std::vector<std::pair<std::string, std::pair<ino_t, mode_t>>> entries;
        for (const std::string& in : {saves, elsewhere})
            for (const auto& entry : fs::directory_iterator(in))
                entries.emplace_back(entry.path().string(), entry_identity(entry.path().string()));
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    struct Writer {
        const char* file;
        std::string* path;
        int (*save)();
    };
    const Writer writers[] = {{"config.txt", &g_config_path, config_write},
                              {"highscores.dat", &g_highscores_path, highscores_save}};
    for (const Writer& w : writers) {
        *w.path = std::string("C:\\SAVES\\") + w.file;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.file) + ", " + c.form);
            fs::remove_all(saves + w.file);
            fs::remove_all(elsewhere);
            fs::create_directories(elsewhere);
            const std::string said = c.make(saves + w.file);
            if (said.empty()) continue;
            const auto before = listing();
            testing::internal::CaptureStderr();
            EXPECT_EQ(w.save(), -1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot write " + saves + w.file + ": " + said + "\n");
            EXPECT_EQ(listing(), before) << "each entry is left as it was, and nothing is added";
        }
    }
    if (!unmade.empty()) GTEST_SKIP() << unmade;
}

// A save that fails at a regular file, there or at a link's end, is said in
// the system's words against that file, whatever the reason: EINVAL (as a
// file system may give) names no odd entry, nor does a full disk.
TEST_F(AtomicReplace, AFailedSaveOfARegularFileIsSaidInTheSystemsWords)
{
    const std::string file = scratch_.path() + "/scores.dat";
    const std::string link = scratch_.path() + "/link.dat";
    std::ofstream(file) << "kept";
    std::filesystem::create_symlink(file, link);
    const struct {
        std::string saved;
        int error;
    } cases[] = {{file, EINVAL}, {file, ENOSPC}, {link, EINVAL}, {link, ENOSPC}};
    for (const auto& c : cases) {
        const AtomicPutFault fault = atomic_file_put_fault(c.saved, file, c.error);
        EXPECT_EQ(fault.file + ": " + fault.why, file + ": " + std::strerror(c.error)) << c.saved;
    }
}

// config.txt and highscores.dat kept as symbolic links (to a file in
// another folder, by a relative or an absolute path, through two links) are
// saved through them: the links stay, the file at their end gets the new
// bytes and keeps its mode. A link to a file not made yet gets it made; one
// into a missing folder is said and left, nothing written.
TEST_F(AtomicReplace, SavesGoThroughSymbolicLinks)
{
    namespace fs = std::filesystem;
    // The modes hold whatever the umask takes away.
    struct UmaskFor {
        mode_t before;
        ~UmaskFor() { umask(before); }
    } strict{umask(027)};
    const std::string saves = scratch_.path() + "/saves/";
    const std::string kept = scratch_.path() + "/kept/";
    fs::create_directories(saves);
    fs::create_directories(kept);
    g_config_path = saves + "config.txt";
    g_highscores_path = saves + "highscores.dat";
    highscores_reset();
    ASSERT_EQ(highscores_insert(0, 9999999, "LINKED"), 0);
    std::vector<uint8_t> scores(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, scores.data());
    g_setting_volume = 6;
    struct Writer {
        const char* file;
        int (*save)();
        std::string saved;
    };
    const Writer writers[] = {{"config.txt", config_write, config_text()},
                              {"highscores.dat", highscores_save, std::string(scores.begin(), scores.end())}};
    struct Case {
        const char* name;
        std::string link_to;   // what the saves folder's link names
        std::string end;       // the file at the end of the links
        bool end_exists;
        bool saved;
    };
    for (const Writer& w : writers) {
        const std::string end = kept + w.file;
        const Case cases[] = {
            {"relative link", std::string("../kept/") + w.file, end, true, true},
            {"absolute link", end, end, true, true},
            {"link to a link", saves + w.file + ".second", end, true, true},
            {"dangling link", end, end, false, true},
            {"link into a missing folder", kept + "gone/" + w.file, kept + "gone/" + w.file, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.file) + ", " + c.name);
            fs::remove(end);
            fs::remove(saves + w.file);
            fs::remove(saves + w.file + ".second");
            if (c.end_exists) {
                scratch_.write(std::string("kept/") + w.file, "before");
                ASSERT_EQ(chmod(end.c_str(), 0640), 0);
            }
            fs::create_symlink(end, saves + w.file + ".second");
            fs::create_symlink(c.link_to, saves + w.file);
            // The temporary is made beside the file at the end, not beside
            // the link: a rename across folders fails across file systems.
            FileEvents beside_the_link(saves, IN_CREATE | IN_MOVED_FROM);
            testing::internal::CaptureStderr();
            EXPECT_EQ(w.save(), c.saved ? 0 : -1);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(beside_the_link.queued(), std::vector<std::string>{});
            EXPECT_TRUE(fs::is_symlink(saves + w.file));
            EXPECT_EQ(fs::read_symlink(saves + w.file).string(), c.link_to);
            if (c.saved) {
                EXPECT_EQ(said, "");
                EXPECT_EQ(file_bytes(c.end), w.saved);
                struct stat info;
                ASSERT_EQ(stat(c.end.c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 07777, c.end_exists ? 0640u : 0644u);
            } else {
                EXPECT_EQ(said, "Cannot write " + saves + w.file + ": it is a symbolic link that leads nowhere a file can be saved (" +
                                    std::strerror(ENOENT) + ")\n");
                EXPECT_FALSE(fs::exists(kept + "gone"));
            }
            for (const auto& entry : fs::directory_iterator(kept))
                EXPECT_EQ(atomic_file_temporary_of(entry.path().filename().string()), "") << entry.path();
        }
    }
    // Links that go round are never followed for ever.
    fs::remove(saves + "config.txt");
    fs::create_symlink("config.txt", saves + "config.txt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(config_write(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot write " + saves +
                                                          "config.txt: it is a symbolic link that leads nowhere a file can be saved (" +
                                                          std::strerror(ELOOP) + ")\n");
}

// Whether the saves folder takes a file: no when no temporary can be made
// (no descriptor left) or written (a full disk, as a file size limit makes
// it), with why; the trial leaves no file and no open descriptor.
TEST_F(AtomicReplace, TrialWriteBesideTheSavesSaysWhyItFails)
{
    const std::string saves = scratch_.path() + "/saves/";
    std::filesystem::create_directories(saves);
    const std::string config = saves + "config.txt";
    std::string why;
    const int first_free = open("/dev/null", O_RDONLY);
    close(first_free);
    EXPECT_TRUE(atomic_file_can_write_beside(config.c_str(), &why));
    const int still_free = open("/dev/null", O_RDONLY);
    close(still_free);
    EXPECT_EQ(still_free, first_free);
    struct Case {
        int resource;
        rlim_t limit;
        int error;
    };
    const Case cases[] = {{RLIMIT_NOFILE, 0, EMFILE}, {RLIMIT_FSIZE, 0, EFBIG}};
    for (const Case& c : cases) {
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {c.limit, c.limit};
            setrlimit(c.resource, &limit);
            std::string child_why;
            const bool can = atomic_file_can_write_beside(config.c_str(), &child_why);
            [[maybe_unused]] ssize_t written = ::write(said[1], child_why.data(), child_why.size());
            _exit(can ? 1 : 0);
        }
        close(said[1]);
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.error;
        char text[256] = {};
        [[maybe_unused]] ssize_t got = read(said[0], text, sizeof text - 1);
        close(said[0]);
        EXPECT_STREQ(text, std::strerror(c.error));
    }
    EXPECT_TRUE(std::filesystem::is_empty(saves));
}

// What the start-up's clean-up may remove beside config.txt and
// highscores.dat: only the program's own stopped saves. Every file here
// dates from two days ago unless said.
TEST_F(AtomicReplace, CleanUpRemovesOnlyTheProgramsOwnStoppedSaves)
{
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {".config.txt.tmp-Ab12Cd", true},
        {".highscores.dat.tmp-x9Y8z7", true},
        // Named like an earlier release's temporaries: left alone.
        {"config.txt.Ab12Cd", false},
        {"highscores.dat.x9Y8z7", false},
        // Names a person gives a copy.
        {"highscores.dat.backup", false},
        {"config.txt.backup", false},
        {"config.txt.before", false},
        {"config.txt.old001", false},
        {"highscores.dat.bak001", false},
        {"config.txt.bak", false},
        {"config.txt.orig", false},
        {"config.txt~", false},
        {"highscores.dat.saved1", false},
        {".config.txt.swp", false},
        {"config.txt.tmp-Ab12Cd", false},
        {".config.txt.tmp-Ab12C", false},
        {".config.txt.tmp-Ab12Cde", false},
        {".config.txt.tmp-Ab-2Cd", false},
        {".other.txt.tmp-Ab12Cd", false},
        {"highscores.dat.damaged", false},
    };
    const std::string saves = scratch_.path() + "/saves/";
    const timespec two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    const auto make_old = [&](const std::string& name, const std::string& contents) {
        scratch_.write("saves/" + name, contents);
        ASSERT_EQ(utimensat(AT_FDCWD, (saves + name).c_str(), two_days_ago, 0), 0);
    };
    for (const Case& c : cases) make_old(c.name, c.name);
    // The program's pattern, but a folder; a save still being written (its
    // writer holds the lock); and one made after the run started.
    std::filesystem::create_directories(saves + ".config.txt.tmp-Folder");
    make_old(".highscores.dat.tmp-Locked", "live");
    // A link of the program's pattern to a player's copy: neither goes.
    std::filesystem::create_symlink("config.txt.backup", saves + ".config.txt.tmp-Linked");
    const int live = open((saves + ".highscores.dat.tmp-Locked").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    timespec run_start;
    clock_gettime(CLOCK_REALTIME, &run_start);
    scratch_.write("saves/.config.txt.tmp-Newer1", "newer");
    const timespec at_start[2] = {run_start, run_start};
    utimensat(AT_FDCWD, (saves + ".config.txt.tmp-Newer1").c_str(), at_start, 0);
    // Stopped while the clock was a day ahead: a time no live save has; but
    // one a writer holds (made while the clock is a day ahead) stays.
    const timespec tomorrow[2] = {{run_start.tv_sec + 86400, 0}, {run_start.tv_sec + 86400, 0}};
    for (const char* name : {".config.txt.tmp-Future", ".config.txt.tmp-Ahead1"}) {
        scratch_.write(std::string("saves/") + name, "future");
        utimensat(AT_FDCWD, (saves + name).c_str(), tomorrow, 0);
    }
    const int ahead = open((saves + ".config.txt.tmp-Ahead1").c_str(), O_RDONLY);
    ASSERT_EQ(flock(ahead, LOCK_EX), 0);

    int removed = 0;
    for (const char* file : {"config.txt", "highscores.dat"})
        removed += atomic_file_remove_stale((saves + file).c_str(), run_start);
    close(live);
    close(ahead);
    EXPECT_EQ(file_bytes(saves + ".config.txt.tmp-Ahead1"), "future");
    EXPECT_EQ(removed, 3);
    EXPECT_FALSE(std::filesystem::exists(saves + ".config.txt.tmp-Future"));
    for (const Case& c : cases) {
        EXPECT_EQ(!std::filesystem::exists(saves + c.name), c.removed) << c.name;
        const std::string of = atomic_file_temporary_of(c.name);
        EXPECT_EQ(of == "config.txt" || of == "highscores.dat", c.removed)
            << c.name;
    }
    // Of any file, for those who count what saves leave behind.
    EXPECT_EQ(atomic_file_temporary_of(".other.txt.tmp-Ab12Cd"), "other.txt");
    EXPECT_EQ(atomic_file_temporary_of(".a.tmp-Ab12Cd"), "a");
    EXPECT_EQ(atomic_file_temporary_of("..tmp-Ab12Cd"), "");
    EXPECT_EQ(atomic_file_temporary_of(".tmp-Ab12Cd"), "");
    EXPECT_TRUE(std::filesystem::is_directory(saves + ".config.txt.tmp-Folder"));
    EXPECT_TRUE(std::filesystem::is_symlink(saves + ".config.txt.tmp-Linked"));
    EXPECT_EQ(file_bytes(saves + ".highscores.dat.tmp-Locked"), "live");
    EXPECT_EQ(file_bytes(saves + ".config.txt.tmp-Newer1"), "newer");
}

// Two copies of the game quitting at once while a third starts (and clears
// stopped saves): every save of each goes through, and the file is always
// one of the two versions whole.
TEST_F(AtomicReplace, TwoCopiesSavingWhileAThirdStartsEachSaveWhole)
{
    constexpr int SAVES = 150;
    g_config_path = scratch_.path() + "/config.txt";
    std::string versions[2];
    for (int n : {0, 1}) {
        g_setting_volume = n + 3;
        versions[n] = config_text();
    }
    // Children that end with the count of their failed saves.
    const auto writer = [&](int n) {
        pid_t child = fork();
        if (child == 0) {
            int failed = 0;
            for (int i = 0; i < SAVES; i++)
                failed += atomic_file_write(g_config_path.c_str(), versions[n].data(), versions[n].size()) != 0;
            _exit(failed > 0);
        }
        return child;
    };
    const pid_t cleaner = fork();
    if (cleaner == 0) {
        for (;;) {
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            atomic_file_remove_stale(g_config_path.c_str(), now);
        }
    }
    const pid_t writers[2] = {writer(0), writer(1)};
    for (pid_t w : writers) {
        int status = -1;
        waitpid(w, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    kill(cleaner, SIGKILL);
    waitpid(cleaner, nullptr, 0);
    const std::string saved = file_bytes(g_config_path);
    EXPECT_TRUE(saved == versions[0] || saved == versions[1]) << saved;
}

// config.txt kept as a link into another folder: the clean-up looks where
// the link leads, where the saves' temporaries are, and not beside the link.
TEST_F(AtomicReplace, CleanUpLooksWhereTheLinksLead)
{
    namespace fs = std::filesystem;
    const std::string saves = scratch_.path() + "/saves/";
    const std::string kept = scratch_.path() + "/kept/";
    scratch_.write("kept/config.txt", "linked");
    fs::create_directories(saves);
    fs::create_symlink("../kept/config.txt", saves + "config.txt");
    const timespec two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    for (const std::string& stale : {kept + ".config.txt.tmp-Ab12Cd", saves + ".config.txt.tmp-Ab12Cd"}) {
        std::ofstream(stale) << "torn";
        ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), two_days_ago, 0), 0);
    }
    timespec run_start;
    clock_gettime(CLOCK_REALTIME, &run_start);
    EXPECT_EQ(atomic_file_remove_stale((saves + "config.txt").c_str(), run_start), 1);
    EXPECT_FALSE(fs::exists(kept + ".config.txt.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(saves + ".config.txt.tmp-Ab12Cd"));
}

// A file size limit (`ulimit -f`) that cuts the settings and the scores in
// their writes, in a child prepared as the program is: each save fails, as
// on a full disk, and is said; the old files stay whole, no temporary is
// left, and the program goes on.
TEST_F(AtomicReplace, SavesCutByAFileSizeLimitFailAndKeepTheOldFiles)
{
    const std::string saves = scratch_.path() + "/saves/";
    g_config_path = saves + "config.txt";
    g_highscores_path = saves + "highscores.dat";
    scratch_.write("saves/config.txt", "VOLUME 3\r\n");
    highscores_reset();
    std::vector<uint8_t> scores(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, scores.data());
    const std::string old_scores(scores.begin(), scores.end());
    scratch_.write("saves/highscores.dat", old_scores);
    // Said into a pipe: the limit holds for files only.
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(said[1], STDERR_FILENO);
        process_streams_prepare();
        // Under the size of either file: each is cut in its write.
        const rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        g_setting_volume = 9;
        highscores_insert(0, 9999999, "CUT");
        _exit(config_write() == -1 && highscores_save() == -1 ? 0 : 1);
    }
    close(said[1]);
    int status = -1;
    waitpid(child, &status, 0);
    std::string lines(4096, '\0');
    lines.resize(size_t(std::max<ssize_t>(0, read(said[0], lines.data(), lines.size()))));
    close(said[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save said it succeeded";
    EXPECT_EQ(lines, "Cannot write " + g_config_path + ": " + std::strerror(EFBIG) + "\nCannot write " +
                                         g_highscores_path + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(file_bytes(g_config_path), "VOLUME 3\r\n");
    EXPECT_EQ(file_bytes(g_highscores_path), old_scores);
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        EXPECT_EQ(atomic_file_temporary_of(entry.path().filename().string()), "") << entry.path();
}

// A copy of the game starting (and clearing stopped saves) at the very
// moment a save locks its temporary, and again as it syncs it: the save
// goes through whole, its temporary never taken, and named so that a kill
// then would leave a file the next start knows. Where the temporary cannot
// be made unnamed and named (no unnamed files, every name drawn taken, no
// /proc, no random source), it is made by name and locked at once after; it
// too is held through the write, and nothing of the attempt is left open.
TEST_F(AtomicReplace, ACopyStartingWhileASaveIsUnderWayTakesNothingOfIt)
{
    namespace fs = std::filesystem;
    const std::string saves = scratch_.path() + "/saves/";
    fs::create_directories(saves);
    g_config_path = saves + "config.txt";
    const std::string saved = "VOLUME 7\r\n";
    struct Case {
        const char* name;
        long call;  // what fails (of an open, that of an unnamed file)
        int error;
        bool once;
        bool unnamed;  // the temporary is locked before it has a name
    };
    const Case cases[] = {
        {"unnamed files", 0, 0, false, true},
        {"a drawn name that is taken", __NR_linkat, EEXIST, true, true},
        {"every drawn name taken", __NR_linkat, EEXIST, false, false},
        {"a file system without unnamed files", __NR_openat, EOPNOTSUPP, false, false},
        {"no /proc", __NR_linkat, ENOENT, false, false},
        {"no random source", __NR_getrandom, ENOSYS, false, false},
    };
    enum { SAVED, NOT_SAVED, NOT_WHOLE, TAKEN, NOT_NAMED_AS_TEMPORARY, LEFT_OPEN, TEMPORARY_LEFT, CLEAN_UPS_MISSING };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_.write("saves/config.txt", "old");
        std::atomic<int> taken{0}, clean_ups{0}, syncs{0}, failed{0};
        std::atomic<bool> named_as_temporary{false};
        // At the temporary's sync: it is the one file beside config.txt.
        const auto look_at_the_temporary = [&] {
            std::vector<std::string> others;
            for (const auto& entry : fs::directory_iterator(saves))
                if (entry.path().filename() != "config.txt") others.push_back(entry.path().filename().string());
            named_as_temporary = others.size() == 1 && atomic_file_temporary_of(others[0]) == "config.txt";
        };
        const auto clean_up = [&] {
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            taken += atomic_file_remove_stale(g_config_path.c_str(), now);
            clean_ups++;
        };
        const int outcome = run_with_system_call_hook(
            {__NR_openat, __NR_linkat, __NR_getrandom, __NR_flock, __NR_fsync},
            [&](const seccomp_data& call) -> long long {
                const bool unnamed_open = call.nr == __NR_openat && (call.args[2] & O_TMPFILE) == O_TMPFILE;
                if (call.nr == c.call && (call.nr != __NR_openat || unnamed_open) && !(c.once && failed > 0)) {
                    failed++;
                    return -c.error;
                }
                // The lock of a temporary made by name comes only after its name.
                if (call.nr == __NR_fsync && syncs++ == 0) look_at_the_temporary();
                if ((call.nr == __NR_flock && c.unnamed) || call.nr == __NR_fsync) clean_up();
                return SYSTEM_CALL_RUNS;
            },
            [&] {
                const auto open_descriptors = [] {
                    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
                };
                const auto opened_before = open_descriptors();
                if (atomic_file_write(g_config_path.c_str(), saved.data(), saved.size()) != 0) return int(NOT_SAVED);
                if (file_bytes(g_config_path) != saved) return int(NOT_WHOLE);
                if (taken.load() != 0) return int(TAKEN);
                if (!named_as_temporary.load()) return int(NOT_NAMED_AS_TEMPORARY);
                if (open_descriptors() != opened_before) return int(LEFT_OPEN);
                for (const auto& entry : fs::directory_iterator(saves))
                    if (!atomic_file_temporary_of(entry.path().filename().string()).empty()) return int(TEMPORARY_LEFT);
                // At the lock of an unnamed temporary, the temporary's sync and the folder's.
                return clean_ups.load() == (c.unnamed ? 3 : 2) ? int(SAVED) : int(CLEAN_UPS_MISSING);
            });
        EXPECT_EQ(outcome, SAVED);
    }
}

}  // namespace
