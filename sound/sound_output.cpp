/*
 * Opens a DirectSound device and keeps a fixed pool of effect buffers on it. sound_load decodes a
 * file to samples, has sound_buffer_create claim a slot and fills the new buffer; sound_play then
 * starts it if effects are on. The pool, the device pointer and the status are globals shared by
 * these functions, so sound_init has to succeed before a load can.
 */
#include "sound/sound_output.h"

#include <cstring>

SoundSlots g_sound_slots;
IDirectSound8* g_sound_device = nullptr;
int g_sound_status = 0;
int g_sound_effects_on = 0;

static BOOL CALLBACK sound_count_device(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context)
{
    // The primary driver entry arrives with a null GUID and merely stands for the default device,
    // so it is not counted.
    if (guid)
        ++*static_cast<int*>(context);
    return TRUE;
}

int sound_init(HWND window)
{
    // Must come before the marks are cleared: sound_shutdown finds the buffers to free by them.
    if (g_sound_device)
        sound_shutdown();
    std::memset(g_sound_slots.used, 0, sizeof g_sound_slots.used);
    g_sound_status = -1;
    int devices = 0;
    DirectSoundEnumerateA(sound_count_device, &devices);
    if (devices == 0)
        return -1;
    if (FAILED(DirectSoundCreate8(nullptr, &g_sound_device, nullptr))) {
        g_sound_device = nullptr;
        return -1;
    }
    if (FAILED(g_sound_device->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        // A non-null device pointer means open to the other functions, so a half-opened device is
        // released and nulled; the status stays -1.
        g_sound_device->Release();
        g_sound_device = nullptr;
        return -1;
    }
    g_sound_status = 1;
    g_sound_effects_on = 1;
    return 1;
}

void sound_shutdown()
{
    // Buffers go before the device that made them. Pointers that callers still hold are dangling
    // afterwards.
    for (int i = 0; i < SOUND_SLOT_COUNT; i++)
        if (g_sound_slots.used[i] == 1)
            sound_buffer_free(g_sound_slots.buffers[i]);
    if (g_sound_device)
        g_sound_device->Release();
    g_sound_device = nullptr;
    g_sound_status = 0;
}

SoundBuffer* sound_buffer_create(int bytes)
{
    if (!g_sound_device || bytes <= 0)
        return nullptr;
    // The lowest free slot wins: with 0, 1 and 2 taken and 1 then freed, the next buffer gets 1.
    int slot = 0;
    while (slot < SOUND_SLOT_COUNT && g_sound_slots.used[slot] == 1)
        slot++;
    if (slot == SOUND_SLOT_COUNT)
        return nullptr;
    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    // One channel of 16 bits is 2 bytes a frame, and 44100 x 2 = 88200 bytes a second.
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 88200;
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = DWORD(bytes);
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(g_sound_device->CreateSoundBuffer(&desc, &buffer, nullptr)))
        return nullptr;
    IDirectSoundBuffer8* buffer8 = nullptr;
    // The second interface holds its own reference, so sound_buffer_free releases both.
    if (FAILED(buffer->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<LPVOID*>(&buffer8)))) {
        buffer->Release();
        return nullptr;
    }
    SoundBuffer* sound = new SoundBuffer{slot, buffer, buffer8};
    g_sound_slots.buffers[slot] = sound;
    g_sound_slots.used[slot] = 1;
    return sound;
}

void sound_buffer_fill(SoundBuffer* sound, const void* pcm, int bytes)
{
    if (!sound || bytes <= 0)
        return;
    LPVOID part1 = nullptr;
    LPVOID part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    if (FAILED(sound->buffer8->Lock(0, DWORD(bytes), &part1, &bytes1, &part2, &bytes2, 0)))
        return;
    std::memcpy(part1, pcm, bytes1);
    // Lock returns a second part only when the range wraps past the buffer's end.
    if (part2)
        std::memcpy(part2, static_cast<const uint8_t*>(pcm) + bytes1, bytes2);
    sound->buffer8->Unlock(part1, bytes1, part2, bytes2);
}

void sound_buffer_free(SoundBuffer* sound)
{
    if (!sound)
        return;
    sound->buffer8->Release();
    sound->buffer->Release();
    g_sound_slots.used[sound->slot] = 0;
    g_sound_slots.buffers[sound->slot] = nullptr;
    delete sound;
}

SoundBuffer* sound_load(const char* path, std::string* fault)
{
    std::vector<int16_t> samples;
    if (!g_sound_device || !sound_decode_file(path, samples, fault))
        return nullptr;
    // 44100 samples make 88200 bytes; no samples make 0, which sound_buffer_create refuses.
    int bytes = int(samples.size() * 2);
    SoundBuffer* sound = sound_buffer_create(bytes);
    if (!sound && fault)
        *fault = "no sound buffer could be made for it";
    // Reached with null too, which sound_buffer_fill ignores.
    sound_buffer_fill(sound, samples.data(), bytes);
    return sound;
}

void sound_play(SoundBuffer* sound, int loop)
{
    if (g_sound_effects_on != 1 || !sound)
        return;
    sound->buffer8->Stop();
    sound->buffer8->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

void sound_effects_on()
{
    g_sound_effects_on = 1;
}

void sound_effects_off()
{
    // Holds back later sound_play calls only; a buffer already playing is not stopped here.
    g_sound_effects_on = 0;
}
