#include "sound/music_pattern_loop.h"

#include <cstring>

void music_pattern_loops_reset(MusicLoopState* loops)
{
    std::memset(loops, 0, sizeof *loops);
    loops->seen_row = -1;
    loops->window = 1;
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
// pattern, so landing twice in the same state would repeat for ever. The
// place is renewed after 1, 2, 4, ... jumps, which finds any such cycle
// within a few of its turns.
int music_pattern_loop_take(MusicLoopState* loops)
{
    int row = loops->target;
    if (row == loops->seen_row && std::memcmp(&loops->channels, &loops->seen, sizeof loops->seen) == 0) {
        loops->off = 1;
        return -1;
    }
    if (++loops->since_seen >= loops->window) {
        loops->seen_row = row;
        loops->seen = loops->channels;
        loops->since_seen = 0;
        loops->window *= 2;
    }
    return row;
}
