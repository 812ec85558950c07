#include "sound/music_player.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/dsound/dsound.h"
#include "platform/dsound/dsound_output.h"
#include "sound/music_periods.h"
#include "sound/music_replay.h"
#include "sound/sound_output.h"

std::atomic<int> g_music_fade_mode{MUSIC_FADE_SILENT};
std::atomic<float> g_music_volume{1.0f};
std::atomic<float> g_music_ceiling{1.0f};
std::atomic<float> g_music_fade_step{0.1f};
std::atomic<int> g_music_requested{-1};
std::atomic<int> g_music_repeat{0};
std::atomic<uint8_t> g_music_level_meter{0};
std::atomic<int16_t> g_music_meter_left{0};
std::atomic<int16_t> g_music_meter_right{0};
std::atomic<int> g_music_playing{0};

MusicPlaylist g_music_playlist;
int16_t g_music_block[2 * MUSIC_BLOCK_FRAMES];

// The handshake of the two threads: the writer writes a block when ready and
// then asks for the next; the mixer mixes when asked. Waits block on the
// condition; nothing polls.
static std::mutex g_music_lock;
static std::condition_variable g_music_wake;
static bool g_music_ready = false;
static bool g_music_request = false;
static bool g_music_stop = false;
static bool g_music_paused = false;
static std::thread g_music_writer;
static std::thread g_music_mixer;
static IDirectSoundBuffer* g_music_stream = nullptr;
static IDirectSoundBuffer8* g_music_stream8 = nullptr;
static DWORD g_music_write_offset = 0;

void music_set_fade(int mode)
{
    g_music_fade_mode.store(mode, std::memory_order_relaxed);
}

void music_set_max_volume(float ceiling)
{
    g_music_ceiling.store(ceiling, std::memory_order_relaxed);
    g_music_fade_mode.store(MUSIC_FADE_CEILING, std::memory_order_relaxed);
}

void music_request_song(int index)
{
    g_music_requested.store(index, std::memory_order_relaxed);
}

void music_set_fade_step(float step)
{
    g_music_fade_step.store(step, std::memory_order_relaxed);
}

void music_set_repeat(int repeat)
{
    g_music_repeat.store(repeat, std::memory_order_relaxed);
}

static void music_free_modules()
{
    for (int i = 0; i < g_music_playlist.count; i++) {
        if (!g_music_playlist.modules[i])
            continue;
        music_module_free(g_music_playlist.modules[i]);
        delete g_music_playlist.modules[i];
    }
    std::memset(&g_music_playlist, 0, sizeof g_music_playlist);
}

void music_playlist_clear()
{
    if (!g_music_playing.load())
        music_free_modules();
    g_music_playlist.count = 0;
    g_music_playlist.position = 0;
    music_period_tables_build();
}

int music_load(const char* path)
{
    if (g_music_playlist.count >= MUSIC_PLAYLIST_CAPACITY)
        return -1;
    music_period_tables_build();
    MusicModule* module = new MusicModule();
    int ok = music_is_xm(path) ? music_xm_read(path, module) : music_mod_read(path, module);
    if (!ok) {
        delete module;
        return -1;
    }
    int index = g_music_playlist.count++;
    g_music_playlist.modules[index] = module;
    g_music_playlist.loaded = 1;
    g_music_playlist.position = 0;
    g_music_playlist.current = g_music_playlist.modules[0];
    g_music_song.song_end = 0;
    return index;
}

static void music_fade_tick()
{
    int mode = g_music_fade_mode.load(std::memory_order_relaxed);
    float volume = g_music_volume.load(std::memory_order_relaxed);
    float step = g_music_fade_step.load(std::memory_order_relaxed);
    int next = mode;
    switch (mode) {
    case MUSIC_FADE_OUT:
        volume -= step;
        if (volume < 0.0f) {
            volume = 0.0f;
            next = MUSIC_FADE_IDLE;
        }
        break;
    case MUSIC_FADE_IN:
        volume += step;
        if (volume > 1.0f) {
            volume = 1.0f;
            next = MUSIC_FADE_IDLE;
        }
        break;
    case MUSIC_FADE_SILENT:
        volume = 0.0f;
        next = MUSIC_FADE_IDLE;
        break;
    case MUSIC_FADE_FULL:
        volume = 1.0f;
        next = MUSIC_FADE_IDLE;
        break;
    }
    // A command the game wrote meanwhile is kept.
    if (next != mode)
        g_music_fade_mode.compare_exchange_strong(mode, next, std::memory_order_relaxed);
    float ceiling = g_music_ceiling.load(std::memory_order_relaxed);
    if (volume > ceiling)
        volume = ceiling;
    g_music_volume.store(volume, std::memory_order_relaxed);
    g_music_song.volume = volume;
}

