#include "platform/win32/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/win32/win_files.h"

namespace {

// The files (as given, and as their links lead) whose replacement a put
// has asked of the disk and not yet seen end, in any thread.
std::mutex g_replacing_lock;
std::multiset<std::string> g_replacing;  // under g_replacing_lock

// Marks a file, named as given and as its links lead, as being replaced
// for the life of the object.
class ReplaceAsked {
public:
    ReplaceAsked(const std::string& given, const std::string& landing) : given_(given), landing_(landing)
    {
        std::lock_guard<std::mutex> hold(g_replacing_lock);
        g_replacing.insert(given_);
        g_replacing.insert(landing_);
    }
    ~ReplaceAsked()
    {
        std::lock_guard<std::mutex> hold(g_replacing_lock);
        g_replacing.erase(g_replacing.find(given_));
        g_replacing.erase(g_replacing.find(landing_));
    }
    ReplaceAsked(const ReplaceAsked&) = delete;
    ReplaceAsked& operator=(const ReplaceAsked&) = delete;

private:
    const std::string given_;
    const std::string landing_;
};

constexpr char TEMPORARY_MARK[] = ".tmp-";
constexpr size_t TEMPORARY_LETTERS = 6;  // mkstemp's XXXXXX
// What the six are drawn from, as mkstemp draws them.
constexpr char NAME_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names drawn for one temporary before giving up, each of them taken.
constexpr int NAME_DRAWS = 100;
// A temporary that vanishes before its rename (on a file system without
// unnamed files, removed as stale by another copy of the game starting in
// the instant before the writer locked it) is made again.
constexpr int WRITE_ATTEMPTS = 3;
// Links followed to the file a save lands in, as the system's own limit.
constexpr int LINKS_FOLLOWED = 40;
// A temporary changed later than this after the moment it is looked at is
// from a clock stepped back, not from a save going on.
constexpr time_t FUTURE_MARGIN_SECONDS = 1;

struct FolderAndName {
    std::string folder;  // empty, or ending with '/'
    std::string name;
};

FolderAndName split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The file a save to `path` lands in: `path` itself, or the file at the end
// of the symbolic links it names, which may not exist yet when its folder
// does. Empty with errno when the links go round (ELOOP) or lead into a
// folder that does not exist (ENOENT).
std::string landing_file(const std::string& path)
{
    std::string at = path;
    for (int followed = 0; followed <= LINKS_FOLLOWED; followed++) {
        struct stat info;
        if (lstat(at.c_str(), &info) != 0) {
            if (followed == 0 || errno != ENOENT) return followed == 0 ? at : std::string();
            const std::string folder = split(at).folder;
            struct stat folder_info;
            if (stat(folder.empty() ? "." : folder.c_str(), &folder_info) == 0 && S_ISDIR(folder_info.st_mode))
                return at;
            errno = ENOENT;
            return std::string();
        }
        if (!S_ISLNK(info.st_mode)) return at;
        char link[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), link, sizeof link - 1);
        if (length < 0) return std::string();
        const std::string leads_to(link, size_t(length));
        at = !leads_to.empty() && leads_to[0] == '/' ? leads_to : split(at).folder + leads_to;
    }
    errno = ELOOP;
    return std::string();
}

