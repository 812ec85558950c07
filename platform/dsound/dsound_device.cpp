// Enumeration, the device object and the SDL output device behind it.
#include <cstdlib>
#include <cstring>

#include "platform/dsound/dsound_mixer.h"
#include "platform/dsound/dsound_output.h"

static void SDLCALL dsound_output_callback(void* user, Uint8* stream, int bytes)
{
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        dsound_mix_locked(reinterpret_cast<int16_t*>(stream), bytes / 4);
    }
    g_dsound.rendered.notify_all();
}

// Starts SDL's audio subsystem when nobody has; 0 when it cannot start.
static int dsound_sdl_audio_begin(bool* ours)
{
    *ours = false;
    if (SDL_WasInit(SDL_INIT_AUDIO))
        return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    *ours = true;
    return 1;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context)
{
    if (!callback)
        return DSERR_INVALIDPARAM;
    if (!callback(nullptr, "Primary Sound Driver", "", context))
        return DS_OK;
    bool manual;
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        manual = g_dsound.manual;
    }
    GUID guid = {0x4f524f53u, 0, 0, {'d', 's', 'o', 'u', 'n', 'd', 0, 0}};
    if (manual) {
        guid.Data4[7] = 1;
        callback(&guid, "Manual output", "", context);
        return DS_OK;
    }
    bool ours;
    if (!dsound_sdl_audio_begin(&ours))
        return DS_OK;
    int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; i++) {
        guid.Data4[7] = uint8_t(i + 1);
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (!callback(&guid, name ? name : "", "", context))
            break;
    }
    if (ours)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return DS_OK;
}

HRESULT DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* sound, void* outer)
{
    if (!sound || outer)
        return DSERR_INVALIDPARAM;
    *sound = nullptr;
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    if (g_dsound.open_device)
        return DSERR_ALLOCATED;
    if (!g_dsound.manual) {
        bool ours;
        if (!dsound_sdl_audio_begin(&ours))
            return DSERR_NODRIVER;
        SDL_AudioSpec want;
        SDL_AudioSpec have;
        std::memset(&want, 0, sizeof want);
        want.freq = DSOUND_OUTPUT_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = DSOUND_OUTPUT_CHANNELS;
        want.samples = 1024;
        want.callback = dsound_output_callback;
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            if (ours)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return DSERR_NODRIVER;
        }
        g_dsound.device = id;
        g_dsound.sdl_audio_ours = ours;
        SDL_PauseAudioDevice(id, 0);
    }
    g_dsound.paused = false;
    g_dsound.open_device = new IDirectSound8();
    *sound = g_dsound.open_device;
    return DS_OK;
}

ULONG IDirectSound8::AddRef()
{
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    return ++refs;
}

ULONG IDirectSound8::Release()
{
    SDL_AudioDeviceID id = 0;
    bool ours = false;
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        if (--refs > 0)
            return refs;
        id = g_dsound.device;
        ours = g_dsound.sdl_audio_ours;
        g_dsound.device = 0;
        g_dsound.sdl_audio_ours = false;
        g_dsound.open_device = nullptr;
        g_dsound.paused = false;
    }
    // Closing waits for a running callback, which takes our lock: not held here.
    if (id)
        SDL_CloseAudioDevice(id);
    if (ours)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_dsound.rendered.notify_all();
    delete this;
    return 0;
}

HRESULT IDirectSound8::SetCooperativeLevel(HWND window, DWORD level)
{
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT IDirectSound8::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer)
{
    if (!buffer || !desc || outer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER)
        return DSERR_INVALIDCALL;
    const WAVEFORMATEX* format = desc->lpwfxFormat;
    if (!format)
        return DSERR_INVALIDPARAM;
    if (format->wFormatTag != WAVE_FORMAT_PCM || (format->nChannels != 1 && format->nChannels != 2) ||
        format->wBitsPerSample != 16 || format->nSamplesPerSec != DSOUND_OUTPUT_RATE ||
        format->nBlockAlign != format->nChannels * 2)
        return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    uint8_t* data = static_cast<uint8_t*>(std::calloc(desc->dwBufferBytes, 1));
    if (!data)
        return DSERR_OUTOFMEMORY;
    DirectSoundVoice* voice = new DirectSoundVoice();
    voice->data = data;
    voice->size = desc->dwBufferBytes;
    voice->channels = format->nChannels;
    voice->block_align = format->nBlockAlign;
    IDirectSoundBuffer8* face = new IDirectSoundBuffer8();
    face->voice = voice;
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        g_dsound.voices.push_back(voice);
    }
    *buffer = face;
    return DS_OK;
}
