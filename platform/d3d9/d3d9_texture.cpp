// Textures: a GL texture plus a system copy of every level that locks read
// and write; unlocks and dirty rectangles upload to GL.
#include <algorithm>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"

namespace {

bool clip_rect(const RECT* rect, UINT width, UINT height, RECT& out)
{
    if (!rect) {
        out = {0, 0, (LONG)width, (LONG)height};
        return true;
    }
    if (rect->left < 0 || rect->top < 0 || rect->right > (LONG)width || rect->bottom > (LONG)height ||
        rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    out = *rect;
    return true;
}

}  // namespace

D3D9Texture::D3D9Texture(D3D9Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool, GLuint gl_texture)
    : m_link(device, pool == D3DPOOL_DEFAULT, this), m_usage(usage), m_format(format), m_pool(pool), m_gl(gl_texture)
{
    const D3D9FormatInfo* info = d3d9_format_info(format);
    for (UINT i = 0; i < levels; ++i) {
        D3D9Level level;
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        if (!is_render_target()) {
            level.pitch = d3d9_lock_pitch(format, level.width);
            level.data.assign((size_t)level.pitch * level.height, 0);
        } else {
            level.pitch = level.width * info->bytes_per_pixel;
        }
        m_levels.push_back(std::move(level));
    }
    m_surfaces.assign(levels, nullptr);
}

D3D9Texture::~D3D9Texture()
{
    m_link.device()->make_current();
    for (D3D9Surface* surface : m_surfaces)
        if (surface)
            surface->destroy_now();
    if (is_render_target())
        m_link.device()->render_target_storage_destroyed();
    glDeleteTextures(1, &m_gl);
    m_link.device()->gl_texture_binding_changed();
}

HRESULT D3D9Texture::GetDevice(IDirect3DDevice9** device) { return m_link.get_device(device); }

DWORD D3D9Texture::GetLevelCount() { return (DWORD)m_levels.size(); }

HRESULT D3D9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    *desc = {m_format, D3DRTYPE_SURFACE, m_usage, m_pool, D3DMULTISAMPLE_NONE, 0, m_levels[level].width,
             m_levels[level].height};
    return D3D_OK;
}

HRESULT D3D9Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    d3d9_trace("GetSurfaceLevel", level);
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    if (!m_surfaces[level])
        m_surfaces[level] = new D3D9Surface(this, level, m_levels[level].width, m_levels[level].height);
    ++m_refs;
    *surface = m_surfaces[level];
    return D3D_OK;
}

HRESULT D3D9Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    d3d9_trace("LockRect", level, rect, flags);
    if (!locked || level >= m_levels.size() || is_render_target())
        return D3DERR_INVALIDCALL;
    D3D9Level& target = m_levels[level];
    RECT area;
    if (target.locked || !clip_rect(rect, target.width, target.height, area))
        return D3DERR_INVALIDCALL;
    UINT bpp = d3d9_format_info(m_format)->bytes_per_pixel;
    target.locked = true;
    target.lock_flags = flags;
    target.lock_rect = area;
    locked->Pitch = (INT)target.pitch;
    locked->pBits = target.data.data() + (size_t)area.top * target.pitch + (size_t)area.left * bpp;
    return D3D_OK;
}

HRESULT D3D9Texture::UnlockRect(UINT level)
{
    d3d9_trace("UnlockRect", level);
    if (level >= m_levels.size() || !m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    D3D9Level& target = m_levels[level];
    target.locked = false;
    if (!(target.lock_flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)))
        upload(level, target.lock_rect);
    return D3D_OK;
}

HRESULT D3D9Texture::AddDirtyRect(const RECT* dirty)
{
    d3d9_trace("AddDirtyRect", dirty);
    if (is_render_target())
        return D3DERR_INVALIDCALL;
    RECT area;
    // Only the top level follows; lower levels keep what they were given.
    if (!clip_rect(dirty, m_levels[0].width, m_levels[0].height, area))
        return D3DERR_INVALIDCALL;
    upload(0, area);
    return D3D_OK;
}

void D3D9Texture::upload(UINT level, const RECT& rect)
{
    const D3D9FormatInfo* info = d3d9_format_info(m_format);
    const D3D9Level& source = m_levels[level];
    m_link.device()->make_current();
    glBindTexture(GL_TEXTURE_2D, m_gl);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(source.pitch / info->bytes_per_pixel));
    const BYTE* start = source.data.data() + (size_t)rect.top * source.pitch + (size_t)rect.left * info->bytes_per_pixel;
    glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    info->upload_format, info->upload_type, start);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_link.device()->gl_texture_binding_changed();
}
