#include "game/paddle_outline.h"

#include <cmath>

float g_hit_x = 0.0f, g_hit_y = 0.0f;
float g_hit_nx = 0.0f, g_hit_ny = 0.0f;
float g_hit_vx = 0.0f, g_hit_vy = 0.0f;
float g_hit_dot = 0.0f;

namespace {

// The hexagon on a 0..10 grid, and the direction each vertex moves when the
// outline grows.
struct OutlineVertex {
    float u, v;
    float dx, dy;
};

constexpr OutlineVertex HEXAGON[PADDLE_OUTLINE_VERTICES] = {
    {0, 1, -1, 0}, {1, 0, -1, -1}, {9, 0, 1, -1}, {10, 1, 1, 0}, {10, 5, 1, 1}, {0, 5, -1, 1},
};

constexpr float GRID_UNIT = 0.01f;
constexpr float WIDTH_MARGIN = 0.014583333f;
constexpr float LOWER_HALF = 0.025f;  // below this depth a rising paddle pushes down

// Which side of the line a -> b the point p lies on (0 on the line).
float side(OutlinePoint a, OutlinePoint b, OutlinePoint p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

void set_normal(float nx, float ny)
{
    const float length = std::sqrt(nx * nx + ny * ny);
    g_hit_nx = length > 0.0f ? nx / length : 0.0f;
    g_hit_ny = length > 0.0f ? ny / length : 0.0f;
}

// 1 when the point is inside the placed outline or on its border.
int outline_contains(const OutlinePoint vertex[PADDLE_OUTLINE_VERTICES], float x, float y)
{
    for (int k = 0; k < PADDLE_OUTLINE_VERTICES; k++) {
        const OutlinePoint a = vertex[k];
        const OutlinePoint b = vertex[(k + 1) % PADDLE_OUTLINE_VERTICES];
        // The outward normal of edge a -> b is (b.y - a.y, a.x - b.x).
        if ((x - a.x) * (b.y - a.y) + (y - a.y) * (a.x - b.x) > 0.0f) return 0;
    }
    return 1;
}

}  // namespace

void paddle_hit_reset()
{
    g_hit_x = g_hit_y = 0.0f;
    g_hit_nx = g_hit_ny = 0.0f;
    g_hit_vx = g_hit_vy = 0.0f;
    g_hit_dot = 0.0f;
}

void paddle_outline_vertices(const Paddle& paddle, float r, OutlinePoint out[PADDLE_OUTLINE_VERTICES])
{
    const float scale = paddle.target_width + WIDTH_MARGIN;
    const bool moving_right = paddle.x > paddle.prev_x;
    for (int k = 0; k < PADDLE_OUTLINE_VERTICES; k++) {
        const OutlineVertex& v = HEXAGON[k];
        const float offset = (v.u - 5.0f) * GRID_UNIT + r * v.dx;
        // The leading side sits where the paddle is, the trailing side where it was.
        const bool leading = (offset > 0.0f) == moving_right;
        out[k].x = (leading ? paddle.x : paddle.prev_x) + offset * scale;
        out[k].y = paddle.y + paddle.y_offset + v.v * GRID_UNIT + r * v.dy;
    }
}

int paddle_edge_hit(const Paddle& paddle, float x0, float y0, float x1, float y1, int k)
{
    if (k < 0 || k >= PADDLE_OUTLINE_VERTICES) return 0;
    OutlinePoint vertex[PADDLE_OUTLINE_VERTICES];
    paddle_outline_vertices(paddle, 0.0f, vertex);
    const OutlinePoint a = vertex[k];
    const OutlinePoint b = vertex[(k + 1) % PADDLE_OUTLINE_VERTICES];
    const OutlinePoint p0{x0, y0}, p1{x1, y1};
    const float s0 = side(a, b, p0), s1 = side(a, b, p1);
    if (!((s0 > 0.0f && s1 < 0.0f) || (s0 < 0.0f && s1 > 0.0f))) return 0;
    const float t0 = side(p0, p1, a), t1 = side(p0, p1, b);
    if (!((t0 > 0.0f && t1 < 0.0f) || (t0 < 0.0f && t1 > 0.0f))) return 0;
    const float t = s0 / (s0 - s1);
    g_hit_x = x0 + t * (x1 - x0);
    g_hit_y = y0 + t * (y1 - y0);
    set_normal(b.y - a.y, a.x - b.x);
    return 1;
}

int paddle_contains(const Paddle& paddle, float x, float y)
{
    OutlinePoint vertex[PADDLE_OUTLINE_VERTICES];
    paddle_outline_vertices(paddle, 0.0f, vertex);
    return outline_contains(vertex, x, y);
}

int paddle_contains_moving(float r, const Paddle& paddle, float x, float y)
{
    OutlinePoint vertex[PADDLE_OUTLINE_VERTICES];
    paddle_outline_vertices(paddle, r, vertex);
    return outline_contains(vertex, x, y);
}

int ball_paddle_collide(Paddle& paddle, float x0, float y0, float x1, float y1)
{
    int result = 0;
    for (int k = 0; k < PADDLE_OUTLINE_VERTICES && result == 0; k++)
        if (paddle_edge_hit(paddle, x0, y0, x1, y1, k)) result = 1;
    if (result == 0 && paddle_contains(paddle, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f)) {
        if (g_freeze_timer <= 0) {
            // Undo the paddle's motion of this substep (redo it when inverted).
            const float sign = g_invert_timer > 0 ? 1.0f : -1.0f;
            paddle.x += sign * paddle.vx * g_substep_factor;
            paddle.y_offset += sign * paddle.vy * g_substep_factor;
        }
        g_hit_x = x0;
        g_hit_y = y0;
        g_hit_nx = 0.0f;
        g_hit_ny = -1.0f;
        result = 2;
    }
    if (paddle.vy > 0.0f && g_hit_y > paddle.y + paddle.y_offset + LOWER_HALF) {
        g_hit_nx = 0.0f;
        g_hit_ny = 1.0f;
    }
    g_hit_dot = g_hit_vx * g_hit_nx + g_hit_vy * g_hit_ny;
    return result;
}
