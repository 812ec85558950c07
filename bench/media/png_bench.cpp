// Our PNG reader against libpng on pictures that libpng wrote.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/media/bench_corpus.h"
#include "media/png_read.h"

namespace {

struct Buffer {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

void write_to_buffer(png_structp png, png_bytep data, png_size_t n)
{
    Buffer* b = static_cast<Buffer*>(png_get_io_ptr(png));
    b->bytes.insert(b->bytes.end(), data, data + n);
}

void flush_nothing(png_structp) {}

void read_from_buffer(png_structp png, png_bytep data, png_size_t n)
{
    Buffer* b = static_cast<Buffer*>(png_get_io_ptr(png));
    if (n > b->bytes.size() - b->position) png_error(png, "end of data");
    memcpy(data, b->bytes.data() + b->position, n);
    b->position += n;
}

std::vector<uint8_t> libpng_encode(int w, int h, int channels)
{
    const std::vector<uint8_t> pixels = bench_picture(w, h, channels);
    Buffer out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, write_to_buffer, flush_nothing);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) png_write_row(png, pixels.data() + size_t(y) * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

const std::vector<uint8_t>& picture(int which)
{
    static const std::vector<uint8_t> files[2] = {libpng_encode(1024, 1024, 4), libpng_encode(1024, 768, 3)};
    return files[which];
}

bool same_decoding(const std::vector<uint8_t>& file);

void BM_PngOurs(benchmark::State& state)
{
    const std::vector<uint8_t>& file = picture(int(state.range(0)));
    if (!bench_same_output(state, same_decoding(file), "every pixel byte, exactly")) return;
    for (auto _ : state) {
        Image image;
        png_read_memory(file.data(), file.size(), image, AlphaMode::Opaque);
        benchmark::DoNotOptimize(image.pixels);
        free(image.pixels);
    }
    state.SetLabel(state.range(0) ? "RGB 1024x768" : "RGBA 1024x1024");
}

// libpng to the same RGBA layout (RGB pictures get an opaque filler byte).
uint8_t* libpng_decode(const std::vector<uint8_t>& file)
{
    Buffer in{file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, read_from_buffer);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) png_set_filler(png, 255, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    uint8_t* pixels = static_cast<uint8_t*>(malloc(size_t(w) * h * 4));
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = pixels + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

bool same_decoding(const std::vector<uint8_t>& file)
{
    Image image;
    png_read_memory(file.data(), file.size(), image, AlphaMode::Opaque);
    uint8_t* theirs = libpng_decode(file);
    const bool same = image.pixels && memcmp(image.pixels, theirs, size_t(image.width) * image.height * 4) == 0;
    free(image.pixels);
    free(theirs);
    return same;
}

void BM_PngLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& file = picture(int(state.range(0)));
    for (auto _ : state) {
        uint8_t* pixels = libpng_decode(file);
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
    state.SetLabel(state.range(0) ? "RGB 1024x768" : "RGBA 1024x1024");
}

BENCHMARK(BM_PngOurs)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpng)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
const bool png_paired = bench_compare("BM_PngOurs", "BM_PngLibpng");

}  // namespace
