#include "media/png_check.h"

#include <cctype>
#include <cstring>

#include "media/png_crc.h"
#include "media/png_read.h"

namespace {

constexpr uint8_t SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t CHUNK_FRAME = 12;  // length, type and CRC around the data

uint32_t big_endian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string chunk_name(const uint8_t* type)
{
    std::string name;
    for (int i = 0; i < 4; i++) name += std::isalpha(type[i]) ? char(type[i]) : '?';
    return name;
}

}  // namespace

std::string png_chunks_fault(const uint8_t* bytes, size_t size)
{
    if (size == 0) return "empty";
    if (size < sizeof SIGNATURE)
        return "too short to be a PNG (" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
    if (std::memcmp(bytes, SIGNATURE, sizeof SIGNATURE) != 0) return "not a PNG file";
    png_crc_build_table();
    size_t at = sizeof SIGNATURE;
    for (;;) {
        if (size - at < CHUNK_FRAME) return "no end chunk: the file is cut short";
        const uint32_t length = big_endian(bytes + at);
        if (length > size - at - CHUNK_FRAME) return "chunk at byte " + std::to_string(at) + " is cut short";
        const uint8_t* type = bytes + at + 4;
        if (png_chunk_crc(type, type + 4, length) != big_endian(type + 4 + length))
            return "chunk " + chunk_name(type) + " at byte " + std::to_string(at) + " fails its CRC";
        at += CHUNK_FRAME + length;
        if (std::memcmp(type, "IEND", 4) == 0) break;
    }
    if (std::memcmp(bytes + sizeof SIGNATURE + 4, "IHDR", 4) == 0 && big_endian(bytes + sizeof SIGNATURE) >= 13)
        return png_header_fault(bytes + sizeof SIGNATURE + 8);
    return "";
}

std::string png_read_whole(const uint8_t* bytes, size_t size, Image& image, int mode)
{
    if (std::string fault = png_chunks_fault(bytes, size); !fault.empty()) return fault;
    png_read_memory(bytes, size, image, mode);
    if (image.pixels != nullptr && image.width > 0 && image.height > 0) return std::string();
    image_free(image);
    return "no picture the reader can make of it";
}

std::string png_file_fault(const uint8_t* bytes, size_t size)
{
    Image image;
    const std::string fault = png_read_whole(bytes, size, image, 0);
    image_free(image);
    return fault;
}
