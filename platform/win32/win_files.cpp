#include "platform/win32/win_files.h"

#include "platform/win32/user_data_home.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

std::string g_drive_root_override;
std::atomic<WinOpenObserver> g_open_observer{nullptr};

bool is_separator(char c) { return c == '\\' || c == '/'; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

bool entry_exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a folder, "." and ".." left out, in byte order.
std::vector<std::string> folder_names(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void make_folders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
    }
}

// The start of the real path (the root, a drive folder or nothing for a
// relative path) and the components that follow it.
struct SplitPath {
    std::string base;
    std::vector<std::string> components;
    bool on_a_drive = false;  // the base is a drive's folder under the drive root
};

SplitPath split_path(const char* path)
{
    SplitPath split;
    std::string text = path ? path : "";
    size_t i = 0;
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
        split.base = win_drive_root() + "/" + lower_ascii(text[0]);
        split.on_a_drive = true;
        i = 2;
    } else if (!text.empty() && is_separator(text[0])) {
        split.base = '/';
    }
    std::string component;
    for (; i <= text.size(); ++i) {
        if (i == text.size() || is_separator(text[i])) {
            if (!component.empty() && component != ".") split.components.push_back(component);
            component.clear();
        } else {
            component += text[i];
        }
    }
    return split;
}

std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The spelling of `name` that exists in `folder`: the exact one, else the
// first case-insensitive match in byte order, else the name as given.
std::string match_component(const std::string& folder, const std::string& name)
{
    if (name == ".." || entry_exists(join(folder, name))) return name;
    for (const std::string& candidate : folder_names(folder))
        if (equal_ignoring_case(candidate, name)) return candidate;
    return name;
}

bool wildcard_match(const char* pattern, const char* name)
{
    // Iterative match with one backtrack point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower_ascii(*pattern) == lower_ascii(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

}  // namespace

void win_set_drive_root(const char* root) { g_drive_root_override = root ? root : ""; }

std::string win_drive_root()
{
    if (!g_drive_root_override.empty()) return g_drive_root_override;
    if (const char* env = std::getenv("GAME_DRIVE_ROOT"); env && *env) return env;
    const std::string data = xdg_data_home(nullptr);
    return data.empty() ? std::string() : data + "/orvinax/drives";
}

std::string win_resolve_path(const char* path)
{
    SplitPath split = split_path(path);
    if (split.on_a_drive) make_folders(split.base);
    std::string resolved = split.base;
    bool folder_exists = true;
    for (const std::string& component : split.components) {
        // Once a component is missing nothing below it can exist: keep the rest as given.
        std::string name = folder_exists ? match_component(resolved, component) : component;
        resolved = join(resolved, name);
        folder_exists = folder_exists && is_directory(resolved);
    }
    if (resolved.empty()) return ".";
    return resolved;
}

std::string win_spelled_path(const char* path)
{
    const SplitPath split = split_path(path);
    std::string spelled = split.base;
    for (const std::string& component : split.components) spelled = join(spelled, component);
    return spelled.empty() ? "." : spelled;
}

