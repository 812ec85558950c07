#include "media/picture_check.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/file_report.h"
#include "media/jp2_read.h"
#include "media/media_file.h"
#include "media/png_check.h"
#include "platform/win32/win_files.h"

namespace {

// The readers take a file named ".png" as a PNG and any other as JPEG 2000.
bool is_png_name(const std::string& file) { return file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0; }

// What is wrong with the picture file; read_pictures says whether to try the
// reader on it too, or whether a picture has already been made of it.
std::string file_fault(const char* path, bool read_pictures)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    if (!win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, &fault)) return fault;
    if (!is_png_name(path)) return jp2_file_fault(bytes.data(), bytes.size());
    return read_pictures ? png_file_fault(bytes.data(), bytes.size()) : png_chunks_fault(bytes.data(), bytes.size());
}

}  // namespace

std::string picture_file_fault(const char* path) { return file_fault(path, true); }

void picture_report(const std::string& file, bool has_pixels, const char* instead)
{
    if (!has_pixels) {
        const std::string why = picture_file_fault(file.c_str());
        load_report(file.c_str(), (why.empty() ? "no picture can be made of it" : why) + ": " + instead);
        return;
    }
    // The PNG reader leaves what it cannot reach of a damaged file empty.
    if (const std::string fault = is_png_name(file) ? file_fault(file.c_str(), false) : ""; !fault.empty())
        load_report(file.c_str(), fault + ": drawn in part");
}
