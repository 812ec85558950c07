// Reading MOD and XM files into a MusicModule, damaged ones as far as they go.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sound/music_module.h"
#include "sound/music_periods.h"
#include "sound/music_replay.h"
#include "tools/writers/module_writer.h"

namespace {

struct ModuleRead : ::testing::Test {
    MusicModule module{};
    void SetUp() override { music_period_tables_build(); }
    void TearDown() override { music_module_free(&module); }
};

TEST_F(ModuleRead, ModChannelCountComesFromTheIdentifier)
{
    const std::pair<const char*, int> cases[] = {{"M.K.", 4}, {"6CHN", 6}, {"8CHN", 8}, {"FLT4", 4}};
    for (auto [id, channels] : cases) {
        ModBuilder mod;
        mod.id = id;
        mod.channels = channels;
        std::vector<uint8_t> bytes = mod.bytes();
        ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1) << id;
        EXPECT_EQ(module.channels, channels) << id;
        EXPECT_EQ(module.patterns[0].channels[channels - 1][63].note, -1);
        EXPECT_EQ(module.patterns[0].channels[channels], nullptr);
        music_module_free(&module);
    }
}

TEST_F(ModuleRead, ModCellsMatchPeriodsWithinTwo)
{
    ModBuilder mod;
    int table = g_music_periods[8][36] / 2; // the file period of note 36
    mod.cell(0, 0, 0, 0x1F, table + 2, 0xC, 0x20);
    mod.cell(0, 1, 1, 3, table - 2, 0, 0);
    mod.cell(0, 2, 2, 0, table + 3, 0, 0);
    mod.cell(0, 3, 3, 0, 0, 0xF, 6);
    std::vector<uint8_t> bytes = mod.bytes();
    ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1);
    const MusicCell& a = module.patterns[0].channels[0][0];
    EXPECT_EQ(a.note, 36);
    EXPECT_EQ(a.matched, 8);
    EXPECT_EQ(a.sample, 0x1F);
    EXPECT_EQ(a.period, table + 2);
    EXPECT_EQ(a.effect, 0xC);
    EXPECT_EQ(a.param, 0x20);
    EXPECT_EQ(module.patterns[0].channels[1][1].note, 36);
    EXPECT_NE(module.patterns[0].channels[2][2].note, 36);
    EXPECT_EQ(module.patterns[0].channels[3][3].note, -1);
    EXPECT_EQ(module.patterns[0].channels[3][3].matched, 0);
}

TEST_F(ModuleRead, ModSamplesWidenAndKeepLoopsInside)
{
    ModBuilder mod;
    mod.samples[0].data = {1, -1, 127, -128};
    mod.samples[0].finetune = 15;
    mod.samples[0].volume = 70;
    mod.samples[1].data = {5, 5};
    mod.samples[1].loop_start = 2;
    mod.samples[1].loop_length = 8;
    std::vector<uint8_t> bytes = mod.bytes();
    ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1);
    const MusicSample& s = module.mod_samples[1];
    ASSERT_EQ(s.length, 4);
    EXPECT_EQ(s.data[0], 128);
    EXPECT_EQ(s.data[1], -128);
    EXPECT_EQ(s.data[2], 127 * 128);
    EXPECT_EQ(s.data[3], -128 * 128);
    for (int i = 4; i < 4 + MUSIC_SAMPLE_PADDING; i++)
        EXPECT_EQ(s.data[i], 0);
    EXPECT_EQ(s.finetune, -1);
    EXPECT_EQ(s.volume, 64);
    const MusicSample& looped = module.mod_samples[2];
    EXPECT_EQ(looped.loop_start, 2);
    EXPECT_EQ(looped.loop_length, 0);
    EXPECT_EQ(module.mod_samples[3].data, nullptr);
}

TEST_F(ModuleRead, ModPatternCountFollowsTheUsedOrders)
{
    ModBuilder mod;
    mod.song_length = 2;
    mod.orders = {0, 2, 5}; // the 5 lies past the song
    std::vector<uint8_t> bytes = mod.bytes();
    ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1);
    EXPECT_EQ(module.pattern_count, 3);
    EXPECT_EQ(module.song_length, 2);
    EXPECT_EQ(module.orders[2], 5);
}

XmBuilder one_instrument_xm()
{
    XmBuilder xm;
    xm.patterns.push_back({});
    XmInstrumentSpec ins;
    XmSampleSpec s;
    s.data = {10, 5, 251};
    ins.samples.push_back(s);
    xm.instruments.push_back(ins);
    return xm;
}

