// Pattern loops (E6x). Every channel keeps its own loop start and count, as
// trackers do, so a loop ends after its count whatever the other channels
// do. Loops of several channels can still keep sending each other back over
// the same rows for ever; a watch over the places loops return to notices
// when the song comes back to exactly where it was before, and the pattern
// then plays on without loops.
#pragma once

#include "sound/music_module.h"

struct MusicPatternLoops {
    int start[MUSIC_MAX_CHANNELS]; // E60: the row each channel's loop starts at
    int count[MUSIC_MAX_CHANNELS]; // repeats still to play, 0 when none runs
};

struct MusicLoopState {
    MusicPatternLoops channels;
    int jump;                      // 1: a loop sends the row back at row end
    int target;                    // the row it sends it to
    // The watch: the place a loop returned to, kept and renewed at the 1st,
    // 2nd, 4th, 8th, ... loop jump of the pattern.
    int seen_row;
    MusicPatternLoops seen;
    int jumps;                     // loop jumps taken in this pattern
    int renew_at;
    int off;                       // 1: loops are ignored until the next pattern
};

// A new pattern: every channel's loop afresh, the watch cleared (as a
// zeroed state is).
void music_pattern_loops_reset(MusicLoopState* loops);

// E6y of a channel on a row: y = 0 marks the loop start, else the loop end
// with y repeats.
void music_pattern_loop_command(MusicLoopState* loops, int channel, int row, int y);

// At row end with a jump pending: the row to go to, or -1 when the jump would
// bring the song back to where it has already been (loops then stay off for
// the rest of the pattern).
int music_pattern_loop_take(MusicLoopState* loops);
