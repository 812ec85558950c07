// Shared pieces of the container draw paths.
#pragma once

#include "engine/container.h"
#include "engine/renderer.h"

// What one draw of a container reads once and hands to its paths.
struct ContainerDraw {
    Renderer& r;
    VertexBufferContainer& c;
    RenderDevice* device;
    bool replace_at_end;  // "Stencil : Replace at End" (absent counts as on)
    int coord0;           // texture coordinate set of the first texture
    int coord1;
};

// DrawIndexedPrimitive over the whole container, or over one run.
void draw_whole(const ContainerDraw& d);
void draw_run(const ContainerDraw& d, const DrawRun& run);
// Begin, each pass (with the stencil rule on the last one), the draw, End.
void run_effect_loop(const ContainerDraw& d, RenderEffect* effect, const DrawRun* run);
// The groups the "Md" option draws, in order; the count.
int run_groups(const Renderer& r, int groups[2]);
void set_run_blend(const ContainerDraw& d, const DrawRun& run);
// Fetches the texture bound on a stage into the next free scratch slot and
// hands it to the effect parameter.
void hand_over_stage_texture(const ContainerDraw& d, RenderEffect* effect, DWORD stage, const char* name);
void release_scratch_textures(Renderer& r);
// The device material for lit drawing from a texture id's material.
void set_lit_material(Renderer& r, int id);
// The device's transform of that kind (identity when it has none).
D3DXMATRIX device_transform(RenderDevice* device, D3DTRANSFORMSTATETYPE which);
void set_vector(RenderEffect* effect, const char* name, float x, float y, float z, float w);

// The "RT" option value that draws into the stencil shadow target.
constexpr int RT_STENCIL_SHADOW = 19;

// The built-in effect paths: over the whole container (run null) or one run;
// 0, or the failure of an effect that could not be made.
int draw_two_texture(const ContainerDraw& d, const DrawRun* run);
int draw_env_map(const ContainerDraw& d, const DrawRun* run);
int draw_bump_runs(const ContainerDraw& d);
int draw_horizon_runs(const ContainerDraw& d);
// The shadow-volume path; SHADOW_SKIPPED when the object needs no volume.
constexpr int SHADOW_SKIPPED = 1;
int draw_shadow_volume(const ContainerDraw& d);
