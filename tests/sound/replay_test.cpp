// The replay, tick by tick: timing, song position, effect commands, rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "sound/music_periods.h"
#include "sound/music_replay.h"
#include "tools/writers/module_writer.h"

namespace {

struct Replay : ::testing::Test {
    MusicModule module{};
    void SetUp() override { music_period_tables_build(); }
    void TearDown() override { music_module_free(&module); }

    void load(ModBuilder& mod)
    {
        music_module_free(&module);
        std::vector<uint8_t> bytes = mod.bytes();
        ASSERT_EQ(music_mod_parse(bytes.data(), bytes.size(), &module), 1);
        music_song_restart(&module);
        g_music_song.fill = 0;
        g_music_song.volume = 1.0f;
    }
    void load(XmBuilder& xm)
    {
        music_module_free(&module);
        std::vector<uint8_t> bytes = xm.bytes();
        ASSERT_EQ(music_xm_parse(bytes.data(), bytes.size(), &module), 1);
        music_song_restart(&module);
        g_music_song.fill = 0;
        g_music_song.volume = 1.0f;
    }
    // One tick; the channel buffers are reused from their start.
    void tick()
    {
        g_music_song.fill = 0;
        if (module.format == MUSIC_FORMAT_XM)
            music_tick_xm(&module);
        else
            music_tick_mod(&module);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            tick();
    }
};

int note_period(int note)
{
    return 2 * (g_music_periods[8][note] / 2);
}

TEST_F(Replay, SpeedAndTempoCommands)
{
    ModBuilder mod;
    mod.cell(0, 0, 0, 0, 0, 0xF, 125);
    mod.cell(0, 0, 1, 0, 0, 0xF, 3);
    mod.cell(0, 1, 0, 0, 0, 0xF, 200);
    mod.cell(0, 4, 0, 0, 0, 0xF, 0);
    load(mod);
    tick();
    EXPECT_DOUBLE_EQ(g_music_song.tick_rate, 50.0);
    EXPECT_EQ(g_music_song.samples_per_tick, 882);
    EXPECT_EQ(g_music_song.speed, 3);
    ticks(2);
    EXPECT_EQ(g_music_song.row, 1);
    tick();
    EXPECT_DOUBLE_EQ(g_music_song.tick_rate, 80.0);
    EXPECT_EQ(g_music_song.samples_per_tick, 551);
    ticks(3 * 3);
    EXPECT_EQ(g_music_song.row, 4);
    ticks(3); // F00 keeps the speed: the row still moves
    EXPECT_EQ(g_music_song.row, 5);
}

TEST_F(Replay, BreakJumpAndSongEnd)
{
    ModBuilder mod;
    mod.song_length = 3;
    mod.orders = {0, 1, 2};
    mod.cell(0, 0, 0, 0, 0, 0xD, 0x10); // row 16 of the next pattern
    mod.cell(1, 16, 0, 0, 0, 0xB, 2);   // jump to order 2
    mod.cell(2, 0, 0, 0, 0, 0xD, 0x40); // a row past the pattern: its top
    load(mod);
    ticks(6);
    EXPECT_EQ(g_music_song.order, 1);
    EXPECT_EQ(g_music_song.row, 16);
    tick(); // the jump reads order 2's first row at once
    EXPECT_EQ(g_music_song.order, 2);
    EXPECT_EQ(g_music_song.row, 0);
    ticks(5);
    EXPECT_EQ(g_music_song.order, 0);
    EXPECT_EQ(g_music_song.row, 0);
    EXPECT_EQ(g_music_song.song_end, 1);
}

TEST_F(Replay, JumpPastTheSongEndsIt)
{
    ModBuilder mod;
    mod.song_length = 2;
    mod.orders = {0, 1};
    mod.cell(0, 0, 0, 0, 0, 0xB, 0x7F);
    load(mod);
    tick();
    EXPECT_EQ(g_music_song.order, 0);
    EXPECT_EQ(g_music_song.song_end, 1);
    // A jump onto itself waits for the next row instead of looping.
    ticks(5 + 6 * 63);
    EXPECT_EQ(g_music_song.order, 1);
}

// The rows a song plays at one tick per row, from its start.
std::vector<int> rows_played(Replay& replay, int ticks)
{
    std::vector<int> rows;
    for (int i = 0; i < ticks; i++) {
        rows.push_back(g_music_song.row);
        replay.tick();
    }
    return rows;
}

// Each channel keeps its own loop start and count: loops on the same row end
// after their counts, and where two jump at once the later channel's start
// wins.
TEST_F(Replay, PatternLoopsKeepAStartAndCountPerChannel)
{
    struct LoopCell {
        int row, channel, param;
    };
    struct Case {
        std::vector<LoopCell> cells;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {{{0, 0, 0x60}, {0, 1, 0x60}, {1, 0, 0x62}, {1, 1, 0x62}}, {0, 1, 0, 1, 0, 1, 2}},
        {{{1, 0, 0x61}, {1, 1, 0x63}}, {0, 1, 0, 1, 0, 1, 0, 1, 2}},
        {{{0, 0, 0x60}, {1, 1, 0x60}, {2, 0, 0x61}, {2, 1, 0x62}}, {0, 1, 2, 1, 2, 1, 2, 0, 1, 2, 1, 2, 1, 2, 3}},
        // A second loop end in one channel re-arms the first for ever: once
        // the song returns to where it was, the pattern plays on.
        {{{1, 0, 0x61}, {2, 0, 0x61}}, {0, 1, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        ModBuilder mod;
        mod.cell(0, 0, 3, 0, 0, 0xF, 1);
        for (const LoopCell& l : c.cells)
            mod.cell(0, l.row, l.channel, 0, 0, 0xE, l.param);
        load(mod);
        EXPECT_EQ(rows_played(*this, int(c.rows.size())), c.rows);

        XmBuilder xm;
        xm.channels = 4;
        xm.tempo = 1;
        xm.patterns.push_back({});
        for (const LoopCell& l : c.cells)
            xm.cell(0, l.row, l.channel) = {0, 0, 0, 0xE, l.param};
        load(xm);
        EXPECT_EQ(rows_played(*this, int(c.rows.size())), c.rows);
    }
}

// Jumps, breaks and pattern loops in any mix reach the end of the order list
// unless a jump goes back, as a B00 on the last order does: then the song
// repeats, which is what the file asks for.
TEST_F(Replay, JumpsBreaksAndLoopsAlwaysReachTheSongEnd)
{
    const int orders = 4;
    std::mt19937 rng(23);
    for (int song = 0; song < 150; song++) {
        ModBuilder mod;
        mod.song_length = orders;
        mod.orders = {0, 1, 2, 3};
        for (int p = 0; p < orders; p++)
            for (int n = 0; n < 12; n++) {
                int row = int(rng() % 64);
                int channel = int(rng() % 4);
                if (p == 0 && row == 0 && channel == 3)
                    continue;
                switch (rng() % 4) {
                case 0:
                    mod.cell(p, row, channel, 0, 0, 0xB, p + 1 + int(rng() % 5)); // ahead or past the end
                    break;
                case 1:
                    mod.cell(p, row, channel, 0, 0, 0xD, int(rng() % 80));
                    break;
                default:
                    mod.cell(p, row, channel, 0, 0, 0xE, 0x60 | int(rng() % 4));
                    break;
                }
            }
        mod.cell(0, 0, 3, 0, 0, 0xF, 1);
        load(mod);
        // Far more than four orders of 64 rows with the loops of four
        // channels each playing up to four times over.
        const int bound = orders * 64 * 4 * 4 * 4 * 4;
        int t = 0;
        while (!g_music_song.song_end && t < bound) {
            tick();
            t++;
        }
        ASSERT_EQ(g_music_song.song_end, 1) << "song " << song;
    }

    ModBuilder mod;
    mod.song_length = 2;
    mod.orders = {0, 1};
    mod.cell(0, 0, 3, 0, 0, 0xF, 1);
    mod.cell(1, 10, 0, 0, 0, 0xB, 0);
    load(mod);
    // Order 1's row 10 jumps and plays order 0's first row in the same tick.
    ticks(64 + 11);
    for (int turn = 0; turn < 4; turn++) {
        EXPECT_EQ(g_music_song.order, 0);
        EXPECT_EQ(g_music_song.row, 1);
        ticks(63 + 11);
    }
    EXPECT_EQ(g_music_song.song_end, 0);
}

ModBuilder one_sample_mod(std::vector<int8_t> data)
{
    ModBuilder mod;
    mod.samples[0].data = data;
    return mod;
}

TEST_F(Replay, ArpeggioCyclesThroughThreeNotes)
{
    ModBuilder mod = one_sample_mod(std::vector<int8_t>(64, 10));
    mod.samples[0].loop_length = 64;
    mod.cell(0, 0, 0, 1, note_period(36) / 2, 0x0, 0x37);
    mod.cell(0, 1, 0, 0, 0, 0x0, 0x00);
    load(mod);
    const int expected[] = {36, 39, 43, 36, 39, 43};
    for (int note : expected) {
        tick();
        EXPECT_EQ(g_music_channels[0].mix_period, g_music_periods[8][note]);
    }
    tick();
    EXPECT_EQ(g_music_channels[0].mix_period, g_music_periods[8][36]);
}

TEST_F(Replay, PortamentoAndVibratoMoveThePeriod)
{
    ModBuilder mod = one_sample_mod(std::vector<int8_t>(64, 10));
    mod.samples[0].loop_length = 64;
    mod.cell(0, 0, 0, 1, note_period(36) / 2, 0x1, 3);
    mod.cell(0, 1, 0, 0, 0, 0x4, 0x48);
    load(mod);
    int start = g_music_periods[8][36];
    ticks(6);
    EXPECT_EQ(g_music_channels[0].period, start - 5 * 6);
    tick();
    EXPECT_EQ(g_music_channels[0].mix_period, start - 30);
    tick(); // position 4: sine 97 x 8 / 256 = 3, doubled
    EXPECT_EQ(g_music_channels[0].mix_period, start - 30 + 6);
}

TEST_F(Replay, VolumeSixtyFourPlaysAsSixtyThree)
{
    ModBuilder mod = one_sample_mod(std::vector<int8_t>(64, 8));
    mod.samples[0].loop_length = 64;
    mod.cell(0, 0, 0, 1, note_period(36) / 2, 0xC, 64);
    mod.cell(0, 0, 1, 1, note_period(36) / 2, 0xC, 63);
    load(mod);
    tick();
    // 1024 x 63 / 64 = 1008, split 504 / 504.
    EXPECT_EQ(g_music_channel_buffers[0][0], 504);
    EXPECT_EQ(g_music_channel_buffers[0][1], 504);
    EXPECT_EQ(g_music_channel_buffers[1][0], 504);
}

TEST_F(Replay, ShortLoopPlaysOnceThenStaysSilent)
{
    ModBuilder mod = one_sample_mod(std::vector<int8_t>(20, 20));
    mod.samples[0].loop_start = 10;
    mod.samples[0].loop_length = 2;
    mod.cell(0, 0, 0, 1, note_period(36) / 2, 0, 0);
    load(mod);
    tick();
    EXPECT_EQ(g_music_channels[0].period, 0);
    EXPECT_EQ(g_music_channel_buffers[0][2 * 881], 0);
    EXPECT_NE(g_music_channel_buffers[0][0], 0);
    tick();
    EXPECT_EQ(g_music_channel_buffers[0][0], 0);
}

TEST_F(Replay, XmPlaysAmigaPeriodsWhateverItsFlag)
{
    for (int flags : {0, 1}) {
        XmBuilder xm;
        xm.flags = flags;
        xm.patterns.push_back({});
        XmInstrumentSpec ins;
        XmSampleSpec s;
        s.data = xm_delta8(std::vector<int8_t>(32, 40));
        s.relative_note = 2;
        s.type = 1;
        s.loop_length = 32;
        ins.samples.push_back(s);
        xm.instruments.push_back(ins);
        xm.cell(0, 0, 0) = {49, 1, 0, 0, 0};
        xm.cell(0, 0, 1) = {97, 0, 0, 0, 0};
        load(xm);
        tick();
        EXPECT_EQ(module.linear_periods, 0);
        EXPECT_EQ(g_music_channels[0].period, music_period_lookup(50, 0));
        EXPECT_EQ(g_music_channels[1].period, 0);
    }
    // C-4 plays at the sample's own rate.
    EXPECT_NEAR(music_period_to_rate(music_period_lookup(48, 0)), 8363.0, 1.0);
}

TEST_F(Replay, XmTimingComesFromTheModule)
{
    XmBuilder xm;
    xm.tempo = 3;
    xm.bpm = 150;
    xm.patterns.push_back({});
    load(xm);
    EXPECT_EQ(g_music_song.speed, 3);
    EXPECT_DOUBLE_EQ(g_music_song.tick_rate, 60.0);
    EXPECT_EQ(g_music_song.samples_per_tick, 735);
    for (int bpm : {0, 5}) {
        music_set_bpm(bpm);
        EXPECT_EQ(g_music_song.samples_per_tick, 3445) << bpm;
    }
}

// The share of a rendered frame that is on the right.
double right_share(const int16_t* frame)
{
    return double(frame[1]) / (frame[0] + frame[1]);
}

// The right share of a pan position: a constant-power-like curve through the
// centre.
double right_share_of(double position)
{
    const double d = std::sqrt(2.0 * std::fabs(position - 0.5)) / 2.0;
    return position >= 0.5 ? 0.5 + d : 0.5 - d;
}

XmBuilder looped_xm(int channels)
{
    XmBuilder xm;
    xm.channels = channels;
    xm.patterns.push_back({});
    XmInstrumentSpec ins;
    XmSampleSpec s;
    s.data = xm_delta8(std::vector<int8_t>(64, 64)); // 16,384 once widened
    s.type = 1;
    s.loop_length = 64;
    s.panning = 0;
    ins.samples.push_back(s);
    ins.fadeout = 1000;
    xm.instruments.push_back(ins);
    return xm;
}

TEST_F(Replay, XmVolumeColumnPanningKeyOffAndFadeout)
{
    XmBuilder xm = looped_xm(4);
    xm.cell(0, 0, 0) = {49, 1, 0x30, 0, 0};    // volume column: 32
    xm.cell(0, 0, 1) = {49, 1, 0, 0x8, 0xFF};  // pan hard right
    xm.cell(0, 0, 2) = {49, 1, 0, 0xE, 0x8C};  // E8C: 12/16
    xm.cell(0, 0, 3) = {49, 1, 0, 0, 0};
    xm.cell(0, 1, 3) = {97, 0, 0, 0, 0};       // key off
    load(xm);
    tick();
    EXPECT_EQ(g_music_channels[0].volume, 32);
    EXPECT_FLOAT_EQ(g_music_channels[1].pan, 1.0f);
    EXPECT_FLOAT_EQ(g_music_channels[2].pan, 0.75f);
    EXPECT_FLOAT_EQ(g_music_channels[3].pan, 0.0f); // the sample's own panning
    EXPECT_EQ(g_music_channels[0].fadeout_volume, 65536);
    // Channel 1: all on the right; volume 64 plays as 63 with fadeout 65,536.
    int value = int(16384 * (63 * 65536 / 4194304.0));
    EXPECT_EQ(g_music_channel_buffers[1][0], 0);
    EXPECT_EQ(g_music_channel_buffers[1][1], value);
    ticks(6);
    EXPECT_EQ(g_music_channels[0].fadeout_volume, 65536 - 1000);
    EXPECT_EQ(g_music_channels[3].period, 0);
    EXPECT_EQ(g_music_channels[3].volume, 0);
}

TEST_F(Replay, XmSlidesMoveByEightTimesTheParameter)
{
    XmBuilder xm = looped_xm(3);
    xm.cell(0, 0, 0) = {49, 1, 0, 0x1, 2};
    xm.cell(0, 0, 1) = {49, 1, 0, 0xE, 0x23}; // fine slide down: +24 at tick 0
    xm.cell(0, 0, 2) = {49, 1, 0, 0, 0};
    xm.cell(0, 1, 2) = {0, 0, 0, 0x4, 0x48};
    load(xm);
    int start = music_period_lookup(48, 0);
    ticks(3);
    EXPECT_EQ(g_music_channels[0].period, start - 2 * 16);
    EXPECT_EQ(g_music_channels[1].period, start + 24);
    ticks(4);
    tick(); // position 4: sine 97 x 8 / 128 = 6, times 8
    EXPECT_EQ(g_music_channels[2].mix_period, start + 48);
}

TEST_F(Replay, XmVolumeEnvelopeScalesTheChannel)
{
    XmBuilder xm = looped_xm(1);
    xm.instruments[0].volume_envelope.points = {{0, 32}, {100, 32}};
    xm.instruments[0].volume_envelope.type = 1;
    xm.instruments[0].samples[0].panning = 0;
    xm.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    load(xm);
    tick();
    double value = 16384 * (63 * 65536 / 4194304.0) * 0.5;
    EXPECT_EQ(g_music_channel_buffers[0][0], int(value));
}

// A sample panned to 128 plays centred; a panning envelope whose type has
// both the on bit and the loop bit runs plainly, past its loop end.
TEST_F(Replay, XmCentredPanningAndThePlainPanningEnvelope)
{
    XmBuilder xm = looped_xm(2);
    xm.instruments[0].samples[0].panning = 128;
    XmInstrumentSpec enveloped = xm.instruments[0];
    enveloped.pan_envelope.points = {{0, 64}, {2, 64}, {10, 0}};
    enveloped.pan_envelope.loop_start = 0;
    enveloped.pan_envelope.loop_end = 1;
    enveloped.pan_envelope.type = 1 | 4;
    xm.instruments.push_back(enveloped);
    xm.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    xm.cell(0, 0, 1) = {49, 2, 0, 0, 0};
    load(xm);
    ticks(4);
    tick(); // envelope tick 4: plainly 64 - 64 x 2 / 8 = 48, a pan of 0.75
    const int16_t* centred = g_music_channel_buffers[0];
    EXPECT_NE(centred[0], 0);
    EXPECT_EQ(centred[0], centred[1]);
    const int16_t* panned = g_music_channel_buffers[1];
    EXPECT_NEAR(right_share(panned), right_share_of(0.75), 0.01);
}

struct PanCase {
    const char* what;
    int sample_panning;
    XmCell cell;          // the note, with any pan command
    int envelope_y;       // a flat panning envelope at this value, or -1
    double position;      // 0 left, 0.5 centre, 1 right
};

// Panning runs from the left (0) to the right: sample panning and 8xx over
// 0..255 with 128 the centre, E8x over 0..15, envelope values over 0..64.
TEST_F(Replay, XmPanningRunsFromLeftToRight)
{
    const PanCase cases[] = {
        {"sample 0", 0, {49, 1, 0, 0, 0}, -1, 0.0},
        {"sample 128", 128, {49, 1, 0, 0, 0}, -1, 0.5},
        {"sample 255", 255, {49, 1, 0, 0, 0}, -1, 1.0},
        {"800 over 255", 255, {49, 1, 0, 0x8, 0x00}, -1, 0.0},
        {"880", 0, {49, 1, 0, 0x8, 0x80}, -1, 0.5},
        {"8FF over 0", 0, {49, 1, 0, 0x8, 0xFF}, -1, 1.0},
        {"E80 over 255", 255, {49, 1, 0, 0xE, 0x80}, -1, 0.0},
        {"E8C", 0, {49, 1, 0, 0xE, 0x8C}, -1, 0.75},
        {"envelope 0 over 255", 255, {49, 1, 0, 0, 0}, 0, 0.0},
        {"envelope 32", 0, {49, 1, 0, 0, 0}, 32, 0.5},
        {"envelope 64 over 0", 0, {49, 1, 0, 0, 0}, 64, 1.0},
    };
    XmBuilder xm = looped_xm(int(std::size(cases)));
    xm.instruments.clear();
    for (size_t c = 0; c < std::size(cases); c++) {
        XmInstrumentSpec ins = looped_xm(1).instruments[0];
        ins.samples[0].panning = cases[c].sample_panning;
        if (cases[c].envelope_y >= 0) {
            ins.pan_envelope.points = {{0, cases[c].envelope_y}, {100, cases[c].envelope_y}};
            ins.pan_envelope.type = 1;
        }
        xm.instruments.push_back(ins);
        xm.cell(0, 0, int(c)) = cases[c].cell;
        xm.cell(0, 0, int(c)).instrument = int(c) + 1;
    }
    load(xm);
    tick();
    for (size_t c = 0; c < std::size(cases); c++) {
        const int16_t* out = g_music_channel_buffers[c];
        ASSERT_NE(out[0] + out[1], 0) << cases[c].what;
        EXPECT_NEAR(right_share(out), right_share_of(cases[c].position), 0.01) << cases[c].what;
        if (cases[c].position == 0.0) {
            EXPECT_EQ(out[1], 0) << cases[c].what;
        }
        if (cases[c].position == 1.0) {
            EXPECT_EQ(out[0], 0) << cases[c].what;
        }
    }
}

// Every panning envelope type picks its form in one order: the sustain bit
// first, then the on bit (plain), else the loop; type 0 has no envelope.
TEST_F(Replay, XmPanningEnvelopeFormFollowsTheType)
{
    // At envelope tick 6: plain 48 (0.75), looped over points 0..1 it is at
    // tick 2, 32 (0.5), held at the sustain point 64 (1); the sample's own
    // panning is 32 (0.125).
    const double plain = 0.75, loop = 0.5, sustain = 1.0, none = 0.125;
    const double by_type[8] = {none, plain, sustain, sustain, loop, plain, sustain, sustain};
    XmBuilder xm = looped_xm(8);
    xm.instruments.clear();
    for (int type = 0; type < 8; type++) {
        XmInstrumentSpec ins = looped_xm(1).instruments[0];
        ins.samples[0].panning = 32;
        ins.pan_envelope.points = {{0, 0}, {4, 64}, {8, 32}, {40, 32}};
        ins.pan_envelope.sustain = 1;
        ins.pan_envelope.loop_start = 0;
        ins.pan_envelope.loop_end = 1;
        ins.pan_envelope.type = type;
        xm.instruments.push_back(ins);
        xm.cell(0, 0, type) = {49, type + 1, 0, 0, 0};
    }
    load(xm);
    ticks(7);
    for (int type = 0; type < 8; type++) {
        EXPECT_EQ(g_music_channels[type].envelope_tick, 7);
        EXPECT_NEAR(right_share(g_music_channel_buffers[type]), right_share_of(by_type[type]), 0.01)
            << "type " << type;
    }
}

TEST(ReplayRender, InterpolatesAndSplitsThePan)
{
    MusicSample sample{};
    int16_t data[4 + MUSIC_SAMPLE_PADDING] = {0, 1000, 1001, 1001};
    sample.data = data;
    sample.length = 4;
    MusicChannel channel{};
    channel.period = 100;
    int16_t out[16];
    music_render_channel(&channel, &sample, 0.25, 1.0f, 0.5f, out, 4);
    const int left[] = {0, 125, 250, 375};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out[2 * i], left[i]);
        EXPECT_EQ(out[2 * i] + out[2 * i + 1], 2 * left[i]);
    }
    channel.position = 2;
    music_render_channel(&channel, &sample, 0.0, 1.0f, 0.5f, out, 1);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], 501);
    // Past the end of a sample without loop: silence, channel stopped.
    music_render_channel(&channel, &sample, 1.0, 1.0f, 0.5f, out, 4);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(channel.period, 0);
}

