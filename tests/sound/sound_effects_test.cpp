// ".SND" decoding and the effect pool over a hand-driven output.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dsound/dsound_output.h"
#include "sound/sound_output.h"
#include "tools/writers/sound_writer.h"

namespace {

// TempDir ends in a path separator, so the name is appended as it is.
std::string temp_path(const char* name)
{
    return ::testing::TempDir() + name;
}

// Returns void because ASSERT_NE needs it: a failed open leaves this function only, and the
// calling test goes on. Mode "wb" truncates, so a test can write case after case to one path. An
// empty vector leaves a file of zero length.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Stores the low byte first: 44100 (0xAC44) in four bytes becomes 44 AC 00 00. The bytes must
// already exist in out, since nothing grows or checks it, and more than four would shift a 32-bit
// value too far.
void put(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A canonical 44-byte header of mono PCM, 8-bit (block align 1) or 16-bit
// (2), followed by data; data_size may lie.
std::vector<uint8_t> wave(int block_align, const std::vector<uint8_t>& data, uint32_t data_size)
{
    std::vector<uint8_t> out(44 + data.size(), 0);
    std::memcpy(&out[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte preamble: 44 + n - 8 = 36 + n. It follows the real
    // data even when data_size does not.
    put(out, 4, uint32_t(36 + data.size()), 4);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put(out, 16, 16, 4);
    put(out, 20, 1, 2);
    put(out, 22, 1, 2);
    put(out, 24, 44100, 4);
    put(out, 28, uint32_t(44100 * block_align), 4);
    put(out, 32, uint32_t(block_align), 2);
    // With one channel, a block is one sample, so block align 1 means 8 bits and 2 means 16.
    put(out, 34, uint32_t(8 * block_align), 2);
    std::memcpy(&out[36], "data", 4);
    put(out, 40, data_size, 4);
    std::copy(data.begin(), data.end(), out.begin() + 44);
    return out;
}

// An Ogg Vorbis file of frames per channel: a loud tone on the first channel,
// silence on the second.
void write_ogg(const std::string& path, int channels, int frames)
{
    // Zero-filled and interleaved: the loop writes every channels-th value, so a second channel
    // keeps its zeros.
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels, 0);
    for (int i = 0; i < frames; i++)
        samples[static_cast<size_t>(i) * channels] = static_cast<int16_t>(0.8f * 32767 * std::sin(float(i) * 0.05f));
    write_file(path, ogg_vorbis_file(samples, channels, 44100, 0.4f, 7));
}

TEST(SoundDecode, WaveSamplesWidenAroundTheZeroLine)
{
    const std::string path = temp_path("wave8.snd");
    write_file(path, wave(1, {255, 128, 127, 0}, 4));
    std::vector<int16_t> samples;
    ASSERT_TRUE(sound_decode_file(path.c_str(), samples));
    // The values fit (byte - 127) * 128: 255 gives 128 * 128 = 16384, 128 gives 128, 127 gives 0
    // and 0 gives -127 * 128 = -16256. The zero line is thus 127, not 128.
    EXPECT_EQ(samples, (std::vector<int16_t>{16384, 128, 0, -16256}));
    write_file(path, wave(2, {0x34, 0x12, 0xFF, 0xFF}, 4));
    ASSERT_TRUE(sound_decode_file(path.c_str(), samples));
    // 16-bit samples come through unscaled, low byte first. The vector still held four values from
    // the first decode, so this also shows that decoding replaces its contents.
    EXPECT_EQ(samples, (std::vector<int16_t>{0x1234, -1}));
    std::remove(path.c_str());
}

// A copy of bytes with a little-endian value put at an offset.
std::vector<uint8_t> with(std::vector<uint8_t> bytes, size_t at, uint32_t value, int width)
{
    // The vector is taken by value, so the caller's bytes stay as they were and calls can be
    // nested to change several fields.
    put(bytes, at, value, width);
    return bytes;
}

// A copy of bytes with others put in at an offset.
std::vector<uint8_t> spliced(std::vector<uint8_t> bytes, size_t at, const std::vector<uint8_t>& more)
{
    // An offset equal to the size appends. Sizes stored in the header are not adjusted, and later
    // bytes move up, so fields behind the offset must be patched before the splice.
    bytes.insert(bytes.begin() + std::ptrdiff_t(at), more.begin(), more.end());
    return bytes;
}

// A RIFF chunk of four bytes under a four-character tag.
std::vector<uint8_t> riff_chunk(const char* tag)
{
    return {uint8_t(tag[0]), uint8_t(tag[1]), uint8_t(tag[2]), uint8_t(tag[3]), 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
}

// The bytes of an Ogg file's first page.
size_t first_page_length(const std::vector<uint8_t>& ogg)
{
    // An Ogg page has a 27-byte header whose last byte counts the segments, then one length byte
    // for each segment, then the body. One segment of 30 bytes gives 27 + 1 + 30 = 58.
    size_t length = 27 + ogg[26];
    for (size_t k = 27; k < 27 + size_t(ogg[26]); k++)
        length += ogg[k];
    return length;
}

// A mono Ogg Vorbis tone of 4,000 samples: 8,000 values decoded.
std::vector<uint8_t> ogg_tone()
{
    std::vector<int16_t> tone(4000);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = int16_t(20000 * std::sin(float(i) * 0.05f));
    return ogg_vorbis_file(tone, 1, 44100, 0.4f, 7);
}

// Effect files whose data fails its format's checks give no samples at all
// (played, they would be loud noise), and say what is wrong.
TEST(SoundDecode, DamagedFilesGiveNoSoundAndSayWhy)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::vector<uint8_t> noise(7100);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    const std::vector<uint8_t> ogg = ogg_tone();
    std::vector<uint8_t> ogg_bad_crc = ogg;
    // XOR with a nonzero mask is certain to change the byte, and being near the end it leaves the
    // earlier pages intact.
    ogg_bad_crc[ogg.size() - 10] ^= 0x55;
    std::vector<uint8_t> ogg_cut = ogg;
    ogg_cut.resize(ogg.size() - 10);
    const size_t first_page = first_page_length(ogg);
    // A page of no segments: a whole page, whose checksum field holds 0.
    std::vector<uint8_t> empty_page(27, 0);
    std::memcpy(empty_page.data(), "OggS", 4);
    const std::vector<uint8_t> wave16 = wave(2, {1, 0, 2, 0, 3, 0}, 6);
    // Two channels of 16 bits need a block align of 4, so both fields change together; otherwise
    // the header would contradict itself and fail for another reason.
    const std::vector<uint8_t> stereo16 = with(with(wave16, 22, 2, 2), 32, 4, 2);
    std::vector<uint8_t> cut_header = wave(1, {}, 0);
    cut_header.resize(43);
    // The two zero bytes are the extension size that an 18-byte "fmt " chunk carries, which moves
    // the data to byte 46. Cutting to 45 leaves a file longer than a canonical header yet shorter
    // than its own.
    std::vector<uint8_t> fmt18_cut = spliced(with(wave16, 16, 18, 4), 36, {0, 0});
    fmt18_cut.resize(45);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string fault;
    };
    // Each WAVE case keeps the other fields consistent so that the intended check is the one that
    // answers. Three channels get block align 3 * 2 = 6, while 8-bit stereo keeps 2 because 2 * 1
    // = 2. The 24 bytes added for the extensible format make up its "fmt " length of 16 + 24 = 40.
    const Case cases[] = {
        {"random bytes", noise, "neither Ogg Vorbis nor WAVE data"},
        {"Ogg page failing its CRC", ogg_bad_crc, "that fails its CRC"},
        {"Ogg page whose stored CRC is 0", with(ogg, 22, 0, 4), "an Ogg page at byte 0 that fails its CRC"},
        {"Ogg cut short", ogg_cut, "cut short"},
        {"Ogg cut inside a page header", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 20), "at byte 0 cut short"},
        {"Ogg and a page tag alone", spliced(ogg, ogg.size(), {'O', 'g', 'g', 'S'}),
         "an Ogg page at byte " + std::to_string(ogg.size()) + " cut short"},
        {"Ogg and an empty page failing its CRC", spliced(ogg, ogg.size(), empty_page),
         "an Ogg page at byte " + std::to_string(ogg.size()) + " that fails its CRC"},
        {"random bytes between Ogg pages", spliced(ogg, first_page, {noise.begin(), noise.begin() + 100}),
         "bytes that are not an Ogg page at byte " + std::to_string(first_page)},
        {"8 bits in a block of 2", with(wave16, 34, 8, 2), "contradicts itself (block align 2 for 1 channels of 8"},
        {"float samples", with(wave16, 20, 3, 2), "WAVE format 3, not PCM"},
        {"WAVE_FORMAT_EXTENSIBLE", spliced(with(with(wave16, 20, 0xFFFE, 2), 16, 40, 4), 36, std::vector<uint8_t>(24)),
         "WAVE_FORMAT_EXTENSIBLE (0xFFFE)"},
        {"3 channels", with(with(wave16, 22, 3, 2), 32, 6, 2), "WAVE of 3 channels of 16 bits"},
        {"8-bit stereo", with(with(wave16, 22, 2, 2), 34, 8, 2), "8-bit stereo WAVE"},
        {"LIST before the data", spliced(wave16, 36, riff_chunk("LIST")),
         "\"LIST\" after its \"fmt \" chunk, not \"data\""},
        {"fact before the data", spliced(wave16, 36, riff_chunk("fact")), "\"fact\" after its \"fmt \" chunk"},
        {"id3 before the data", spliced(wave16, 36, riff_chunk("id3 ")), "\"id3 \" after its \"fmt \" chunk"},
        {"unprintable chunk before the data", spliced(wave16, 36, riff_chunk("\x01\x02\x03\x04")),
         "with a chunk after its \"fmt \" chunk"},
        {"LIST before fmt", spliced(wave16, 12, riff_chunk("LIST")), "first chunk is \"LIST\", not \"fmt \""},
        {"18-byte fmt chunk with an extension", spliced(with(wave16, 16, 18, 4), 36, {22, 0}),
         "with a 22-byte extension"},
        {"18-byte fmt chunk without its data", fmt18_cut, "cut short inside its 46-byte header"},
        {"20-byte fmt chunk", spliced(with(wave16, 16, 20, 4), 36, {0, 0, 0, 0}), "chunk of 20 bytes"},
        {"8-bit header only", wave(1, {}, 0), "without samples"},
        {"16-bit header only", wave(2, {}, 0), "without samples"},
        {"16-bit stereo, one sample", with(stereo16, 40, 2, 4), "without samples"},
        {"header cut short", cut_header, "cut short inside its 44-byte header"},
        {"empty file", {}, "empty"},
    };
    const std::string path = temp_path("damaged.snd");
    for (const Case& c : cases) {
        write_file(path, c.bytes);
        // Starts with one sample, so an empty vector afterwards proves that the decoder cleared it
        // on failure.
        std::vector<int16_t> samples = {1};
        std::string fault;
        EXPECT_FALSE(sound_decode_file(path.c_str(), samples, &fault)) << c.name;
        EXPECT_TRUE(samples.empty()) << c.name;
        // The expected text is looked for as a part of the message, so a case can name just the
        // words that matter to it.
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
    std::remove(path.c_str());
    std::string fault;
    std::vector<int16_t> samples;
    // The file has just been removed, so this call meets a path that does not exist; here the
    // whole message is compared.
    EXPECT_FALSE(sound_decode_file(path.c_str(), samples, &fault));
    EXPECT_EQ(fault, "missing");
}

// Files that are whole though not canonical play every sample they hold:
// bytes after an Ogg stream's last page (none of them is sound, even pages
// that follow), a WAVE byte rate that is wrong (the
// mixer plays every effect at its own rate), a data size past the end (a
// streamed file says 0xFFFFFFFF), an 18-byte "fmt " chunk, chunks after the
// data.
TEST(SoundDecode, WholeFilesPlayEverySample)
{
    const std::vector<uint8_t> ogg = ogg_tone();
    const std::string path = temp_path("whole.snd");
    write_file(path, ogg);
    std::vector<int16_t> tone;
    // The untouched stream is decoded first, and its samples are what every Ogg case below must
    // reproduce exactly.
    ASSERT_TRUE(sound_decode_file(path.c_str(), tone));
    ASSERT_EQ(tone.size(), 8000u);
    std::vector<uint8_t> id3(128, ' ');
    std::memcpy(id3.data(), "TAGtitle", 8);
    std::vector<uint8_t> noise(100);
    // Multiplication binds before the shift, so each byte is bits 13 to 20 of the product: a
    // scattered pattern that is the same on every run.
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = uint8_t(i * 2654435761u >> 13);
    const std::vector<uint8_t> wave16 = wave(2, {1, 0, 2, 0, 3, 0}, 6);
    const std::vector<int16_t> three = {1, 2, 3};
    const std::vector<uint8_t> stereo16 = with(with(wave16, 22, 2, 2), 32, 4, 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> samples;
    };
    // In the LIST case the data size is cut to 4, so the chunk goes in at 44 + 4 = 48, right after
    // samples 1 and 2; the old third sample lies behind it and must not play. The stereo case also
    // declares 4 bytes, one whole frame of the 6 bytes present. The second Ogg stream is spliced
    // in at ogg.size() + 128, just past the tag.
    const Case cases[] = {
        {"Ogg and an ID3v1 tag", spliced(ogg, ogg.size(), id3), tone},
        {"Ogg and 4,096 zero bytes", spliced(ogg, ogg.size(), std::vector<uint8_t>(4096)), tone},
        {"Ogg and random bytes", spliced(ogg, ogg.size(), noise), tone},
        {"Ogg and two bytes", spliced(ogg, ogg.size(), {'O', 'g'}), tone},
        {"Ogg, a tag and a stream after it", spliced(spliced(ogg, ogg.size(), id3), ogg.size() + 128, ogg), tone},
        {"a wrong byte rate", with(wave16, 28, 12345, 4), three},
        {"a sample rate of 0", with(wave16, 24, 0, 4), three},
        {"streamed sizes", with(with(wave16, 4, 0xFFFFFFFFu, 4), 40, 0xFFFFFFFFu, 4), three},
        {"a data size past the end", with(wave16, 40, 0xFFFFFFF0u, 4), three},
        {"an 18-byte fmt chunk", spliced(with(wave16, 16, 18, 4), 36, {0, 0}), three},
        {"a LIST chunk after the data", spliced(with(wave16, 40, 4, 4), 48, riff_chunk("LIST")), {1, 2}},
        {"16-bit stereo", with(stereo16, 40, 4, 4), {1, 2}},
    };
    for (const Case& c : cases) {
        write_file(path, c.bytes);
        std::vector<int16_t> samples;
        std::string fault;
        EXPECT_TRUE(sound_decode_file(path.c_str(), samples, &fault)) << c.name << ": " << fault;
        // Success must leave the message empty, so a caller can't mistake a harmless oddity for a
        // fault.
        EXPECT_EQ(fault, "") << c.name;
        EXPECT_EQ(samples, c.samples) << c.name;
    }
    std::remove(path.c_str());
}

TEST(SoundDecode, OggGivesEightBitWordsForTwiceTheFrames)
{
    const std::string path = temp_path("tone.snd");
    write_ogg(path, 1, 1000);
    std::vector<int16_t> samples;
    ASSERT_TRUE(sound_decode_file(path.c_str(), samples));
    ASSERT_EQ(samples.size(), 2000u); // a buffer of 4,000 bytes
    int loud = 0;
    for (size_t i = 0; i < 1000; i++) {
        // An 8-bit value widened by 128 has no remainder, which shows that the decoded tone went
        // through 8-bit steps.
        EXPECT_EQ(samples[i] % 128, 0);
        loud += std::abs(samples[i]) > 1000;
    }
    EXPECT_GT(loud, 500);
    // Mono gives twice as many values as frames: the sound fills the first half and the rest must
    // be exact silence.
    for (size_t i = 1000; i < 2000; i++)
        ASSERT_EQ(samples[i], 0) << i;

    write_ogg(path, 2, 1000);
    ASSERT_TRUE(sound_decode_file(path.c_str(), samples));
    // Stereo is not doubled: 1,000 frames of two interleaved channels are already 2,000 values.
    ASSERT_EQ(samples.size(), 2000u);
    int left_loud = 0;
    int right_loud = 0;
    for (size_t i = 0; i < 2000; i += 2) {
        left_loud += std::abs(samples[i]) > 1000;
        right_loud += std::abs(samples[i + 1]) > 1000;
    }
    EXPECT_GT(left_loud, 500);
    // Vorbis is lossy, so the silent channel is allowed a few stray values instead of being held
    // to exact zeros.
    EXPECT_LT(right_loud, 20);
    std::remove(path.c_str());
}

struct EffectPool : ::testing::Test {
    void SetUp() override
    {
        // Manual output is chosen before sound_init opens the device, so that playback moves when
        // a test calls pull and cursor positions can be predicted. TearDown undoes the two in
        // reverse order.
        dsound_set_manual_output(1);
        ASSERT_EQ(sound_init(nullptr), 1);
    }
    void TearDown() override
    {
        sound_shutdown();
        dsound_set_manual_output(0);
    }
    // The position is in bytes, not samples: ten 16-bit mono samples put it at 20.
    static DWORD cursor(SoundBuffer* b)
    {
        DWORD play = 0;
        b->buffer8->GetCurrentPosition(&play, nullptr);
        return play;
    }
    static bool playing(SoundBuffer* b)
    {
        DWORD status = 0;
        b->buffer8->GetStatus(&status);
        return (status & DSBSTATUS_PLAYING) != 0;
    }
    static void pull(int frames)
    {
        // The output is interleaved stereo, hence two values per frame. The mixed sound is thrown
        // away; rendering is done for its effect on the buffers.
        std::vector<int16_t> out(size_t(2 * frames));
        dsound_render(out.data(), frames);
    }
};

TEST_F(EffectPool, PlayRestartsWhereTheSoundStood)
{
    const std::string path = temp_path("effect.snd");
    // 200 bytes are 100 samples of 16 bits, so the effect lasts 100 output frames.
    write_file(path, wave(2, std::vector<uint8_t>(200, 1), 200));
    SoundBuffer* b = sound_load(path.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_sound_status, 1);
    EXPECT_EQ(g_sound_effects_on, 1);
    sound_play(b, 0);
    pull(10);
    EXPECT_EQ(cursor(b), 20u);
    // Playing a sound that is already under way neither rewinds nor stops it.
    sound_play(b, 0);
    EXPECT_TRUE(playing(b));
    EXPECT_EQ(cursor(b), 20u);
    // 90 samples remain after the first pull, so 100 frames run past the end of a sound that does
    // not loop.
    pull(100); // to its end: back at the start
    EXPECT_FALSE(playing(b));
    EXPECT_EQ(cursor(b), 0u);
    sound_effects_off();
    // While effects are off a play request has no effect, even a looping one.
    sound_play(b, 1);
    EXPECT_FALSE(playing(b));
    sound_effects_on();
    sound_play(b, 1);
    // 150 frames exceed the 100 samples, so still playing afterwards means the second argument 1
    // made it loop.
    pull(150);
    EXPECT_TRUE(playing(b));
    // A null buffer must be tolerated; the check is that the call returns.
    sound_play(nullptr, 0);
    std::remove(path.c_str());
}

TEST_F(EffectPool, FullPoolGivesNullAndFreedSlotsReturn)
{
    std::vector<SoundBuffer*> buffers;
    for (int i = 0; i < SOUND_SLOT_COUNT; i++) {
        buffers.push_back(sound_buffer_create(8));
        ASSERT_NE(buffers.back(), nullptr);
        // Slots are handed out from the lowest free index up, so creation order and slot number
        // agree in an empty pool.
        EXPECT_EQ(buffers.back()->slot, i);
    }
    EXPECT_EQ(sound_buffer_create(8), nullptr);
    sound_buffer_free(buffers[7]);
    SoundBuffer* again = sound_buffer_create(8);
    ASSERT_NE(again, nullptr);
    // Slot 7 is the one free place in an otherwise full pool, so the new buffer has to land there.
    EXPECT_EQ(again->slot, 7);
    EXPECT_EQ(sound_load(temp_path("missing.snd").c_str()), nullptr);
}

// Uses plain TEST instead of the fixture, whose SetUp requires sound_init to succeed under manual
// output.
TEST(EffectDevice, NoAudioDriverFails)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(sound_init(nullptr), -1);
    EXPECT_EQ(g_sound_status, -1);
    EXPECT_EQ(g_sound_device, nullptr);
    // With no device, creating a buffer gives null, as a full pool does, so callers handle both
    // alike.
    EXPECT_EQ(sound_buffer_create(8), nullptr);
    // The environment belongs to the whole process and outlasts this test, so the unusable driver
    // name is replaced before leaving.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
