// ".SND" effects: Ogg Vorbis or a PCM WAVE, told apart by their first
// bytes. Data that fails its format's checks gives no sound at all: played
// as samples it would be noise.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/win_files.h"
#include "sound/sound_output.h"

// Ten minutes of mono sound: more is a damaged length field.
#define SOUND_MAX_SAMPLES (600 * 44100)
#define SOUND_FILE_MAX_BYTES (2 * SOUND_MAX_SAMPLES + 44)

namespace {

// vorbisfile reads the file's bytes from memory through these callbacks.
struct OggMemory {
    const uint8_t* data;
    size_t size;
    size_t at;
};

size_t ogg_memory_read(void* out, size_t size, size_t count, void* source)
{
    OggMemory& m = *static_cast<OggMemory*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (m.size - m.at) / size);
    std::memcpy(out, m.data + m.at, items * size);
    m.at += items * size;
    return items;
}

int ogg_memory_seek(void* source, ogg_int64_t offset, int whence)
{
    OggMemory& m = *static_cast<OggMemory*>(source);
    const ogg_int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m.at) : ogg_int64_t(m.size);
    const ogg_int64_t to = from + offset;
    if (to < 0 || to > ogg_int64_t(m.size))
        return -1;
    m.at = size_t(to);
    return 0;
}

long ogg_memory_tell(void* source)
{
    return long(static_cast<OggMemory*>(source)->at);
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Ogg's page checksum: CRC-32 of polynomial 0x04C11DB7, most significant bit
// first, starting at 0, over the page with its checksum field (bytes 22-25)
// taken as zeros.
uint32_t ogg_page_crc(const uint8_t* page, size_t length)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; k++)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < length; i++) {
        const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ table[(crc >> 24) ^ byte];
    }
    return crc;
}

// The file is Ogg pages, each passing its CRC, up to its end or to bytes
// that follow an end-of-stream page (a tag or padding, which are not part of
// the sound); empty, with `end` after the last page, or what is wrong with
// the first page that fails.
std::string ogg_pages_fault(const uint8_t* data, size_t size, size_t& end)
{
    size_t at = 0;
    bool stream_ended = false;
    while (at < size) {
        const bool page_tag = size - at >= 4 && std::memcmp(data + at, "OggS", 4) == 0;
        if (stream_ended && !page_tag)
            break;
        const std::string where = " at byte " + std::to_string(at);
        if (!page_tag || size - at < 27)
            return page_tag ? "an Ogg page" + where + " cut short" : "bytes that are not an Ogg page" + where;
        const size_t header_length = 27 + size_t(data[at + 26]);
        size_t body_length = 0;
        if (size - at >= header_length)
            for (size_t k = 27; k < header_length; k++)
                body_length += data[at + k];
        if (size - at < header_length || size - at - header_length < body_length)
            return "an Ogg page" + where + " cut short";
        if (ogg_page_crc(data + at, header_length + body_length) != le32(data + at + 22))
            return "an Ogg page" + where + " that fails its CRC";
        stream_ended = (data[at + 5] & 0x04) != 0;
        at += header_length + body_length;
    }
    end = at;
    return std::string();
}

