/*
 * Sets up the renderer's state before there is a device, and frees its own memory when it is
 * destroyed. The constructor leaves the device and resource pointers null, sets the default
 * options and creates two texture managers that are given the renderer's address. The window,
 * instance and aspect setters just store a value, so they work without a device. Float colour
 * channels are packed here into the one ARGB word that vertices carry.
 */
#include "engine/renderer.h"

#include "engine/texture_manager.h"

#include <cstdlib>
#include <cstring>

Renderer g_renderer __attribute__((init_priority(200)));
Renderer* g_first_renderer = nullptr;
RenderDevice* g_first_device = nullptr;
uint8_t g_caps_multitexture = 0;
uint8_t g_caps_dot3 = 0;
uint8_t g_caps_ps14 = 0;
uint8_t g_caps_bump_env_map = 0;
uint8_t g_hardware_vertex_processing = 0;

void remember_first_device(RenderDevice* device)
{
    // The first non-null device is kept and later calls change nothing. No reference is added, so
    // the pointer does not keep the device alive.
    if (!g_first_device)
        g_first_device = device;
}

uint8_t colour_byte(float value)
{
    // Channels belong in 0 to 1: 0.5 gives 127 and 1.0 gives 255, but 1.01 gives 257, which wraps
    // to 1 instead of stopping at 255.
    return static_cast<uint8_t>(static_cast<int>(value * 255.0f) & 0xFF);
}

DWORD colour_argb(float r, float g, float b, float a)
{
    // The bytes are widened before they are shifted, since 255 << 24 does not fit a signed int.
    // Red 1, green 0.5, blue 0 and alpha 1 give 0xFFFF7F00.
    return (static_cast<DWORD>(colour_byte(a)) << 24) | (static_cast<DWORD>(colour_byte(r)) << 16) |
           (static_cast<DWORD>(colour_byte(g)) << 8) | colour_byte(b);
}

Renderer::Renderer()
    : current_target(TARGET_BACK_BUFFER), effect_texture_offset(1), stencil(0), target_count(0), light_used{},
      specular(1), lightmap_id_base(0), second_lightmap_id_base(0), frame_vertex_count(0), frame_triangle_count(0),
      base_view(), target_sizes{}, sizes_derived(0), main_textures(nullptr), lightmap_textures(nullptr), batch_count(0),
      batch_buffer(nullptr), current_bump_effect(nullptr), current_horizon_effect(nullptr), effects{}, env_maps_made(0),
      adapter(-1), toggle(0), display_format(D3DFMT_UNKNOWN), target_format(D3DFMT_UNKNOWN),
      target_depth_format(D3DFMT_UNKNOWN), format_16bit(D3DFMT_UNKNOWN), black_texture(nullptr),
      white_texture(nullptr), scratch_textures{}, d3d(nullptr),
      device(nullptr), target_textures{}, target_surfaces{}, target_depth_surfaces{}, target_viewports{},
      back_surface(nullptr), saved_back_surface(nullptr),
      saved_depth_surface(nullptr), back_viewport{}, saved_viewport{}, present_parameters{}, quad_buffer(nullptr),
      line_buffer(nullptr), stage0_op(D3DTOP_MODULATE), stage1_op(D3DTOP_MODULATE), window(nullptr), instance(nullptr),
      width(1024), height(768), aspect_factor(1.0f), projection_distance(768.0f), near_clip(0.1f), far_clip(3000.0f),
      targets_enabled(0), target_size_base(256), lights{}, current_container(nullptr),
      bound_texture_stage0(TEXTURE_NONE),
      bound_texture_stage1(TEXTURE_NONE), chosen_depth_formats{D3DFMT_UNKNOWN, D3DFMT_UNKNOWN}
{
    target_sizes[0] = 128;
    for (int i = 1; i < RENDERER_TARGET_SLOTS; ++i)
        target_sizes[i] = 256;
    set_default_options();
    lightmap_textures = new TextureManager();
    // The address handed over stays right for the renderer's whole life, because a Renderer cannot
    // be copied.
    lightmap_textures->set_renderer(this);
    main_textures = new TextureManager();
    main_textures->set_renderer(this);
}

Renderer::~Renderer()
{
    delete main_textures;
    delete lightmap_textures;
    // Pairs with malloc, not new, so batch_buffer has to be allocated that way; while it is still
    // null this does nothing.
    free(batch_buffer);
}

void Renderer::set_default_options()
{
    static const struct {
        const char* name;
        int value;
    } DEFAULTS[] = {
        {"mm", 1},     {"LM", 1},    {"S1", 1},     {"MLE", 0},   {"RT", 20},     {"EM", 1},
        {"VBL", 1},    {"Z", 1},     {"Screen", 1}, {"Blend", 0}, {"RGB", 0},     {"C", 0},
        {"HVP:e", 1},  {"HVP", 0},   {"HVP:mm", 0}, {"Z:f", 0},   {"T32", 0},     {"Tmm", 0},
        {"Tc", 0},     {"Td", 0},    {"Texture : max width", 256}, {"Bf", 0},     {"Be", 0},
        {"Ba", 0},     {"S2", 1},    {"S3", 0},     {"S4", 0},    {"Md", 1},      {"Me", 1},
        {"LMB", 1},    {"2S", 0},    {"Pixel Shaders 2.0", 0},
    };
    for (const auto& option : DEFAULTS)
        options.set(option.name, option.value);
}

void Renderer::set_window(HWND hwnd)
{
    window = hwnd;
}

void Renderer::set_instance(HINSTANCE hinstance)
{
    instance = hinstance;
}

void Renderer::set_aspect_factor(float factor)
{
    aspect_factor = factor;
}

void Renderer::set_texture_owner(const char* tag)
{
    main_textures->set_owner_tag(tag);
}
