#include "game/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/win_files.h"

namespace {

int write_all(int fd, const void* bytes, size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        next += written;
        size -= size_t(written);
    }
    return 0;
}

void sync_folder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

int atomic_file_write(const char* path, const void* bytes, size_t size)
{
    const std::string target = win_resolve_path(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);

    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        std::fprintf(stderr, "Cannot write %s: %s\n", target.c_str(), std::strerror(errno));
        return -1;
    }
    fchmod(fd, 0644);
    int failed = write_all(fd, bytes, size) != 0 || fsync(fd) != 0;
    int saved_errno = errno;
    if (close(fd) != 0 && !failed) {
        failed = 1;
        saved_errno = errno;
    }
    if (!failed && rename(temporary.c_str(), target.c_str()) != 0) {
        failed = 1;
        saved_errno = errno;
    }
    if (failed) {
        unlink(temporary.c_str());
        std::fprintf(stderr, "Cannot write %s: %s\n", target.c_str(), std::strerror(saved_errno));
        return -1;
    }
    sync_folder(folder);
    return 0;
}