TEST(ReplayRender, LoopsWrapForwardAndBackAndForth)
{
    MusicSample sample{};
    int16_t data[6 + MUSIC_SAMPLE_PADDING] = {0, 100, 200, 300, 400, 500};
    sample.data = data;
    sample.length = 6;
    sample.loop_start = 2;
    sample.loop_length = 3;
    const std::pair<int, std::vector<int>> cases[] = {
        {MUSIC_LOOP_FORWARD, {0, 100, 200, 300, 400, 200, 300, 400, 200}},
        {MUSIC_LOOP_PINGPONG, {0, 100, 200, 300, 400, 400, 300, 200, 200}},
    };
    for (const auto& [kind, expected] : cases) {
        sample.loop_kind = kind;
        MusicChannel channel{};
        channel.period = 1;
        int16_t out[18];
        music_render_channel(&channel, &sample, 1.0, 1.0f, 1.0f, out, 9);
        for (int i = 0; i < 9; i++)
            EXPECT_EQ(out[2 * i], expected[size_t(i)]) << kind << " frame " << i;
    }
}

// The documented rule, one frame at a time, with nothing shared with the
// renderer: forward loops wrap, ping-pong plays back and forth (turning
// points twice), a sample without loop ends.
std::vector<int16_t> reference_render(const MusicSample& sample, double pos, double step, int frames)
{
    std::vector<int16_t> out;
    const int ls = sample.loop_start;
    const int len = sample.loop_length;
    const int le = ls + len;
    const bool loops = sample.loop_kind != MUSIC_LOOP_NONE && len > 0;
    for (int i = 0; i < frames; i++) {
        double at = pos;
        if (loops && sample.loop_kind == MUSIC_LOOP_PINGPONG && pos >= ls) {
            double d = std::fmod(pos - ls, 2.0 * len);
            at = d < len ? ls + d : std::max(double(ls), le - 1 - (d - len));
        } else if (loops && pos >= le) {
            at = ls + std::fmod(pos - ls, double(len));
        }
        if (at >= sample.length) {
            out.resize(size_t(2 * frames), 0);
            return out;
        }
        int index = int(at);
        int next = loops && index + 1 >= le ? ls : index + 1;
        double value = (sample.data[index] + (at - index) * (sample.data[next] - sample.data[index])) * 0.75;
        int left = int(value * 0.3f);
        out.push_back(int16_t(left));
        out.push_back(int16_t(int(value - left)));
        pos += step;
    }
    return out;
}