// Old frames of channels the new module has and the old one did not are
// silenced, so nothing stale is mixed.
static void music_switch_to(int index, int old_channels)
{
    MusicPlaylist& list = g_music_playlist;
    list.position = index;
    list.current = list.modules[index];
    music_song_restart(list.current);
    for (int c = old_channels; c < MUSIC_MAX_CHANNELS; c++)
        std::memset(g_music_channel_buffers[c], 0, sizeof(int16_t) * 2 * size_t(g_music_song.fill));
}

static void music_song_change()
{
    MusicPlaylist& list = g_music_playlist;
    if (!list.loaded || list.count == 0)
        return;
    int old_channels = list.current ? list.current->channels : 0;
    int requested = g_music_requested.exchange(-1, std::memory_order_relaxed);
    if (requested >= 0) {
        // A request outside the playlist keeps the song that plays.
        if (requested < list.count && list.modules[requested])
            music_switch_to(requested, old_channels);
        return;
    }
    if (!g_music_song.song_end)
        return;
    int next = list.position;
    if (g_music_repeat.load(std::memory_order_relaxed) != 1)
        next = (next + 1) % list.count;
    music_switch_to(next, old_channels);
}

static inline int music_clip(int sum)
{
    return sum > 32767 ? 32767 : (sum < -32767 ? -32767 : sum);
}

void music_mix(int frames)
{
    if (frames <= 0)
        return;
    if (frames > MUSIC_BLOCK_FRAMES)
        frames = MUSIC_BLOCK_FRAMES;
    MusicSong& s = g_music_song;
    while (s.fill < frames && g_music_playlist.current) {
        int before = s.fill;
        music_fade_tick();
        MusicModule* module = g_music_playlist.current;
        if (module->format == MUSIC_FORMAT_XM)
            music_tick_xm(module);
        else
            music_tick_mod(module);
        music_song_change();
        if (s.fill == before)
            break;
    }
    MusicModule* module = g_music_playlist.current;
    int channels = module ? module->channels : 0;
    int rendered = s.fill < frames ? s.fill : frames;
    // Channel by channel over the whole block: each addition is still
    // clipped in channel order, and every pass reads one buffer straight.
    static int sums[2 * MUSIC_BLOCK_FRAMES];
    std::memset(sums, 0, sizeof(int) * 2 * size_t(rendered));
    for (int c = 0; c < channels; c++) {
        const int16_t* in = g_music_channel_buffers[c];
        for (int i = 0; i < 2 * rendered; i++)
            sums[i] = music_clip(sums[i] + in[i]);
    }
    std::memset(g_music_block, 0, sizeof g_music_block);
    for (int i = 0; i < 2 * rendered; i++)
        g_music_block[i] = int16_t(sums[i]);
    if (g_music_level_meter.load(std::memory_order_relaxed) == 1) {
        long left = 0;
        long right = 0;
        for (int i = 0; i < frames; i++) {
            left += g_music_block[2 * i] < 0 ? -g_music_block[2 * i] : g_music_block[2 * i];
            right += g_music_block[2 * i + 1] < 0 ? -g_music_block[2 * i + 1] : g_music_block[2 * i + 1];
        }
        g_music_meter_left.store(int16_t(left / frames), std::memory_order_relaxed);
        g_music_meter_right.store(int16_t(right / frames), std::memory_order_relaxed);
    }
    int rest = s.fill - rendered;
    for (int c = 0; c < MUSIC_MAX_CHANNELS; c++)
        std::memmove(g_music_channel_buffers[c], g_music_channel_buffers[c] + 2 * rendered,
                     sizeof(int16_t) * 2 * size_t(rest));
    s.fill = rest;
}

static bool music_stopping()
{
    std::lock_guard<std::mutex> hold(g_music_lock);
    return g_music_stop;
}

// The distance from the write offset forward to the play cursor.
static DWORD music_cursor_ahead()
{
    DWORD cursor = 0;
    g_music_stream8->GetCurrentPosition(&cursor, nullptr);
    return cursor > g_music_write_offset ? cursor - g_music_write_offset
                                         : cursor + MUSIC_STREAM_BYTES - g_music_write_offset;
}

