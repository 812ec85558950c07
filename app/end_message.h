// The end-of-game messages: the game-over or all-levels-done text as bevelled
// 3D letters in a small scene of tumbling enemy models; the all-levels-done
// scene adds a dark sky, rings of glowing triangles, glow discs, a bloom and
// light streaks from the letters.
#pragma once

#include <cstdint>

#include "engine/container.h"
#include "engine/core/math3d.h"

constexpr int END_FLYER_COUNT = 512;
constexpr int END_FLYERS_DRAWN = 150;
constexpr int END_ORBIT_COUNT = 192;
constexpr int END_PHONG_TEXTURE = 103;
constexpr int END_LOGO_TEXTURE = 990;
constexpr int END_CHROME_TEXTURE = 991;
constexpr int END_WHITE_TEXTURE = 998;
constexpr int END_GAME_OVER_TEXT = 44;
constexpr int END_ALL_DONE_TEXT = 28;

struct EndFlyer {
    Vec3 position;
    Vec3 velocity;
    Vec3 angles;  // degrees
    Vec3 spin;    // degrees per frame factor
    float morph = 0.0f;        // 0..1 between model frames 0 and 1
    float morph_speed = 1.0f;  // +1 or -1
    int32_t type = 0;
};
static_assert(sizeof(EndFlyer) == 60);

struct OrbitPoint {
    Vec3 position;
    Vec3 view_position;
    int32_t group = 0;  // 0, 1 or 2
};
static_assert(sizeof(OrbitPoint) == 28);

extern const char* g_end_message_text;
extern int g_end_message_generator;
extern float g_end_time;  // + frame factor x 0.1 per frame
extern float g_end_roll;  // camera roll in degrees, + 0.01 per frame, never reset
extern VertexBufferContainer g_end_triangle;
extern EndFlyer g_end_flyers[END_FLYER_COUNT];
extern OrbitPoint g_end_orbits[END_ORBIT_COUNT];

// Builds both message strings into the message generators (once, at start-up).
void end_message_build();
// Starts showing `text` with message generator `generator`.
void end_message_setup(const char* text, int generator);
// One frame of the scene inside a begun frame; full 1 is the all-levels-done scene.
void end_message_draw(int full);
void end_message_free();

// The text's x offset: wider for a text of more than 12 characters.
float end_message_text_x(const char* text);
// A flyer after one frame: its morph bounces between 0 and 1, it turns and
// moves, and wraps at the edges of its box.
void end_flyer_step(EndFlyer& flyer, float step);
// Places the orbit points for the roll and sorts them far to near in view space.
void end_orbits_place(const Mat4& view);