TEST_F(ModuleRead, XmHeaderPatternsAndDeltaSamples)
{
    XmBuilder xm = one_instrument_xm();
    xm.flags = 1;
    xm.tempo = 5;
    xm.bpm = 140;
    xm.cell(0, 3, 1) = {49, 1, 0x30, 0xA, 0x12};
    std::vector<uint8_t> bytes = xm.bytes();
    ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
    EXPECT_EQ(module.format, MUSIC_FORMAT_XM);
    EXPECT_EQ(module.channels, 2);
    EXPECT_EQ(module.linear_periods, 1);
    EXPECT_EQ(module.tempo, 5);
    EXPECT_EQ(module.bpm, 140);
    const MusicCell& c = module.patterns[0].channels[1][3];
    EXPECT_EQ(c.note, 49);
    EXPECT_EQ(c.sample, 1);
    EXPECT_EQ(c.volume, 0x30);
    EXPECT_EQ(c.effect, 0xA);
    EXPECT_EQ(c.param, 0x12);
    EXPECT_EQ(module.patterns[0].channels[0][0].note, -1);
    const MusicSample& s = module.instruments[1].samples[0];
    ASSERT_EQ(s.length, 3);
    EXPECT_EQ(s.data[0], 2560);
    EXPECT_EQ(s.data[1], 3840);
    EXPECT_EQ(s.data[2], 2560);
    EXPECT_EQ(s.data[3], 0);
}

TEST_F(ModuleRead, XmMaskBytesAloneLeaveEveryCellEmpty)
{
    XmBuilder xm;
    xm.channels = 4;
    XmPatternSpec p;
    p.packed.assign(64 * 4, 0x80);
    xm.patterns.push_back(p);
    std::vector<uint8_t> bytes = xm.bytes();
    ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 64; r++) {
            const MusicCell& cell = module.patterns[0].channels[c][r];
            EXPECT_EQ(cell.note, -1);
            EXPECT_EQ(cell.sample | cell.volume | cell.effect | cell.param, 0);
        }
}

TEST_F(ModuleRead, XmSixteenBitSizesHalveAndLoopKindsFollowTheType)
{
    const std::pair<int, int> kinds[] = {{0, MUSIC_LOOP_NONE}, {1, MUSIC_LOOP_FORWARD}, {2, MUSIC_LOOP_PINGPONG},
                                         {3, MUSIC_LOOP_FORWARD}};
    for (auto [type, kind] : kinds) {
        XmBuilder xm = one_instrument_xm();
        XmSampleSpec& s = xm.instruments[0].samples[0];
        s.data = {0x10, 0x00, 0x10, 0x00, 0xE0, 0xFF, 0x01, 0x00}; // deltas 16, 16, -32, 1
        s.type = 0x10 | type;
        s.loop_start = 2;
        s.loop_length = 4;
        s.relative_note = -12;
        s.finetune = -16;
        std::vector<uint8_t> bytes = xm.bytes();
        ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
        const MusicSample& got = module.instruments[1].samples[0];
        EXPECT_EQ(got.length, 4);
        EXPECT_EQ(got.loop_start, 1);
        EXPECT_EQ(got.loop_length, 2);
        EXPECT_EQ(got.loop_kind, kind) << type;
        EXPECT_EQ(got.relative_note, -12);
        EXPECT_EQ(got.finetune, -16);
        EXPECT_EQ(got.data[0], 16);
        EXPECT_EQ(got.data[1], 32);
        EXPECT_EQ(got.data[2], 0);
        EXPECT_EQ(got.data[3], 1);
        music_module_free(&module);
    }
}

TEST_F(ModuleRead, XmEnvelopesAreClampedToTwelvePoints)
{
    XmBuilder xm = one_instrument_xm();
    xm.instruments[0].volume_envelope.points = {{0, 64}, {10, 32}};
    xm.instruments[0].volume_envelope.sustain = 40;
    xm.instruments[0].volume_envelope.type = 3;
    xm.instruments[0].fadeout = 300;
    std::vector<uint8_t> bytes = xm.bytes();
    ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
    const MusicInstrument& ins = module.instruments[1];
    EXPECT_EQ(ins.volume_envelope.count, 2);
    EXPECT_EQ(ins.volume_envelope.points[1].x, 10);
    EXPECT_EQ(ins.volume_envelope.points[1].y, 32);
    EXPECT_EQ(ins.volume_envelope.sustain, 1);
    EXPECT_EQ(ins.volume_envelope.type, 3);
    EXPECT_EQ(ins.fadeout, 300);
    // A count byte of 200 in the file.
    size_t count_at = 336 + 9 + 225; // the pattern holds no packed data
    bytes[count_at] = 200;
    music_module_free(&module);
    ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
    EXPECT_EQ(module.instruments[1].volume_envelope.count, 12);
}

