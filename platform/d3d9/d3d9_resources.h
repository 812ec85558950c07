// The resource objects of the device: textures, surfaces, buffers, vertex
// declarations and shaders. Each keeps its device alive while it exists.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/d3d9/d3d9_object.h"

class D3D9Device;
class D3D9Surface;

// Registers a resource with its device for its whole life.
class D3D9DeviceLink {
public:
    D3D9DeviceLink(D3D9Device* device, bool default_pool, D3D9RefCounts* self);
    ~D3D9DeviceLink();
    D3D9DeviceLink(const D3D9DeviceLink&) = delete;
    D3D9DeviceLink& operator=(const D3D9DeviceLink&) = delete;
    D3D9Device* device() const { return m_device; }
    HRESULT get_device(IDirect3DDevice9** out) const;

private:
    D3D9Device* m_device;
    bool m_default_pool;
    D3D9RefCounts* m_self;
};

struct D3D9Level {
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    std::vector<BYTE> data;  // the system copy, empty for render targets
    bool locked = false;
    DWORD lock_flags = 0;
    RECT lock_rect = {};
};

class D3D9Texture final : public D3D9Object<IDirect3DTexture9> {
public:
    D3D9Texture(D3D9Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                D3DPOOL pool, GLuint gl_texture);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* dirty) override;

    GLuint gl_texture() const { return m_gl; }
    D3DFORMAT format() const { return m_format; }
    bool is_render_target() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }
    UINT width() const { return m_levels[0].width; }
    UINT height() const { return m_levels[0].height; }

protected:
    ~D3D9Texture() override;
    const char* trace_kind() const override { return "texture"; }

private:
    void upload(UINT level, const RECT& rect);

    D3D9DeviceLink m_link;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    GLuint m_gl;
    std::vector<D3D9Level> m_levels;
    std::vector<D3D9Surface*> m_surfaces;
};

enum class D3D9SurfaceKind { TEXTURE_LEVEL, BACK_BUFFER, DEPTH_STENCIL };

class D3D9Surface final : public D3D9Object<IDirect3DSurface9> {
public:
    // A level of a texture: its references are the texture's.
    D3D9Surface(D3D9Texture* texture, UINT level, UINT width, UINT height);
    // The back buffer or a depth-stencil surface; owned_by_device for the
    // ones the device makes itself (never deleted by the caller's Release).
    D3D9Surface(D3D9Device* device, D3D9SurfaceKind kind, bool owned_by_device);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // (Re)makes the GL storage of a back buffer or depth surface.
    bool allocate(UINT width, UINT height, D3DFORMAT format);
    void destroy_now();

    D3D9SurfaceKind kind() const { return m_kind; }
    D3D9Texture* texture() const { return m_texture; }
    UINT level() const { return m_level; }
    GLuint gl_texture() const;
    GLuint gl_renderbuffer() const { return m_renderbuffer; }
    UINT width() const { return m_width; }
    UINT height() const { return m_height; }
    D3DFORMAT format() const;
    bool owned_by_device() const { return m_owned; }

    // Object bindings made by the device on a level surface go to its texture.
    void bind_target();
    void unbind_target();

protected:
    ~D3D9Surface() override;
    const char* trace_kind() const override { return "surface"; }
    void on_unreferenced() override;

private:
    void release_gl();

    D3D9Device* m_device;
    D3D9SurfaceKind m_kind;
    bool m_owned;
    bool m_linked;
    D3D9Texture* m_texture = nullptr;
    UINT m_level = 0;
    UINT m_width = 0;
    UINT m_height = 0;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    GLuint m_color = 0;         // back buffer colour texture
    GLuint m_renderbuffer = 0;  // depth-stencil storage
    std::vector<BYTE> m_lock_copy;
    bool m_locked = false;
    DWORD m_lock_flags = 0;
};

// The storage both buffer kinds share: a system copy and a GL buffer; an
// unlock uploads the range that was locked for writing.
class D3D9BufferStore {
public:
    D3D9BufferStore(UINT length, DWORD usage);
    ~D3D9BufferStore();
    D3D9BufferStore(const D3D9BufferStore&) = delete;
    D3D9BufferStore& operator=(const D3D9BufferStore&) = delete;

    HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
    // Uploads what was written; the caller makes its device's context current.
    HRESULT unlock(D3D9Device* device);
    GLuint gl_buffer() const { return m_gl; }
    UINT size() const { return (UINT)m_data.size(); }
    const BYTE* bytes() const { return m_data.data(); }

private:
    DWORD m_usage;
    GLuint m_gl = 0;
    std::vector<BYTE> m_data;
    bool m_locked = false;
    DWORD m_lock_flags = 0;
    UINT m_lock_offset = 0;
    UINT m_lock_size = 0;
};

class D3D9VertexBuffer final : public D3D9Object<IDirect3DVertexBuffer9> {
public:
    D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    HRESULT GetDevice(IDirect3DDevice9** device) override { return m_link.get_device(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    GLuint gl_buffer() const { return m_store.gl_buffer(); }
    UINT size() const { return m_store.size(); }
    const BYTE* bytes() const { return m_store.bytes(); }

protected:
    ~D3D9VertexBuffer() override;
    const char* trace_kind() const override { return "vertexbuffer"; }

private:
    D3D9DeviceLink m_link;
    DWORD m_usage;
    DWORD m_fvf;
    D3DPOOL m_pool;
    D3D9BufferStore m_store;
};

class D3D9IndexBuffer final : public D3D9Object<IDirect3DIndexBuffer9> {
public:
    D3D9IndexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT GetDevice(IDirect3DDevice9** device) override { return m_link.get_device(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    GLuint gl_buffer() const { return m_store.gl_buffer(); }
    UINT size() const { return m_store.size(); }
    UINT index_size() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }
    // The highest index among count indices from start (which must lie inside).
    UINT highest_index(UINT start, UINT count);
    // Index number i (which must lie inside).
    UINT index_at(UINT i) const;

protected:
    ~D3D9IndexBuffer() override;
    const char* trace_kind() const override { return "indexbuffer"; }

private:
    D3D9DeviceLink m_link;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    D3D9BufferStore m_store;
    // The last range asked about, until the next unlock.
    UINT m_scanned_start = 0;
    UINT m_scanned_count = 0;
    UINT m_scanned_highest = 0;
};

class D3D9VertexDeclaration final : public D3D9Object<IDirect3DVertexDeclaration9> {
public:
    D3D9VertexDeclaration(D3D9Device* device, std::vector<D3DVERTEXELEMENT9> elements);
    HRESULT GetDevice(IDirect3DDevice9** device) override { return m_link.get_device(device); }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    const std::vector<D3DVERTEXELEMENT9>& elements() const { return m_elements; }

protected:
    const char* trace_kind() const override { return "declaration"; }

private:
    D3D9DeviceLink m_link;
    std::vector<D3DVERTEXELEMENT9> m_elements;  // without the end marker
};

class D3D9VertexShader final : public D3D9Object<IDirect3DVertexShader9> {
public:
    D3D9VertexShader(D3D9Device* device, std::string body, std::vector<D3DGLSLVertexInput> inputs,
                     unsigned long long id);
    HRESULT GetDevice(IDirect3DDevice9** device) override { return m_link.get_device(device); }
    const std::string& body() const { return m_body; }
    const std::vector<D3DGLSLVertexInput>& inputs() const { return m_inputs; }
    unsigned long long id() const { return m_id; }

protected:
    ~D3D9VertexShader() override;
    const char* trace_kind() const override { return "vertexshader"; }

private:
    D3D9DeviceLink m_link;
    std::string m_body;
    std::vector<D3DGLSLVertexInput> m_inputs;
    unsigned long long m_id;
};

class D3D9PixelShader final : public D3D9Object<IDirect3DPixelShader9> {
public:
    D3D9PixelShader(D3D9Device* device, std::string body, unsigned long long id);
    HRESULT GetDevice(IDirect3DDevice9** device) override { return m_link.get_device(device); }
    const std::string& body() const { return m_body; }
    unsigned long long id() const { return m_id; }

protected:
    ~D3D9PixelShader() override;
    const char* trace_kind() const override { return "pixelshader"; }

private:
    D3D9DeviceLink m_link;
    std::string m_body;
    unsigned long long m_id;
};
