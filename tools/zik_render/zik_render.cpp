// zik_render: renders a ".ZIK" module (MOD or XM) to a 16-bit stereo
// 44,100 Hz WAV file through the game's own music mixer, so that a song can
// be heard and checked from the shell.
//
//   zik_render <module.zik> <out.wav> [seconds, default 60]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/music_player.h"
#include "sound/music_replay.h"

static void put32(unsigned char* p, unsigned v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

static void put16(unsigned char* p, unsigned v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

static void wave_header(unsigned char* h, unsigned data_bytes)
{
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, 44100);
    put32(h + 28, 44100 * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zik_render <module.zik> <out.wav> [seconds]\n");
        return 2;
    }
    int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
    if (seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "zik_render: seconds must be 1..3600\n");
        return 2;
    }
    music_playlist_clear();
    if (music_load(argv[1]) < 0) {
        std::fprintf(stderr, "zik_render: %s is not a module this player reads\n", argv[1]);
        return 1;
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "zik_render: cannot write %s\n", argv[2]);
        music_playlist_clear();
        return 1;
    }
    unsigned char header[44];
    wave_header(header, 0);
    std::fwrite(header, 1, sizeof header, out);
    // As the game starts a song: full volume, repeat on, from order 0.
    music_set_repeat(1);
    music_set_fade(MUSIC_FADE_FULL);
    music_song_restart(g_music_playlist.current);
    g_music_song.fill = 0;
    long blocks = (long)seconds * 44100 / MUSIC_BLOCK_FRAMES;
    unsigned data_bytes = 0;
    for (long b = 0; b < blocks; b++) {
        music_mix(MUSIC_BLOCK_FRAMES);
        data_bytes += (unsigned)std::fwrite(g_music_block, 1, MUSIC_BLOCK_BYTES, out);
    }
    wave_header(header, data_bytes);
    std::fseek(out, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, out);
    int failed = std::fclose(out) != 0;
    music_playlist_clear();
    return failed;
}
