// One frame of the device kept at the GL level: transform feedback catches
// what each draw's vertex stage puts out, the GL states are read back, and
// every texture the frame reads or draws into is copied once before its
// first use.
#include "platform/d3d9/d3d9_frame_capture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/d3d9/d3d9_clear_area.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/d3d9_frame_capture_hooks.h"

bool g_d3d9_capturing = false;

namespace {

bool g_armed = false;
bool g_done = false;
D3D9CapturedFrame g_frame;

// The transform feedback objects of the draw in progress.
struct Feedback {
    GLuint buffer = 0;
    GLuint query = 0;
    size_t capacity = 0;
    bool active = false;
} g_feedback;

constexpr int FLOATS_PER_VERTEX = sizeof(D3D9CapturedVertex) / sizeof(float);

const char* const VARYINGS[] = {"gl_Position", "oD0", "oD1", "oT0", "oT1", "oT2", "oT3", "oT4", "oT5", "oT6", "oT7"};

// Copies every level of a texture the first time the frame meets it; the
// binding of unit 0 is left as it was.
void keep_texture(GLuint texture)
{
    if (texture == 0 || g_frame.textures.count(texture))
        return;
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    D3D9CapturedTexture& image = g_frame.textures[texture];
    GLint compressed = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &image.internal_format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    if (compressed)
        image.internal_format = GL_RGBA8;  // decoded texels are what sampling sees
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, image.swizzle);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &image.max_level);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint level = 0; level <= std::min(image.max_level, 15); ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width <= 0 || height <= 0)
            break;
        image.widths.push_back(width);
        image.heights.push_back(height);
        image.levels.emplace_back((size_t)width * height * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, image.levels.back().data());
    }
    image.max_level = (GLint)image.levels.size() - 1;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    glActiveTexture((GLenum)active);
}

D3D9CapturedTarget target_of(const D3D9Surface* color, const D3D9Surface* depth)
{
    D3D9CapturedTarget target;
    if (color) {
        target.color = color->gl_texture();
        target.level = (GLint)color->level();
        target.width = (int)color->width();
        target.height = (int)color->height();
        keep_texture(target.color);
    }
    if (depth) {
        const D3D9FormatInfo* info = d3d9_format_info(depth->format());
        target.depth = depth->gl_renderbuffer();
        target.depth_format = info->internal_format;
        target.stencil = info->stencil;
    }
    return target;
}

void read_states(D3D9CapturedStates& s)
{
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blend_src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blend_dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blend_src_alpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blend_dst_alpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blend_equation_rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blend_equation_alpha);
    glGetFloatv(GL_BLEND_COLOR, s.blend_color);
    s.depth_test = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depth_func);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depth_write);
    s.cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cull_face);
    s.stencil_test = glIsEnabled(GL_STENCIL_TEST);
    const GLenum stencil_names[2][7] = {
        {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_WRITEMASK, GL_STENCIL_FAIL,
         GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS},
        {GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_WRITEMASK,
         GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS}};
    for (int face = 0; face < 2; ++face) {
        GLint* out[7] = {&s.stencil_func[face], &s.stencil_ref[face],   &s.stencil_mask[face], &s.stencil_write[face],
                         &s.stencil_fail[face], &s.stencil_zfail[face], &s.stencil_pass[face]};
        for (int i = 0; i < 7; ++i)
            glGetIntegerv(stencil_names[face][i], out[i]);
    }
    glGetBooleanv(GL_COLOR_WRITEMASK, s.color_write);
    GLint polygon_mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
    s.polygon_mode = polygon_mode[0];
    s.polygon_offset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.offset_factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.offset_units);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_DEPTH_RANGE, s.depth_range);
}

