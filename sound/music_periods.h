// Amiga periods for the replay: a base table in steps of 1/8 semitone, and
// the 16 finetune rows x 108 notes that MOD notes and portamentos use.
// Table periods are twice the MOD file's scale.
#pragma once

#define MUSIC_NOTES 108
#define MUSIC_FINETUNE_ROWS 16

extern int g_music_periods[MUSIC_FINETUNE_ROWS][MUSIC_NOTES];

// Fills g_music_periods; row r is finetune r - 8.
void music_period_tables_build();

// The period of note (0..107, clamped) at finetune eighth f (-128..127,
// clamped): interpolated between two neighbouring 1/8-semitone steps, scaled
// for the note's octave.
int music_period_lookup(int note, int finetune);

// Output frequency of an XM period; 0 for a period <= 0.
double music_period_to_rate(int period);

// The note index 0..107 of a MOD file period, or -1.
int music_period_to_note(int file_period);
