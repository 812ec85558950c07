// The one rendering context of the program: it owns the Direct3D 9 device,
// the named options, the texture managers, the secondary render targets, the
// light table and the 2D batch. Every drawing operation goes through it.
#pragma once

#include "engine/core/math3d.h"
#include "engine/option_store.h"
#include "engine/render_device.h"

#include <cstdint>

class TextureManager;
struct TextureMaterial;
struct VertexBufferContainer;
struct ObjectVertex;
struct ObjectFace;
struct Object3D;

constexpr int RENDERER_TARGET_SLOTS = 10;
constexpr int RENDERER_LIGHT_SLOTS = 1024;
constexpr int RENDERER_EFFECT_COUNT = 19;
constexpr int RENDERER_SCRATCH_TEXTURES = 6;
constexpr int BATCH_2D_TRIANGLES = 512;
constexpr int BATCH_2D_VERTICES = BATCH_2D_TRIANGLES * 3;
constexpr int TEXTURE_NONE = -555;
constexpr int TARGET_BACK_BUFFER = 13;

// Indices into Renderer::effects.
enum RendererEffect {
    EFFECT_ENV_MAP_A = 0,
    EFFECT_ENV_MAP_B = 1,
    EFFECT_TWO_TEXTURE_FIRST = 2,   // four of them
    EFFECT_BUMP = 6,
    EFFECT_LIT_BUMP = 7,
    EFFECT_HORIZON = 8,
    EFFECT_SHADOW_FIRST = 9,        // ten of them
};

// One light kept so that it can be sent again after a device reset.
struct LightSlot {
    float position[3];      // point: position; directional: normalised direction
    float colour[3];
    float attenuation;
    float range;
    uint8_t directional;
    int enabled;
    float diffuse[4];
    float saved_diffuse[4];
    float specular[4];
    // Weight of the light in the bump and horizon effects; 0 unless set.
    float strength;
};

// Pre-transformed 2D vertex: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct ScreenVertex {
    float x;
    float y;
    float z;
    float rhw;
    DWORD colour;
    float u;
    float v;
};
static_assert(sizeof(ScreenVertex) == 28);

constexpr DWORD SCREEN_VERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A corner of the quads of draw_quads: a position and its texture coordinates.
struct QuadCorner {
    float x, y, z, u, v;
};

// A float colour channel as a byte: value x 255 truncated, low 8 bits kept.
uint8_t colour_byte(float value);
DWORD colour_argb(float r, float g, float b, float a);

struct Renderer {
    OptionStore options;
    int current_target;
    int effect_texture_offset;
    uint8_t stencil;
    int target_count;
    uint8_t light_used[RENDERER_LIGHT_SLOTS];
    uint8_t specular;
    int lightmap_id_base;
    int second_lightmap_id_base;
    int frame_vertex_count;
    int frame_triangle_count;
    Mat4 base_view;
    int target_sizes[RENDERER_TARGET_SLOTS];
    uint8_t sizes_derived;
    TextureManager* main_textures;
    TextureManager* lightmap_textures;
    RENDER_TWEEN_LAYOUT_FIELD;
    int batch_count;
    ScreenVertex* batch_buffer;
    RenderEffect* current_bump_effect;
    RenderEffect* current_horizon_effect;
    RenderEffect* effects[RENDERER_EFFECT_COUNT];
    uint8_t env_maps_made;
    int adapter;
    int toggle;
    D3DFORMAT display_format;
    D3DFORMAT target_format;
    D3DFORMAT target_depth_format;
    D3DFORMAT format_16bit;
    RenderTexture* black_texture;
    RenderTexture* white_texture;
    RenderTexture* scratch_textures[RENDERER_SCRATCH_TEXTURES];
    RenderD3D* d3d;
    RenderDevice* device;
    RenderTexture* target_textures[RENDERER_TARGET_SLOTS];
    RenderSurface* target_surfaces[RENDERER_TARGET_SLOTS];
    RenderSurface* target_depth_surfaces[RENDERER_TARGET_SLOTS];
    D3DVIEWPORT9 target_viewports[RENDERER_TARGET_SLOTS];
    RenderSurface* back_surface;
    RenderSurface* saved_back_surface;
    RenderSurface* saved_depth_surface;
    D3DVIEWPORT9 back_viewport;
    D3DVIEWPORT9 saved_viewport;
    RenderPresentParameters present_parameters;
    RenderVertexBuffer* quad_buffer;
    RenderVertexBuffer* line_buffer;
    int stage0_op;
    int stage1_op;
    HWND window;
    HINSTANCE instance;
    int width;
    int height;
    float aspect_factor;
    float projection_distance;
    float near_clip;
    float far_clip;
    uint8_t targets_enabled;
    int target_size_base;
    LightSlot lights[RENDERER_LIGHT_SLOTS];
    VertexBufferContainer* current_container;
    int bound_texture_stage0;
    int bound_texture_stage1;
    // Depth-stencil format last chosen for 16-bit and for 32-bit back buffers,
    // kept when a later call finds no candidate.
    D3DFORMAT chosen_depth_formats[2];

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Options and setters.
    void set_default_options();
    void set_window(HWND hwnd);
    void set_instance(HINSTANCE hinstance);
    void set_aspect_factor(float factor);
    void set_texture_owner(const char* tag);

