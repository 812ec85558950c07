/*
 * Turns a captured frame into GL objects and a list of steps, then plays that list back as often
 * as asked. build must succeed first: it uploads textures and vertices, picks a hand-written
 * program for each draw and merges neighbouring draws into m_steps. draw_frame and count_pixels
 * both send the steps through run, which compares each one with what the previous step left
 * applied and calls GL on a difference. That memory lives in the object, so other code changing
 * the same GL state between calls would make run skip calls it needs. The same context must be
 * current throughout, destruction included.
 */
#include "bench/parity/floor_replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The positions go to gl_Position untouched, so the vertex buffer has to hold clip-space
// coordinates already. uv carries two coordinate pairs: xy for the first texture and zw for the
// second.
const char* const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec4 uv;
out vec4 v_color;
out vec4 v_uv;
void main() {
  gl_Position = position;
  v_color = color;
  v_uv = uv;
}
)";

// Put in front of each pixel body by link, so the bodies share these names. s0 and s1 are tied to
// texture units 0 and 1 there.
const char* const PIXEL_HEADER = R"(#version 330 core
in vec4 v_color;
in vec4 v_uv;
uniform sampler2D s0;
uniform sampler2D s1;
layout(location = 0) out vec4 color;
)";

// One per pixel combination the frames use, in the order of the Program enumeration.
const char* const PIXEL_BODIES[] = {
    // The colour alone (no texture, or a stage without one, which reads white).
    "void main() { color = v_color; }\n",
    // Texture times colour.
    "void main() { color = texture(s0, v_uv.xy) * v_color; }\n",
    // Texture times colour, the colour's alpha.
    "void main() { color = vec4(texture(s0, v_uv.xy).rgb * v_color.rgb, v_color.a); }\n",
    // Texture times colour, then a second texture added signed; alphas multiplied.
    "void main() {\n"
    "  vec4 c = texture(s0, v_uv.xy) * v_color;\n"
    "  vec4 t = texture(s1, v_uv.zw);\n"
    "  color = vec4(clamp(c.rgb + t.rgb - 0.5, 0.0, 1.0), t.a * c.a);\n"
    "}\n",
};

