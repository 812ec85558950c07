#include <cstring>

#include "sound/music_replay.h"
#include "sound/music_replay_rows.h"

MusicChannel g_music_channels[MUSIC_MAX_CHANNELS];
MusicSong g_music_song = {0, 0, 0, 6, 0, 0, 0, 0, 0, 50.0, 882, 0, 1.0f, {}};
int16_t g_music_channel_buffers[MUSIC_MAX_CHANNELS][2 * MUSIC_CHANNEL_FRAMES];

const int MUSIC_SINE[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                            255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

int music_clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

void music_channels_reset()
{
    for (MusicChannel& channel : g_music_channels) {
        std::memset(&channel, 0, sizeof channel);
        channel.xm_sample = -1;
        channel.cut_tick = -1;
        channel.delay_tick = -1;
        channel.pan = 0.5f;
    }
}

void music_set_bpm(int bpm)
{
    // Below 32 a tick would outgrow the channel buffers; 0 would divide by zero.
    bpm = music_clamp(bpm, 32, 255);
    g_music_song.tick_rate = bpm * 2.0 / 5.0;
    g_music_song.samples_per_tick = int(MUSIC_OUTPUT_RATE / g_music_song.tick_rate);
}

void music_song_restart(const MusicModule* module)
{
    MusicSong& s = g_music_song;
    music_channels_reset();
    s.order = 0;
    s.row = 0;
    s.tick = 0;
    s.speed = 6;
    s.pattern_delay = 0;
    s.repeating_row = 0;
    music_pattern_loops_reset(&s.loops);
    s.break_pending = 0;
    s.song_end = 0;
    s.tick_rate = 50.0;
    s.samples_per_tick = 882;
    if (module && module->format == MUSIC_FORMAT_XM) {
        if (module->tempo >= 1)
            s.speed = music_clamp(module->tempo, 1, 255);
        music_set_bpm(module->bpm);
    }
}

const MusicCell* music_cell(const MusicModule* module, int order, int row, int channel)
{
    static const MusicCell empty = {-1, 0, 0, 0, 0, 0, 0, 0};
    int p = module->orders[order];
    if (p < 0 || p >= module->pattern_count || !module->patterns)
        return &empty;
    const MusicPattern& pattern = module->patterns[p];
    if (row >= pattern.rows || !pattern.channels[channel])
        return &empty;
    return &pattern.channels[channel][row];
}

static int music_pattern_rows(const MusicModule* module, int order)
{
    if (module->format == MUSIC_FORMAT_MOD)
        return MUSIC_MOD_ROWS;
    int p = module->orders[order];
    if (p < 0 || p >= module->pattern_count || !module->patterns)
        return MUSIC_MOD_ROWS;
    return module->patterns[p].rows;
}

int music_volume_slide_step(int param)
{
    int up = param >> 4;
    int down = param & 15;
    if (up && !down)
        return up;
    if (down && !up)
        return -down;
    return 0;
}

static void music_next_order(const MusicModule* module)
{
    MusicSong& s = g_music_song;
    s.order++;
    music_pattern_loops_reset(&s.loops);
    if (s.order >= module->song_length) {
        s.order = 0;
        s.song_end = 1;
    }
}

// F: up to 32 ticks per row, above a BPM; F00 is ignored so rows keep moving.
static void music_speed_command(int param)
{
    if (param == 0)
        return;
    if (param <= 32)
        g_music_song.speed = param;
    else
        music_set_bpm(param);
}

// B: an order past the song ends it and starts again at order 0.
static void music_jump(const MusicModule* module, int order)
{
    MusicSong& s = g_music_song;
    s.row = 0;
    music_pattern_loops_reset(&s.loops);
    if (order >= module->song_length) {
        s.order = 0;
        s.song_end = 1;
    } else {
        s.order = order;
    }
}

static void music_extended_command(MusicChannel& ch, int channel, int x, int y, int porta_scale)
{
    MusicSong& s = g_music_song;
    switch (x) {
    case 0x1:
        if (porta_scale == 1)
            ch.porta_up = y;
        break;
    case 0x2:
        if (porta_scale == 1)
            ch.porta_down = y;
        break;
    case 0x6:
        if (!s.repeating_row)
            music_pattern_loop_command(&s.loops, channel, s.row, y);
        break;
    case 0xA:
        ch.fine_volume = y;
        break;
    case 0xB:
        ch.fine_volume = -y;
        break;
    case 0xC:
        ch.cut_tick = y;
        break;
    case 0xD:
        if (porta_scale == 1)
            ch.delay_tick = y;
        break;
    case 0xE:
        if (!s.repeating_row && s.pattern_delay == 0)
            s.pattern_delay = y;
        break;
    }
}

void music_row_start_commands(const MusicModule* module, int porta_scale)
{
    MusicSong& s = g_music_song;
    bool jumped = false;
reread:
    s.break_pending = 0;
    s.loops.jump = 0;
    for (int c = 0; c < module->channels; c++) {
        const MusicCell* cell = music_cell(module, s.order, s.row, c);
        MusicChannel& ch = g_music_channels[c];
        int p = cell->param;
        int x = p >> 4;
        int y = p & 15;
        ch.effect = cell->effect;
        ch.param = p;
        ch.volume_slide = 0;
        ch.fine_volume = 0;
        ch.cut_tick = -1;
        ch.delay_tick = -1;
        switch (cell->effect) {
        case 0x0:
            ch.arpeggio_step = 0;
            ch.arpeggio_x = x;
            ch.arpeggio_y = y;
            break;
        case 0x1:
            if (p)
                ch.porta_up = p * porta_scale;
            break;
        case 0x2:
            if (p)
                ch.porta_down = p * porta_scale;
            break;
        case 0x4:
            if (y)
                ch.vibrato_depth = y;
            if (x)
                ch.vibrato_speed = x;
            if (cell->note >= 0)
                ch.vibrato_pos = 0;
            break;
        case 0x6:
            if (x == 0)
                ch.volume_slide = -y;
            break;
        case 0x7:
            if (y)
                ch.tremolo_depth = y;
            if (x)
                ch.tremolo_speed = x;
            if (cell->note >= 0)
                ch.tremolo_pos = 0;
            break;
        case 0xB:
            // One jump per tick: a jump onto another jump waits for its row.
            if (!jumped) {
                jumped = true;
                music_jump(module, p);
                goto reread;
            }
            break;
        case 0xD:
            s.break_pending = 1;
            s.break_row = p;
            break;
        case 0xE:
            music_extended_command(ch, c, x, y, porta_scale);
            break;
        case 0xF:
            music_speed_command(p);
            break;
        }
    }
}

int music_vibrato_delta(MusicChannel* ch, int divisor)
{
    int delta = MUSIC_SINE[ch->vibrato_pos & 31] * ch->vibrato_depth / divisor;
    if (ch->vibrato_pos & 32)
        delta = -delta;
    ch->vibrato_pos = (ch->vibrato_pos + ch->vibrato_speed) & 63;
    return delta;
}

int music_tremolo_delta(MusicChannel* ch)
{
    int delta = MUSIC_SINE[ch->tremolo_pos & 31] * ch->tremolo_depth / 64;
    if (ch->tremolo_pos & 32)
        delta = -delta;
    ch->tremolo_pos = (ch->tremolo_pos + ch->tremolo_speed) & 63;
    return delta;
}

void music_volume_tick(MusicChannel* ch, int tick)
{
    if (ch->cut_tick == tick)
        ch->volume = 0;
    if (tick == 0) {
        if (ch->fine_volume)
            ch->volume = music_clamp(ch->volume + ch->fine_volume, 0, 63);
        return;
    }
    if (ch->effect == 0xA)
        ch->volume = music_clamp(ch->volume + music_volume_slide_step(ch->param), 0, 63);
    else if ((ch->effect == 0x5 || ch->effect == 0x6) && ch->volume_slide)
        ch->volume = music_clamp(ch->volume + ch->volume_slide, 0, 63);
}

void music_song_advance(const MusicModule* module)
{
    MusicSong& s = g_music_song;
    s.tick++;
    if (s.tick < s.speed)
        return;
    s.tick = 0;
    if (s.pattern_delay > 0) {
        s.pattern_delay--;
        s.repeating_row = 1;
        return;
    }
    s.repeating_row = 0;
    // A break wins over a loop; it starts the next pattern's loops afresh.
    int loop_row = s.loops.jump ? music_pattern_loop_take(&s.loops) : -1;
    if (s.break_pending) {
        music_next_order(module);
        // A break row past the next pattern's end starts it at its top.
        s.row = s.break_row < music_pattern_rows(module, s.order) ? s.break_row : 0;
    } else if (loop_row >= 0) {
        s.row = loop_row;
    } else if (++s.row >= music_pattern_rows(module, s.order)) {
        s.row = 0;
        music_next_order(module);
    }
    s.break_pending = 0;
    s.loops.jump = 0;
}
