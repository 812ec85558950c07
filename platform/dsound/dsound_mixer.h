// The stand-in's software mixer: every buffer created on the device is a
// voice; the output callback (or dsound_render) mixes the playing voices.
#pragma once

#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dsound/dsound.h"

struct DirectSoundVoice {
    uint8_t* data = nullptr;
    DWORD size = 0;        // bytes
    DWORD block_align = 2; // bytes per frame
    int channels = 1;
    DWORD position = 0;    // play cursor in bytes
    bool playing = false;
    bool looping = false;
    ULONG refs = 1;
};

struct DirectSoundMixer {
    std::mutex lock;                 // guards everything below but `data` contents
    std::condition_variable rendered;
    uint64_t render_count = 0;
    uint64_t wake_count = 0;         // dsound_wake_waiters calls
    std::vector<DirectSoundVoice*> voices;
    std::vector<int> accumulator;
    bool paused = false;
    bool manual = false;
    bool sdl_audio_ours = false;     // we initialised SDL's audio subsystem
    SDL_AudioDeviceID device = 0;
    IDirectSound8* open_device = nullptr;
};

extern DirectSoundMixer g_dsound;

// Mixes frames into out; the caller holds g_dsound.lock.
void dsound_mix_locked(int16_t* out, int frames);
