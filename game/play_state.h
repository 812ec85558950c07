// State of play beyond the shared records: the effect pools and the values
// the play frame keeps between frames.
#pragma once

// Puts the play state back to its program-start value (called by
// game_state_reset_all).
void play_state_reset();
