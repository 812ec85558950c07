// Device lifecycle: creation on the window's GL context, references, the
// lost-device state machine, Reset, Present with letterboxing, Clear and the
// back-buffer read-back.
#include "platform/d3d9/d3d9_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/d3d9/d3d9_clear_area.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/d3d9_frame_capture_hooks.h"
#include "platform/d3d9/d3d9_heap.h"
#include "platform/window/display_wait_notice.h"
#include "platform/window/window_bridge.h"

D3D9DeviceLink::D3D9DeviceLink(D3D9Device* device, bool default_pool, D3D9RefCounts* self)
    : m_device(device), m_default_pool(default_pool), m_self(self)
{
    // The destructor passes the same pointer and pool flag, so the device's count and its
    // default-pool set stay balanced over the resource's life.
    m_device->resource_added(m_self, m_default_pool);
}

D3D9DeviceLink::~D3D9DeviceLink() { m_device->resource_removed(m_self, m_default_pool); }

HRESULT D3D9DeviceLink::get_device(IDirect3DDevice9** out) const
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // The pointer handed out carries a reference of its own, which the caller has to release.
    m_device->AddRef();
    *out = m_device;
    return D3D_OK;
}

HRESULT D3D9Device::create(IDirect3D9* d3d, const D3DCAPS9& caps, HWND focus_window, D3DPRESENT_PARAMETERS* params,
                           IDirect3DDevice9** out)
{
    HWND hwnd = params->hDeviceWindow ? params->hDeviceWindow : focus_window;
    SDL_Window* window = window_sdl_handle(hwnd);
    if (!window)
        return D3DERR_INVALIDCALL;
    // SDL reads these attributes when a context is created, so they have to be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    D3D9Device* device;
    {
        // The context's making asks the X server, as the window's did.
        const DisplayWaitNotice notice;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
            return D3DERR_NOTAVAILABLE;
        SDL_GL_MakeCurrent(window, context);
        // From here on the device owns the context and its destructor deletes it, so the failure
        // paths below only release the device.
        device = new D3D9Device(d3d, caps, window, context, hwnd);
        if (!device->init_gl()) {
            device->Release();
            return D3DERR_NOTAVAILABLE;
        }
    }
    // configure fills in sizes and formats that were left at zero or unknown, and the caller gets
    // the completed values back through params.
    if (!device->configure(*params)) {
        device->Release();
        return D3DERR_INVALIDCALL;
    }
    *params = device->m_params;
    *out = device;
    return D3D_OK;
}

D3D9Device::D3D9Device(IDirect3D9* d3d, const D3DCAPS9& caps, SDL_Window* window, SDL_GLContext context, HWND hwnd)
    : m_d3d(d3d), m_caps(caps), m_window(window), m_context(context), m_hwnd(hwnd)
{
    // Keeps the parent object alive until the last line of the destructor.
    m_d3d->AddRef();
    // Both surfaces start without storage. configure allocates it, which lets Reset resize the
    // same two objects instead of making new ones.
    m_back_buffer = new D3D9Surface(this, D3D9SurfaceKind::BACK_BUFFER, true);
    m_auto_depth = new D3D9Surface(this, D3D9SurfaceKind::DEPTH_STENCIL, true);
    // The window keeps a bare pointer to this device, so the destructor has to take the callback
    // away again.
    window_on_uncovered(m_hwnd, window_uncovered, this);
}

D3D9Device::~D3D9Device()
{
    // The GL deletions below act on whichever context is current, so it has to be this device's
    // own.
    make_current();
    // The cache is a member, and its own destructor would run only after this body, when the
    // context is already gone. Its programs are therefore dropped here.
    m_programs.clear();
    window_on_uncovered(m_hwnd, nullptr, nullptr);
    m_back_buffer->destroy_now();
    m_auto_depth->destroy_now();
    glDeleteTextures(1, &m_kept_texture);
    glDeleteFramebuffers(1, &m_kept_framebuffer);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteFramebuffers(1, &m_read_framebuffer);
    glDeleteBuffers(1, &m_up_buffer);
    glDeleteTextures(1, &m_black_texture);
    glDeleteSamplers(D3D9_MAX_TEXTURE_STAGES, m_samplers);
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
    m_d3d->Release();
}

