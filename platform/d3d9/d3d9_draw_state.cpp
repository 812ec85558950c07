// What a draw needs applied to GL: the framebuffer and viewport, the render
// states, the textures and samplers, and the uniforms of the program.
#include <cmath>
#include <cstring>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"

namespace {

// Float render and sampler states arrive as their raw bits in a DWORD, so the bytes are copied
// rather than the number converted: 0x3F800000 gives 1.0, where a cast would give 1065353216.0.
// memcpy does this without breaking the aliasing rules, as a pointer cast would.
float bits_float(DWORD bits)
{
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

GLenum compare_func(DWORD func)
{
    switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    // D3DCMP_ALWAYS lands here along with any value outside the enumeration, so an unknown
    // function lets every fragment pass.
    default: return GL_ALWAYS;
    }
}

GLenum blend_factor(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    // D3DBLEND_ONE has no case of its own and lands here with every unlisted factor. The BOTH...
    // factors must be resolved by blend_pair first, since here they would turn into GL_ONE.
    default: return GL_ONE;
    }
}

// The two BOTH... source factors fix both sides of the blend, so the destination state is ignored
// when one of them is set. That is why source and destination are translated as a pair and not one
// at a time.
void blend_pair(DWORD src, DWORD dst, GLenum& gl_src, GLenum& gl_dst)
{
    if (src == D3DBLEND_BOTHSRCALPHA) {
        gl_src = GL_SRC_ALPHA;
        gl_dst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        gl_src = GL_ONE_MINUS_SRC_ALPHA;
        gl_dst = GL_SRC_ALPHA;
    } else {
        gl_src = blend_factor(src);
        gl_dst = blend_factor(dst);
    }
}

