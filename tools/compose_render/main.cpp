// Renders a composition file to a PNG so that a screen can be checked without
// running the game.
//   compose_render <composition> <out.png> [--size W H] [--base FOLDER] [--title TEXT]
// The base folder (where the fonts and pictures are) defaults to the
// composition file's folder; the size to the 1280 x 1024 design size.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/input_state.h"
#include "media/text/composition.h"
#include "tools/writers/png_writer.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: compose_render <composition> <out.png> [--size W H] [--base FOLDER] [--title TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    const char* input = argv[1];
    const char* output = argv[2];
    int width = 1280, height = 1024;
    std::string base;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 2 < argc) {
            width = std::atoi(argv[i + 1]);
            height = std::atoi(argv[i + 2]);
            i += 2;
        } else if (!std::strcmp(argv[i], "--base") && i + 1 < argc) {
            base = argv[++i];
        } else if (!std::strcmp(argv[i], "--title") && i + 1 < argc) {
            std::snprintf(g_window_title, sizeof g_window_title, "%s", argv[++i]);
        } else {
            return usage();
        }
    }
    if (width < 1 || height < 1 || width > COMPOSITION_MAX_SIDE || height > COMPOSITION_MAX_SIDE) {
        std::fprintf(stderr, "compose_render: size must be 1..%d\n", COMPOSITION_MAX_SIDE);
        return 2;
    }
    if (base.empty()) {
        std::string path = input;
        size_t slash = path.find_last_of("/\\");
        base = slash == std::string::npos ? "." : path.substr(0, slash);
    }
    composition_set_design(1280, 1024, base.c_str());
    composition_set_output(width, height);
    Composition* composition = composition_read(input);
    if (!composition) {
        std::fprintf(stderr, "compose_render: cannot read %s\n", input);
        return 1;
    }
    uint8_t* picture = composition_render(*composition);
    composition_free(composition);
    if (!picture) {
        std::fprintf(stderr, "compose_render: out of memory\n");
        return 1;
    }
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) std::memcpy(&rgb[i * 3], picture + i * 4, 3);
    std::free(picture);
    PngWriteOptions options;
    options.colour_type = 2;
    if (png_write_file(output, width, height, rgb.data(), options) != 0) {
        std::fprintf(stderr, "compose_render: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