// Plays a loaded module for a few ticks: the replay stays inside its data.
void play_briefly(MusicModule* module)
{
    music_song_restart(module);
    g_music_song.volume = 1.0f;
    for (int t = 0; t < 20; t++) {
        g_music_song.fill = 0;
        if (module->format == MUSIC_FORMAT_XM)
            music_tick_xm(module);
        else
            music_tick_mod(module);
    }
}

// A damaged MOD is read as far as it goes, whatever section it ends in:
// fields past the end stay zero and cells past the end stay empty.
TEST_F(ModuleRead, ModEndingInEverySectionKeepsWhatWasRead)
{
    ModBuilder mod;
    mod.channels = 6;
    mod.id = "6CHN";
    mod.samples[0].data.assign(100, 3);
    mod.cell(0, 0, 0, 1, 428, 0, 0);
    mod.cell(0, 63, 5, 1, 428, 0, 0);
    const std::vector<uint8_t> good = mod.bytes();
    const int note = music_period_to_note(428);
    ASSERT_GE(note, 0);
    const size_t patterns_at = 1084, data_at = patterns_at + 64 * 6 * 4;
    ASSERT_EQ(good.size(), data_at + 100);
    const size_t cuts[] = {0, 20, 44, 950, 951, 1080, 1083, patterns_at, patterns_at + 4, data_at - 1, data_at,
                           data_at + 50, good.size()};
    for (size_t cut : cuts) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1) << cut;
        ASSERT_NE(module.patterns, nullptr) << cut;
        EXPECT_EQ(module.pattern_count, 1) << cut;
        EXPECT_EQ(module.song_length, 1) << cut;
        EXPECT_EQ(module.channels, cut >= patterns_at ? 6 : 4) << cut;
        EXPECT_EQ(module.mod_samples[1].length, cut >= 44 ? 100 : 0) << cut;
        const int channels = module.channels;
        EXPECT_EQ(module.patterns[0].channels[0][0].note, cut >= patterns_at + 4 ? note : -1) << cut;
        EXPECT_EQ(module.patterns[0].channels[channels - 1][63].note, cut >= data_at ? note : -1) << cut;
        EXPECT_EQ(module.mod_samples[1].data != nullptr, cut > data_at) << cut;
        play_briefly(&module);
        music_module_free(&module);
    }
    // Damaged counts: song lengths the order list cannot hold are cut, an
    // order past the patterns in the file gives empty patterns.
    std::vector<uint8_t> bytes = good;
    bytes[950] = 0xF0;  // -16
    ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1);
    EXPECT_EQ(module.song_length, 1);
    music_module_free(&module);
    bytes = good;
    bytes[950] = 2;
    bytes[953] = 0xFF;
    ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1);
    ASSERT_EQ(module.pattern_count, 256);
    EXPECT_EQ(module.patterns[1].channels[0][0].note, -1);
    EXPECT_EQ(module.patterns[255].channels[5][63].note, -1);
    play_briefly(&module);
}

