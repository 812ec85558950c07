// One tick of an XM: FastTracker 2 commands, instruments with keymaps,
// fadeout and envelopes. Every XM plays with Amiga periods.
#include <algorithm>
#include <cmath>

#include "sound/music_periods.h"
#include "sound/music_replay.h"
#include "sound/music_replay_rows.h"

#define XM_KEY_OFF 97

static const MusicInstrument* xm_instrument(const MusicModule* module, int number)
{
    if (number < 1 || number > module->instrument_count || !module->instruments)
        return nullptr;
    return &module->instruments[number];
}

static const MusicSample* xm_channel_sample(const MusicModule* module, const MusicChannel& ch)
{
    const MusicInstrument* instrument = xm_instrument(module, ch.sample);
    if (!instrument || ch.xm_sample < 0 || ch.xm_sample >= instrument->sample_count)
        return nullptr;
    const MusicSample* sample = &instrument->samples[ch.xm_sample];
    return sample->data && sample->length > 0 ? sample : nullptr;
}

// A panning byte (sample panning or 8xx) as a pan position: 0 is hard
// left, 128 the centre, 255 hard right.
static float xm_pan_position(int value)
{
    if (value <= 128)
        return value / 256.0f;
    return 0.5f + (value - 128) / 254.0f;
}

// The keymap's sample for a note 1..96 of an instrument, or -1.
static int xm_keymap_sample(const MusicInstrument* instrument, int note)
{
    if (!instrument || instrument->sample_count == 0)
        return -1;
    int s = instrument->keymap[music_clamp(note - 1, 0, 95)];
    return s < instrument->sample_count ? s : -1;
}

static int xm_note_index(int note, const MusicSample& sample)
{
    return music_clamp(note - 1 + sample.relative_note, 0, MUSIC_NOTES - 1);
}

static void xm_row_fadeout(const MusicModule* module)
{
    for (int c = 0; c < module->channels; c++) {
        MusicChannel& ch = g_music_channels[c];
        const MusicInstrument* instrument = xm_instrument(module, ch.sample);
        if (instrument)
            ch.fadeout_volume = std::max(0, ch.fadeout_volume - instrument->fadeout);
    }
}

static void xm_new_note(const MusicModule* module, MusicChannel& ch, int note, bool porta)
{
    const MusicInstrument* instrument = xm_instrument(module, ch.sample);
    int s = xm_keymap_sample(instrument, note);
    if (s < 0) {
        // No instrument or no sample for this key: the note is silent.
        if (!porta) {
            ch.xm_sample = -1;
            ch.period = 0;
        }
        return;
    }
    const MusicSample& sample = instrument->samples[s];
    int index = xm_note_index(note, sample);
    int period = music_period_lookup(index, sample.finetune);
    if (porta) {
        ch.porta_target = period;
        return;
    }
    ch.xm_sample = s;
    ch.note = index;
    ch.finetune = sample.finetune;
    ch.period = period;
    if (!g_music_song.repeating_row)
        ch.position = 0;
    ch.fadeout_volume = 65536;
    ch.envelope_tick = 0;
    ch.key_on = 1;
}

static void xm_row_notes(const MusicModule* module)
{
    const MusicSong& s = g_music_song;
    for (int c = 0; c < module->channels; c++) {
        const MusicCell* cell = music_cell(module, s.order, s.row, c);
        MusicChannel& ch = g_music_channels[c];
        int effect = cell->effect;
        int p = cell->param;
        bool porta = effect == 0x3 || effect == 0x5;
        bool has_note = cell->note >= 1 && cell->note <= 96;
        if (cell->note == XM_KEY_OFF) {
            ch.period = 0;
            ch.sample = 0;
            ch.xm_sample = -1;
            ch.volume = 0;
        } else if (has_note || cell->sample > 0) {
            ch.volume_slide = 0;
            if (cell->sample > 0) {
                ch.sample = cell->sample;
                if (!xm_instrument(module, ch.sample))
                    ch.xm_sample = -1;
            }
            if (has_note)
                xm_new_note(module, ch, cell->note, porta);
            const MusicSample* sample = xm_channel_sample(module, ch);
            if (cell->sample > 0 && sample && effect != 0x5 && effect != 0x6 && !s.repeating_row) {
                ch.volume = sample->volume;
                ch.pan = xm_pan_position(sample->panning);
            }
        }
        // A pan command on the row wins over the new sample's panning.
        if (effect == 0x8)
            ch.pan = xm_pan_position(p);
        if (effect == 0xE && (p >> 4) == 0x8)
            ch.pan = (p & 15) / 16.0f;
        if (effect == 0x3 && p)
            ch.porta_speed = 8 * p;
        if (effect == 0x5)
            ch.volume_slide = music_volume_slide_step(p);
        if (cell->volume >= 16 && cell->volume <= 80)
            ch.volume = cell->volume - 16;
        if (effect == 0xC)
            ch.volume = p > 64 ? 64 : p;
        if (effect == 0x9)
            ch.position = p * 256.0;
    }
}

