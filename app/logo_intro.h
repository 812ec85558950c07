// The studio logo intro: the emblem as glossy tubes turning twice while the
// camera pulls back, coloured echoes shrinking onto it, light shafts from its
// edges, glow discs and a drifting star field, then a fade to black.
#pragma once

#include "app/logo_strokes.h"
#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"

constexpr int LOGO_STAR_COUNT = 1500;

extern float g_logo_angle;    // remaining turn in degrees, also the emblem's rotation
extern float g_logo_fade;     // angle / 720, at least 0
extern float g_logo_closing;  // closing countdown after the turn
extern Vec3 g_logo_eye;
extern Vec3 g_logo_stars[LOGO_STAR_COUNT];
extern Object3D* g_logo_tube_mesh;
extern Object3D g_logo_tube_parts[3];
extern VertexBufferContainer g_logo_tube_containers[3];
extern VertexBufferContainer g_logo_shaft_container;
extern VertexBufferContainer g_logo_glow_disc;
extern int g_logo_env_textures[3];
extern int g_logo_light_texture;

void logo_intro_build();
// One step of the timeline and, when the device allows, one frame; true once
// the intro has ended (also when the window was closed: the quit is posted again).
bool logo_intro_frame();
void logo_intro_free();

void logo_attach_effect(VertexBufferContainer& container, const char* script);
// The glow disc: a white centre fading to a transparent unit circle.
void logo_ring_build();
void logo_stars_init();
// Moves the stars towards the camera by `step` and draws each as a small glow.
void logo_stars_draw(float step);