bool D3D9Device::init_gl()
{
    // epoxy gives the version as ten times the major number plus the minor one, so 33 is GL 3.3.
    if (epoxy_gl_version() < 33)
        return false;
    d3d9_keep_heap();
    glGenVertexArrays(1, &m_vao);
    // A core profile has no usable default vertex array, so one must be bound before attributes
    // can be set up or anything drawn.
    glBindVertexArray(m_vao);
    glGenFramebuffers(1, &m_framebuffer);
    glGenFramebuffers(1, &m_read_framebuffer);
    glGenBuffers(1, &m_up_buffer);
    glGenSamplers(D3D9_MAX_TEXTURE_STAGES, m_samplers);
    // Sampler i stays on texture unit i. A bound sampler object overrides the filter and wrap
    // settings stored in the texture itself.
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i)
        glBindSampler((GLuint)i, m_samplers[i]);
    // What a shader reads from a stage without a texture.
    const BYTE black[4] = {0, 0, 0, 255};
    glGenTextures(1, &m_black_texture);
    glBindTexture(GL_TEXTURE_2D, m_black_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    // With a single level, the texture would be incomplete under a mipmapping filter unless the
    // level range is cut to 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Direct3D takes flat-shaded values from the first vertex of a primitive, while GL uses the
    // last one by default.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDisable(GL_DITHER);
    // Rows are read back without padding. With GL's default of 4, a row of three 2-byte pixels
    // would take 8 bytes instead of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return glGetError() == GL_NO_ERROR;
}

// Shared by create and Reset. It works on a copy, and m_params changes only after the checks and
// the allocations have succeeded.
bool D3D9Device::configure(const D3DPRESENT_PARAMETERS& requested)
{
    D3DPRESENT_PARAMETERS params = requested;
    // One missing dimension replaces both: a request for 800 x 0 takes width and height from the
    // drawable. A drawable reported as 0 becomes 1, so the surfaces are never empty.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        params.BackBufferWidth = (UINT)std::max(1, w);
        params.BackBufferHeight = (UINT)std::max(1, h);
    }
    if (params.BackBufferFormat == D3DFMT_UNKNOWN)
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (params.BackBufferCount == 0)
        params.BackBufferCount = 1;
    if (!d3d9_is_back_buffer_format(params.BackBufferFormat) || params.BackBufferWidth > 16384 ||
        params.BackBufferHeight > 16384)
        return false;
    if (params.EnableAutoDepthStencil && !d3d9_is_depth_format(params.AutoDepthStencilFormat))
        return false;
    if (!m_back_buffer->allocate(params.BackBufferWidth, params.BackBufferHeight, params.BackBufferFormat))
        return false;
    if (params.EnableAutoDepthStencil &&
        !m_auto_depth->allocate(params.BackBufferWidth, params.BackBufferHeight, params.AutoDepthStencilFormat))
        return false;
    m_params = params;
    window_set_backbuffer_size(m_hwnd, (int)params.BackBufferWidth, (int)params.BackBufferHeight);
    if (!params.Windowed)
        window_take_display_mode(m_hwnd, (int)params.BackBufferWidth, (int)params.BackBufferHeight);
    int interval = 1;
    switch (params.PresentationInterval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE: interval = 0; break;
    case D3DPRESENT_INTERVAL_TWO: interval = 2; break;
    case D3DPRESENT_INTERVAL_THREE: interval = 3; break;
    default: interval = 1; break;
    }
    // SDL returns nonzero when the driver refuses an interval. A refused 2 or 3 falls back to 1; a
    // refused 0 or 1 is ignored and the current setting stays.
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1)
        SDL_GL_SetSwapInterval(1);
    set_default_state();
    return true;
}

// Live resources count as references to the device in the number returned: with one reference held
// and three resources registered, AddRef returns 2 + 3 = 5.
ULONG D3D9Device::AddRef() { return D3D9Object::AddRef() + m_resource_refs; }

ULONG D3D9Device::Release()
{
    // Read before the base Release, because that call can end in on_unreferenced and delete this
    // object.
    ULONG resources = m_resource_refs;
    return D3D9Object::Release() + resources;
}

void D3D9Device::on_unreferenced()
{
    // The caller is done: bindings go, and the device (with the GL context)
    // follows once its last resource is released.
    m_releasing = true;
    // Unbinding may destroy resources that lived only through their binding, and each of those
    // calls resource_removed. m_releasing keeps the last of them from deleting the device while
    // this loop is still running.
    release_bindings();
    m_releasing = false;
    // If the caller still holds resources, the device stays and resource_removed deletes it when
    // the last one goes.
    if (m_resource_refs == 0)
        delete this;
}

