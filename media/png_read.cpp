#include "media/png_read.h"

#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/inflate.h"
#include "media/media_file.h"
#include "media/png_crc.h"
#include "platform/win32/win_files.h"

namespace {

uint32_t read_u32_be(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The Paeth predictor in branch-free form: p - left = up - upper_left, and so on.
inline uint8_t paeth_predict(int left, int up, int upper_left)
{
    const int pa = abs(up - upper_left);
    const int pb = abs(left - upper_left);
    const int pc = abs(left + up - 2 * upper_left);
    const int near_up = pb <= pc ? up : upper_left;
    return uint8_t(pa <= pb && pa <= pc ? left : near_up);
}

#if defined(__SSE2__)
// Paeth over whole pixels at once, one 16-bit lane per channel; the choice
// is the scalar one: left when pa is the smallest, else up when pb is.
template <int BPP>
void unfilter_paeth_pixels(const uint8_t* src, const uint8_t* up, uint8_t* dst, size_t stride)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero, upper_left = zero;
    auto load = [&](const uint8_t* p) {
        uint32_t v = 0;
        memcpy(&v, p, BPP);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), zero);
    };
    auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    auto select = [](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    for (size_t i = 0; i + BPP <= stride; i += BPP) {
        const __m128i above = load(up + i);
        const __m128i filtered = load(src + i);
        const __m128i d_up = _mm_sub_epi16(above, upper_left);
        const __m128i d_left = _mm_sub_epi16(left, upper_left);
        const __m128i pa = absolute(d_up);
        const __m128i pb = absolute(d_left);
        const __m128i pc = absolute(_mm_add_epi16(d_up, d_left));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest = select(_mm_cmpeq_epi16(pa, smallest), left,
                                       select(_mm_cmpeq_epi16(pb, smallest), above, upper_left));
        const __m128i value = _mm_and_si128(_mm_add_epi16(filtered, nearest), _mm_set1_epi16(0xFF));
        const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(value, zero)));
        memcpy(dst + i, &packed, BPP);
        left = value;
        upper_left = above;
    }
}
#endif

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
#if defined(__SSE2__)
        if constexpr (BPP == 4) {
            unfilter_paeth_pixels<BPP>(src, up, dst, stride);
            break;
        }
#endif
        // Paeth with left and upper left 0 predicts up.
        for (size_t i = 0; i < BPP && i < stride; i++) dst[i] = uint8_t(src[i] + up[i]);
        for (size_t i = BPP; i < stride; i++) dst[i] = uint8_t(src[i] + paeth_predict(dst[i - BPP], up[i], up[i - BPP]));
        break;
    }
}

struct Header {
    uint32_t width, height;
    int bpp, colour_type;
};

bool accepted_header(const uint8_t* ihdr, Header& h)
{
    if (!png_header_fault(ihdr).empty()) return false;
    h.width = read_u32_be(ihdr);
    h.height = read_u32_be(ihdr + 4);
    h.colour_type = ihdr[9];
    h.bpp = h.colour_type == 2 ? 3 : h.colour_type == 6 ? 4 : 1;
    return true;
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

// The inflated rows of one picture. Kept between pictures (up to a bound):
// fresh pages for every picture cost more than decoding them.
uint8_t* g_raw = nullptr;
size_t g_raw_capacity = 0;
constexpr size_t RAW_KEPT = size_t(32) << 20;

uint8_t* raw_scratch(size_t n)
{
    if (n > g_raw_capacity) {
        free(g_raw);
        g_raw = static_cast<uint8_t*>(malloc(n));
        g_raw_capacity = g_raw ? n : 0;
    }
    return g_raw;
}

void release_raw_scratch()
{
    if (g_raw_capacity <= RAW_KEPT) return;
    free(g_raw);
    g_raw = nullptr;
    g_raw_capacity = 0;
}

}  // namespace

std::string png_header_fault(const uint8_t* ihdr)
{
    const uint32_t width = read_u32_be(ihdr), height = read_u32_be(ihdr + 4);
    const int depth = ihdr[8], colour_type = ihdr[9], interlace = ihdr[12];
    if (width == 0 || height == 0 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE ||
        uint64_t(width) * height > PNG_MAX_PIXELS)
        return "a header that gives " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels (the game reads at most " + std::to_string(PNG_MAX_SIDE) + " on a side and " +
               std::to_string(PNG_MAX_PIXELS) + " in all)";
    if (depth != 8) return std::to_string(depth) + "-bit samples (the game reads 8-bit pictures)";
    if (interlace != 0) return "an interlaced picture (the game reads pictures without interlace)";
    if (colour_type != 0 && colour_type != 2 && colour_type != 3 && colour_type != 6)
        return "colour type " + std::to_string(colour_type) + " (the game reads grey, RGB, palette and RGBA)";
    return std::string();
}

uint8_t png_paeth(uint8_t left, uint8_t up, uint8_t upper_left)
{
    return paeth_predict(left, up, upper_left);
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
    Header h{};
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
    // The compressed stream: the one IDAT chunk where it stands, else the
    // chunks joined.
    const uint8_t* stream = nullptr;
    size_t stream_size = 0;
    std::vector<uint8_t> joined;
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
            if (read_u32_be(data + length) == png_chunk_crc(type, data, length)) {
                if (stream_size == 0) {
                    stream = data;
                } else {
                    if (joined.empty()) joined.assign(stream, stream + stream_size);
                    joined.insert(joined.end(), data, data + length);
                    stream = joined.data();
                }
                stream_size += length;
            }
        }
        pos += size_t(length) + 12;
    }
    if (stream_size == 0) return;

    // The rows as inflated: a filter byte, then stride bytes. No stream of
    // this many bytes can inflate past the deflate ratio, so the buffer is
    // never larger than what the data can fill.
    const uint64_t row_size = uint64_t(stride) + 1;
    const uint64_t raw_size = row_size * h.height;
    uint64_t room = (uint64_t(stream_size) * 1032 + 64 + row_size - 1) / row_size * row_size;
    if (room > raw_size) room = raw_size;
    uint8_t* raw = raw_scratch(size_t(room));
    uint8_t* rows = static_cast<uint8_t*>(calloc(2 * stride, 1));
    if (raw && rows) {
        g_inflate_limit = unsigned(room);
        const unsigned produced = inflate_zlib_stream(stream, stream_size, raw, 0);
        // Rows that the data reached, the last one possibly in part: its
        // missing bytes read as zero.
        const uint64_t reached = (uint64_t(produced) + stride) / (stride + 1);
        const uint32_t row_count = uint32_t(reached < h.height ? reached : h.height);
        const size_t used = size_t(row_count) * size_t(row_size);
        if (used > produced) memset(raw + produced, 0, used - produced);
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
    release_raw_scratch();
    free(rows);
}

void png_read(const char* path, Image& image, int mode)
{
    image = Image{};
    std::vector<uint8_t> bytes;
    if (win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES)) png_read_memory(bytes.data(), bytes.size(), image, mode);
}
