// Channel rendering with linear interpolation and loops, and the XM
// envelope shapes.
#include <cmath>
#include <cstring>

#include "sound/music_replay.h"

void music_render_channel(MusicChannel* channel, const MusicSample* sample, double step, float amplitude,
                          float pan, int16_t* out, int frames)
{
    const int16_t* s = sample->data;
    const int length = sample->length;
    const int loop_start = sample->loop_start;
    const int loop_length = sample->loop_length;
    const int loop_end = loop_start + loop_length;
    const bool loops = sample->loop_kind != MUSIC_LOOP_NONE && loop_length > 0;
    const bool pingpong = loops && sample->loop_kind == MUSIC_LOOP_PINGPONG;
    double pos = channel->position;
    // Envelopes and volumes from damaged files must not push past 16 bits.
    amplitude = amplitude < 0.0f ? 0.0f : (amplitude > 1.0f ? 1.0f : amplitude);
    pan = pan < 0.0f ? 0.0f : (pan > 1.0f ? 1.0f : pan);
    for (int i = 0; i < frames; i++) {
        double at = pos;
        if (pingpong && pos >= loop_start) {
            double d = std::fmod(pos - loop_start, 2.0 * loop_length);
            pos = loop_start + d;
            // Backwards the turning points sound twice, as in the trackers.
            at = d < loop_length ? loop_start + d : loop_end - 1 - (d - loop_length);
            if (at < loop_start)
                at = loop_start;
        } else if (loops && pos >= loop_end) {
            pos = loop_start + std::fmod(pos - loop_start, double(loop_length));
            at = pos;
        }
        if (!(at < length)) {
            // The end of a sample without loop: the channel falls silent.
            channel->period = 0;
            channel->position = 0;
            std::memset(out + 2 * i, 0, sizeof(int16_t) * 2 * size_t(frames - i));
            return;
        }
        int index = int(at);
        double frac = at - index;
        int next = index + 1;
        if (loops && next >= loop_end)
            next = loop_start;
        double value = (s[index] + frac * (s[next] - s[index])) * amplitude;
        int left = int(value * pan);
        int right = int(value - left);
        out[2 * i] = int16_t(left);
        out[2 * i + 1] = int16_t(right);
        pos += step;
    }
    channel->position = pos;
}

// The segment i with x_i <= t < x_(i+1), y interpolated, over 64.
static float envelope_plain(const MusicEnvelope& e, int t, float outside)
{
    for (int i = 0; i + 1 < e.count; i++) {
        const MusicEnvelopePoint& a = e.points[i];
        const MusicEnvelopePoint& b = e.points[i + 1];
        if (a.x <= t && t < b.x)
            return float(a.y + double(b.y - a.y) * (t - a.x) / (b.x - a.x)) / 64.0f;
    }
    return outside;
}

static float envelope_loop(const MusicEnvelope& e, int t, float outside)
{
    if (e.count > 0) {
        int start = e.points[e.loop_start].x;
        int end = e.points[e.loop_end].x;
        if (end > start && t >= end)
            t = start + (t - start) % (end - start);
    }
    return envelope_plain(e, t, outside);
}

// Holds the sustain point's value once reached (also when it is the last point).
static float envelope_sustain(const MusicEnvelope& e, int t, float outside)
{
    if (e.count > 0 && t >= e.points[e.sustain].x)
        return e.points[e.sustain].y / 64.0f;
    return envelope_plain(e, t, outside);
}

float music_envelope_volume(const MusicInstrument* instrument, int tick)
{
    return envelope_plain(instrument->volume_envelope, tick, 0.0f);
}

float music_envelope_volume_loop(const MusicInstrument* instrument, int tick)
{
    return envelope_loop(instrument->volume_envelope, tick, 0.0f);
}

float music_envelope_volume_sustain(const MusicInstrument* instrument, int tick)
{
    return envelope_sustain(instrument->volume_envelope, tick, 0.0f);
}

float music_envelope_pan(const MusicInstrument* instrument, int tick)
{
    return envelope_plain(instrument->pan_envelope, tick, 0.5f);
}

float music_envelope_pan_loop(const MusicInstrument* instrument, int tick)
{
    return envelope_loop(instrument->pan_envelope, tick, 0.5f);
}

float music_envelope_pan_sustain(const MusicInstrument* instrument, int tick)
{
    return envelope_sustain(instrument->pan_envelope, tick, 0.5f);
}