// The compile status is not read here: a shader that failed to compile makes the program fail to
// link, and link reports that.
GLuint compile(GLenum stage, const std::string& text)
{
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Builds one program from the shared vertex shader and the given pixel body, and returns 0 if it
// does not link. build turns that 0 into its error text.
GLuint link(const std::string& pixel_body)
{
    GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint pixel = compile(GL_FRAGMENT_SHADER, std::string(PIXEL_HEADER) + pixel_body);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    // An attached shader is only marked by this call and goes away with the program, so deleting
    // both here leaves nothing further to track.
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    // glUniform1i acts on the program in use, so it has to be made current first. A body that does
    // not use a sampler gives location -1, which GL ignores, so the same two calls serve every
    // body.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "s0"), 0);
    glUniform1i(glGetUniformLocation(program, "s1"), 1);
    return program;
}

bool is_arg(uint8_t arg, uint8_t a, uint8_t b) { return arg == a || arg == b; }

// Stage 0's colour operation multiplies the texture by the diffuse colour.
bool texture_times_diffuse(const D3D9StageKey& s, uint8_t op, const uint8_t* args)
{
    // Multiplication commutes, so the texture may be either argument. D3DTA_CURRENT is accepted
    // beside D3DTA_DIFFUSE because at stage 0 the two mean the same colour. The arguments are read
    // at indices 1 and 2, matching the D3DTA_ argument numbers.
    return s.texture_bound && op == D3DTOP_MODULATE &&
           ((args[1] == D3DTA_TEXTURE && is_arg(args[2], D3DTA_DIFFUSE, D3DTA_CURRENT)) ||
            (args[2] == D3DTA_TEXTURE && is_arg(args[1], D3DTA_DIFFUSE, D3DTA_CURRENT)));
}

// The hand-written program drawing what a captured draw's pixel stage
// computes; -1 for a combination none of them draws.
int program_for(const D3D9CapturedCommand& c)
{
    const D3D9PixelKey& p = c.pixel;
    // None of the bodies has a shader of the game's own, an alpha test, flat shading or added
    // specular, so a draw with one of these is refused rather than drawn differently.
    if (c.pixel_shader || c.alpha_func || c.flat || p.specular_add)
        return -1;
    if (p.stage_count == 0)
        return 0;
    const D3D9StageKey& s0 = p.stages[0];
    // A stage without a texture reads white: MODULATE keeps the diffuse colour.
    if (p.stage_count == 1 && !s0.texture_bound && s0.color_op == D3DTOP_MODULATE &&
        (s0.alpha_op == D3DTOP_MODULATE || s0.alpha_op == D3DTOP_DISABLE))
        return 0;
    // From here on every remaining program multiplies the first texture by the diffuse colour, so
    // any other colour operation ends the search.
    if (!texture_times_diffuse(s0, s0.color_op, s0.color_args))
        return -1;
    // With the colour settled, the alpha operation chooses between programs 1 and 2: texture alpha
    // 0.5 and diffuse alpha 0.5 give 0.25 when modulated, but 0.5 when the diffuse alpha is
    // selected. An alpha operation that is neither gives -1.
    bool alpha_modulated = texture_times_diffuse(s0, s0.alpha_op, s0.alpha_args);
    bool alpha_diffuse = (s0.alpha_op == D3DTOP_SELECTARG2 && is_arg(s0.alpha_args[2], D3DTA_DIFFUSE, D3DTA_CURRENT)) ||
                         (s0.alpha_op == D3DTOP_SELECTARG1 && is_arg(s0.alpha_args[1], D3DTA_DIFFUSE, D3DTA_CURRENT));
    if (p.stage_count == 1)
        return alpha_modulated ? 1 : alpha_diffuse ? 2 : -1;
    // D3DTOP_ADDSIGNED is the sum of both arguments minus 0.5, which program 3 writes out with a
    // clamp: 0.7 and 0.6 give 0.8. The second stage is matched in one argument order only, texture
    // then current, and a third stage is refused.
    const D3D9StageKey& s1 = p.stages[1];
    if (p.stage_count == 2 && alpha_modulated && s1.texture_bound && s1.color_op == D3DTOP_ADDSIGNED &&
        s1.color_args[1] == D3DTA_TEXTURE && s1.color_args[2] == D3DTA_CURRENT && s1.alpha_op == D3DTOP_MODULATE &&
        s1.alpha_args[1] == D3DTA_TEXTURE && s1.alpha_args[2] == D3DTA_CURRENT)
        return 3;
    return -1;
}

std::string describe(const D3D9CapturedCommand& c)
{
    char text[160];
    const D3D9StageKey& s = c.pixel.stages[0];
    std::snprintf(text, sizeof text, "stages %d (colour op %d, alpha op %d), pixel shader %llu, alpha test %d, flat %d",
                  c.pixel.stage_count, s.color_op, s.alpha_op, (unsigned long long)c.pixel_shader, c.alpha_func,
                  c.flat);
    return text;
}

void set_enabled(GLenum cap, GLboolean on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

}  // namespace

// Needs the replay's context to be current. GL ignores the name 0 in these calls, so a replay
// whose build stopped early can be destroyed as well, with whatever it had made by then.
FloorReplay::~FloorReplay()
{
    for (GLuint program : m_programs)
        glDeleteProgram(program);
    for (auto& [name, texture] : m_textures)
        glDeleteTextures(1, &texture);
    for (auto& [name, renderbuffer] : m_renderbuffers)
        glDeleteRenderbuffers(1, &renderbuffer);
    for (auto& [key, framebuffer] : m_framebuffers)
        glDeleteFramebuffers(1, &framebuffer);
    for (auto& [key, sampler] : m_samplers)
        glDeleteSamplers(1, &sampler);
    glDeleteFramebuffers(1, &m_read_framebuffer);
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
}

// Returns one framebuffer per colour texture, mip level and depth buffer, making it at first use.
// The colour texture must already be in m_textures, which is why build uploads the textures before
// it walks the commands. Making one binds it for both drawing and reading.
GLuint FloorReplay::framebuffer_for(const D3D9CapturedTarget& target)
{
    auto key = std::make_tuple(target.color, target.level, target.depth);
    auto found = m_framebuffers.find(key);
    if (found != m_framebuffers.end())
        return found->second;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textures[target.color], target.level);
    if (target.depth) {
        // Keyed by the captured name alone, so framebuffers with different colour textures but the
        // same depth buffer share one renderbuffer, and depth written through one is seen through
        // the other. The first target to name it sets its format and size.
        GLuint& renderbuffer = m_renderbuffers[target.depth];
        if (!renderbuffer) {
            glGenRenderbuffers(1, &renderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, target.depth_format, target.width, target.height);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, target.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, renderbuffer);
    }
    m_framebuffers[key] = framebuffer;
    return framebuffer;
}

