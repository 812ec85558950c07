/*
 * Loads a whole song file into memory, has libopenmpt parse it and copies the answers into a plain
 * struct, so no library handle outlives the call.
 */
#include "tests/gamedata/openmpt_song.h"

#include <libopenmpt/libopenmpt.h>

#include <fstream>
#include <iterator>
#include <vector>

OpenmptSong openmpt_song_read(const std::string& path)
{
    OpenmptSong song;
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
    // Refused bytes return the defaults: opened false, counts zero.
    if (!module) return song;
    song.opened = true;
    if (const char* type = openmpt_module_get_metadata(module, "type")) {
        song.type = type;
        // The library allocated this string, so its own function frees it, after the copy.
        openmpt_free_string(type);
    }
    song.channels = openmpt_module_get_num_channels(module);
    song.orders = openmpt_module_get_num_orders(module);
    song.patterns = openmpt_module_get_num_patterns(module);
    song.seconds = openmpt_module_get_duration_seconds(module);
    // Comes last: the queries above need the live module.
    openmpt_module_destroy(module);
    return song;
}
