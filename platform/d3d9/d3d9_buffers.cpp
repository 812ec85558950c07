// Vertex and index buffers over one shared store, vertex declarations and the
// shader objects.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3d9_device.h"

namespace {

GLenum buffer_usage(DWORD usage) { return (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

// Checks a lock range; size 0 means up to the end.
bool lock_range(UINT total, UINT offset, UINT size, UINT& out_size)
{
    if (offset > total)
        return false;
    out_size = size == 0 ? total - offset : size;
    return out_size <= total - offset;
}

void upload_range(GLenum target, GLuint buffer, const std::vector<BYTE>& data, UINT offset, UINT size, bool discard,
                  DWORD usage)
{
    glBindBuffer(target, buffer);
    if (discard || (offset == 0 && size == data.size()))
        glBufferData(target, (GLsizeiptr)data.size(), data.data(), buffer_usage(usage));
    else
        glBufferSubData(target, (GLintptr)offset, (GLsizeiptr)size, data.data() + offset);
}

}  // namespace

D3D9BufferStore::D3D9BufferStore(UINT length, DWORD usage) : m_usage(usage), m_data(length, 0)
{
    glGenBuffers(1, &m_gl);
    // Index data goes through the array target too: the element target belongs to the bound vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, m_gl);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)length, m_data.data(), buffer_usage(usage));
}

D3D9BufferStore::~D3D9BufferStore() { glDeleteBuffers(1, &m_gl); }

HRESULT D3D9BufferStore::lock(UINT offset, UINT size, void** data, DWORD flags)
{
    d3d9_trace("Lock", offset, size, flags);
    UINT range = 0;
    if (!data || m_locked || !lock_range((UINT)m_data.size(), offset, size, range))
        return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lock_flags = flags;
    m_lock_offset = offset;
    m_lock_size = range;
    *data = m_data.data() + offset;
    return D3D_OK;
}

HRESULT D3D9BufferStore::unlock(D3D9Device* device)
{
    d3d9_trace("Unlock");
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (!(m_lock_flags & D3DLOCK_READONLY) && m_lock_size > 0) {
        device->make_current();
        upload_range(GL_ARRAY_BUFFER, m_gl, m_data, m_lock_offset, m_lock_size, (m_lock_flags & D3DLOCK_DISCARD) != 0,
                     m_usage);
    }
    return D3D_OK;
}

D3D9VertexBuffer::D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_link(device, pool == D3DPOOL_DEFAULT, this), m_usage(usage), m_fvf(fvf), m_pool(pool), m_store(length, usage)
{
}

// The GL buffer goes with the store, in this device's context.
D3D9VertexBuffer::~D3D9VertexBuffer() { m_link.device()->make_current(); }

HRESULT D3D9VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return m_store.lock(offset, size, data, flags);
}

HRESULT D3D9VertexBuffer::Unlock() { return m_store.unlock(m_link.device()); }

HRESULT D3D9VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, m_store.size(), m_fvf};
    return D3D_OK;
}

D3D9IndexBuffer::D3D9IndexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_link(device, pool == D3DPOOL_DEFAULT, this), m_usage(usage), m_format(format), m_pool(pool),
      m_store(length, usage)
{
}

D3D9IndexBuffer::~D3D9IndexBuffer() { m_link.device()->make_current(); }

HRESULT D3D9IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return m_store.lock(offset, size, data, flags);
}

HRESULT D3D9IndexBuffer::Unlock()
{
    m_scanned_count = 0;
    return m_store.unlock(m_link.device());
}

UINT D3D9IndexBuffer::highest_index(UINT start, UINT count)
{
    if (start == m_scanned_start && count == m_scanned_count)
        return m_scanned_highest;
    UINT highest = 0;
    if (index_size() == 4) {
        for (UINT i = 0; i < count; ++i) {
            uint32_t value;
            memcpy(&value, m_store.bytes() + (size_t)(start + i) * 4, 4);
            highest = std::max<UINT>(highest, value);
        }
    } else {
        for (UINT i = 0; i < count; ++i) {
            uint16_t value;
            memcpy(&value, m_store.bytes() + (size_t)(start + i) * 2, 2);
            highest = std::max<UINT>(highest, value);
        }
    }
    m_scanned_start = start;
    m_scanned_count = count;
    m_scanned_highest = highest;
    return highest;
}

UINT D3D9IndexBuffer::index_at(UINT i) const
{
    if (index_size() == 4) {
        uint32_t value;
        memcpy(&value, m_store.bytes() + (size_t)i * 4, 4);
        return value;
    }
    uint16_t value;
    memcpy(&value, m_store.bytes() + (size_t)i * 2, 2);
    return value;
}

HRESULT D3D9IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {m_format, D3DRTYPE_INDEXBUFFER, m_usage, m_pool, m_store.size()};
    return D3D_OK;
}

D3D9VertexDeclaration::D3D9VertexDeclaration(D3D9Device* device, std::vector<D3DVERTEXELEMENT9> elements)
    : m_link(device, false, this), m_elements(std::move(elements))
{
}

HRESULT D3D9VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    if (!count)
        return D3DERR_INVALIDCALL;
    UINT total = (UINT)m_elements.size() + 1;
    if (elements) {
        memcpy(elements, m_elements.data(), m_elements.size() * sizeof(D3DVERTEXELEMENT9));
        elements[m_elements.size()] = D3DDECL_END();
    }
    *count = total;
    return D3D_OK;
}

D3D9VertexShader::D3D9VertexShader(D3D9Device* device, std::string body, std::vector<D3DGLSLVertexInput> inputs,
                                   unsigned long long id)
    : m_link(device, false, this), m_body(std::move(body)), m_inputs(std::move(inputs)), m_id(id)
{
}

D3D9VertexShader::~D3D9VertexShader() { m_link.device()->shader_destroyed(m_id); }

D3D9PixelShader::D3D9PixelShader(D3D9Device* device, std::string body, unsigned long long id)
    : m_link(device, false, this), m_body(std::move(body)), m_id(id)
{
}

D3D9PixelShader::~D3D9PixelShader() { m_link.device()->shader_destroyed(m_id); }
