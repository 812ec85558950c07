// ".SND" effects: Ogg Vorbis or a canonical WAVE, told apart by their first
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

// The file is Ogg pages from end to end, each passing its CRC; empty, or
// what is wrong with the first page that fails.
std::string ogg_pages_fault(const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at < size) {
        const std::string where = " at byte " + std::to_string(at);
        if (size - at < 27 || std::memcmp(data + at, "OggS", 4) != 0)
            return "bytes that are not an Ogg page" + where;
        const size_t header_length = 27 + size_t(data[at + 26]);
        size_t body_length = 0;
        if (size - at >= header_length)
            for (size_t k = 27; k < header_length; k++)
                body_length += data[at + k];
        if (size - at < header_length || size - at - header_length < body_length)
            return "an Ogg page" + where + " cut short";
        if (ogg_page_crc(data + at, header_length + body_length) != le32(data + at + 22))
            return "an Ogg page" + where + " that fails its CRC";
        at += header_length + body_length;
    }
    return std::string();
}

// Every piece is read as signed 8-bit little-endian words, so effects carry
// 8-bit precision; a mono stream leaves the second half of the buffer silent.
// Empty when the stream decodes whole, else what is wrong with it.
std::string sound_decode_ogg(const uint8_t* data, size_t size, std::vector<int16_t>& samples)
{
    if (const std::string fault = ogg_pages_fault(data, size); !fault.empty())
        return fault;
    OggMemory memory{data, size, 0};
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

// What is wrong with a canonical 44-byte WAVE header (PCM, 8-bit mono or
// 16-bit, a 16-byte fmt chunk followed by the data chunk), or empty.
std::string wave_header_fault(const uint8_t* bytes, size_t size)
{
    if (std::memcmp(bytes + 12, "fmt ", 4) != 0 || le32(bytes + 16) != 16 || std::memcmp(bytes + 36, "data", 4) != 0)
        return "a WAVE file whose header is not the canonical 44 bytes (a 16-byte \"fmt \" chunk, then \"data\")";
    const int format = le16(bytes + 20), channels = le16(bytes + 22), block_align = le16(bytes + 32);
    const int bits = le16(bytes + 34);
    const uint32_t rate = le32(bytes + 24), byte_rate = le32(bytes + 28), data_size = le32(bytes + 40);
    if (format != 1)
        return "WAVE format " + std::to_string(format) + ", not PCM (1)";
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16))
        return "WAVE of " + std::to_string(channels) + " channels of " + std::to_string(bits) +
               " bits (the game plays 1 or 2 channels of 8 or 16 bits)";
    if (block_align != channels * bits / 8 || rate == 0 || byte_rate != uint64_t(rate) * block_align)
        return "a WAVE header that contradicts itself (block align " + std::to_string(block_align) +
               ", byte rate " + std::to_string(byte_rate) + " for " + std::to_string(channels) + " channels of " +
               std::to_string(bits) + " bits at " + std::to_string(rate) + " Hz)";
    if (bits == 8 && channels == 2)
        return "8-bit stereo WAVE (the game plays 8-bit mono and 16-bit sound)";
    if (data_size > size - 44)
        return "a WAVE data chunk of " + std::to_string(data_size) + " bytes in a file that holds " +
               std::to_string(size - 44) + " after the header";
    if (data_size < uint32_t(block_align))
        return "a WAVE file without samples";
    return std::string();
}

// Block align above 1 copies 16-bit samples; else each unsigned 8-bit sample
// b becomes (b - 127) x 128.
std::string sound_decode_wave(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples)
{
    if (const std::string fault = wave_header_fault(bytes, size); !fault.empty())
        return fault;
    const int block_align = le16(bytes + 32);
    const size_t d = le32(bytes + 40);
    const uint8_t* data = bytes + 44;
    if (block_align > 1) {
        samples.resize(d / 2);
        std::memcpy(samples.data(), data, samples.size() * 2);
    } else {
        samples.resize(d);
        for (size_t i = 0; i < d; i++)
            samples[i] = int16_t((int(data[i]) - 127) * 128);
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
        fault = size < 44 ? "a WAVE file cut short inside its 44-byte header" : sound_decode_wave(bytes, size, samples);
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
