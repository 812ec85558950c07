#include "game/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/win_files.h"

namespace {

constexpr char TEMPORARY_SUFFIX[] = ".XXXXXX";
constexpr size_t TEMPORARY_LETTERS = sizeof TEMPORARY_SUFFIX - 2;

// Whether `name` is `target` followed by the temporary suffix as mkstemp fills it.
bool is_temporary_of(const std::string& name, const std::string& target)
{
    if (name.size() != target.size() + 1 + TEMPORARY_LETTERS || name.compare(0, target.size(), target) != 0 ||
        name[target.size()] != '.')
        return false;
    for (size_t i = target.size() + 1; i < name.size(); i++)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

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

    std::string temporary = target + TEMPORARY_SUFFIX;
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

int atomic_file_remove_stale(const char* path, const timespec& before)
{
    const std::string target = win_resolve_path(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* listing = opendir(folder.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        if (!is_temporary_of(entry->d_name, name)) continue;
        const std::string stale = folder + "/" + entry->d_name;
        struct stat info;
        if (lstat(stale.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const timespec& changed = info.st_mtim;
        if (changed.tv_sec > before.tv_sec || (changed.tv_sec == before.tv_sec && changed.tv_nsec >= before.tv_nsec))
            continue;
        removed += unlink(stale.c_str()) == 0;
    }
    closedir(listing);
    return removed;
}

int damaged_file_keep(const char* path)
{
    const std::string target = win_resolve_path(path);
    const std::string kept = target + ".damaged";
    if (rename(target.c_str(), kept.c_str()) != 0) {
        std::fprintf(stderr, "Cannot keep %s as %s: %s\n", target.c_str(), kept.c_str(), std::strerror(errno));
        return -1;
    }
    return 0;
}
