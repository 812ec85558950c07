// The game's sound catalogue: named effects, groups of frequent effects with
// a re-trigger delay, and the seven songs of the playlist.
#pragma once

#include "sound/sound_output.h"

#define SOUND_GROUP_COPIES 8
#define SOUND_GROUP_VARIANTS 3
#define SOUND_RETRIGGER_FRAMES 10

// Eight copies of each variant so that copies can sound together; only
// copies 0 and 1 are played, each blocked for a few frames after it starts.
struct SoundGroup {
    SoundBuffer* copies[SOUND_GROUP_COPIES][SOUND_GROUP_VARIANTS];
    int delays[SOUND_GROUP_COPIES];
};

enum SoundGroupIndex {
    SOUND_GROUP_WALL = 0,
    SOUND_GROUP_BRICK,
    SOUND_GROUP_HARD_BRICK,
    SOUND_GROUP_SHOT,
    SOUND_GROUP_ENEMY_SHOT,
    SOUND_GROUP_COUNT
};

enum GameSong {
    SONG_MENU = 0,
    SONG_LEVEL0,
    SONG_LEVEL1,
    SONG_LEVEL2,
    SONG_LEVEL3,
    SONG_LEVEL4,
    SONG_BOSS,
    SONG_COUNT
};

// The "sound system" setting: 1 when sound is wanted; switched off here when
// no sound device opens.
extern int g_setting_sound_system;

extern SoundBuffer* g_snd_menu;
extern SoundBuffer* g_snd_enemy;
extern SoundBuffer* g_snd_bonus[18];
extern SoundBuffer* g_snd_malus[7];
extern SoundBuffer* g_snd_explosion;
extern SoundBuffer* g_snd_explosion2;
extern SoundBuffer* g_snd_big_explosion;
extern SoundBuffer* g_snd_game_start;
extern SoundBuffer* g_snd_paddle_jingle;
extern SoundBuffer* g_snd_game_over;
extern SoundBuffer* g_snd_gem;
extern SoundBuffer* g_snd_paddle;
extern SoundBuffer* g_snd_electric;
extern SoundBuffer* g_snd_gigablitz;
extern SoundGroup g_sound_groups[SOUND_GROUP_COUNT];
// Playlist index of each GameSong, -1 for a song that did not load.
extern int g_songs[SONG_COUNT];

// Opens the device, loads every effect and song and starts the music
// (silent, menu song requested). 1 when the device opened; a missing effect
// file leaves that effect silent and is reported on stderr. Without a
// device: -1, g_setting_sound_system 0, nothing loaded.
int game_sounds_load();
void game_sounds_free();
// Once per play frame: the re-trigger delays count down.
void game_sounds_tick();
// n 0..2 picks the variant; other values play nothing.
void game_sounds_play_wall(int n);
void game_sounds_play_brick(int n);
void game_sounds_play_hard_brick(int n);
void game_sounds_play_shot();
void game_sounds_play_enemy_shot();