// EISDIR for a folder at `landing`, EINVAL for anything else there but a
// regular file, 0 for a regular file or nothing.
int landing_refusal(const std::string& landing)
{
    struct stat info;
    if (lstat(landing.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

// What a landing of this type is, in words, when it is not a regular file
// (nor a link: a landing is where the links end).
const char* not_regular_kind(mode_t type)
{
    if (S_ISDIR(type)) return "a folder";
    if (S_ISCHR(type)) return "a character device";
    if (S_ISBLK(type)) return "a block device";
    if (S_ISFIFO(type)) return "a FIFO";
    return "a socket";
}

// Gives the unnamed file `fd` a name of the temporaries' pattern, its last
// six letters drawn anew while the name is taken: whether it did (*name is
// then that name).
bool name_unnamed_file(int fd, const std::string& pattern, std::string* name)
{
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    *name = pattern;
    for (int draw = 0; draw < NAME_DRAWS; draw++) {
        unsigned char random[TEMPORARY_LETTERS];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return false;
        for (size_t i = 0; i < TEMPORARY_LETTERS; i++)
            (*name)[name->size() - TEMPORARY_LETTERS + i] = NAME_LETTERS[random[i] % (sizeof NAME_LETTERS - 1)];
        if (linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// An open temporary beside the target with the given mode, locked; -1 with
// errno when none. It is made unnamed and locked before it gets its name, so
// that no clean-up ever finds it unlocked. Where unnamed files cannot be had
// or named (vfat, NFS, a system without /proc), it is made by name and
// locked at once after; a fault of the folder itself (missing, read-only,
// full) is then met again and said.
int temporary_create(const FolderAndName& target, mode_t mode, std::string* temporary)
{
    const std::string pattern = target.folder + "." + target.name + TEMPORARY_MARK + std::string(TEMPORARY_LETTERS, 'X');
    int fd = open(target.folder.empty() ? "." : target.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        flock(fd, LOCK_EX);
        fchmod(fd, mode);
        if (name_unnamed_file(fd, pattern, temporary)) return fd;
        close(fd);
    }
    *temporary = pattern;
    fd = mkostemp(temporary->data(), O_CLOEXEC);
    if (fd < 0) return -1;
    flock(fd, LOCK_EX);
    fchmod(fd, mode);
    return fd;
}

// The mode the file at `path` has, to be kept by what replaces it; that of a
// new file when there is none.
mode_t mode_to_keep(const std::string& path, mode_t new_file_mode)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : new_file_mode;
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
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool changed_before(const timespec& changed, const timespec& before)
{
    return changed.tv_sec < before.tv_sec || (changed.tv_sec == before.tv_sec && changed.tv_nsec < before.tv_nsec);
}

// Removes the temporary `path` when no writer holds it and it was changed
// before `before` or after `later`; whether it did.
bool remove_if_abandoned(const std::string& path, const timespec& before, const timespec& later)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened, named;
    bool removed = false;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        (changed_before(opened.st_mtim, before) || changed_before(later, opened.st_mtim)) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
        removed = unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

}  // namespace

std::string atomic_file_temporary_of(const std::string& name)
{
    const size_t mark_size = sizeof TEMPORARY_MARK - 1;
    const size_t tail = mark_size + TEMPORARY_LETTERS;
    if (name.size() < 1 + tail + 1 || name[0] != '.') return std::string();
    const size_t target_size = name.size() - 1 - tail;
    if (name.compare(1 + target_size, mark_size, TEMPORARY_MARK) != 0) return std::string();
    for (size_t i = name.size() - TEMPORARY_LETTERS; i < name.size(); i++)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return std::string();
    return name.substr(1, target_size);
}

int atomic_file_put(const std::string& real_path, const void* bytes, size_t size, AtomicPut how, std::string* landing,
                    mode_t new_file_mode)
{
    *landing = how == AtomicPut::Replace ? landing_file(real_path) : real_path;
    if (landing->empty()) return errno;
    // The rename would unlink what is there: a device node may be the
    // system's own (a level linked to /dev/null), a FIFO or socket another
    // program's.
    if (how == AtomicPut::Replace)
        if (const int refused = landing_refusal(*landing)) return refused;
    const FolderAndName parts = split(*landing);
    const mode_t mode = how == AtomicPut::Replace ? mode_to_keep(*landing, new_file_mode) : new_file_mode;
    int error = 0;
    for (int attempt = 0; attempt < WRITE_ATTEMPTS; attempt++) {
        std::string temporary;
        const int fd = temporary_create(parts, mode, &temporary);
        if (fd < 0) return errno;
        error = 0;
        // Asked until the put ends: the folder's sync comes after the rename.
        std::optional<ReplaceAsked> asked;
        // The rename comes before the close: the temporary is locked all its life.
        if (write_all(fd, bytes, size) != 0 || fsync(fd) != 0) {
            error = errno;
        } else {
            asked.emplace(real_path, *landing);
            if ((how == AtomicPut::Replace ? rename(temporary.c_str(), landing->c_str())
                                           : rename_without_replacing(temporary, *landing)) != 0)
                error = errno;
        }
        close(fd);
        if (error == 0) {
            sync_folder(parts.folder);
            return 0;
        }
        unlink(temporary.c_str());
        if (error != ENOENT) break;
    }
    return error;
}

bool atomic_file_replace_asked(const std::string& real_path)
{
    std::lock_guard<std::mutex> hold(g_replacing_lock);
    return g_replacing.count(real_path) != 0;
}

int atomic_file_replace_refusal(const std::string& real_path, std::string* landing)
{
    *landing = landing_file(real_path);
    return landing->empty() ? 0 : landing_refusal(*landing);
}

AtomicPutFault atomic_file_put_fault(const std::string& real_path, const std::string& landing, int error)
{
    if (landing.empty())
        return {real_path, std::string("it is a symbolic link that leads nowhere a file can be saved (") +
                               std::strerror(error) + ")"};
    struct stat info{};
    if ((error == EISDIR || error == EINVAL) && lstat(landing.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        const std::string kind = not_regular_kind(info.st_mode);
        if (landing != real_path) return {real_path, "it leads to " + landing + ", " + kind + ", not a regular file"};
        // The system's words for a folder; EINVAL's would name no fault of the file.
        if (error == EINVAL) return {real_path, "it is " + kind + ", not a regular file"};
    }
    return {landing, std::strerror(error)};
}

int atomic_file_write(const char* path, const void* bytes, size_t size)
{
    const std::string target = win_resolve_path(path);
    std::string landing;
    const int error = atomic_file_put(target, bytes, size, AtomicPut::Replace, &landing);
    if (error == 0) return 0;
    const AtomicPutFault fault = atomic_file_put_fault(target, landing, error);
    std::fprintf(stderr, "Cannot write %s: %s\n", fault.file.c_str(), fault.why.c_str());
    return -1;
}

int rename_without_replacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the no-replace rename: a second name, then the first one goes.
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

int atomic_file_remove_stale(const char* path, const timespec& before)
{
    const std::string target = win_resolve_path(path);
    const std::string landing = landing_file(target);
    const FolderAndName parts = split(landing.empty() ? target : landing);
    return atomic_file_remove_stale_in(parts.folder, [&](const std::string& name) { return name == parts.name; },
                                       before);
}

int atomic_file_remove_stale_in(const std::string& folder, const std::function<bool(const std::string&)>& is_target,
                                const timespec& before)
{
    return atomic_file_remove_left_over_in(
        folder,
        [&](const std::string& name) {
            const std::string of = atomic_file_temporary_of(name);
            return !of.empty() && is_target(of);
        },
        before);
}

int atomic_file_remove_left_over_in(const std::string& folder,
                                    const std::function<bool(const std::string&)>& is_left_over,
                                    const timespec& before)
{
    if (folder.empty()) return 0;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return 0;
    timespec later;
    clock_gettime(CLOCK_REALTIME, &later);
    later.tv_sec += FUTURE_MARGIN_SECONDS;
    int removed = 0;
    while (const dirent* entry = readdir(listing))
        if (is_left_over(entry->d_name)) removed += remove_if_abandoned(folder + entry->d_name, before, later);
    closedir(listing);
    return removed;
}

bool atomic_file_can_write_beside(const char* path, std::string* why)
{
    std::string temporary;
    const int fd = temporary_create(split(win_resolve_path(path)), ATOMIC_NEW_FILE_MODE, &temporary);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    const bool written = write_all(fd, "p", 1) == 0;
    if (!written) *why = std::strerror(errno);
    unlink(temporary.c_str());
    close(fd);
    return written;
}
