// The music player: a playlist of modules played through one looping
// streaming buffer. A mixer thread renders 80 ms blocks by running the
// replay tick by tick; a writer thread copies each block into the stream
// behind the play cursor. The game thread only writes the command words and
// reads the level meter.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/music_module.h"

#define MUSIC_PLAYLIST_CAPACITY 16
#define MUSIC_BLOCK_FRAMES 3528
#define MUSIC_BLOCK_BYTES (MUSIC_BLOCK_FRAMES * 4)
#define MUSIC_STREAM_BLOCKS 8
#define MUSIC_STREAM_BYTES (MUSIC_STREAM_BLOCKS * MUSIC_BLOCK_BYTES)

enum MusicFadeMode {
    MUSIC_FADE_IDLE = -1,
    MUSIC_FADE_OUT = 1,
    MUSIC_FADE_IN = 2,
    MUSIC_FADE_SILENT = 3,
    MUSIC_FADE_FULL = 4,
    MUSIC_FADE_CEILING = 5,
};

// Command words: written by the game thread, read by the mixer at each tick.
extern std::atomic<int> g_music_fade_mode;
extern std::atomic<float> g_music_volume;
extern std::atomic<float> g_music_ceiling;
extern std::atomic<float> g_music_fade_step;
extern std::atomic<int> g_music_requested;
extern std::atomic<int> g_music_repeat;
extern std::atomic<uint8_t> g_music_level_meter;
extern std::atomic<int16_t> g_music_meter_left;
extern std::atomic<int16_t> g_music_meter_right;
extern std::atomic<int> g_music_playing;

struct MusicPlaylist {
    MusicModule* modules[MUSIC_PLAYLIST_CAPACITY];
    int count;
    int position;
    MusicModule* current;
    int loaded;
};

extern MusicPlaylist g_music_playlist;

// The last mixed block, interleaved left and right.
extern int16_t g_music_block[2 * MUSIC_BLOCK_FRAMES];

// Frees the playlist's modules (when stopped) and rebuilds the period tables.
void music_playlist_clear();

// Appends the module at path; its playlist index, or -1 when the file cannot
// be read as a module or the playlist is full.
int music_load(const char* path);

// Needs the sound device open; does nothing while already playing.
void music_start();
// Joins both threads (also while suspended), frees the playlist and the stream.
void music_stop();
// Pause and resume output and both threads; calling either twice is harmless.
void music_suspend();
void music_resume();

void music_set_fade(int mode);
void music_set_max_volume(float ceiling);
void music_request_song(int index);
void music_set_fade_step(float step);
void music_set_repeat(int repeat);

// Renders frames (at most MUSIC_BLOCK_FRAMES) into g_music_block: fades,
// replay ticks, song changes, mixing with clipping, the level meter.
void music_mix(int frames);
