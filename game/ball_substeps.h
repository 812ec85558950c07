// The balls' motion in ten substeps per frame against the paddles, the wall,
// the field edges and the bricks, with the paddles moving after each substep.
#pragma once

#include "engine/core/math3d.h"

#include "game/game_state.h"

// A new normal ball at rest at (x, y), launching by itself after
// launch_timer substeps.
Ball ball_resting(float x, float y, int launch_timer);

// Step 24 of the play frame: every substep moves the beam, then every ball,
// then the paddle and the helper paddle.
void ball_substeps_run();

// One ball in substep n of factor s; false when the ball was lost (removed).
bool ball_substep(int index, int n, float s, bool& helper_hit);

// A ball's velocity after it hits an enemy at normal n (enemy - ball, unit
// length unless degenerate): reflected whatever its sign, then turned
// steeper when nearly horizontal or vertical; killed tells which rule.
Vec2 enemy_bounce(Vec2 v, Vec2 n, bool killed);
// The normal of an enemy hit: (enemy - ball) normalised, or the ball's own
// direction when the two nearly coincide.
Vec2 enemy_normal(float ex, float ey, float bx, float by, Vec2 v);

// The paddle's motion and friction after a substep (step 17).
void paddle_motion(float s);
// The helper paddle follows the lowest moving ball above it (step 18).
void helper_follow(float s);
