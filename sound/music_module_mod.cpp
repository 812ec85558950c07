// The ProTracker layout: 31 samples, 4/6/8 channels, 64-row patterns.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sound/byte_reader.h"
#include "sound/music_module.h"
#include "sound/music_periods.h"

static void mod_sample_header(ByteReader& r, MusicSample* sample)
{
    byte_reader_take(r, sample->name, 22);
    sample->name[22] = 0;
    sample->length = byte_reader_u16be(r) * 2;
    int finetune = byte_reader_u8(r) & 0x0F;
    sample->finetune = finetune > 7 ? finetune - 16 : finetune;
    int volume = byte_reader_u8(r);
    sample->volume = volume > 64 ? 64 : volume;
    sample->loop_start = byte_reader_u16be(r) * 2;
    sample->loop_length = byte_reader_u16be(r) * 2;
    // Loops are kept inside the data.
    if (sample->loop_start > sample->length)
        sample->loop_start = sample->length;
    if (sample->loop_length > sample->length - sample->loop_start)
        sample->loop_length = sample->length - sample->loop_start;
    sample->loop_kind = sample->loop_length > 2 ? MUSIC_LOOP_FORWARD : MUSIC_LOOP_NONE;
    sample->panning = 128;
}

// Cells past the end of the file stay empty. False only when memory runs out.
static bool mod_patterns(ByteReader& r, MusicModule* module)
{
    module->patterns = static_cast<MusicPattern*>(std::calloc(size_t(module->pattern_count), sizeof(MusicPattern)));
    if (!module->patterns)
        return false;
    for (int p = 0; p < module->pattern_count; p++) {
        MusicPattern& pattern = module->patterns[p];
        pattern.rows = MUSIC_MOD_ROWS;
        for (int c = 0; c < module->channels; c++) {
            pattern.channels[c] = static_cast<MusicCell*>(std::calloc(MUSIC_MOD_ROWS, sizeof(MusicCell)));
            if (!pattern.channels[c])
                return false;
            for (int row = 0; row < MUSIC_MOD_ROWS; row++)
                pattern.channels[c][row].note = -1;
        }
    }
    for (int p = 0; p < module->pattern_count; p++) {
        for (int row = 0; row < MUSIC_MOD_ROWS; row++) {
            for (int c = 0; c < module->channels; c++) {
                uint8_t b[4];
                if (!byte_reader_take(r, b, 4))
                    return true;
                MusicCell& cell = module->patterns[p].channels[c][row];
                cell.sample = uint8_t((b[0] & 0xF0) | (b[2] >> 4));
                cell.period = uint16_t(((b[0] & 0x0F) << 8) | b[1]);
                cell.effect = b[2] & 0x0F;
                cell.param = b[3];
                cell.note = int16_t(music_period_to_note(cell.period));
                cell.matched = cell.note >= 0 ? 8 : 0;
            }
        }
    }
    return true;
}

// A file that ends inside the sample data keeps the bytes that exist; the
// rest of that sample, and samples with no bytes at all, stay silent.
static bool mod_sample_data(ByteReader& r, MusicSample* sample)
{
    size_t present = r.failed ? 0 : std::min(size_t(sample->length), byte_reader_left(r));
    if (present > 0) {
        sample->data =
            static_cast<int16_t*>(std::calloc(size_t(sample->length) + MUSIC_SAMPLE_PADDING, sizeof(int16_t)));
        if (!sample->data)
            return false;
        for (size_t i = 0; i < present; i++)
            sample->data[i] = int16_t(int8_t(byte_reader_u8(r)) * 128);
    }
    if (present < size_t(sample->length))
        r.failed = true;
    return true;
}

int music_mod_parse(const uint8_t* bytes, size_t size, MusicModule* module)
{
    std::memset(module, 0, sizeof *module);
    module->file_bytes = size;
    ByteReader r = byte_reader_make(bytes, size);
    module->format = MUSIC_FORMAT_MOD;
    byte_reader_take(r, module->name, 20);
    for (int s = 1; s <= 31; s++)
        mod_sample_header(r, &module->mod_samples[s]);
    int song_length = int8_t(byte_reader_u8(r));
    // A length the order list cannot hold would run the song past its orders.
    if (song_length < 1)
        song_length = 1;
    if (song_length > 128)
        song_length = 128;
    module->song_length = song_length;
    byte_reader_skip(r, 1);
    uint8_t orders[128];
    byte_reader_take(r, orders, 128);
    char id[4];
    byte_reader_take(r, id, 4);
    {
        int highest = 0;
        for (int i = 0; i < 128; i++) {
            module->orders[i] = orders[i];
            if (i < song_length && orders[i] > highest)
                highest = orders[i];
        }
        module->pattern_count = highest + 1;
    }
    module->channels = id[0] == '8' ? 8 : (id[0] == '6' ? 6 : 4);
    module->bpm = 125;
    module->tempo = 6;
    if (!mod_patterns(r, module))
        goto fail;
    for (int s = 1; s <= 31; s++)
        if (!mod_sample_data(r, &module->mod_samples[s]))
            goto fail;
    module->cut_short = r.failed ? 1 : 0;
    return 1;
fail:
    music_module_free(module);
    return 0;
}
