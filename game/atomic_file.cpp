/*
 * Saves go to a locked temporary in the target's own folder, which is synced and then renamed over
 * the target; sharing the folder keeps the rename within one directory. The cleanup recognises
 * temporaries by name and deletes one only after taking that same lock itself, so a save in
 * progress is left alone. Each public function that takes a path resolves it with win_resolve_path
 * before splitting it into folder and name.
 */
#include "game/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

constexpr char TEMPORARY_MARK[] = ".tmp-";
constexpr size_t TEMPORARY_LETTERS = 6;  // mkstemp's XXXXXX
// A temporary that vanishes before its rename (removed as stale by another
// copy of the game starting in the instant before the writer locked it) is
// made again.
constexpr int WRITE_ATTEMPTS = 3;

struct FolderAndName {
    std::string folder;  // empty, or ending with '/'
    std::string name;
};

// The folder keeps its slash, so joining the two parts gives the path back: "a/b.txt" becomes "a/"
// and "b.txt", while "b.txt" has an empty folder.
FolderAndName split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// An open temporary beside the target, locked; -1 with errno when none.
int temporary_create(const FolderAndName& target, std::string* temporary)
{
    *temporary = target.folder + "." + target.name + TEMPORARY_MARK + std::string(TEMPORARY_LETTERS, 'X');
    // mkostemp replaces the X letters inside the string itself, which is how the caller learns the
    // real name.
    const int fd = mkostemp(temporary->data(), O_CLOEXEC);
    if (fd < 0) return -1;
    flock(fd, LOCK_EX);
    // mkostemp creates the file for its owner alone; the rename would carry that mode over to the
    // target, so it is widened here.
    fchmod(fd, 0644);
    return fd;
}

// A write may take only part of the bytes: if 4 of 10 go out, the loop goes on at byte 4 with 6
// left. An interrupted call is repeated.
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

// Makes the rename itself durable. Failures are ignored, since the new file is already in place by
// then.
void sync_folder(const std::string& folder)
{
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool changed_before(const timespec& changed, const timespec& before)
{
    return changed.tv_sec < before.tv_sec || (changed.tv_sec == before.tv_sec && changed.tv_nsec < before.tv_nsec);
}

// Removes the temporary `path` when no writer holds it; whether it did.
bool remove_if_abandoned(const std::string& path, const timespec& before)
{
    // O_NONBLOCK keeps a pipe of this name from stalling the open, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened, named;
    bool removed = false;
    // The order matters: the lock is tried only on a regular file that is old enough, and the name
    // is looked up again once the lock is held. Equal inode and device numbers show that the path
    // still means the locked file and not one that replaced it meanwhile.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && changed_before(opened.st_mtim, before) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
        removed = unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

}  // namespace

bool atomic_file_is_temporary(const std::string& name, const std::string& target)
{
    const size_t mark_size = sizeof TEMPORARY_MARK - 1;
    // For ".save.dat.tmp-a1B2c3" the tail is 5 + 6 = 11 characters, which leaves 20 - 1 - 11 = 8
    // for "save.dat".
    const size_t tail = mark_size + TEMPORARY_LETTERS;
    if (name.size() < 1 + tail + 1 || name[0] != '.') return false;
    const size_t target_size = name.size() - 1 - tail;
    if (!target.empty() && (target.size() != target_size || name.compare(1, target_size, target) != 0)) return false;
    if (name.compare(1 + target_size, mark_size, TEMPORARY_MARK) != 0) return false;
    for (size_t i = name.size() - TEMPORARY_LETTERS; i < name.size(); i++)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

int atomic_file_write(const char* path, const void* bytes, size_t size)
{
    const std::string target = win_resolve_path(path);
    const FolderAndName parts = split(target);
    int error = 0;
    for (int attempt = 0; attempt < WRITE_ATTEMPTS; attempt++) {
        std::string temporary;
        const int fd = temporary_create(parts, &temporary);
        if (fd < 0) {
            error = errno;
            break;
        }
        error = 0;
        // errno is copied at once, because the close and unlink that follow may change it.
        if (write_all(fd, bytes, size) != 0 || fsync(fd) != 0)
            error = errno;
        else if (rename(temporary.c_str(), target.c_str()) != 0)  // before the close: locked all its life
            error = errno;
        close(fd);
        if (error == 0) {
            sync_folder(parts.folder);
            return 0;
        }
        unlink(temporary.c_str());
        // Only a vanished temporary is worth another attempt; other errors end the loop.
        if (error != ENOENT) break;
    }
    std::fprintf(stderr, "Cannot write %s: %s\n", target.c_str(), std::strerror(error));
    return -1;
}

int atomic_file_remove_stale(const char* path, const timespec& before)
{
    const FolderAndName parts = split(win_resolve_path(path));
    DIR* listing = opendir(parts.folder.empty() ? "." : parts.folder.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(listing))
        if (atomic_file_is_temporary(entry->d_name, parts.name))
            removed += remove_if_abandoned(parts.folder + entry->d_name, before);
    closedir(listing);
    return removed;
}

bool atomic_file_can_write_beside(const char* path, std::string* why)
{
    std::string temporary;
    const int fd = temporary_create(split(win_resolve_path(path)), &temporary);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    // One byte is written as well, since a full disk can still allow an empty file to be created.
    const bool written = write_all(fd, "p", 1) == 0;
    if (!written) *why = std::strerror(errno);
    unlink(temporary.c_str());
    close(fd);
    return written;
}