void D3D9Device::resource_added(D3D9RefCounts* resource, bool default_pool)
{
    // Kept apart from m_refs, so that a device the caller has released can still serve the
    // resources that outlive it.
    ++m_resource_refs;
    if (default_pool)
        m_default_pool.insert(resource);
}

void D3D9Device::resource_removed(D3D9RefCounts* resource, bool default_pool)
{
    if (default_pool)
        m_default_pool.erase(resource);
    // The last resource deletes a device that the caller has already let go. While m_releasing is
    // set nothing is deleted here, since on_unreferenced makes the same check once the bindings
    // are gone.
    if (--m_resource_refs == 0 && m_refs == 0 && !m_releasing)
        delete this;
}

void D3D9Device::release_bindings()
{
    for (D3D9Texture*& texture : m_textures) {
        if (texture)
            texture->unbind_ref();
        texture = nullptr;
    }
    for (D3D9Stream& stream : m_streams) {
        if (stream.buffer)
            stream.buffer->unbind_ref();
        stream = {};
    }
    if (m_indices)
        m_indices->unbind_ref();
    m_indices = nullptr;
    // Forgets the remembered element buffer, as the index buffer behind it may have gone with its
    // binding.
    m_bound_element_buffer = 0;
    if (m_declaration)
        m_declaration->unbind_ref();
    m_declaration = nullptr;
    if (m_vertex_shader)
        m_vertex_shader->unbind_ref();
    m_vertex_shader = nullptr;
    if (m_pixel_shader)
        m_pixel_shader->unbind_ref();
    m_pixel_shader = nullptr;
    if (m_render_target)
        m_render_target->unbind_target();
    m_render_target = nullptr;
    if (m_depth_stencil)
        m_depth_stencil->unbind_target();
    m_depth_stencil = nullptr;
    // The chosen program may have belonged to a shader released above, so it is not kept. The
    // dirty flags make the next use work out program, attributes and framebuffer afresh.
    m_program = nullptr;
    m_program_dirty = m_attributes_dirty = m_framebuffer_dirty = true;
}

// Moves the state between LOST and NOT_RESET but never back to OK; a successful Reset does that. A
// forced loss ignores the window's focus and leaves LOST once its polls are used up. Otherwise
// only a full-screen device is affected: it is LOST while its window is in the background and
// NOT_RESET after the window returns.
void D3D9Device::update_lost_state()
{
    if (m_forced) {
        if (m_lost == D3D9LostState::LOST && m_forced_lost_polls == 0)
            m_lost = D3D9LostState::NOT_RESET;
        return;
    }
    if (m_params.Windowed)
        return;
    if (!window_is_foreground(m_hwnd))
        m_lost = D3D9LostState::LOST;
    else if (m_lost == D3D9LostState::LOST)
        m_lost = D3D9LostState::NOT_RESET;
}

// Simulates a loss that lasts for a number of polls. With lost_polls = 2, two calls of
// TestCooperativeLevel answer D3DERR_DEVICELOST and the third answers D3DERR_DEVICENOTRESET; with
// 0 the first call already asks for a reset.
void D3D9Device::force_lost(UINT lost_polls)
{
    m_forced = true;
    m_forced_lost_polls = lost_polls;
    m_lost = D3D9LostState::LOST;
}

