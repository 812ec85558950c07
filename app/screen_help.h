// The help page: the help lines of the current language as a scrolling page
// whose marked lines show titles, sub-titles, rotating capsules and gems.
#pragma once

#include "engine/container.h"
#include "engine/mesh/object3d.h"

constexpr int HELP_BONUS_TEXTURES = 280;  // 280 + k - 1: data/gfx/bonus/bonus<k>.png, k = 1..18
constexpr int HELP_MALUS_TEXTURES = 86;   // 86 + k - 1: data/gfx/malus/malus<k>.png, k = 1..13
constexpr int HELP_GEM_TEXTURES = 65;     // 65 + k - 1: data/gfx/gems/gems<k>.png, k = 1..5
constexpr int HELP_BONUS_PICTURES = 18;
constexpr int HELP_MALUS_PICTURES = 13;
constexpr int HELP_GEM_PICTURES = 5;

enum HelpModel { HELP_MODEL_GEM = 0, HELP_MODEL_BONUS = 1, HELP_MODEL_MALUS = 2, HELP_MODEL_COUNT = 3 };

extern float g_help_scroll;        // pixels from the top of the page
extern float g_help_scroll_speed;  // pixels per frame
extern Object3D* g_help_meshes[HELP_MODEL_COUNT];
extern VertexBufferContainer g_help_containers[HELP_MODEL_COUNT];

// The three capsule meshes with their containers and the 36 textures.
void help_models_load();
void help_models_free();

// One frame of the help page; back, the right button or Escape return to
// the main menu.
void screen_help();