void read_sampler(GLuint sampler, GLuint texture, D3D9CapturedSampler& out)
{
    out.texture = texture;
    keep_texture(texture);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_MIN_FILTER, &out.min_filter);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &out.mag_filter);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &out.wrap_s);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_T, &out.wrap_t);
    glGetSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, out.border);
    glGetSamplerParameterfv(sampler, GL_TEXTURE_MIN_LOD, &out.min_lod);
    glGetSamplerParameterfv(sampler, GL_TEXTURE_LOD_BIAS, &out.lod_bias);
}

void color_floats(D3DCOLOR color, float out[4])
{
    out[0] = ((color >> 16) & 0xff) / 255.0f;
    out[1] = ((color >> 8) & 0xff) / 255.0f;
    out[2] = (color & 0xff) / 255.0f;
    out[3] = (color >> 24) / 255.0f;
}

// The primitive kind transform feedback records for a draw mode, and how
// many vertices it writes for `vertices` drawn.
GLenum feedback_mode(GLenum mode, GLsizei vertices, size_t& written)
{
    size_t n = (size_t)std::max<GLsizei>(vertices, 0);
    switch (mode) {
    case GL_POINTS: written = n; return GL_POINTS;
    case GL_LINES: written = n / 2 * 2; return GL_LINES;
    case GL_LINE_STRIP: written = n > 1 ? (n - 1) * 2 : 0; return GL_LINES;
    case GL_TRIANGLES: written = n / 3 * 3; return GL_TRIANGLES;
    default: written = n > 2 ? (n - 2) * 3 : 0; return GL_TRIANGLES;  // strips and fans
    }
}

}  // namespace

void d3d9_frame_capture_prepare_link(GLuint program)
{
    if (g_armed)
        glTransformFeedbackVaryings(program, (GLsizei)(sizeof VARYINGS / sizeof VARYINGS[0]), VARYINGS,
                                    GL_INTERLEAVED_ATTRIBS);
}

void d3d9_frame_capture_arm(bool on) { g_armed = on; }

void d3d9_frame_capture_start()
{
    g_frame = D3D9CapturedFrame();
    g_done = false;
    g_feedback = Feedback();  // made afresh in the context of this frame
    g_d3d9_capturing = true;
}

bool d3d9_frame_capture_done() { return g_done; }

D3D9CapturedFrame d3d9_frame_capture_take()
{
    g_d3d9_capturing = false;
    D3D9CapturedFrame frame = g_done ? std::move(g_frame) : D3D9CapturedFrame();
    g_frame = D3D9CapturedFrame();
    g_done = false;
    return frame;
}

void D3D9FrameCapture::draw_begin(D3D9Device& d, GLenum mode, GLsizei vertices)
{
    GLint varyings = 0;
    glGetProgramiv(d.m_program->program, GL_TRANSFORM_FEEDBACK_VARYINGS, &varyings);
    if (varyings == 0)
        return;  // linked before the capture was armed
    D3D9CapturedCommand command;
    command.target = target_of(d.m_render_target, d.m_depth_stencil);
    read_states(command.states);
    const DWORD* rs = d.m_render_states;
    command.flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    DWORD alpha_func = rs[D3DRS_ALPHAFUNC];
    if (rs[D3DRS_ALPHATESTENABLE] && alpha_func >= D3DCMP_NEVER && alpha_func < D3DCMP_ALWAYS)
        command.alpha_func = (uint8_t)alpha_func;
    command.alpha_ref = (float)(rs[D3DRS_ALPHAREF] & 0xff);
    color_floats(rs[D3DRS_TEXTUREFACTOR], command.texture_factor);
    if (d.m_pixel_shader) {
        command.pixel_shader = d.m_pixel_shader->id();
        g_frame.pixel_shaders[command.pixel_shader] = d.m_pixel_shader->body();
        memcpy(command.pixel_constants, d.m_ps_constants, sizeof command.pixel_constants);
        command.sampler_count = D3D9_MAX_TEXTURE_STAGES;
    } else {
        d.build_pixel_key(command.pixel);
        command.sampler_count = command.pixel.stage_count;
    }
    for (int i = 0; i < command.sampler_count; ++i)
        read_sampler(d.m_samplers[i], d.m_bound_textures[i], command.samplers[i]);

    size_t written = 0;
    GLenum primitive = feedback_mode(mode, vertices, written);
    command.mode = primitive;
    command.first = (uint32_t)g_frame.vertices.size();
    command.count = (uint32_t)written;
    g_frame.commands.push_back(command);
    if (!g_feedback.buffer) {
        glGenBuffers(1, &g_feedback.buffer);
        glGenQueries(1, &g_feedback.query);
    }
    size_t bytes = std::max<size_t>(written, 1) * sizeof(D3D9CapturedVertex);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, g_feedback.buffer);
    if (bytes > g_feedback.capacity) {
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, (GLsizeiptr)bytes, nullptr, GL_STREAM_READ);
        g_feedback.capacity = bytes;
    }
    glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, g_feedback.query);
    glBeginTransformFeedback(primitive);
    g_feedback.active = true;
}

