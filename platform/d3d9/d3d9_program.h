// GL programs of the device: the fixed-function vertex and pixel sides
// generated from compact state keys, the caller's GLSL sides wrapped in the
// device prelude, and the cache of linked pairs.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/d3d9/d3d9_types.h"

#define D3D9_MAX_ACTIVE_LIGHTS 8

// Fixed attribute locations of the generated vertex side.
enum D3D9FixedLocation {
    D3D9_LOC_POSITION = 0,
    D3D9_LOC_NORMAL = 1,
    D3D9_LOC_DIFFUSE = 2,
    D3D9_LOC_SPECULAR = 3,
    D3D9_LOC_TEXCOORD0 = 4,  // to 11
    D3D9_LOC_POSITION1 = 12,
    D3D9_LOC_NORMAL1 = 13,
};

struct D3D9VertexKey {
    uint8_t pretransformed;
    uint8_t lighting;
    uint8_t tween;
    uint8_t has_diffuse;
    uint8_t has_specular;
    uint8_t color_vertex;
    uint8_t local_viewer;
    uint8_t normalize_normals;
    uint8_t diffuse_source;
    uint8_t ambient_source;
    uint8_t specular_source;
    uint8_t emissive_source;
    uint8_t light_count;
    uint8_t light_types[D3D9_MAX_ACTIVE_LIGHTS];
    uint8_t texcoord_index[D3D9_MAX_TEXTURE_STAGES];
};

struct D3D9StageKey {
    uint8_t color_op;
    uint8_t color_args[3];  // ARG0, ARG1, ARG2 with their modifiers
    uint8_t alpha_op;
    uint8_t alpha_args[3];
    uint8_t texture_bound;
};

struct D3D9PixelKey {
    uint8_t stage_count;  // stages before the first disabled one
    uint8_t specular_add;
    D3D9StageKey stages[D3D9_MAX_TEXTURE_STAGES];
};

struct D3D9ProgramKey {
    uint64_t vertex_shader;  // 0: the generated vertex side
    uint64_t pixel_shader;   // 0: the generated combiner
    uint8_t flat;
    uint8_t alpha_func;  // D3DCMP_ value of an enabled alpha test, 0 without
    D3D9VertexKey vertex;
    D3D9PixelKey pixel;
};

enum D3D9UniformGroup {
    D3D9_GROUP_VIEWPORT,
    D3D9_GROUP_TRANSFORM,
    D3D9_GROUP_LIGHTS,
    D3D9_GROUP_MATERIAL,
    D3D9_GROUP_PIXEL,
    D3D9_GROUP_VS_CONSTANTS,
    D3D9_GROUP_PS_CONSTANTS,
    D3D9_GROUP_COUNT
};

struct D3D9Program {
    GLuint program = 0;
    GLint viewport = -1;
    GLint world_view_proj = -1;
    GLint world_view = -1;
    GLint normal_matrix = -1;
    GLint tween_factor = -1;
    GLint light_position = -1;
    GLint light_direction = -1;
    GLint light_diffuse = -1;
    GLint light_specular = -1;
    GLint light_ambient = -1;
    GLint light_attenuation = -1;
    GLint light_spot = -1;
    GLint material_diffuse = -1;
    GLint material_ambient = -1;
    GLint material_specular = -1;
    GLint material_emissive = -1;
    GLint material_power = -1;
    GLint global_ambient = -1;
    GLint texture_factor = -1;
    GLint alpha_ref = -1;
    GLint vs_constants = -1;
    GLint ps_constants = -1;
    uint32_t versions[D3D9_GROUP_COUNT] = {};
};

std::string d3d9_vertex_prelude(bool flat);
std::string d3d9_pixel_prelude(bool flat, uint8_t alpha_func);
std::string d3d9_generate_vertex_body(const D3D9VertexKey& key);
std::string d3d9_generate_pixel_body(const D3D9PixelKey& key);

// Compiles one stage; 0 on failure with the log in *log when given.
GLuint d3d9_compile_shader(GLenum stage, const std::string& source, std::string* log);
// Links a vertex and pixel stage and looks up every uniform; program 0 on failure.
D3D9Program d3d9_link_program(GLuint vertex, GLuint pixel);

class D3D9ProgramCache {
public:
    ~D3D9ProgramCache();
    // The program for a key; built with the given sources on first use.
    D3D9Program* find(const D3D9ProgramKey& key);
    D3D9Program* add(const D3D9ProgramKey& key, const std::string& vertex_source,
                     const std::string& pixel_source);
    // Forgets the programs made with a shader that is going away.
    void drop_shader(uint64_t id);
    void clear();
    unsigned linked() const { return m_linked; }

private:
    std::unordered_map<std::string, D3D9Program> m_programs;
    unsigned m_linked = 0;
};
