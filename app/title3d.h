// The main menu's title: the game's name as bevelled chrome 3D text with the
// subtitle smaller beside it, swaying gently.
#pragma once

#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"

constexpr int TITLE_CHROME_TEXTURE = 666;    // bevels and sides
constexpr int TITLE_SUBTITLE_TEXTURE = 667;  // the subtitle's letter faces
constexpr int TITLE_NAME_TEXTURE = 668;      // the name's letter faces: the map's upper half

// A: letter faces with their plain textures; B: bevels and sides, env-mapped.
extern VertexBufferContainer* g_title_containers[2];
extern float g_title_phase;  // sway phase in radians, 0..2 pi

// The textures, then the merged mesh kept as the two containers.
void title3d_build();
// The name and the subtitle as one mesh (the caller owns it); null without
// text to build.
Object3D* title3d_mesh_build();
void title3d_draw();
void title3d_free();

// The title's world matrix at a phase of the sway.
Mat4 title3d_world(float phase);
// The phase after a frame of this frame factor (clamped at 3).
float title3d_next_phase(float phase, float frame_factor);
