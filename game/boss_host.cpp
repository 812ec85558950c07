// The boss host functions and host table.
#include "game/boss_host.h"

#include "game/boss.h"
#include "game/creature_script_names.h"
#include "game/enemy_host.h"
#include "game/game_rand.h"

#include <cmath>
#include <iterator>

namespace {

// The animation names scripts read; copies, so what a script writes is dropped.
int32_t s_walk = 0;
int32_t s_fire = 1;
int32_t s_left = 2;
int32_t s_right = 3;

// Takes kind and name from entry k of BOSS_HOST_NAMES and joins them to the given pointers, so k
// must be the place of the name that the pointers belong to.
constexpr HostBinding host_row(int k, int32_t* int_variable, float* float_variable, HostIntFunction function)
{
    return {BOSS_HOST_NAMES[k].kind, BOSS_HOST_NAMES[k].name, int_variable, float_variable, function, nullptr};
}

constexpr float DEGREES = 57.295776f;

}  // namespace

// Rows stand in the order of BOSS_HOST_NAMES. The assertion below compares lengths, so a reordered
// name list needs the same reordering here. Rows with three null pointers carry a kind and a name
// alone.
const HostBinding BOSS_HOST_TABLE[] = {
    host_row(0, nullptr, &g_script_delta_t, nullptr),
    host_row(1, nullptr, &g_script_paddle_x, nullptr),
    host_row(2, nullptr, &g_script_paddle_y, nullptr),
    host_row(3, &s_walk, nullptr, nullptr),
    host_row(4, &s_fire, nullptr, nullptr),
    host_row(5, &s_left, nullptr, nullptr),
    host_row(6, &s_right, nullptr, nullptr),
    host_row(7, nullptr, nullptr, nullptr),
    host_row(8, nullptr, nullptr, DOANIM),
    host_row(9, nullptr, nullptr, ENDANIM),
    host_row(10, nullptr, nullptr, ANIM),
    host_row(11, nullptr, nullptr, GOTORANDOM),
    host_row(12, nullptr, nullptr, ORIENTATIONDEST),
    host_row(13, nullptr, nullptr, ORIENTATION),
    host_row(14, nullptr, nullptr, LOOKAT),
    host_row(15, nullptr, nullptr, LOOKATRANDOM),
    host_row(16, nullptr, nullptr, LOOKAT90),
    host_row(17, nullptr, nullptr, nullptr),
};
static_assert(std::size(BOSS_HOST_TABLE) == std::size(BOSS_HOST_NAMES));

void boss_host_copies_refresh()
{
    s_walk = 0;
    s_fire = 1;
    s_left = 2;
    s_right = 3;
}

// Zero points along +y and 90 along +x. Negative dy adds half a turn, so results run from -90 to
// 270: (0, -1) gives 180 and (-1, -1) gives 225. A zero dy is handled apart to avoid the division,
// and (0, 0) gives 90.
float heading_angle(float dx, float dy)
{
    float a;
    if (dy > 0.0f)
        a = std::atan(dx / dy);
    else if (dy < 0.0f)
        a = std::atan(dx / dy) + 3.1415927f;
    else
        a = dx < 0.0f ? -1.5707964f : 1.5707964f;
    return a * DEGREES;
}

// Matches heading_angle except when dy is zero, where the sign is reversed: (1, 0) gives -90 here
// and 90 there.
float side_angle(float dx, float dy)
{
    float a;
    if (dy > 0.0f)
        a = std::atan(dx / dy);
    else if (dy < 0.0f)
        a = std::atan(dx / dy) + 3.1415927f;
    else
        a = dx > 0.0f ? -1.5707964f : 1.5707964f;
    return a * DEGREES;
}

int32_t DOANIM(ScriptVariable* parameters)
{
    // A null parameter list reads as -1 and is refused like an index out of range or an animation
    // without frames; the current animation then goes on.
    const int n = parameters ? parameters[0].int_value : -1;
    if (n < 0 || n >= BOSS_ANIMATIONS || g_boss_anim_frames[n] <= 0)
        return 0;
    // Frame -1 with next frame 0 makes boss_morph_source blend out of the old animation.
    g_boss.anim_frame = -1;
    g_boss.anim_next = 0;
    g_boss.anim_frame_count = g_boss_anim_frames[n];
    // The old animation must be saved before anim is overwritten, or the blend would start from
    // the new one.
    g_boss.anim_previous = g_boss.anim;
    g_boss.anim = n;
    return 0;
}

int32_t ENDANIM(ScriptVariable*)
{
    // With 8 frames this turns to 1 at frame 7. The play phase holds the last frame, so the answer
    // stays 1 until another animation starts.
    return g_boss.anim_frame >= g_boss.anim_frame_count - 1 ? 1 : 0;
}

int32_t ANIM(ScriptVariable*)
{
    return g_boss.anim;
}

int32_t GOTORANDOM(ScriptVariable*)
{
    // Two separate statements fix the order of the draws, x before y. The destination falls on
    // hundredths from 0 to 0.99, and moving there is left to the script.
    const int rx = game_rand_mod(100);
    const int ry = game_rand_mod(100);
    g_boss.xdest = static_cast<float>(rx) * 0.01f;
    g_boss.ydest = static_cast<float>(ry) * 0.01f;
    return 0;
}

int32_t ORIENTATION(ScriptVariable*)
{
    return script_float_to_int(heading_angle(g_boss.xdest - g_boss.x, g_boss.ydest - g_boss.y));
}

int32_t ORIENTATIONDEST(ScriptVariable*)
{
    const float a = heading_angle(g_boss.xdest - g_boss.x, g_boss.ydest - g_boss.y);
    const int32_t difference = script_float_to_int(g_boss.rz - a);
    if (difference >= 180 || difference <= -180)
        return script_float_to_int(360.0f - a);
    return script_float_to_int(a);
}

int32_t LOOKAT(ScriptVariable* parameters)
{
    const float x = parameters ? parameters[0].float_value : 0.0f;
    const float y = parameters ? parameters[1].float_value : 0.0f;
    float a = direction_angle(x - g_boss.x, y - g_boss.y);
    // Angles over 180 are brought below zero before they are compared: a target of 350 becomes
    // -10, which lies 20 degrees from a heading of 10 and not 340.
    if (a > 180.0f)
        a -= 360.0f;
    float r = g_boss.rz;
    if (r > 180.0f)
        r -= 360.0f;
    const float d = std::fabs(r - a);
    return script_float_to_int(a > g_boss.rz ? 0.5f * d : -0.5f * d);
}

int32_t LOOKATRANDOM(ScriptVariable*)
{
    // No random draw is made: the target is the middle height of the side farther from the boss, x
    // = 0 from the right half and x = 1 otherwise.
    const float tx = g_boss.x > 0.5f ? 0.0f : 1.0f;
    const float a = side_angle(tx - g_boss.x, 0.5f - g_boss.y);
    return turn_step(g_boss.rz, a);
}

int32_t LOOKAT90(ScriptVariable* parameters)
{
    const float x = parameters ? parameters[0].float_value : 0.0f;
    const float y = parameters ? parameters[1].float_value : 0.0f;
    const float a = side_angle(x - g_boss.x, y - g_boss.y);
    // The sum is made in 64 bits so that it cannot overflow, then reduced to less than a turn: 200
    // becomes 290, and 270 becomes 0.
    const int32_t h = static_cast<int32_t>((90LL + script_float_to_int(a)) % 360);
    return turn_step(g_boss.rz, static_cast<float>(h));
}
