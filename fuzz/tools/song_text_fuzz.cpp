// Song texts: parsed, and every parsed count checked against the formats' bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/make_data/song_text.h"

// Rejected texts end the run early; an accepted song must keep every index and count within
// bounds, or the process aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Song song;
    std::string error;
    if (!song_parse(std::string_view(reinterpret_cast<const char*>(data), size), song, error)) return 0;
    if (song.instruments.size() > 31 || song.order.size() > 128 || song.patterns.size() > 64) std::abort();
    // Order entries index the patterns: with 3 patterns only 0 to 2 pass.
    for (int pattern : song.order)
        if (pattern < 0 || size_t(pattern) >= song.patterns.size()) std::abort();
    // Each line needs an existing channel, a known instrument and 1 to SONG_ROWS cells.
    for (const auto& lines : song.patterns)
        for (const SongChannelLine& line : lines)
            if (line.channel >= song.channels || line.cells.empty() || line.cells.size() > size_t(SONG_ROWS) ||
                song.instruments.count(line.instrument) == 0)
                std::abort();
    return 0;
}
