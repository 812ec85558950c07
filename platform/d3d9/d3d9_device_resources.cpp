// Resource creation and the render-target, depth-stencil and shader bindings.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"

namespace {

// Larger buffers are refused as out of memory rather than attempted.
const UINT MAX_BUFFER_BYTES = 256u << 20;

}  // namespace

HRESULT D3D9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* shared)
{
    d3d9_trace("CreateTexture", width, height, levels, usage, format, pool, shared);
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const D3D9FormatInfo* info = d3d9_format_info(format);
    bool target = (usage & D3DUSAGE_RENDERTARGET) != 0;
    // Depth formats are refused here, as are shared handles. The size limits come from the caps
    // that the device was created with.
    if (!info || info->depth || width == 0 || height == 0 || width > m_caps.MaxTextureWidth ||
        height > m_caps.MaxTextureHeight || shared)
        return D3DERR_INVALIDCALL;
    // Render targets have to live in the default pool, whose resources Reset checks for references
    // still held.
    if (target && (pool != D3DPOOL_DEFAULT || !d3d9_is_render_target_format(format)))
        return D3DERR_INVALIDCALL;
    // Counts the levels of a full chain down to 1 x 1. For 256 x 64, 256 >> 8 is still 1 and 256
    // >> 9 is 0, so full ends at 9.
    UINT full = 1;
    while ((std::max(width, height) >> full) > 0)
        ++full;
    // Zero asks for the full chain, and a larger request is cut to it. A render target gets a
    // single level whatever was asked.
    levels = levels == 0 ? full : std::min(levels, full);
    if (target)
        levels = 1;
    make_current();
    GLenum internal_format = target ? d3d9_render_target_internal_format(format) : info->internal_format;
    GLuint gl = 0;
    glGenTextures(1, &gl);
    glBindTexture(GL_TEXTURE_2D, gl);
    // Allocates storage without filling it. The shorter side stops at 1 while the longer one goes
    // on shrinking: level 7 of 256 x 64 is 2 x 1.
    for (UINT i = 0; i < levels; ++i)
        glTexImage2D(GL_TEXTURE_2D, (GLint)i, (GLint)internal_format, (GLsizei)std::max(1u, width >> i),
                     (GLsizei)std::max(1u, height >> i), 0, info->upload_format, info->upload_type, nullptr);
    // GL expects a chain down to 1 x 1 by default, and a texture with fewer levels would count as
    // incomplete under a mipmapping filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)levels - 1);
    if (format == D3DFMT_L8) {
        // The luminance is held in the red channel, so red is repeated into all three colours and
        // alpha reads as 1.
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (format == D3DFMT_A8) {
        // The alpha value is held in the red channel, and the colours read as black.
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // Creating the texture bound it on the active unit, behind the record of what is bound there.
    gl_texture_binding_changed();
    // A failed allocation shows only as a GL error. No texture object owns the name yet, so it is
    // deleted here and the caller's pointer stays null.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &gl);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = new D3D9Texture(this, width, height, levels, usage, format, pool, gl);
    return D3D_OK;
}

HRESULT D3D9Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared)
{
    d3d9_trace("CreateVertexBuffer", length, usage, fvf, pool, shared);
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || shared)
        return D3DERR_INVALIDCALL;
    // An empty buffer is an invalid call, while one that is too large counts as lack of memory. A
    // length of exactly MAX_BUFFER_BYTES is still accepted.
    if (length > MAX_BUFFER_BYTES)
        return D3DERR_OUTOFVIDEOMEMORY;
    make_current();
    *buffer = new D3D9VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT D3D9Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared)
{
    d3d9_trace("CreateIndexBuffer", length, usage, format, pool, shared);
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // Indices are 16 or 32 bits wide; any other format is refused before the size is looked at.
    if (length == 0 || shared || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    if (length > MAX_BUFFER_BYTES)
        return D3DERR_OUTOFVIDEOMEMORY;
    make_current();
    *buffer = new D3D9IndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT D3D9Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multisample, DWORD multisample_quality,
                                              BOOL discard, IDirect3DSurface9** surface, HANDLE* shared)
{
    d3d9_trace("CreateDepthStencilSurface", width, height, format, multisample, multisample_quality, discard,
               shared);
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // The limit of 16384 is the one configure sets for the back buffer. The multisample and
    // discard arguments are traced but have no effect on the surface.
    if (!d3d9_is_depth_format(format) || width == 0 || height == 0 || width > 16384 || height > 16384 || shared)
        return D3DERR_INVALIDCALL;
    make_current();
    D3D9Surface* made = new D3D9Surface(this, D3D9SurfaceKind::DEPTH_STENCIL, false);
    // The surface has no storage until allocate succeeds. On failure it is released and the
    // caller's pointer stays null.
    if (!made->allocate(width, height, format)) {
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *surface = made;
    return D3D_OK;
}

HRESULT D3D9Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration)
{
    d3d9_trace("CreateVertexDeclaration", elements);
    if (!declaration)
        return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    if (!elements)
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> list;
    // An element with stream 0xFF ends the list and is not stored.
    for (UINT i = 0; elements[i].Stream != 0xFF; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        // The length check stops a list that lacks its end marker. Only streams 0 and 1 are
        // accepted, as the device has two stream slots.
        if (i >= MAXD3DDECLLENGTH || e.Stream >= 2 || e.Type >= D3DDECLTYPE_UNUSED)
            return D3DERR_INVALIDCALL;
        list.push_back(e);
    }
    *declaration = new D3D9VertexDeclaration(this, std::move(list));
    return D3D_OK;
}

HRESULT D3D9Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    d3d9_trace("SetRenderTarget", index, surface);
    D3D9Surface* target = static_cast<D3D9Surface*>(surface);
    // There is one target slot and it cannot be emptied. A surface that belongs to a texture is
    // accepted only if the texture was created as a render target.
    if (index != 0 || !target || target->kind() == D3D9SurfaceKind::DEPTH_STENCIL ||
        (target->texture() && !target->texture()->is_render_target()))
        return D3DERR_INVALIDCALL;
    // Setting the current target again takes no second binding reference, but it still resets the
    // viewport below.
    if (target != m_render_target) {
        target->bind_target();
        if (m_render_target)
            m_render_target->unbind_target();
        m_render_target = target;
    }
    m_framebuffer_dirty = true;
    // Selecting a target makes the viewport the whole target.
    D3DVIEWPORT9 full = {0, 0, target->width(), target->height(), 0.0f, 1.0f};
    // A viewport set earlier is lost, so callers have to set theirs after the target. Clear is cut
    // to this viewport as well.
    m_viewport = full;
    ++m_versions[D3D9_GROUP_VIEWPORT];
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    d3d9_trace("GetRenderTarget", index);
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // A slot other than 0 is an invalid call, while an empty slot 0 is reported as not found.
    if (index != 0 || !m_render_target)
        return index != 0 ? D3DERR_INVALIDCALL : D3DERR_NOTFOUND;
    m_render_target->AddRef();
    *surface = m_render_target;
    return D3D_OK;
}

