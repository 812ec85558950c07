// The hidden key sequence of play: a three-letter prefix and three digits
// jump to any level.
#pragma once

// Examines one typed key while a ball is in play; true when the sequence is
// complete and g_level_warp holds the level (1..299).
bool level_warp_key();
// One key of the sequence; true when it completes it.
bool level_warp_feed(int key);
