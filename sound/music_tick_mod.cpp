// One tick of a MOD: ProTracker commands over the finetune period tables.
#include <algorithm>

#include "sound/music_periods.h"
#include "sound/music_replay.h"
#include "sound/music_replay_rows.h"

static const MusicSample* mod_sample(const MusicModule* module, int number)
{
    if (number < 1 || number > 31)
        return nullptr;
    const MusicSample* sample = &module->mod_samples[number];
    return sample->data && sample->length > 0 ? sample : nullptr;
}

// Notes, samples and the commands that depend on them.
static void mod_row_notes(const MusicModule* module)
{
    const MusicSong& s = g_music_song;
    for (int c = 0; c < module->channels; c++) {
        const MusicCell* cell = music_cell(module, s.order, s.row, c);
        MusicChannel& ch = g_music_channels[c];
        int effect = cell->effect;
        int p = cell->param;
        bool porta = effect == 0x3 || effect == 0x5;
        if (cell->note >= 0 || cell->sample > 0) {
            ch.volume_slide = 0;
            if (cell->sample > 0)
                ch.sample = cell->sample;
            if (!porta && !s.repeating_row)
                ch.position = 0;
            ch.vibrato_speed = 0;
            ch.vibrato_depth = 0;
            ch.vibrato_pos = 0;
            const MusicSample* sample = mod_sample(module, ch.sample);
            if (cell->sample > 0 && sample && effect != 0x5 && effect != 0x6 && !s.repeating_row)
                ch.volume = sample->volume;
            ch.finetune_row = (sample ? sample->finetune : 0) + 8;
            if (cell->note >= 0) {
                int period = g_music_periods[ch.finetune_row][cell->note];
                if (porta) {
                    ch.porta_target = period;
                } else {
                    ch.period = period;
                    ch.note = cell->note;
                }
            }
        }
        if (effect == 0x3 && p)
            ch.porta_speed = p;
        if (effect == 0x5)
            ch.volume_slide = music_volume_slide_step(p);
        if (effect == 0xC)
            ch.volume = p > 64 ? 64 : p;
        if (effect == 0x9)
            ch.position = p * 256.0;
    }
}

static void mod_channel_effects(MusicChannel& ch, int tick)
{
    int row = ch.finetune_row;
    int lowest = g_music_periods[row][MUSIC_NOTES - 1];
    int highest = g_music_periods[row][0];
    int x = ch.param >> 4;
    int y = ch.param & 15;
    // Slides never bring a silent channel to life.
    bool sounding = ch.period > 0;
    switch (ch.effect) {
    case 0x0:
        if (ch.param && sounding) {
            ch.arpeggio_step = tick % 3;
            int raise = ch.arpeggio_step == 0 ? 0 : (ch.arpeggio_step == 1 ? ch.arpeggio_x : ch.arpeggio_y);
            ch.mix_period = g_music_periods[row][music_clamp(ch.note + raise, 0, MUSIC_NOTES - 1)];
        }
        break;
    case 0x1:
        if (tick > 0 && sounding)
            ch.period = ch.mix_period = music_clamp(ch.period - 2 * ch.porta_up, lowest, highest);
        break;
    case 0x2:
        if (tick > 0 && sounding)
            ch.period = ch.mix_period = music_clamp(ch.period + 2 * ch.porta_down, lowest, highest);
        break;
    case 0x3:
    case 0x5:
        if (tick > 0 && sounding && ch.porta_target > 0) {
            if (ch.period < ch.porta_target)
                ch.period = music_clamp(ch.period + 2 * ch.porta_speed, ch.period, ch.porta_target);
            else
                ch.period = music_clamp(ch.period - 2 * ch.porta_speed, ch.porta_target, ch.period);
            ch.mix_period = ch.period;
        }
        break;
    case 0x4:
    case 0x6:
        if (sounding)
            ch.mix_period = ch.period + 2 * music_vibrato_delta(&ch, 256);
        break;
    case 0x7:
        ch.tremolo_delta = music_tremolo_delta(&ch);
        break;
    case 0xE:
        if (tick == 0 && sounding && x == 0x1)
            ch.period = ch.mix_period = music_clamp(ch.period - 2 * y, lowest, highest);
        else if (tick == 0 && sounding && x == 0x2)
            ch.period = ch.mix_period = music_clamp(ch.period + 2 * y, lowest, highest);
        else if (x == 0x5)
            ch.finetune_row = (y > 7 ? y - 16 : y) + 8;
        break;
    }
}

// ED: silent from the row start until the delay tick, then as it was.
static void mod_note_delay(MusicChannel& ch, int tick)
{
    if (ch.delay_tick <= 0)
        return;
    if (tick == 0) {
        ch.saved_volume = ch.volume;
        ch.saved_position = ch.position;
        ch.saved_period = ch.period;
        ch.volume = 0;
    } else if (tick == ch.delay_tick) {
        ch.volume = ch.saved_volume;
        ch.position = ch.saved_position;
        ch.period = ch.mix_period = ch.saved_period;
    }
}

void music_tick_mod(const MusicModule* module)
{
    MusicSong& s = g_music_song;
    if (s.tick == 0) {
        music_row_start_commands(module, 1);
        mod_row_notes(module);
    }
    const int frames = s.samples_per_tick;
    const bool room = s.fill + frames <= MUSIC_CHANNEL_FRAMES;
    for (int c = 0; c < module->channels; c++) {
        MusicChannel& ch = g_music_channels[c];
        ch.mix_period = ch.period;
        ch.tremolo_delta = 0;
        mod_note_delay(ch, s.tick);
        mod_channel_effects(ch, s.tick);
        music_volume_tick(&ch, s.tick);
        if (!room)
            continue;
        int16_t* out = g_music_channel_buffers[c] + 2 * s.fill;
        const MusicSample* sample = mod_sample(module, ch.sample);
        if (!sample || ch.mix_period <= 0) {
            std::fill(out, out + 2 * frames, int16_t(0));
            continue;
        }
        double step = 14318181.0 / (2.0 * ch.mix_period) / s.tick_rate / frames;
        int volume = music_clamp(ch.volume + ch.tremolo_delta, 0, 63);
        float amplitude = music_clamp(int(volume * s.volume), 0, 63) / 64.0f;
        // MOD channels stay at the centre: the left share is the rest of the position.
        music_render_channel(&ch, sample, step, amplitude, 1.0f - ch.pan, out, frames);
    }
    music_song_advance(module);
    if (room)
        s.fill += frames;
}