// The same for an XM: header, order list, pattern header, packed cells,
// instrument and sample header and sample data.
TEST_F(ModuleRead, XmEndingInEverySectionKeepsWhatWasRead)
{
    XmBuilder xm = one_instrument_xm();
    xm.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    xm.cell(0, 63, 1) = {50, 1, 0, 0, 0};
    const std::vector<uint8_t> good = xm.bytes();
    const size_t patterns_at = 336, cells_at = patterns_at + 9, instrument_at = cells_at + 64 * 2 * 5;
    ASSERT_EQ(good.size(), instrument_at + 263 + 40 + 3);
    const size_t cuts[] = {0,  17, 60, 64, 69, 70, 74, 80, 200, patterns_at, patterns_at + 4, cells_at,
                           cells_at + 5, instrument_at - 1, instrument_at, instrument_at + 100,
                           instrument_at + 263 + 20, good.size() - 1, good.size()};
    for (size_t cut : cuts) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1) << cut;
        EXPECT_EQ(module.channels, cut >= 70 ? 2 : 0) << cut;
        ASSERT_EQ(module.pattern_count, cut >= 72 ? 1 : 0) << cut;
        EXPECT_EQ(module.instrument_count, cut >= 74 ? 1 : 0) << cut;
        if (module.pattern_count == 1 && module.channels == 2) {
            EXPECT_EQ(module.patterns[0].rows, 64) << cut;
            EXPECT_EQ(module.patterns[0].channels[0][0].note, cut >= cells_at + 5 ? 49 : -1) << cut;
            EXPECT_EQ(module.patterns[0].channels[1][63].note, cut >= instrument_at ? 50 : -1) << cut;
        }
        if (module.instrument_count == 1) {
            EXPECT_EQ(module.instruments[1].sample_count, cut == good.size() ? 1 : 0) << cut;
        }
        play_briefly(&module);
        music_module_free(&module);
    }
    struct Patch {
        size_t at;
        std::vector<uint8_t> value;
        int channels, patterns, instruments, rows;
    };
    const Patch patches[] = {
        {68, {33, 0}, 32, 1, 1, 64},                    // 33 channels: the first 32 kept
        {68, {0, 0}, 0, 1, 1, 64},                      // no channel
        {70, {0x01, 0x01}, 2, 256, 1, 64},              // 257 patterns
        {72, {200, 0}, 2, 1, 128, 64},                  // 200 instruments
        {patterns_at + 5, {0x01, 0x02}, 2, 1, 1, 256},  // 513 rows
        {patterns_at + 7, {0xFF, 0xFF}, 2, 1, 1, 64},   // packed size past the end
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> bytes = good;
        std::copy(p.value.begin(), p.value.end(), bytes.begin() + long(p.at));
        ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1) << p.at;
        EXPECT_EQ(module.channels, p.channels) << p.at;
        ASSERT_EQ(module.pattern_count, p.patterns) << p.at;
        EXPECT_EQ(module.instrument_count, p.instruments) << p.at;
        EXPECT_EQ(module.patterns[0].rows, p.rows) << p.at;
        if (p.channels > 0) {
            EXPECT_EQ(module.patterns[0].channels[0][0].note, 49) << p.at;
        }
        play_briefly(&module);
        music_module_free(&module);
    }
}

// A MOD that ends inside its sample data keeps the bytes that exist; the
// rest of that sample and the samples after it are silent.
TEST_F(ModuleRead, ModEndingInsideItsSampleDataKeepsTheBytesThatExist)
{
    ModBuilder mod;
    mod.samples[0].data = {1, 2, 3, 4, 5, 6};
    mod.samples[1].data = {7, 8, 9, 10};
    mod.samples[1].loop_start = 2;
    mod.samples[1].loop_length = 2;
    const std::vector<uint8_t> good = mod.bytes();
    const size_t data_at = 1084 + 1024;
    struct Case {
        size_t kept;                      // sample bytes left in the file
        std::vector<int> first, second;   // values expected, zeros after; empty: no data
    };
    const Case cases[] = {
        {10, {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10}},
        {9, {1, 2, 3, 4, 5, 6}, {7, 8, 9, 0}},
        {6, {1, 2, 3, 4, 5, 6}, {}},
        {4, {1, 2, 3, 4, 0, 0}, {}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(data_at + c.kept));
        ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1) << c.kept;
        const MusicSample* samples[] = {&module.mod_samples[1], &module.mod_samples[2]};
        const std::vector<int>* expected[] = {&c.first, &c.second};
        for (int s = 0; s < 2; s++) {
            EXPECT_EQ(samples[s]->length, s == 0 ? 6 : 4);
            if (expected[s]->empty()) {
                EXPECT_EQ(samples[s]->data, nullptr) << c.kept;
                continue;
            }
            ASSERT_NE(samples[s]->data, nullptr) << c.kept;
            for (size_t i = 0; i < expected[s]->size() + MUSIC_SAMPLE_PADDING; i++) {
                int value = i < expected[s]->size() ? (*expected[s])[i] * 128 : 0;
                EXPECT_EQ(samples[s]->data[i], value) << c.kept << " sample " << s << " at " << i;
            }
        }
        EXPECT_EQ(module.mod_samples[2].loop_start, 2);
        EXPECT_EQ(module.mod_samples[2].loop_length, 2);
        music_module_free(&module);
    }
}

XmSampleSpec xm_sample_of(std::vector<int8_t> values)
{
    XmSampleSpec s;
    s.data = xm_delta8(values);
    return s;
}