HRESULT D3D9Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    d3d9_trace("SetDepthStencilSurface", surface);
    D3D9Surface* depth = static_cast<D3D9Surface*>(surface);
    // Null is allowed and detaches the depth buffer; a Clear that asks for depth or stencil then
    // fails.
    if (depth && depth->kind() != D3D9SurfaceKind::DEPTH_STENCIL)
        return D3DERR_INVALIDCALL;
    if (depth != m_depth_stencil) {
        if (depth)
            depth->bind_target();
        if (m_depth_stencil)
            m_depth_stencil->unbind_target();
        m_depth_stencil = depth;
    }
    m_framebuffer_dirty = true;
    // The depth and stencil states are to be applied again for the new surface, and so is the
    // raster group, which holds the depth bias.
    m_render_states_dirty |= D3D9_STATES_DEPTH | D3D9_STATES_STENCIL | D3D9_STATES_RASTER;
    return D3D_OK;
}

HRESULT D3D9Device::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    d3d9_trace("GetDepthStencilSurface");
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (!m_depth_stencil)
        return D3DERR_NOTFOUND;
    m_depth_stencil->AddRef();
    *surface = m_depth_stencil;
    return D3D_OK;
}

HRESULT D3D9Device::CreateVertexShaderGLSL(const char* body, const D3DGLSLVertexInput* inputs, UINT input_count,
                                           IDirect3DVertexShader9** shader)
{
    d3d9_trace("CreateVertexShaderGLSL", input_count);
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    // A null input list is fine as long as the count is 0.
    if (!body || (input_count > 0 && !inputs) || input_count > 16)
        return D3DERR_INVALIDCALL;
    // Registers run from 0 to 15, matching the 16 vertex attributes that GL guarantees.
    for (UINT i = 0; i < input_count; ++i)
        if (inputs[i].reg >= 16)
            return D3DERR_INVALIDCALL;
    // Compiled once here so that a faulty body fails at creation.
    make_current();
    GLuint check = d3d9_compile_shader(GL_VERTEX_SHADER, d3d9_vertex_prelude(false) + body, nullptr);
    if (!check)
        return D3DERR_INVALIDCALL;
    // Only the success of the compile matters here. The new shader object gets the source text and
    // an id, by which shader_destroyed later finds its programs.
    glDeleteShader(check);
    *shader = new D3D9VertexShader(this, body, std::vector<D3DGLSLVertexInput>(inputs, inputs + input_count),
                                   m_next_shader_id++);
    return D3D_OK;
}

