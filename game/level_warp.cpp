// The hidden level warp.
#include "game/level_warp.h"

#include <algorithm>

#include "engine/core/input_state.h"
#include "game/game_state.h"

namespace {

constexpr char PREFIX[] = "WQZ";
constexpr int PREFIX_LENGTH = 3;
constexpr int SEQUENCE_LENGTH = 6;
constexpr int DIGIT_WEIGHTS[3] = {100, 10, 1};

} // namespace

// Works as a small state machine on g_cheat_pos: positions 0 to 2 wait for the prefix, 3 to 5 for
// the digits, and 6 means complete. A key that is no digit leaves digits already entered as they
// are.
bool level_warp_feed(int key)
{
    if (g_cheat_pos < PREFIX_LENGTH) {
        if (key == PREFIX[g_cheat_pos]) {
            if (++g_cheat_pos == PREFIX_LENGTH)
                g_level_warp = 0;
        } else {
            g_cheat_pos = 0;
        }
    } else if (key >= '0' && key <= '9') {
        g_level_warp += DIGIT_WEIGHTS[g_cheat_pos - PREFIX_LENGTH] * (key - '0');
        ++g_cheat_pos;
    }
    // Only directly after the prefix, before any digit: N ends the sequence without a warp and
    // sets the banner timers again.
    if (g_cheat_pos == PREFIX_LENGTH && key == 'N') {
        g_cheat_pos = 0;
        g_level_banner_timers[0] = 6 * g_frame_rate;
        g_level_banner_timers[1] = 25 * g_frame_rate;
    }
    if (g_cheat_pos < SEQUENCE_LENGTH)
        return false;
    // The digits 0, 4, 2 add up to 42; 000 becomes 1 and 999 becomes 299.
    g_level_warp = std::clamp(g_level_warp, 1, 299);
    g_cheat_pos = 0;
    return true;
}

bool level_warp_key()
{
    if (g_ball_count <= 0 || !g_key_typed)
        return false;
    // A held key's repeat is consumed here too, though it is not fed on. With no ball in play the
    // flag stays set.
    g_key_typed = 0;
    // A held key enters its character once.
    return !g_key_repeat && level_warp_feed(g_last_key);
}