// Sample counts are bounded by what the file holds, not by a fixed cap.
TEST_F(ModuleRead, XmInstrumentsHoldAsManySamplesAsTheFileHas)
{
    XmBuilder xm;
    xm.patterns.push_back({});
    XmInstrumentSpec big;
    for (int s = 0; s < 20; s++)
        big.samples.push_back(xm_sample_of({int8_t(s), int8_t(s + 1)}));
    big.keymap[48] = 19;
    XmInstrumentSpec after;
    after.samples.push_back(xm_sample_of({-5, 6, -7}));
    xm.instruments = {big, after};
    std::vector<uint8_t> bytes = xm.bytes();
    ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
    const MusicInstrument& first = module.instruments[1];
    ASSERT_EQ(first.sample_count, 20);
    EXPECT_EQ(first.keymap[48], 19);
    for (int s = 0; s < 20; s++) {
        ASSERT_EQ(first.samples[s].length, 2);
        EXPECT_EQ(first.samples[s].data[0], s * 256);
        EXPECT_EQ(first.samples[s].data[1], (s + 1) * 256);
    }
    // The next instrument starts where the twentieth sample's data ends.
    const MusicInstrument& second = module.instruments[2];
    ASSERT_EQ(second.sample_count, 1);
    ASSERT_EQ(second.samples[0].length, 3);
    EXPECT_EQ(second.samples[0].data[2], -7 * 256);
    music_module_free(&module);

    // A count whose headers cannot fit in the file: that instrument and the
    // ones after it are silent, the song still loads.
    const size_t count_at = 336 + 9 + 27;
    bytes[count_at] = 0xFF;
    bytes[count_at + 1] = 0xFF;
    ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
    EXPECT_EQ(module.instrument_count, 2);
    EXPECT_EQ(module.instruments[1].sample_count, 0);
    EXPECT_EQ(module.instruments[1].samples, nullptr);
    EXPECT_EQ(module.instruments[2].sample_count, 0);
}

// An XM that ends inside its instrument list keeps every instrument read
// before the end; the one cut short and the ones after it are silent.
TEST_F(ModuleRead, XmEndingInsideItsInstrumentsKeepsTheCompleteOnes)
{
    XmBuilder xm;
    xm.patterns.push_back({});
    xm.cell(0, 5, 1) = {49, 2, 0, 0, 0};
    XmInstrumentSpec one;
    one.samples.push_back(xm_sample_of({3, 4, 5, 6}));
    one.fadeout = 77;
    xm.instruments = {one, one, one};
    const std::vector<uint8_t> good = xm.bytes();
    const size_t first_at = 336 + 9 + 64 * 2 * 5;
    const size_t each = 263 + 40 + 4;
    ASSERT_EQ(good.size(), first_at + 3 * each);
    const size_t second_at = first_at + each;
    // Cut at the second instrument's start, in its header, in its sample
    // header, in its sample data; and a sample length far past the file.
    const size_t cuts[] = {second_at, second_at + 2, second_at + 100, second_at + 263 + 20, second_at + each - 1};
    for (size_t cut : cuts) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1) << cut;
        EXPECT_EQ(module.patterns[0].channels[1][5].note, 49);
        EXPECT_EQ(module.instrument_count, 3);
        const MusicInstrument& kept = module.instruments[1];
        ASSERT_EQ(kept.sample_count, 1);
        EXPECT_EQ(kept.fadeout, 77);
        EXPECT_EQ(kept.samples[0].data[3], 6 * 256);
        for (int i = 2; i <= 3; i++) {
            EXPECT_EQ(module.instruments[i].sample_count, 0) << cut;
            EXPECT_EQ(module.instruments[i].samples, nullptr) << cut;
            EXPECT_EQ(module.instruments[i].fadeout, 0) << cut;
        }
        music_module_free(&module);
    }
    std::vector<uint8_t> bytes = good;
    bytes[second_at + 263 + 3] = 0x7F;
    ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
    EXPECT_EQ(module.instruments[1].sample_count, 1);
    EXPECT_EQ(module.instruments[2].sample_count, 0);
    EXPECT_EQ(module.instruments[3].sample_count, 0);
}

TEST_F(ModuleRead, FilesAreDetectedAndAMissingFileFails)
{
    std::string path = ::testing::TempDir() + "detect.zik";
    XmBuilder xm = one_instrument_xm();
    std::vector<uint8_t> bytes = xm.bytes();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(music_is_xm(path.c_str()), 1);
    EXPECT_EQ(music_xm_read(path.c_str(), &module), 1);
    EXPECT_EQ(module.instrument_count, 1);
    music_module_free(&module);
    ModBuilder mod;
    bytes = mod.bytes();
    f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(music_is_xm(path.c_str()), 0);
    std::remove(path.c_str());
    EXPECT_EQ(music_is_xm(path.c_str()), 0);
    EXPECT_EQ(music_mod_read(path.c_str(), &module), 0);
}

} // namespace
