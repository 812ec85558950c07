// The outline every paddle collides through: a hexagon scaled by the paddle's
// target width and stretched over the distance it moved since the start of the
// frame, so that a fast paddle cannot pass through a ball.
#pragma once

#include "game/game_state.h"

constexpr int PADDLE_OUTLINE_VERTICES = 6;

// Written by the tests below: the hit point, the unit normal, and the dot
// product of the ball velocity (set by the caller in g_hit_vx, g_hit_vy) with
// the normal.
extern float g_hit_x, g_hit_y;
extern float g_hit_nx, g_hit_ny;
extern float g_hit_vx, g_hit_vy;
extern float g_hit_dot;

void paddle_hit_reset();

struct OutlinePoint {
    float x, y;
};

// The six placed vertices of a paddle's outline, grown by r (0 for the plain
// outline). Edge k runs from vertex k to vertex (k + 1) mod 6.
void paddle_outline_vertices(const Paddle& paddle, float r, OutlinePoint out[PADDLE_OUTLINE_VERTICES]);

// 1 when the segment strictly crosses edge k (hit point and normal set), else 0.
int paddle_edge_hit(const Paddle& paddle, float x0, float y0, float x1, float y1, int k);
// 1 when the point is inside the outline or on its border.
int paddle_contains(const Paddle& paddle, float x, float y);
// The same against the outline grown by r.
int paddle_contains_moving(float r, const Paddle& paddle, float x, float y);
// A ball's movement against the outline: 1 an edge was crossed, 2 the ball is
// inside (the paddle's last substep is undone unless frozen), 0 no contact.
int ball_paddle_collide(Paddle& paddle, float x0, float y0, float x1, float y1);