void D3D9FrameCapture::draw_end()
{
    if (!g_feedback.active)
        return;
    g_feedback.active = false;
    glEndTransformFeedback();
    glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
    GLuint primitives = 0;
    glGetQueryObjectuiv(g_feedback.query, GL_QUERY_RESULT, &primitives);
    D3D9CapturedCommand& command = g_frame.commands.back();
    const uint32_t per = command.mode == GL_TRIANGLES ? 3 : command.mode == GL_LINES ? 2 : 1;
    command.count = std::min(command.count, primitives * per);
    std::vector<float> data((size_t)command.count * FLOATS_PER_VERTEX);
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, (GLsizeiptr)(data.size() * sizeof(float)), data.data());
    size_t start = g_frame.vertices.size();
    g_frame.vertices.resize(start + command.count);
    memcpy(g_frame.vertices.data() + start, data.data(), data.size() * sizeof(float));
}

void D3D9FrameCapture::clear(D3D9Device& d, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                             DWORD stencil)
{
    D3D9CapturedCommand command;
    command.clear = true;
    command.target = target_of(d.m_render_target, d.m_depth_stencil);
    if (flags & D3DCLEAR_TARGET) {
        command.clear_mask |= GL_COLOR_BUFFER_BIT;
        color_floats(color, command.clear_color);
        if (!d3d9_format_info(d.m_render_target->format())->has_alpha)
            command.clear_color[3] = 1.0f;
    }
    if (flags & D3DCLEAR_ZBUFFER)
        command.clear_mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        command.clear_mask |= GL_STENCIL_BUFFER_BIT;
    command.clear_depth = std::clamp(z, 0.0f, 1.0f);
    command.clear_stencil = (GLint)stencil;
    const D3D9ClearArea area =
        d3d9_clear_area(d.m_viewport, (UINT)command.target.width, (UINT)command.target.height, count, rects);
    for (const D3DRECT& r : area.rects)
        command.clear_rects.push_back({(GLint)r.x1, (GLint)r.y1, (GLint)(r.x2 - r.x1), (GLint)(r.y2 - r.y1)});
    if (area.whole || !command.clear_rects.empty())
        g_frame.commands.push_back(std::move(command));
}

void D3D9FrameCapture::present(D3D9Device& d, const RECT& area, int drawable_width, int drawable_height)
{
    g_frame.back_buffer = target_of(d.m_back_buffer, nullptr);
    g_frame.present_area[0] = (int)area.left;
    g_frame.present_area[1] = (int)area.top;
    g_frame.present_area[2] = (int)area.right;
    g_frame.present_area[3] = (int)area.bottom;
    g_frame.drawable_width = drawable_width;
    g_frame.drawable_height = drawable_height;
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, g_frame.back_buffer.color);
    g_frame.back_buffer_pixels.resize((size_t)g_frame.back_buffer.width * g_frame.back_buffer.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, g_frame.back_buffer_pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    glActiveTexture((GLenum)active);
    g_d3d9_capturing = false;
    g_done = true;
}