// Writes one block once the play cursor is four blocks past the write
// offset; gives up when the player stops.
static void music_stream_write(const int16_t* data, DWORD bytes)
{
    while (music_cursor_ahead() < 4 * bytes) {
        if (music_stopping())
            return;
        dsound_wait_render(20);
    }
    LPVOID part1 = nullptr;
    LPVOID part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    HRESULT hr = g_music_stream8->Lock(g_music_write_offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
    if (hr == DSERR_BUFFERLOST) {
        g_music_stream8->Restore();
        hr = g_music_stream8->Lock(g_music_write_offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
    }
    if (SUCCEEDED(hr)) {
        std::memcpy(part1, data, bytes1);
        if (part2)
            std::memcpy(part2, reinterpret_cast<const uint8_t*>(data) + bytes1, std::min(bytes2, bytes - bytes1));
        g_music_stream8->Unlock(part1, bytes1, part2, bytes2);
    }
    g_music_write_offset = (g_music_write_offset + bytes) % MUSIC_STREAM_BYTES;
}

static void music_writer_thread()
{
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    if (g_music_playing.load())
        music_mix(MUSIC_BLOCK_FRAMES);
    g_music_stream8->Play(0, 0, DSBPLAY_LOOPING);
    g_music_write_offset = 0;
    // Half the stream of silence plays first.
    DWORD cursor = 0;
    while (g_music_stream8->GetCurrentPosition(&cursor, nullptr) == DS_OK && cursor < MUSIC_STREAM_BYTES / 2) {
        if (music_stopping())
            return;
        dsound_wait_render(20);
    }
    std::unique_lock<std::mutex> hold(g_music_lock);
    g_music_ready = true;
    for (;;) {
        g_music_wake.wait(hold, [] { return g_music_stop || (g_music_ready && !g_music_paused); });
        if (g_music_stop)
            return;
        hold.unlock();
        music_stream_write(g_music_block, MUSIC_BLOCK_BYTES);
        hold.lock();
        g_music_ready = false;
        g_music_request = true;
        g_music_wake.notify_all();
    }
}

static void music_mixer_thread()
{
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    std::unique_lock<std::mutex> hold(g_music_lock);
    for (;;) {
        g_music_wake.wait(hold, [] { return g_music_stop || (g_music_request && !g_music_paused); });
        if (g_music_stop)
            return;
        hold.unlock();
        music_mix(MUSIC_BLOCK_FRAMES);
        hold.lock();
        g_music_request = false;
        g_music_ready = true;
        g_music_wake.notify_all();
    }
}

static bool music_stream_create()
{
    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_STATIC;
    desc.dwBufferBytes = MUSIC_STREAM_BYTES;
    desc.lpwfxFormat = &format;
    if (!g_sound_device || FAILED(g_sound_device->CreateSoundBuffer(&desc, &g_music_stream, nullptr)))
        return false;
    if (FAILED(g_music_stream->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<LPVOID*>(&g_music_stream8)))) {
        g_music_stream->Release();
        g_music_stream = nullptr;
        return false;
    }
    LPVOID part1 = nullptr;
    DWORD bytes1 = 0;
    if (SUCCEEDED(g_music_stream8->Lock(0, MUSIC_STREAM_BYTES, &part1, &bytes1, nullptr, nullptr, 0))) {
        std::memset(part1, 0, bytes1);
        g_music_stream8->Unlock(part1, bytes1, nullptr, 0);
    }
    return true;
}

static void music_stream_release()
{
    if (g_music_stream8)
        g_music_stream8->Release();
    if (g_music_stream)
        g_music_stream->Release();
    g_music_stream8 = nullptr;
    g_music_stream = nullptr;
}

void music_start()
{
    if (g_music_writer.joinable() || g_sound_status != 1)
        return;
    g_music_song.fill = 0;
    music_period_tables_build();
    if (!music_stream_create())
        return;
    std::memset(g_music_block, 0, sizeof g_music_block);
    g_music_playing.store(0);
    std::memset(g_music_channel_buffers, 0, sizeof g_music_channel_buffers);
    music_song_restart(g_music_playlist.current);
    g_music_playing.store(1);
    g_music_requested.store(-1);
    {
        std::lock_guard<std::mutex> hold(g_music_lock);
        g_music_stop = false;
        g_music_paused = false;
        g_music_ready = false;
        g_music_request = false;
    }
    g_music_writer = std::thread(music_writer_thread);
    g_music_mixer = std::thread(music_mixer_thread);
}

void music_stop()
{
    bool was_paused;
    {
        std::lock_guard<std::mutex> hold(g_music_lock);
        g_music_stop = true;
        was_paused = g_music_paused;
        g_music_paused = false;
    }
    g_music_wake.notify_all();
    dsound_wake_waiters();
    if (was_paused)
        dsound_pause_output(0);
    if (g_music_writer.joinable())
        g_music_writer.join();
    if (g_music_mixer.joinable())
        g_music_mixer.join();
    music_free_modules();
    music_stream_release();
    g_music_playing.store(0);
}

static void music_set_paused(bool paused)
{
    {
        std::lock_guard<std::mutex> hold(g_music_lock);
        if (g_music_paused == paused || !g_music_writer.joinable())
            return;
        g_music_paused = paused;
    }
    dsound_pause_output(paused ? 1 : 0);
    g_music_wake.notify_all();
}

void music_suspend()
{
    music_set_paused(true);
}

void music_resume()
{
    music_set_paused(false);
}
