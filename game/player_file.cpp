#include "game/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "game/game_paths.h"
#include "platform/win32/win_files.h"

namespace {

constexpr int KEPT_COPIES_LIMIT = 9999;

// The files a load found and must leave as they are this run (said once, then).
std::set<std::string> g_left_as_they_are;

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Reads a regular file up to `limit` bytes: empty when done, else what
// stands in the way ("is a folder, not a file"). *missing when there is none.
std::string read_regular(const std::string& path, size_t limit, std::string* bytes, bool* missing)
{
    // Without O_NONBLOCK a named pipe would hold the open until a writer came.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    *missing = fd < 0 && errno == ENOENT;
    if (*missing) return std::string();
    if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    struct stat info;
    std::string problem;
    if (fstat(fd, &info) != 0) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(info.st_mode)) {
        problem = std::string("is ") + kind_of(info.st_mode) + ", not a file";
    } else {
        bytes->resize(limit);
        size_t filled = 0;
        while (filled < limit) {
            const ssize_t got = read(fd, bytes->data() + filled, limit - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            if (got <= 0) break;
            filled += size_t(got);
        }
        bytes->resize(problem.empty() ? filled : 0);
    }
    close(fd);
    return problem;
}

// Renames without replacing what is already at `to`: 0, or -1 with errno
// (EEXIST when `to` is taken).
int rename_keeping(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the no-replace rename: a second name, then the first one goes.
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

// The copy's real path, or empty with *why set.
std::string damaged_file_keep(const std::string& target, std::string* why)
{
    for (int n = 1; n <= KEPT_COPIES_LIMIT; n++) {
        const std::string kept = target + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        if (rename_keeping(target, kept) == 0) return kept;
        if (errno != EEXIST) {
            *why = std::strerror(errno);
            return std::string();
        }
    }
    *why = "every name up to .damaged" + std::to_string(KEPT_COPIES_LIMIT) + " is taken";
    return std::string();
}

}  // namespace

PlayerFileFound player_file_load(const char* path, size_t limit, std::string* bytes, const char* instead)
{
    bytes->clear();
    g_left_as_they_are.erase(path);
    const std::string real = win_resolve_path(path);
    bool missing = false;
    const std::string problem = read_regular(real, limit, bytes, &missing);
    if (missing) return PlayerFileFound::Missing;
    if (problem.empty()) return PlayerFileFound::Read;
    g_left_as_they_are.insert(path);
    std::fprintf(stderr, "%s %s: %s; nothing is saved over it this run\n", real.c_str(), problem.c_str(), instead);
    return PlayerFileFound::LeftAsItIs;
}

bool player_file_set_aside(const char* path, const std::string& why, const char* instead)
{
    const std::string real = win_resolve_path(path);
    std::string cannot;
    const std::string kept = damaged_file_keep(real, &cannot);
    if (!kept.empty()) {
        std::fprintf(stderr, "%s is damaged (%s): kept as %s; %s\n", real.c_str(), why.c_str(), kept.c_str(), instead);
        return true;
    }
    g_left_as_they_are.insert(path);
    std::fprintf(stderr,
                 "%s is damaged (%s) and cannot be moved aside (%s): it is left as it is; %s; nothing is saved over "
                 "it this run\n",
                 real.c_str(), why.c_str(), cannot.c_str(), instead);
    return false;
}

bool player_file_may_save(const std::string& path)
{
    return !path.empty() && !g_saves_unwritable && g_left_as_they_are.count(path) == 0;
}
