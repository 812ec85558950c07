// Values the play screen's and the editor's drawing share.
#pragma once

constexpr int REFLECTION_TEXTURE = 8; // the shine band over bricks and models
constexpr int PHONG_TEXTURE = 103;    // the highlight map of lit models
constexpr int BORDER_TEXTURE = 104;   // the level's border picture
constexpr float FIELD_Z = 2.5f;       // depth of the play field in front of the camera
constexpr float SHADOW_OFFSET = 0.02f;  // how far down and right a shadow falls from what casts it
