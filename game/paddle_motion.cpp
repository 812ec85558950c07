// The paddle's and the helper paddle's motion after each ball substep.
#include <algorithm>
#include <cmath>

#include "game/ball_substeps.h"
#include "game/game_state.h"

namespace {

constexpr float Y_OFFSET_LIMIT = 0.2f;
constexpr float RISE_LIMIT = 0.045f;  // the paddle outline's 0.05 height, less a margin
constexpr float HELPER_SPEED = 0.015f;
constexpr float RESTING = 0.00001f;

} // namespace

void paddle_motion(float s)
{
    if (g_freeze_timer > 0)
        return;
    const float sign = g_invert_timer > 0 ? -1.0f : 1.0f;
    g_paddle.x += sign * g_paddle.vx * s;
    // The paddle rises by less than its outline's height minus a ball's
    // move, so a ball above it cannot end up below it.
    const float rise_limit = std::max(RISE_LIMIT - g_ball_speed_max * s, 0.0f);
    float dy = sign * g_paddle.vy * s;
    if (dy < -rise_limit) {
        dy = -rise_limit;
        g_paddle.vy = s > 0.0f ? sign * dy / s : 0.0f;
    }
    g_paddle.y_offset = std::clamp(g_paddle.y_offset + dy, -Y_OFFSET_LIMIT, Y_OFFSET_LIMIT);
    const float half = g_paddle.target_width * 0.05f;
    if (g_paddle.x < half) {
        g_paddle.x = half;
        g_paddle.vx = 0.0f;
    }
    if (g_paddle.x > 1.0f - half) {
        g_paddle.x = 1.0f - half;
        g_paddle.vx = 0.0f;
    }
    const float k = g_ice ? 0.01f - g_paddle.target_width * 0.001f : 0.1f - g_paddle.target_width * 0.01f;
    g_paddle.vx -= s * g_paddle.vx * k;
}

void helper_follow(float s)
{
    Paddle& h = g_helper_paddle;
    const Ball* target = nullptr;
    for (int i = 0; i < g_ball_count; ++i) {
        const Ball& b = g_balls[i];
        if (std::fabs(b.vx) < RESTING && std::fabs(b.vy) < RESTING)
            continue;
        if (b.y < h.y + 0.05f && (target == nullptr || b.y > target->y))
            target = &b;
    }
    h.y = g_paddle.y + 0.1f;
    if (target != nullptr) {
        if (h.x - h.target_width * 0.025f > target->x)
            h.x -= s * HELPER_SPEED;
        if (h.x + h.target_width * 0.025f < target->x)
            h.x += s * HELPER_SPEED;
    }
    const float half = h.target_width * 0.05f;
    h.x = std::clamp(h.x, half, std::max(half, 1.0f - half));
}
