// One frame of play: the timers, lives, camera, the phases of the balls,
// capsules, weapons and effects, the drawing, the level end and scoring.
#pragma once

// What the main loop does after a play frame.
enum PlayResult : int {
    PLAY_CONTINUE = 0,
    PLAY_GAME_OVER = 2,
    PLAY_NEXT_LEVEL = 1,
    PLAY_PREVIOUS_LEVEL = -1,
    PLAY_FIVE_GEMS = 5,
    PLAY_LEVEL_WARP = -2,
};

// Play's range of the frame factor: a stalled or unmoved clock cannot push
// anything further than a frame at 10 frames a second does.
constexpr float FRAME_FACTOR_MIN = 0.001f;
constexpr float FRAME_FACTOR_MAX = 7.0f;
float play_frame_factor_hold(float f);

int play_frame();
// The same frame without its drawing, for tools. The drawing also counts some
// effects down and leaves trails, so such a run is not the drawn run's trace.
int play_frame_undrawn();

// The halves of a frame, for tools that time the logic alone: the first
// (steps up to the camera) returns 0 or game over; the drawing; the second
// returns the frame's result.
int play_frame_logic_first();
void play_frame_draw();
int play_frame_logic_second();

// The camera's follow of the lowest ball; collision_rule picks the rule of
// the collision setting.
void play_camera_update(bool collision_rule);
// The paddle explosion's particles at the paddle.
void paddle_explosion();