HRESULT D3D9Device::TestCooperativeLevel()
{
    d3d9_trace("TestCooperativeLevel");
    // Polls are counted down only here. Present and Reset also update the state, but they do not
    // use up a poll.
    if (m_forced && m_lost == D3D9LostState::LOST && m_forced_lost_polls > 0) {
        --m_forced_lost_polls;
        return D3DERR_DEVICELOST;
    }
    update_lost_state();
    switch (m_lost) {
    case D3D9LostState::LOST: return D3DERR_DEVICELOST;
    case D3D9LostState::NOT_RESET: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

HRESULT D3D9Device::GetDirect3D(IDirect3D9** d3d)
{
    if (!d3d)
        return D3DERR_INVALIDCALL;
    m_d3d->AddRef();
    *d3d = m_d3d;
    return D3D_OK;
}

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* caps)
{
    d3d9_trace("GetDeviceCaps");
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT D3D9Device::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode)
{
    // Only swap chain 0 exists. The answer is built from the back buffer's size and format with a
    // fixed rate of 60, not from the monitor's current mode.
    if (swap_chain != 0 || !mode)
        return D3DERR_INVALIDCALL;
    *mode = {m_params.BackBufferWidth, m_params.BackBufferHeight, 60, m_params.BackBufferFormat};
    return D3D_OK;
}

HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* params)
{
    d3d9_trace("Reset", static_cast<const D3DPRESENT_PARAMETERS*>(params));
    if (!params)
        return D3DERR_INVALIDCALL;
    // A device that is still LOST cannot be reset; the caller has to poll until the state becomes
    // NOT_RESET.
    update_lost_state();
    if (m_lost == D3D9LostState::LOST)
        return D3DERR_DEVICELOST;
    // References held by the caller block the reset. Those the device holds through its bindings
    // do not, as release_bindings drops them below. Resources outside the default pool are not
    // looked at.
    bool held = m_back_buffer->caller_refs() > 0 || m_auto_depth->caller_refs() > 0;
    for (D3D9RefCounts* resource : m_default_pool)
        held |= resource->caller_refs() > 0;
    if (held || m_in_scene) {
        // As on Windows, a failed reset leaves the device waiting for another.
        m_lost = D3D9LostState::NOT_RESET;
        return D3DERR_INVALIDCALL;
    }
    release_bindings();
    // If this fails, the bindings are already gone and m_render_target is null. The NOT_RESET
    // state then makes Clear and Present return early until a later Reset succeeds.
    if (!configure(*params)) {
        m_lost = D3D9LostState::NOT_RESET;
        return D3DERR_INVALIDCALL;
    }
    *params = m_params;
    m_lost = D3D9LostState::OK;
    // Ends a forced loss, so the window's focus decides about the state again.
    m_forced = false;
    return D3D_OK;
}

HRESULT D3D9Device::Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA* dirty)
{
    d3d9_trace("Present", source, dest, dest_window, dirty);
    update_lost_state();
    // NOT_RESET is reported as a lost device too; only TestCooperativeLevel tells the two apart.
    if (lost())
        return D3DERR_DEVICELOST;
    make_current();
    if (g_d3d9_capturing) {
        const D3D9PresentArea area = present_area();
        D3D9FrameCapture::present(*this, area.picture, area.drawable_width, area.drawable_height);
    }
    // The rectangles, the window and the dirty region are only traced, so the whole back buffer is
    // shown each time. It is copied first and shown from the copy, which lets the same picture be
    // shown again later.
    keep_picture();
    show_kept_picture();
    return D3D_OK;
}

