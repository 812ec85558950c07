// Vertex-buffer containers: one mesh as the device draws it, in one of ten
// vertex layouts, with optional draw runs per texture, an optional attached
// effect and, with hardware vertex processing, system-memory copies from
// which its buffers are rebuilt after a device reset. Every created container
// is listed in g_container_list so that device loss can reach it.
#pragma once

#include "engine/core/math3d.h"
#include "engine/render_device.h"

#include <cstdint>

struct Renderer;
struct Object3D;
class ShaderScriptCompiler;

enum ContainerFlag : int32_t {
    CONTAINER_POSITION = 0x01,
    CONTAINER_COLOR3 = 0x02,
    CONTAINER_FACE_UV = 0x04,
    CONTAINER_NORMALS = 0x08,
    CONTAINER_COLOR4 = 0x20,
    CONTAINER_UV2 = 0x40,
    CONTAINER_VERTEX_UV = 0x80,
    CONTAINER_TRANSFORMED_POSITIONS = 0x100,
    CONTAINER_UV2_ALT = 0x200,
    CONTAINER_UV3 = 0x400,
    CONTAINER_ENV_MAP = 0x800,
    CONTAINER_SHADOW_VOLUME = 0x1000,
    CONTAINER_SOURCE_VERTICES = 0x2000,
    CONTAINER_HAS_EFFECT = 0x4000,
    CONTAINER_SKINNED = 0x8000,
    CONTAINER_HORIZON_PLAIN = 0x20000,
    CONTAINER_UV4 = 0x40000,
    CONTAINER_EXTRA_STREAMS = 0x80000,
    CONTAINER_STATIC = 0x200000,
};

constexpr int CONTAINER_EFFECT_TEXTURE_NAMES = 8;
constexpr int CONTAINER_EFFECT_TEXTURES = 6;

// Byte offsets of one vertex layout; -1 for an attribute the layout lacks.
struct VertexLayout {
    int stride;
    DWORD fvf;
    int normal;
    int colour;
    int uv[4];
    int blend_weights;
    int blend_indices;
};

// Format code of a set of container flags.
int container_format_for_flags(int32_t flags);
// Layout of a format code (0-9, 32-41); false for other codes.
bool vertex_layout_for_format(int format, VertexLayout* layout);
// Stride of a format code; 0 for codes that name no layout.
int vertex_size_for_format(int format);
// One vertex buffer of a layout (base code 0-9); true when the device made it.
bool create_vertex_buffer(int vertex_count, RenderDevice* device, RenderVertexBuffer** buffer, bool skinned,
                          int base_code, bool hardware, bool dynamic);

// One index range of a container drawn with one texture set.
struct DrawRun {
    int32_t first_index = 0;
    int32_t end_index = 0;
    int32_t lowest_vertex = 0;
    int32_t vertex_limit = -1;
    int16_t base_id = 0;
    int16_t second_id = 0;
    int16_t third_id = 0;
    int16_t fourth_id = 0;
    int16_t group = 0;
    int16_t material = 0;
    DrawRun* next = nullptr;
    DrawRun* previous = nullptr;
};

struct DrawRunList {
    DrawRun* first = nullptr;
    DrawRun* last = nullptr;
    DrawRun* iterator = nullptr;
    int32_t count = 0;
    int32_t cursor_index = -1;
    DrawRun* cursor = nullptr;

    DrawRun* append();
    void clear();
};

struct VertexBufferContainer {
    int32_t flags = 0;
    int32_t vertex_capacity = 0;
    int32_t index_capacity = 0;
    VertexBufferContainer* companion = nullptr;
    int32_t stride = 0;
    uint8_t has_runs = 0;
    int32_t draw_vertex_count = 0;
    int32_t draw_index_count = 0;
    int32_t format = 0;
    DrawRunList runs;
    Object3D* source_object = nullptr;
    Vec3 reference_point;
    int32_t shadow_light = -1;
    float extrusion_length = 0.0f;
    int* source_vertices = nullptr;
    int* source_faces = nullptr;
    ShaderScriptCompiler* compiler = nullptr;
    Renderer* renderer = nullptr;
    const char* effect_texture_names[CONTAINER_EFFECT_TEXTURE_NAMES] = {};
    int32_t bump_lights[3] = {};
    float tween_factor = 0.0f;
    int32_t dynamic = 0;
    RenderEffect* effect = nullptr;
    int32_t effect_texture_count = 0;
    RenderBaseTexture* effect_textures[CONTAINER_EFFECT_TEXTURES] = {};
    uint8_t* locked_vertices = nullptr;
    void* locked_indices = nullptr;
    uint8_t* vertex_copy = nullptr;
    uint16_t* index_copy = nullptr;
    RenderVertexBuffer** streams = nullptr;
    int32_t stream_count = 0;
    RenderVertexBuffer* vertex_buffer = nullptr;
    RenderIndexBuffer* index_buffer = nullptr;
    RenderDevice* device = nullptr;
    // Bytes per index (2 with hardware vertex processing, else 4), fixed at creation.
    int32_t index_bytes = 0;

