#include "media/picture_check.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/file_report.h"
#include "media/jp2_read.h"
#include "media/media_file.h"
#include "media/png_check.h"
#include "platform/win32/win_files.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[4] = {137, 'P', 'N', 'G'};

}  // namespace

std::string picture_file_fault(const char* path)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    if (!win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, &fault)) return fault;
    if (bytes.size() >= sizeof PNG_SIGNATURE && std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0)
        return png_file_fault(bytes.data(), bytes.size());
    return jp2_file_fault(bytes.data(), bytes.size());
}

void picture_report(const std::string& file, bool has_pixels, const char* instead)
{
    if (!has_pixels) {
        std::string why = win_read_fault(file.c_str());
        if (why.empty()) why = picture_file_fault(file.c_str());
        load_report(file.c_str(), (why.empty() ? "no picture can be made of it" : why) + ": " + instead);
        return;
    }
    // The PNG reader leaves what it cannot reach of a damaged file empty.
    const bool png = file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0;
    if (const std::string fault = png ? picture_file_fault(file.c_str()) : ""; !fault.empty())
        load_report(file.c_str(), fault + ": drawn in part");
}
