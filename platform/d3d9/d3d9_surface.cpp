// Surfaces: texture levels (sharing their texture's references), the back
// buffer (a colour texture the device renders into) and depth-stencil
// surfaces (GL renderbuffers).
#include <algorithm>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"

D3D9Surface::D3D9Surface(D3D9Texture* texture, UINT level, UINT width, UINT height)
    : m_device(nullptr), m_kind(D3D9SurfaceKind::TEXTURE_LEVEL), m_owned(false), m_linked(false), m_texture(texture),
      m_level(level), m_width(width), m_height(height)
{
    m_refs = 0;
}

D3D9Surface::D3D9Surface(D3D9Device* device, D3D9SurfaceKind kind, bool owned_by_device)
    : m_device(device), m_kind(kind), m_owned(owned_by_device), m_linked(!owned_by_device)
{
    if (m_owned)
        m_refs = 0;
    if (m_linked)
        m_device->resource_added(this, true);
}

D3D9Surface::~D3D9Surface()
{
    release_gl();
    if (m_linked)
        m_device->resource_removed(this, true);
}

void D3D9Surface::release_gl()
{
    if ((m_color || m_renderbuffer) && m_device)
        m_device->make_current();
    if (m_color)
        glDeleteTextures(1, &m_color);
    if (m_renderbuffer)
        glDeleteRenderbuffers(1, &m_renderbuffer);
    if ((m_color || m_renderbuffer) && m_device) {
        m_device->render_target_storage_destroyed();
        m_device->gl_texture_binding_changed();
    }
    m_color = 0;
    m_renderbuffer = 0;
}

void D3D9Surface::destroy_now() { delete this; }

ULONG D3D9Surface::AddRef()
{
    if (m_texture)
        return m_texture->AddRef();
    return D3D9Object::AddRef();
}

ULONG D3D9Surface::Release()
{
    if (m_texture)
        return m_texture->Release();
    return D3D9Object::Release();
}

void D3D9Surface::on_unreferenced()
{
    if (!m_owned)
        D3D9Object::on_unreferenced();
}

void D3D9Surface::bind_target()
{
    if (m_texture)
        m_texture->bind_ref();
    else
        bind_ref();
}

void D3D9Surface::unbind_target()
{
    if (m_texture)
        m_texture->unbind_ref();
    else
        unbind_ref();
}

HRESULT D3D9Surface::GetDevice(IDirect3DDevice9** device)
{
    if (m_texture)
        return m_texture->GetDevice(device);
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

GLuint D3D9Surface::gl_texture() const { return m_texture ? m_texture->gl_texture() : m_color; }

D3DFORMAT D3D9Surface::format() const { return m_texture ? m_texture->format() : m_format; }

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    if (m_texture)
        return m_texture->GetLevelDesc(m_level, desc);
    DWORD usage = m_kind == D3D9SurfaceKind::BACK_BUFFER ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DEPTHSTENCIL;
    *desc = {m_format, D3DRTYPE_SURFACE, usage, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, m_width, m_height};
    return D3D_OK;
}

bool D3D9Surface::allocate(UINT width, UINT height, D3DFORMAT format)
{
    const D3D9FormatInfo* info = d3d9_format_info(format);
    if (!info || width == 0 || height == 0)
        return false;
    release_gl();
    m_device->make_current();
    m_width = width;
    m_height = height;
    m_format = format;
    if (m_kind == D3D9SurfaceKind::DEPTH_STENCIL) {
        glGenRenderbuffers(1, &m_renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, info->internal_format, (GLsizei)width, (GLsizei)height);
    } else {
        glGenTextures(1, &m_color);
        glBindTexture(GL_TEXTURE_2D, m_color);
        glTexImage2D(GL_TEXTURE_2D, 0, (GLint)d3d9_render_target_internal_format(format), (GLsizei)width,
                     (GLsizei)height, 0, info->upload_format, info->upload_type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        m_device->gl_texture_binding_changed();
    }
    return glGetError() == GL_NO_ERROR;
}

HRESULT D3D9Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    d3d9_trace("LockRect", rect, flags);
    if (m_texture)
        return m_texture->LockRect(m_level, locked, rect, flags);
    if (!locked || m_kind != D3D9SurfaceKind::BACK_BUFFER || m_locked)
        return D3DERR_INVALIDCALL;
    RECT area = {0, 0, (LONG)m_width, (LONG)m_height};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    UINT pitch = d3d9_lock_pitch(m_format, m_width);
    m_lock_copy.assign((size_t)pitch * m_height, 0);
    m_device->read_color(this, m_lock_copy.data(), pitch);
    m_locked = true;
    m_lock_flags = flags;
    UINT bpp = d3d9_format_info(m_format)->bytes_per_pixel;
    locked->Pitch = (INT)pitch;
    locked->pBits = m_lock_copy.data() + (size_t)area.top * pitch + (size_t)area.left * bpp;
    return D3D_OK;
}

HRESULT D3D9Surface::UnlockRect()
{
    d3d9_trace("UnlockRect");
    if (m_texture)
        return m_texture->UnlockRect(m_level);
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (!(m_lock_flags & D3DLOCK_READONLY))
        m_device->write_color(this, m_lock_copy.data(), d3d9_lock_pitch(m_format, m_width));
    m_lock_copy.clear();
    m_lock_copy.shrink_to_fit();
    return D3D_OK;
}