static void xm_channel_effects(MusicChannel& ch, int tick)
{
    int lowest = music_period_lookup(95, ch.finetune);
    int highest = music_period_lookup(0, ch.finetune);
    int x = ch.param >> 4;
    int y = ch.param & 15;
    bool sounding = ch.period > 0;
    switch (ch.effect) {
    case 0x0:
        if (ch.param && sounding) {
            ch.arpeggio_step = tick % 3;
            int raise = ch.arpeggio_step == 0 ? 0 : (ch.arpeggio_step == 1 ? ch.arpeggio_x : ch.arpeggio_y);
            ch.mix_period = music_period_lookup(music_clamp(ch.note + raise, 0, MUSIC_NOTES - 1), ch.finetune);
        }
        break;
    case 0x1:
        if (tick > 0 && sounding)
            ch.period = ch.mix_period = music_clamp(ch.period - ch.porta_up, lowest, highest);
        break;
    case 0x2:
        if (tick > 0 && sounding)
            ch.period = ch.mix_period = music_clamp(ch.period + ch.porta_down, lowest, highest);
        break;
    case 0x3:
    case 0x5:
        if (tick > 0 && sounding && ch.porta_target > 0) {
            if (ch.period < ch.porta_target)
                ch.period = music_clamp(ch.period + ch.porta_speed, ch.period, ch.porta_target);
            else
                ch.period = music_clamp(ch.period - ch.porta_speed, ch.porta_target, ch.period);
            ch.mix_period = ch.period;
        }
        break;
    case 0x4:
    case 0x6:
        if (sounding)
            ch.mix_period = ch.period + 8 * music_vibrato_delta(&ch, 128);
        break;
    case 0x7:
        ch.tremolo_delta = music_tremolo_delta(&ch);
        break;
    case 0xE:
        if (tick == 0 && sounding && x == 0x1)
            ch.period = ch.mix_period = music_clamp(ch.period - 8 * y, lowest, highest);
        else if (tick == 0 && sounding && x == 0x2)
            ch.period = ch.mix_period = music_clamp(ch.period + 8 * y, lowest, highest);
        break;
    }
}

static float xm_volume_envelope(const MusicInstrument* instrument, int tick)
{
    int type = instrument->volume_envelope.type;
    if (!(type & 1))
        return 1.0f;
    if (type & 2)
        return music_envelope_volume_sustain(instrument, tick);
    if (type & 4)
        return music_envelope_volume_loop(instrument, tick);
    return music_envelope_volume(instrument, tick);
}

// The pan position of a channel. An instrument with a panning envelope type
// takes the sustain form when the type has its sustain bit, else the plain
// form when it has its on bit, else the looping form; the envelope's values
// run from 0 (left) to 64 (right).
static float xm_pan(const MusicInstrument* instrument, const MusicChannel& ch)
{
    int type = instrument->pan_envelope.type;
    if (type == 0)
        return ch.pan;
    if (type & 2)
        return music_envelope_pan_sustain(instrument, ch.envelope_tick);
    if (type & 1)
        return music_envelope_pan(instrument, ch.envelope_tick);
    return music_envelope_pan_loop(instrument, ch.envelope_tick);
}

// The left share of a pan position (0 left, 1 right): a constant-power-like
// curve through 0.5 at the centre.
static float xm_left_share(float p)
{
    float d = std::sqrt(2.0f * std::fabs(p - 0.5f)) / 2.0f;
    return p >= 0.5f ? 0.5f - d : 0.5f + d;
}

void music_tick_xm(MusicModule* module)
{
    MusicSong& s = g_music_song;
    module->linear_periods = 0;
    if (s.tick == 0) {
        xm_row_fadeout(module);
        music_row_start_commands(module, 8);
        xm_row_notes(module);
    }
    const int frames = s.samples_per_tick;
    const bool room = s.fill + frames <= MUSIC_CHANNEL_FRAMES;
    for (int c = 0; c < module->channels; c++) {
        MusicChannel& ch = g_music_channels[c];
        ch.mix_period = ch.period;
        ch.tremolo_delta = 0;
        xm_channel_effects(ch, s.tick);
        music_volume_tick(&ch, s.tick);
        const MusicSample* sample = xm_channel_sample(module, ch);
        if (room) {
            int16_t* out = g_music_channel_buffers[c] + 2 * s.fill;
            if (!sample || ch.mix_period <= 0) {
                std::fill(out, out + 2 * frames, int16_t(0));
            } else {
                const MusicInstrument* instrument = xm_instrument(module, ch.sample);
                double step = music_period_to_rate(ch.mix_period) / s.tick_rate / frames;
                int volume = music_clamp(ch.volume + ch.tremolo_delta, 0, 63);
                float amplitude = float(s.volume * volume * (ch.fadeout_volume / 4194304.0)) *
                                  xm_volume_envelope(instrument, ch.envelope_tick);
                float left = xm_left_share(std::clamp(xm_pan(instrument, ch), 0.0f, 1.0f));
                music_render_channel(&ch, sample, step, amplitude, left, out, frames);
            }
        }
        ch.envelope_tick++;
    }
    music_song_advance(module);
    if (room)
        s.fill += frames;
}