GLenum blend_op(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// INCR and DECR wrap on Direct3D; the saturating pair clamps.
GLenum stencil_op(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// MIRRORONCE shares GL's repeating mirror; the two agree while coordinates stay within -1 to 1.
// WRAP and unknown modes fall to GL_REPEAT.
GLenum address_mode(DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// D3DCOLOR packs alpha, red, green, blue from the top byte down, while the output runs r, g, b, a.
// For example 0x80FF0000 becomes 1.0, 0.0, 0.0, 0.502. Alpha needs no mask because the shift
// leaves only its eight bits.
void color_floats(D3DCOLOR color, float out[4])
{
    out[0] = ((color >> 16) & 0xff) / 255.0f;
    out[1] = ((color >> 8) & 0xff) / 255.0f;
    out[2] = (color & 0xff) / 255.0f;
    out[3] = (color >> 24) / 255.0f;
}

// The matrix that carries normals: inverse transpose of the upper 3x3.
D3DMATRIX normal_matrix(const D3DMATRIX& m)
{
    // Each c[i][j] is the signed cofactor of a[i][j]; the sign is folded into the order of the two
    // products, so swapping them flips an element. The row index stays the row index, which gives
    // the inverse transpose rather than the plain inverse.
    const float(*a)[4] = m.m;
    float c[3][3];
    c[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    c[0][1] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    c[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    c[1][0] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    c[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    c[1][2] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    c[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    c[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    c[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    // A matrix that flattens space has no inverse. Its scale becomes 0, so the 3x3 comes out as
    // zeros instead of infinities or NaNs. With a plain scale of (2, 1, 1) the cofactors are 1, 2,
    // 2 and the determinant is 2, giving 0.5, 1, 1.
    float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    D3DMATRIX r = {};
    // The cofactor matrix over the determinant is the inverse transpose.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = c[i][j] * inv;
    r.m[3][3] = 1.0f;
    return r;
}

// The point is a row vector multiplied from the left, so the translation is read from row 3. The
// fourth column is never read and w is set to 1, which assumes an affine matrix such as a view
// matrix.
void transform_point(const D3DVECTOR& v, const D3DMATRIX& m, float out[4])
{
    for (int j = 0; j < 3; ++j)
        out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
    out[3] = 1.0f;
}

// Row 3 is left out because a direction does not move with translation, and w is 0 for the same
// reason. The result is normalised, so scale in the matrix or an input of any length does not
// matter; a zero vector stays zero instead of dividing by zero.
void transform_direction(const D3DVECTOR& v, const D3DMATRIX& m, float out[4])
{
    for (int j = 0; j < 3; ++j)
        out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j];
    float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    for (int j = 0; j < 3; ++j)
        out[j] = length > 0.0f ? out[j] / length : 0.0f;
    out[3] = 0.0f;
}

void apply_depth_states(const DWORD* rs, const D3D9FormatInfo* depth)
{
    // Without a depth surface the test is off whatever the states say. The mask is switched off as
    // well, and glClear obeys that mask, so code that clears depth has to set it itself.
    if (rs[D3DRS_ZENABLE] && depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compare_func(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
}

void apply_blend_states(const DWORD* rs)
{
    if (!rs[D3DRS_ALPHABLENDENABLE]) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    GLenum src, dst, src_alpha, dst_alpha;
    blend_pair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], src, dst);
    // Without separate alpha blending, alpha takes the colour factors and the colour operation,
    // and the alpha states are ignored even if they hold other values. GL is always given both
    // sets, so nothing of an earlier separate setup lingers.
    bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    if (separate)
        blend_pair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], src_alpha, dst_alpha);
    else
        src_alpha = src, dst_alpha = dst;
    glBlendFuncSeparate(src, dst, src_alpha, dst_alpha);
    glBlendEquationSeparate(blend_op(rs[D3DRS_BLENDOP]), blend_op(rs[separate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP]));
    float factor[4];
    color_floats(rs[D3DRS_BLENDFACTOR], factor);
    // The constant colour is set on every pass through here, whether or not a factor uses it, so a
    // later switch to BLENDFACTOR alone finds the right value.
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
}

// Direct3D's clockwise (seen with y down) is GL's counter-clockwise here, since
// target rows are stored top first: GL's front faces are the clockwise ones.
void apply_cull_state(const DWORD* rs)
{
    glFrontFace(GL_CCW);
    // D3DCULL names the winding to throw away, not the one to keep. Every value other than CW and
    // CCW turns culling off.
    if (rs[D3DRS_CULLMODE] == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    } else if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// The plain states serve clockwise faces, the CCW ones the others when two-sided.
void apply_stencil_states(const DWORD* rs, const D3D9FormatInfo* depth)
{
    // A depth surface whose format has no stencil bits counts as stencil off, whatever the states
    // ask for.
    if (!(rs[D3DRS_STENCILENABLE] && depth && depth->stencil)) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // When two-sided mode is off, the back faces get the plain states too, since GL keeps both
    // sets and would otherwise go on using old CCW values. Reference, read mask and write mask
    // have no CCW variant and serve both sides.
    bool two_sided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // Only the low eight bits of the reference count: 0x1FF compares as 0xFF.
    GLint ref = (GLint)(rs[D3DRS_STENCILREF] & 0xff);
    GLuint mask = rs[D3DRS_STENCILMASK];
    glStencilFuncSeparate(GL_FRONT, compare_func(rs[D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, stencil_op(rs[D3DRS_STENCILFAIL]), stencil_op(rs[D3DRS_STENCILZFAIL]),
                        stencil_op(rs[D3DRS_STENCILPASS]));
    glStencilFuncSeparate(GL_BACK, compare_func(rs[two_sided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_BACK, stencil_op(rs[two_sided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                        stencil_op(rs[two_sided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                        stencil_op(rs[two_sided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    glStencilMaskSeparate(GL_FRONT_AND_BACK, rs[D3DRS_STENCILWRITEMASK]);
}

void apply_raster_states(const DWORD* rs, const D3D9FormatInfo* depth)
{
    DWORD fill_mode = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill_mode == D3DFILL_POINT ? GL_POINT
                                     : fill_mode == D3DFILL_WIREFRAME ? GL_LINE
                                                                      : GL_FILL);
    float slope = bits_float(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    float bias = bits_float(rs[D3DRS_DEPTHBIAS]);
    // Both biases are floats kept as bits. A constant bias of 0.0001 becomes about 6.55 units on a
    // 16-bit buffer and about 1678 on the 24-bit scale, which is also used when there is no depth
    // surface. The slope factor needs no such scaling. Offset is enabled for lines as well as
    // fills so that wireframe drawing is shifted too.
    if (slope != 0.0f || bias != 0.0f) {
        // Direct3D's bias is in depth units; GL's in steps of the depth buffer.
        float steps = depth && depth->internal_format == GL_DEPTH_COMPONENT16 ? 65535.0f : 16777215.0f;
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(slope, bias * steps);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    DWORD write = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((write & D3DCOLORWRITEENABLE_RED) != 0, (write & D3DCOLORWRITEENABLE_GREEN) != 0,
                (write & D3DCOLORWRITEENABLE_BLUE) != 0, (write & D3DCOLORWRITEENABLE_ALPHA) != 0);
    glDisable(GL_SCISSOR_TEST);
}

// Uniforms the linker left out (location -1) are not sent at all.
void uniform_4f(GLint at, float x, float y, float z, float w)
{
    if (at >= 0)
        glUniform4f(at, x, y, z, w);
}

void uniform_4fv(GLint at, GLsizei count, const float* values)
{
    if (at >= 0)
        glUniform4fv(at, count, values);
}

void uniform_1f(GLint at, float value)
{
    if (at >= 0)
        glUniform1f(at, value);
}

void uniform_matrix(GLint at, const D3DMATRIX& m)
{
    if (at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, &m.m[0][0]);
}

}  // namespace

// Vectors are rows here, so a * b applies a first and then b. The product is built in a local,
// which makes it fine to assign the result back to one of the operands.
D3DMATRIX d3d9_matrix_multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

void D3D9Device::apply_framebuffer()
{
    // The one flag guards the viewport and depth range as well as the attachments, so a change to
    // any of them must set it or it will not reach GL.
    if (!m_framebuffer_dirty)
        return;
    m_framebuffer_dirty = false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           m_render_target ? m_render_target->gl_texture() : 0,
                           m_render_target ? (GLint)m_render_target->level() : 0);
    GLuint depth = m_depth_stencil ? m_depth_stencil->gl_renderbuffer() : 0;
    bool stencil = m_depth_stencil && d3d9_format_info(m_depth_stencil->format())->stencil;
    // Detaching both depth and stencil first matters when going from a surface with stencil to one
    // without: attaching only depth would leave the old stencil buffer in place and the
    // framebuffer mismatched. A depth name of 0 then simply leaves the slot empty.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are stored top first, so the viewport's top is GL's y.
    glViewport((GLint)m_viewport.X, (GLint)m_viewport.Y, (GLsizei)m_viewport.Width, (GLsizei)m_viewport.Height);
    glDepthRange(m_viewport.MinZ, m_viewport.MaxZ);
}

void D3D9Device::apply_render_states()
{
    // The groups are taken from one snapshot and the mask is cleared at once, so only groups
    // marked since the last call are sent. Depth, stencil and raster also look at the depth
    // surface's format, so replacing that surface must mark those groups although no render state
    // changed.
    uint32_t dirty = m_render_states_dirty;
    if (!dirty)
        return;
    m_render_states_dirty = 0;
    const DWORD* rs = m_render_states;
    const D3D9FormatInfo* depth = m_depth_stencil ? d3d9_format_info(m_depth_stencil->format()) : nullptr;
    if (dirty & D3D9_STATES_DEPTH)
        apply_depth_states(rs, depth);
    if (dirty & D3D9_STATES_BLEND)
        apply_blend_states(rs);
    if (dirty & D3D9_STATES_CULL)
        apply_cull_state(rs);
    if (dirty & D3D9_STATES_STENCIL)
        apply_stencil_states(rs, depth);
    if (dirty & D3D9_STATES_RASTER)
        apply_raster_states(rs, depth);
}

void D3D9Device::apply_textures()
{
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i) {
        // An empty stage gets the black texture rather than texture 0, so a shader that samples it
        // reads a defined colour.
        GLuint texture = m_textures[i] ? m_textures[i]->gl_texture() : m_black_texture;
        // m_bound_textures mirrors what GL has on each unit and spares the redundant binds. Any
        // other code that binds or deletes a 2D texture on these units must keep the mirror in
        // step, or the needed bind is skipped. The active unit is left at the last stage that
        // changed.
        if (m_bound_textures[i] != texture) {
            glActiveTexture(GL_TEXTURE0 + (GLenum)i);
            glBindTexture(GL_TEXTURE_2D, texture);
            m_bound_textures[i] = texture;
        }
        // Sampler parameters belong to the sampler object, not the texture, so they need resending
        // only when the stage's sampler states change, even if the texture was just swapped.
        if (!m_samplers_dirty[i])
            continue;
        m_samplers_dirty[i] = false;
        const DWORD* ss = m_sampler_states[i];
        GLuint sampler = m_samplers[i];
        // NONE is no valid magnification or minification filter: it samples as POINT.
        bool mag_linear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        bool min_linear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        GLenum min_filter;
        // GL folds the minification and mip filters into one value. A mip filter of NONE must
        // choose a filter without mipmaps, which reads only the base level; POINT picks the
        // nearest level, and anything higher blends two. Anisotropic filters compare above LINEAR
        // and so count as linear.
        if (ss[D3DSAMP_MIPFILTER] == D3DTEXF_NONE)
            min_filter = min_linear ? GL_LINEAR : GL_NEAREST;
        else if (ss[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
            min_filter = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else
            min_filter = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, (GLint)min_filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, (GLint)address_mode(ss[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, (GLint)address_mode(ss[D3DSAMP_ADDRESSV]));
        float border[4];
        color_floats(ss[D3DSAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bits_float(ss[D3DSAMP_MIPMAPLODBIAS]));
        // MAXMIPLEVEL is the index of the largest level allowed, hence a minimum LOD for GL: a
        // value of 2 keeps a 256-texel texture at 64 texels or smaller.
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, (float)ss[D3DSAMP_MAXMIPLEVEL]);
    }
}

// The program must be the current one, because the glUniform calls act on whatever is in use. GL
// keeps uniforms per program, so each program remembers the group versions it last received and
// catches up at its next upload. A plain dirty flag would be cleared by the first program and
// starve the others. A new program's versions must differ from the device's, or its first upload
// is skipped.
void D3D9Device::upload_uniforms(D3D9Program& p)
{
    uint32_t* seen = p.versions;
    if (seen[D3D9_GROUP_VIEWPORT] != m_versions[D3D9_GROUP_VIEWPORT]) {
        seen[D3D9_GROUP_VIEWPORT] = m_versions[D3D9_GROUP_VIEWPORT];
        uniform_4f(p.viewport, (float)m_viewport.X, (float)m_viewport.Y, (float)m_viewport.Width,
                   (float)m_viewport.Height);
    }
    if (seen[D3D9_GROUP_TRANSFORM] != m_versions[D3D9_GROUP_TRANSFORM]) {
        seen[D3D9_GROUP_TRANSFORM] = m_versions[D3D9_GROUP_TRANSFORM];
        if (p.world_view >= 0 || p.world_view_proj >= 0) {
            // Uploaded untransposed, a row-vector matrix is its GLSL transpose: M * v applies it.
            D3DMATRIX world_view = d3d9_matrix_multiply(m_world, m_view);
            D3DMATRIX world_view_proj = d3d9_matrix_multiply(world_view, m_projection);
            D3DMATRIX normals = normal_matrix(world_view);
            uniform_matrix(p.world_view_proj, world_view_proj);
            uniform_matrix(p.world_view, world_view);
            uniform_matrix(p.normal_matrix, normals);
        }
        // The tween factor is a render state but travels with the transforms, so changing it must
        // raise the transform version.
        uniform_1f(p.tween_factor, bits_float(m_render_states[D3DRS_TWEENFACTOR]));
    }
    // The diffuse location stands for the whole light set: a program without it skips all the
    // work, and its light version stays unrecorded.
    if (seen[D3D9_GROUP_LIGHTS] != m_versions[D3D9_GROUP_LIGHTS] && p.light_diffuse >= 0) {
        seen[D3D9_GROUP_LIGHTS] = m_versions[D3D9_GROUP_LIGHTS];
        // All slots are sent each time, and the arrays start as zeros, so slots beyond the active
        // count overwrite lights left from an earlier upload. m_active_light_count must not exceed
        // D3D9_MAX_ACTIVE_LIGHTS, or the loop writes past the arrays.
        float position[D3D9_MAX_ACTIVE_LIGHTS][4] = {}, direction[D3D9_MAX_ACTIVE_LIGHTS][4] = {};
        float attenuation[D3D9_MAX_ACTIVE_LIGHTS][4] = {}, spot[D3D9_MAX_ACTIVE_LIGHTS][4] = {};
        D3DCOLORVALUE diffuse[D3D9_MAX_ACTIVE_LIGHTS] = {}, specular[D3D9_MAX_ACTIVE_LIGHTS] = {},
                      ambient[D3D9_MAX_ACTIVE_LIGHTS] = {};
        for (UINT i = 0; i < m_active_light_count; ++i) {
            const D3DLIGHT9& light = m_lights[m_active_lights[i]].light;
            // Lights are given in world space and sent in view space, so a new view matrix must
            // raise the light version as well as the transform version.
            transform_point(light.Position, m_view, position[i]);
            // The light's direction points away from it; negated, it points from the surface
            // towards the light.
            D3DVECTOR toward = {-light.Direction.x, -light.Direction.y, -light.Direction.z};
            transform_direction(toward, m_view, direction[i]);
            attenuation[i][0] = light.Attenuation0;
            attenuation[i][1] = light.Attenuation1;
            attenuation[i][2] = light.Attenuation2;
            attenuation[i][3] = light.Range;
            // Theta and Phi are full cone angles, so half of each is measured from the axis. A
            // Theta of 60 degrees gives cos 30, about 0.866; a wider cone has a smaller cosine.
            spot[i][0] = std::cos(light.Theta * 0.5f);
            spot[i][1] = std::cos(light.Phi * 0.5f);
            spot[i][2] = light.Falloff;
            diffuse[i] = light.Diffuse;
            specular[i] = light.Specular;
            ambient[i] = light.Ambient;
        }
        uniform_4fv(p.light_position, D3D9_MAX_ACTIVE_LIGHTS, &position[0][0]);
        uniform_4fv(p.light_direction, D3D9_MAX_ACTIVE_LIGHTS, &direction[0][0]);
        uniform_4fv(p.light_attenuation, D3D9_MAX_ACTIVE_LIGHTS, &attenuation[0][0]);
        uniform_4fv(p.light_spot, D3D9_MAX_ACTIVE_LIGHTS, &spot[0][0]);
        // D3DCOLORVALUE is four consecutive floats, so the array can be passed as a run of vec4
        // values starting at the first red.
        uniform_4fv(p.light_diffuse, D3D9_MAX_ACTIVE_LIGHTS, &diffuse[0].r);
        uniform_4fv(p.light_specular, D3D9_MAX_ACTIVE_LIGHTS, &specular[0].r);
        uniform_4fv(p.light_ambient, D3D9_MAX_ACTIVE_LIGHTS, &ambient[0].r);
    }
    if (seen[D3D9_GROUP_MATERIAL] != m_versions[D3D9_GROUP_MATERIAL]) {
        seen[D3D9_GROUP_MATERIAL] = m_versions[D3D9_GROUP_MATERIAL];
        uniform_4fv(p.material_diffuse, 1, &m_material.Diffuse.r);
        uniform_4fv(p.material_ambient, 1, &m_material.Ambient.r);
        uniform_4fv(p.material_specular, 1, &m_material.Specular.r);
        uniform_4fv(p.material_emissive, 1, &m_material.Emissive.r);
        uniform_1f(p.material_power, m_material.Power);
        float ambient[4];
        // The global ambient colour is a render state sent with the material, so changing it must
        // raise the material version.
        color_floats(m_render_states[D3DRS_AMBIENT], ambient);
        uniform_4fv(p.global_ambient, 1, ambient);
    }
    if (seen[D3D9_GROUP_PIXEL] != m_versions[D3D9_GROUP_PIXEL]) {
        seen[D3D9_GROUP_PIXEL] = m_versions[D3D9_GROUP_PIXEL];
        float factor[4];
        color_floats(m_render_states[D3DRS_TEXTUREFACTOR], factor);
        uniform_4fv(p.texture_factor, 1, factor);
        // The reference stays on the 0 to 255 scale, unlike the colours, which are divided by 255.
        uniform_1f(p.alpha_ref, (float)(m_render_states[D3DRS_ALPHAREF] & 0xff));
    }
    if (seen[D3D9_GROUP_VS_CONSTANTS] != m_versions[D3D9_GROUP_VS_CONSTANTS]) {
        seen[D3D9_GROUP_VS_CONSTANTS] = m_versions[D3D9_GROUP_VS_CONSTANTS];
        uniform_4fv(p.vs_constants, D3D9_VERTEX_CONSTANT_COUNT, m_vs_constants);
    }
    if (seen[D3D9_GROUP_PS_CONSTANTS] != m_versions[D3D9_GROUP_PS_CONSTANTS]) {
        seen[D3D9_GROUP_PS_CONSTANTS] = m_versions[D3D9_GROUP_PS_CONSTANTS];
        uniform_4fv(p.ps_constants, D3D9_PIXEL_CONSTANT_COUNT, m_ps_constants);
    }
}
