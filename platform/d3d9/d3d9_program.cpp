#include "platform/d3d9/d3d9_program.h"

#include "platform/d3d9/d3d9_frame_capture_hooks.h"

#include <cstring>
#include <vector>

namespace {

const char* varying_qualifier(bool flat) { return flat ? "flat " : ""; }

std::string key_bytes(const D3D9ProgramKey& key)
{
    return std::string(reinterpret_cast<const char*>(&key), sizeof key);
}

GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

}  // namespace

std::string d3d9_vertex_prelude(bool flat)
{
    std::string text = "#version 330 core\n";
    text += "uniform vec4 c[96];\n";
    text += "uniform vec4 d3d_viewport;\n";
    text += std::string(varying_qualifier(flat)) + "out vec4 oD0;\n";
    text += std::string(varying_qualifier(flat)) + "out vec4 oD1;\n";
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i)
        text += "out vec4 oT" + std::to_string(i) + ";\n";
    // Direct3D clip space to GL: rows are stored top first, so y turns over;
    // pixel centres sit on integers (half a pixel right and down of GL's);
    // depth runs over [0, w] instead of [-w, w].
    text += "void d3d_set_position(vec4 pos) {\n"
            "  gl_Position = vec4(pos.x + pos.w / d3d_viewport.z, -pos.y + pos.w / d3d_viewport.w,\n"
            "                     2.0 * pos.z - pos.w, pos.w);\n"
            "}\n";
    return text;
}

std::string d3d9_pixel_prelude(bool flat, uint8_t alpha_func)
{
    std::string text = "#version 330 core\n";
    text += std::string(varying_qualifier(flat)) + "in vec4 oD0;\n";
    text += std::string(varying_qualifier(flat)) + "in vec4 oD1;\n";
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i)
        text += "in vec4 oT" + std::to_string(i) + ";\n";
    text += "uniform vec4 cp[8];\n";
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i)
        text += "uniform sampler2D s" + std::to_string(i) + ";\n";
    text += "uniform float d3d_alpha_ref;\n"
            "layout(location = 0) out vec4 d3d_frag_color;\n"
            "void d3d_write_color(vec4 color) {\n";
    // The alpha test compares the 8-bit alpha with the reference.
    const char* compare = nullptr;
    switch (alpha_func) {
    case D3DCMP_NEVER: compare = "false"; break;
    case D3DCMP_LESS: compare = "a < d3d_alpha_ref"; break;
    case D3DCMP_EQUAL: compare = "a == d3d_alpha_ref"; break;
    case D3DCMP_LESSEQUAL: compare = "a <= d3d_alpha_ref"; break;
    case D3DCMP_GREATER: compare = "a > d3d_alpha_ref"; break;
    case D3DCMP_NOTEQUAL: compare = "a != d3d_alpha_ref"; break;
    case D3DCMP_GREATEREQUAL: compare = "a >= d3d_alpha_ref"; break;
    default: break;
    }
    if (compare)
        text += "  float a = floor(clamp(color.a, 0.0, 1.0) * 255.0 + 0.5);\n"
                "  if (!(" + std::string(compare) + ")) discard;\n";
    text += "  d3d_frag_color = color;\n"
            "}\n";
    return text;
}

GLuint d3d9_compile_shader(GLenum stage, const std::string& source, std::string* log)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint length = 0;
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            std::vector<char> buffer((size_t)length + 1, 0);
            glGetShaderInfoLog(shader, length, nullptr, buffer.data());
            *log = buffer.data();
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

D3D9Program d3d9_link_program(GLuint vertex, GLuint pixel)
{
    D3D9Program result;
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    d3d9_frame_capture_prepare_link(program);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return result;
    }
    result.program = program;
    result.viewport = uniform(program, "d3d_viewport");
    result.world_view_proj = uniform(program, "d3d_world_view_proj");
    result.world_view = uniform(program, "d3d_world_view");
    result.normal_matrix = uniform(program, "d3d_normal_matrix");
    result.tween_factor = uniform(program, "d3d_tween_factor");
    result.light_position = uniform(program, "d3d_light_position");
    result.light_direction = uniform(program, "d3d_light_direction");
    result.light_diffuse = uniform(program, "d3d_light_diffuse");
    result.light_specular = uniform(program, "d3d_light_specular");
    result.light_ambient = uniform(program, "d3d_light_ambient");
    result.light_attenuation = uniform(program, "d3d_light_attenuation");
    result.light_spot = uniform(program, "d3d_light_spot");
    result.material_diffuse = uniform(program, "d3d_material_diffuse");
    result.material_ambient = uniform(program, "d3d_material_ambient");
    result.material_specular = uniform(program, "d3d_material_specular");
    result.material_emissive = uniform(program, "d3d_material_emissive");
    result.material_power = uniform(program, "d3d_material_power");
    result.global_ambient = uniform(program, "d3d_global_ambient");
    result.texture_factor = uniform(program, "d3d_texture_factor");
    result.alpha_ref = uniform(program, "d3d_alpha_ref");
    result.vs_constants = uniform(program, "c");
    result.ps_constants = uniform(program, "cp");
    glUseProgram(program);
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i) {
        const char name[3] = {'s', (char)('0' + i), 0};
        GLint location = uniform(program, name);
        if (location >= 0)
            glUniform1i(location, i);
    }
    return result;
}

D3D9ProgramCache::~D3D9ProgramCache() { clear(); }

D3D9Program* D3D9ProgramCache::find(const D3D9ProgramKey& key)
{
    auto it = m_programs.find(key_bytes(key));
    return it == m_programs.end() ? nullptr : &it->second;
}

D3D9Program* D3D9ProgramCache::add(const D3D9ProgramKey& key, const std::string& vertex_source,
                                   const std::string& pixel_source)
{
    GLuint vertex = d3d9_compile_shader(GL_VERTEX_SHADER, vertex_source, nullptr);
    GLuint pixel = d3d9_compile_shader(GL_FRAGMENT_SHADER, pixel_source, nullptr);
    D3D9Program program;
    if (vertex && pixel)
        program = d3d9_link_program(vertex, pixel);
    if (vertex)
        glDeleteShader(vertex);
    if (pixel)
        glDeleteShader(pixel);
    // A failed pair is kept too (program 0) so that it is not built again.
    if (program.program)
        ++m_linked;
    return &(m_programs[key_bytes(key)] = program);
}

void D3D9ProgramCache::drop_shader(uint64_t id)
{
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        D3D9ProgramKey key;
        memcpy(&key, it->first.data(), sizeof key);
        if (key.vertex_shader == id || key.pixel_shader == id) {
            if (it->second.program)
                glDeleteProgram(it->second.program);
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
}

void D3D9ProgramCache::clear()
{
    for (auto& entry : m_programs)
        if (entry.second.program)
            glDeleteProgram(entry.second.program);
    m_programs.clear();
}