HRESULT D3D9Device::GetBackBuffer(UINT swap_chain, UINT back_buffer, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface)
{
    d3d9_trace("GetBackBuffer", swap_chain, back_buffer, type);
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (swap_chain != 0 || back_buffer != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // This reference counts as one held by the caller, so Reset fails until the surface is
    // released.
    m_back_buffer->AddRef();
    *surface = m_back_buffer;
    return D3D_OK;
}

HRESULT D3D9Device::BeginScene()
{
    d3d9_trace("BeginScene");
    // Scenes do not nest, and Reset refuses to run while one is open.
    if (m_in_scene)
        return D3DERR_INVALIDCALL;
    m_in_scene = true;
    return D3D_OK;
}

HRESULT D3D9Device::EndScene()
{
    d3d9_trace("EndScene");
    if (!m_in_scene)
        return D3DERR_INVALIDCALL;
    m_in_scene = false;
    return D3D_OK;
}

HRESULT D3D9Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    d3d9_trace("Clear", count, rects, flags, color, z, stencil);
    // Stays null without a depth surface, which makes the two checks below reject a depth or
    // stencil clear.
    const D3D9FormatInfo* depth = m_depth_stencil ? d3d9_format_info(m_depth_stencil->format()) : nullptr;
    if ((flags & D3DCLEAR_ZBUFFER) && !depth)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !(depth && depth->stencil))
        return D3DERR_INVALIDCALL;
    if (count > 0 && !rects)
        return D3DERR_INVALIDCALL;
    // Bad arguments are reported even on a lost device, but a valid clear succeeds without doing
    // anything. Returning here also keeps the code below away from the render target, which is
    // null after a failed Reset.
    if (lost())
        return D3D_OK;
    make_current();
    apply_framebuffer();
    if (g_d3d9_capturing) D3D9FrameCapture::clear(*this, count, rects, flags, color, z, stencil);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks, so each buffer to be cleared has its mask opened first,
        // whatever the render states say.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A target without alpha must read as opaque. The colour 0x80ff0000 clears to red 1.0 with
        // alpha 128/255, or with alpha 1.0 if the format has none.
        bool alpha = d3d9_format_info(m_render_target->format())->has_alpha;
        glClearColor(((color >> 16) & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, (color & 0xff) / 255.0f,
                     alpha ? (color >> 24) / 255.0f : 1.0f);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        glStencilMaskSeparate(GL_FRONT_AND_BACK, 0xffffffff);
        glClearStencil((GLint)stencil);
    }
    const D3D9ClearArea area =
        d3d9_clear_area(m_viewport, m_render_target->width(), m_render_target->height(), count, rects);
    // A clear of the whole target needs no scissor (and is faster without).
    if (area.whole) {
        // A scissor left on by an earlier draw would cut this clear short.
        glDisable(GL_SCISSOR_TEST);
        glClear(mask);
        m_render_states_dirty |= D3D9_STATES_DEPTH | D3D9_STATES_STENCIL | D3D9_STATES_RASTER;
        return D3D_OK;
    }
    // If every rectangle was cut away the loop does nothing, and the call still succeeds.
    glEnable(GL_SCISSOR_TEST);
    for (const D3DRECT& r : area.rects) {
        // Rows are stored top first, so target rows are GL rows.
        glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        glClear(mask);
    }
    // Clearing set the masks and the scissor.
    m_render_states_dirty |= D3D9_STATES_DEPTH | D3D9_STATES_STENCIL | D3D9_STATES_RASTER;
    return D3D_OK;
}

void D3D9Device::read_color(D3D9Surface* surface, BYTE* out, UINT pitch)
{
    const D3D9FormatInfo* info = d3d9_format_info(surface->format());
    make_current();
    // A separate read framebuffer leaves the one used for drawing and its attachments as they are.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_read_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->gl_texture(),
                           (GLint)surface->level());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // GL counts the row length in pixels: a pitch of 3200 bytes at 4 bytes per pixel gives 800.
    // The pitch must therefore be a multiple of the pixel size.
    glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(pitch / info->bytes_per_pixel));
    glReadPixels(0, 0, (GLsizei)surface->width(), (GLsizei)surface->height(), info->upload_format,
                 info->upload_type, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // In a 4-byte format without alpha the last byte carries no meaning, so it is set to opaque
    // instead of passing on what GL returned.
    if (!info->has_alpha && info->bytes_per_pixel == 4)
        for (UINT y = 0; y < surface->height(); ++y)
            for (UINT x = 0; x < surface->width(); ++x)
                out[(size_t)y * pitch + x * 4 + 3] = 0xff;
}

void D3D9Device::write_color(D3D9Surface* surface, const BYTE* in, UINT pitch)
{
    const D3D9FormatInfo* info = d3d9_format_info(surface->format());
    make_current();
    glBindTexture(GL_TEXTURE_2D, surface->gl_texture());
    // With an alignment of 1 the row length alone sets the distance between rows; the default of 4
    // could round it up for 2-byte pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(pitch / info->bytes_per_pixel));
    glTexSubImage2D(GL_TEXTURE_2D, (GLint)surface->level(), 0, 0, (GLsizei)surface->width(),
                    (GLsizei)surface->height(), info->upload_format, info->upload_type, in);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The upload replaced the texture on the active unit, so the record of bound textures no
    // longer holds.
    gl_texture_binding_changed();
}

void D3D9Device::make_current() const
{
    if (SDL_GL_GetCurrentContext() != m_context)
        SDL_GL_MakeCurrent(m_window, m_context);
}

void D3D9Device::gl_texture_binding_changed()
{
    // Zero would not do as the marker, because it is GL's own name for no texture.
    for (GLuint& bound : m_bound_textures)
        bound = 0xffffffffu;
}

// GL may give a deleted texture's name to a new one, so an unchanged name does not prove that the
// attachment is still good.
void D3D9Device::render_target_storage_destroyed() { m_framebuffer_dirty = true; }
