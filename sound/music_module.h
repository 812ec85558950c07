// Tracker modules in memory: the 4/6/8-channel Amiga module (MOD, 31 samples)
// and the FastTracker 2 extended module (XM), read into one record that the
// replay plays. All sample data is 16-bit signed.
#pragma once

#include <cstddef>
#include <cstdint>

#define MUSIC_MAX_CHANNELS 32
#define MUSIC_MAX_ORDERS 256
#define MUSIC_MOD_ROWS 64
#define MUSIC_XM_MAX_ROWS 256
#define MUSIC_XM_MAX_PATTERNS 256
#define MUSIC_XM_MAX_INSTRUMENTS 128
#define MUSIC_ENVELOPE_POINTS 12
// Zero samples after every sample's data, so that interpolation may read one
// past the end.
#define MUSIC_SAMPLE_PADDING 10

enum MusicFormat { MUSIC_FORMAT_MOD = 0, MUSIC_FORMAT_XM = 1 };

// One pattern cell, 10 bytes per row and channel.
struct MusicCell {
    int16_t note;       // -1 none; MOD: 0..107 in the period table; XM: the file's note
    uint8_t matched;    // MOD: 8 when the period matched a note
    uint8_t sample;     // MOD sample or XM instrument number, 0 none
    uint16_t period;    // MOD: the period as stored in the file
    uint8_t volume;     // XM volume column
    uint8_t effect;
    uint8_t param;
    uint8_t unused;
};
static_assert(sizeof(MusicCell) == 10, "a cell is 10 bytes");

struct MusicPattern {
    MusicCell* channels[MUSIC_MAX_CHANNELS]; // null for channels the module does not have
    int rows;
};

enum MusicLoopKind { MUSIC_LOOP_NONE = 0, MUSIC_LOOP_FORWARD = 1, MUSIC_LOOP_PINGPONG = 2 };

struct MusicSample {
    char name[23];
    int length;      // samples
    int loop_start;  // samples
    int loop_length; // samples
    int volume;      // 0..64
    int finetune;    // MOD -8..7; XM signed byte
    int loop_kind;   // MusicLoopKind (XM; MOD loops when the length is above 2)
    int panning;     // XM 0..255
    int relative_note;
    int is_16bit;
    int16_t* data;   // length + MUSIC_SAMPLE_PADDING values, or null
};

struct MusicEnvelopePoint {
    int x;
    int y;
};

struct MusicEnvelope {
    MusicEnvelopePoint points[MUSIC_ENVELOPE_POINTS];
    int count;      // 0..12
    int sustain;    // point indexes, kept below count
    int loop_start;
    int loop_end;
    int type;       // bit 0 on, bit 1 sustain, bit 2 loop
};

struct MusicInstrument {
    char name[23];
    uint8_t keymap[96];
    MusicEnvelope volume_envelope;
    MusicEnvelope pan_envelope;
    int vibrato_type;
    int vibrato_sweep;
    int vibrato_depth;
    int vibrato_rate;
    int fadeout;
    int sample_count;
    MusicSample* samples;
};

struct MusicModule {
    int format;
    int channels;
    int orders[MUSIC_MAX_ORDERS];
    int pattern_count;
    MusicPattern* patterns;
    int song_length;
    char name[21];
    MusicSample mod_samples[32];     // 1..31
    MusicInstrument* instruments;    // XM, 1..instrument_count (entry 0 unused)
    int instrument_count;
    int linear_periods;
    int restart_position;
    int bpm;
    int tempo;
    int cut_short;  // 1 when the file ended before the module did
    size_t file_bytes;  // the size of the file it was read from
};

// 1 when the first ten of the file's first seventeen bytes are "Extended M".
int music_is_xm(const char* path);

// Fill a cleared module from a file; 1 on success. A file that cannot be
// opened, a file over 64 MB (said on standard error) or memory that runs
// out gives 0 with the module left empty (freed). A damaged file is read as
// far as it goes: fields past its end stay zero, cells past its end stay
// empty, and the sample bytes that exist are kept (a MOD sample keeps its
// length, an XM sample cut short ends with its bytes), so what is missing
// stays silent; cut_short then says so. Counts beyond what the module can
// hold are cut to the limits.
int music_mod_read(const char* path, MusicModule* module);
int music_xm_read(const char* path, MusicModule* module);

// The same readers over bytes in memory.
int music_mod_parse(const uint8_t* bytes, size_t size, MusicModule* module);
int music_xm_parse(const uint8_t* bytes, size_t size, MusicModule* module);

// Frees cell arrays, patterns, instruments and sample data and clears the
// record; the record itself belongs to its owner.
void music_module_free(MusicModule* module);