GLuint FloorReplay::sampler_for(const D3D9CapturedSampler& s)
{
    // The key lists every value set on the sampler below, so equal settings share one object and
    // run can skip the rebind. The GL enumerants survive the conversion exactly, since a float
    // holds whole numbers up to 16777216.
    std::vector<float> key = {float(s.min_filter), float(s.mag_filter), float(s.wrap_s), float(s.wrap_t),
                              s.border[0],         s.border[1],         s.border[2],     s.border[3],
                              s.min_lod,           s.lod_bias};
    // The lookup inserts 0 for a new key, and 0 means not made yet. The reference writes the new
    // name straight into the map.
    GLuint& sampler = m_samplers[key];
    if (!sampler) {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, s.min_filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, s.mag_filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, s.wrap_s);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, s.wrap_t);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, s.border);
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, s.min_lod);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, s.lod_bias);
    }
    return sampler;
}

// Meant to be called once on a fresh object, as it appends to m_steps and overwrites the names it
// holds. It returns an empty string on success; on an error the steps are incomplete and must not
// be drawn.
std::string FloorReplay::build(const D3D9CapturedFrame& frame)
{
    if (frame.commands.empty() || frame.back_buffer_pixels.empty())
        return "no frame was captured";
    for (int i = 0; i < PROGRAM_COUNT; ++i)
        if (!(m_programs[i] = link(PIXEL_BODIES[i])))
            return "a hand-written program did not link";
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const auto& [name, image] : frame.textures) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        for (size_t level = 0; level < image.levels.size(); ++level)
            glTexImage2D(GL_TEXTURE_2D, (GLint)level, image.internal_format, image.widths[level], image.heights[level],
                         0, GL_RGBA, GL_UNSIGNED_BYTE, image.levels[level].data());
        // GL's default expects mip levels down to 1x1 under a mipmapping filter. Without this
        // limit a texture captured with a shorter chain would be incomplete and would not sample
        // its image.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, image.max_level);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, image.swizzle);
        m_textures[name] = texture;
    }
    // One vertex buffer: position, colour, the two texture coordinates.
    std::vector<float> vertices;
    // Twelve floats a vertex: four each for position, colour and the two coordinate pairs.
    vertices.reserve(frame.vertices.size() * 12);
    for (const D3D9CapturedVertex& v : frame.vertices) {
        vertices.insert(vertices.end(), v.position, v.position + 4);
        vertices.insert(vertices.end(), v.diffuse, v.diffuse + 4);
        vertices.insert(vertices.end(), {v.texcoord[0][0], v.texcoord[0][1], v.texcoord[1][0], v.texcoord[1][1]});
    }
    // As the captured draws ran: transform feedback wrote each triangle from its first-vertex-convention start.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // The core profile needs a vertex array bound before attributes are set. It remembers the
    // buffer and the layout, so drawing later only has to bind m_vao.
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(i);
        // The stride is 48 bytes, and the attributes start at bytes 0, 16 and 32.
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float), (const void*)(uintptr_t)(i * 4 * sizeof(float)));
    }
    for (const D3D9CapturedCommand& c : frame.commands) {
        Step step;
        step.framebuffer = framebuffer_for(c.target);
        // A clear is stored as a step of its own, and since the merge below refuses to extend a
        // clear, draws on either side of it stay apart and in order.
        if (c.clear) {
            step.clear = true;
            step.clear_mask = c.clear_mask;
            memcpy(step.clear_color, c.clear_color, sizeof step.clear_color);
            step.clear_depth = c.clear_depth;
            step.clear_stencil = c.clear_stencil;
            step.clear_rects = c.clear_rects;
            m_steps.push_back(step);
            continue;
        }
        if (c.count == 0)
            continue;
        if (c.mode != GL_TRIANGLES)
            return "a draw of other primitives than triangles";
        step.program = program_for(c);
        if (step.program < 0)
            return "no hand-written program for the combination " + describe(c);
        step.states = c.states;
        // Units the program does not use keep texture 0, which run takes as nothing to bind.
        int units = step.program == TWO_STAGE_ADD_SIGNED ? 2 : step.program == COLOR ? 0 : 1;
        for (int i = 0; i < units; ++i) {
            step.textures[i] = m_textures[c.samplers[i].texture];
            step.samplers[i] = sampler_for(c.samplers[i]);
        }
        step.first = (GLint)c.first;
        step.count = (GLsizei)c.count;
        step.captured_draws = 1;
        char texture[32] = "";
        if (units) {
            const D3D9CapturedTexture& image = frame.textures.at(c.samplers[0].texture);
            std::snprintf(texture, sizeof texture, " %dx%d", image.widths[0], image.heights[0]);
        }
        // Names the kind of draw, for example "into 1024x768 back buffer: 256x256 texture x
        // colour, blended". count_pixels adds up draws by this text, so a change to the wording
        // also changes the grouping.
        char layer[128];
        std::snprintf(layer, sizeof layer, "into %dx%d%s:%s %s%s", c.target.width, c.target.height,
                      c.target.color == frame.back_buffer.color ? " back buffer" : "", texture,
                      step.program == COLOR                  ? "colour"
                      : step.program == TWO_STAGE_ADD_SIGNED ? "two textures"
                                                             : "texture x colour",
                      c.states.blend ? (c.states.blend_dst_rgb == GL_ONE ? ", additive" : ", blended") : "");
        step.layer = layer;
        Step* last = m_steps.empty() ? nullptr : &m_steps.back();
        // A draw joins the step before it only when everything bound is equal and its vertices
        // follow on directly: a step with first 0 and count 6 takes in a draw starting at 6 with
        // count 6 and becomes count 12. Only the latest step is considered, so the drawing order
        // is kept.
        if (last && !last->clear && last->framebuffer == step.framebuffer && last->program == step.program &&
            last->states == step.states && !memcmp(last->textures, step.textures, sizeof step.textures) &&
            !memcmp(last->samplers, step.samplers, sizeof step.samplers) && last->first + last->count == step.first) {
            last->count += step.count;
            ++last->captured_draws;
            continue;
        }
        m_steps.push_back(step);
    }
    glGenFramebuffers(1, &m_read_framebuffer);
    m_back_buffer = m_textures[frame.back_buffer.color];
    m_back_width = frame.back_buffer.width;
    m_back_height = frame.back_buffer.height;
    memcpy(m_present_area, frame.present_area, sizeof m_present_area);
    m_drawable_height = frame.drawable_height;
    m_draw_count = 0;
    // Counts draws after merging, so this is the number of glDrawArrays calls in a frame, not the
    // number of captured draws.
    for (const Step& step : m_steps)
        m_draw_count += step.clear ? 0 : 1;
    // Done after all framebuffers are made, because making one also changes the read binding. run
    // binds only the draw side, so the back buffer stays the source for the blit in draw_frame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_read_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_back_buffer, 0);
    return glGetError() == GL_NO_ERROR ? "" : "GL refused a part of the frame";
}

