// The maintainer's level tool:
//   level_tool make LAYOUT.txt OUT.niv
//   level_tool show FILE.niv [--bricks BRIQUES.TXT]
// `show` prints a layout that makes the same file again. With --bricks the
// file is first read as the game reads it (serials renumbered, footprints
// rebuilt from the brick types of that description file).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/brick_types.h"
#include "game/level_file.h"
#include "script/description_file.h"
#include "tools/writers/level_writer.h"

namespace {

// Returns 2 for a wrong command line, where make() and show() return 1 for a file they cannot
// handle.
int usage()
{
    std::fprintf(stderr,
                 "usage: level_tool make LAYOUT.txt OUT.niv\n"
                 "       level_tool show FILE.niv [--bricks BRIQUES.TXT]\n");
    return 2;
}

// Binary mode keeps the bytes as they are on disk, with no line-end translation. An empty file
// counts as read and gives an empty vector; false means the file could not be opened.
bool read_file(const char* path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Each step returns 1 with a message naming the file at fault. write() is reached only after the
// whole layout has parsed, so a damaged layout does not get as far as the output path.
int make(const char* layout_path, const char* out_path)
{
    std::vector<uint8_t> text;
    if (!read_file(layout_path, text)) {
        std::fprintf(stderr, "%s: cannot be read\n", layout_path);
        return 1;
    }
    LevelWriter writer;
    std::string error;
    // Built from the iterator pair, so the string has the file's full length even if a zero byte
    // occurs in it.
    if (!writer.parse_layout(std::string(text.begin(), text.end()), error)) {
        std::fprintf(stderr, "%s: %s\n", layout_path, error.c_str());
        return 1;
    }
    if (!writer.write(out_path)) {
        std::fprintf(stderr, "%s: cannot be written\n", out_path);
        return 1;
    }
    return 0;
}

// The brick types' atlas rectangles, read the way the game reads them.
void read_brick_types(const char* path)
{
    // The nesting follows the description file: a DEFSPRITE block with a TEXTURE string and
    // BRICK_TYPE_COUNT BOX sub-blocks. DEF and COLOR name g_brick_types as their target, while
    // TEXTURE has none. The End entry closes the table.
    static const SchemaEntry schema[] = {
        {SchemaKind::Block, "DEFSPRITE", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "TEXTURE", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::SubBlock, "BOX", nullptr, nullptr, nullptr, nullptr, BRICK_TYPE_COUNT},
        {SchemaKind::Rect, "DEF", nullptr, nullptr, g_brick_types, nullptr, 0},
        {SchemaKind::Color, "COLOR", nullptr, nullptr, g_brick_types, nullptr, 0},
        {SchemaKind::SubBlockEnd, "BOX", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "DEFSPRITE", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    // These are globals of the description reader, so they have to be set before
    // script_file_read() runs. Nothing here puts the former values back, which a second read of
    // another kind would have to allow for.
    g_schema_rect_origin_x = 1;
    g_schema_rect_origin_y = 1;
    g_schema_rect_divisor = 255.0f;
    script_file_read(schema, path);
}

// Prints the layout from the raw file bytes, or, with a bricks path, from the block as the game's
// reader leaves it. Both ways meet again in bytes, so the conversion to text is the same.
int show(const char* level_path, const char* bricks_path)
{
    std::vector<uint8_t> bytes;
    if (!read_file(level_path, bytes)) {
        std::fprintf(stderr, "%s: cannot be read\n", level_path);
        return 1;
    }
    if (bricks_path != nullptr) {
        // Has to come before the level is read, because the footprints are rebuilt from the brick
        // types loaded here.
        read_brick_types(bricks_path);
        LevelBlock block;
        if (!level_block_read_memory(bytes.data(), bytes.size(), block)) {
            std::fprintf(stderr, "%s: shorter than a level (%zu bytes)\n", level_path, bytes.size());
            return 1;
        }
        // Copies the block's memory image back over the file bytes, so what follows sees exactly
        // sizeof block bytes. This relies on LevelBlock being laid out in memory like the level
        // file.
        const auto* raw = reinterpret_cast<const uint8_t*>(&block);
        bytes.assign(raw, raw + sizeof block);
    }
    std::string layout, error;
    if (!level_layout_from_bytes(bytes, layout, error)) {
        std::fprintf(stderr, "%s: %s\n", level_path, error.c_str());
        return 1;
    }
    // Only the layout goes to stdout and messages go to stderr, so the output can be redirected to
    // a file and given to make.
    std::fputs(layout.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // argc includes the program name, so make with its two paths is 4. The counts must match
    // exactly: a missing or extra argument ends in usage().
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) return make(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "show") == 0) return show(argv[2], nullptr);
    if (argc == 5 && std::strcmp(argv[1], "show") == 0 && std::strcmp(argv[3], "--bricks") == 0)
        return show(argv[2], argv[4]);
    return usage();
}
