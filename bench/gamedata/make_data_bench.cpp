// Time and size of the data set: the whole set into a temporary folder, then
// each kind alone. The pictures' PNG writer is measured against libpng at
// zlib level 6 on the same pixels (every picture of the set), after checking
// that both files decode to the same pixels.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "media/png_read.h"
#include "tools/make_data/make_data.h"
#include "tools/writers/png_writer.h"

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE = GAME_DATA_SOURCE;

// Returns an empty folder under the system's temporary directory. Whatever an earlier run left
// under the same name is deleted first, so folder_bytes counts only files written since this call.
// The caller removes the folder when it is done.
fs::path scratch(const char* name)
{
    const fs::path path = fs::temp_directory_path() / ("make_data_bench_" + std::string(name));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// Adds up the regular files at every depth; directory entries are passed over because they have no
// file size of their own to count.
uint64_t folder_bytes(const fs::path& folder)
{
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

void BM_WholeSet(benchmark::State& state)
{
    // One folder serves every iteration. Making it, measuring it and removing it stay outside the
    // loop, so their cost is not in the reported time.
    const fs::path out = scratch("whole");
    std::string error;
    for (auto _ : state)
        if (!make_data_set(SOURCE, out, error)) state.SkipWithError(error.c_str());
    state.counters["bytes"] = double(folder_bytes(out));
    fs::remove_all(out);
}
BENCHMARK(BM_WholeSet)->Unit(benchmark::kMillisecond);

struct Kind {
    const char* name;
    std::function<void(const DataTree&)> make;
};

// The position in this list is the benchmark argument that BM_Kind receives, so reordering the
// entries changes which argument measures which kind.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> list = {
        {"pictures", [](const DataTree& t) { make_pictures(SOURCE, t); make_front_end_pictures(t);
                                              make_title_pictures(t); make_icons(t); }},
        {"fonts", [](const DataTree& t) { make_fonts(t); }},
        {"models", [](const DataTree& t) { make_models(t); make_paddle(t); }},
        {"sounds", [](const DataTree& t) { make_sounds(SOURCE, t); }},
        {"music", [](const DataTree& t) { make_music(SOURCE, t); }},
        {"levels", [](const DataTree& t) { make_levels(SOURCE, t); }},
        {"texts and compositions", [](const DataTree& t) { make_texts(SOURCE, t); make_scripts(SOURCE, t);
                                                           make_settings(SOURCE, t); make_presentation(SOURCE, t); }},
    };
    return list;
}

void BM_Kind(benchmark::State& state)
{
    const Kind& kind = kinds()[size_t(state.range(0))];
    const fs::path out = scratch("kind");
    for (auto _ : state) {
        // A maker that throws ends only this kind's run with its message; the exception does not
        // reach the benchmark library, and the remaining kinds still run.
        try {
            kind.make(DataTree(out));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["bytes"] = double(folder_bytes(out));
    state.SetLabel(kind.name);
    fs::remove_all(out);
}
// Arguments 0 to 6 match the seven entries of kinds(). The index is not checked, so the upper
// bound has to change together with the list.
BENCHMARK(BM_Kind)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Every picture of the set, decoded: RGB or RGBA rows.
struct Pixels {
    int width, height, channels;
    std::vector<uint8_t> bytes;
};

// Built on the first call and kept, so both writers encode the same pixels and the making and
// decoding happen once, outside the timed loops.
const std::vector<Pixels>& set_pictures()
{
    static const std::vector<Pixels> pictures = [] {
        const fs::path out = scratch("pictures");
        const DataTree tree(out);
        make_pictures(SOURCE, tree);
        make_front_end_pictures(tree);
        make_title_pictures(tree);
        std::vector<Pixels> list;
        for (const std::string& name : sorted_files(out)) {
            if (fs::path(name).extension() != ".png") continue;
            Image image;
            png_read((out / name).c_str(), image, AlphaMode::Opaque);
            if (!image.pixels) continue;
            const int channels = image.has_alpha ? 4 : 3;
            Pixels p{image.width, image.height, channels, {}};
            // The decoded image has four bytes per pixel even without alpha, while Pixels is
            // packed. A 2 x 1 RGB picture takes bytes 0-2 and 4-6, which gives six bytes.
            for (size_t i = 0; i < size_t(image.width) * size_t(image.height); ++i)
                p.bytes.insert(p.bytes.end(), image.pixels + i * 4, image.pixels + i * 4 + channels);
            list.push_back(std::move(p));
            image_free(image);
        }
        fs::remove_all(out);
        return list;
    }();
    return pictures;
}

// libpng hands over the file in pieces; the I/O pointer is the vector that libpng_encode
// registered, and each piece goes on its end.
void append_bytes(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void flush_nothing(png_structp) {}

std::vector<uint8_t> libpng_encode(const Pixels& p)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8,
                 p.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: in an RGB picture 100 wide, row 2 starts at byte 600.
    for (int y = 0; y < p.height; ++y) png_write_row(png, p.bytes.data() + size_t(y) * size_t(p.width) * size_t(p.channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> ours_encode(const Pixels& p)
{
    PngWriteOptions options;
    // PNG's own colour type numbers, 6 for RGBA and 2 for RGB, the same choice libpng_encode
    // makes.
    options.colour_type = p.channels == 4 ? 6 : 2;
    return png_write_memory(p.width, p.height, p.bytes.data(), options);
}

// Compares only the channels p holds, so the fourth decoded byte of an RGB picture is ignored. A
// failed decode or a different size makes same false before any pixel is read, and the loop stops
// at the first difference.
bool decodes_to(const std::vector<uint8_t>& file, const Pixels& p)
{
    Image image;
    png_read_memory(file.data(), file.size(), image, AlphaMode::Opaque);
    bool same = image.pixels && image.width == p.width && image.height == p.height;
    for (size_t i = 0; same && i < size_t(p.width) * size_t(p.height); ++i)
        same = std::memcmp(image.pixels + i * 4, p.bytes.data() + i * size_t(p.channels), size_t(p.channels)) == 0;
    image_free(image);
    return same;
}

void encode_all(benchmark::State& state, std::vector<uint8_t> (*encode)(const Pixels&))
{
    const std::vector<Pixels>& pictures = set_pictures();
    // An empty list counts as a failure; otherwise the check would pass without comparing
    // anything.
    bool same = !pictures.empty();
    for (const Pixels& p : pictures) same = same && decodes_to(encode(p), p);
    if (!bench_same_output(state, same, "every pixel of every picture of the set, exactly")) return;
    size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass so that the counter reports the size of one encoded set, not a sum
        // that grows with the iterations.
        bytes = 0;
        for (const Pixels& p : pictures) bytes += encode(p).size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel(std::to_string(pictures.size()) + " pictures");
}

void BM_PicturesOurWriter(benchmark::State& state) { encode_all(state, ours_encode); }
void BM_PicturesLibpng(benchmark::State& state) { encode_all(state, libpng_encode); }
BENCHMARK(BM_PicturesOurWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesLibpng)->Unit(benchmark::kMillisecond);
// The strings must match the registered benchmark names above. The variable exists so that the
// call runs during static initialisation.
const bool pictures_paired = bench_compare("BM_PicturesOurWriter", "BM_PicturesLibpng");

}  // namespace
