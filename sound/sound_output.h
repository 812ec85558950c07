// Sound output and the effect pool: the DirectSound device, and up to 512
// static effect buffers loaded from ".SND" files (Ogg Vorbis or WAVE) that
// play mono, 16-bit, 44,100 Hz, centred at full level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"

#define SOUND_SLOT_COUNT 512

struct SoundBuffer {
    int slot;
    IDirectSoundBuffer* buffer;
    IDirectSoundBuffer8* buffer8;
};

struct SoundSlots {
    SoundBuffer* buffers[SOUND_SLOT_COUNT];
    int used[SOUND_SLOT_COUNT];
};

extern SoundSlots g_sound_slots;
extern IDirectSound8* g_sound_device;
extern int g_sound_status;      // 1 open, -1 failed, 0 closed
extern int g_sound_effects_on;

// 1 when the device opened (effects on), -1 when there is no usable device.
int sound_init(HWND window);
void sound_shutdown();

// A new buffer holding the file's sound; null when the file is missing,
// holds no sound that passes its format's checks or the pool is full, with
// what is wrong in fault when given.
SoundBuffer* sound_load(const char* path, std::string* fault = nullptr);

// While effects are on: stops the buffer and starts it again from where it
// stood, looping when loop is non-zero. Null buffers are ignored.
void sound_play(SoundBuffer* buffer, int loop);

void sound_effects_on();
void sound_effects_off();

// Null when every slot is taken or the device refuses the buffer.
SoundBuffer* sound_buffer_create(int bytes);
void sound_buffer_fill(SoundBuffer* buffer, const void* pcm, int bytes);
void sound_buffer_free(SoundBuffer* buffer);

// The 16-bit samples of a ".SND" file: Ogg Vorbis (signed 8-bit words
// widened x 128, 2 x samples-per-channel values; bytes after the
// end-of-stream page are left out), else a PCM WAVE whose "fmt " chunk is
// followed by its data (8-bit mono b -> (b - 127) x 128, or 16-bit copied; a
// data size past the end of the file takes the bytes that are there).
// False, with no samples and what is wrong in fault when given, when the
// file cannot be read or its data fails its format's checks: an Ogg page
// that fails its CRC, a WAVE layout whose bytes would play as noise (other
// chunks before the data, a format extension, more than two channels, 8-bit
// stereo, a block align that contradicts the sample width), bytes of
// neither format.
bool sound_decode_file(const char* path, std::vector<int16_t>& samples, std::string* fault = nullptr);
// The same over the file's bytes; empty when they decode, else the fault.
std::string sound_decode_memory(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples);
