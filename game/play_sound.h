// Sounds of play: each plays only while the sound system setting is on.
#pragma once

#include "sound/game_sounds.h"

// Plays the buffer once when sounds are on.
void play_sound(SoundBuffer* buffer);
// Plays variant n of a sound group (game_sounds_play_brick and its siblings)
// when sounds are on.
void play_sound_variant(void (*play)(int), int n);
// The player's or an enemy's shot when sounds are on.
void play_sound_shot(void (*play)());
