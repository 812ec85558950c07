#include "game/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/win_files.h"

namespace {

constexpr int KEPT_COPIES_LIMIT = 9999;

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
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

}  // namespace

PlayerFileState player_file_read(const char* path, size_t limit, std::string* bytes, std::string* problem)
{
    bytes->clear();
    const std::string real = win_resolve_path(path);
    // Without O_NONBLOCK a named pipe would hold the open until a writer came.
    const int fd = open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return PlayerFileState::Missing;
        *problem = std::strerror(errno);
        return PlayerFileState::Unreadable;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        *problem = std::strerror(errno);
        close(fd);
        return PlayerFileState::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        *problem = kind_of(info.st_mode);
        close(fd);
        return PlayerFileState::NotAFile;
    }
    bytes->resize(limit);
    size_t filled = 0;
    while (filled < limit) {
        const ssize_t got = read(fd, bytes->data() + filled, limit - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *problem = std::strerror(errno);
            close(fd);
            bytes->clear();
            return PlayerFileState::Unreadable;
        }
        if (got == 0) break;
        filled += size_t(got);
    }
    close(fd);
    bytes->resize(filled);
    return PlayerFileState::Read;
}

std::string damaged_file_keep(const char* path, std::string* why)
{
    const std::string target = win_resolve_path(path);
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
