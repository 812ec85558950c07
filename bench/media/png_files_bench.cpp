// Pictures read from files, opening included: our reader (through the path
// layer) against libpng's simplified API on the same files, and opening a
// file through the path layer against fopen. Many small icons show the fixed
// cost of every read; two large pictures show the decoding itself.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/media/bench_corpus.h"
#include "media/png_read.h"
#include "platform/win32/win_files.h"

namespace {

struct Picture {
    int width, height;
    int colour_type;               // PNG_COLOR_TYPE_RGBA, _RGB or _PALETTE
    std::vector<uint8_t> samples;  // rows as stored: 4, 3 or 1 byte a pixel
    std::vector<png_color> palette;
};

// An icon-like picture: a shape with soft edges on a clear ground, a frame,
// a highlight; a palette picture uses a handful of colours.
Picture make_icon(std::mt19937& rng, int side, bool paletted)
{
    Picture p{side, side, paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA, {}, {}};
    const int channels = paletted ? 1 : 4;
    p.samples.resize(size_t(side) * side * channels);
    const uint8_t hue[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    if (paletted)
        for (int i = 0; i < 16; i++)
            p.palette.push_back({uint8_t(hue[0] * i / 15), uint8_t(hue[1] * i / 15), uint8_t(255 - hue[2] * i / 15)});
    const int centre = side / 2, radius = side * 2 / 5;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const int d2 = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            const bool inside = d2 < radius * radius;
            const bool frame = x == 1 || y == 1 || x == side - 2 || y == side - 2;
            const int shade = inside ? 15 - d2 * 12 / (radius * radius) : frame ? 3 : 0;
            uint8_t* px = &p.samples[(size_t(y) * side + x) * channels];
            if (paletted) {
                px[0] = uint8_t(shade);
                continue;
            }
            px[0] = uint8_t(hue[0] * shade / 15);
            px[1] = uint8_t(hue[1] * shade / 15 + (rng() & 3));
            px[2] = uint8_t(hue[2] * shade / 15);
            px[3] = uint8_t(inside ? 255 : frame ? 160 : (d2 < (radius + 2) * (radius + 2) ? 64 : 0));
        }
    return p;
}

Picture make_large(int width, int height, int channels)
{
    return {width, height, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
            bench_picture(width, height, channels), {}};
}

bool write_png(const std::string& path, const Picture& p)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, p.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), int(p.palette.size()));
    png_write_info(png, info);
    const size_t stride = p.samples.size() / size_t(p.height);
    for (int y = 0; y < p.height; y++) png_write_row(png, p.samples.data() + size_t(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// The files, under a temporary folder several folders deep; removed at exit.
struct PictureFiles {
    std::string root;
    std::string folder;
    std::vector<std::string> small;
    std::vector<std::string> large;

    PictureFiles()
    {
        char pattern[] = "/tmp/png_files_bench_XXXXXX";
        root = mkdtemp(pattern);
        folder = root + "/share/icons/hicolor/48x48/apps";
        std::filesystem::create_directories(folder);
        std::mt19937 rng(7);
        for (int i = 0; i < 300; i++) {
            const int side = 16 + int(rng() % 33);
            const std::string path = folder + "/icon" + std::to_string(i) + ".png";
            if (write_png(path, make_icon(rng, side, i % 2 == 1))) small.push_back(path);
        }
        const Picture big[] = {make_large(1024, 1024, 4), make_large(1024, 768, 3)};
        for (int i = 0; i < 2; i++) {
            const std::string path = folder + "/large" + std::to_string(i) + ".png";
            if (write_png(path, big[i])) large.push_back(path);
        }
    }
    ~PictureFiles() { std::filesystem::remove_all(root); }

    const std::vector<std::string>& set(int64_t which) const { return which ? large : small; }
};

const PictureFiles& files()
{
    static const PictureFiles made;
    return made;
}

// libpng's reading, to the RGBA layout ours gives; empty when it fails.
std::vector<uint8_t> libpng_read(const std::string& path)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return pixels;
}

std::vector<uint8_t> our_read(const std::string& path)
{
    Image image;
    png_read(path.c_str(), image, AlphaMode::Opaque);
    std::vector<uint8_t> pixels;
    if (image.pixels) pixels.assign(image.pixels, image.pixels + size_t(image.width) * image.height * 4);
    free(image.pixels);
    return pixels;
}

// Every file decodes to the same bytes on both sides.
bool same_pictures(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const std::vector<uint8_t> ours = our_read(path);
        if (ours.empty() || ours != libpng_read(path)) return false;
    }
    return !paths.empty();
}

const char* set_label(int64_t which) { return which ? "2 large (1024x1024 RGBA, 1024x768 RGB)" : "300 icons 16..48 px"; }

void BM_PngFilesOurs(benchmark::State& state)
{
    const std::vector<std::string>& paths = files().set(state.range(0));
    if (!bench_same_output(state, same_pictures(paths), "every pixel byte of every picture, exactly")) return;
    for (auto _ : state)
        for (const std::string& path : paths) {
            Image image;
            png_read(path.c_str(), image, AlphaMode::Opaque);
            benchmark::DoNotOptimize(image.pixels);
            free(image.pixels);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(paths.size()));
    state.SetLabel(set_label(state.range(0)));
}

void BM_PngFilesLibpng(benchmark::State& state)
{
    const std::vector<std::string>& paths = files().set(state.range(0));
    std::vector<uint8_t> pixels;
    for (auto _ : state)
        for (const std::string& path : paths) {
            png_image image;
            memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_file(&image, path.c_str())) continue;
            image.format = PNG_FORMAT_RGBA;
            pixels.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
            benchmark::DoNotOptimize(pixels.data());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(paths.size()));
    state.SetLabel(set_label(state.range(0)));
}

BENCHMARK(BM_PngFilesOurs)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngFilesLibpng)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
const bool png_files_paired = bench_compare("BM_PngFilesOurs", "BM_PngFilesLibpng");

// One file five folders below the temporary folder, opened and closed.
const std::string& deep_file() { return files().small.front(); }

void BM_WinFopen(benchmark::State& state)
{
    FILE* f = win_fopen(deep_file().c_str(), "rb");
    const bool opened = f != nullptr;
    if (f) std::fclose(f);
    if (!bench_same_output(state, opened, "the file opens")) return;
    for (auto _ : state) {
        FILE* g = win_fopen(deep_file().c_str(), "rb");
        benchmark::DoNotOptimize(g);
        std::fclose(g);
    }
}

void BM_Fopen(benchmark::State& state)
{
    for (auto _ : state) {
        FILE* f = std::fopen(deep_file().c_str(), "rb");
        benchmark::DoNotOptimize(f);
        std::fclose(f);
    }
}

BENCHMARK(BM_WinFopen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fopen)->Unit(benchmark::kMicrosecond);
const bool fopen_paired = bench_compare("BM_WinFopen", "BM_Fopen");

}  // namespace
