// Module replay: one tick at a time, reads the pattern cells at row start,
// applies the effect commands, moves the song position and renders one tick
// of stereo frames per channel into that channel's buffer at the fill
// position. Runs on the music mixer thread (or a tool's), never concurrently.
#pragma once

#include <cstdint>

#include "sound/music_module.h"
#include "sound/music_pattern_loop.h"

// Frames a channel buffer holds: a block of 3,528 frames plus the longest
// tick (BPM 32) fit with room to spare.
#define MUSIC_CHANNEL_FRAMES 15947
#define MUSIC_OUTPUT_RATE 44100

struct MusicChannel {
    int period;          // the channel's own period
    int mix_period;      // the period rendered this tick (arpeggio, vibrato)
    int sample;          // MOD sample or XM instrument number
    int xm_sample;       // XM: sample index in the instrument, -1 none
    int note;            // note index 0..107 (XM: after the relative note)
    int finetune_row;    // MOD: finetune + 8
    int finetune;        // XM: the sample's finetune
    int volume;          // 0..64, plays as at most 63
    double position;     // in source samples
    int effect;          // the row's command
    int param;
    int volume_slide;    // signed step for 5 and 6
    int fine_volume;     // signed step at tick 0 (EA/EB)
    int porta_up;
    int porta_down;
    int porta_speed;     // tone portamento
    int porta_target;
    int vibrato_speed;
    int vibrato_depth;
    int vibrato_pos;
    int tremolo_speed;
    int tremolo_depth;
    int tremolo_pos;
    int tremolo_delta;   // this tick's volume change
    int arpeggio_step;
    int arpeggio_x;
    int arpeggio_y;
    int cut_tick;        // -1 none
    int delay_tick;      // -1 none
    int saved_volume;
    double saved_position;
    int saved_period;
    int envelope_tick;
    int fadeout_volume;  // 65,536 at each note
    int key_on;
    float pan;           // pan position: 0 left, 0.5 centre, 1 right
};

struct MusicSong {
    int order;
    int row;
    int tick;
    int speed;           // ticks per row, at least 1
    int pattern_delay;   // rows still to repeat
    int repeating_row;   // 1 while a pattern delay repeats the row
    int break_pending;   // 1: D seen on this row
    int break_row;
    int song_end;        // set when the order list is exhausted
    double tick_rate;    // Hz
    int samples_per_tick;
    int fill;            // frames rendered into the channel buffers
    float volume;        // music volume 0..1, multiplies every channel
    MusicLoopState loops;
};

extern MusicChannel g_music_channels[MUSIC_MAX_CHANNELS];
extern MusicSong g_music_song;
extern int16_t g_music_channel_buffers[MUSIC_MAX_CHANNELS][2 * MUSIC_CHANNEL_FRAMES];

// Every channel to rest: counters 0, cut and delay -1, pan 0.5.
void music_channels_reset();

// Song position to the start at 50 Hz, 882 frames a tick, speed 6; an XM
// takes its tempo and BPM.
void music_song_restart(const MusicModule* module);

// Tick rate from a BPM (clamped to 32..255): BPM x 2 / 5.
void music_set_bpm(int bpm);

void music_tick_mod(const MusicModule* module);
void music_tick_xm(MusicModule* module);

// XM envelopes at a tick, divided by 64: plain, looping, holding at the
// sustain point. Volume gives 0 and panning 0.5 outside the points.
float music_envelope_volume(const MusicInstrument* instrument, int tick);
float music_envelope_volume_loop(const MusicInstrument* instrument, int tick);
float music_envelope_volume_sustain(const MusicInstrument* instrument, int tick);
float music_envelope_pan(const MusicInstrument* instrument, int tick);
float music_envelope_pan_loop(const MusicInstrument* instrument, int tick);
float music_envelope_pan_sustain(const MusicInstrument* instrument, int tick);

// Renders frames of one sample into out (interleaved stereo) from the
// channel's position, step source samples per frame, at amplitude, with the
// share left_share of each frame on the left; stops the channel (period and
// position 0) at the end of a sample without loop.
void music_render_channel(MusicChannel* channel, const MusicSample* sample, double step, float amplitude,
                          float left_share, int16_t* out, int frames);
