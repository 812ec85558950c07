// The FastTracker 2 layout, version 0x0104: packed patterns, instruments with
// keymaps, envelopes and delta-coded samples. A damaged file is read as far
// as it goes: counts are cut to what the module holds, sizes to what the file
// holds, and a file that ends inside its instrument list keeps what was read
// of the instrument it ends in: its header, its complete samples and the
// bytes of a sample cut short.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sound/byte_reader.h"
#include "sound/music_module.h"


// A header length smaller than what was read skips nothing.
static void xm_skip_rest(ByteReader& r, uint32_t header_length, uint32_t read)
{
    if (header_length > read)
        byte_reader_skip(r, header_length - read);
}

// One pattern unpacked for the file's channel count; the module keeps the
// first MUSIC_MAX_CHANNELS channels and MUSIC_XM_MAX_ROWS rows, and a null
// pattern is read past. The packed data is cut at the end of the file and
// the cells it does not reach stay empty. False only when memory runs out.
static bool xm_pattern(ByteReader& r, int file_channels, int channels, MusicPattern* pattern)
{
    uint32_t header_length = byte_reader_u32le(r);
    byte_reader_u8(r); // packing type
    int rows = byte_reader_u16le(r);
    size_t packed_size = byte_reader_u16le(r);
    xm_skip_rest(r, header_length, 9);
    if (rows == 0)
        rows = 64;
    if (rows > MUSIC_XM_MAX_ROWS)
        rows = MUSIC_XM_MAX_ROWS;
    if (packed_size > byte_reader_left(r))
        packed_size = byte_reader_left(r);
    ByteReader packed = byte_reader_make(r.data + r.pos, packed_size);
    byte_reader_skip(r, packed_size);
    if (!pattern)
        return true;
    pattern->rows = rows;
    for (int c = 0; c < channels; c++) {
        MusicCell* cells = static_cast<MusicCell*>(std::calloc(size_t(rows), sizeof(MusicCell)));
        if (!cells)
            return false;
        for (int i = 0; i < rows; i++)
            cells[i].note = -1;
        pattern->channels[c] = cells;
    }
    for (int row = 0; row < rows; row++) {
        for (int c = 0; c < file_channels; c++) {
            if (byte_reader_left(packed) == 0)
                return true;
            uint8_t fields[5] = {0, 0, 0, 0, 0};
            uint8_t f = byte_reader_u8(packed);
            if (f & 0x80) {
                for (int k = 0; k < 5; k++)
                    if (f & (1 << k))
                        fields[k] = byte_reader_u8(packed);
            } else {
                fields[0] = f;
                for (int k = 1; k < 5; k++)
                    fields[k] = byte_reader_u8(packed);
            }
            if (packed.failed)
                return true;
            if (c >= channels)
                continue;
            MusicCell& cell = pattern->channels[c][row];
            cell.note = fields[0] ? int16_t(fields[0]) : int16_t(-1);
            cell.sample = fields[1];
            cell.volume = fields[2];
            cell.effect = fields[3];
            cell.param = fields[4];
        }
    }
    return true;
}

static void xm_envelope_points(ByteReader& r, MusicEnvelope* envelope)
{
    for (MusicEnvelopePoint& point : envelope->points) {
        point.x = byte_reader_u16le(r);
        point.y = byte_reader_u16le(r);
    }
}

// Counts above 12 and point indexes past the last point are clamped.
static void xm_envelope_clamp(MusicEnvelope* envelope)
{
    if (envelope->count > MUSIC_ENVELOPE_POINTS)
        envelope->count = MUSIC_ENVELOPE_POINTS;
    int last = envelope->count > 0 ? envelope->count - 1 : 0;
    if (envelope->sustain > last)
        envelope->sustain = last;
    if (envelope->loop_start > last)
        envelope->loop_start = last;
    if (envelope->loop_end > last)
        envelope->loop_end = last;
}

