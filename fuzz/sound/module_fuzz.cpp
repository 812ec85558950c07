// Music modules (MOD and XM) loaded as the game loads them, then played
// through the mixer for about forty ticks.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "sound/music_player.h"
#include "sound/music_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz_input_file(data, size);
    if (!path) return 0;
    music_playlist_clear();
    if (music_load(path) >= 0) {
        music_set_repeat(1);
        music_set_fade(MUSIC_FADE_FULL);
        music_song_restart(g_music_playlist.current);
        g_music_song.fill = 0;
        for (int block = 0; block < 10; block++) music_mix(MUSIC_BLOCK_FRAMES);
    }
    music_playlist_clear();
    return 0;
}