void FloorReplay::set_states(const D3D9CapturedStates& w)
{
    D3D9CapturedStates& h = m_states;
    // Until the first call has gone through, m_states holds only defaults that say nothing about
    // the context, so the comparisons are overridden.
    bool all = !m_known;
    if (all || w.blend != h.blend)
        set_enabled(GL_BLEND, w.blend);
    if (w.blend && (all || w.blend_src_rgb != h.blend_src_rgb || w.blend_dst_rgb != h.blend_dst_rgb ||
                    w.blend_src_alpha != h.blend_src_alpha || w.blend_dst_alpha != h.blend_dst_alpha))
        glBlendFuncSeparate(w.blend_src_rgb, w.blend_dst_rgb, w.blend_src_alpha, w.blend_dst_alpha);
    if (w.blend && (all || w.blend_equation_rgb != h.blend_equation_rgb || w.blend_equation_alpha != h.blend_equation_alpha))
        glBlendEquationSeparate(w.blend_equation_rgb, w.blend_equation_alpha);
    if (w.blend && (all || memcmp(w.blend_color, h.blend_color, sizeof w.blend_color)))
        glBlendColor(w.blend_color[0], w.blend_color[1], w.blend_color[2], w.blend_color[3]);
    if (all || w.depth_test != h.depth_test)
        set_enabled(GL_DEPTH_TEST, w.depth_test);
    if (all || w.depth_func != h.depth_func)
        glDepthFunc(w.depth_func);
    if (all || w.depth_write != h.depth_write)
        glDepthMask(w.depth_write);
    if (all || w.cull != h.cull)
        set_enabled(GL_CULL_FACE, w.cull);
    if (all || w.cull_face != h.cull_face)
        glCullFace(w.cull_face);
    if (all || w.stencil_test != h.stencil_test)
        set_enabled(GL_STENCIL_TEST, w.stencil_test);
    // Front and back faces are compared separately, and the values that share one GL call are sent
    // together when any of them differs.
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int f = 0; f < 2; ++f) {
        if (all || w.stencil_func[f] != h.stencil_func[f] || w.stencil_ref[f] != h.stencil_ref[f] ||
            w.stencil_mask[f] != h.stencil_mask[f])
            glStencilFuncSeparate(faces[f], w.stencil_func[f], w.stencil_ref[f], (GLuint)w.stencil_mask[f]);
        if (all || w.stencil_fail[f] != h.stencil_fail[f] || w.stencil_zfail[f] != h.stencil_zfail[f] ||
            w.stencil_pass[f] != h.stencil_pass[f])
            glStencilOpSeparate(faces[f], w.stencil_fail[f], w.stencil_zfail[f], w.stencil_pass[f]);
        if (all || w.stencil_write[f] != h.stencil_write[f])
            glStencilMaskSeparate(faces[f], (GLuint)w.stencil_write[f]);
    }
    if (all || memcmp(w.color_write, h.color_write, sizeof w.color_write))
        glColorMask(w.color_write[0], w.color_write[1], w.color_write[2], w.color_write[3]);
    if (all || w.polygon_mode != h.polygon_mode)
        glPolygonMode(GL_FRONT_AND_BACK, w.polygon_mode);
    if (all || w.polygon_offset != h.polygon_offset)
        set_enabled(GL_POLYGON_OFFSET_FILL, w.polygon_offset);
    if (all || w.offset_factor != h.offset_factor || w.offset_units != h.offset_units)
        glPolygonOffset(w.offset_factor, w.offset_units);
    if (all || memcmp(w.viewport, h.viewport, sizeof w.viewport))
        glViewport(w.viewport[0], w.viewport[1], w.viewport[2], w.viewport[3]);
    if (all || memcmp(w.depth_range, h.depth_range, sizeof w.depth_range))
        glDepthRange(w.depth_range[0], w.depth_range[1]);
    h = w;
    // run reads this flag too: while it is false, the framebuffer is bound whatever
    // m_bound_framebuffer says.
    m_known = true;
}