static void xm_sample_header(ByteReader& r, uint32_t header_size, MusicSample* sample)
{
    sample->length = int(byte_reader_u32le(r) & 0x7FFFFFFF);
    sample->loop_start = int(byte_reader_u32le(r) & 0x7FFFFFFF);
    sample->loop_length = int(byte_reader_u32le(r) & 0x7FFFFFFF);
    int volume = byte_reader_u8(r);
    sample->volume = volume > 64 ? 64 : volume;
    sample->finetune = int8_t(byte_reader_u8(r));
    int type = byte_reader_u8(r);
    sample->panning = byte_reader_u8(r);
    sample->relative_note = int8_t(byte_reader_u8(r));
    byte_reader_u8(r);
    byte_reader_take(r, sample->name, 22);
    sample->name[22] = 0;
    xm_skip_rest(r, header_size, 40);
    sample->is_16bit = (type & 0x10) != 0;
    int kind = type & 3;
    sample->loop_kind = kind == 2 ? MUSIC_LOOP_PINGPONG : (kind == 0 ? MUSIC_LOOP_NONE : MUSIC_LOOP_FORWARD);
}

// Sizes arrive in bytes: 16-bit data halves them. The data stands after all
// of the instrument's sample headers. A file that ends inside the data keeps
// the bytes that exist, the sample ends with them, and the reader is marked
// failed; false only when memory runs out.
static bool xm_sample_data(ByteReader& r, MusicSample* sample)
{
    size_t bytes = std::min(size_t(sample->length), byte_reader_left(r));
    if (bytes < size_t(sample->length))
        r.failed = true;
    sample->length = int(bytes);
    if (sample->is_16bit) {
        sample->length /= 2;
        sample->loop_start /= 2;
        sample->loop_length /= 2;
    }
    if (sample->loop_start > sample->length)
        sample->loop_start = sample->length;
    if (sample->loop_length > sample->length - sample->loop_start)
        sample->loop_length = sample->length - sample->loop_start;
    if (sample->loop_length == 0)
        sample->loop_kind = MUSIC_LOOP_NONE;
    if (sample->length == 0)
        return true;
    sample->data = static_cast<int16_t*>(std::calloc(size_t(sample->length) + MUSIC_SAMPLE_PADDING, sizeof(int16_t)));
    if (!sample->data)
        return false;
    // Read through a reader of these bytes alone: the file's own may already be
    // marked failed by the cut.
    ByteReader data = byte_reader_make(r.data + r.pos, bytes);
    r.pos += bytes;
    if (sample->is_16bit) {
        int16_t value = 0;
        for (int i = 0; i < sample->length; i++) {
            value = int16_t(value + int16_t(byte_reader_u16le(data)));
            sample->data[i] = value;
        }
    } else {
        int8_t value = 0;
        for (int i = 0; i < sample->length; i++) {
            value = int8_t(value + int8_t(byte_reader_u8(data)));
            sample->data[i] = int16_t(value * 256);
        }
    }
    return true;
}

// The headers of count samples, each at least 40 bytes, must fit in the
// rest of the file.
static bool xm_sample_headers_fit(const ByteReader& r, int count, uint32_t header_size)
{
    uint64_t each = header_size > 40 ? header_size : 40;
    return uint64_t(count) * each <= byte_reader_left(r);
}