    // Device life and frame cycle.
    int create_device(unsigned w, unsigned h, int colour_mode);
    void reset_screen_mapping();
    bool begin_frame();
    // The device is lost and cannot be reset yet (a full-screen window
    // minimised or behind another): no frame can be drawn until that ends.
    bool device_lost();
    void clear();
    void clear_depth();
    void end_frame();
    void present();
    void free_video();
    void create_builtin_resources();
    void release_builtin_resources();

    // The state switch.
    unsigned set_state(unsigned category, int code);

    // Textures.
    int create_texture(int id, int w, int h, const uint8_t* pixels, int source_width, int source_height, int flags);
    int create_square_texture(int id, int size, const uint8_t* pixels, int source_size, int flags);
    int add_texture(int size, const uint8_t* pixels, int source_size, int flags);
    bool texture_exists(int id) const;
    void delete_texture(int id);
    void delete_all_textures();
    void update_texture_rect(int id, int x, int y, int w, int h, const uint8_t* pixels);
    TextureMaterial* texture_material(int id);
    void free_textures_and_lightmaps();
    void bind_texture(int id);
    void bind_texture_stage1(int id);

    // Transforms.
    void set_perspective();
    void set_projection_off_center(float x, float y, float w, float h, float near_plane, float far_plane,
                                   float scale);
    void set_world(Mat4 m);
    void set_view(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                  float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    void set_view_base(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                       float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    void set_view_matrix(Mat4 m);
    int target_width() const;
    int target_height() const;

    // Lights.
    void set_point_light(int slot, float x, float y, float z, float r, float g, float b, float attenuation,
                         float range);
    void set_directional_light(int slot, float dx, float dy, float dz, float r, float g, float b);
    void enable_light(int slot);
    void disable_light(int slot);
    int nearest_light(float x, float y, float z) const;
    int nearest_other_light(int excluded, float x, float y, float z) const;

    // 2D drawing.
    void draw_quad_2d(float x, float y, float w, float h, float u_left, float v_top, float u_right, float v_bottom,
                      float r, float g, float b);
    void draw_quad_2d_alpha(float x, float y, float w, float h, float u_left, float v_top, float u_right,
                            float v_bottom, float r, float g, float b, float a);
    void flush_2d();
    void draw_line_2d(float x0, float y0, float x1, float y1, float r, float g, float b);
    void draw_line_3d(float x0, float y0, float z0, float x1, float y1, float z1, float r0, float g0, float b0,
                      float r1, float g1, float b1);
    void draw_quad(const ObjectVertex* a, const ObjectVertex* b, const ObjectVertex* c, const ObjectVertex* d,
                   float r, float g, float bl, float alpha);
    // Quads of four corners each, in draw_quad's order, all of one colour: one
    // draw of the same triangles as draw_quad would make quad after quad.
    void draw_quads(const QuadCorner* corners, int quads, float r, float g, float bl, float alpha);
    void draw_triangle(const ObjectFace* face);

    // Screenshots: the back buffer as the next free prefixNNNN.tga
    // (screenshot_save). 0, or -1 when none was saved.
    int save_screenshot(const char* prefix);

    // Containers.
    int draw_current_container();
    int select_techniques();
    // The bump and lit bump effects' part of select_techniques (the bump
    // effect exists), and the horizon effect's part, by each form's rules.
    void select_bump_techniques();
    int select_horizon_technique();
    VertexBufferContainer* build_container(Object3D& object, int flags);
    VertexBufferContainer* build_container_from_object(Object3D& object, int flags);
    void relight_current_container(float alpha, Object3D* object, Mat4 m);
    // The built-in effects told of a device loss or reset, in their fixed order.
    void effects_on_lost_device();
    void effects_on_reset_device();
    void release_effects();

    // Internal helpers shared by the renderer's own files.
    // The states every frame starts from, set on a new or changed device and
    // again after a lost one is reset.
    void apply_device_defaults();
    void choose_display_mode(unsigned w, unsigned h);
    D3DFORMAT choose_depth_format(int colour_mode, D3DFORMAT back_format);
    void read_caps_and_vertex_processing(DWORD* behaviour);
    // The pixel-shader capabilities, read by each form by its own rules.
    void read_shader_caps(const RenderCaps& caps);
    // Device creation steps that differ between the forms: whether a new
    // device (or a re-created one) starts with every light switched off,
    // and whether creation itself maps the screen to the new back buffer.
    void clear_light_switches_on_creation();
    void map_screen_on_creation();
    // Chooses the targets' colour and depth formats, then makes the targets.
    void create_targets();
    // Makes the targets with the formats chosen by create_targets.
    void make_targets();
    void release_targets();
    void release_saved_surfaces();
    void clear_targets();
    void resend_lights();
    void send_light(int slot);
    void select_target(int code);
    bool target_selectable(int code) const;
    void queue_quad_2d(float x, float y, float w, float h, float u_left, float v_top, float u_right, float v_bottom,
                       DWORD colour);
};

extern Renderer* g_first_renderer;
extern RenderDevice* g_first_device;
extern uint8_t g_caps_multitexture;
extern uint8_t g_caps_dot3;
extern uint8_t g_caps_ps14;
extern uint8_t g_caps_bump_env_map;
extern uint8_t g_hardware_vertex_processing;

void remember_first_device(RenderDevice* device);

// The program's renderer. It is constructed ahead of the other static objects
// of the program, so their initialisers may use it, and destroyed after them.
extern Renderer g_renderer;

// Releases a COM pointer when it is set and clears it.
template <typename T>
inline void release_and_clear(T*& pointer)
{
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}