void FloorReplay::run(const Step& step)
{
    // Only the draw binding moves; the read binding must stay on the back buffer for the present.
    if (!m_known || step.framebuffer != m_bound_framebuffer) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, step.framebuffer);
        m_bound_framebuffer = step.framebuffer;
    }
    if (step.clear) {
        // A clear writes through every mask and (for part of the target) the scissor.
        D3D9CapturedStates open = m_states;
        // Works on a copy of the states last applied, so nothing but the masks changes. set_states
        // records the opened masks, and the next draw therefore sees a difference and puts its own
        // back.
        std::fill(std::begin(open.color_write), std::end(open.color_write), GL_TRUE);
        open.depth_write = GL_TRUE;
        // -1 turned into GLuint sets every bit, so all stencil bits are writable.
        open.stencil_write[0] = open.stencil_write[1] = -1;
        set_states(open);
        if (step.clear_mask & GL_COLOR_BUFFER_BIT)
            glClearColor(step.clear_color[0], step.clear_color[1], step.clear_color[2], step.clear_color[3]);
        if (step.clear_mask & GL_DEPTH_BUFFER_BIT)
            glClearDepth(step.clear_depth);
        if (step.clear_mask & GL_STENCIL_BUFFER_BIT)
            glClearStencil(step.clear_stencil);
        // No rectangles means the whole target is cleared.
        if (step.clear_rects.empty()) {
            glClear(step.clear_mask);
            return;
        }
        // The scissor test is on only around these clears, so the draws that follow are not cut to
        // the last rectangle.
        glEnable(GL_SCISSOR_TEST);
        for (const std::array<GLint, 4>& r : step.clear_rects) {
            glScissor(r[0], r[1], r[2], r[3]);
            glClear(step.clear_mask);
        }
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    set_states(step.states);
    if (m_programs[step.program] != m_program) {
        m_program = m_programs[step.program];
        glUseProgram(m_program);
    }
    for (int i = 0; i < 2; ++i) {
        // A unit without a texture is left as it was, since the chosen program does not sample it.
        if (!step.textures[i])
            continue;
        if (step.textures[i] != m_bound_textures[i]) {
            // glBindTexture works on the active unit, so the unit is chosen first; glBindSampler
            // takes the unit's number directly.
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, step.textures[i]);
            m_bound_textures[i] = step.textures[i];
        }
        if (step.samplers[i] != m_bound_samplers[i]) {
            glBindSampler(i, step.samplers[i]);
            m_bound_samplers[i] = step.samplers[i];
        }
    }
    glDrawArrays(GL_TRIANGLES, step.first, step.count);
}

