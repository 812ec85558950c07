// The no-replace rename that moves a damaged file aside and names a new
// capture: whatever stands at the new name (a file, a folder, a link,
// dangling or not) stays, on a file system with the no-replace rename and
// on one without it.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/atomic_file.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The cases in `folder`: 0 when each holds, else the number of the first
// that does not.
int renames_hold(const ScratchFolder& folder)
{
    const std::string at = folder.path() + "/";
    struct Case {
        const char* taken;  // what stands at the new name
        void (*make)(const std::string& path);
        int result;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, 0},
        {"a file", [](const std::string& path) { std::ofstream(path) << "earlier"; }, EEXIST},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, EEXIST},
        {"a dangling link", [](const std::string& path) { fs::create_symlink("nowhere", path); }, EEXIST},
    };
    int number = 0;
    for (const Case& c : cases) {
        number++;
        const std::string from = at + "from" + std::to_string(number);
        const std::string to = at + "to" + std::to_string(number);
        std::ofstream(from) << "moved";
        c.make(to);
        const bool renamed = rename_without_replacing(from, to) == 0;
        const int error = renamed ? 0 : errno;
        if (error != c.result) return number;
        if (renamed && (fs::exists(from) || contents(to) != "moved")) return number;
        if (!renamed && contents(from) != "moved") return number;
        if (std::string(c.taken) == "a file" && contents(to) != "earlier") return number;
        if (std::string(c.taken) == "a dangling link" && !fs::is_symlink(to)) return number;
    }
    return 0;
}

TEST(RenameWithoutReplacing, WhatStandsAtTheNewNameStays)
{
    ScratchFolder folder;
    EXPECT_EQ(renames_hold(folder), 0);
}

// A kernel or file system without renameat2's RENAME_NOREPLACE (refused
// here by a seccomp filter in a child) gets a second name and loses the
// first one: the same results.
TEST(RenameWithoutReplacing, WithoutTheNoReplaceRenameALinkTakesItsPlace)
{
    ScratchFolder folder;
    const pid_t child = fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(100);
        // The filter holds: the no-replace rename itself is refused (glibc says EINVAL).
        if (renameat2(AT_FDCWD, "a", AT_FDCWD, "b", RENAME_NOREPLACE) == 0 || errno != EINVAL) _exit(101);
        _exit(renames_hold(folder));
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: no filter, 101: the rename was not refused, else the failing case";
}

}  // namespace
