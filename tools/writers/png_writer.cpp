#include "tools/writers/png_writer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win32/win_files.h"

#include "media/png_crc.h"
#include "tools/writers/deflate_writer.h"

namespace {

void put_u32_be(std::vector<uint8_t>& out, uint32_t v)
{
    for (int k = 3; k >= 0; k--) out.push_back(uint8_t(v >> (8 * k)));
}

int bytes_per_pixel(int colour_type)
{
    return colour_type == 2 ? 3 : colour_type == 6 ? 4 : 1;
}

uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The filtered form of one row: what the reader's unfilter turns back.
void filter_row(int filter, int bpp, const uint8_t* row, const uint8_t* up, size_t stride, uint8_t* out)
{
    for (size_t i = 0; i < stride; i++) {
        const int left = i >= size_t(bpp) ? row[i - bpp] : 0;
        const int above = up ? up[i] : 0;
        const int upper_left = up && i >= size_t(bpp) ? up[i - bpp] : 0;
        int predictor = 0;
        switch (filter) {
        case 1: predictor = left; break;
        case 2: predictor = above; break;
        case 3: predictor = (left + above) / 2; break;
        case 4: predictor = paeth(left, above, upper_left); break;
        default: break;
        }
        out[i] = uint8_t(row[i] - predictor);
    }
}

}  // namespace

void png_append_chunk(std::vector<uint8_t>& file, const char* type, const uint8_t* data, size_t length)
{
    put_u32_be(file, uint32_t(length));
    const uint8_t* t = reinterpret_cast<const uint8_t*>(type);
    file.insert(file.end(), t, t + 4);
    if (length) file.insert(file.end(), data, data + length);
    put_u32_be(file, png_chunk_crc(t, data, length));
}

std::vector<uint8_t> png_write_memory(int width, int height, const uint8_t* pixels, const PngWriteOptions& o)
{
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    put_u32_be(ihdr, uint32_t(width));
    put_u32_be(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, uint8_t(o.colour_type), 0, 0, 0});
    png_append_chunk(file, "IHDR", ihdr.data(), ihdr.size());
    if (o.colour_type == 3 && o.palette) png_append_chunk(file, "PLTE", o.palette, size_t(o.palette_entries) * 3);

    const int bpp = bytes_per_pixel(o.colour_type);
    const size_t stride = size_t(width) * bpp;
    std::vector<uint8_t> raw;
    std::vector<uint8_t> filtered(stride);
    for (int y = 0; y < height; y++) {
        const int filter = o.filter < 0 ? y % 5 : o.filter;
        const uint8_t* row = pixels + size_t(y) * stride;
        filter_row(filter, bpp, row, y ? row - stride : nullptr, stride, filtered.data());
        raw.push_back(uint8_t(filter));
        raw.insert(raw.end(), filtered.begin(), filtered.end());
    }
    const std::vector<uint8_t> z = zlib_compress(raw.data(), raw.size());
    const int parts = o.idat_chunks < 1 ? 1 : o.idat_chunks;
    size_t pos = 0;
    for (int k = 0; k < parts; k++) {
        const size_t end = k + 1 == parts ? z.size() : z.size() * size_t(k + 1) / size_t(parts);
        png_append_chunk(file, "IDAT", z.data() + pos, end - pos);
        pos = end;
    }
    png_append_chunk(file, "IEND", nullptr, 0);
    return file;
}

int png_write_file(const char* path, int width, int height, const uint8_t* pixels, const PngWriteOptions& options)
{
    const std::vector<uint8_t> bytes = png_write_memory(width, height, pixels, options);
    FILE* f = win_fopen(path, "wb");
    if (!f) return -1;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (fclose(f) == 0 && ok) ? 0 : -1;
}