// Can be called repeatedly: each call replays all steps and presents, starting from the state the
// last call left. Swapping the window is left to the caller.
void FloorReplay::draw_frame()
{
    glBindVertexArray(m_vao);
    for (const Step& step : m_steps)
        run(step);
    // The present: the back buffer (top row first) turned over into the window.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Recorded so that the next frame's first step sees a different framebuffer and leaves the
    // window again.
    m_bound_framebuffer = 0;
    D3D9CapturedStates open = m_states;
    // glClear obeys the colour mask, and the last draw may have left channels closed.
    std::fill(std::begin(open.color_write), std::end(open.color_write), GL_TRUE);
    set_states(open);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The vertical edges are given in reverse, which makes GL mirror the image. With a drawable
    // height of 768 and a present area from 0,0 to 1024,768, source row 0 goes to y 768, the top
    // of the window. Any part of the window outside the area stays black from the clear.
    glBlitFramebuffer(0, 0, m_back_width, m_back_height, m_present_area[0], m_drawable_height - m_present_area[1],
                      m_present_area[2], m_drawable_height - m_present_area[3], GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

// Reads the back buffer's texture rather than the window, so neither the flip nor any scaling of
// the present is in the result. The rows come out in the texture's own order, four bytes a pixel.
std::vector<uint8_t> FloorReplay::read_back_buffer()
{
    std::vector<uint8_t> pixels((size_t)m_back_width * m_back_height * 4);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_back_buffer);
    // Keeps the record in step with the bind just made; otherwise a later draw could skip its own
    // bind and sample the back buffer.
    m_bound_textures[0] = m_back_buffer;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Replays the steps without the present. Asking for each query result waits for the GPU to finish
// that draw, so this pass is for counting and not for timing.
std::vector<FloorReplay::Layer> FloorReplay::count_pixels()
{
    std::vector<Layer> layers;
    GLuint query = 0;
    glGenQueries(1, &query);
    glBindVertexArray(m_vao);
    for (const Step& step : m_steps) {
        if (step.clear) {
            run(step);
            continue;
        }
        glBeginQuery(GL_SAMPLES_PASSED, query);
        run(step);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        // A linear search over a vector keeps the layers in the order they first draw, which a map
        // sorted by name would lose.
        auto layer = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.name == step.layer; });
        if (layer == layers.end())
            layer = layers.insert(layers.end(), {step.layer, 0, 0});
        // A pixel covered by two draws counts twice, so a layer can exceed the size of its target.
        layer->pixels += samples;
        // Adds the captured draws behind the step, so the layers' total can be higher than
        // gl_draws().
        layer->draws += step.captured_draws;
    }
    glDeleteQueries(1, &query);
    return layers;
}
