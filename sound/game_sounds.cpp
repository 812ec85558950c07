#include "sound/game_sounds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/file_report.h"
#include "sound/music_player.h"

int g_setting_sound_system = 1;

SoundBuffer* g_snd_menu = nullptr;
SoundBuffer* g_snd_enemy = nullptr;
SoundBuffer* g_snd_bonus[18];
SoundBuffer* g_snd_malus[7];
SoundBuffer* g_snd_explosion = nullptr;
SoundBuffer* g_snd_explosion2 = nullptr;
SoundBuffer* g_snd_big_explosion = nullptr;
SoundBuffer* g_snd_game_start = nullptr;
SoundBuffer* g_snd_paddle_jingle = nullptr;
SoundBuffer* g_snd_game_over = nullptr;
SoundBuffer* g_snd_gem = nullptr;
SoundBuffer* g_snd_paddle = nullptr;
SoundBuffer* g_snd_electric = nullptr;
SoundBuffer* g_snd_gigablitz = nullptr;
SoundGroup g_sound_groups[SOUND_GROUP_COUNT];
int g_songs[SONG_COUNT] = {-1, -1, -1, -1, -1, -1, -1};

static SoundBuffer* game_sound_load(const char* path)
{
    std::string fault;
    SoundBuffer* sound = sound_load(path, &fault);
    if (!sound)
        load_report(path, fault + ": that effect stays silent");
    return sound;
}

// The song's playlist index, or -1; a song that is not a module, or whose
// file ends before its module does, is said (the module reader says a file
// it cannot read).
static int game_song_load(const char* path)
{
    const int index = music_load(path);
    if (index < 0) {
        load_report(path, "cannot be read as a module: that song stays silent");
    } else if (const MusicModule* module = g_music_playlist.modules[index]; module->cut_short) {
        load_report(path, module->file_bytes == 0 ? "empty: that song stays silent"
                                                  : "ends before its module does: what is missing stays silent");
    }
    return index;
}

static void game_sounds_forget()
{
    g_snd_menu = g_snd_enemy = nullptr;
    std::memset(g_snd_bonus, 0, sizeof g_snd_bonus);
    std::memset(g_snd_malus, 0, sizeof g_snd_malus);
    g_snd_explosion = g_snd_explosion2 = g_snd_big_explosion = nullptr;
    g_snd_game_start = g_snd_paddle_jingle = g_snd_game_over = nullptr;
    g_snd_gem = g_snd_paddle = g_snd_electric = g_snd_gigablitz = nullptr;
    std::memset(g_sound_groups, 0, sizeof g_sound_groups);
    for (int& song : g_songs)
        song = -1;
}

