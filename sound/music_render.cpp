// Channel rendering with linear interpolation and loops, and the XM
// envelope shapes.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sound/music_replay.h"

struct RenderSource {
    const int16_t* s;
    int length;
    int loop_start;
    int loop_length;
    int loop_end;
    bool loops;
    bool pingpong;
    float amplitude;
    float left_share;
};

static inline void render_store(const RenderSource& src, int index, double frac, int16_t* out)
{
    int next = index + 1;
    if (src.loops && next >= src.loop_end)
        next = src.loop_start;
    double value = (src.s[index] + frac * (src.s[next] - src.s[index])) * src.amplitude;
    int left = int(value * src.left_share);
    int right = int(value - left);
    out[0] = int16_t(left);
    out[1] = int16_t(right);
}

// One frame by the full rule (loop wrap, ping-pong turn, end of sample);
// false when the sample has ended.
static bool render_frame(const RenderSource& src, double& pos, double step, int16_t* out)
{
    double at = pos;
    if (src.pingpong && pos >= src.loop_start) {
        // pos stays within two loop lengths, so fmod is rarely needed.
        double d = pos - src.loop_start;
        if (d >= 2.0 * src.loop_length)
            d = std::fmod(d, 2.0 * src.loop_length);
        pos = src.loop_start + d;
        // Backwards the turning points sound twice, as in the trackers.
        at = d < src.loop_length ? src.loop_start + d : src.loop_end - 1 - (d - src.loop_length);
        if (at < src.loop_start)
            at = src.loop_start;
    } else if (src.loops && pos >= src.loop_end) {
        double d = pos - src.loop_end;
        if (d >= src.loop_length)
            d = std::fmod(d, double(src.loop_length));
        pos = src.loop_start + d;
        at = pos;
    }
    if (!(at < src.length))
        return false;
    int index = int(at);
    render_store(src, index, at - index, out);
    pos += step;
    return true;
}

void music_render_channel(MusicChannel* channel, const MusicSample* sample, double step, float amplitude,
                          float left_share, int16_t* out, int frames)
{
    RenderSource src;
    src.s = sample->data;
    src.length = sample->length;
    src.loop_start = sample->loop_start;
    src.loop_length = sample->loop_length;
    src.loop_end = sample->loop_start + sample->loop_length;
    src.loops = sample->loop_kind != MUSIC_LOOP_NONE && sample->loop_length > 0;
    src.pingpong = src.loops && sample->loop_kind == MUSIC_LOOP_PINGPONG;
    // Envelopes and volumes from damaged files must not push past 16 bits.
    src.amplitude = amplitude < 0.0f ? 0.0f : (amplitude > 1.0f ? 1.0f : amplitude);
    src.left_share = left_share < 0.0f ? 0.0f : (left_share > 1.0f ? 1.0f : left_share);
    double pos = channel->position;
    int i = 0;
    while (i < frames) {
        // Runs of frames that stay inside one stretch of the sample skip the
        // wrap and end tests; the frames between stretches take the full rule.
        // Inside a run the interpolation partner is always the next sample:
        // runs stop one sample short of a loop's end.
        double bound = -1.0;
        bool backwards = false;
        if (!src.loops) {
            bound = src.length;
        } else if (src.pingpong && pos < src.loop_start) {
            bound = src.loop_start;
        } else if (!src.pingpong || pos < src.loop_end) {
            bound = src.loop_end - 1;
        } else {
            bound = src.loop_end + src.loop_length - 1;
            backwards = true;
        }
        const int16_t* s = src.s;
        const double amp = src.amplitude;
        const double pan_left = src.left_share;
        // Within a run the position steps in 32.32 fixed point: one integer
        // addition a frame instead of a chain of floating additions.
        const double one = 4294967296.0;
        int64_t fixed = int64_t(pos * one);
        const int64_t fixed_step = int64_t(step * one);
        const int64_t fixed_bound = int64_t(std::ceil(bound * one));
        int run_start = i;
        if (backwards) {
            // A turn exactly on the last sample has no fraction, so its
            // partner does not count.
            const int64_t mirror = int64_t(2 * src.loop_end - 1) << 32;
            for (; i < frames && fixed < fixed_bound; i++) {
                int64_t at = mirror - fixed;
                int index = int(at >> 32);
                double frac = double(at & 0xFFFFFFFF) / one;
                double value = (s[index] + frac * (s[index + 1] - s[index])) * amp;
                int left = int(value * pan_left);
                out[2 * i] = int16_t(left);
                out[2 * i + 1] = int16_t(int(value - left));
                fixed += fixed_step;
            }
        } else {
            for (; i < frames && fixed < fixed_bound; i++) {
                int index = int(fixed >> 32);
                double frac = double(fixed & 0xFFFFFFFF) / one;
                double value = (s[index] + frac * (s[index + 1] - s[index])) * amp;
                int left = int(value * pan_left);
                out[2 * i] = int16_t(left);
                out[2 * i + 1] = int16_t(int(value - left));
                fixed += fixed_step;
            }
        }
        if (i > run_start)
            pos = double(fixed) / one;
        if (i > run_start)
            continue;
        if (!render_frame(src, pos, step, out + 2 * i)) {
            // The end of a sample without loop: the channel falls silent.
            channel->period = 0;
            channel->position = 0;
            std::memset(out + 2 * i, 0, sizeof(int16_t) * 2 * size_t(frames - i));
            return;
        }
        i++;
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
