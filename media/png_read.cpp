#include "media/png_read.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/inflate.h"
#include "media/png_crc.h"
#include "platform/win32/win_files.h"

namespace {

uint32_t read_u32_be(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

template <int BPP>
void unfilter(int filter, const uint8_t* src, const uint8_t* up, uint8_t* dst, size_t stride)
{
    switch (filter) {
    case 0:
        memcpy(dst, src, stride);
        break;
    case 1:
        for (size_t i = 0; i < BPP && i < stride; i++) dst[i] = src[i];
        for (size_t i = BPP; i < stride; i++) dst[i] = uint8_t(src[i] + dst[i - BPP]);
        break;
    case 2:
        for (size_t i = 0; i < stride; i++) dst[i] = uint8_t(src[i] + up[i]);
        break;
    case 3:
        for (size_t i = 0; i < BPP && i < stride; i++) dst[i] = uint8_t(src[i] + (up[i] >> 1));
        for (size_t i = BPP; i < stride; i++) dst[i] = uint8_t(src[i] + ((dst[i - BPP] + up[i]) >> 1));
        break;
    default:
        // Paeth with left and upper left 0 predicts up.
        for (size_t i = 0; i < BPP && i < stride; i++) dst[i] = uint8_t(src[i] + up[i]);
        for (size_t i = BPP; i < stride; i++) dst[i] = uint8_t(src[i] + png_paeth(dst[i - BPP], up[i], up[i - BPP]));
        break;
    }
}

struct Header {
    uint32_t width, height;
    int bpp, colour_type;
};

// The picture layouts read: 8-bit, not interlaced, grey/RGB/palette/RGBA.
bool accepted_header(const uint8_t* ihdr, Header& h)
{
    h.width = read_u32_be(ihdr);
    h.height = read_u32_be(ihdr + 4);
    const int depth = ihdr[8];
    h.colour_type = ihdr[9];
    const int interlace = ihdr[12];
    if (depth != 8 || interlace != 0) return false;
    if (h.width == 0 || h.height == 0 || h.width > PNG_MAX_SIDE || h.height > PNG_MAX_SIDE ||
        uint64_t(h.width) * h.height > PNG_MAX_PIXELS)
        return false;
    switch (h.colour_type) {
    case 0:
    case 3:
        h.bpp = 1;
        return true;
    case 2:
        h.bpp = 3;
        return true;
    case 6:
        h.bpp = 4;
        return true;
    default:
        return false;
    }
}

void write_pixels(const Header& h, const uint8_t* row, const uint8_t* palette, int mode, uint8_t* out)
{
    const uint32_t w = h.width;
    switch (h.colour_type) {
    case 0:
    case 6:
        memcpy(out, row, size_t(w) * h.bpp);
        break;
    case 3:
        for (uint32_t x = 0; x < w; x++) {
            const uint8_t* entry = palette + 3 * row[x];
            out[4 * x] = entry[0];
            out[4 * x + 1] = entry[1];
            out[4 * x + 2] = entry[2];
            out[4 * x + 3] = 255;
        }
        break;
    default:
        for (uint32_t x = 0; x < w; x++) {
            uint8_t* p = out + 4 * x;
            p[0] = row[3 * x];
            p[1] = row[3 * x + 1];
            p[2] = row[3 * x + 2];
            image_apply_png_alpha(p, mode);
        }
        break;
    }
}

}  // namespace

uint8_t png_paeth(uint8_t left, uint8_t up, uint8_t upper_left)
{
    const int p = int(left) + int(up) - int(upper_left);
    const int pa = abs(p - int(left));
    const int pb = abs(p - int(up));
    const int pc = abs(p - int(upper_left));
    if (pa <= pb && pa <= pc) return left;
    if (pb <= pc) return up;
    return upper_left;
}

void png_unfilter_row(int filter, int bpp, const uint8_t* filtered, const uint8_t* previous, uint8_t* row, size_t stride)
{
    if (filter > 4 || filter < 0) filter = 4;
    switch (bpp) {
    case 1:
        unfilter<1>(filter, filtered, previous, row, stride);
        break;
    case 3:
        unfilter<3>(filter, filtered, previous, row, stride);
        break;
    default:
        unfilter<4>(filter, filtered, previous, row, stride);
        break;
    }
}

void png_read_memory(const uint8_t* bytes, size_t size, Image& image, int mode)
{
    image = Image{};
    // Signature (not compared), then IHDR: length, type, 13 bytes, CRC.
    if (!bytes || size < 8 + 8 + 13) return;
    const uint8_t* ihdr = bytes + 16;
    Header h;
    if (!accepted_header(ihdr, h)) return;
    const size_t stride = size_t(h.width) * size_t(h.bpp);
    const size_t pixel_bytes = size_t(h.width) * h.height * (h.colour_type == 0 ? 1 : 4);
    image.pixels = static_cast<uint8_t*>(calloc(pixel_bytes, 1));
    if (!image.pixels) return;
    image.width = int(h.width);
    image.height = int(h.height);
    image.has_alpha = h.colour_type == 6;
    image.is_grey = h.colour_type == 0;

    // A bad IHDR CRC leaves the picture blank.
    if (size < 8 + 8 + 13 + 4 || read_u32_be(ihdr + 13) != png_chunk_crc(bytes + 12, ihdr, 13)) return;

    uint8_t palette[256 * 3] = {};
    std::vector<uint8_t> idat;
    size_t pos = 8 + 8 + 13 + 4;
    while (size - pos >= 12) {
        const uint32_t length = read_u32_be(bytes + pos);
        const uint8_t* type = bytes + pos + 4;
        const uint8_t* data = bytes + pos + 8;
        if (length > size - pos - 12) break;  // chunk cut short by the end of the file
        if (memcmp(type, "IEND", 4) == 0) break;
        if (memcmp(type, "PLTE", 4) == 0) {
            memcpy(palette, data, length < sizeof palette ? length : sizeof palette);
        } else if (memcmp(type, "IDAT", 4) == 0) {
            if (read_u32_be(data + length) == png_chunk_crc(type, data, length)) idat.insert(idat.end(), data, data + length);
        }
        pos += size_t(length) + 12;
    }
    if (idat.empty()) return;

    // The rows as inflated: a filter byte, then stride bytes. No stream of
    // this many bytes can inflate past the deflate ratio, so the buffer is
    // never larger than what the data can fill.
    const uint64_t row_size = uint64_t(stride) + 1;
    const uint64_t raw_size = row_size * h.height;
    uint64_t room = (uint64_t(idat.size()) * 1032 + 64 + row_size - 1) / row_size * row_size;
    if (room > raw_size) room = raw_size;
    uint8_t* raw = static_cast<uint8_t*>(calloc(size_t(room), 1));
    uint8_t* rows = static_cast<uint8_t*>(calloc(2 * stride, 1));
    if (raw && rows) {
        g_inflate_limit = unsigned(room);
        const unsigned produced = inflate_zlib_stream(idat.data(), idat.size(), raw, 0);
        // Rows that the data reached, the last one possibly in part.
        const uint64_t reached = (uint64_t(produced) + stride) / (stride + 1);
        const uint32_t row_count = uint32_t(reached < h.height ? reached : h.height);
        uint8_t* previous = rows;  // zeros for the first row
        uint8_t* current = rows + stride;
        const size_t out_stride = size_t(h.width) * (h.colour_type == 0 ? 1 : 4);
        for (uint32_t y = 0; y < row_count; y++) {
            const uint8_t* src = raw + size_t(y) * (stride + 1);
            png_unfilter_row(src[0], h.bpp, src + 1, previous, current, stride);
            write_pixels(h, current, palette, mode, image.pixels + size_t(y) * out_stride);
            uint8_t* t = previous;
            previous = current;
            current = t;
        }
    }
    free(raw);
    free(rows);
}

void png_read(const char* path, Image& image, int mode)
{
    image = Image{};
    FILE* f = win_fopen(path, "rb");
    if (!f) return;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    if (size > 0 && fseek(f, 0, SEEK_SET) == 0) {
        bytes.resize(size_t(size));
        if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
    fclose(f);
    png_read_memory(bytes.data(), bytes.size(), image, mode);
}
