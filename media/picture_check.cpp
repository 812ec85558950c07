#include "media/picture_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/file_report.h"
#include "media/jp2_read.h"
#include "media/png_check.h"
#include "platform/win32/win_files.h"

namespace {

constexpr size_t PICTURE_CHECK_LIMIT = size_t(64) << 20;
constexpr uint8_t PNG_SIGNATURE[4] = {137, 'P', 'N', 'G'};

}  // namespace

std::string picture_file_fault(const char* path)
{
    FILE* file = win_fopen(path, "rb");
    if (!file) return std::string();
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while (bytes.size() <= PICTURE_CHECK_LIMIT && (got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    if (bytes.size() > PICTURE_CHECK_LIMIT) return "over 64 MB";
    if (bytes.size() >= sizeof PNG_SIGNATURE && std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0)
        return png_file_fault(bytes.data(), bytes.size());
    return jp2_file_fault(bytes.data(), bytes.size());
}

void picture_report(const std::string& file, bool has_pixels, const char* instead)
{
    if (!has_pixels) {
        std::string why = "missing";
        if (win_path_exists(file.c_str())) why = picture_file_fault(file.c_str());
        load_report(file.c_str(), (why.empty() ? "no picture can be made of it" : why) + ": " + instead);
        return;
    }
    // The PNG reader leaves what it cannot reach of a damaged file empty.
    const bool png = file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0;
    if (const std::string fault = png ? picture_file_fault(file.c_str()) : ""; !fault.empty())
        load_report(file.c_str(), fault + ": drawn in part");
}
