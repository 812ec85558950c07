// ".SND" effects: Ogg Vorbis or a canonical WAVE.
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/win_files.h"
#include "sound/byte_reader.h"
#include "sound/sound_output.h"

// Ten minutes of mono sound: more is a damaged length field.
#define SOUND_MAX_SAMPLES (600 * 44100)

// Every piece is read as signed 8-bit little-endian words, so effects carry
// 8-bit precision; a mono stream leaves the second half of the buffer silent.
static bool sound_decode_ogg(FILE* file, std::vector<int16_t>& samples)
{
    OggVorbis_File vf;
    if (ov_open_callbacks(file, &vf, nullptr, 0, OV_CALLBACKS_NOCLOSE) != 0)
        return false;
    ogg_int64_t per_channel = ov_pcm_total(&vf, -1);
    if (per_channel <= 0 || per_channel > SOUND_MAX_SAMPLES) {
        ov_clear(&vf);
        return false;
    }
    std::vector<int8_t> bytes(size_t(2 * per_channel), 0);
    size_t filled = 0;
    char piece[1024];
    int section = 0;
    bool ok = true;
    while (filled < bytes.size()) {
        long got = ov_read(&vf, piece, sizeof piece, 0, 1, 1, &section);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // More than two channels would overrun: what does not fit is dropped.
        size_t take = std::min(size_t(got), bytes.size() - filled);
        std::memcpy(bytes.data() + filled, piece, take);
        filled += take;
    }
    ov_clear(&vf);
    if (!ok)
        return false;
    samples.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        samples[i] = int16_t(bytes[i] * 128);
    return true;
}

static uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Only block align (offset 32) and data size (offset 40) are read; a data size
// past the end of the file takes what the file holds.
static bool sound_decode_wave(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples)
{
    if (size < 44)
        return false;
    int block_align = bytes[32] | (bytes[33] << 8);
    size_t d = le32(bytes + 40);
    if (d > size - 44)
        d = size - 44;
    const uint8_t* data = bytes + 44;
    if (block_align > 1) {
        samples.resize(d / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), data, samples.size() * 2);
    } else {
        samples.resize(d);
        for (size_t i = 0; i < d; i++)
            samples[i] = int16_t((int(data[i]) - 127) * 128);
    }
    return !samples.empty();
}

bool sound_decode_file(const char* path, std::vector<int16_t>& samples)
{
    samples.clear();
    FILE* file = win_fopen(path, "rb");
    if (!file)
        return false;
    bool ok = sound_decode_ogg(file, samples);
    std::fclose(file);
    if (ok)
        return true;
    std::vector<uint8_t> bytes;
    if (!sound_file_read_all(path, bytes, 2 * SOUND_MAX_SAMPLES + 44))
        return false;
    return sound_decode_wave(bytes.data(), bytes.size(), samples);
}
