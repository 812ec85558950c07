// The start of a game and of a level, as the play screen does them; the
// replay harness starts its levels with the same lines.
#pragma once

// The values of play a new game starts from: 3 lives, no score, no gems, the
// first extra life at 100,000 points, no pending jump, run-out or level fade.
void game_values_new();

// Starts level `name` of `folder` as the level of g_level_counter: the banner
// and level number, the bonus flag, the level's song (the boss song when the
// level names a boss), the load, the counter on to the next level, the clock
// restarted, the cursor captured at the centre and the banner timers.
// Returns what the load returns.
bool level_start(const char* name, const char* folder, bool bonus);
