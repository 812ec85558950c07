#include "media/jp2_read.h"

#include <openjpeg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/media_file.h"
#include "media/png_read.h"
#include "platform/win32/win_files.h"

namespace {

// OpenJPEG reads the codestream from memory through these callbacks.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t position;
};

OPJ_SIZE_T stream_read(void* buffer, OPJ_SIZE_T n, void* user)
{
    MemoryStream* s = static_cast<MemoryStream*>(user);
    if (s->position >= s->size) return OPJ_SIZE_T(-1);
    if (n > s->size - s->position) n = s->size - s->position;
    memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T stream_skip(OPJ_OFF_T n, void* user)
{
    MemoryStream* s = static_cast<MemoryStream*>(user);
    if (n < 0) {
        if (size_t(-n) > s->position) n = -OPJ_OFF_T(s->position);
    } else if (size_t(n) > s->size - s->position) {
        n = OPJ_OFF_T(s->size - s->position);
    }
    s->position = size_t(OPJ_OFF_T(s->position) + n);
    return n;
}

OPJ_BOOL stream_seek(OPJ_OFF_T to, void* user)
{
    MemoryStream* s = static_cast<MemoryStream*>(user);
    if (to < 0 || size_t(to) > s->size) return OPJ_FALSE;
    s->position = size_t(to);
    return OPJ_TRUE;
}

void quiet(const char*, void*) {}

// Keeps OpenJPEG's first error message, without its line end.
void keep_first_error(const char* message, void* kept)
{
    std::string& first = *static_cast<std::string*>(kept);
    if (!first.empty() || !message) return;
    first = message;
    while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
}

// Pictures of the game have one tile or a few.
constexpr uint64_t JP2_MAX_TILES = 1024;

// The decoded picture, or null when the codestream does not decode (with
// OpenJPEG's first error message in error).
opj_image_t* decode_codestream(const uint8_t* data, size_t size, std::string& error)
{
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    if (!codec) return nullptr;
    opj_set_error_handler(codec, keep_first_error, &error);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_info_handler(codec, quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    MemoryStream memory{data, size, 0};
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    opj_image_t* image = nullptr;
    bool ok = stream && opj_setup_decoder(codec, &parameters);
    if (ok) {
        opj_stream_set_user_data(stream, &memory, nullptr);
        opj_stream_set_user_data_length(stream, size);
        opj_stream_set_read_function(stream, stream_read);
        opj_stream_set_skip_function(stream, stream_skip);
        opj_stream_set_seek_function(stream, stream_seek);
        ok = opj_read_header(stream, codec, &image);
    }
    ok = ok && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    if (!ok && image) {
        opj_image_destroy(image);
        image = nullptr;
    }
    if (stream) opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    return image;
}

uint32_t ceil_div(uint32_t a, uint32_t b)
{
    return b ? (a + b - 1) / b : 0;
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The codestream's start code, then its size segment's marker, length,
// capabilities and eight sizes: no picture is shorter.
constexpr size_t CODESTREAM_HEAD = 4 + 2 + 2 + 8 * 4;

// The picture and tile sizes of the SIZ segment that follows the SOC code,
// checked before the decoder sees them: a great many tiles, or huge ones,
// cost the decoder seconds before it has read a single one. Empty when they
// are acceptable, else what is wrong.
std::string sizes_fault(const uint8_t* codestream, size_t size)
{
    if (size < CODESTREAM_HEAD) return "a codestream cut short inside its size segment";
    const uint8_t* siz = codestream + 4 + 2 + 2;
    const uint32_t x1 = be32(siz), y1 = be32(siz + 4), x0 = be32(siz + 8), y0 = be32(siz + 12);
    const uint32_t tile_w = be32(siz + 16), tile_h = be32(siz + 20), tile_x0 = be32(siz + 24), tile_y0 = be32(siz + 28);
    if (x1 <= x0 || y1 <= y0 || tile_x0 > x0 || tile_y0 > y0)
        return "a size segment whose picture area is empty or outside its tiles";
    const uint64_t w = x1 - x0, h = y1 - y0;
    const uint64_t tiles =
        tile_w == 0 || tile_h == 0 ? 0 : uint64_t(ceil_div(x1 - tile_x0, tile_w)) * ceil_div(y1 - tile_y0, tile_h);
    if (w > PNG_MAX_SIDE || h > PNG_MAX_SIDE || w * h > PNG_MAX_PIXELS || tile_w == 0 || tile_h == 0 ||
        tile_w > PNG_MAX_SIDE || tile_h > PNG_MAX_SIDE || tiles > JP2_MAX_TILES)
        return "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels in tiles of " +
               std::to_string(tile_w) + " x " + std::to_string(tile_h) + " (the game reads at most " +
               std::to_string(PNG_MAX_SIDE) + " pixels on a side, " + std::to_string(PNG_MAX_PIXELS) +
               " in all, and " + std::to_string(JP2_MAX_TILES) + " tiles)";
    return std::string();
}

// Fills the Image as jp2_read_memory does; empty when it did, else why not.
std::string jp2_decode(const uint8_t* bytes, size_t size, Image& image, int mode)
{
    static const uint8_t SOC_SIZ[4] = {0xFF, 0x4F, 0xFF, 0x51};
    size_t start = 0;
    while (bytes && start + 4 <= size && memcmp(bytes + start, SOC_SIZ, 4) != 0) start++;
    if (!bytes || start + 4 > size) return "no JPEG 2000 codestream in it (no bytes FF 4F FF 51)";

    if (std::string fault = sizes_fault(bytes + start, size - start); !fault.empty()) return fault;
    std::string error;
    opj_image_t* decoded = decode_codestream(bytes + start, size - start, error);
    if (!decoded)
        return "a JPEG 2000 codestream that does not decode" + (error.empty() ? "" : " (" + error + ")");
    const uint32_t n = decoded->numcomps;
    const opj_image_comp_t* c = decoded->comps;
    bool sound = n > 0 && c;
    uint32_t width = 0, height = 0;
    if (sound) {
        width = ceil_div(decoded->x1 - decoded->x0, c[0].dx);
        height = ceil_div(decoded->y1 - decoded->y0, c[0].dy);
        for (uint32_t k = 0; k < n && sound; k++) sound = c[k].w == width && c[k].h == height && c[k].data;
    }
    if (!sound || width == 0 || height == 0) {
        opj_image_destroy(decoded);
        return "a picture whose components are missing or differ in size";
    }

    const size_t count = size_t(width) * height;
    uint8_t* pixels = nullptr;
    int has_alpha = 0, is_grey = 0;
    if (n == 1) {
        pixels = static_cast<uint8_t*>(malloc(count));
        if (pixels)
            for (size_t i = 0; i < count; i++) pixels[i] = uint8_t(c[0].data[i]);
        is_grey = 1;
    } else if (n == 3 || n == 4) {
        pixels = static_cast<uint8_t*>(malloc(count * 4));
        if (pixels) {
            for (size_t i = 0; i < count; i++) {
                uint8_t* p = pixels + 4 * i;
                p[0] = uint8_t(c[0].data[i]);
                p[1] = uint8_t(c[1].data[i]);
                p[2] = uint8_t(c[2].data[i]);
                if (n == 4) p[3] = uint8_t(c[3].data[i]);
                else image_apply_jp2_alpha(p, mode);
            }
        }
        has_alpha = n == 4;
    }
    opj_image_destroy(decoded);
    if ((n == 1 || n == 3 || n == 4) && !pixels) return "no memory for its pixels";
    image.pixels = pixels;
    image.width = int(width);
    image.height = int(height);
    image.has_alpha = pixels ? has_alpha : 0;
    image.is_grey = pixels ? is_grey : 0;
    return std::string();
}

}  // namespace

void jp2_read_memory(const uint8_t* bytes, size_t size, Image& image, int mode)
{
    jp2_decode(bytes, size, image, mode);
}

std::string jp2_file_fault(const uint8_t* bytes, size_t size)
{
    if (size == 0) return "empty";
    if (size < CODESTREAM_HEAD)
        return "too short to be a JPEG 2000 picture (" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
    Image image;
    std::string fault = jp2_decode(bytes, size, image, 0);
    if (fault.empty() && !image.pixels) fault = "a picture of " + std::to_string(image.width) + " x " +
                                                std::to_string(image.height) +
                                                " pixels with neither 1, 3 nor 4 components";
    image_free(image);
    return fault;
}

void jp2_read(const char* path, Image& image, int mode)
{
    std::vector<uint8_t> bytes;
    if (win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES)) jp2_read_memory(bytes.data(), bytes.size(), image, mode);
}
