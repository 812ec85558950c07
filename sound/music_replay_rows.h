// What the MOD and XM ticks share: cells, row-start commands and moving the
// song position.
#pragma once

#include "sound/music_replay.h"

extern const int MUSIC_SINE[32];

// The cell at (order, row, channel); an empty cell where the order names no
// pattern, the row lies past the pattern or the channel has no cells.
const MusicCell* music_cell(const MusicModule* module, int order, int row, int channel);

// Reads every channel's cell of the current row and applies the commands that
// act at row start (F, B, D, 0, 1, 2, 4, 6, 7, E). porta_scale
// is 1 for MOD and 8 for XM. A B jump reads the new row at once.
void music_row_start_commands(const MusicModule* module, int porta_scale);

// The slide step of a volume-slide parameter: high nibble alone up, low
// nibble alone down, else 0.
int music_volume_slide_step(int param);

int music_clamp(int value, int low, int high);

// The vibrato offset of this tick (before scaling) and the tremolo offset;
// both advance their position.
int music_vibrato_delta(MusicChannel* channel, int divisor);
int music_tremolo_delta(MusicChannel* channel);

// Per-tick volume work shared by both formats: note cut, fine and plain
// volume slides.
void music_volume_tick(MusicChannel* channel, int tick);

// Tick counter, row, pattern delay, break, loop and order advance.
void music_song_advance(const MusicModule* module);
