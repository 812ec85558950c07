#include "engine/screenshot_file.h"

#include "platform/win32/atomic_file.h"
#include "platform/win32/win_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t TGA_HEADER_BYTES = 18;
constexpr int NAME_ATTEMPTS = 3;
constexpr char TGA_EXTENSION[] = ".tga";

// Said once per process: a disk that is full stays full for every F9.
std::atomic<bool> g_failure_said{false};

// The real file of the capture being written, empty when none is.
std::mutex g_under_way_lock;
std::string g_under_way;  // under g_under_way_lock

// Marks a capture's file as being written for the life of the object.
class CaptureUnderWay {
public:
    explicit CaptureUnderWay(const std::string& real_path)
    {
        std::lock_guard<std::mutex> hold(g_under_way_lock);
        g_under_way = real_path;
    }
    ~CaptureUnderWay()
    {
        std::lock_guard<std::mutex> hold(g_under_way_lock);
        g_under_way.clear();
    }
    CaptureUnderWay(const CaptureUnderWay&) = delete;
    CaptureUnderWay& operator=(const CaptureUnderWay&) = delete;
};

// A prefix cut into its folder, as given (empty, or ending with its
// separator), and the start of the names.
struct PrefixParts {
    std::string folder;
    std::string start;
};

PrefixParts prefix_parts(const char* prefix)
{
    const std::string text = prefix;
    const size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos) return {std::string(), text};
    return {text.substr(0, cut + 1), text.substr(cut + 1)};
}

// The path on this file system of the file `name` in the prefix's folder.
std::string real_path_in(const PrefixParts& parts, const std::string& name)
{
    if (parts.folder.empty()) return name;
    const std::string folder = win_resolve_path(parts.folder.c_str());
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file name of capture `n`: the start, at least four digits, ".tga".
std::string capture_name(const std::string& start, long n)
{
    char number[24];
    std::snprintf(number, sizeof number, "%04ld", n);
    return start + number + TGA_EXTENSION;
}

// Whether `name` is one capture_name gives for the start.
bool is_capture_name(const std::string& name, const std::string& start)
{
    const size_t extension = sizeof TGA_EXTENSION - 1;
    if (name.size() < start.size() + 4 + extension || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - extension, extension, TGA_EXTENSION) != 0)
        return false;
    const std::string digits = name.substr(start.size(), name.size() - start.size() - extension);
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return digits.size() == 4 || digits[0] != '0';
}

}  // namespace

std::string screenshot_next_name(const char* prefix)
{
    const PrefixParts parts = prefix_parts(prefix);
    // One listing: every name of it folded, as the path layer matches names.
    std::unordered_set<std::string> taken;
    for (const WinFindEntry& entry : win_find_files((parts.folder + parts.start + "*").c_str()))
        taken.insert(win_fold_case(entry.name));
    const std::string start = win_fold_case(parts.start);
    long n = 0;
    while (taken.count(capture_name(start, n)) != 0) n++;
    return real_path_in(parts, capture_name(parts.start, n));
}

int screenshot_remove_stale(const char* prefix, const timespec& before)
{
    const PrefixParts parts = prefix_parts(prefix);
    return atomic_file_remove_stale_in(
        real_path_in(parts, ""), [&](const std::string& name) { return is_capture_name(name, parts.start); },
        before);
}

void screenshot_convert_row(ScreenPixelFormat format, const uint8_t* row, int width, uint8_t* rgb)
{
    for (int x = 0; x < width; ++x, rgb += 3) {
        if (format == ScreenPixelFormat::X8R8G8B8) {
            const uint8_t* p = row + x * 4;
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
            continue;
        }
        unsigned p = row[x * 2] | (row[x * 2 + 1] << 8);
        if (format == ScreenPixelFormat::R5G6B5) {
            rgb[0] = static_cast<uint8_t>((p >> 8) & 0xF8);
            rgb[1] = static_cast<uint8_t>((p >> 3) & 0xFC);
        } else {
            rgb[0] = static_cast<uint8_t>((p >> 7) & 0xF8);
            rgb[1] = static_cast<uint8_t>((p >> 2) & 0xF8);
        }
        rgb[2] = static_cast<uint8_t>((p & 0x1F) << 3);
    }
}

int screenshot_write_tga(const std::string& real_path, const uint8_t* rgb, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return EINVAL;
    const size_t row_bytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> file(TGA_HEADER_BYTES + row_bytes * height);
    uint8_t* header = file.data();
    header[2] = 2;
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 24;
    // Rows are stored from the top of the screen: the descriptor says so with
    // its top-left origin bit, which every viewer honours or never needs.
    header[17] = TGA_TOP_LEFT_ORIGIN;
    uint8_t* bgr = file.data() + TGA_HEADER_BYTES;
    for (size_t i = 0; i < row_bytes * height; i += 3) {
        bgr[i + 0] = rgb[i + 2];
        bgr[i + 1] = rgb[i + 1];
        bgr[i + 2] = rgb[i + 0];
    }
    std::string landing;
    return atomic_file_put(real_path, file.data(), file.size(), AtomicPut::KeepExisting, &landing);
}

int screenshot_save(const char* prefix, const uint8_t* rgb, int width, int height)
{
    std::string real_path;
    int error = 0;
    // A name taken between the choice and the write is passed over.
    for (int attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
        real_path = screenshot_next_name(prefix);
        const CaptureUnderWay under_way(real_path);
        error = screenshot_write_tga(real_path, rgb, width, height);
        if (error != EEXIST) break;
    }
    if (error == 0) return 0;
    if (!g_failure_said.exchange(true))
        fprintf(stderr, "Cannot save the screenshot %s: %s; later failures this run are not said\n",
                real_path.c_str(), strerror(error));
    return -1;
}

void screenshot_say_cut_short()
{
    std::lock_guard<std::mutex> hold(g_under_way_lock);
    if (g_under_way.empty()) return;
    if (atomic_file_replace_asked(g_under_way))
        fprintf(stderr, "The screenshot %s was being put in place when the game ended: check whether it is there\n",
                g_under_way.c_str());
    else
        fprintf(stderr, "Cannot save the screenshot %s: the game ended while it was being written\n",
                g_under_way.c_str());
}