TEST(ReplayRender, MatchesTheFrameByFrameRuleAtAnyStep)
{
    std::vector<int16_t> data(40 + MUSIC_SAMPLE_PADDING, 0);
    for (int i = 0; i < 40; i++)
        data[size_t(i)] = int16_t((i * 7919) % 20000 - 10000);
    for (int kind : {MUSIC_LOOP_NONE, MUSIC_LOOP_FORWARD, MUSIC_LOOP_PINGPONG})
        for (double step : {0.0, 0.3, 0.77, 1.0, 2.5, 13.0, 31.0}) {
            MusicSample sample{};
            sample.data = data.data();
            sample.length = 40;
            sample.loop_start = 12;
            sample.loop_length = kind == MUSIC_LOOP_NONE ? 0 : 20;
            sample.loop_kind = kind;
            MusicChannel channel{};
            channel.period = 1;
            channel.position = 3.25;
            std::vector<int16_t> out(2 * 300);
            music_render_channel(&channel, &sample, step, 0.75f, 0.3f, out.data(), 300);
            EXPECT_EQ(out, reference_render(sample, 3.25, step, 300)) << "kind " << kind << " step " << step;
        }
}

TEST(ReplayEnvelope, PlainLoopAndSustainShapes)
{
    MusicInstrument ins{};
    MusicEnvelope& e = ins.volume_envelope;
    e.count = 3;
    e.points[0] = {0, 64};
    e.points[1] = {10, 0};
    e.points[2] = {20, 32};
    e.sustain = 1;
    e.loop_start = 1;
    e.loop_end = 2;
    EXPECT_FLOAT_EQ(music_envelope_volume(&ins, 5), 0.5f);
    EXPECT_FLOAT_EQ(music_envelope_volume(&ins, 25), 0.0f);
    EXPECT_FLOAT_EQ(music_envelope_volume_sustain(&ins, 30), 0.0f);
    EXPECT_FLOAT_EQ(music_envelope_volume_sustain(&ins, 5), 0.5f);
    EXPECT_FLOAT_EQ(music_envelope_volume_loop(&ins, 25), 16.0f / 64.0f);
    ins.pan_envelope.count = 0;
    EXPECT_FLOAT_EQ(music_envelope_pan(&ins, 3), 0.5f);
}