namespace {

bool has_drive_prefix(const char* path)
{
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The path with '/' for every separator: what the file system takes as is.
std::string with_slashes(const char* path)
{
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The open(2) flags of an fopen mode.
int open_flags(const char* mode)
{
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
    if (std::strchr(mode, 'x')) flags |= O_EXCL;
    return flags | O_CLOEXEC;
}

// The error an open that failed with `error` reports: open(2) gives ENXIO
// for a socket and for a FIFO or a device with nothing behind it, and only a
// socket keeps it.
int open_refusal(const std::string& path, int error)
{
    struct stat st;
    if (error == ENXIO && (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))) return EINVAL;
    return error;
}

// fopen that takes regular files only and never waits: the descriptor is
// opened without blocking (a FIFO with no writer would hold a read open for
// ever), anything but a regular file is refused with EISDIR for a folder,
// ENXIO for a socket and EINVAL for the rest, and only then does the stream
// get blocking reads.
FILE* open_regular(const std::string& path, const char* mode)
{
    const int fd = open(path.c_str(), open_flags(mode) | O_NONBLOCK, 0666);
    if (fd < 0) {
        errno = open_refusal(path, errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int refused = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = refused;
        return nullptr;
    }
    const int status = fcntl(fd, F_GETFL);
    FILE* file = status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1 ? nullptr : fdopen(fd, mode);
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

// Opens the path exactly as spelled, without looking into any folder. A mode
// that creates the file opens it only when it exists already, so that a new
// file still lands beside an existing one of another case.
FILE* open_exact_spelling(const std::string& path, const char* mode)
{
    if (mode[0] != 'r') {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return nullptr;
    }
    return open_regular(path, mode);
}

// The open itself; `real` receives the path the file system was given.
FILE* open_through_layer(const char* path, const char* mode, std::string& real)
{
    // The exact spelling, when it exists, is also what resolving would find:
    // try it first and scan folders only when it is missing.
    if (*path && !has_drive_prefix(path)) {
        real = with_slashes(path);
        if (FILE* f = open_exact_spelling(real, mode)) return f;
        if (errno != ENOENT && errno != ENOTDIR) return nullptr;
    }
    real = win_resolve_path(path);
    return open_regular(real, mode);
}

void report_read(const std::string& real)
{
    if (WinOpenObserver observer = g_open_observer.load()) {
        struct stat st;
        observer(real, stat(real.c_str(), &st) == 0);
    }
}

}  // namespace

FILE* win_fopen(const char* path, const char* mode)
{
    if (!path || !mode) return nullptr;
    std::string real;
    FILE* f = open_through_layer(path, mode, real);
    if (mode[0] == 'r') {
        const int open_error = errno;
        report_read(real);
        errno = open_error;
    }
    return f;
}

std::string win_resolve_read_path(const char* path)
{
    std::string real = win_resolve_path(path);
    report_read(real);
    return real;
}

namespace {

// Why an open or a read failed with `error`, in words.
std::string read_fault_words(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "missing";
    case EISDIR:
        return "a folder, not a file";
    case EINVAL:
        return "not a regular file (a FIFO or a device)";
    case ENXIO:
        return "a socket, not a file";
    case ELOOP:
        return "a link that leads round in a loop, not a file";
    default:
        return std::string("cannot be read: ") + std::strerror(error);
    }
}

// "larger than 64 MB", or than the bytes of a smaller limit.
std::string larger_than_words(size_t limit)
{
    return "larger than " + (limit >= (size_t(1) << 20) && limit % (size_t(1) << 20) == 0
                                 ? std::to_string(limit >> 20) + " MB"
                                 : std::to_string(limit) + " bytes");
}

}  // namespace

std::string win_read_fault(const char* path)
{
    if (FILE* file = win_fopen(path, "rb")) {
        std::fclose(file);
        return std::string();
    }
    return read_fault_words(errno);
}

bool win_read_file(const char* path, std::vector<uint8_t>& bytes, size_t limit, std::string* fault)
{
    bytes.clear();
    FILE* file = win_fopen(path, "rb");
    if (!file) {
        const int error = errno;
        if (fault) *fault = read_fault_words(error);
        errno = error;
        return false;
    }
    // Room for the size the file system gives and one byte more, so that the
    // end shows in the same read. The real end decides: the room grows while
    // the file goes on, up to one byte past the limit, which tells a file
    // that is too large.
    constexpr size_t STEP = 65536;
    const size_t cap = limit < SIZE_MAX ? limit + 1 : limit;
    struct stat st;
    size_t room = STEP;
    const bool sized = fstat(fileno(file), &st) == 0 && st.st_size >= 0;
    if (sized && uint64_t(st.st_size) < cap) room = size_t(st.st_size) + 1;
    // A file said to be larger than the limit that has a byte past it is
    // larger: no need to read up to there to know.
    char past_limit;
    if (sized && uint64_t(st.st_size) > limit && limit < uint64_t(INT64_MAX) &&
        pread(fileno(file), &past_limit, 1, off_t(limit)) == 1) {
        std::fclose(file);
        if (fault) *fault = larger_than_words(limit);
        errno = EFBIG;
        return false;
    }
    bytes.resize(std::min(room, cap));
    size_t have = 0;
    int read_error = 0;
    for (;;) {
        have += win_read_up_to(fileno(file), bytes.data() + have, bytes.size() - have, &read_error);
        if (have < bytes.size() || bytes.size() == cap) break;
        bytes.resize(std::min(bytes.size() + std::max(bytes.size(), STEP), cap));
    }
    std::fclose(file);
    const bool whole = have <= limit && !read_error;
    if (whole) {
        bytes.resize(have);
    } else {
        std::vector<uint8_t>().swap(bytes);
        if (fault) *fault = read_error ? read_fault_words(read_error) : larger_than_words(limit);
        errno = read_error ? read_error : EFBIG;
    }
    return whole;
}

void win_files_set_open_observer(WinOpenObserver observer) { g_open_observer.store(observer); }

int win_path_exists(const char* path)
{
    if (!path || !*path) return 0;
    return entry_exists(win_resolve_path(path)) ? 1 : 0;
}

int win_mkdir(const char* path)
{
    if (!path || !*path) return -1;
    return mkdir(win_resolve_path(path).c_str(), 0777) == 0 ? 0 : -1;
}

int win_chdir(const char* path)
{
    if (!path || !*path) return -1;
    return chdir(win_resolve_path(path).c_str()) == 0 ? 0 : -1;
}

std::string win_getcwd()
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    return buffer;
}

std::vector<WinFindEntry> win_find_files(const char* pattern)
{
    std::vector<WinFindEntry> found;
    if (!pattern) return found;
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    std::string folder_part = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    std::string name_pattern = cut == std::string::npos ? text : text.substr(cut + 1);
    if (name_pattern == "*.*") name_pattern = "*";  // Windows: any name, with or without a dot
    std::string folder = folder_part.empty() ? std::string() : win_resolve_path(folder_part.c_str());
    for (const std::string& name : folder_names(folder)) {
        if (wildcard_match(name_pattern.c_str(), name.c_str()))
            found.push_back({name, is_directory(join(folder, name))});
    }
    return found;
}

size_t win_read_up_to(int fd, uint8_t* into, size_t size, int* error)
{
    size_t have = 0;
    while (have < size) {
        const ssize_t got = read(fd, into + have, size - have);
        if (got > 0) {
            have += size_t(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            *error = errno;
            break;
        }
    }
    return have;
}

std::string win_fold_case(std::string name)
{
    for (char& c : name) c = lower_ascii(c);
    return name;
}