// Every piece is read as signed 8-bit little-endian words, so effects carry
// 8-bit precision; a mono stream leaves the second half of the buffer silent.
// Empty when the stream decodes whole, else what is wrong with it.
std::string sound_decode_ogg(const uint8_t* data, size_t size, std::vector<int16_t>& samples)
{
    size_t end = 0;
    if (const std::string fault = ogg_pages_fault(data, size, end); !fault.empty())
        return fault;
    OggMemory memory{data, end, 0};
    const ov_callbacks callbacks = {ogg_memory_read, ogg_memory_seek, nullptr, ogg_memory_tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
        return "Ogg data that does not open as a Vorbis stream";
    const ogg_int64_t per_channel = ov_pcm_total(&vf, -1);
    if (per_channel <= 0 || per_channel > SOUND_MAX_SAMPLES) {
        ov_clear(&vf);
        return "an Ogg Vorbis stream of " + std::to_string(per_channel) + " samples (the game plays 1 to " +
               std::to_string(SOUND_MAX_SAMPLES) + ")";
    }
    std::vector<int8_t> bytes(size_t(2 * per_channel), 0);
    size_t filled = 0;
    char piece[1024];
    int section = 0;
    long got = 0;
    while (filled < bytes.size() && (got = ov_read(&vf, piece, sizeof piece, 0, 1, 1, &section)) > 0) {
        // More than two channels would overrun: what does not fit is dropped.
        const size_t take = std::min(size_t(got), bytes.size() - filled);
        std::memcpy(bytes.data() + filled, piece, take);
        filled += take;
    }
    ov_clear(&vf);
    if (got < 0)
        return "Ogg Vorbis data that does not decode after " + std::to_string(filled) + " bytes of sound";
    samples.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        samples[i] = int16_t(bytes[i] * 128);
    return std::string();
}

// A chunk's four-character tag as the file spells it, in quotes, or "a
// chunk" when its bytes are not printable.
std::string chunk_tag(const uint8_t* tag)
{
    std::string text = "\"";
    for (int i = 0; i < 4; i++) {
        if (tag[i] < 0x20 || tag[i] > 0x7E)
            return "a chunk";
        text += char(tag[i]);
    }
    return text + "\"";
}

// Where a WAVE file's samples lie and how wide they are.
struct WaveSamples {
    const uint8_t* bytes;
    size_t size;
    int block_align;
};

// A "fmt " chunk of 16 bytes, or of 18 whose extension is empty, then the
// "data" chunk; the sample width comes from the block align, and a data size
// past the end of the file (one cut short, or streamed with 0xFFFFFFFF) takes
// the bytes that are there. Sample rate and byte rate are not used. Empty
// with `wave` filled, or what is wrong: every refusal is a layout whose
// bytes would play as noise.
std::string wave_samples_fault(const uint8_t* bytes, size_t size, WaveSamples& wave)
{
    const auto cut_short = [](size_t header) {
        return "a WAVE file cut short inside its " + std::to_string(header) + "-byte header";
    };
    if (size < 44)
        return cut_short(44);
    if (std::memcmp(bytes + 12, "fmt ", 4) != 0)
        return "a WAVE file whose first chunk is " + chunk_tag(bytes + 12) +
               ", not \"fmt \" (the game reads no other chunk before its samples)";
    const int format = le16(bytes + 20);
    if (format == 0xFFFE)
        return "WAVE_FORMAT_EXTENSIBLE (0xFFFE), not PCM (1): the game reads no format extension";
    if (format != 1)
        return "WAVE format " + std::to_string(format) + ", not PCM (1)";
    const uint32_t fmt_size = le32(bytes + 16);
    if (fmt_size != 16 && fmt_size != 18)
        return "a WAVE \"fmt \" chunk of " + std::to_string(fmt_size) +
               " bytes (the game reads 16, or 18 with an empty extension)";
    if (fmt_size == 18 && le16(bytes + 36) != 0)
        return "a WAVE \"fmt \" chunk with a " + std::to_string(le16(bytes + 36)) +
               "-byte extension (the game reads PCM, which has none)";
    const size_t data_at = 20 + fmt_size;
    const size_t header = data_at + 8;
    if (size < header)
        return cut_short(header);
    if (std::memcmp(bytes + data_at, "data", 4) != 0)
        return "a WAVE file with " + chunk_tag(bytes + data_at) +
               " after its \"fmt \" chunk, not \"data\" (the game would play that chunk as sound)";
    const int channels = le16(bytes + 22), block_align = le16(bytes + 32), bits = le16(bytes + 34);
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16))
        return "WAVE of " + std::to_string(channels) + " channels of " + std::to_string(bits) +
               " bits (the game plays 1 or 2 channels of 8 or 16 bits)";
    if (block_align != channels * bits / 8)
        return "a WAVE header that contradicts itself (block align " + std::to_string(block_align) + " for " +
               std::to_string(channels) + " channels of " + std::to_string(bits) +
               " bits: the game takes the sample width from the block align)";
    if (bits == 8 && channels == 2)
        return "8-bit stereo WAVE (the game plays 8-bit mono and 16-bit sound: a block of two 8-bit samples "
               "would be read as one 16-bit sample)";
    wave = {bytes + header, std::min(size_t(le32(bytes + data_at + 4)), size - header), block_align};
    if (wave.size < size_t(block_align))
        return "a WAVE file without samples";
    return std::string();
}

// Block align above 1 copies 16-bit samples; else each unsigned 8-bit sample
// b becomes (b - 127) x 128.
std::string sound_decode_wave(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples)
{
    WaveSamples wave{};
    if (const std::string fault = wave_samples_fault(bytes, size, wave); !fault.empty())
        return fault;
    if (wave.block_align > 1) {
        samples.resize(wave.size / 2);
        std::memcpy(samples.data(), wave.bytes, samples.size() * 2);
    } else {
        samples.resize(wave.size);
        for (size_t i = 0; i < wave.size; i++)
            samples[i] = int16_t((int(wave.bytes[i]) - 127) * 128);
    }
    return std::string();
}

}  // namespace

std::string sound_decode_memory(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples)
{
    samples.clear();
    if (size == 0)
        return "empty";
    std::string fault = "neither Ogg Vorbis nor WAVE data";
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        fault = sound_decode_ogg(bytes, size, samples);
    else if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        fault = sound_decode_wave(bytes, size, samples);
    if (!fault.empty())
        samples.clear();
    return fault;
}

bool sound_decode_file(const char* path, std::vector<int16_t>& samples, std::string* fault)
{
    samples.clear();
    std::vector<uint8_t> bytes;
    std::string why;
    if (win_read_file(path, bytes, SOUND_FILE_MAX_BYTES, &why))
        why = sound_decode_memory(bytes.data(), bytes.size(), samples);
    if (fault)
        *fault = why;
    return why.empty();
}