HRESULT D3D9Device::CreatePixelShaderGLSL(const char* body, IDirect3DPixelShader9** shader)
{
    d3d9_trace("CreatePixelShaderGLSL");
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    if (!body)
        return D3DERR_INVALIDCALL;
    make_current();
    GLuint check = d3d9_compile_shader(GL_FRAGMENT_SHADER, d3d9_pixel_prelude(false, 0) + body, nullptr);
    if (!check)
        return D3DERR_INVALIDCALL;
    // Vertex and pixel shaders draw their ids from the same counter, so an id names one shader
    // across both kinds.
    glDeleteShader(check);
    *shader = new D3D9PixelShader(this, body, m_next_shader_id++);
    return D3D_OK;
}

HRESULT D3D9Device::SetVertexShader(IDirect3DVertexShader9* shader)
{
    d3d9_trace("SetVertexShader", shader);
    // Setting the same shader again leaves the program as it is and saves choosing it anew.
    if (shader == m_vertex_shader)
        return D3D_OK;
    d3d9_rebind(m_vertex_shader, static_cast<D3D9VertexShader*>(shader));
    // The vertex shader also decides which attribute location reads which input, so the attributes
    // have to be set up again. A new pixel shader leaves them alone.
    m_program_dirty = m_attributes_dirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetVertexShader(IDirect3DVertexShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    // With no shader bound the call succeeds and returns null, unlike GetRenderTarget, which
    // reports an empty slot as not found.
    if (m_vertex_shader)
        m_vertex_shader->AddRef();
    *shader = m_vertex_shader;
    return D3D_OK;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* shader)
{
    d3d9_trace("SetPixelShader", shader);
    if (shader == m_pixel_shader)
        return D3D_OK;
    d3d9_rebind(m_pixel_shader, static_cast<D3D9PixelShader*>(shader));
    m_program_dirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetPixelShader(IDirect3DPixelShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    if (m_pixel_shader)
        m_pixel_shader->AddRef();
    *shader = m_pixel_shader;
    return D3D_OK;
}

HRESULT D3D9Device::SetVertexShaderConstantF(UINT start, const float* data, UINT vec4_count)
{
    d3d9_trace("SetVertexShaderConstantF", start, vec4_count);
    // start is checked first, so the subtraction cannot wrap, whereas start + vec4_count could
    // overflow. Two registers before the end, a count of 2 passes and 3 fails; start at the very
    // end passes only with a count of 0.
    if (!data || start > D3D9_VERTEX_CONSTANT_COUNT || vec4_count > D3D9_VERTEX_CONSTANT_COUNT - start)
        return D3DERR_INVALIDCALL;
    // A register is four floats: start = 5 with a count of 2 writes floats 20 to 27.
    memcpy(m_vs_constants + start * 4, data, vec4_count * 4 * sizeof(float));
    // The copy alone leaves no sign of a change, so the group's version is raised, even if the
    // values are the same as before.
    ++m_versions[D3D9_GROUP_VS_CONSTANTS];
    return D3D_OK;
}

HRESULT D3D9Device::GetVertexShaderConstantF(UINT start, float* data, UINT vec4_count)
{
    if (!data || start > D3D9_VERTEX_CONSTANT_COUNT || vec4_count > D3D9_VERTEX_CONSTANT_COUNT - start)
        return D3DERR_INVALIDCALL;
    // Answers from the device's own copy without asking GL, so it needs no current context.
    memcpy(data, m_vs_constants + start * 4, vec4_count * 4 * sizeof(float));
    return D3D_OK;
}

HRESULT D3D9Device::SetPixelShaderConstantF(UINT start, const float* data, UINT vec4_count)
{
    d3d9_trace("SetPixelShaderConstantF", start, vec4_count);
    // The same check as for vertex constants, against the pixel shader's own register count.
    if (!data || start > D3D9_PIXEL_CONSTANT_COUNT || vec4_count > D3D9_PIXEL_CONSTANT_COUNT - start)
        return D3DERR_INVALIDCALL;
    memcpy(m_ps_constants + start * 4, data, vec4_count * 4 * sizeof(float));
    // Pixel constants have a version of their own, so changing them does not mark the vertex
    // constants as changed.
    ++m_versions[D3D9_GROUP_PS_CONSTANTS];
    return D3D_OK;
}

HRESULT D3D9Device::GetPixelShaderConstantF(UINT start, float* data, UINT vec4_count)
{
    if (!data || start > D3D9_PIXEL_CONSTANT_COUNT || vec4_count > D3D9_PIXEL_CONSTANT_COUNT - start)
        return D3DERR_INVALIDCALL;
    memcpy(data, m_ps_constants + start * 4, vec4_count * 4 * sizeof(float));
    return D3D_OK;
}

void D3D9Device::shader_destroyed(uint64_t id)
{
    m_programs.drop_shader(id);
    // The current program may be one of those just dropped, so the pointer is cleared without
    // checking, and the dirty flag has a program chosen again.
    m_program = nullptr;
    m_program_dirty = true;
}