int game_sounds_load()
{
    // Loading again without a free first must not leave the old music running.
    if (g_music_playing.load())
        music_stop();
    // The stand-in's output is the process's one audio device, bound to no window.
    int opened = sound_init(nullptr);
    if (opened != 1) {
        g_setting_sound_system = 0;
        return opened;
    }
    game_sounds_forget();
    g_snd_menu = game_sound_load("data/sound/MENU.SND");
    g_snd_enemy = game_sound_load("data/sound/BUIBUI.SND");
    static const char* const GROUP_FILES[] = {
        "data/sound/MUR1.SND",         "data/sound/MUR2.SND",         "data/sound/MUR3.SND",
        "data/sound/Brique1.SND",      "data/sound/Brique2.SND",      "data/sound/Brique3.SND",
        "data/sound/Briques_ind1.SND", "data/sound/Briques_ind2.SND", "data/sound/Briques_ind3.SND",
    };
    for (int k = 0; k < SOUND_GROUP_COPIES; k++) {
        for (SoundGroup& group : g_sound_groups)
            group.delays[k] = 0;
        for (int g = 0; g < 3; g++)
            for (int v = 0; v < SOUND_GROUP_VARIANTS; v++)
                g_sound_groups[g].copies[k][v] = game_sound_load(GROUP_FILES[3 * g + v]);
        g_sound_groups[SOUND_GROUP_SHOT].copies[k][0] = game_sound_load("data/sound/TIR.SND");
        g_sound_groups[SOUND_GROUP_ENEMY_SHOT].copies[k][0] = game_sound_load("data/sound/TIRBUIBUI.SND");
    }
    char path[64];
    for (int i = 0; i < 18; i++) {
        std::snprintf(path, sizeof path, "data/sound/BONUS%d.SND", i + 1);
        g_snd_bonus[i] = game_sound_load(path);
    }
    for (int i = 0; i < 7; i++) {
        std::snprintf(path, sizeof path, "data/sound/MALUS%d.SND", i + 1);
        g_snd_malus[i] = game_sound_load(path);
    }
    g_snd_explosion = game_sound_load("data/sound/EXPLOSION.SND");
    g_snd_explosion2 = game_sound_load("data/sound/EXPLOSION.SND");
    g_snd_big_explosion = game_sound_load("data/sound/BIGEXPLOSION.SND");
    g_snd_game_start = game_sound_load("data/sound/JINGLEDEBUTPARTIE.SND");
    g_snd_paddle_jingle = game_sound_load("data/sound/JINGLERAQUETTE.SND");
    g_snd_game_over = game_sound_load("data/sound/JINGLEGAMEOVER.SND");
    g_snd_gem = game_sound_load("data/sound/JINGLEGEM.SND");
    g_snd_paddle = game_sound_load("data/sound/RAQUETTE.SND");
    g_snd_electric = game_sound_load("data/sound/ELECTRIC.SND");
    g_snd_gigablitz = game_sound_load("data/sound/GIGABLITZ.SND");

    static const char* const SONG_FILES[SONG_COUNT] = {
        "data/music/MENU.ZIK",    "data/music/NIVEAU0.ZIK", "data/music/NIVEAU1.ZIK", "data/music/NIVEAU2.ZIK",
        "data/music/NIVEAU3.ZIK", "data/music/NIVEAU4.ZIK", "data/music/GARDIEN.ZIK",
    };
    music_playlist_clear();
    for (int i = 0; i < SONG_COUNT; i++)
        g_songs[i] = game_song_load(SONG_FILES[i]);
    music_set_repeat(1);
    music_set_fade(MUSIC_FADE_SILENT);
    music_start();
    music_request_song(g_songs[SONG_MENU]);
    return 1;
}

void game_sounds_free()
{
    g_music_level_meter.store(0);
    music_stop();
    sound_shutdown();
    game_sounds_forget();
}

void game_sounds_tick()
{
    for (SoundGroup& group : g_sound_groups)
        for (int& delay : group.delays)
            if (delay > 0)
                delay--;
}

// Copy 0, else copy 1, whichever is free; both busy plays nothing.
static void game_sounds_play_group(int g, int n)
{
    if (n < 0 || n >= SOUND_GROUP_VARIANTS)
        return;
    SoundGroup& group = g_sound_groups[g];
    for (int copy = 0; copy < 2; copy++) {
        if (group.delays[copy] != 0)
            continue;
        sound_play(group.copies[copy][n], 0);
        group.delays[copy] = SOUND_RETRIGGER_FRAMES;
        return;
    }
}

void game_sounds_play_wall(int n)
{
    game_sounds_play_group(SOUND_GROUP_WALL, n);
}

void game_sounds_play_brick(int n)
{
    game_sounds_play_group(SOUND_GROUP_BRICK, n);
}

void game_sounds_play_hard_brick(int n)
{
    game_sounds_play_group(SOUND_GROUP_HARD_BRICK, n);
}

void game_sounds_play_shot()
{
    game_sounds_play_group(SOUND_GROUP_SHOT, 0);
}

void game_sounds_play_enemy_shot()
{
    game_sounds_play_group(SOUND_GROUP_ENEMY_SHOT, 0);
}
