#include "sound/music_periods.h"

#include <cmath>

int g_music_periods[MUSIC_FINETUNE_ROWS][MUSIC_NOTES];

// 1/8-semitone steps from C at finetune -128 (one semitone down) to one step
// past B at +127: 12 x 8 + 17 entries. Step 8 is C at finetune 0, 856 x 16.
#define BASE_STEPS 113
static int g_base_periods[BASE_STEPS];

static void base_table_build()
{
    if (g_base_periods[0] != 0)
        return;
    for (int k = 0; k < BASE_STEPS; k++)
        g_base_periods[k] = int(std::lround(13696.0 * std::pow(2.0, -(k - 8) / 96.0)));
}

int music_period_lookup(int note, int finetune)
{
    base_table_build();
    if (note < 0)
        note = 0;
    if (note >= MUSIC_NOTES)
        note = MUSIC_NOTES - 1;
    if (finetune < -128)
        finetune = -128;
    if (finetune > 127)
        finetune = 127;
    int shifted = finetune + 128;
    int k = (note % 12) * 8 + shifted / 16;
    double frac = (shifted % 16) / 16.0;
    double period = g_base_periods[k] * (1.0 - frac) + g_base_periods[k + 1] * frac;
    int octave = note / 12;
    if (octave == 0)
        period *= 4.0;
    else
        period = period * 2.0 / double(1 << (octave - 1));
    return int(period);
}

double music_period_to_rate(int period)
{
    return period > 0 ? 28634112.0 / period : 0.0;
}

void music_period_tables_build()
{
    for (int r = 0; r < MUSIC_FINETUNE_ROWS; r++)
        for (int n = 0; n < MUSIC_NOTES; n++)
            g_music_periods[r][n] = music_period_lookup(n, 8 * r - 64) / 4;
}

int music_period_to_note(int file_period)
{
    if (g_music_periods[8][0] == 0)
        music_period_tables_build();
    for (int e = 0; e < MUSIC_NOTES; e++) {
        int d = file_period - g_music_periods[8][e] / 2;
        if (d >= -2 && d <= 2)
            return e;
    }
    return -1;
}