// Hostile songs: commands past every limit run for a while without reading
// outside the module (checked under the address sanitizer).
TEST_F(Replay, HostileCommandsStayInBounds)
{
    ModBuilder mod = one_sample_mod({1, 2, 3, 4});
    mod.samples[0].loop_start = 2;
    mod.samples[0].loop_length = 2;
    mod.samples[1].data = std::vector<int8_t>(10, 9);
    mod.samples[1].loop_start = 8;
    mod.samples[1].loop_length = 8;
    mod.song_length = 2;
    mod.orders = {0, 1};
    mod.cell(0, 0, 0, 1, 113, 0x0, 0xFF);        // arpeggio past note 107
    mod.cell(0, 0, 1, 2, 856, 0x9, 0xFF);        // offset past the sample
    mod.cell(0, 0, 2, 31, 856, 0xF, 0x00);       // an empty sample, F00
    mod.cell(0, 1, 3, 1, 856, 0x2, 0xFF);        // slide down past the table
    mod.cell(0, 2, 3, 1, 113, 0x1, 0xFF);        // and up past it
    mod.cell(0, 3, 0, 0, 0, 0xE, 0xEF);          // long pattern delay
    mod.cell(0, 4, 0, 0, 0, 0xE, 0x61);          // loop back without a start
    mod.cell(1, 0, 0, 0, 0, 0xB, 0xFE);          // jump past the song
    mod.cell(1, 0, 1, 0, 0, 0xD, 0x99);          // break past the rows
    load(mod);
    ticks(2000);
    EXPECT_LT(g_music_song.order, 2);
    EXPECT_LT(g_music_song.row, 64);

    XmBuilder xm;
    xm.channels = 3;
    xm.tempo = 0;
    xm.bpm = 0;
    xm.patterns.push_back({});
    xm.patterns[0].rows = 4;
    XmInstrumentSpec ins;
    XmSampleSpec s;
    s.data = xm_delta8({5, 6, 7});
    s.type = 2;
    s.loop_start = 1;
    s.loop_length = 200;
    s.relative_note = 100;
    ins.samples.push_back(s);
    ins.keymap[10] = 7; // a sample the instrument lacks
    ins.volume_envelope.points = {{0, 64}, {0, 64}};
    ins.volume_envelope.type = 5;
    ins.pan_envelope.points = {{5, 200}};
    ins.pan_envelope.type = 1;
    xm.instruments.push_back(ins);
    xm.orders = {0, 9};
    xm.song_length = 2;
    xm.cell(0, 0, 0) = {96, 1, 0x50, 0x0, 0xFF};
    xm.cell(0, 0, 1) = {11, 1, 0, 0x3, 0x10};
    xm.cell(0, 0, 2) = {20, 9, 0, 0x9, 0xFF};
    xm.cell(0, 1, 0) = {1, 1, 0, 0xD, 0x50};
    xm.cell(0, 2, 1) = {0, 0, 0, 0xF, 0};
    load(xm);
    EXPECT_EQ(g_music_song.speed, 6);
    ticks(2000);
    EXPECT_LT(g_music_song.order, 2);
}

} // namespace
