#include "platform/dsound/dsound_mixer.h"

#include <algorithm>
#include <chrono>

#include "platform/dsound/dsound_output.h"

DirectSoundMixer g_dsound;

// The sum is clipped after every addition, so the order of voices matters only
// when the output saturates.
static inline int mix_clip(int sum)
{
    return sum > 32767 ? 32767 : (sum < -32767 ? -32767 : sum);
}

static void mix_voice(DirectSoundVoice* voice, int* acc, int frames)
{
    for (int i = 0; i < frames; i++) {
        if (voice->position + voice->block_align > voice->size) {
            voice->position = 0;
            if (!voice->looping) {
                voice->playing = false;
                return;
            }
        }
        const int16_t* frame = reinterpret_cast<const int16_t*>(voice->data + voice->position);
        int left = frame[0];
        int right = voice->channels == 2 ? frame[1] : frame[0];
        acc[2 * i] = mix_clip(acc[2 * i] + left);
        acc[2 * i + 1] = mix_clip(acc[2 * i + 1] + right);
        voice->position += voice->block_align;
    }
    if (voice->position + voice->block_align > voice->size) {
        voice->position = 0;
        if (!voice->looping)
            voice->playing = false;
    }
}

void dsound_mix_locked(int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    if (g_dsound.paused) {
        std::fill(out, out + 2 * frames, int16_t(0));
        return;
    }
    std::vector<int>& acc = g_dsound.accumulator;
    acc.assign(size_t(2 * frames), 0);
    for (DirectSoundVoice* voice : g_dsound.voices)
        if (voice->playing)
            mix_voice(voice, acc.data(), frames);
    for (int i = 0; i < 2 * frames; i++)
        out[i] = int16_t(acc[size_t(i)]);
    g_dsound.render_count++;
}

void dsound_render(int16_t* out, int frames)
{
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        dsound_mix_locked(out, frames);
    }
    g_dsound.rendered.notify_all();
}

void dsound_set_manual_output(int on)
{
    std::lock_guard<std::mutex> hold(g_dsound.lock);
    g_dsound.manual = on != 0;
}

void dsound_pause_output(int paused)
{
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        g_dsound.paused = paused != 0;
        device = g_dsound.device;
    }
    // Outside our lock: the output callback takes SDL's device lock first.
    if (device)
        SDL_PauseAudioDevice(device, paused ? 1 : 0);
    g_dsound.rendered.notify_all();
}

void dsound_wait_render(DWORD timeout_ms)
{
    std::unique_lock<std::mutex> hold(g_dsound.lock);
    uint64_t seen = g_dsound.render_count;
    uint64_t woken = g_dsound.wake_count;
    g_dsound.rendered.wait_for(hold, std::chrono::milliseconds(timeout_ms), [seen, woken] {
        return g_dsound.render_count != seen || g_dsound.wake_count != woken;
    });
}

void dsound_wake_waiters()
{
    {
        std::lock_guard<std::mutex> hold(g_dsound.lock);
        g_dsound.wake_count++;
    }
    g_dsound.rendered.notify_all();
}
