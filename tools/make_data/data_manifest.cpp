// The manifest of a written set and of the inputs it was made from.
#include "tools/make_data/data_manifest.h"

#include "engine/core/fnv1a.h"
#include "tools/make_data/make_data.h"

#include <cinttypes>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <openjpeg.h>
#include <vorbis/codec.h>

namespace fs = std::filesystem;

namespace {

// The value is zero-padded to 16 digits, so 255 gives "00000000000000ff"; the 17th char holds the
// terminator.
std::string hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Continues from the hash passed in, so calls can be chained over several files. A file that
// cannot be opened ends in read_source's DataError.
uint64_t file_hash(uint64_t hash, const fs::path& path)
{
    const std::vector<uint8_t> bytes = read_source(path);
    return fnv1a(hash, bytes.data(), bytes.size());
}

std::string freetype_version()
{
    // FreeType reports its version through a library instance, so one is opened just for the query
    // and released again.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return "unknown";
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// Every file of the DejaVu folder and the licence, by name and content.
uint64_t dejavu_hash()
{
    uint64_t hash = FNV1A_START;
    // The sorted order matters: each step feeds the next, so the same files in another order would
    // give another hash.
    for (const std::string& name : sorted_files(GAME_DEJAVU_DIR)) {
        // The + 1 takes in the name's terminating zero, which marks where the name stops and the
        // content starts: "ab" then "c" hashes differently from "a" then "bc".
        hash = fnv1a(hash, name.data(), name.size() + 1);
        hash = file_hash(hash, fs::path(GAME_DEJAVU_DIR) / name);
    }
    return file_hash(hash, GAME_DEJAVU_COPYRIGHT);
}

} // namespace

std::string data_manifest_inputs()
{
    return "freetype " + freetype_version() + "\nvorbis " + vorbis_version_string() + "\nopenjpeg " + opj_version() +
           "\ndejavu " + hex(dejavu_hash()) + "\n";
}

std::string data_manifest(const fs::path& game_folder)
{
    // Kept apart from the header and the version lines because the closing hash covers these file
    // lines alone.
    std::string list;
    for (const std::string& name : data_set_files(game_folder)) {
        const fs::path path = game_folder / name;
        list += name + " " + std::to_string(fs::file_size(path)) + " " + hex(file_hash(FNV1A_START, path)) + "\n";
    }
    return "# The generated data set: path, size and FNV-1a 64 of each file, then one hash over that list.\n"
           "# Refresh it after an intended change with\n"
           "#   make_data --source gamedata --out DIR --manifest tools/make_data/expected_tree.txt\n" +
           data_manifest_inputs() + list + "list " + hex(fnv1a(FNV1A_START, list.data(), list.size())) + "\n";
}
