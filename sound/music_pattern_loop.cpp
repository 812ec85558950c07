#include "sound/music_pattern_loop.h"

#include <cstring>

void music_pattern_loops_reset(MusicLoopState* loops)
{
    std::memset(loops, 0, sizeof *loops);
}

void music_pattern_loop_command(MusicLoopState* loops, int channel, int row, int y)
{
    if (loops->off)
        return;
    if (y == 0) {
        loops->channels.start[channel] = row;
        return;
    }
    int& count = loops->channels.count[channel];
    if (count == 0)
        count = y;
    else if (--count == 0)
        return;
    loops->jump = 1;
    loops->target = loops->channels.start[channel];
}

// Where a loop lands and every channel's loop state fix the rest of the
// pattern, so landing twice in the same state would repeat for ever. Keeping
// the place at jumps 1, 2, 4, ... finds any such cycle within a few of its
// turns.
int music_pattern_loop_take(MusicLoopState* loops)
{
    int row = loops->target;
    if (loops->jumps > 0 && row == loops->seen_row &&
        std::memcmp(&loops->channels, &loops->seen, sizeof loops->seen) == 0) {
        loops->off = 1;
        return -1;
    }
    if (++loops->jumps >= loops->renew_at) {
        loops->seen_row = row;
        loops->seen = loops->channels;
        loops->renew_at = 2 * loops->jumps;
    }
    return row;
}
