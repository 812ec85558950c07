#include "tools/writers/sound_writer.h"

#include <cstring>

#include <vorbis/vorbisenc.h>

namespace {

void put(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void append_page(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> wave_file(const std::vector<int16_t>& samples, int channels, int rate)
{
    const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out(44 + data_size, 0);
    std::memcpy(&out[0], "RIFF", 4);
    put(out, 4, 36 + data_size, 4);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put(out, 16, 16, 4);
    put(out, 20, 1, 2);  // PCM
    put(out, 22, static_cast<uint32_t>(channels), 2);
    put(out, 24, static_cast<uint32_t>(rate), 4);
    put(out, 28, static_cast<uint32_t>(rate * channels * 2), 4);
    put(out, 32, static_cast<uint32_t>(channels * 2), 2);
    put(out, 34, 16, 2);
    std::memcpy(&out[36], "data", 4);
    put(out, 40, data_size, 4);
    for (size_t i = 0; i < samples.size(); ++i) put(out, 44 + 2 * i, static_cast<uint16_t>(samples[i]), 2);
    return out;
}

std::vector<uint8_t> ogg_vorbis_file(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                                     int serial)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) append_page(out, page);

    const int frames = static_cast<int>(samples.size()) / channels;
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[static_cast<size_t>(i) * channels + c] / 32768.0f;
    vorbis_analysis_wrote(&dsp, frames);
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
        }
    }
    while (ogg_stream_flush(&stream, &page)) append_page(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