    VertexBufferContainer() = default;
    ~VertexBufferContainer();
    VertexBufferContainer(const VertexBufferContainer&) = delete;
    VertexBufferContainer& operator=(const VertexBufferContainer&) = delete;

    void set_renderer(Renderer* r);
    void create(int vertex_count, int index_count);
    void create_with_streams(int vertex_count, int index_count, int stream_count);
    void lock_vertices();
    void unlock_vertices();
    void lock_indices();
    void unlock_indices();

    // Writers: only between lock and unlock; an index outside the container
    // or an attribute the layout lacks writes nothing.
    void set_position(int vertex, float x, float y, float z);
    void set_normal(int vertex, float x, float y, float z);
    void set_color3(int vertex, float r, float g, float b);
    void set_color4(int vertex, float r, float g, float b, float a);
    void set_uv0(int vertex, float u, float v);
    void set_uv1(int vertex, float u, float v);
    void set_uv2(int vertex, float u, float v);
    void set_uv3(int vertex, float u, float v);
    void set_blend_weight(int vertex, int k, float weight);
    void set_blend_index(int vertex, int k, uint8_t index);
    void set_triangle(int triangle, int a, int b, int c);

    void fill_from_object(Object3D& object, int32_t fill_flags);
    void build_edge_quads(const Object3D& object, int32_t quad_flags);
    void build_crease_quads(const Object3D& object);
    void build_crease_quads_flags(const Object3D& object, int32_t quad_flags);
    void release();

    // Attached effects and their parameters.
    const char* attach_shader_script(const char* script);
    void set_effect_view_projection(const char* name);
    void set_effect_world(const char* name);
    void set_effect_vector(const char* name, float x, float y, float z);
    void set_effect_scalar(const char* name, float a);
    void set_effect_texture_name(const char* name, int entry);
    void clear_effect_texture_names();
    void bind_effect_texture(const char* name, int id);
    void bind_effect_lightmap(const char* name, int id);
    void release_effect_textures();

    // Per-frame vertex updates from an object.
    void fill_sphere_mapped(Object3D& object);
    void update_env_map(Mat4 m, Object3D& object);
    void update_env_map_scaled(Mat4 m, Object3D& object, float t);
    void update_env_map_blended(Mat4 m, Object3D& object, float w);
    void morph(const Object3D& a, const Object3D& b, float t);

private:
    uint8_t* attribute(int vertex, int offset, uint8_t** copy);
    void write_floats(int vertex, int offset, const float* values, int count);
    void hand_texture_to_effect(const char* name);
    void write_env_map(const Mat4& m, Object3D& object, float scale, float weight);
};

struct ContainerNode {
    VertexBufferContainer* container = nullptr;
    ContainerNode* next = nullptr;
    ContainerNode* previous = nullptr;
};

// Every created container, in creation order. The list owns its nodes only.
struct ContainerList {
    ContainerNode* first = nullptr;
    ContainerNode* last = nullptr;
    ContainerNode* iterator = nullptr;
    int32_t count = 0;
    int32_t cursor_index = -1;

    ~ContainerList();

    void add(VertexBufferContainer* container);
    void remove(VertexBufferContainer* container);
    ContainerNode* append_node();
    bool contains(const VertexBufferContainer* container) const;
    void on_lost_device(RenderDevice* device);
    void on_reset_device(RenderDevice* device);
    void release_buffers(RenderDevice* device);
    void restore_buffers(RenderDevice* device);
    // Unlinks every container of the device and forgets its device, so that
    // a later release does not reach a device that is gone.
    void remove_device(RenderDevice* device);

private:
    void unlink(ContainerNode* node);
};

extern ContainerList g_container_list;