// One instrument with any number of samples. A file that ends inside it
// marks the reader failed and leaves what was read: a cut header keeps its
// first fields and no samples, cut sample headers leave no samples, cut data
// keeps its bytes. False only when memory runs out.
static bool xm_instrument(ByteReader& r, MusicInstrument* instrument)
{
    uint32_t header_size = byte_reader_u32le(r);
    byte_reader_take(r, instrument->name, 22);
    instrument->name[22] = 0;
    byte_reader_u8(r); // type
    int sample_count = byte_reader_u16le(r);
    if (sample_count == 0) {
        xm_skip_rest(r, header_size, 29);
        return true;
    }
    uint32_t sample_header_size = byte_reader_u32le(r);
    byte_reader_take(r, instrument->keymap, 96);
    xm_envelope_points(r, &instrument->volume_envelope);
    xm_envelope_points(r, &instrument->pan_envelope);
    instrument->volume_envelope.count = byte_reader_u8(r);
    instrument->pan_envelope.count = byte_reader_u8(r);
    instrument->volume_envelope.sustain = byte_reader_u8(r);
    instrument->volume_envelope.loop_start = byte_reader_u8(r);
    instrument->volume_envelope.loop_end = byte_reader_u8(r);
    instrument->pan_envelope.sustain = byte_reader_u8(r);
    instrument->pan_envelope.loop_start = byte_reader_u8(r);
    instrument->pan_envelope.loop_end = byte_reader_u8(r);
    instrument->volume_envelope.type = byte_reader_u8(r);
    instrument->pan_envelope.type = byte_reader_u8(r);
    instrument->vibrato_type = byte_reader_u8(r);
    instrument->vibrato_sweep = byte_reader_u8(r);
    instrument->vibrato_depth = byte_reader_u8(r);
    instrument->vibrato_rate = byte_reader_u8(r);
    instrument->fadeout = byte_reader_u16le(r);
    byte_reader_skip(r, 2);
    xm_skip_rest(r, header_size, 243);
    xm_envelope_clamp(&instrument->volume_envelope);
    xm_envelope_clamp(&instrument->pan_envelope);
    if (r.failed || !xm_sample_headers_fit(r, sample_count, sample_header_size)) {
        r.failed = true;
        return true;
    }
    instrument->samples = static_cast<MusicSample*>(std::calloc(size_t(sample_count), sizeof(MusicSample)));
    if (!instrument->samples)
        return false;
    instrument->sample_count = sample_count;
    for (int s = 0; s < sample_count; s++)
        xm_sample_header(r, sample_header_size, &instrument->samples[s]);
    // Once the file has ended, the samples after the cut have no data.
    for (int s = 0; s < sample_count; s++)
        if (!xm_sample_data(r, &instrument->samples[s]))
            return false;
    return true;
}

int music_xm_parse(const uint8_t* bytes, size_t size, MusicModule* module)
{
    std::memset(module, 0, sizeof *module);
    module->file_bytes = size;
    module->format = MUSIC_FORMAT_XM;
    ByteReader r = byte_reader_make(bytes, size);
    byte_reader_skip(r, 17);
    byte_reader_take(r, module->name, 20);
    byte_reader_skip(r, 1 + 20 + 2 + 4);
    int song_length = byte_reader_u16le(r);
    module->restart_position = byte_reader_u16le(r);
    const int file_channels = byte_reader_u16le(r);
    const int file_patterns = byte_reader_u16le(r);
    module->instrument_count = std::min<int>(byte_reader_u16le(r), MUSIC_XM_MAX_INSTRUMENTS);
    module->linear_periods = byte_reader_u16le(r) & 1;
    module->tempo = byte_reader_u16le(r);
    module->bpm = byte_reader_u16le(r);
    module->channels = std::min(file_channels, MUSIC_MAX_CHANNELS);
    module->pattern_count = std::min(file_patterns, MUSIC_XM_MAX_PATTERNS);
    uint8_t orders[MUSIC_MAX_ORDERS];
    byte_reader_take(r, orders, sizeof orders);
    if (song_length < 1)
        song_length = 1;
    if (song_length > MUSIC_MAX_ORDERS)
        song_length = MUSIC_MAX_ORDERS;
    module->song_length = song_length;
    for (int i = 0; i < MUSIC_MAX_ORDERS; i++)
        module->orders[i] = orders[i];
    if (module->pattern_count > 0) {
        module->patterns =
            static_cast<MusicPattern*>(std::calloc(size_t(module->pattern_count), sizeof(MusicPattern)));
        if (!module->patterns)
            goto fail;
    }
    // Patterns past the ones the module holds are read past.
    for (int p = 0; p < file_patterns; p++) {
        MusicPattern* pattern = p < module->pattern_count ? &module->patterns[p] : nullptr;
        if (!xm_pattern(r, file_channels, module->channels, pattern))
            goto fail;
    }
    module->instruments =
        static_cast<MusicInstrument*>(std::calloc(size_t(module->instrument_count) + 1, sizeof(MusicInstrument)));
    if (!module->instruments)
        goto fail;
    for (int i = 1; i <= module->instrument_count; i++) {
        if (!xm_instrument(r, &module->instruments[i]))
            goto fail;
        // The file ends here: the instruments after this one stay silent.
        if (r.failed)
            break;
    }
    module->cut_short = r.failed ? 1 : 0;
    return 1;
fail:
    music_module_free(module);
    return 0;
}
